/*
 * Lets the user filter and sort the member data set by condition rows, two sort fields and an
 * optional date range, using a MemberSelection::Evaluation. "Anzeigen" and "Alle Daten" first copy
 * every control into m_sel through readControls and then run the selection. The date presets work
 * the other way round: they change m_sel's range, and showDates copies it into the date edits.
 * showEvent calls m_sel.onShow and then refills the condition and sort choices from m_sel, and
 * done calls m_sel.onClose. Printing, mail, the birthday window and opening a member are callbacks
 * from outside, and their buttons stay disabled or do nothing until they are set.
 */
#include "ui/TMitgliederAuswertenF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes a named button with auto-default off, so Return in an editable combo box or a date edit
// does not press it.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The selection is built over dm.ClientDataSet1 and the column set, the same pair the grid below
// is made from.
TMitgliederAuswertenF::TMitgliederAuswertenF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts,
                                             QWidget *parent)
    : QDialog(parent), m_dm(dm), m_columns(columns), m_prompts(prompts), m_sel(*dm.ClientDataSet1, columns)
{
    setObjectName(QStringLiteral("MitgliederAuswertenF"));
    setWindowTitle(QStringLiteral("Mitglieder auswerten"));

    auto *conditions = new QGridLayout;
    // The condition rows are placed in this grid layout, which is later put at the top of the left
    // column.
    m_rows = std::make_unique<SelectionControls::ConditionRows>(this, conditions, 0);
    m_sort1 = new QComboBox(this);
    m_sort1->setObjectName(QStringLiteral("CBSortierung1"));
    m_sort2 = new QComboBox(this);
    m_sort2->setObjectName(QStringLiteral("CBSortierung2"));
    // Editable with NoInsert: a typed text is not added to the list, but readControls takes
    // currentText, so it is still passed to m_sel exactly as typed.
    for (QComboBox *c : {m_sort1, m_sort2}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    auto *sorting = new QGridLayout;
    sorting->addWidget(new QLabel(QStringLiteral("1. Sortierung"), this), 0, 0);
    sorting->addWidget(m_sort1, 0, 1);
    sorting->addWidget(new QLabel(QStringLiteral("2. Sortierung"), this), 1, 0);
    sorting->addWidget(m_sort2, 1, 1);

    auto *dateCondition = new QGroupBox(this);
    dateCondition->setObjectName(QStringLiteral("RGDatum"));
    m_eintritt = new QRadioButton(QStringLiteral("Eintritsdatum"), dateCondition);
    m_eintritt->setObjectName(QStringLiteral("RBEintritt"));
    m_geburt = new QRadioButton(QStringLiteral("Geburtsdatum"), dateCondition);
    m_geburt->setObjectName(QStringLiteral("RBGeburt"));
    m_austrittLeer = new QRadioButton(QStringLiteral("Austrittsdatum leer"), dateCondition);
    m_austrittLeer->setObjectName(QStringLiteral("RBAustrittLeer"));
    m_aus = new QRadioButton(QStringLiteral("aus"), dateCondition);
    m_aus->setObjectName(QStringLiteral("RBAus"));
    // "aus" is preset, so the followDateCondition call below starts with the date box disabled.
    m_aus->setChecked(true);
    auto *dateConditionLayout = new QVBoxLayout(dateCondition);
    for (QRadioButton *r : {m_eintritt, m_geburt, m_austrittLeer, m_aus}) {
        dateConditionLayout->addWidget(r);
        // toggled fires for the button losing the check and for the one gaining it, so this can
        // run twice per change. The result is the same, since it reads only m_aus.
        connect(r, &QRadioButton::toggled, this, [this]() { followDateCondition(); });
    }

    m_dateBox = new QGroupBox(this);
    m_dateBox->setObjectName(QStringLiteral("GBDatum"));
    m_von = SelectionControls::dateEdit(m_dateBox, "DTPVon");
    m_bis = SelectionControls::dateEdit(m_dateBox, "DTPBis");
    auto *monat = button(m_dateBox, QStringLiteral("aktueller Monat"), "BMonat");
    auto *quartal = button(m_dateBox, QStringLiteral("aktuelles Quartal"), "BQuartal");
    auto *jahr = button(m_dateBox, QStringLiteral("aktuelles Jahr"), "BJahr");
    auto *dateLayout = new QGridLayout(m_dateBox);
    dateLayout->addWidget(new QLabel(QStringLiteral("Von: "), m_dateBox), 0, 0);
    dateLayout->addWidget(m_von, 0, 1);
    dateLayout->addWidget(new QLabel(QStringLiteral("Bis:"), m_dateBox), 1, 0);
    dateLayout->addWidget(m_bis, 1, 1);
    dateLayout->addWidget(monat, 0, 2);
    dateLayout->addWidget(quartal, 1, 2);
    dateLayout->addWidget(jahr, 2, 2);
    // Each preset replaces m_sel's range without reading the edits first, then shows the new dates
    // in them.
    connect(monat, &QPushButton::clicked, this, [this]() {
        m_sel.aktuellerMonat();
        showDates();
    });
    connect(quartal, &QPushButton::clicked, this, [this]() {
        m_sel.aktuellesQuartal();
        showDates();
    });
    connect(jahr, &QPushButton::clicked, this, [this]() {
        m_sel.aktuellesJahr();
        showDates();
    });
    // Puts m_sel's initial range into the edits and matches the date box to the preset "aus".
    showDates();
    followDateCondition();

    m_grid =
        SelectionControls::memberGrid(*dm.ClientDataSet1, columns, QStringLiteral("BreiteMitgliederAuswerten"), this);
    connect(m_grid, &DataGrid::recordActivated, this, [this]() {
        if (openMember)
            openMember();
    });

    auto *jubi = button(this, QStringLiteral("Geburtstage/Jubiläen"), "BJubi");
    auto *schliessen = button(this, QStringLiteral("Schließen"), "BSchliessen");
    auto *anzeigen = button(this, QStringLiteral("Anzeigen"), "BAnzeigen");
    auto *alle = button(this, QStringLiteral("Alle Daten (sortiert)"), "BAlleDaten");
    m_bPrint = button(this, QStringLiteral("Auswahl Drucken"), "BDrucken");
    // Print and mail stay disabled until setPrint or setMail hands over a callback.
    m_bPrint->setEnabled(false);
    m_bMail = button(this, QStringLiteral("Auswahl E-Mail"), "BEmail");
    m_bMail->setEnabled(false);
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    connect(jubi, &QPushButton::clicked, this, [this]() {
        if (openBirthdays)
            openBirthdays();
    });
    // Closing goes through accept and thus done, so m_sel.onClose runs.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(anzeigen, &QPushButton::clicked, this, &TMitgliederAuswertenF::onAnzeigen);
    connect(alle, &QPushButton::clicked, this, &TMitgliederAuswertenF::onAlleDaten);
    connect(m_bPrint, &QPushButton::clicked, this, [this]() {
        if (m_print)
            m_print();
    });
    connect(m_bMail, &QPushButton::clicked, this, [this]() {
        if (m_mail)
            m_mail();
    });

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(conditions);
    left->addLayout(sorting);
    top->addLayout(left);
    top->addWidget(dateCondition);
    top->addWidget(m_dateBox);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {anzeigen, alle, jubi, m_bPrint, m_bMail, help})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(900, 560);
}

