#include "ui/TDatenEingebenF.h"

#include "core/MemberColumns.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/Manual.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QStringList kFindFields = {QStringLiteral("ID"), QStringLiteral("Vorname"), QStringLiteral("Nachname"),
                                 QStringLiteral("Sonstiges1"), QStringLiteral("Sonstiges2"), QStringLiteral("Sonstiges3"),
                                 QStringLiteral("Sonstiges4")};

QString dateMessage(const QString &text)
{
    return QStringLiteral("„%1“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.1970.").arg(text);
}

} // namespace

TDatenEingebenF::TDatenEingebenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns,
                                 MemberRules &rules, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_members(*dm.ClientDataSet1), m_settings(settings), m_prompts(prompts), m_columns(columns),
      m_rules(rules)
{
    setObjectName(QStringLiteral("DatenEingebenF"));
    setWindowTitle(QStringLiteral("Mitglieder eingeben/ändern"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));

    // --- Persönliche Daten
    auto *personal = new QWidget(m_tabs);
    auto *pf = new QFormLayout(personal);
    m_id = addLine(QStringLiteral("EID"), QStringLiteral("ID"), Kind::Integer);
    pf->addRow(QStringLiteral("Mitgliedsnr."), m_id);
    m_anrede = new QComboBox(personal);
    m_anrede->setObjectName(QStringLiteral("CBAnrede"));
    m_anrede->setEditable(true);
    m_anrede->setInsertPolicy(QComboBox::NoInsert); // the list learns a salutation when the member is saved
    m_anrede->addItems({QStringLiteral("Herrn"), QStringLiteral("Frau"), QStringLiteral("Familie")});
    bind(m_anrede, QStringLiteral("Anrede"), Kind::Combo);
    pf->addRow(QStringLiteral("Anrede"), m_anrede);
    pf->addRow(QStringLiteral("Vorname"), addLine(QStringLiteral("EVorname"), QStringLiteral("Vorname")));
    pf->addRow(QStringLiteral("Nachname"), addLine(QStringLiteral("ENachname"), QStringLiteral("Nachname")));
    pf->addRow(QStringLiteral("Straße"), addLine(QStringLiteral("EStrasse"), QStringLiteral("Strasse")));
    pf->addRow(QStringLiteral("Land"), addLine(QStringLiteral("ELand"), QStringLiteral("Land")));
    m_plz = addLine(QStringLiteral("EPLZ"), QStringLiteral("PLZ"));
    pf->addRow(QStringLiteral("PLZ"), m_plz);
    m_ort = new QComboBox(personal);
    m_ort->setObjectName(QStringLiteral("CBOrt"));
    m_ort->setEditable(true);
    m_ort->setInsertPolicy(QComboBox::NoInsert);
    bind(m_ort, QStringLiteral("Ort"), Kind::Combo);
    pf->addRow(QStringLiteral("Ort"), m_ort);
    pf->addRow(QStringLiteral("Telefon 1"), addLine(QStringLiteral("ETelefon1"), QStringLiteral("Telefon1")));
    pf->addRow(QStringLiteral("Telefon 2"), addLine(QStringLiteral("ETelefon2"), QStringLiteral("Telefon2")));
    pf->addRow(QStringLiteral("Telefax"), addLine(QStringLiteral("ETelefax"), QStringLiteral("Telefax")));
    m_email = addLine(QStringLiteral("EEmail"), QStringLiteral("Email"));
    auto *emailButton = new QPushButton(QStringLiteral("@"), personal);
    emailButton->setObjectName(QStringLiteral("BEmail"));
    emailButton->setToolTip(QStringLiteral("eMail versenden"));
    connect(emailButton, &QPushButton::clicked, this, &TDatenEingebenF::onBEmailClicked);
    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(m_email);
    emailRow->addWidget(emailButton);
    pf->addRow(QStringLiteral("e-Mail"), emailRow);
    pf->addRow(QStringLiteral("Geburtstag"), addLine(QStringLiteral("EGeburtsdatum"), QStringLiteral("Geburtsdatum"), Kind::Date));
    pf->addRow(QStringLiteral("Eintritt"), addLine(QStringLiteral("EEintritt"), QStringLiteral("EintrittDatum"), Kind::Date));
    pf->addRow(QStringLiteral("Austritt"), addLine(QStringLiteral("EAustritt"), QStringLiteral("AustrittDatum"), Kind::Date));
    auto *geschlecht = new QComboBox(personal);
    geschlecht->setObjectName(QStringLiteral("CBGeschlecht"));
    geschlecht->addItems({QString(), QStringLiteral("Männlich"), QStringLiteral("Weiblich")});
    bind(geschlecht, QStringLiteral("Geschlecht"), Kind::Choice);
    pf->addRow(QStringLiteral("Geschlecht"), geschlecht);
    auto *status = new QComboBox(personal);
    status->setObjectName(QStringLiteral("CBStatus"));
    status->addItems({QString(), QStringLiteral("aktiv"), QStringLiteral("passiv")});
    bind(status, QStringLiteral("Status"), Kind::Choice);
    pf->addRow(QStringLiteral("Status"), status);
    m_tabs->addTab(personal, QStringLiteral("Persönliche Daten"));

    // --- Kontodaten
    auto *account = new QWidget(m_tabs);
    auto *af = new QFormLayout(account);
    af->addRow(QStringLiteral("IBAN"), addLine(QStringLiteral("EIBAN"), QStringLiteral("IBAN")));
    af->addRow(QStringLiteral("BIC"), addLine(QStringLiteral("EBIC"), QStringLiteral("BIC")));
    af->addRow(QStringLiteral("Mandatsreferenz"), addLine(QStringLiteral("EMandatsreferenz"), QStringLiteral("Mandatsreferenz")));
    m_kontoinhaber = addLine(QStringLiteral("EKontoinhaber"), QStringLiteral("Kontoinhaber"));
    m_kontoinhaber->installEventFilter(this);
    af->addRow(QStringLiteral("Kontoinhaber"), m_kontoinhaber);
    m_klasse = new QComboBox(account);
    m_klasse->setObjectName(QStringLiteral("CBBeitragsklasse"));
    m_klasse->setEditable(true);
    m_klasse->setInsertPolicy(QComboBox::NoInsert);
    m_klasse->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_klasse->installEventFilter(this);
    m_klasse->lineEdit()->installEventFilter(this);
    bind(m_klasse, QStringLiteral("Betrag"), Kind::Combo);
    connect(m_klasse, &QComboBox::editTextChanged, this, &TDatenEingebenF::onClassTextChanged);
    m_amount = new QLabel(account);
    m_amount->setObjectName(QStringLiteral("LBetrag"));
    m_amount->setMinimumWidth(90);
    m_bBeitragsklassen = new QPushButton(QStringLiteral("✋"), account);
    m_bBeitragsklassen->setObjectName(QStringLiteral("BBeitragsklassen"));
    m_bBeitragsklassen->setToolTip(QStringLiteral("Beitragsklassen bearbeiten"));
    connect(m_bBeitragsklassen, &QPushButton::clicked, this, &TDatenEingebenF::onBBeitragsklassenClicked);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_klasse, 1);
    classRow->addWidget(m_amount);
    classRow->addWidget(m_bBeitragsklassen);
    af->addRow(QStringLiteral("Beitragsklasse"), classRow);
    m_classHint = new QLabel(QStringLiteral("Bitte eine Beitragsklasse anlegen, indem Sie oben auf die \"Hand\" klicken!"), account);
    m_classHint->setObjectName(QStringLiteral("LHinweisKlasse"));
    m_classHint->setStyleSheet(QStringLiteral("color: red"));
    af->addRow(QString(), m_classHint);
    auto *dtaus = new QCheckBox(QStringLiteral("SEPA-Teilnahme"), account);
    dtaus->setObjectName(QStringLiteral("CBDTAUS"));
    bind(dtaus, QStringLiteral("DTAUS"), Kind::Check);
    af->addRow(QString(), dtaus);
    for (int n = 0; n < 4; ++n) {
        m_freeLabels[n] = new QLabel(account);
        m_freeLabels[n]->setObjectName(QStringLiteral("LSonstiges%1").arg(n + 1));
        af->addRow(m_freeLabels[n], addLine(QStringLiteral("ESonstiges%1").arg(n + 1), QStringLiteral("Sonstiges%1").arg(n + 1)));
    }
    auto *note = new QLabel(QStringLiteral("Bitte die Felder IBAN, Kontoinhaber, Mandatsrefernz und Beitragsklasse ausfüllen, um SEPA "
                                           "nutzen zu können! Der BIC kann bei nur deutschen Konten entfallen."),
                            account);
    note->setWordWrap(true);
    af->addRow(note);
    m_bBeitragBuchen = new QPushButton(QStringLiteral("Beitrag buchen"), account);
    m_bBeitragBuchen->setObjectName(QStringLiteral("BBeitragBuchen"));
    connect(m_bBeitragBuchen, &QPushButton::clicked, this, &TDatenEingebenF::onBBeitragBuchenClicked);
    af->addRow(QString(), m_bBeitragBuchen);
    m_tabs->addTab(account, QStringLiteral("Kontodaten"));

    // --- Bezahlte Beiträge
    auto *paidPage = new QWidget(m_tabs);
    auto *pl = new QVBoxLayout(paidPage);
    pl->addWidget(new QLabel(QStringLiteral("Für die folgenden Jahre wurde der Beitrag bezahlt:"), paidPage));
    m_paid = new QListWidget(paidPage);
    m_paid->setObjectName(QStringLiteral("LBBezahlt"));
    m_paid->setSelectionMode(QAbstractItemView::NoSelection);
    pl->addWidget(m_paid);
    m_bEintragLoeschen = new QPushButton(QStringLiteral("Eintrag löschen"), paidPage);
    m_bEintragLoeschen->setObjectName(QStringLiteral("BEintragLoeschen"));
    connect(m_bEintragLoeschen, &QPushButton::clicked, this, &TDatenEingebenF::onBEintragLoeschenClicked);
    pl->addWidget(m_bEintragLoeschen, 0, Qt::AlignLeft);
    m_tabs->addTab(paidPage, QStringLiteral("Bezahlte Beiträge"));

    // --- bottom bar
    m_searchField = new QComboBox(this);
    m_searchField->setObjectName(QStringLiteral("CBSuchfeld"));
    m_searchField->setEditable(true);
    m_searchField->addItems({QStringLiteral("ID"), QStringLiteral("Vorname"), QStringLiteral("Nachname")});
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("ESuche"));
    auto *bFinden = new QPushButton(QStringLiteral("Finden"), this);
    bFinden->setObjectName(QStringLiteral("BFinden"));
    bFinden->setToolTip(QStringLiteral("Finden"));
    connect(bFinden, &QPushButton::clicked, this, &TDatenEingebenF::onBFindenClicked);
    m_searchText->installEventFilter(this); // Enter there finds, it does not save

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
    auto *bHilfe = new QPushButton(QStringLiteral("?"), this);
    bHilfe->setObjectName(QStringLiteral("BHilfe"));
    bHilfe->setToolTip(QStringLiteral("Hile aufrufen"));
    for (QPushButton *b : {bNeu, m_bSpeichern, bLoeschen, bSchliessen, bPrior, bNext, bHilfe, bFinden, m_bBeitragBuchen,
                           m_bBeitragsklassen, m_bEintragLoeschen, emailButton})
        b->setAutoDefault(false);
    m_bSpeichern->setDefault(true); // Enter saves; nothing closes the window but "Schließen"
    connect(bNeu, &QPushButton::clicked, this, &TDatenEingebenF::onBNeuClicked);
    connect(m_bSpeichern, &QPushButton::clicked, this, &TDatenEingebenF::onBSpeichernClicked);
    connect(bLoeschen, &QPushButton::clicked, this, &TDatenEingebenF::onBLoeschenClicked);
    connect(bSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(bPrior, &QPushButton::clicked, this, [this]() {
        if (checkPendingInput())
            m_members.prior();
    });
    connect(bNext, &QPushButton::clicked, this, [this]() {
        if (checkPendingInput())
            m_members.next();
    });
    connect(bHilfe, &QPushButton::clicked, this, [this]() { openManual(m_prompts); });

    auto *find = new QHBoxLayout;
    find->addWidget(m_searchField);
    find->addWidget(m_searchText, 1);
    find->addWidget(bFinden);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bNeu);
    buttons->addWidget(m_bSpeichern);
    buttons->addWidget(bLoeschen);
    buttons->addWidget(bSchliessen);
    buttons->addStretch();
    buttons->addWidget(bPrior);
    buttons->addWidget(bNext);
    buttons->addWidget(bHilfe);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(find);
    layout->addLayout(buttons);

    connect(m_plz, &QLineEdit::editingFinished, this, &TDatenEingebenF::lookUpTown);
    connect(m_id, &QLineEdit::editingFinished, this, &TDatenEingebenF::onIdEditingFinished);
    // a hidden window is loaded when it is shown
    connect(&m_members, &Table::currentChanged, this, [this](int) {
        if (isVisible())
            loadRecord();
    });
    connect(&m_members, &Table::stateChanged, this, [this]() {
        if (!m_members.isEditing() && isVisible())
            loadRecord();
        m_bSpeichern->setEnabled(m_members.isEditing());
    });
    m_bSpeichern->setEnabled(false);
    m_rules.setHooks(this);
    resize(560, 640);
}

