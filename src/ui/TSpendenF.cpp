/*
 * Builds the donation-receipt dialog: donor fields filled from a chosen member, club and
 * tax-office data loaded from the settings store and saved back, cash and non-cash tabs, and a
 * printer group. Drucken and Als PDF speichern both check the amount first, render receiptData()
 * through a PrintJob, and then pass through finishPrinted. Only after a successful print does
 * finishPrinted insert a prefilled booking and accept the dialog. showEvent reloads the member
 * list, printer and settings on every show, and done() writes the club data back whether the
 * dialog was accepted or cancelled.
 */
#include "ui/TSpendenF.h"

#include "contributions/ContributionPayments.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/MemberChoice.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "ui/Manual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a line edit carrying an object name; the parent owns it through Qt's object tree.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Same for checkboxes; the caption is empty when wrappedTick supplies the text afterwards.
QCheckBox *tick(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A long caption wraps in the window; the box stays a box.
QWidget *wrappedTick(QWidget *parent, QCheckBox *box, const QString &caption)
{
    // The checkbox loses its own text and keeps it only as tooltip; the label beside it carries
    // the wrapping caption and, as buddy, passes focus to the box on its mnemonic.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setText(QString());
    box->setToolTip(caption);
    auto *label = new QLabel(caption, row);
    label->setWordWrap(true);
    label->setBuddy(box);
    // AlignTop keeps the box level with the first line when the label wraps; stretch 1 gives the
    // label all spare width.
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

TSpendenF::TSpendenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings), m_prompts(prompts), m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("SpendenF"));
    setWindowTitle(QStringLiteral("Spendenquittung drucken"));

    auto *print = new QPushButton(QStringLiteral("Drucken"), this);
    print->setObjectName(QStringLiteral("BDrucken"));
    auto *pdf = new QPushButton(QStringLiteral("Als PDF speichern"), this);
    pdf->setObjectName(QStringLiteral("BAlsPdf"));
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BAbbrechen"));
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    // None of these buttons becomes the auto default, so Enter in a field neither prints nor
    // cancels.
    for (QPushButton *b : {print, pdf, cancel})
        b->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addWidget(buildDonorGroup());
    left->addWidget(buildTabs(), 1);
    auto *right = new QVBoxLayout;
    right->addWidget(buildClubGroup());
    right->addWidget(buildPrinterGroup());
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // The return values are dropped here; on success both paths have already accepted the dialog
    // through finishPrinted.
    connect(print, &QPushButton::clicked, this, [this]() { printReceipt(); });
    connect(pdf, &QPushButton::clicked, this, [this]() { saveReceiptAsPdf(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 620);
}

TSpendenF::~TSpendenF() = default;

QWidget *TSpendenF::buildDonorGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Zuwendender"), this);
    group->setObjectName(QStringLiteral("GBZuwendender"));
    m_member = new QComboBox(group);
    m_member->setObjectName(QStringLiteral("CBMitglied"));
    // Editable without insertion: typed text stays in the edit field but is never added to the
    // list, and each change reaches onMemberChosen.
    m_member->setEditable(true);
    m_member->setInsertPolicy(QComboBox::NoInsert);
    m_member->setMinimumContentsLength(28);
    m_booking = tick(group, QStringLiteral("Buchungssatz erstellen"), "CBBuchungssatz");
    // Booking starts on, so checkAmount demands a valid amount unless the user clears this box.
    m_booking->setChecked(true);
    m_amount = edit(group, "ESpendenbetrag");
    m_date = edit(group, "EDatum");
    m_donorName = edit(group, "EName");
    m_donorStreet = edit(group, "EStrasse");
    m_donorTown = edit(group, "EPLZOrt");

    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("€"), group));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Mitglied"), m_member);
    form->addRow(QString(), m_booking);
    form->addRow(QStringLiteral("Spendenbetrag"), amountRow);
    form->addRow(QStringLiteral("Datum"), m_date);
    form->addRow(QStringLiteral("Name"), m_donorName);
    form->addRow(QStringLiteral("Straße"), m_donorStreet);
    form->addRow(QStringLiteral("PLZ+Ort"), m_donorTown);

    connect(m_member, &QComboBox::currentTextChanged, this, &TSpendenF::onMemberChosen);
    return group;
}

