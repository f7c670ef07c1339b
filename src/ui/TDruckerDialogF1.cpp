/*
 * Runs the year-end statement dialog over the bookings table: a printer label, a title, a date
 * range built by BookingDateRange and the choice of monthly or yearly periods. Each show fills the
 * printer label, loads the booking title from the settings, starts the date evaluation m_dates and
 * selects all data, and done ends it again through m_dates.onClose. Vorschau computes the
 * statement from the chosen dates and period and passes it with the title to showPreview, then
 * closes.
 */
#include "ui/TDruckerDialogF1.h"

#include "bookkeeping/BookingAccounts.h"
#include "bookkeeping/YearEndSummary.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/Printers.h"
#include "ui/BookingDateRange.h"
#include "ui/SelectionControls.h"
#include "ui/TVorschauJahresabschlussF.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDruckerDialogF1::TDruckerDialogF1(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_bookings(*dm.bookings()), m_settings(settings), m_prompts(prompts), m_dates(*dm.bookings())
{
    setObjectName(QStringLiteral("DruckerDialogF1"));
    setWindowTitle(QStringLiteral("Jahresabschluss drucken"));

    auto *printerBox = new QGroupBox(QStringLiteral("Drucker"), this);
    m_printer = new QLabel(printerBox);
    m_printer->setObjectName(QStringLiteral("LDrucker"));
    auto *printerLayout = new QHBoxLayout(printerBox);
    printerLayout->addWidget(m_printer);

    auto *headingBox = new QGroupBox(QStringLiteral("Überschriften"), this);
    m_title = new QLineEdit(headingBox);
    m_title->setObjectName(QStringLiteral("ETitel"));
    auto *headingLayout = new QHBoxLayout(headingBox);
    headingLayout->addWidget(new QLabel(QStringLiteral("Titel"), headingBox));
    headingLayout->addWidget(m_title, 1);

    // Changes in the range box call showDates, which copies m_dates.inputs into the two date
    // editors.
    const BookingDateRange dateRange = BookingDateRange::build(this, m_dates, [this]() { showDates(); });
    auto *range = dateRange.box;
    m_von = dateRange.von;
    m_bis = dateRange.bis;
    m_alle = dateRange.alle;

    auto *categories = new QGroupBox(QStringLiteral("Kategorien"), this);
    m_kategorie = new QCheckBox(QStringLiteral("Kategorien aufsummieren"), categories);
    m_kategorie->setObjectName(QStringLiteral("CBKategorie"));
    m_kategorie->setChecked(true);
    m_monatsweise = new QRadioButton(QStringLiteral("monatsweise"), categories);
    m_monatsweise->setObjectName(QStringLiteral("RBmonatsweise"));
    m_jahresweise = new QRadioButton(QStringLiteral("jahresweise"), categories);
    m_jahresweise->setObjectName(QStringLiteral("RBjahresweise"));
    m_jahresweise->setChecked(true);
    // the statement is always drawn per period: the box only offers the choice
    connect(m_kategorie, &QCheckBox::toggled, this, [this](bool on) {
        // Switching the box off only disables both period buttons and keeps their state; statement
        // reads m_monatsweise either way.
        m_monatsweise->setEnabled(on);
        m_jahresweise->setEnabled(on);
    });
    auto *categoryLayout = new QVBoxLayout(categories);
    categoryLayout->addWidget(m_kategorie);
    categoryLayout->addWidget(m_monatsweise);
    categoryLayout->addWidget(m_jahresweise);

    auto *vorschau = new QPushButton(QStringLiteral("Vorschau"), this);
    vorschau->setObjectName(QStringLiteral("BVorschau"));
    vorschau->setDefault(true);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    schliessen->setAutoDefault(false);
    connect(vorschau, &QPushButton::clicked, this, &TDruckerDialogF1::onVorschau);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    // The default builds a modal preview window on the stack; replacing showPreview sends the
    // statement elsewhere, and an empty function makes Vorschau only close the dialog.
    showPreview = [this](const YearEndSummary::Statement &s, const QString &title) {
        TVorschauJahresabschlussF preview(s, title, m_prompts, this);
        preview.exec();
    };

    auto *middle = new QHBoxLayout;
    middle->addWidget(range);
    middle->addWidget(categories);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(vorschau);
    buttons->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addWidget(headingBox);
    layout->addLayout(middle);
    layout->addLayout(buttons);
}

void TDruckerDialogF1::showEvent(QShowEvent *event)
{
    // A fresh QPrinter is prepared on each show only to name the printer in the label; it is not
    // kept.
    QPrinter printer;
    Printers::prepare(printer);
    m_printer->setText(QStringLiteral("Drucker: ") + Printers::label(printer));
    m_title->setText(m_settings.titelBuchungenDruck());
    // m_dates.onShow runs before the dates are shown, and showDates follows the check of alle, so
    // the editors display the inputs as they stand after both.
    m_dates.onShow();
    m_alle->setChecked(true);
    showDates();
    QDialog::showEvent(event);
}

void TDruckerDialogF1::showDates()
{
    m_von->setDate(m_dates.inputs.von);
    m_bis->setDate(m_dates.inputs.bis);
}

YearEndSummary::Statement TDruckerDialogF1::statement() const
{
    // The bookings are read in Buchungsnummer order, and the view is updated before the
    // computation uses it.
    RecordView view(m_bookings);
    view.setOrder(QStringLiteral("Buchungsnummer"));
    view.update();
    YearEndSummary::Statement s =
        YearEndSummary::compute(m_bookings, view, m_von->date(), m_bis->date(), m_monatsweise->isChecked(),
                                BookingAccounts::load(m_settings, BookingAccounts::List::Stock));
    // The balances in the computed statement are replaced by the current balances from the
    // settings.
    s.balances = YearEndSummary::currentBalances(m_settings);
    return s;
}

void TDruckerDialogF1::onVorschau()
{
    if (showPreview)
        showPreview(statement(), m_title->text());
    accept();
}

void TDruckerDialogF1::done(int result)
{
    // onClose runs on every close and pairs with the onShow call made when the dialog appeared.
    m_dates.onClose();
    QDialog::done(result);
}