TDatenEingebenF::~TDatenEingebenF()
{
    m_rules.setHooks(nullptr);
}

QLineEdit *TDatenEingebenF::addLine(const QString &objectName, const QString &field, Kind kind)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    const int f = m_members.fieldIndex(field);
    if (f >= 0 && m_members.fields()[size_t(f)].type == FieldType::String)
        edit->setMaxLength(m_members.fields()[size_t(f)].size);
    if (kind == Kind::Date) {
        edit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
        connect(edit, &QLineEdit::editingFinished, this, [this, edit]() { onDateEditingFinished(edit); });
    }
    if (kind == Kind::Integer || kind == Kind::Date)
        edit->installEventFilter(this); // Enter on a value that is not whole yet
    bind(edit, field, kind);
    return edit;
}

void TDatenEingebenF::bind(QWidget *w, const QString &field, Kind kind)
{
    m_bindings.push_back({w, field, kind});
    switch (kind) {
    case Kind::Text:
    case Kind::Integer:
    case Kind::Date: {
        auto *edit = static_cast<QLineEdit *>(w);
        connect(edit, &QLineEdit::textEdited, this, [this, field, kind](const QString &text) {
            if (kind == Kind::Text) {
                writeField(field, Value::text(text));
                return;
            }
            // numbers and dates go in once they are whole; the leave check reports the rest
            const FieldType type = kind == Kind::Integer ? FieldType::Integer : FieldType::Date;
            bool ok = true;
            const Value v = text.trimmed().isEmpty() ? Value() : Value::text(text).convertedTo(type, &ok);
            if (ok)
                writeField(field, v);
            else if (!m_loading)
                startEditing(); // "Speichern" and closing then meet the check instead of dropping the text
        });
        break;
    }
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(w);
        connect(combo, &QComboBox::editTextChanged, this, [this, field](const QString &text) {
            if (!m_loading)
                writeField(field, Value::text(text));
        });
        break;
    }
    case Kind::Choice: {
        auto *combo = static_cast<QComboBox *>(w);
        connect(combo, &QComboBox::activated, this,
                [this, field, combo](int) { writeField(field, Value::text(combo->currentText())); });
        break;
    }
    case Kind::Check: {
        auto *box = static_cast<QCheckBox *>(w);
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) { writeField(field, Value::boolean(on)); });
        break;
    }
    }
}

