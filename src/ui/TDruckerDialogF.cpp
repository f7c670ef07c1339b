/*
 * Builds the print dialog once, with one group of member field boxes and one of booking field
 * boxes, and switches between them through setMode. openMembers and openBookings set the mode,
 * show or hide the narrowing button and run the dialog modally; each non-spontaneous show reloads
 * title, printer label and member captions and ticks. Vorschau stores the title in the settings
 * and opens the member preview or hands the ticked booking fields to previewBookings.
 * printMemberList and printDebitList reach the member preview without showing the dialog, and the
 * narrowing button leaves a flag that the open method turns into a callback after exec returns.
 */
#include "ui/TDruckerDialogF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "printing/MemberList.h"
#include "ui/PrinterSetup.h"
#include "ui/TVorschauMitgliederF.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Buttons lose auto-default so that only the preview button, made default below, reacts to Enter.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TDruckerDialogF::TDruckerDialogF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns,
                                 QWidget *parent)
    : QDialog(parent),
      m_dm(dm),
      m_settings(settings),
      m_prompts(prompts),
      m_columns(columns),
      m_printer(std::make_unique<PrinterSetup>())
{
    setObjectName(QStringLiteral("DruckerDialogF"));
    setWindowTitle(QStringLiteral("Mitgliedsdaten drucken"));

    m_memberGroup = new QGroupBox(QStringLiteral("Felder"), this);
    m_memberGroup->setObjectName(QStringLiteral("GBMitgliederFelder"));
    auto *memberGrid = new QGridLayout(m_memberGroup);
    const QStringList &fields = MemberColumns::fields();
    const QStringList captions = PrintFields::memberCaptions(m_columns.labels());
    // shown counts only created boxes, so skipped fields leave no hole in the four-column grid:
    // with field 3 skipped, field 4 gets shown 3 and lands at row 0, column 3.
    int shown = 0;
    for (int c = 0; c < PrintFields::kMemberBoxes; ++c) {
        if (captions.at(c).isEmpty())
            continue; // the SEPA flag is never printed
        auto *box = new QCheckBox(captions.at(c), m_memberGroup);
        box->setObjectName(QStringLiteral("CB") + fields.at(c));
        memberGrid->addWidget(box, shown / 4, shown % 4);
        // A skipped field keeps a null slot in m_memberBoxes; memberTicks, setMemberTicks and
        // showEvent test for null before using a slot.
        m_memberBoxes[size_t(c)] = box;
        ++shown;
    }

    m_bookingGroup = new QGroupBox(QStringLiteral("Felder"), this);
    m_bookingGroup->setObjectName(QStringLiteral("GBBuchungenFelder"));
    auto *bookingGrid = new QGridLayout(m_bookingGroup);
    const QStringList bookingCaptions = PrintFields::bookingCaptions();
    // Every booking field gets a box, all ticked at first, so m_bookingBoxes has no null slots and
    // bookingFieldNames reads them without a test.
    for (int c = 0; c < PrintFields::kBookingBoxes; ++c) {
        auto *box = new QCheckBox(bookingCaptions.at(c), m_bookingGroup);
        box->setObjectName(QStringLiteral("CBB") + QString::number(c + 1));
        box->setChecked(true);
        bookingGrid->addWidget(box, c / 4, c % 4);
        m_bookingBoxes[size_t(c)] = box;
    }

    auto *headings = new QGroupBox(QStringLiteral("Überschriften"), this);
    headings->setObjectName(QStringLiteral("GBUeberschriften"));
    m_title = new QLineEdit(headings);
    m_title->setObjectName(QStringLiteral("ETitel"));
    // the debit list may be printed before the dialog was ever shown
    m_title->setText(m_settings.titelMitgliederDruck());
    auto *titleRow = new QHBoxLayout(headings);
    titleRow->addWidget(new QLabel(QStringLiteral("Titel"), headings));
    titleRow->addWidget(m_title, 1);

    auto *printerGroup = new QGroupBox(QStringLiteral("Drucker"), this);
    printerGroup->setObjectName(QStringLiteral("GBDrucker"));
    m_printerLabel = new QLabel(QStringLiteral("Drucker: Standarddrucker"), printerGroup);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));
    auto *change = button(printerGroup, QStringLiteral("Ändern"), "BAendern");
    auto *printerRow = new QHBoxLayout(printerGroup);
    printerRow->addWidget(m_printerLabel, 1);
    printerRow->addWidget(change);

    // the period choices serve the year-end statement only
    m_rangeGroup = new QGroupBox(QStringLiteral("Datenbereich"), this);
    m_rangeGroup->setObjectName(QStringLiteral("GBDatenbereich"));
    auto *rangeRow = new QHBoxLayout(m_rangeGroup);
    for (const char *r : {"aktuellen Monat", "aktuelles Quartal", "aktuelles Jahr", "alle Daten"})
        rangeRow->addWidget(new QRadioButton(QString::fromUtf8(r), m_rangeGroup));
    m_rangeGroup->hide();

    m_narrow = button(this, QStringLiteral("Mitglieder eingrenzen/sortieren"), "BEingrenzen");
    // Hidden until openMembers or openBookings is asked to offer narrowing; done hides it again on
    // every close.
    m_narrow->hide();
    auto *preview = button(this, QStringLiteral("Vorschau"), "BVorschau");
    preview->setDefault(true);
    auto *close = button(this, QStringLiteral("Schließen"), "BSchliessen");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_narrow);
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memberGroup);
    layout->addWidget(m_bookingGroup);
    layout->addWidget(headings);
    layout->addWidget(printerGroup);
    layout->addWidget(m_rangeGroup);
    layout->addLayout(buttons);
    // Called only once the layout is complete, because setMode uses m_narrow and both field
    // groups.
    setMode(Mode::Members);

    connect(preview, &QPushButton::clicked, this, &TDruckerDialogF::onVorschau);
    connect(m_narrow, &QPushButton::clicked, this, &TDruckerDialogF::onEingrenzen);
    connect(change, &QPushButton::clicked, this, &TDruckerDialogF::onAendern);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TDruckerDialogF::~TDruckerDialogF() = default;

