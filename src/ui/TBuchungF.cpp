/*
 * Edits bookings through a RecordBinder tied to the current record of the shared booking table.
 * The grid and the ◀/▶ buttons move that record. Each move, or each change of the editing state
 * while the window is visible, reloads the inputs; afterLoad then refreshes the Ausgabe/Einnahme
 * marker, the category and stock-account lists, the balance label and the transfer layout.
 * Speichern goes through save(): it checks the stock account, pending input, the amount and the
 * names, rewrites names into their listed spelling, then posts. Every close goes through done(),
 * which asks the binder first and may save.
 */
#include "ui/TBuchungF.h"

#include "bookkeeping/BookingAccounts.h"
#include "core/MemberColumns.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/RecordBinder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A booking whose Empfaenger/Absender is exactly this text is shown without the partner, category
// and stock-account inputs.
const QString kTransfer = QStringLiteral("Umbuchung");
const QString kNoAmountMessage =
    QStringLiteral("Bitte einen Betrag eingeben, ansonsten kann die Buchung nicht gespeichert werden.");

// Returns the combo's item texts in list order. save() uses them to find the listed spelling of a
// typed category.
QStringList items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

// The table reference and the binder both use dm.bookings(), so the grid, the inputs and the
// navigation share one current record.
TBuchungF::TBuchungF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules, QWidget *parent)
    : QDialog(parent),
      m_bookings(*dm.bookings()),
      m_settings(settings),
      m_prompts(prompts),
      m_rules(rules),
      m_binder(new RecordBinder(*dm.bookings(), prompts, this))
{
    setObjectName(QStringLiteral("BuchungF"));
    setWindowTitle(QStringLiteral("Buchungen editieren"));

    QFormLayout *form = buildRecordGroup();
    buildCategoryRow(form);
    buildStockRow(form);
    // Column widths are given in average character widths, so they scale with the font; for
    // example, the first column is 7 characters wide.
    const int cw = fontMetrics().averageCharWidth();
    m_grid = new DataGrid(m_bookings, MemberColumns::bookingFields(), MemberColumns::bookingTitles(),
                          QStringLiteral("BreiteBuchung"),
                          {7 * cw, 13 * cw, 24 * cw, 30 * cw, 5 * cw, 13 * cw, 18 * cw, 18 * cw}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // Before the grid moves to another row it asks the binder about pending input; if that input
    // is not accepted, the move is refused.
    m_grid->canLeaveRecord = [this]() { return m_binder->checkPendingInput(); };
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buildButtons());

    m_binder->afterLoad = [this](QWidget *keep) { afterLoad(keep); };
    // A hidden window does not reload on record moves; showEvent loads the current record when the
    // window opens.
    connect(&m_bookings, &Table::currentChanged, this, [this](int) {
        if (isVisible())
            m_binder->load();
    });
    // Once editing ends (after a post or a cancel), the inputs are reloaded to show the stored
    // values. Speichern stays enabled only while the record is being edited.
    connect(&m_bookings, &Table::stateChanged, this, [this]() {
        if (!isVisible())
            return;
        if (!m_bookings.isEditing())
            m_binder->load();
        m_speichern->setEnabled(m_bookings.isEditing());
    });
    m_speichern->setEnabled(false);
    resize(820, 620);
}

TBuchungF::~TBuchungF() = default;

// Binds a plain line edit to a field with the binder's default kind and no custom error message.
QLineEdit *TBuchungF::addEdit(const QString &objectName, const QString &field)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    m_binder->bind(edit, field);
    return edit;
}

