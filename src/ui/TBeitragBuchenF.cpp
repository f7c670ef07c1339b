/*
 * Books membership payments. It lists members for the chosen year and month, quarter or year, as
 * given by ContributionPayments::unpaidEntries, records a payment for the chosen one and can
 * prepare a booking entry for it. The payment mode lives in the button group and the settings, and
 * the period in two combo boxes. Every change of mode, year, period or name search leads to
 * rebuildForChosenPeriod, which fills the member list anew. m_filling is raised while the window
 * changes its own boxes, so their signals do not start a rebuild in the middle. Showing the window
 * resets the search and the period to today's, and openFor can preselect a member.
 */
#include "ui/TBeitragBuchenF.h"

#include "contributions/ContributionPayments.h"
#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/Manual.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TBeitragBuchenF::TBeitragBuchenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts)
{
    setObjectName(QStringLiteral("BeitragBuchenF"));
    setWindowTitle(QStringLiteral("Mitgliedsbeitrag buchen"));

    m_members = new QComboBox(this);
    m_members->setObjectName(QStringLiteral("CBMitglieder"));
    m_members->setMinimumContentsLength(30);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EName"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("CBJahr"));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("CBMonatQuartal"));
    m_periodLabel = new QLabel(QStringLiteral("Monat"), this);
    m_periodLabel->setObjectName(QStringLiteral("LMontagQuartal"));
    m_booking = new QCheckBox(QStringLiteral("Buchungssatz erstellen"), this);
    m_booking->setObjectName(QStringLiteral("CBBuchungssatz"));
    m_booking->setChecked(true);

    auto *group = new QGroupBox(QStringLiteral("Zahlungszeitraum (automatische Speicherung)"), this);
    group->setObjectName(QStringLiteral("RGZahlzeitraum"));
    auto *groupLayout = new QHBoxLayout(group);
    m_modes = new QButtonGroup(this);
    // Button ids 0 to 2 follow this order and are the values setMode converts with
    // modeFromSetting. setMode then checks button int(m_mode), so the mode values and the button
    // ids share one numbering.
    const char *names[] = {"monatlich", "quartalsweise", "jährlich"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(names[i]), group);
        b->setObjectName(QStringLiteral("RBZeitraum%1").arg(i));
        m_modes->addButton(b, i);
        groupLayout->addWidget(b);
    }
    m_modes->button(0)->setChecked(true);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BOK"));
    m_ok->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("BAbbrechen"));
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hilfe aufufen"));
    for (QPushButton *b : {m_ok, close})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mitglied"), m_members);
    form->addRow(QStringLiteral("Mitglied suchen: Name eingeben"), m_name);
    form->addRow(QStringLiteral("Jahr"), m_year);
    form->addRow(m_periodLabel, m_period);
    form->addRow(QString(), m_booking);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The mode is set first, so the rebuilt list uses the new mode and its period choices.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        setMode(id);
        rebuildForChosenPeriod();
    });
    connect(m_name, &QLineEdit::textChanged, this, &TBeitragBuchenF::onNameChanged);
    // Both box signals are ignored while the window fills the boxes itself. Otherwise each clear
    // and refill would rebuild the list.
    connect(m_year, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            rebuildForChosenPeriod();
    });
    connect(m_period, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            rebuildForChosenPeriod();
    });
    connect(m_ok, &QPushButton::clicked, this, &TBeitragBuchenF::onBOKClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Only the years are filled here; the member list is built in showEvent.
    fillYears();
    resize(520, 300);
}

void TBeitragBuchenF::setMode(int value)
{
    m_mode = PaymentPeriods::modeFromSetting(value);
    // Raised across clear and addItems, which move the period index and would otherwise rebuild
    // the list from a half-filled box. It is set back to false, not restored.
    m_filling = true;
    m_modes->button(int(m_mode))->setChecked(true);
    m_period->clear();
    m_period->addItems(PaymentPeriods::periodChoices(m_mode));
    if (m_mode != PaymentPeriods::Yearly)
        m_periodLabel->setText(PaymentPeriods::periodCaption(m_mode));
    // Monthly starts on today's month, so March gives index 2. The other modes start with nothing
    // chosen, which shownPeriod later turns into the first entry.
    m_period->setCurrentIndex(m_mode == PaymentPeriods::Monthly ? Clock::current().today().month() - 1 : -1);
    m_period->setVisible(m_mode != PaymentPeriods::Yearly);
    m_periodLabel->setVisible(m_mode != PaymentPeriods::Yearly);
    m_filling = false;
    // The mode is saved on each change. A failed save is reported, but the window keeps the new
    // mode.
    if (!m_settings.setZahlungszeitraum(int(m_mode)))
        m_prompts.error(m_settings.lastError());
    // the paid column is worked out by the mode: views sorted or filtered on it follow
    m_dm.members()->computedInputsChanged();
}

void TBeitragBuchenF::fillYears()
{
    // Saving and restoring the flag lets fillYears run inside another filling without ending it
    // early.
    const bool was = m_filling;
    m_filling = true;
    const int year = Clock::current().today().year();
    m_year->clear();
    m_year->addItems(PaymentPeriods::yearChoices(year));
    m_year->setCurrentText(QString::number(year));
    m_filling = was;
}

int TBeitragBuchenF::chosenPeriod(bool *ok) const
{
    // A yearly payment has no period and reports 0 as valid. Otherwise ok is false when the box
    // text is no number, for example the empty text shown when nothing is chosen.
    if (m_mode == PaymentPeriods::Yearly) {
        *ok = true;
        return 0;
    }
    return m_period->currentText().toInt(ok);
}