bool TDatenEingebenF::startEditing()
{
    if (m_members.isEditing())
        return true;
    if (m_members.isEmpty())
        return m_members.insert(); // typing into an empty register starts the first member
    return m_members.edit();
}

bool TDatenEingebenF::writeField(const QString &field, const Value &v)
{
    if (m_loading)
        return false;
    const bool starts = !m_members.isEditing() && m_members.isEmpty();
    if (!startEditing())
        return false;
    const bool ok = m_members.setValue(field, v);
    if (starts)
        loadRecord(field); // the first member's number and date, around what is being typed
    return ok;
}

void TDatenEingebenF::loadRecord(const QString &except)
{
    m_loading = true;
    for (const Binding &b : m_bindings) {
        if (b.field == except)
            continue;
        const Value v = m_members.value(b.field);
        switch (b.kind) {
        case Kind::Text:
        case Kind::Integer:
        case Kind::Date:
            static_cast<QLineEdit *>(b.widget)->setText(v.toText());
            break;
        case Kind::Combo:
            static_cast<QComboBox *>(b.widget)->setEditText(v.toText());
            break;
        case Kind::Choice: {
            auto *combo = static_cast<QComboBox *>(b.widget);
            int i = combo->findText(v.toText());
            if (i < 0) {
                combo->addItem(v.toText()); // an imported value the choices do not know stays visible
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
            break;
        }
        case Kind::Check:
            static_cast<QCheckBox *>(b.widget)->setChecked(v.toBool());
            break;
        }
    }
    m_loading = false;
    onClassTextChanged(m_klasse->currentText());
    m_bSpeichern->setEnabled(m_members.isEditing());
    // paid periods and "Beitrag buchen" follow the record through the member rules' after-scroll
}

void TDatenEingebenF::showEvent(QShowEvent *event)
{
    const QStringList anreden = m_settings.anrede();
    if (!anreden.isEmpty())
        setOfferedAnreden(anreden);
    const QStringList labels = m_columns.labels();
    for (int n = 0; n < 4; ++n)
        m_freeLabels[n]->setText(labels.value(n));
    reloadClasses();
    QDialog::showEvent(event);
    loadRecord();
    if (m_members.state() != Table::State::Insert)
        m_rules.refreshMemberWindow();
    if (m_members.state() == Table::State::Insert) {
        setBeitragBuchenEnabled(true);
        m_paid->clear();
    }
    if (m_members.isEditing() && m_members.bufferChanged()) {
        m_tabs->setCurrentIndex(0);
        m_id->setFocus();
    }
}

void TDatenEingebenF::reloadClasses()
{
    const QString text = m_klasse->currentText();
    m_loading = true;
    m_klasse->clear();
    QStringList names;
    Table &classes = *m_dm.DataSetBeitragsklassen;
    const int f = classes.fieldIndex(u"Name");
    for (int i = 0; f >= 0 && i < classes.storedRowCount(); ++i) {
        const QString n = classes.slotValue(classes.storedSlot(i), f).toText();
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    }
    names.sort(Qt::CaseInsensitive);
    m_klasse->addItems(names);
    m_klasse->setEditText(text);
    m_loading = false;
    m_classHint->setVisible(classes.storedRowCount() == 0);
    onClassTextChanged(text);
}

void TDatenEingebenF::onClassTextChanged(const QString &text)
{
    Table &classes = *m_dm.DataSetBeitragsklassen;
    const int fName = classes.fieldIndex(u"Name");
    const int fBeitrag = classes.fieldIndex(u"Beitrag");
    for (int i = 0; fName >= 0 && fBeitrag >= 0 && i < classes.storedRowCount(); ++i) {
        const int slot = classes.storedSlot(i);
        if (!text.isEmpty() && classes.slotValue(slot, fName).toText() == text) {
            m_amount->setText(Money::formatPlain(classes.slotValue(slot, fBeitrag).toMoney(), false) + QStringLiteral(" €"));
            return;
        }
    }
    m_amount->clear();
}

bool TDatenEingebenF::checkClass()
{
    const QString text = m_klasse->currentText();
    if (text.isEmpty() || m_klasse->findText(text, Qt::MatchExactly) >= 0)
        return true;
    m_prompts.information(QStringLiteral("Diese Beitragsklasse ist nicht vorhanden"));
    return false;
}

bool TDatenEingebenF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_checking) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_searchText) {
                onBFindenClicked();
                return true;
            }
            // reported once by the field's own check, and nothing is saved
            for (const Binding &b : m_bindings) {
                if (b.widget == watched && (b.kind == Kind::Integer || b.kind == Kind::Date))
                    return !checkTyped(static_cast<QLineEdit *>(b.widget), b.kind);
            }
        }
    }
    if (m_kontoinhaber && watched == m_kontoinhaber && event->type() == QEvent::FocusIn && !m_checking) {
        if (startEditing()) {
            const QString holder = m_members.asString(u"Vorname") + QLatin1Char(' ') + m_members.asString(u"Nachname");
            m_members.setString(u"Kontoinhaber", holder);
            m_kontoinhaber->setText(holder);
        }
    }
    if (m_klasse && (watched == m_klasse || watched == m_klasse->lineEdit()) && !m_checking) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
            startEditing();
        if (event->type() == QEvent::FocusOut) {
            auto *fe = static_cast<QFocusEvent *>(event);
            const bool leavingCombo = !m_klasse->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != m_klasse;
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

bool TDatenEingebenF::checkTyped(QLineEdit *edit, Kind kind)
{
    const QString text = edit->text().trimmed();
    QString message;
    if (kind == Kind::Integer) {
        bool ok = false;
        text.toInt(&ok);
        if (text.isEmpty())
            message = QStringLiteral("Bitte eine Mitgliedsnummer eingeben! Das Feld darf nicht leer bleiben.");
        else if (!ok)
            message = QStringLiteral("„%1“ ist keine gültige Mitgliedsnummer. Bitte eine ganze Zahl eingeben.").arg(text);
    } else {
        QDate d;
        if (!text.isEmpty() && !GermanDate::parse(text, &d))
            message = dateMessage(text);
    }
    if (message.isEmpty())
        return true;
    m_checking = true;
    m_prompts.information(message);
    edit->setFocus();
    m_checking = false;
    return false;
}

void TDatenEingebenF::onIdEditingFinished()
{
    if (!m_checking && !m_loading)
        checkTyped(m_id, Kind::Integer);
}

void TDatenEingebenF::onDateEditingFinished(QLineEdit *edit)
{
    if (!m_checking && !m_loading)
        checkTyped(edit, Kind::Date);
}

// Text typed into the number and date fields that is not a valid value yet.
bool TDatenEingebenF::checkPendingInput()
{
    for (const Binding &b : m_bindings) {
        if (b.kind != Kind::Integer && b.kind != Kind::Date)
            continue;
        auto *edit = static_cast<QLineEdit *>(b.widget);
        const QString text = edit->text().trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        if (b.kind == Kind::Integer) {
            text.toInt(&ok);
            if (!ok) {
                m_prompts.information(QStringLiteral("„%1“ ist keine gültige Mitgliedsnummer. Bitte eine ganze Zahl eingeben.").arg(text));
                m_tabs->setCurrentIndex(0);
                edit->setFocus();
                return false;
            }
        } else {
            QDate d;
            if (!GermanDate::parse(text, &d)) {
                m_prompts.information(dateMessage(text));
                m_tabs->setCurrentIndex(0);
                edit->setFocus();
                return false;
            }
        }
    }
    return true;
}

void TDatenEingebenF::lookUpTown()
{
    if (m_loading)
        return;
    Table &plz = *m_dm.ClientDataSet4;
    QString code = m_plz->text();
    code.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!plz.setFilter(QStringLiteral("PLZ = '") + code + QLatin1Char('\'')))
        return;
    plz.setFiltered(true);
    QStringList towns;
    const int f = plz.fieldIndex(u"Ort");
    for (int i = 0; i < plz.recordCount(); ++i)
        towns << plz.valueAt(i, f).toText();
    const QString current = m_ort->currentText();
    m_loading = true;
    m_ort->clear();
    m_ort->addItems(towns);
    m_ort->setEditText(current);
    m_loading = false;
    if (!towns.isEmpty() && current.isEmpty() && m_members.isEditing()) {
        m_members.setString(u"Ort", towns.first());
        m_loading = true;
        m_ort->setEditText(towns.first());
        m_loading = false;
    }
}

