/*
 * Builds a three-tab member editor (personal data, account data, paid contributions) with a find
 * row and a button row, all working on the current record of the shared member table. A
 * RecordBinder ties each input to a table field: it fills the widgets on load, starts editing on
 * input, and checks pending input before moving, saving or closing. Its Quiet guard keeps combo
 * refills from reaching the record. Table signals cause reloads only while the window is visible,
 * and showEvent refreshes the salutations, free-field labels and classes before loading. The class
 * editor, payment deletion and contribution booking are reached through std::function hooks that
 * may be empty.
 */
#include "ui/TDatenEingebenF.h"

#include "contributions/ContributionClasses.h"
#include "contributions/ContributionPayments.h"
#include "contributions/PaymentPeriods.h"
#include "core/MemberColumns.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/Icons.h"
#include "ui/Manual.h"
#include "ui/RecordBinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Only these field names can be searched. The chooser text must equal one of them exactly; the
// search combo is editable, though it lists only the first three.
const QStringList kFindFields = {QStringLiteral("ID"),         QStringLiteral("Vorname"),
                                 QStringLiteral("Nachname"),   QStringLiteral("Sonstiges1"),
                                 QStringLiteral("Sonstiges2"), QStringLiteral("Sonstiges3"),
                                 QStringLiteral("Sonstiges4")};

// %1 is replaced by the typed text. The binder shows this message when the ID cannot be read as an
// integer, and kBadDate likewise for the three date fields.
const QString kBadNumber = QStringLiteral("„%1“ ist keine gültige Mitgliedsnummer. Bitte eine ganze Zahl eingeben.");
const QString kBadDate =
    QStringLiteral("„%1“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.1970.");

} // namespace

TDatenEingebenF::TDatenEingebenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns,
                                 QWidget *parent)
    : QDialog(parent),
      m_dm(dm),
      m_members(*dm.members()),
      m_settings(settings),
      m_prompts(prompts),
      m_columns(columns),
      m_binder(new RecordBinder(*dm.members(), prompts, this))
{
    setObjectName(QStringLiteral("DatenEingebenF"));
    setWindowTitle(QStringLiteral("Mitglieder eingeben/ändern"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // The pages must exist before the connections below, because m_plz and m_bSpeichern are
    // created while building them.
    buildPersonalPage();
    buildAccountPage();
    buildPaidPage();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buildFindRow());
    layout->addLayout(buildButtons());
    // Called by the binder after each load, so the amount label, save button and paid list follow
    // the newly loaded record.
    m_binder->afterLoad = [this](QWidget *) { afterLoad(); };

    connect(m_plz, &QLineEdit::editingFinished, this, &TDatenEingebenF::lookUpTown);
    // a hidden window is loaded when it is shown
    connect(&m_members, &Table::currentChanged, this, [this](int) {
        if (isVisible())
            m_binder->load();
    });
    // Once editing ends, after a post or cancel, the widgets are reloaded from the stored record.
    // Entering Insert offers "Beitrag buchen", and the save button follows the editing state.
    connect(&m_members, &Table::stateChanged, this, [this]() {
        if (!m_members.isEditing() && isVisible())
            m_binder->load();
        if (m_members.state() == Table::State::Insert)
            setBeitragBuchenEnabled(true);
        m_bSpeichern->setEnabled(m_members.isEditing());
    });
    // The save button stays disabled until the table starts editing.
    m_bSpeichern->setEnabled(false);
    resize(560, 640);
}

TDatenEingebenF::~TDatenEingebenF() = default;

QLineEdit *TDatenEingebenF::addLine(QWidget *page, const QString &objectName, const QString &field)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(objectName);
    m_binder->bind(edit, field);
    return edit;
}

QComboBox *TDatenEingebenF::addCombo(QWidget *page, const QString &objectName, const QString &field, bool editable,
                                     const QStringList &items)
{
    auto *combo = new QComboBox(page);
    combo->setObjectName(objectName);
    // NoInsert keeps typed text out of the item list, so the list changes only when the code
    // refills it.
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items); // before the binding: the first item is no typing
    // Editable combos are bound as free text (Combo), fixed ones as a choice among their items
    // (Choice).
    m_binder->bind(combo, field, editable ? RecordBinder::Kind::Combo : RecordBinder::Kind::Choice);
    return combo;
}