QFormLayout *TBuchungF::buildRecordGroup()
{
    using Kind = RecordBinder::Kind;
    auto *form = new QFormLayout;
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("DBBuchungsnummer"));
    // Integer and Date fields carry their own message, which the binder uses when the typed text
    // cannot be converted.
    m_binder->bind(m_number, QStringLiteral("Buchungsnummer"), Kind::Integer,
                   QStringLiteral("„%1“ ist keine gültige Buchungsnummer. Bitte eine ganze Zahl eingeben."));
    form->addRow(QStringLiteral("Buchungsnummer"), m_number);
    auto *datum = new QLineEdit(this);
    datum->setObjectName(QStringLiteral("DBDatum"));
    m_binder->bind(
        datum, QStringLiteral("Datum"), Kind::Date,
        QStringLiteral("„%1“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.2022."));
    form->addRow(QStringLiteral("Datum"), datum);
    m_partner = addEdit(QStringLiteral("DBEmpfaenger"), QStringLiteral("Empfaenger/Absender"));
    m_partnerLabel = new QLabel(QStringLiteral("Absender/Empfänger"), this);
    form->addRow(m_partnerLabel, m_partner);
    form->addRow(QStringLiteral("Buchungstext"),
                 addEdit(QStringLiteral("DBBuchungstext"), QStringLiteral("Buchungstext")));

    // The marker radio buttons are not bound to a field; a click writes "A" or "E" into SollHaben
    // through onMarkerClicked.
    auto *marker = new QGroupBox(this);
    marker->setObjectName(QStringLiteral("RGSollHaben"));
    m_ausgabe = new QRadioButton(QStringLiteral("Ausgabe"), marker);
    m_ausgabe->setObjectName(QStringLiteral("RBAusgabe"));
    m_einnahme = new QRadioButton(QStringLiteral("Einnahme"), marker);
    m_einnahme->setObjectName(QStringLiteral("RBEinnahme"));
    auto *markerRow = new QHBoxLayout(marker);
    markerRow->addWidget(m_ausgabe);
    markerRow->addWidget(m_einnahme);
    connect(m_ausgabe, &QRadioButton::clicked, this, [this]() { onMarkerClicked(QStringLiteral("A")); });
    connect(m_einnahme, &QRadioButton::clicked, this, [this]() { onMarkerClicked(QStringLiteral("E")); });
    form->addRow(QString(), marker);

    m_betrag = new QLineEdit(this);
    m_betrag->setObjectName(QStringLiteral("DBBetrag"));
    // Money kind: the amount is converted as a money value rather than stored as plain text.
    m_binder->bind(m_betrag, QStringLiteral("Betrag"), Kind::Money);
    form->addRow(QStringLiteral("Betrag"), m_betrag);
    return form;
}

void TBuchungF::buildCategoryRow(QFormLayout *form)
{
    m_kategorie = new QComboBox(this);
    m_kategorie->setObjectName(QStringLiteral("CBKategorie"));
    m_kategorie->setEditable(true);
    // With NoInsert, a typed name never becomes a list item by itself; names are limited to 50
    // characters.
    m_kategorie->setInsertPolicy(QComboBox::NoInsert);
    m_kategorie->lineEdit()->setMaxLength(50);
    m_binder->bind(m_kategorie, QStringLiteral("Kategorie"));
    m_kategorieLabel = new QLabel(QStringLiteral("Kategorie"), this);
    form->addRow(m_kategorieLabel, m_kategorie);
}

void TBuchungF::buildStockRow(QFormLayout *form)
{
    m_bestand = new QComboBox(this);
    m_bestand->setObjectName(QStringLiteral("CBBestand"));
    m_bestand->setEditable(true);
    m_bestand->setInsertPolicy(QComboBox::NoInsert);
    m_bestand->lineEdit()->setMaxLength(50);
    m_binder->bind(m_bestand, QStringLiteral("Bestandskonto"));
    // The balance label follows every change of the stock-account text, typed or set by code.
    connect(m_bestand, &QComboBox::editTextChanged, this, &TBuchungF::refreshBalance);
    m_balance = new QLabel(this);
    m_balance->setObjectName(QStringLiteral("LKontostand"));
    m_balance->setMinimumWidth(110);
    m_balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *konten = new QPushButton(QStringLiteral("…"), this);
    konten->setObjectName(QStringLiteral("BBuchungskonten"));
    konten->setToolTip(QStringLiteral("Buchungskonten bearbeiten"));
    konten->setMaximumWidth(32);
    konten->setAutoDefault(false);
    connect(konten, &QPushButton::clicked, this, &TBuchungF::onBBuchungskontenClicked);
    auto *bestandRow = new QHBoxLayout;
    bestandRow->addWidget(m_bestand, 1);
    bestandRow->addWidget(m_balance);
    bestandRow->addWidget(konten);
    m_bestandLabel = new QLabel(QStringLiteral("Bestandskonto"), this);
    form->addRow(m_bestandLabel, bestandRow);
}