void TDruckerDialogF::setMode(Mode mode)
{
    m_mode = mode;
    const bool members = mode == Mode::Members;
    m_memberGroup->setVisible(members);
    m_bookingGroup->setVisible(!members);
    setWindowTitle(members ? QStringLiteral("Mitgliedsdaten drucken") : QStringLiteral("Buchungsdaten drucken"));
    m_narrow->setText(members ? QStringLiteral("Mitglieder eingrenzen/sortieren")
                              : QStringLiteral("Daten eingrenzen/sortieren"));
}

void TDruckerDialogF::openMembers(bool offerNarrowing)
{
    setMode(Mode::Members);
    // Cleared before exec so a request left from an earlier opening cannot trigger narrowing now;
    // after exec it is cleared again before narrowMembers runs.
    m_evaluationRequest = false;
    m_narrow->setVisible(offerNarrowing);
    exec();
    if (m_evaluationRequest) {
        m_evaluationRequest = false;
        // narrowMembers may be unset; it runs after the modal loop has ended, so the dialog is
        // already closed when narrowing begins.
        if (narrowMembers)
            narrowMembers();
    }
}

void TDruckerDialogF::openBookings(bool offerNarrowing)
{
    setMode(Mode::Bookings);
    m_evaluationRequest = false;
    m_narrow->setVisible(offerNarrowing);
    exec();
    if (m_evaluationRequest) {
        m_evaluationRequest = false;
        if (narrowBookings)
            narrowBookings();
    }
}