void TDatenEingebenF::buildPersonalPage()
{
    using Kind = RecordBinder::Kind;
    auto *personal = new QWidget(m_tabs);
    auto *pf = new QFormLayout(personal);
    m_id = new QLineEdit(personal);
    m_id->setObjectName(QStringLiteral("EID"));
    // The ID is bound as an integer. If the typed text does not parse, kBadNumber is shown with
    // that text.
    m_binder->bind(m_id, QStringLiteral("ID"), Kind::Integer, kBadNumber);
    // The binder also checks this field when focus leaves it, and this text is its message when
    // the number is left empty.
    m_binder->checkOnLeave(m_id,
                           QStringLiteral("Bitte eine Mitgliedsnummer eingeben! Das Feld darf nicht leer bleiben."));
    pf->addRow(QStringLiteral("Mitgliedsnr."), m_id);
    // the list learns a salutation when the member is saved
    m_anrede =
        addCombo(personal, QStringLiteral("CBAnrede"), QStringLiteral("Anrede"), true, MemberRules::kDefaultAnreden);
    pf->addRow(QStringLiteral("Anrede"), m_anrede);
    pf->addRow(QStringLiteral("Vorname"), addLine(personal, QStringLiteral("EVorname"), QStringLiteral("Vorname")));
    pf->addRow(QStringLiteral("Nachname"), addLine(personal, QStringLiteral("ENachname"), QStringLiteral("Nachname")));
    pf->addRow(QStringLiteral("Straße"), addLine(personal, QStringLiteral("EStrasse"), QStringLiteral("Strasse")));
    pf->addRow(QStringLiteral("Land"), addLine(personal, QStringLiteral("ELand"), QStringLiteral("Land")));
    // Kept so that editingFinished can look up the towns for the typed postal code.
    m_plz = addLine(personal, QStringLiteral("EPLZ"), QStringLiteral("PLZ"));
    pf->addRow(QStringLiteral("PLZ"), m_plz);
    // The town combo starts without items; lookUpTown fills it with the towns of the postal code.
    m_ort = addCombo(personal, QStringLiteral("CBOrt"), QStringLiteral("Ort"), true);
    pf->addRow(QStringLiteral("Ort"), m_ort);
    pf->addRow(QStringLiteral("Telefon 1"), addLine(personal, QStringLiteral("ETelefon1"), QStringLiteral("Telefon1")));
    pf->addRow(QStringLiteral("Telefon 2"), addLine(personal, QStringLiteral("ETelefon2"), QStringLiteral("Telefon2")));
    pf->addRow(QStringLiteral("Telefax"), addLine(personal, QStringLiteral("ETelefax"), QStringLiteral("Telefax")));
    m_email = addLine(personal, QStringLiteral("EEmail"), QStringLiteral("Email"));
    auto *emailButton = new QPushButton(QStringLiteral("@"), personal);
    emailButton->setObjectName(QStringLiteral("BEmail"));
    emailButton->setToolTip(QStringLiteral("eMail versenden"));
    emailButton->setAutoDefault(false);
    connect(emailButton, &QPushButton::clicked, this, &TDatenEingebenF::onBEmailClicked);
    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(m_email);
    emailRow->addWidget(emailButton);
    pf->addRow(QStringLiteral("e-Mail"), emailRow);
    // Each entry gives the label, widget name and table field of one date input. All three are
    // bound as dates with kBadDate and checked on leaving.
    const struct
    {
        const char *caption, *objectName, *field;
    } dates[] = {{"Geburtstag", "EGeburtsdatum", "Geburtsdatum"},
                 {"Eintritt", "EEintritt", "EintrittDatum"},
                 {"Austritt", "EAustritt", "AustrittDatum"}};
    for (const auto &d : dates) {
        auto *edit = new QLineEdit(personal);
        edit->setObjectName(QString::fromLatin1(d.objectName));
        m_binder->bind(edit, QString::fromLatin1(d.field), Kind::Date, kBadDate);
        m_binder->checkOnLeave(edit);
        pf->addRow(QString::fromUtf8(d.caption), edit);
    }
    // The leading empty item stands for an unset field in both fixed choices.
    QComboBox *geschlecht = addCombo(personal, QStringLiteral("CBGeschlecht"), QStringLiteral("Geschlecht"), false,
                                     {QString(), QStringLiteral("Männlich"), QStringLiteral("Weiblich")});
    pf->addRow(QStringLiteral("Geschlecht"), geschlecht);
    QComboBox *status = addCombo(personal, QStringLiteral("CBStatus"), QStringLiteral("Status"), false,
                                 {QString(), QStringLiteral("aktiv"), QStringLiteral("passiv")});
    pf->addRow(QStringLiteral("Status"), status);
    m_tabs->addTab(personal, QStringLiteral("Persönliche Daten"));
}

