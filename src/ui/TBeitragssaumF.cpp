/*
 * Lists the members who have not paid a chosen year and month or quarter by setting a filter on
 * the shared member table, which the grid shows. showEvent fills the year and period boxes from
 * the payment-mode setting and today's date while m_filling is set, then builds the list once.
 * After that, each change in either box rebuilds the filter. done switches the filter off again.
 * Export and print are callbacks set from outside.
 */
#include "ui/TBeitragssaumF.h"

#include "contributions/ContributionPayments.h"
#include "core/Clock.h"
#include "core/MemberColumns.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TBeitragssaumF::TBeitragssaumF(TDataModule1 &dm, SettingsStore &settings, MemberColumns &columns, Prompts &prompts,
                               QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_columns(columns), m_prompts(prompts)
{
    setObjectName(QStringLiteral("BeitragssaumF"));
    setWindowTitle(QStringLiteral("Beitragssäumige anzeigen"));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("CBJahr"));
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("CBMonatQuartal"));
    m_periodLabel = new QLabel(QStringLiteral("Monat"), this);
    m_periodLabel->setObjectName(QStringLiteral("LMonatQuartal"));
    m_bExport = new QPushButton(QStringLiteral("Exportieren"), this);
    m_bExport->setObjectName(QStringLiteral("BExportieren"));
    // Stays disabled until setExport installs a callback; setPrint does the same for printing.
    m_bExport->setEnabled(false);
    m_bPrint = new QPushButton(QStringLiteral("Drucken"), this);
    m_bPrint->setObjectName(QStringLiteral("BDrucken"));
    m_bPrint->setEnabled(false);
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hilfe aufufen"));
    for (QPushButton *b : {m_bExport, m_bPrint})
        b->setAutoDefault(false);
    connect(m_bExport, &QPushButton::clicked, this, [this]() {
        // Setting an empty function disables the button, and this check also skips the call.
        if (m_export)
            m_export();
    });
    connect(m_bPrint, &QPushButton::clicked, this, [this]() {
        if (m_print)
            m_print();
    });

    m_grid = new DataGrid(*dm.members(), MemberColumns::fields(), columns.titles(),
                          QStringLiteral("BreiteBeitragssaum"), DataGrid::memberDesignWidths(fontMetrics()), this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Jahr"), this));
    top->addWidget(m_year);
    top->addWidget(m_periodLabel);
    top->addWidget(m_period);
    top->addStretch();
    top->addWidget(m_bExport);
    top->addWidget(m_bPrint);
    top->addWidget(help);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    schliessen->setAutoDefault(false); // Enter in the year or month box does not close
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addLayout(bottom);

    connect(m_year, &QComboBox::currentIndexChanged, this, [this]() {
        // m_filling keeps the boxes from rebuilding the list while showEvent refills them.
        if (!m_filling)
            buildList();
    });
    connect(m_period, &QComboBox::currentIndexChanged, this, [this]() {
        if (!m_filling)
            buildList();
    });
    resize(760, 480);
}

void TBeitragssaumF::setExport(std::function<void()> f)
{
    m_export = std::move(f);
    m_bExport->setEnabled(bool(m_export));
}

void TBeitragssaumF::setPrint(std::function<void()> f)
{
    m_print = std::move(f);
    m_bPrint->setEnabled(bool(m_print));
}

void TBeitragssaumF::showEvent(QShowEvent *event)
{
    // clear and addItems change the current index and would otherwise build the list from
    // half-filled boxes.
    m_filling = true;
    const QDate today = Clock::current().today();
    const auto mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());
    m_period->clear();
    m_period->addItems(PaymentPeriods::periodChoices(mode));
    m_period->setCurrentText(QString::number(PaymentPeriods::currentPeriod(mode, today)));
    const bool yearly = mode == PaymentPeriods::Yearly;
    // In yearly mode the period box is hidden, and buildList uses period 0 without reading it.
    m_period->setVisible(!yearly);
    m_periodLabel->setVisible(!yearly);
    m_periodLabel->setText(PaymentPeriods::periodCaption(mode));
    m_year->clear();
    m_year->addItems(PaymentPeriods::yearChoices(today.year()));
    m_year->setCurrentText(QString::number(today.year()));
    m_filling = false;
    // Titles and mask are read again at each opening, so column settings changed while the window
    // was closed take effect.
    m_grid->setTitles(m_columns.titles());
    m_grid->applyMask(m_columns.mask());
    buildList();
    QDialog::showEvent(event);
}

void TBeitragssaumF::buildList()
{
    Table &members = *m_dm.members();
    const PaymentPeriods::Mode mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());
    bool ok = true;
    // Example: yearly gives period 0 with ok true; an empty or non-numeric period box makes ok
    // false and the filter empty.
    const int period = mode == PaymentPeriods::Yearly ? 0 : m_period->currentText().toInt(&ok);
    // The table's filter is switched off before arrearsFilter runs between DisconnectDB and
    // ConnectDB.
    m_dm.DisconnectDB();
    members.setFiltered(false);
    // without a chosen month or quarter nobody counts as paid
    const QString filter = ok
        ? ContributionPayments::arrearsFilter(members, *m_dm.payments(), m_year->currentText().toInt(), period, mode)
        : QString();
    m_dm.ConnectDB();
    members.setFilterCaseInsensitive(true);
    // Filtering is switched on only when setFilter accepts the expression; otherwise the grid
    // shows the unfiltered table.
    if (members.setFilter(filter))
        members.setFiltered(true);
}

void TBeitragssaumF::done(int result)
{
    // Other windows sharing the member table see all members again after this window closes.
    m_dm.members()->setFiltered(false);
    QDialog::done(result);
}