QWidget *TSpendenF::buildClubGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Vereinsdaten"), this);
    group->setObjectName(QStringLiteral("GBVereinsdaten"));
    m_clubName = edit(group, "EVereinName");
    m_clubStreet = edit(group, "EVereinStrasse");
    m_clubTown = edit(group, "EVereinOrt");
    m_finanzamt = edit(group, "EFinanzamt");
    m_steuernummer = edit(group, "ESteuernummer");
    m_bescheiddatum = edit(group, "EBescheiddatum");
    m_gueltigAb = edit(group, "EGueltigAb");
    m_zweck = edit(group, "EZweck");
    m_vorlaeufig = tick(group, QStringLiteral("Vorläufiger Bescheid"), "CBVorlaeufig");
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Name"), m_clubName);
    form->addRow(QStringLiteral("Straße"), m_clubStreet);
    form->addRow(QStringLiteral("Ort"), m_clubTown);
    form->addRow(QStringLiteral("Finanzamt"), m_finanzamt);
    form->addRow(QStringLiteral("Steuernummer"), m_steuernummer);
    form->addRow(QStringLiteral("Bescheiddatum"), m_bescheiddatum);
    form->addRow(QStringLiteral("Bescheid gültig ab:"), m_gueltigAb);
    form->addRow(QStringLiteral("Angabe des begünstigten Zwecks"), m_zweck);
    form->addRow(QString(), m_vorlaeufig);
    return group;
}

QWidget *TSpendenF::buildTabs()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));

    auto *money = new QWidget(m_tabs);
    money->setObjectName(QStringLiteral("TSGeld"));
    // Empty captions here because wrappedTick below puts the text into a separate wrapping label.
    m_verzicht = tick(money, QString(), "CBVerzicht");
    m_nichtMitgliedsbeitrag = tick(money, QString(), "CBNichtMitgliedsbeitrag");
    auto *moneyLayout = new QVBoxLayout(money);
    moneyLayout->addWidget(wrappedTick(
        money, m_verzicht, QStringLiteral("Es handelt sich um den Verzicht auf Erstattung von Aufwendungen")));
    auto *note = new QLabel(QStringLiteral("Nur für steuerbegünstigte Einrichtungen, bei denen die Mitgliedsbeiträge "
                                           "steuerlich nicht abziehbar sind:"),
                            money);
    note->setWordWrap(true);
    moneyLayout->addWidget(note);
    moneyLayout->addWidget(wrappedTick(money, m_nichtMitgliedsbeitrag,
                                       QStringLiteral("Es wird bestätigt, dass es sich nicht um einen Mitgliedsbeitrag "
                                                      "i.S.v § 10b Abs. 1 Satz 2 Einkommensteuergesetzes handelt")));
    moneyLayout->addStretch();

    auto *goods = new QWidget(m_tabs);
    goods->setObjectName(QStringLiteral("TSSach"));
    m_description = edit(goods, "ESachzuwendung");
    m_business = tick(goods, QString(), "CBBetriebsvermoegen");
    m_private = tick(goods, QString(), "CBPrivatvermoegen");
    m_noOrigin = tick(goods, QString(), "CBKeineAngaben");
    m_documents = tick(goods, QString(), "CBUnterlagen");
    auto *goodsLayout = new QVBoxLayout(goods);
    goodsLayout->addWidget(
        new QLabel(QStringLiteral("Genaue Bezeichnung der Sachzuwendung mit Alter, Zustand, Kaufpreis usw."), goods));
    goodsLayout->addWidget(m_description);
    goodsLayout->addWidget(wrappedTick(goods, m_business, DonationReceipt::businessAssetsCaption()));
    goodsLayout->addWidget(wrappedTick(goods, m_private, DonationReceipt::privateAssetsCaption()));
    goodsLayout->addWidget(wrappedTick(goods, m_noOrigin, DonationReceipt::noOriginCaption()));
    goodsLayout->addWidget(wrappedTick(goods, m_documents, DonationReceipt::documentsCaption()));
    goodsLayout->addStretch();

    // Tab order matters: receiptData treats index 1 as the non-cash receipt, so the goods tab must
    // stay second.
    m_tabs->addTab(money, DonationReceipt::moneyCaption());
    m_tabs->addTab(goods, DonationReceipt::nonCashCaption());
    // The dialog opens on the non-cash tab.
    m_tabs->setCurrentIndex(1);
    return m_tabs;
}