void TDatenEingebenF::buildAccountPage()
{
    auto *account = new QWidget(m_tabs);
    auto *af = new QFormLayout(account);
    af->addRow(QStringLiteral("IBAN"), addLine(account, QStringLiteral("EIBAN"), QStringLiteral("IBAN")));
    af->addRow(QStringLiteral("BIC"), addLine(account, QStringLiteral("EBIC"), QStringLiteral("BIC")));
    af->addRow(QStringLiteral("Mandatsreferenz"),
               addLine(account, QStringLiteral("EMandatsreferenz"), QStringLiteral("Mandatsreferenz")));
    m_kontoinhaber = addLine(account, QStringLiteral("EKontoinhaber"), QStringLiteral("Kontoinhaber"));
    // The filter fills in the account holder from the first and last name when this field gains
    // focus.
    m_kontoinhaber->installEventFilter(this);
    af->addRow(QStringLiteral("Kontoinhaber"), m_kontoinhaber);
    // Bound to the field Betrag. The typed text is a class name, and the label beside it shows the
    // amount of that class.
    m_klasse = addCombo(account, QStringLiteral("CBBeitragsklasse"), QStringLiteral("Betrag"), true);
    // Matching class names appear in a popup while typing.
    m_klasse->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Both the combo and its line edit are watched, since focus and clicks can arrive at either.
    // eventFilter starts editing on them and checks the class when focus really leaves.
    m_klasse->installEventFilter(this);
    m_klasse->lineEdit()->installEventFilter(this);
    connect(m_klasse, &QComboBox::editTextChanged, this, &TDatenEingebenF::onClassTextChanged);
    m_amount = new QLabel(account);
    m_amount->setObjectName(QStringLiteral("LBetrag"));
    m_amount->setMinimumWidth(90);
    m_bBeitragsklassen = new QPushButton(account);
    m_bBeitragsklassen->setIcon(Icons::hand());
    m_bBeitragsklassen->setObjectName(QStringLiteral("BBeitragsklassen"));
    m_bBeitragsklassen->setToolTip(QStringLiteral("Beitragsklassen bearbeiten"));
    m_bBeitragsklassen->setAccessibleName(QStringLiteral("Beitragsklassen bearbeiten"));
    m_bBeitragsklassen->setAutoDefault(false);
    connect(m_bBeitragsklassen, &QPushButton::clicked, this, &TDatenEingebenF::onBBeitragsklassenClicked);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_klasse, 1);
    classRow->addWidget(m_amount);
    classRow->addWidget(m_bBeitragsklassen);
    af->addRow(QStringLiteral("Beitragsklasse"), classRow);
    m_classHint = new QLabel(
        QStringLiteral("Bitte eine Beitragsklasse anlegen, indem Sie oben auf die \"Hand\" klicken!"), account);
    m_classHint->setObjectName(QStringLiteral("LHinweisKlasse"));
    m_classHint->setStyleSheet(QStringLiteral("color: red"));
    // Visible only while no class is stored; reloadClasses sets this each time.
    af->addRow(QString(), m_classHint);
    auto *dtaus = new QCheckBox(QStringLiteral("SEPA-Teilnahme"), account);
    dtaus->setObjectName(QStringLiteral("CBDTAUS"));
    m_binder->bind(dtaus, QStringLiteral("DTAUS"));
    af->addRow(QString(), dtaus);
    // Four free fields, Sonstiges1 to Sonstiges4. For example, n = 0 gives LSonstiges1,
    // ESonstiges1 and the field Sonstiges1. Their captions are set in showEvent from the member
    // columns.
    for (int n = 0; n < 4; ++n) {
        m_freeLabels[n] = new QLabel(account);
        m_freeLabels[n]->setObjectName(QStringLiteral("LSonstiges%1").arg(n + 1));
        af->addRow(
            m_freeLabels[n],
            addLine(account, QStringLiteral("ESonstiges%1").arg(n + 1), QStringLiteral("Sonstiges%1").arg(n + 1)));
    }
    auto *note = new QLabel(
        QStringLiteral("Bitte die Felder IBAN, Kontoinhaber, Mandatsrefernz und Beitragsklasse ausfüllen, um SEPA "
                       "nutzen zu können! Der BIC kann bei nur deutschen Konten entfallen."),
        account);
    note->setWordWrap(true);
    af->addRow(note);
    m_bBeitragBuchen = new QPushButton(QStringLiteral("Beitrag buchen"), account);
    m_bBeitragBuchen->setObjectName(QStringLiteral("BBeitragBuchen"));
    m_bBeitragBuchen->setAutoDefault(false);
    connect(m_bBeitragBuchen, &QPushButton::clicked, this, &TDatenEingebenF::onBBeitragBuchenClicked);
    af->addRow(QString(), m_bBeitragBuchen);
    m_tabs->addTab(account, QStringLiteral("Kontodaten"));
}