QString TDatenEingebenF::memberEntry(const Table &members)
{
    return members.asString(u"ID") + QStringLiteral(" -  ") + members.asString(u"Vorname") + QLatin1Char(' ')
           + members.asString(u"Nachname");
}

bool TDatenEingebenF::find(Table &members, const QString &chooser, const QString &text, QString *error)
{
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
        const int id = text.trimmed().toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("„%1“ ist keine gültige Mitgliedsnummer. Gesucht werden kann nur nach einer ganzen Zahl.").arg(text);
            return false;
        }
        return members.locate(field, {Value::integer(id)});
    }
    return members.locate(field, {Value::text(text)});
}

void TDatenEingebenF::onBFindenClicked()
{
    QString error;
    if (!find(m_members, m_searchField->currentText(), m_searchText->text(), &error) && !error.isEmpty())
        m_prompts.error(error);
}

void TDatenEingebenF::onBNeuClicked()
{
    if (!checkPendingInput())
        return;
    m_bSpeichern->setEnabled(true);
    if (!m_members.insert())
        return;
    // the new record's number, date and empty fields, not the last member's
    loadRecord();
    m_paid->clear();
    m_tabs->setCurrentIndex(0);
    m_id->setFocus();
    m_id->selectAll();
}

void TDatenEingebenF::onBSpeichernClicked()
{
    if (!m_members.isEditing())
        return;
    if (m_klasse->hasFocus() || m_klasse->lineEdit()->hasFocus()) {
        m_checking = true;
        checkClass(); // its message does not stop the save
        m_checking = false;
    }
    if (!checkPendingInput())
        return;
    QString error;
    if (m_members.post(&error)) {
        m_bSpeichern->setEnabled(false);
    } else if (!error.isEmpty()) {
        m_prompts.error(error);
    }
}