QHBoxLayout *TBuchungF::buildButtons()
{
    auto *neu = new QPushButton(QStringLiteral("NEU"), this);
    neu->setObjectName(QStringLiteral("BNeu"));
    m_speichern = new QPushButton(QStringLiteral("Speichern"), this);
    m_speichern->setObjectName(QStringLiteral("BSpeichern"));
    auto *loeschen = new QPushButton(QStringLiteral("Löschen"), this);
    loeschen->setObjectName(QStringLiteral("BLoeschen"));
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    auto *prior = new QPushButton(QStringLiteral("◀"), this);
    prior->setObjectName(QStringLiteral("BVorherige"));
    prior->setToolTip(QStringLiteral("Vorherige Buchung"));
    auto *next = new QPushButton(QStringLiteral("▶"), this);
    next->setObjectName(QStringLiteral("BNaechste"));
    next->setToolTip(QStringLiteral("Nächste Buchung"));
    // No button reacts to Enter just because it has focus; only the default button does.
    for (QPushButton *b : {neu, m_speichern, loeschen, schliessen, prior, next})
        b->setAutoDefault(false);
    // Enter saves, from whichever input it is pressed in
    m_speichern->setDefault(true);
    connect(neu, &QPushButton::clicked, this, &TBuchungF::onBNeuClicked);
    connect(m_speichern, &QPushButton::clicked, this, &TBuchungF::onBSpeichernClicked);
    connect(loeschen, &QPushButton::clicked, this, &TBuchungF::onBLoeschenClicked);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to the previous or next record happens only after pending input has been accepted.
    connect(prior, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            m_bookings.prior();
    });
    connect(next, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            m_bookings.next();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(neu);
    buttons->addWidget(m_speichern);
    buttons->addWidget(loeschen);
    buttons->addWidget(schliessen);
    buttons->addStretch();
    buttons->addWidget(prior);
    buttons->addWidget(next);
    return buttons;
}

// keep is null after a grid move that follows a save, so every list is rebuilt. When keep is the
// category combo, its list is left alone, so the text being typed there is not replaced. Any other
// keep rebuilds only the categories.
void TBuchungF::afterLoad(QWidget *keep)
{
    showMarker();
    // a grid move after a save: the lists may have grown
    if (!keep)
        reloadAccountChoices();
    else if (keep != m_kategorie)
        reloadCategoryChoices();
    refreshBalance();
    showTransferInputs();
    m_speichern->setEnabled(m_bookings.isEditing());
}

void TBuchungF::showMarker()
{
    // Auto-exclusive is turned off so that both buttons can be cleared. For a marker such as ""
    // neither button is checked, then exclusivity is restored.
    const QString marker = m_bookings.asString(u"SollHaben");
    // neither item is checked for a marker other than A and E
    m_ausgabe->setAutoExclusive(false);
    m_einnahme->setAutoExclusive(false);
    m_ausgabe->setChecked(marker == u"A");
    m_einnahme->setChecked(marker == u"E");
    m_ausgabe->setAutoExclusive(true);
    m_einnahme->setAutoExclusive(true);
}

void TBuchungF::reloadCategoryChoices()
{
    // The record's text is read first because clear() empties the edit text of an editable combo.
    // It is written back after the refill, while the binder is held quiet.
    RecordBinder::Quiet quiet(*m_binder);
    const QString text = m_bookings.asString(u"Kategorie");
    // The category list depends on the booking's SollHaben marker, so switching between A and E
    // changes the choices.
    const auto list = BookingAccounts::choicesOfMarker(m_bookings.asString(u"SollHaben"));
    m_kategorie->clear();
    m_kategorie->addItems(BookingAccounts::load(m_settings, list));
    m_kategorie->setEditText(text);
}

void TBuchungF::reloadAccountChoices()
{
    {
        RecordBinder::Quiet quiet(*m_binder);
        const QString text = m_bookings.asString(u"Bestandskonto");
        m_bestand->clear();
        m_bestand->addItems(BookingAccounts::load(m_settings, BookingAccounts::List::Stock));
        m_bestand->setEditText(text);
    }
    reloadCategoryChoices();
    refreshBalance();
}

void TBuchungF::refreshBalance()
{
    const QString account = m_bestand->currentText();
    // An empty account name shows an empty label instead of a balance.
    m_balance->setText(account.isEmpty() ? QString() : Money::format(m_rules.balances().balance(account)));
}

void TBuchungF::showTransferInputs()
{
    const bool transfer = m_bookings.asString(u"Empfaenger/Absender") == kTransfer;
    for (QWidget *w : std::initializer_list<QWidget *>{m_partner, m_partnerLabel, m_kategorie, m_kategorieLabel,
                                                       m_bestand, m_bestandLabel})
        w->setVisible(!transfer);
}

