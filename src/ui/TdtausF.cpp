/*
 * Builds the direct-debit window over the member table ClientDataSet1. It holds the creditor form,
 * the year and month or quarter booking choice, the run, sheet, list and help buttons, and a
 * member grid whose cells other than ID take edits. A showEvent raised by the program filters the
 * member table and fills the form from the settings. done() settles a pending member edit, stores
 * the creditor data and lifts the filter, so each opening is balanced by the close.
 * onDateiErstellen gathers the widgets into a SepaRun::Order and keeps the outcome, and onBeiblatt
 * prints the sheet from the last outcome whose file was written.
 */
#include "ui/TdtausF.h"

#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/PrintJob.h"
#include "printing/SepaSheet.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"
#include "ui/PrintPreview.h"
#include "ui/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, pressing Enter in a field of the dialog does not press whichever
    // button last had the focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TdtausF::TdtausF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts)
{
    setObjectName(QStringLiteral("dtausF"));
    setWindowTitle(QStringLiteral("Datenträgeraustausch"));

    auto *creditor = new QGroupBox(QStringLiteral("Auftraggeberdaten"), this);
    creditor->setObjectName(QStringLiteral("GBAuftraggeber"));
    m_iban = lineEdit(creditor, "EIBAN");
    m_holder = lineEdit(creditor, "EKontoinhaber");
    m_creditorId = lineEdit(creditor, "EGlaeubigerID");
    m_target = lineEdit(creditor, "EZieldatei");
    auto *browse = button(creditor, QStringLiteral("..."), "BZieldatei");
    browse->setToolTip(QStringLiteral("Zieldatei auswählen"));
    m_date = new QDateEdit(creditor);
    m_date->setObjectName(QStringLiteral("DTPAusfuehrung"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_remittance = lineEdit(creditor, "EVerwendungszweck");
    m_bic = lineEdit(creditor, "EBIC");
    m_bicLabel = new QLabel(QStringLiteral("BIC"), creditor);
    m_bicLabel->setObjectName(QStringLiteral("LBIC"));
    m_ibanOnly = new QCheckBox(QStringLiteral("Nur nationale Zahlungen, keine Angabe BIC"), creditor);
    m_ibanOnly->setObjectName(QStringLiteral("CBIBANOnly"));
    m_format = new QComboBox(creditor);
    m_format->setObjectName(QStringLiteral("CBFormat"));
    // Each item carries its Pain008::Format as int data. creditorData() reads it back with
    // currentData(), and showCreditorData() selects it with findData().
    m_format->addItem(QStringLiteral("pain.008.001.08 (aktuelles Format der Banken)"), int(Pain008::Format::V08));
    m_format->addItem(QStringLiteral("pain.008.001.02 (älteres Format)"), int(Pain008::Format::V02));

    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(m_target);
    targetRow->addWidget(browse);
    auto *form = new QFormLayout(creditor);
    form->addRow(QStringLiteral("IBAN"), m_iban);
    form->addRow(QStringLiteral("Kontoinhaber"), m_holder);
    form->addRow(QStringLiteral("Gläubiger-ID"), m_creditorId);
    form->addRow(QStringLiteral("Zieldatei"), targetRow);
    form->addRow(QStringLiteral("Ausführungsdatum"), m_date);
    form->addRow(QStringLiteral("Verwendungszweck"), m_remittance);
    form->addRow(m_bicLabel, m_bic);
    // An empty label puts the check box in the field column, under the BIC row that it hides.
    form->addRow(QString(), m_ibanOnly);
    form->addRow(QStringLiteral("Dateiformat"), m_format);

    m_book = new QCheckBox(QStringLiteral("Bei allen Mitgliedern für Jahr"), this);
    m_book->setObjectName(QStringLiteral("CBBuchen"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("CBJahr"));
    m_periodLabel = new QLabel(QStringLiteral("Monat"), this);
    m_periodLabel->setObjectName(QStringLiteral("LMonatQuartal"));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("CBMonatQuartal"));
    auto *bookLabel = new QLabel(QStringLiteral("buchen"), this);
    bookLabel->setObjectName(QStringLiteral("LBuchen"));
    auto *bookRow = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_book, m_year, m_periodLabel, m_period, bookLabel})
        bookRow->addWidget(w);
    bookRow->addStretch();

    auto *run = button(this, QStringLiteral("Datei erstellen"), "BDateiErstellen");
    m_sheet = button(this, QStringLiteral("Beiblatt drucken"), "BBeiblatt");
    auto *list = m_list = button(this, QStringLiteral("Liste drucken"), "BListe");
    // the sheet accompanies a file written: there is none before the first run
    m_sheet->setEnabled(false);
    list->setEnabled(false);
    auto *help = button(this, QStringLiteral("?"), "BHilfe");
    help->setToolTip(QStringLiteral("Hile aufrufen"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(m_sheet);
    buttons->addWidget(list);
    buttons->addStretch();
    buttons->addWidget(help);

    auto *note = new QLabel(
        QStringLiteral("Es werden alle Mitglieder angezeigt, bei denen das Merkmal SEPA gesetzt ist."), this);
    note->setObjectName(QStringLiteral("LHinweis"));
    const QStringList fields = {QStringLiteral("ID"),     QStringLiteral("Vorname"),      QStringLiteral("Nachname"),
                                QStringLiteral("Betrag"), QStringLiteral("Kontoinhaber"), QStringLiteral("IBAN"),
                                QStringLiteral("BIC")};
    const QFontMetrics fm = fontMetrics();
    const int cw = fm.averageCharWidth();
    // Column widths are counted in average character widths, except IBAN and BIC. Those two are
    // measured on a 22-character and an 11-character sample, plus 16 pixels each.
    m_grid = new DataGrid(*dm.ClientDataSet1, fields, fields, QStringLiteral("BreiteSepa"),
                          {6 * cw, 14 * cw, 16 * cw, 14 * cw, 20 * cw,
                           fm.horizontalAdvance(QStringLiteral("DE00000000000000000000")) + 16,
                           fm.horizontalAdvance(QStringLiteral("WWWWWWWWXXX")) + 16},
                          this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // Every column but ID takes edits.
    m_grid->tableModel()->editableFields = fields.mid(1);
    m_grid->tableModel()->editCell = [this](int row, const QString &field, const QString &text) {
        Table &members = *m_dm.ClientDataSet1;
        // The record is held by its ID rather than its view row, because the row number may point
        // at another member by the time the deferred store runs.
        const Value id = members.valueAt(row, members.fieldIndex(u"ID"));
        // stored once the cell editor has closed: the post may rebuild the grid's rows
        QTimer::singleShot(0, this, [this, id, field, text]() {
            Table &members = *m_dm.ClientDataSet1;
            QString error;
            // If no record with that ID is found, the typed text is dropped without a message.
            if (!members.locate(QStringLiteral("ID"), {id}))
                return;
            // A refusal from editMember that comes with an empty error text stays silent.
            if (!SepaRun::editMember(members, members.recNo(), field, text, &error) && !error.isEmpty())
                m_prompts.error(error);
        });
        // The model is told the edit succeeded before it is stored; a refusal reaches the user
        // only through the error prompt.
        return true;
    };
    // With any key as a trigger, typing on a selected cell opens its editor at once.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(creditor);
    layout->addLayout(bookRow);
    layout->addLayout(buttons);
    layout->addWidget(note);
    layout->addWidget(m_grid, 1);

    connect(m_ibanOnly, &QCheckBox::toggled, this, &TdtausF::showBic);
    connect(browse, &QPushButton::clicked, this, &TdtausF::onBrowse);
    connect(run, &QPushButton::clicked, this, &TdtausF::onDateiErstellen);
    connect(m_sheet, &QPushButton::clicked, this, &TdtausF::onBeiblatt);
    connect(list, &QPushButton::clicked, this, [this]() {
        // The button is enabled only once a callback is set, but the call is still guarded against
        // an empty function.
        if (m_printList)
            m_printList();
    });
    connect(help, &QPushButton::clicked, this, [this]() { openManual(m_prompts); });
    resize(760, 620);
}

void TdtausF::setPrintList(std::function<void()> f)
{
    m_printList = std::move(f);
    // Setting an empty function disables the button again.
    m_list->setEnabled(bool(m_printList));
}

SepaRun::CreditorData TdtausF::creditorData() const
{
    SepaRun::CreditorData c;
    c.iban = m_iban->text();
    c.kontoinhaber = m_holder->text();
    c.glaeubigerId = m_creditorId->text();
    c.bic = m_bic->text();
    c.verwendungszweck = m_remittance->text();
    c.zieldatei = m_target->text();
    c.ibanOnly = m_ibanOnly->isChecked();
    c.format = Pain008::Format(m_format->currentData().toInt());
    return c;
}

void TdtausF::showCreditorData(const SepaRun::CreditorData &c)
{
    m_iban->setText(c.iban);
    m_holder->setText(c.kontoinhaber);
    m_creditorId->setText(c.glaeubigerId);
    m_bic->setText(c.bic);
    m_remittance->setText(c.verwendungszweck);
    m_target->setText(c.zieldatei);
    m_ibanOnly->setChecked(c.ibanOnly);
    // findData gives -1 for a format that has no item, which leaves the combo box with no
    // selection.
    m_format->setCurrentIndex(m_format->findData(int(c.format)));
    // Called here because setChecked emits toggled only on a change; a loaded value equal to the
    // current one would otherwise leave the BIC row as it was.
    showBic();
}

void TdtausF::showBic()
{
    const bool shown = !m_ibanOnly->isChecked();
    m_bic->setVisible(shown);
    m_bicLabel->setVisible(shown);
}

void TdtausF::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show by the program resets the period, filter, date, creditor data and year
    // list, so form input survives the others.
    if (!event->spontaneous()) {
        // month or quarter of the stored payment mode, on the current period
        const PaymentPeriods::Mode mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());
        m_period->clear();
        m_period->addItems(PaymentPeriods::periodChoices(mode));
        // The current period is selected by its number as text; if the choices hold no such text,
        // setCurrentText leaves the selection unchanged.
        m_period->setCurrentText(QString::number(PaymentPeriods::currentPeriod(mode, Clock::current().today())));
        // In yearly mode there is no month or quarter to choose, so the combo box and its label
        // are hidden.
        const bool yearly = mode == PaymentPeriods::Yearly;
        m_period->setVisible(!yearly);
        m_periodLabel->setVisible(!yearly);
        m_periodLabel->setText(PaymentPeriods::periodCaption(mode));

        Table &members = *m_dm.ClientDataSet1;
        // The filter stays on until done() switches it off, so every user of ClientDataSet1 sees
        // only the matching members while the window is open.
        members.setFilter(SepaRun::memberFilter());
        members.setFilterCaseInsensitive(true);
        members.setFiltered(true);

        const QDate today = Clock::current().today();
        m_date->setDate(today);
        showCreditorData(SepaRun::CreditorData::fromSettings(m_settings));
        m_year->clear();
        // Eleven years, from five before the current year to five after it, with the current year
        // selected.
        for (int y = today.year() - 5; y <= today.year() + 5; ++y)
            m_year->addItem(QString::number(y));
        m_year->setCurrentText(QString::number(today.year()));
    }
    QDialog::showEvent(event);
}

void TdtausF::done(int result)
{
    Table &members = *m_dm.ClientDataSet1;
    QString error;
    // A member edit still open in the grid must end first; if checkBrowseMode fails, the edit is
    // cancelled so that the filter is lifted with no pending buffer.
    if (members.isEditing() && !members.checkBrowseMode(&error)) {
        if (!error.isEmpty())
            m_prompts.error(error);
        members.cancel();
    }
    // An error while storing is shown, but the window closes all the same.
    if (!creditorData().toSettings(m_settings, &error))
        m_prompts.error(error);
    members.setFiltered(false);
    QDialog::done(result);
}

void TdtausF::onBrowse()
{
    const QString current = m_target->text();
    // An empty target starts the file dialog in the home folder.
    const QString dir = current.isEmpty() ? QDir::homePath() : current;
    QString path = m_prompts.saveFileName(QStringLiteral("Zieldatei"), dir, QStringLiteral("SEPA-Dateien (*.xml)"));
    if (path.isEmpty())
        return;
    // A name without a suffix gets .xml, so "lastschrift" becomes "lastschrift.xml"; a name with
    // any other suffix keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    m_target->setText(QDir::toNativeSeparators(path));
}

void TdtausF::onDateiErstellen()
{
    SepaRun::Order order;
    order.creditor = creditorData();
    order.collectionDate = m_date->date();
    order.booking.enabled = m_book->isChecked();
    order.booking.year = m_year->currentText();
    order.booking.period = m_period->currentText();
    // The payment mode is read from the settings as in showEvent, so booking uses the same month
    // or quarter scheme that the period list offered.
    order.booking.mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());

    const SepaRun::Outcome out = SepaRun::run(m_dm, order);
    // Only outcomes that passed the checks replace lastRun; a run that fails them keeps the
    // previous one.
    if (out.checked)
        m_lastRun = out;
    // A member ID in the outcome selects that member's record in the grid; a negative ID leaves
    // the selection alone.
    if (out.memberId >= 0)
        m_dm.ClientDataSet1->locate(QStringLiteral("ID"), {Value::integer(out.memberId)});
    if (out.written) {
        // the sheet goes with the file the bank gets, not with a run that failed to write one
        m_writtenRun = out;
        m_sheet->setEnabled(true);
    }
    // The run's message is shown in every case, either as an error or as information.
    if (out.error)
        m_prompts.error(out.message);
    else
        m_prompts.information(out.message);
}

void TdtausF::onBeiblatt()
{
    SepaSheet::Data data;
    // Today's date, the target name and the bank fields are read from the window as it is now; the
    // rest of the sheet comes from m_writtenRun.
    data.printDate = Clock::current().today();
    data.fileName = m_target->text();
    data.bic = m_bic->text();
    data.iban = m_iban->text();
    data.sender = m_holder->text();
    data.takeRun(m_writtenRun);
    PrintJob job;
    job.setPageCount(1);
    // The draw callback holds references to job and data; they stay valid because the preview runs
    // modally inside this function.
    job.onDraw = [&job, &data](int, Canvas &canvas) { SepaSheet::draw(job.pageSize(), canvas, data); };
    PrintPreview preview(job, m_prompts, QStringLiteral("Begleitzettel"), this);
    preview.exec();
}