void TDatenEingebenF::onBLoeschenClicked()
{
    if (m_members.state() == Table::State::Insert) {
        m_members.cancel();
        return;
    }
    if (m_members.isEmpty() || m_members.recNo() < 0)
        return;
    if (m_prompts.confirm(QStringLiteral("Mitglied ") + m_members.asString(u"Vorname") + QLatin1Char(' ')
                          + m_members.asString(u"Nachname") + QStringLiteral(" wirklich löschen?")))
        m_members.deleteRecord();
}

void TDatenEingebenF::onBEmailClicked()
{
    if (!m_prompts.openWithDesktop(QStringLiteral("mailto:") + m_email->text()))
        m_prompts.error(QStringLiteral("Es ist kein E-Mail-Programm eingerichtet."));
}

void TDatenEingebenF::onBBeitragsklassenClicked()
{
    if (openClasses)
        openClasses();
    reloadClasses();
}

void TDatenEingebenF::onBEintragLoeschenClicked()
{
    if (!deletePayments || m_members.isNull(u"ID"))
        return;
    deletePayments(m_members.asInteger(u"ID"));
    m_rules.refreshMemberWindow();
}

void TDatenEingebenF::onBBeitragBuchenClicked()
{
    if (!bookContribution)
        return;
    if (!checkPendingInput())
        return;
    // the contribution window needs a stored member
    QString error;
    if (m_members.isEditing() && !m_members.post(&error)) {
        if (!error.isEmpty())
            m_prompts.error(error);
        return;
    }
    bookContribution(memberEntry(m_members));
    m_rules.refreshMemberWindow();
}