void TBeitragBuchenF::fillList(int year, int period)
{
    // unpaidEntries runs between DisconnectDB and ConnectDB, and ConnectDB follows whatever list
    // comes back.
    m_dm.DisconnectDB();
    const QStringList entries =
        ContributionPayments::unpaidEntries(*m_dm.members(), *m_dm.payments(), year, period, m_mode);
    m_dm.ConnectDB();
    m_filling = true;
    m_members->clear();
    m_members->addItems(entries);
    // No member is chosen after a refill; showEvent and onNameChanged choose one afterwards.
    m_members->setCurrentIndex(-1);
    m_filling = false;
    // OK is enabled for any non-empty list, even with no entry chosen; onBOKClicked then returns
    // without booking.
    m_ok->setEnabled(!entries.isEmpty());
}

int TBeitragBuchenF::shownPeriod()
{
    if (m_mode == PaymentPeriods::Yearly)
        return 0;
    // a list needs a period: with none chosen yet the box shows the first
    if (m_period->currentIndex() < 0 && m_period->count() > 0) {
        const bool was = m_filling;
        m_filling = true;
        m_period->setCurrentIndex(0);
        m_filling = was;
    }
    // With an empty box the text is empty and toInt gives 0, the same value as a yearly period.
    return m_period->currentText().toInt();
}

void TBeitragBuchenF::buildOpeningList()
{
    // The boxes show the opening period, so that what is offered and what
    // OK records are the same period, also after the window was closed on
    // another one.
    const QDate today = Clock::current().today();
    const bool was = m_filling;
    m_filling = true;
    if (m_mode == PaymentPeriods::Monthly)
        m_period->setCurrentIndex(today.month() - 1);
    else if (m_mode == PaymentPeriods::Quarterly)
        m_period->setCurrentIndex(0);
    m_filling = was;
    // fillYears puts the year box back to this year, which matches the today.year() passed to
    // fillList.
    fillYears();
    fillList(today.year(), shownPeriod());
}

void TBeitragBuchenF::rebuildForChosenPeriod()
{
    // Year and period are both read from the boxes; an empty year box gives year 0.
    fillList(m_year->currentText().toInt(), shownPeriod());
}

QStringList TBeitragBuchenF::listedEntries() const
{
    QStringList out;
    for (int i = 0; i < m_members->count(); ++i)
        out << m_members->itemText(i);
    return out;
}

int TBeitragBuchenF::openFor(const QString &entry)
{
    // The entry is only remembered here. showEvent looks it up once the list is built and then
    // clears it, so a later exec without openFor preselects nothing.
    m_preselect = entry;
    return exec();
}

void TBeitragBuchenF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The search text is cleared without reacting to it, and the filter is turned off directly
    // instead, so the opening list is built with the member filter off.
    m_filling = true;
    m_name->clear();
    m_filling = false;
    m_dm.members()->setFiltered(false);
    buildOpeningList();
    const int i = m_preselect.isEmpty() ? -1 : m_members->findText(m_preselect);
    // A preselected entry missing from the list falls back to the first entry, and an empty list
    // leaves nothing chosen.
    m_members->setCurrentIndex(i >= 0 ? i : (m_members->count() > 0 ? 0 : -1));
    m_preselect.clear();
}

void TBeitragBuchenF::onNameChanged(const QString &text)
{
    if (m_filling)
        return;
    Table &members = *m_dm.members();
    if (text.isEmpty()) {
        members.setFiltered(false);
    } else {
        members.setFilterCaseInsensitive(true);
        QString error;
        // A filter that cannot be set is reported, and the list is left as it was, with no
        // rebuild.
        if (!members.setFilter(ContributionPayments::surnameFilter(text), &error)) {
            m_prompts.error(error);
            return;
        }
        members.setFiltered(true);
    }
    rebuildForChosenPeriod();
    // After each change of the search the first match is chosen, so OK books for it without
    // further picking.
    if (m_members->count() > 0)
        m_members->setCurrentIndex(0);
}

void TBeitragBuchenF::done(int result)
{
    // the main grid shows no sign of the search: it ends with the window
    if (!m_name->text().isEmpty()) {
        // Clearing under m_filling keeps onNameChanged from rebuilding the list while the window
        // closes; the filter is turned off just below.
        m_filling = true;
        m_name->clear();
        m_filling = false;
        m_dm.members()->setFiltered(false);
    }
    QDialog::done(result);
}

void TBeitragBuchenF::onBOKClicked()
{
    if (m_members->currentIndex() < 0)
        return;
    const int id = ContributionPayments::memberIdFromEntry(m_members->currentText());
    // A negative id means no member id was found in the entry text, so nothing is booked.
    if (id < 0)
        return;
    bool ok = false;
    int period = chosenPeriod(&ok);
    if (!ok)
        period = 0; // recordPayment says what to choose
    const int year = m_year->currentText().toInt();
    QString error;
    // A refused payment is shown as an information, not as an error, and no booking is prepared.
    if (!ContributionPayments::recordPayment(*m_dm.payments(), id, year, period, m_mode, &error)) {
        m_prompts.information(error);
        return;
    }
    // The list is rebuilt right after the payment is recorded, so it reflects the payment even
    // when a booking step below stops.
    rebuildForChosenPeriod();
    if (!m_booking->isChecked())
        return;
    // The booking takes the same id, mode, period and year as the payment, plus today's date. A
    // false result ends here without a message.
    if (!ContributionPayments::prepareBooking(m_dm, id, m_mode, period, year, Clock::current().today()))
        return;
    if (openBookingWindow)
        openBookingWindow();
    else
        m_dm.bookings()->cancel(); // nowhere to complete it
}