QWidget *TSpendenF::buildPrinterGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Drucker"), this);
    group->setObjectName(QStringLiteral("GBDrucker"));
    m_printerLabel = new QLabel(QStringLiteral("Drucker:"), group);
    m_printerLabel->setObjectName(QStringLiteral("LDrucker"));
    auto *change = new QPushButton(QStringLiteral("Ändern"), group);
    change->setObjectName(QStringLiteral("BAendern"));
    change->setAutoDefault(false);
    m_copies = new QSpinBox(group);
    m_copies->setObjectName(QStringLiteral("SEExemplare"));
    // Between 1 and 20 copies; copies() hands the value to DonationReceipt::attach.
    m_copies->setRange(1, 20);
    m_copies->setValue(1);
    // the arrows change it, typing does not: no count that cannot be read
    if (auto *typed = m_copies->findChild<QLineEdit *>())
        typed->setReadOnly(true);
    auto *layout = new QGridLayout(group);
    layout->addWidget(m_printerLabel, 0, 0);
    layout->addWidget(change, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Anzahl Exemplare"), group), 1, 0);
    layout->addWidget(m_copies, 1, 1);
    // The dialog result is ignored: prepare and the label update run whether the user confirmed or
    // cancelled, so the label always names the printer as it now stands.
    connect(change, &QPushButton::clicked, this, [this]() {
        QPrintDialog dialog(m_printer.get(), this);
        dialog.exec();
        Printers::prepare(*m_printer);
        m_printerLabel->setText(QStringLiteral("Drucker: ") + Printers::label(*m_printer));
    });
    return group;
}

void TSpendenF::showEvent(QShowEvent *event)
{
    // The combo is refilled under m_filling so that clear and addItems do not overwrite the donor
    // fields through onMemberChosen.
    QDialog::showEvent(event);
    m_filling = true;
    // The current text survives the refill: index -1 followed by setEditText restores it without
    // selecting any entry.
    const QString keep = m_member->currentText();
    m_member->clear();
    m_member->addItems(MemberChoice::entries(*m_dm.members()));
    m_member->setCurrentIndex(-1);
    m_member->setEditText(keep);
    m_filling = false;

    // A new printer on each show discards the choice made while the dialog was last open;
    // Printers::prepare sets it up again.
    m_printer = std::make_unique<QPrinter>();
    Printers::prepare(*m_printer);
    m_printerLabel->setText(QStringLiteral("Drucker: ") + Printers::label(*m_printer));

    // Club data are reloaded from settings on every show; since done() saves them on each close, a
    // reopened dialog shows what was left last time.
    m_clubName->setText(m_settings.name());
    m_clubStreet->setText(m_settings.strasse());
    m_clubTown->setText(m_settings.ort());
    m_finanzamt->setText(m_settings.finanzamt());
    m_steuernummer->setText(m_settings.steuernummer());
    m_bescheiddatum->setText(m_settings.bescheiddatum());
    m_gueltigAb->setText(m_settings.gueltigAb());
    m_zweck->setText(m_settings.zweck());
    m_vorlaeufig->setChecked(m_settings.vorlaeufig());
    m_verzicht->setChecked(m_settings.verzichtErstattungAufwendungen());
    m_nichtMitgliedsbeitrag->setChecked(m_settings.nichtMitgliedsbeitrag());
    // The date field defaults to today; it stays editable and reaches the receipt as plain text.
    m_date->setText(GermanDate::format(Clock::current().today()));
}