void TDruckerDialogF::showEvent(QShowEvent *event)
{
    // Only shows caused by show or exec refresh the contents; spontaneous show events from the
    // window system keep what the user has changed.
    if (!event->spontaneous()) {
        const bool members = m_mode == Mode::Members;
        setMode(m_mode);
        // The title is read from the settings entry of the current mode, replacing any unsaved
        // edit from the last opening.
        m_title->setText(members ? m_settings.titelMitgliederDruck() : m_settings.titelBuchungenDruck());
        m_printer->selectDefault();
        m_printerLabel->setText(m_printer->label());
        if (members) {
            const QStringList captions = PrintFields::memberCaptions(m_columns.labels());
            for (int c = 0; c < PrintFields::kMemberBoxes; ++c) {
                if (m_memberBoxes[size_t(c)])
                    m_memberBoxes[size_t(c)]->setText(captions.at(c));
            }
            // The ticks come from the current column mask on every opening, so boxes set by
            // printMemberList last only until the dialog is next shown.
            setMemberTicks(PrintFields::memberTicksFromMask(m_columns.mask()));
        }
        // Captions may have changed length, so the dialog is resized to its contents before it
        // appears.
        adjustSize();
    }
    QDialog::showEvent(event);
}

void TDruckerDialogF::done(int result)
{
    // Every close, whether by preview, narrowing or Schließen, hides the narrowing button, so only
    // an open call with offerNarrowing shows it again.
    m_narrow->hide();
    QDialog::done(result);
}

std::array<bool, PrintFields::kMemberBoxes> TDruckerDialogF::memberTicks() const
{
    std::array<bool, PrintFields::kMemberBoxes> t{};
    for (int c = 0; c < PrintFields::kMemberBoxes; ++c)
        t[size_t(c)] = m_memberBoxes[size_t(c)] && m_memberBoxes[size_t(c)]->isChecked();
    return t;
}

void TDruckerDialogF::setMemberTicks(const std::array<bool, PrintFields::kMemberBoxes> &ticked)
{
    for (int c = 0; c < PrintFields::kMemberBoxes; ++c) {
        if (m_memberBoxes[size_t(c)])
            m_memberBoxes[size_t(c)]->setChecked(ticked[size_t(c)]);
    }
}

QStringList TDruckerDialogF::bookingFieldNames() const
{
    std::array<bool, PrintFields::kBookingBoxes> t{};
    for (int c = 0; c < PrintFields::kBookingBoxes; ++c)
        t[size_t(c)] = m_bookingBoxes[size_t(c)]->isChecked();
    return PrintFields::bookingFieldNames(t);
}

QString TDruckerDialogF::title() const
{
    return m_title->text();
}

void TDruckerDialogF::onAendern()
{
    m_printer->change(this);
    m_printerLabel->setText(m_printer->label());
}

void TDruckerDialogF::onEingrenzen()
{
    m_evaluationRequest = true;
    // The dialog is rejected, and the flag tells the open method that narrowing was asked for.
    reject();
}

void TDruckerDialogF::onVorschau()
{
    if (m_mode == Mode::Members) {
        // The title is saved under the current mode's settings entry before the preview, so the
        // next opening starts with it.
        m_settings.setTitelMitgliederDruck(m_title->text());
        showMemberPreview();
    } else {
        m_settings.setTitelBuchungenDruck(m_title->text());
        if (previewBookings)
            previewBookings(bookingFieldNames(), m_title->text());
    }
    // The dialog closes only after the preview or previewBookings has returned.
    accept();
}

void TDruckerDialogF::printMemberList(const std::array<bool, PrintFields::kMemberBoxes> &ticked)
{
    setMode(Mode::Members);
    // The ticks are placed in the boxes because showMemberPreview reads them back through
    // memberTicks.
    setMemberTicks(ticked);
    showMemberPreview();
}

void TDruckerDialogF::printDebitList()
{
    // The current ticks go through MemberList::debitListColumns, and the list is drawn with the
    // title now in m_title.
    printMemberList(MemberList::debitListColumns(memberTicks()));
}

void TDruckerDialogF::showMemberPreview()
{
    MemberList::Source source;
    source.members = m_dm.ClientDataSet1;
    source.classes = m_dm.DataSetBeitragsklassen;
    source.titles = m_columns.titles();
    source.ticked = memberTicks();
    source.title = m_title->text();
    // the grids stand still while the list is drawn
    m_dm.DisconnectDB();
    {
        // The inner block destroys the preview before ConnectDB, so the database is reconnected
        // only after the preview window is gone.
        TVorschauMitgliederF preview(source, m_layoutRequest, m_prompts, *m_printer, this);
        preview.exec();
    }
    m_dm.ConnectDB();
}
