/*
 * Collects the settings for printing member address labels: eight address-part boxes, rows and
 * columns per page, and a printer. The default printer, rows and columns are loaded each time the
 * program opens the window, and the rows and columns are written back however it closes. Vorschau
 * packs the choices into a Labels::Source over the data module's member table. It then closes the
 * database connection while a modal label preview runs, reopens it and closes this window.
 */
#include "ui/TEtikettendruckF.h"

#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/PrinterSetup.h"
#include "ui/TEtikettenVorschauF.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Buttons are not auto-default, so Enter does not press one of them just because it has focus.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TEtikettendruckF::TEtikettendruckF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts), m_printer(std::make_unique<PrinterSetup>())
{
    setObjectName(QStringLiteral("EtikettendruckF"));
    setWindowTitle(QStringLiteral("Etikettendruck"));

    auto *fieldGroup = new QGroupBox(QStringLiteral("Felder"), this);
    fieldGroup->setObjectName(QStringLiteral("GBFelder"));
    auto *fieldGrid = new QGridLayout(fieldGroup);
    const struct
    {
        const char *caption, *name;
    } boxes[] = {{"Mitgliedsnr.", "CBID"}, {"Anrede", "CBAnrede"}, {"Vorname", "CBVorname"}, {"Nachname", "CBNachname"},
                 {"Strasse", "CBStrasse"}, {"Land", "CBLand"},     {"PLZ", "CBPLZ"},         {"Ort", "CBOrt"}};
    // The grid fills two columns row by row. For example, the sixth box (i = 5, Land) lands in row
    // 2, column 1. m_boxes keeps this order, and fields() relies on it.
    for (int i = 0; i < 8; ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(boxes[i].caption), fieldGroup);
        box->setObjectName(QString::fromLatin1(boxes[i].name));
        box->setChecked(true);
        fieldGrid->addWidget(box, i / 2, i % 2);
        m_boxes[size_t(i)] = box;
    }

    auto *perPage = new QGroupBox(QStringLiteral("Etiketten pro Seite:"), this);
    perPage->setObjectName(QStringLiteral("GBProSeite"));
    // only whole numbers the layout can be made of are taken
    m_rows = new QSpinBox(perPage);
    m_rows->setObjectName(QStringLiteral("SEZeilen"));
    m_rows->setRange(1, 20);
    m_columns = new QSpinBox(perPage);
    m_columns->setObjectName(QStringLiteral("SESpalten"));
    m_columns->setRange(1, 3);
    auto *perPageForm = new QFormLayout(perPage);
    perPageForm->addRow(QStringLiteral("Anzahl der Zeilen"), m_rows);
    perPageForm->addRow(QStringLiteral("Anzahl der Spalten"), m_columns);

    auto *printerGroup = new QGroupBox(QStringLiteral("Drucker"), this);
    printerGroup->setObjectName(QStringLiteral("GBDrucker"));
    m_printerLabel = new QLabel(QStringLiteral("Drucker: Standarddrucker"), printerGroup);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));
    auto *change = button(printerGroup, QStringLiteral("Ändern"), "BAendern");
    auto *printerRow = new QHBoxLayout(printerGroup);
    printerRow->addWidget(m_printerLabel, 1);
    printerRow->addWidget(change);

    auto *preview = button(this, QStringLiteral("Vorschau"), "BVorschau");
    auto *close = button(this, QStringLiteral("Schließen"), "BSchliessen");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(fieldGroup);
    top->addWidget(perPage);
    layout->addLayout(top);
    layout->addWidget(printerGroup);
    layout->addLayout(buttons);

    connect(preview, &QPushButton::clicked, this, &TEtikettendruckF::onVorschau);
    // After the printer dialog the label is refreshed from the printer setup, whatever the user
    // did there.
    connect(change, &QPushButton::clicked, this, [this]() {
        m_printer->change(this);
        m_printerLabel->setText(m_printer->label());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TEtikettendruckF::~TEtikettendruckF() = default;

void TEtikettendruckF::showEvent(QShowEvent *event)
{
    // Only shows the program asks for reload the values, so a window restored by the window system
    // keeps what the user changed.
    if (!event->spontaneous()) {
        m_printer->selectDefault();
        m_printerLabel->setText(m_printer->label());
        // 0, also what a missing value gives, means the first use: 6 rows, 2 columns
        const int rows = m_settings.zeilenEtiketten();
        const int columns = m_settings.spaltenEtiketten();
        m_rows->setValue(rows == 0 ? 6 : rows);
        m_columns->setValue(columns == 0 ? 2 : columns);
    }
    QDialog::showEvent(event);
}

void TEtikettendruckF::done(int result)
{
    // Runs for every way of closing, Schließen (reject) included, and writes both values as one
    // batch.
    m_settings.beginBatch();
    m_settings.setZeilenEtiketten(rows());
    m_settings.setSpaltenEtiketten(columns());
    m_settings.endBatch();
    QDialog::done(result);
}

Labels::Fields TEtikettendruckF::fields() const
{
    Labels::Fields f;
    // The pointer order must match the box order from the constructor: box i sets flags[i].
    bool *flags[] = {&f.id, &f.anrede, &f.vorname, &f.nachname, &f.strasse, &f.land, &f.plz, &f.ort};
    for (size_t i = 0; i < m_boxes.size(); ++i)
        *flags[i] = m_boxes[i]->isChecked();
    return f;
}

int TEtikettendruckF::rows() const
{
    return m_rows->value();
}

int TEtikettendruckF::columns() const
{
    return m_columns->value();
}

void TEtikettendruckF::onVorschau()
{
    Labels::Source source;
    // The selection field is left unset; the preview supplies its own view of the member table.
    source.members = m_dm.ClientDataSet1;
    source.fields = fields();
    source.rows = rows();
    source.columns = columns();
    // The connection stays closed for the whole preview; the inner block destroys the preview
    // before ConnectDB reopens it.
    m_dm.DisconnectDB();
    {
        TEtikettenVorschauF preview(source, m_prompts, *m_printer, this);
        preview.exec();
    }
    m_dm.ConnectDB();
    // Closing after the preview goes through done(), so the rows and columns are saved.
    accept();
}