void TSpendenF::onMemberChosen(const QString &entry)
{
    if (m_filling)
        return;
    // An entry must start with the member number followed by a blank, e.g. "17" then a name yields
    // id 17; text without a blank leaves the donor fields untouched.
    const int blank = entry.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return;
    bool ok = false;
    const int id = entry.left(blank).toInt(&ok);
    const Table &members = *m_dm.members();
    // a number no member has leaves the donor as typed
    const int slot = ok ? MemberChoice::slotOf(members, id) : -1;
    if (slot < 0)
        return;
    const RecordRef r = members.record(slot);
    // Fields are looked up by name in the member table; the name is first then last name, and the
    // town is postcode then place, each joined by one space.
    const auto text = [&](const char16_t *field) { return r.text(members.fieldIndex(field)).toString(); };
    m_donorName->setText(text(u"Vorname") + QLatin1Char(' ') + text(u"Nachname"));
    m_donorStreet->setText(text(u"Strasse"));
    m_donorTown->setText(text(u"PLZ") + QLatin1Char(' ') + text(u"Ort"));
}

DonationReceipt::Data TSpendenF::receiptData() const
{
    // Snapshot of every field for the receipt; nonCash follows the visible tab, and printDate is
    // always today regardless of the Datum field.
    DonationReceipt::Data d;
    d.clubName = m_clubName->text();
    d.clubStreet = m_clubStreet->text();
    d.clubTown = m_clubTown->text();
    d.finanzamt = m_finanzamt->text();
    d.steuernummer = m_steuernummer->text();
    d.bescheiddatum = m_bescheiddatum->text();
    d.gueltigAb = m_gueltigAb->text();
    d.zweck = m_zweck->text();
    d.vorlaeufig = m_vorlaeufig->isChecked();
    d.donorName = m_donorName->text();
    d.donorStreet = m_donorStreet->text();
    d.donorTown = m_donorTown->text();
    d.amount = m_amount->text();
    d.date = m_date->text();
    d.nonCash = m_tabs->currentIndex() == 1;
    d.verzicht = m_verzicht->isChecked();
    d.nichtMitgliedsbeitrag = m_nichtMitgliedsbeitrag->isChecked();
    d.description = m_description->text();
    d.businessAssets = m_business->isChecked();
    d.privateAssets = m_private->isChecked();
    d.noOrigin = m_noOrigin->isChecked();
    d.documents = m_documents->isChecked();
    d.printDate = Clock::current().today();
    return d;
}

int TSpendenF::copies() const
{
    return m_copies->value();
}

bool TSpendenF::checkAmount(qint64 *amount)
{
    *amount = 0;
    if (!m_booking->isChecked())
        return true;
    // refused before anything is printed: a receipt without its booking
    // would be a receipt the cash book knows nothing of
    if (Money::parseGerman(m_amount->text().trimmed(), amount))
        return true;
    m_prompts.error(
        QStringLiteral("„%1“ ist kein gültiger Spendenbetrag.\nBitte den Betrag so eingeben, wie er gebucht "
                       "werden soll, z. B. 1.250,50 (oder „Buchungssatz erstellen“ abwählen).")
            .arg(m_amount->text()));
    // Focus moves to the amount field so the user can correct it at once; nothing has been printed
    // yet.
    m_amount->setFocus();
    return false;
}