void TDatenEingebenF::buildPaidPage()
{
    auto *paidPage = new QWidget(m_tabs);
    auto *pl = new QVBoxLayout(paidPage);
    pl->addWidget(new QLabel(QStringLiteral("Für die folgenden Jahre wurde der Beitrag bezahlt:"), paidPage));
    m_paid = new QListWidget(paidPage);
    m_paid->setObjectName(QStringLiteral("LBBezahlt"));
    // The list is for display only. "Eintrag löschen" acts on the member's ID, not on a chosen
    // line.
    m_paid->setSelectionMode(QAbstractItemView::NoSelection);
    pl->addWidget(m_paid);
    m_bEintragLoeschen = new QPushButton(QStringLiteral("Eintrag löschen"), paidPage);
    m_bEintragLoeschen->setObjectName(QStringLiteral("BEintragLoeschen"));
    m_bEintragLoeschen->setAutoDefault(false);
    connect(m_bEintragLoeschen, &QPushButton::clicked, this, &TDatenEingebenF::onBEintragLoeschenClicked);
    pl->addWidget(m_bEintragLoeschen, 0, Qt::AlignLeft);
    m_tabs->addTab(paidPage, QStringLiteral("Bezahlte Beiträge"));
}

QHBoxLayout *TDatenEingebenF::buildFindRow()
{
    m_searchField = new QComboBox(this);
    m_searchField->setObjectName(QStringLiteral("CBSuchfeld"));
    m_searchField->setEditable(true);
    m_searchField->addItems({QStringLiteral("ID"), QStringLiteral("Vorname"), QStringLiteral("Nachname")});
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("ESuche"));
    auto *bFinden = new QPushButton(QStringLiteral("Finden"), this);
    bFinden->setObjectName(QStringLiteral("BFinden"));
    bFinden->setToolTip(QStringLiteral("Finden"));
    bFinden->setAutoDefault(false);
    connect(bFinden, &QPushButton::clicked, this, &TDatenEingebenF::onBFindenClicked);
    m_searchText->installEventFilter(this); // Enter there finds, it does not save
    auto *find = new QHBoxLayout;
    find->addWidget(m_searchField);
    find->addWidget(m_searchText, 1);
    find->addWidget(bFinden);
    return find;
}

QHBoxLayout *TDatenEingebenF::buildButtons()
{
    auto *bNeu = new QPushButton(QStringLiteral("NEU"), this);
    bNeu->setObjectName(QStringLiteral("BNeu"));
    m_bSpeichern = new QPushButton(QStringLiteral("Speichern"), this);
    m_bSpeichern->setObjectName(QStringLiteral("BSpeichern"));
    auto *bLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    bLoeschen->setObjectName(QStringLiteral("BLoeschen"));
    auto *bSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    bSchliessen->setObjectName(QStringLiteral("BSchliessen"));
    auto *bPrior = new QPushButton(QStringLiteral("◀"), this);
    bPrior->setObjectName(QStringLiteral("BVorheriges"));
    bPrior->setToolTip(QStringLiteral("Vorheriges Mitglied"));
    auto *bNext = new QPushButton(QStringLiteral("▶"), this);
    bNext->setObjectName(QStringLiteral("BNaechstes"));
    bNext->setToolTip(QStringLiteral("Nächstes Mitglied"));
    QPushButton *bHilfe = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    for (QPushButton *b : {bNeu, m_bSpeichern, bLoeschen, bSchliessen, bPrior, bNext})
        b->setAutoDefault(false);
    m_bSpeichern->setDefault(true); // Enter saves; nothing closes the window but "Schließen"
    connect(bNeu, &QPushButton::clicked, this, &TDatenEingebenF::onBNeuClicked);
    connect(m_bSpeichern, &QPushButton::clicked, this, &TDatenEingebenF::onBSpeichernClicked);
    connect(bLoeschen, &QPushButton::clicked, this, &TDatenEingebenF::onBLoeschenClicked);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    // The move happens only if the binder accepts the pending input; otherwise the record stays
    // where it is.
    connect(bPrior, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            m_members.prior();
    });
    connect(bNext, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            m_members.next();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bNeu);
    buttons->addWidget(m_bSpeichern);
    buttons->addWidget(bLoeschen);
    buttons->addWidget(bSchliessen);
    buttons->addStretch();
    buttons->addWidget(bPrior);
    buttons->addWidget(bNext);
    buttons->addWidget(bHilfe);
    return buttons;
}