TMitgliederAuswertenF::~TMitgliederAuswertenF() = default;

void TMitgliederAuswertenF::setPrint(std::function<void()> f)
{
    m_print = std::move(f);
    m_bPrint->setEnabled(bool(m_print));
}

void TMitgliederAuswertenF::setMail(std::function<void()> f)
{
    m_mail = std::move(f);
    m_bMail->setEnabled(bool(m_mail));
}

void TMitgliederAuswertenF::showEvent(QShowEvent *event)
{
    // The choices are rebuilt on every showing after onShow. clear() before addItems keeps a
    // reopened dialog from listing each choice twice.
    m_sel.onShow();
    m_rows->refill(m_sel.conditionChoices());
    for (QComboBox *c : {m_sort1, m_sort2}) {
        c->clear();
        c->addItems(m_sel.sortChoices());
        c->setCurrentText(m_sel.sort1);
    }
    SelectionControls::refreshGrid(m_grid, m_columns);
    QDialog::showEvent(event);
}

void TMitgliederAuswertenF::readControls()
{
    // Every field of m_sel is overwritten, so each run uses exactly what is on the screen.
    m_rows->read(m_sel.rows);
    m_sel.sort1 = m_sort1->currentText();
    m_sel.sort2 = m_sort2->currentText();
    using D = MemberSelection::Evaluation::DateCondition;
    // Aus is the fallback when no date button is checked.
    m_sel.dateCondition = m_eintritt->isChecked() ? D::Eintritt
        : m_geburt->isChecked()                   ? D::Geburt
        : m_austrittLeer->isChecked()             ? D::AustrittLeer
                                                  : D::Aus;
    // The range is read even under Aus; m_sel receives it either way.
    m_sel.von = m_von->date();
    m_sel.bis = m_bis->date();
}

void TMitgliederAuswertenF::showDates()
{
    m_von->setDate(m_sel.von);
    m_bis->setDate(m_sel.bis);
}

void TMitgliederAuswertenF::followDateCondition()
{
    // The range applies to every choice but "aus", including "Austrittsdatum leer".
    m_dateBox->setEnabled(!m_aus->isChecked());
}

void TMitgliederAuswertenF::onAnzeigen()
{
    // The controls are read before the run, so unsaved edits count.
    readControls();
    QString error;
    // refused as a whole: the previous selection stays on the screen
    if (!m_sel.Anzeigen(&error) && !error.isEmpty())
        m_prompts.error(error);
}

void TMitgliederAuswertenF::onAlleDaten()
{
    readControls();
    // The sorted full list reports no error, so nothing is shown here.
    m_sel.AlleDatenSortiert();
}

void TMitgliederAuswertenF::done(int result)
{
    // The selection is ended before the base class finishes closing, whichever way the dialog is
    // left.
    m_sel.onClose();
    QDialog::done(result);
}