QString TSpendenF::askPdfName()
{
    // An empty path means the user cancelled; a name without a suffix gets .pdf, e.g. "quittung"
    // becomes "quittung.pdf", while "quittung.txt" stays unchanged.
    QString path = m_prompts.saveFileName(QStringLiteral("Als PDF speichern"), QDir::homePath(),
                                          QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    return path;
}

bool TSpendenF::printReceipt()
{
    qint64 amount = 0;
    if (!checkAmount(&amount))
        return false;
    // prepare runs before the format check, so the output format it leaves decides between
    // printing and the PDF path.
    Printers::prepare(*m_printer);
    // no printer installed: the receipt goes into a file the user names
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return saveReceiptAsPdf();
    PrintJob job;
    DonationReceipt::attach(job, receiptData(), copies());
    m_printer->setDocName(QStringLiteral("Spendenquittung - Gildora"));
    QString error;
    // A failure is reported here; finishPrinted then returns false and the dialog stays open with
    // all input kept.
    const bool ok = job.print(*m_printer, &error);
    if (!ok)
        m_prompts.error(error);
    return finishPrinted(ok, amount);
}

bool TSpendenF::saveReceiptAsPdf()
{
    qint64 amount = 0;
    if (!checkAmount(&amount))
        return false;
    const QString path = askPdfName();
    if (path.isEmpty())
        return false;
    PrintJob job;
    DonationReceipt::attach(job, receiptData(), copies());
    QString error;
    const bool ok = job.printToPdf(path, QStringLiteral("Spendenquittung - Gildora"), &error);
    if (!ok)
        m_prompts.error(error);
    return finishPrinted(ok, amount);
}

// The booking and accept happen only after a successful print or save, so a failed attempt leaves
// neither a booking nor a closed dialog.
bool TSpendenF::finishPrinted(bool printed, qint64 amount)
{
    if (!printed)
        return false;
    // The amount was parsed by checkAmount earlier in the same call; with the box cleared it was 0
    // and no booking is made.
    if (m_booking->isChecked())
        prepareBooking(amount);
    accept();
    return true;
}

void TSpendenF::prepareBooking(qint64 amount)
{
    Table &bookings = *m_dm.bookings();
    // If insert fails no fields are set, yet finishPrinted still accepts the dialog afterwards.
    if (!bookings.insert())
        return;
    bookings.setString(u"Empfaenger/Absender", m_donorName->text());
    // The booking date is today, not the text in the Datum field.
    bookings.setDate(u"Datum", Clock::current().today());
    bookings.setString(u"Buchungstext", QStringLiteral("Spende"));
    bookings.setString(u"Kategorie", QStringLiteral("Spenden"));
    bookings.setMoney(u"Betrag", amount);
    // The inserted record is left open for the booking window to complete; without that callback
    // it is cancelled rather than left pending.
    if (openBookingWindow)
        openBookingWindow();
    else
        bookings.cancel(); // nowhere to complete it
}

void TSpendenF::storeClubData()
{
    // All setters run inside one batch; only endBatch reports failure, and lastError supplies the
    // message shown.
    m_settings.beginBatch();
    m_settings.setName(m_clubName->text());
    m_settings.setStrasse(m_clubStreet->text());
    m_settings.setOrt(m_clubTown->text());
    m_settings.setFinanzamt(m_finanzamt->text());
    m_settings.setSteuernummer(m_steuernummer->text());
    m_settings.setBescheiddatum(m_bescheiddatum->text());
    m_settings.setGueltigAb(m_gueltigAb->text());
    m_settings.setZweck(m_zweck->text());
    m_settings.setVorlaeufig(m_vorlaeufig->isChecked());
    m_settings.setVerzichtErstattungAufwendungen(m_verzicht->isChecked());
    m_settings.setNichtMitgliedsbeitrag(m_nichtMitgliedsbeitrag->isChecked());
    if (!m_settings.endBatch())
        m_prompts.error(m_settings.lastError());
}

void TSpendenF::done(int result)
{
    // Club data are stored on every close, including Abbrechen, before the result is delivered.
    storeClubData();
    QDialog::done(result);
}