void TDatenEingebenF::afterLoad()
{
    // The class text has just been loaded, so its amount label is recomputed.
    onClassTextChanged(m_klasse->currentText());
    m_bSpeichern->setEnabled(m_members.isEditing());
    // A new record has no stored payments, so the list is emptied rather than queried.
    if (m_members.state() == Table::State::Insert) {
        setBeitragBuchenEnabled(true);
        m_paid->clear();
    } else {
        refreshPaid();
    }
}

void TDatenEingebenF::refreshPaid()
{
    // The configured payment period decides how the paid entries are shown.
    const auto mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());
    // Booking is offered only while the record's BeitragAktuellBezahlt flag is false.
    setBeitragBuchenEnabled(!m_members.asBool(u"BeitragAktuellBezahlt"));
    m_paid->clear();
    // The lines come from the payments table for the current member's ID.
    m_paid->addItems(PaymentPeriods::displayLines(*m_dm.payments(), m_members.asInteger(u"ID"), mode));
    onClassTextChanged(m_klasse->currentText());
}

void TDatenEingebenF::showEvent(QShowEvent *event)
{
    // An empty stored list leaves the salutations already offered, which at first are
    // MemberRules::kDefaultAnreden.
    const QStringList anreden = m_settings.anrede();
    if (!anreden.isEmpty())
        setOfferedAnreden(anreden);
    const QStringList labels = m_columns.labels();
    // labels.value(n) yields an empty string past the end of the list, so with fewer than four
    // labels the remaining captions are blank.
    for (int n = 0; n < 4; ++n)
        m_freeLabels[n]->setText(labels.value(n));
    // Classes may have changed while the window was hidden.
    reloadClasses();
    QDialog::showEvent(event);
    // The load comes after the base showEvent. If a changed record is still being edited, the
    // first page is shown and the ID gets the focus.
    m_binder->load();
    if (m_members.isEditing() && m_members.bufferChanged()) {
        m_tabs->setCurrentIndex(0);
        m_id->setFocus();
    }
}

void TDatenEingebenF::reloadClasses()
{
    // The typed class is kept across the refill and put back. Quiet keeps clear, addItems and
    // setEditText from counting as edits of the record.
    const QString text = m_klasse->currentText();
    {
        RecordBinder::Quiet quiet(*m_binder);
        m_klasse->clear();
        m_klasse->addItems(ContributionClasses::names(*m_dm.classes()));
        m_klasse->setEditText(text);
    }
    m_classHint->setVisible(m_dm.classes()->storedRowCount() == 0);
    onClassTextChanged(text);
}

void TDatenEingebenF::onClassTextChanged(const QString &text)
{
    // Empty or unknown class text gives no amount and an empty label. A known class shows its
    // amount formatted plain, followed by " €".
    const std::optional<qint64> amount = ContributionClasses::amountOf(*m_dm.classes(), text);
    m_amount->setText(amount ? Money::formatPlain(*amount, false) + QStringLiteral(" €") : QString());
}

bool TDatenEingebenF::checkClass()
{
    // Empty text, or text equal to a listed class name, passes. Anything else gets a message and
    // returns false.
    const QString text = m_klasse->currentText();
    if (text.isEmpty() || m_klasse->findText(text, Qt::MatchExactly) >= 0)
        return true;
    m_prompts.information(QStringLiteral("Diese Beitragsklasse ist nicht vorhanden"));
    return false;
}

