/*
 * Edits contribution classes (a name and an amount) in the shared class table through a grid, two
 * navigation buttons and two edits bound by a RecordBinder. Signals from the table for the current
 * row, a view reset and a state change reload the edits and refresh the buttons, so the window
 * follows the table whichever way the record changes. The table is read through Datapacket when
 * the window is built and at each opening that does not come from the window system. It is written
 * back in done. The grid, the navigation buttons and save all pass through checkPendingInput
 * before the record is left or posted.
 */
#include "ui/TBeitragsklassenF.h"

#include "core/Datapacket.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"
#include "ui/RecordBinder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TBeitragsklassenF::TBeitragsklassenF(TDataModule1 &dm, Prompts &prompts, QWidget *parent)
    : QDialog(parent),
      m_dm(dm),
      m_prompts(prompts),
      m_rules(dm, prompts),
      m_binder(new RecordBinder(*dm.classes(), prompts, this))
{
    setObjectName(QStringLiteral("BeitragsklassenF"));
    setWindowTitle(QStringLiteral("Beitragsklassen"));

    Table &t = classes();
    m_grid = new DataGrid(t, {QStringLiteral("Name"), QStringLiteral("Beitrag")},
                          {QStringLiteral("Name"), QStringLiteral("Beitrag")}, QString(), {260, 100}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid may change rows only when the binder accepts what is still typed, the same gate the
    // navigation buttons and save use.
    m_grid->canLeaveRecord = [this]() { return m_binder->checkPendingInput(); };

    // an amount that is not one yet stays in its edit, refuses the save and
    // counts as a change, so that leaving the class tries to save it
    m_binder->appendWhenStarting = true;
    m_binder->invalidInputIsChange = true;
    m_binder->invalidInputIsError = true;
    m_binder->moneyThousands = true;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEditName"));
    m_binder->bind(m_name, QStringLiteral("Name"));
    m_beitrag = new QLineEdit(this);
    m_beitrag->setObjectName(QStringLiteral("DBEditBeitrag"));
    m_binder->bind(m_beitrag, QStringLiteral("Beitrag"), RecordBinder::Kind::Money,
                   QStringLiteral("„%1“ ist kein gültiger Betrag. Bitte einen Betrag wie 12,50 eingeben."));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), m_name);
    fields->addRow(QStringLiteral("Beitrag"), m_beitrag);

    buildNavigator();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_navigator);
    layout->addLayout(fields);
    layout->addLayout(buildButtons());
    resize(460, 400);

    // Every reload of the edits refreshes the buttons, so their enabled state matches the record
    // just shown.
    m_binder->afterLoad = [this](QWidget *) { updateButtons(); };
    connect(&t, &Table::currentChanged, this, [this](int) { showRecord(); });
    connect(&t, &Table::viewReset, this, [this]() { showRecord(); });
    connect(&t, &Table::stateChanged, this, [this]() {
        // post and cancel show the stored record
        if (!classes().isEditing())
            m_binder->load();
        // Runs on every state change, including the start of an edit, which enables Speichern and
        // both navigation buttons.
        updateButtons();
    });

    m_rules.attach();
    load();
}

void TBeitragsklassenF::buildNavigator()
{
    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_prior = new QPushButton(QStringLiteral("◀"), m_navigator);
    m_prior->setObjectName(QStringLiteral("DBNavigator1Prior"));
    m_prior->setToolTip(QStringLiteral("Vorheriger Datensatz"));
    m_next = new QPushButton(QStringLiteral("▶"), m_navigator);
    m_next->setObjectName(QStringLiteral("DBNavigator1Next"));
    m_next->setToolTip(QStringLiteral("Nächster Datensatz"));
    m_prior->setAutoDefault(false);
    m_next->setAutoDefault(false);
    auto *navLayout = new QHBoxLayout(m_navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(m_prior);
    navLayout->addWidget(m_next);
    navLayout->addStretch();
    connect(m_prior, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            classes().prior();
    });
    connect(m_next, &QPushButton::clicked, this, [this]() {
        if (m_binder->checkPendingInput())
            classes().next();
    });
}