// The amount is checked first. After that the category is checked before the stock account, and
// the first refusal stops the check with focus on the input concerned.
bool TBuchungF::checkBeforeSaving()
{
    if (m_bookings.isNull(u"Betrag")) {
        m_prompts.information(kNoAmountMessage);
        m_betrag->setFocus();
        m_betrag->selectAll();
        return false;
    }
    for (QComboBox *combo : {m_kategorie, m_bestand}) {
        const QString refused = BookingAccounts::refusal(combo->currentText());
        if (!refused.isEmpty()) {
            m_prompts.information(refused);
            combo->setFocus();
            return false;
        }
    }
    return true;
}

bool TBuchungF::save()
{
    // This check runs before the editing test, so even an unchanged record with no stock account
    // returns false.
    if (m_bestand->currentText().isEmpty()) {
        m_prompts.information(BookingRules::kNoStockAccountMessage);
        return false;
    }
    // With nothing being edited there is nothing to post, and that counts as a successful save.
    if (!m_bookings.isEditing())
        return true;
    if (!m_binder->checkPendingInput() || !checkBeforeSaving())
        return false;
    // "miete" is saved as the listed "Miete"
    const QString category = BookingAccounts::listedForm(m_kategorie->currentText(), items(m_kategorie));
    if (category != m_kategorie->currentText()) {
        // The record gets the listed spelling, and the combo shows it without the binder writing
        // it again.
        m_bookings.setString(u"Kategorie", category);
        RecordBinder::Quiet quiet(*m_binder);
        m_kategorie->setEditText(category);
    }
    const QString account = BookingAccounts::listedForm(
        m_bestand->currentText(), BookingAccounts::load(m_settings, BookingAccounts::List::Stock));
    if (account != m_bestand->currentText()) {
        m_bookings.setString(u"Bestandskonto", account);
        RecordBinder::Quiet quiet(*m_binder);
        m_bestand->setEditText(account);
    }
    QString error;
    // If posting fails, the record stays in editing state and only a non-empty error text is
    // shown.
    if (!m_bookings.post(&error)) {
        if (!error.isEmpty())
            m_prompts.error(error);
        return false;
    }
    m_speichern->setEnabled(false);
    // Rebuilding the lists after a post picks up names that are now listed.
    reloadAccountChoices(); // a new category or account name was listed
    return true;
}

void TBuchungF::showEvent(QShowEvent *event)
{
    // The lists are filled before load(), so each combo can show the record's text against its
    // current choices.
    reloadAccountChoices();
    QDialog::showEvent(event);
    m_binder->load();
    // When the window reopens on a new or changed booking, focus goes to the booking number.
    if (m_bookings.isEditing() && m_bookings.bufferChanged()) {
        m_number->setFocus();
        m_number->selectAll();
    }
}

void TBuchungF::onBNeuClicked()
{
    // A new record is started only after pending input on the current one has been accepted.
    if (!m_binder->checkPendingInput())
        return;
    m_speichern->setEnabled(true);
    if (!m_bookings.insert())
        return;
    // After a successful insert, the empty record is loaded into the inputs and the booking number
    // is selected for typing.
    m_binder->load();
    m_number->setFocus();
    m_number->selectAll();
}

void TBuchungF::onBSpeichernClicked()
{
    save();
}

void TBuchungF::onBLoeschenClicked()
{
    // A record being inserted may always be deleted. Otherwise there must be a current row in a
    // non-empty table.
    if (m_bookings.state() != Table::State::Insert && (m_bookings.isEmpty() || m_bookings.recNo() < 0))
        return;
    if (!m_prompts.confirm(QStringLiteral("Möchten Sie diesen Buchungssatz wirklich löschen?")))
        return;
    m_bookings.deleteRecord();
    m_binder->load();
}

void TBuchungF::onBBuchungskontenClicked()
{
    // The accounts window is opened only when the callback is set, and the lists are rebuilt in
    // either case.
    if (openAccounts)
        openAccounts();
    reloadAccountChoices();
}

void TBuchungF::onMarkerClicked(const QString &marker)
{
    // The clicked button is passed as the source of the write, and the value is the marker "A" or
    // "E".
    m_binder->write(marker == u"A" ? m_ausgabe : m_einnahme, QStringLiteral("SollHaben"), Value::text(marker));
    showMarker(); // also when the booking could not be changed
    reloadCategoryChoices();
}

// The binder decides whether the window may close, given whether the booking is being edited, and
// may call save() to do so; the dialog closes only when mayClose returns true.
void TBuchungF::done(int result)
{
    if (m_binder->mayClose(m_bookings.isEditing(), [this]() { return save(); }))
        QDialog::done(result);
}
