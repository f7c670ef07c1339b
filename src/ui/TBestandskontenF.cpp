/*
 * Manages stock accounts: transfers between two of them, a grid of the bookings made, and a start
 * value for each account. The account names come from the settings. showEvent fills the three
 * lists, sets today's date, shows balances and the start value, and filters the booking table to
 * bookings after the last booking ID known to the rules. Buchen passes a Transfer to
 * Transfers::book and Speichern stores a start value. done switches the filter off, and after
 * Schließen it recomputes all balances with Recompute::SaldenNeu.
 */
#include "ui/TBestandskontenF.h"

#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/BookingRules.h"
#include "bookkeeping/Recompute.h"
#include "bookkeeping/Transfers.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// openWindow shows this instead of the window when the settings list no stock account.
const QString TBestandskontenF::kNoAccountsMessage =
    QStringLiteral("Es sind noch keine Bestandskonten bei Buchungen angelegt worden.");

TBestandskontenF::TBestandskontenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules,
                                   QWidget *parent)
    : QDialog(parent), m_dm(dm), m_bookings(*dm.bookings()), m_settings(settings), m_prompts(prompts), m_rules(rules)
{
    setObjectName(QStringLiteral("BestandskontenF"));
    setWindowTitle(QStringLiteral("Bestandskonten"));

    // --- Umbuchung
    auto *transfer = new QGroupBox(QStringLiteral("Umbuchung"), this);
    transfer->setObjectName(QStringLiteral("GBUmbuchung"));
    m_von = new QListWidget(transfer);
    m_von->setObjectName(QStringLiteral("LBVon"));
    m_vonSaldo = new QLabel(transfer);
    m_vonSaldo->setObjectName(QStringLiteral("LVonSaldo"));
    m_an = new QListWidget(transfer);
    m_an->setObjectName(QStringLiteral("LBAn"));
    m_anSaldo = new QLabel(transfer);
    m_anSaldo->setObjectName(QStringLiteral("LAnSaldo"));
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("von"), transfer), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("an"), transfer), 0, 1);
    lists->addWidget(m_von, 1, 0);
    lists->addWidget(m_an, 1, 1);
    lists->addWidget(m_vonSaldo, 2, 0);
    lists->addWidget(m_anSaldo, 2, 1);

    m_betrag = new QLineEdit(transfer);
    m_betrag->setObjectName(QStringLiteral("EBetrag"));
    m_text = new QLineEdit(transfer);
    m_text->setObjectName(QStringLiteral("EBuchungstext"));
    m_text->setMaxLength(50);
    m_datum = new QDateEdit(transfer);
    m_datum->setObjectName(QStringLiteral("DTDatum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    auto *buchen = new QPushButton(QStringLiteral("Buchen"), transfer);
    buchen->setObjectName(QStringLiteral("BBuchen"));
    connect(buchen, &QPushButton::clicked, this, &TBestandskontenF::onBBuchenClicked);
    // room for a large amount and a typical booking text
    const QFontMetrics fm = fontMetrics();
    // Width is the sample amount's text width plus four average characters of padding; the text
    // edit uses the same rule with a sample booking text.
    m_betrag->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("1.234.567,89")) + 4 * fm.averageCharWidth());
    m_text->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("Beitragszahlung 2 - 2022")) +
                            4 * fm.averageCharWidth());
    // The date edit gets one average character more than its size hint.
    m_datum->setMinimumWidth(m_datum->sizeHint().width() + fm.averageCharWidth());
    auto *inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Betrag"), m_betrag);
    inputs->addRow(QStringLiteral("Buchungstext"), m_text);
    inputs->addRow(QStringLiteral("Datum"), m_datum);
    inputs->addRow(QString(), buchen);

    m_grid = new DataGrid(m_bookings,
                          {QStringLiteral("Datum"), QStringLiteral("Buchungstext"), QStringLiteral("Betrag"),
                           QStringLiteral("Kategorie"), QStringLiteral("Bestandskonto")},
                          {QStringLiteral("Datum"), QStringLiteral("Buchungstext"), QStringLiteral("Betrag"),
                           QStringLiteral("von"), QStringLiteral("an")},
                          QStringLiteral("BreiteUmbuchung"), {80, 160, 90, 110, 110}, transfer);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    auto *transferLayout = new QGridLayout(transfer);
    transferLayout->addLayout(lists, 0, 0);
    transferLayout->addLayout(inputs, 0, 1);
    transferLayout->addWidget(m_grid, 1, 0, 1, 2);

    // --- Startwerte
    auto *start = new QGroupBox(QStringLiteral("Startwerte"), this);
    start->setObjectName(QStringLiteral("GBStartwerte"));
    m_start = new QListWidget(start);
    m_start->setObjectName(QStringLiteral("LBStartwerte"));
    m_startwert = new QLineEdit(start);
    m_startwert->setObjectName(QStringLiteral("EStartwert"));
    auto *speichern = new QPushButton(QStringLiteral("Speichern"), start);
    speichern->setObjectName(QStringLiteral("BSpeichern"));
    connect(speichern, &QPushButton::clicked, this, &TBestandskontenF::onBSpeichernClicked);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_startwert);
    valueRow->addWidget(new QLabel(QStringLiteral("Euro"), start));
    auto *startInputs = new QFormLayout;
    startInputs->addRow(QStringLiteral("Startwert"), valueRow);
    startInputs->addRow(QString(), speichern);
    auto *startLayout = new QHBoxLayout(start);
    startLayout->addWidget(m_start);
    startLayout->addLayout(startInputs);

    // --- bottom
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    QPushButton *hilfe = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    connect(schliessen, &QPushButton::clicked, this, [this]() {
        // Only this button sets the flag, so closing through the frame or Escape reaches done
        // without a recompute.
        m_recomputeWanted = true;
        accept();
    });
    // None of the three buttons takes Enter when it has focus, so Enter in an edit does not book,
    // save or close.
    for (QPushButton *b : {buchen, speichern, schliessen})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(hilfe);
    bottom->addWidget(schliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(transfer, 1);
    layout->addWidget(start);
    layout->addLayout(bottom);

    // The balance labels follow both transfer lists; the start-value edit follows the start list.
    connect(m_von, &QListWidget::currentRowChanged, this, [this](int) { refreshBalances(); });
    connect(m_an, &QListWidget::currentRowChanged, this, [this](int) { refreshBalances(); });
    connect(m_start, &QListWidget::currentRowChanged, this, [this](int) { refreshStartValue(); });
    resize(720, 640);
}