QHBoxLayout *TBeitragsklassenF::buildButtons()
{
    m_neu = new QPushButton(QStringLiteral("NEU"), this);
    m_neu->setObjectName(QStringLiteral("BNeu"));
    m_speichern = new QPushButton(QStringLiteral("Speichern"), this);
    m_speichern->setObjectName(QStringLiteral("BSpeichern"));
    m_speichern->setEnabled(false);
    m_speichern->setDefault(true); // Enter in an edit saves
    m_loeschen = new QPushButton(QStringLiteral("Löschen"), this);
    m_loeschen->setObjectName(QStringLiteral("BLoeschen"));
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("Hilfe"), QStringLiteral("Hile aufrufen"));
    // Speichern is left out so it stays the default button; the others never take over Enter when
    // they have focus.
    for (QPushButton *b : {m_neu, m_loeschen, schliessen})
        b->setAutoDefault(false);
    connect(m_neu, &QPushButton::clicked, this, &TBeitragsklassenF::onBNeuClicked);
    connect(m_speichern, &QPushButton::clicked, this, &TBeitragsklassenF::onBSpeichernClicked);
    connect(m_loeschen, &QPushButton::clicked, this, &TBeitragsklassenF::onBLoeschenClicked);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_neu);
    buttons->addWidget(m_speichern);
    buttons->addWidget(m_loeschen);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(schliessen);
    return buttons;
}

TBeitragsklassenF::~TBeitragsklassenF() = default;

Table &TBeitragsklassenF::classes() const
{
    return *m_dm.classes();
}

void TBeitragsklassenF::load()
{
    QString error;
    // A failed read is reported, but the edits and buttons are still set from whatever the table
    // holds.
    if (!Datapacket::load(classes(), &error))
        m_prompts.error(error);
    showRecord();
    updateButtons();
}

void TBeitragsklassenF::showEvent(QShowEvent *event)
{
    // every opening starts from the stored classes
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void TBeitragsklassenF::showRecord()
{
    if (!classes().isEditing())
        m_binder->load();
}

void TBeitragsklassenF::updateButtons()
{
    const Table &t = classes();
    m_speichern->setEnabled(t.isEditing());
    const int pos = t.recNo();
    // Example: three records with recNo 2 enable only ◀, and recNo -1 disables both. While
    // editing, both stay enabled.
    m_prior->setEnabled(pos > 0 || t.isEditing());
    m_next->setEnabled((pos >= 0 && pos + 1 < t.recordCount()) || t.isEditing());
}

bool TBeitragsklassenF::hasChanges() const
{
    const Table &t = classes();
    // A change counts only while editing: either the record buffer differs, or an edit holds text
    // the binder could not take.
    return t.isEditing() && (t.bufferChanged() || m_binder->hasInvalidInput());
}

bool TBeitragsklassenF::save()
{
    Table &t = classes();
    // With nothing being edited there is nothing to post, and done treats this as a successful
    // save.
    if (!t.isEditing())
        return true;
    if (!m_binder->checkPendingInput())
        return false;
    // Speichern is disabled during the post; updateButtons enables it again if the table is still
    // editing after a failed post.
    m_speichern->setEnabled(false);
    QString error;
    const bool ok = t.post(&error);
    // A failed post with an empty error text shows nothing.
    if (!ok && !error.isEmpty())
        m_prompts.error(error);
    updateButtons();
    return ok;
}

void TBeitragsklassenF::onBNeuClicked()
{
    // If append fails, the edits keep their contents and only the buttons are refreshed.
    if (classes().append()) {
        m_binder->load();
        m_name->setFocus();
    }
    updateButtons();
}

void TBeitragsklassenF::onBSpeichernClicked()
{
    save();
}

void TBeitragsklassenF::onBLoeschenClicked()
{
    Table &t = classes();
    const bool unsavedNew = t.state() == Table::State::Insert;
    // With no stored record, or none current, nothing happens unless an unsaved new record is
    // open.
    if (!unsavedNew && (t.isEmpty() || t.recNo() < 0))
        return;
    if (!m_prompts.confirm(QStringLiteral("Möchten Sie diese Beitragsklasse wirklich löschen?")))
        return;
    if (unsavedNew)
        t.cancel();
    else
        t.deleteRecord();
    // The edits then show whichever record is current afterwards.
    m_binder->load();
}

void TBeitragsklassenF::done(int result)
{
    Table &t = classes();
    // mayClose receives whether there is a change and a callback that saves it; false keeps the
    // dialog open.
    if (!m_binder->mayClose(hasChanges(), [this]() { return save(); }))
        return;
    t.cancel(); // a new record nobody typed into
    QString error;
    // A failed write is reported, but the dialog still closes.
    if (!Datapacket::save(t, &error))
        m_prompts.error(error);
    QDialog::done(result);
}