void TDatenEingebenF::done(int result)
{
    if (m_members.isEditing()) {
        switch (m_prompts.question(QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"))) {
        case Prompts::Answer::Cancel:
            return;
        case Prompts::Answer::Yes: {
            if (!checkPendingInput())
                return;
            QString error;
            if (!m_members.post(&error)) {
                if (!error.isEmpty())
                    m_prompts.error(error);
                return; // refused: the window stays open with everything entered
            }
            break;
        }
        case Prompts::Answer::No:
            m_members.cancel();
            break;
        }
    }
    QDialog::done(result);
}

void TDatenEingebenF::setBeitragBuchenEnabled(bool enabled)
{
    m_beitragBuchenWanted = enabled;
    m_bBeitragBuchen->setEnabled(enabled && bookContribution != nullptr);
}

void TDatenEingebenF::setSpeichernEnabled(bool enabled)
{
    m_bSpeichern->setEnabled(enabled);
}

QStringList TDatenEingebenF::offeredAnreden() const
{
    QStringList out;
    for (int i = 0; i < m_anrede->count(); ++i)
        out << m_anrede->itemText(i);
    return out;
}

void TDatenEingebenF::setOfferedAnreden(const QStringList &list)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    const QString text = m_anrede->currentText();
    m_anrede->clear();
    m_anrede->addItems(list);
    m_anrede->setEditText(text);
    m_loading = wasLoading;
}

void TDatenEingebenF::setPaidLines(const QStringList &lines)
{
    m_paid->clear();
    m_paid->addItems(lines);
}

QString TDatenEingebenF::shownClass() const
{
    return m_klasse->currentText();
}

void TDatenEingebenF::setAmountText(const QString &text)
{
    m_amount->setText(text);
}
