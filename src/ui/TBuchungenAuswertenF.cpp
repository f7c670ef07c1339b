/*
 * Searches the shared booking table by text, sender or recipient, category, stock account and date
 * range, and shows the sum of the result. All filtering lives in the BookingEvaluation::Evaluation
 * member: the window copies its inputs into eval.inputs and calls Anzeigen. Each opening refills
 * the choice lists, calls onShow, selects the "all dates" option and shows the evaluation's dates;
 * every close calls onClose first. Double-clicking a grid row and Drucken hand over to callbacks
 * set from outside.
 */
#include "ui/TBuchungenAuswertenF.h"

#include "bookkeeping/BookingAccounts.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "ui/BookingDateRange.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"
#include "ui/SelectionControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Turns auto-default off so that Enter in an input does not press the button.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QComboBox *choice(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // a typed text with * matches every name that begins with it
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Keeps the typed text when the list is replaced, because clear() would empty it.
void refill(QComboBox *c, const QStringList &items)
{
    const QString typed = c->currentText();
    c->clear();
    c->addItems(items);
    c->setEditText(typed);
}

} // namespace

TBuchungenAuswertenF::TBuchungenAuswertenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_prompts(prompts), m_eval(*dm.bookings())
{
    setObjectName(QStringLiteral("BuchungenAuswertenF"));
    setWindowTitle(QStringLiteral("Buchungen auswerten"));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("EBuchungstext"));
    m_empfAbs = new QLineEdit(this);
    m_empfAbs->setObjectName(QStringLiteral("EEmpfAbs"));
    m_kategorie = choice(this, "EKategorie");
    m_konto = choice(this, "EBestandskonto");
    auto *inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Buchungstext"), m_text);
    inputs->addRow(QStringLiteral("Empf/Absend."), m_empfAbs);
    inputs->addRow(QStringLiteral("Kategorie"), m_kategorie);
    inputs->addRow(QStringLiteral("Bestandskto."), m_konto);
    inputs->addRow(new QLabel(QStringLiteral("Die Suche mit * ist möglich"), this));

    // The date-range box calls showDates whenever it changes the evaluation's dates; its date
    // edits and the "all" button are kept for reading and resetting.
    const BookingDateRange dateRange = BookingDateRange::build(this, m_eval, [this]() { showDates(); });
    auto *range = dateRange.box;
    m_von = dateRange.von;
    m_bis = dateRange.bis;
    m_alle = dateRange.alle;

    // The sum label stays hidden until the first successful Anzeigen.
    m_summe = new QLabel(BookingEvaluation::sumText(0), this);
    m_summe->setObjectName(QStringLiteral("LSumme"));
    m_summe->setVisible(false);

    const int cw = fontMetrics().averageCharWidth();
    m_grid = new DataGrid(*dm.bookings(), MemberColumns::bookingFields(), MemberColumns::bookingTitles(),
                          QStringLiteral("BreiteBuchungenAuswerten"),
                          {7 * cw, 13 * cw, 24 * cw, 30 * cw, 5 * cw, 13 * cw, 18 * cw, 18 * cw}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    connect(m_grid, &DataGrid::recordActivated, this, [this]() {
        if (openBooking)
            openBooking();
    });

    auto *anzeigen = button(this, QStringLiteral("Anzeigen"), "BAnzeigen");
    auto *alle = button(this, QStringLiteral("Alle Daten"), "BAlleDaten");
    m_bPrint = button(this, QStringLiteral("Drucken"), "BDrucken");
    m_bPrint->setEnabled(false);
    auto *schliessen = button(this, QStringLiteral("Schließen"), "BSchliessen");
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    connect(anzeigen, &QPushButton::clicked, this, &TBuchungenAuswertenF::onAnzeigen);
    // Alle Daten calls the evaluation directly and leaves the sum label as it is.
    connect(alle, &QPushButton::clicked, this, [this]() { m_eval.AlleDaten(); });
    connect(m_bPrint, &QPushButton::clicked, this, [this]() {
        if (printBookings)
            printBookings();
    });
    // Schließen accepts, but like every other close it passes through done(), so onClose always
    // runs.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addLayout(inputs, 1);
    top->addWidget(range);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {anzeigen, alle, m_bPrint, help})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(m_summe);
    buttons->addStretch();
    buttons->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(860, 560);
}

void TBuchungenAuswertenF::showEvent(QShowEvent *event)
{
    refill(m_kategorie, BookingEvaluation::categoryChoices(m_settings));
    refill(m_konto, BookingAccounts::load(m_settings, BookingAccounts::List::Stock));
    m_eval.onShow();
    // The "all" option is selected first; showDates then copies the evaluation's dates into the
    // edits.
    m_alle->setChecked(true);
    showDates();
    // Drucken can be used only if a print callback is already set when the window opens.
    m_bPrint->setEnabled(bool(printBookings));
    QDialog::showEvent(event);
}

void TBuchungenAuswertenF::showDates()
{
    m_von->setDate(m_eval.inputs.von);
    m_bis->setDate(m_eval.inputs.bis);
}

void TBuchungenAuswertenF::onAnzeigen()
{
    m_eval.inputs.buchungstext = m_text->text();
    m_eval.inputs.empfAbs = m_empfAbs->text();
    m_eval.inputs.kategorie = m_kategorie->currentText();
    m_eval.inputs.bestandskonto = m_konto->currentText();
    // The dates are taken from the edits, so dates typed by hand also count.
    m_eval.inputs.von = m_von->date();
    m_eval.inputs.bis = m_bis->date();
    qint64 sum = 0;
    QString error;
    // On failure the sum label keeps its previous value, and only a non-empty error text is shown.
    if (!m_eval.Anzeigen(&sum, &error)) {
        if (!error.isEmpty())
            m_prompts.error(error);
        return;
    }
    m_summe->setText(BookingEvaluation::sumText(sum));
    m_summe->setVisible(true);
}

void TBuchungenAuswertenF::done(int result)
{
    m_eval.onClose();
    QDialog::done(result);
}