bool TDatenEingebenF::eventFilter(QObject *watched, QEvent *event)
{
    // m_checking is set while checkClass may show a message, and the binder reports its own
    // checks. During either, the filter reacts to nothing and only passes the event on.
    const bool checking = m_checking || m_binder->checking();
    // Enter in the search text starts a search and is consumed, so it never reaches the default
    // Speichern button.
    if (event->type() == QEvent::KeyPress && !checking && watched == m_searchText) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onBFindenClicked();
            return true;
        }
    }
    // On focus, if the binder's startEditing returns true, the holder is overwritten in both the
    // record and the edit. For example, "Anna" and "Berg" give "Anna Berg".
    if (m_kontoinhaber && watched == m_kontoinhaber && event->type() == QEvent::FocusIn && !checking) {
        if (m_binder->startEditing()) {
            const QString holder = m_members.asString(u"Vorname") + QLatin1Char(' ') + m_members.asString(u"Nachname");
            m_members.setString(u"Kontoinhaber", holder);
            m_kontoinhaber->setText(holder);
        }
    }
    if (m_klasse && (watched == m_klasse || watched == m_klasse->lineEdit()) && !checking) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            m_binder->startEditing();
        if (event->type() == QEvent::FocusOut) {
            auto *fe = static_cast<QFocusEvent *>(event);
            // Focus moving between the combo and its own children does not count as leaving.
            const bool leavingCombo =
                !m_klasse->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != m_klasse;
            // Focus lost to the popup or to another window does not trigger the check; only a real
            // move elsewhere in the window does.
            if (leavingCombo && fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason) {
                m_checking = true;
                if (!checkClass())
                    QTimer::singleShot(0, m_klasse, [this]() { m_klasse->setFocus(); });
                m_checking = false;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDatenEingebenF::lookUpTown()
{
    // No lookup while the binder is filling the widgets from the record.
    if (m_binder->loading())
        return;
    Table &plz = *m_dm.postalCodes();
    QString code = m_plz->text();
    // Single quotes are doubled so the code stays one literal in the filter. For example, 12'3
    // becomes PLZ = '12''3'.
    code.replace(QLatin1Char('\''), QStringLiteral("''"));
    // If the filter is refused, the town combo stays as it is.
    if (!plz.setFilter(QStringLiteral("PLZ = '") + code + QLatin1Char('\'')))
        return;
    plz.setFiltered(true);
    QStringList towns;
    const int f = plz.fieldIndex(u"Ort");
    // Collects the Ort of each record that matches the filter, in table order.
    for (int i = 0; i < plz.recordCount(); ++i)
        towns << plz.valueAt(i, f).toText();
    const QString current = m_ort->currentText();
    // Quiet covers the refill below, so only the explicit setString can change the record.
    RecordBinder::Quiet quiet(*m_binder);
    m_ort->clear();
    m_ort->addItems(towns);
    m_ort->setEditText(current);
    // The first town is written into the record only if there are matches, no town has been typed
    // yet and the record is being edited.
    if (!towns.isEmpty() && current.isEmpty() && m_members.isEditing()) {
        m_members.setString(u"Ort", towns.first());
        m_ort->setEditText(towns.first());
    }
}

bool TDatenEingebenF::find(Table &members, const QString &chooser, const QString &text, QString *error)
{
    // Empty text or an unknown chooser returns false without setting an error.
    if (text.isEmpty())
        return false;
    QString field;
    for (const QString &f : kFindFields) {
        if (chooser == f) {
            field = f;
            break;
        }
    }
    if (field.isEmpty())
        return false;
    if (field == u"ID") {
        bool ok = false;
        // The text is trimmed before parsing, so " 42 " finds ID 42, while "abc" sets the error
        // text.
        const int id = text.trimmed().toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral(
                             "„%1“ ist keine gültige Mitgliedsnummer. Gesucht werden kann nur nach einer ganzen Zahl.")
                             .arg(text);
            return false;
        }
        return members.locate(field, {Value::integer(id)});
    }
    // Other fields are compared as text, with the search text untouched.
    return members.locate(field, {Value::text(text)});
}

void TDatenEingebenF::onBFindenClicked()
{
    QString error;
    // A search that finds nothing shows no message; only an error text is reported.
    if (!find(m_members, m_searchField->currentText(), m_searchText->text(), &error) && !error.isEmpty())
        m_prompts.error(error);
}

void TDatenEingebenF::onBNeuClicked()
{
    if (!m_binder->checkPendingInput())
        return;
    // Enabled before inserting; the stateChanged handler also keeps the button in step with the
    // editing state.
    m_bSpeichern->setEnabled(true);
    if (!m_members.insert())
        return;
    // the new record's number, date and empty fields, not the last member's
    m_binder->load();
    m_tabs->setCurrentIndex(0);
    m_id->setFocus();
    m_id->selectAll();
}

void TDatenEingebenF::onBSpeichernClicked()
{
    if (!m_members.isEditing())
        return;
    // If Speichern is pressed while the class combo has focus, its focus-out check has not run
    // yet, so it runs here. m_checking keeps the filter from reacting meanwhile.
    if (m_klasse->hasFocus() || m_klasse->lineEdit()->hasFocus()) {
        m_checking = true;
        checkClass(); // its message does not stop the save
        m_checking = false;
    }
    // The button is disabled only after a successful save.
    if (save())
        m_bSpeichern->setEnabled(false);
}

bool TDatenEingebenF::save()
{
    // Pending input that fails its check stops the save before the table is posted.
    if (!m_binder->checkPendingInput())
        return false;
    QString error;
    // A failed post with an empty error text fails silently.
    if (!m_members.post(&error)) {
        if (!error.isEmpty())
            m_prompts.error(error);
        return false;
    }
    // a form of address the member rules have just learnt
    setOfferedAnreden(MemberRules::offeredAnreden(m_settings));
    return true;
}

void TDatenEingebenF::onBLoeschenClicked()
{
    // During insert, Löschen discards the new record without asking.
    if (m_members.state() == Table::State::Insert) {
        m_members.cancel();
        return;
    }
    // With no current record there is nothing to confirm or delete.
    if (m_members.isEmpty() || m_members.recNo() < 0)
        return;
    if (m_prompts.confirm(QStringLiteral("Mitglied ") + m_members.asString(u"Vorname") + QLatin1Char(' ') +
                          m_members.asString(u"Nachname") + QStringLiteral(" wirklich löschen?")))
        m_members.deleteRecord();
}

void TDatenEingebenF::onBEmailClicked()
{
    if (!m_prompts.openWithDesktop(QStringLiteral("mailto:") + m_email->text()))
        m_prompts.error(QStringLiteral("Es ist kein E-Mail-Programm eingerichtet."));
}

void TDatenEingebenF::onBBeitragsklassenClicked()
{
    // Without a hook, only the class list is reread.
    if (openClasses)
        openClasses();
    reloadClasses();
}

void TDatenEingebenF::onBEintragLoeschenClicked()
{
    // Nothing is deleted when there is no hook or the record has no ID.
    if (!deletePayments || m_members.isNull(u"ID"))
        return;
    deletePayments(m_members.asInteger(u"ID"));
    refreshPaid();
}

void TDatenEingebenF::onBBeitragBuchenClicked()
{
    if (!bookContribution)
        return;
    // the contribution window needs a stored member
    if (m_members.isEditing() ? !save() : !m_binder->checkPendingInput())
        return;
    // A record being edited is saved first; otherwise only pending input is checked. The entry
    // passed on is built from the stored ID and name.
    bookContribution(ContributionPayments::memberEntry(m_members.asInteger(u"ID"), m_members.asString(u"Vorname"),
                                                       m_members.asString(u"Nachname")));
    // Booking may change what was paid, so the list and the button state are refreshed.
    refreshPaid();
}

void TDatenEingebenF::done(int result)
{
    // mayClose gets the editing state and a save callback. The window closes only if it agrees,
    // whatever the result code.
    if (m_binder->mayClose(m_members.isEditing(), [this]() { return save(); }))
        QDialog::done(result);
}

void TDatenEingebenF::setBeitragBuchenEnabled(bool enabled)
{
    // The request is stored even without a hook, so beitragBuchenWanted still reports it while the
    // button stays disabled.
    m_beitragBuchenWanted = enabled;
    m_bBeitragBuchen->setEnabled(enabled && bookContribution != nullptr);
}

void TDatenEingebenF::setOfferedAnreden(const QStringList &list)
{
    // Quiet keeps the refill from reaching the record, and the current text is put back
    // afterwards.
    RecordBinder::Quiet quiet(*m_binder);
    const QString text = m_anrede->currentText();
    m_anrede->clear();
    m_anrede->addItems(list);
    m_anrede->setEditText(text);
}