void TBestandskontenF::openWindow()
{
    // The stock-account list is read here and again in showEvent; with none, exec is never
    // reached.
    if (BookingAccounts::load(m_settings, BookingAccounts::List::Stock).isEmpty()) {
        m_prompts.information(kNoAccountsMessage);
        return;
    }
    exec();
}

void TBestandskontenF::showEvent(QShowEvent *event)
{
    const QStringList accounts = BookingAccounts::load(m_settings, BookingAccounts::List::Stock);
    for (QListWidget *list : {m_von, m_an, m_start}) {
        // Signals are blocked while a list is cleared and filled, so currentRowChanged does not
        // refresh after each step; one refresh follows after all three lists.
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(accounts);
        // Each list starts on the first account, so von and an initially name the same account.
        if (!accounts.isEmpty())
            list->setCurrentRow(0);
    }
    m_datum->setDate(Clock::current().today());
    refreshStartValue();
    refreshBalances();
    // only what is booked from now on
    QString error;
    // The filter is built from the last booking ID at opening; if it is rejected, the error is
    // shown and filtering is not switched on.
    if (m_bookings.setFilter(Transfers::filterAfter(m_rules.lastBuchungsID()), &error))
        m_bookings.setFiltered(true);
    else
        m_prompts.error(error);
    QDialog::showEvent(event);
}

void TBestandskontenF::done(int result)
{
    // The filter is switched off before the dialog closes, and the recompute runs only after
    // QDialog::done.
    m_bookings.setFiltered(false);
    QDialog::done(result);
    if (m_recomputeWanted) {
        // The flag is cleared first, so a later close through the frame does not recompute again.
        m_recomputeWanted = false;
        Recompute::SaldenNeu(m_dm, m_settings, m_prompts);
    }
}

void TBestandskontenF::refreshBalances()
{
    auto text = [this](QListWidget *list) {
        const QListWidgetItem *item = list->currentItem();
        // With no current item the label is empty; otherwise it shows the balance stored in the
        // settings for that account name, formatted as money.
        return item ? Money::format(m_settings.readBalance(item->text())) : QString();
    };
    m_vonSaldo->setText(text(m_von));
    m_anSaldo->setText(text(m_an));
}

void TBestandskontenF::refreshStartValue()
{
    const QListWidgetItem *item = m_start->currentItem();
    m_startwert->setText(item ? Transfers::startValueText(m_settings, item->text()) : QString());
}

void TBestandskontenF::onBBuchenClicked()
{
    Transfers::Transfer t;
    // With no selection, an empty account name is passed on and Transfers::book decides what to do
    // with it.
    t.from = m_von->currentItem() ? m_von->currentItem()->text() : QString();
    t.to = m_an->currentItem() ? m_an->currentItem()->text() : QString();
    t.text = m_text->text();
    t.date = m_datum->date();
    t.amountText = m_betrag->text();
    QString error;
    if (!Transfers::book(m_bookings, t, &error)) {
        // Only a non-empty error is shown, and only the bad-amount message moves focus to the
        // amount.
        if (!error.isEmpty())
            m_prompts.information(error);
        if (error == Transfers::kBadAmountMessage)
            m_betrag->setFocus();
    }
    // Balances and the start value are refreshed after every attempt, whether or not it booked.
    refreshBalances();
    refreshStartValue();
}

void TBestandskontenF::onBSpeichernClicked()
{
    const QListWidgetItem *item = m_start->currentItem();
    // Without a selected account nothing is stored.
    if (!item)
        return;
    QString error;
    if (!Transfers::storeStartValue(m_settings, item->text(), m_startwert->text(), &error)) {
        // On failure the typed text stays in the edit with focus; on success the edit is reloaded
        // from the settings, showing the stored value.
        m_prompts.information(error);
        m_startwert->setFocus();
        return;
    }
    refreshStartValue();
}
