#include "ui/TBeitragsklassenF.h"

#include "core/Datapacket.h"
#include "core/Money.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TBeitragsklassenF::TBeitragsklassenF(TDataModule1 &dm, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompts(prompts), m_rules(dm, prompts)
{
    setObjectName(QStringLiteral("BeitragsklassenF"));
    setWindowTitle(QStringLiteral("Beitragsklassen"));

    Table &t = classes();
    m_grid = new DataGrid(t, {QStringLiteral("Name"), QStringLiteral("Beitrag")},
                          {QStringLiteral("Name"), QStringLiteral("Beitrag")}, QString(), {260, 100}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEditName"));
    m_name->setMaxLength(50);
    m_beitrag = new QLineEdit(this);
    m_beitrag->setObjectName(QStringLiteral("DBEditBeitrag"));
    connect(m_name, &QLineEdit::textEdited, this, &TBeitragsklassenF::onNameEdited);
    connect(m_beitrag, &QLineEdit::textEdited, this, &TBeitragsklassenF::onBeitragEdited);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), m_name);
    fields->addRow(QStringLiteral("Beitrag"), m_beitrag);

    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_prior = new QPushButton(QStringLiteral("◀"), navigator);
    m_prior->setObjectName(QStringLiteral("DBNavigator1Prior"));
    m_prior->setToolTip(QStringLiteral("Vorheriger Datensatz"));
    m_next = new QPushButton(QStringLiteral("▶"), navigator);
    m_next->setObjectName(QStringLiteral("DBNavigator1Next"));
    m_next->setToolTip(QStringLiteral("Nächster Datensatz"));
    auto *navLayout = new QHBoxLayout(navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(m_prior);
    navLayout->addWidget(m_next);
    navLayout->addStretch();
    connect(m_prior, &QPushButton::clicked, this, [this]() { classes().prior(); });
    connect(m_next, &QPushButton::clicked, this, [this]() { classes().next(); });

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
    auto *help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("BHilfe"));
    help->setToolTip(QStringLiteral("Hile aufrufen"));
    for (QPushButton *b : {m_neu, m_loeschen, schliessen, help, m_prior, m_next})
        b->setAutoDefault(false);
    connect(m_neu, &QPushButton::clicked, this, &TBeitragsklassenF::onBNeuClicked);
    connect(m_speichern, &QPushButton::clicked, this, &TBeitragsklassenF::onBSpeichernClicked);
    connect(m_loeschen, &QPushButton::clicked, this, &TBeitragsklassenF::onBLoeschenClicked);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this]() { openManual(m_prompts); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_neu);
    buttons->addWidget(m_speichern);
    buttons->addWidget(m_loeschen);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(schliessen);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(navigator);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(460, 400);

    connect(&t, &Table::currentChanged, this, [this](int) { showRecord(); });
    connect(&t, &Table::viewReset, this, [this]() { showRecord(); });
    connect(&t, &Table::stateChanged, this, [this]() {
        // a new record shows empty edits; post and cancel show the stored record
        if (classes().state() != Table::State::Edit)
            showRecord(true);
        updateButtons();
    });

    m_rules.canSave = [this]() { return amountAcceptable(); };
    m_rules.attach();
    load();
}

TBeitragsklassenF::~TBeitragsklassenF() = default;

Table &TBeitragsklassenF::classes() const
{
    return *m_dm.DataSetBeitragsklassen;
}

void TBeitragsklassenF::load()
{
    QString error;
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

void TBeitragsklassenF::showRecord(bool force)
{
    const Table &t = classes();
    if (t.isEditing() && !force)
        return;
    m_amountInvalid = false;
    m_name->setText(t.asString(u"Name"));
    const Value amount = t.value(u"Beitrag");
    m_beitrag->setText(amount.isNull() ? QString() : Money::formatPlain(amount.toMoney()));
    updateButtons();
}

void TBeitragsklassenF::updateButtons()
{
    const Table &t = classes();
    m_speichern->setEnabled(t.isEditing());
    const int pos = t.recNo();
    m_prior->setEnabled(pos > 0 || t.isEditing());
    m_next->setEnabled((pos >= 0 && pos + 1 < t.recordCount()) || t.isEditing());
}

bool TBeitragsklassenF::beginChange()
{
    Table &t = classes();
    if (t.isEditing())
        return true;
    // typing into an empty list starts its first class
    const bool started = t.isEmpty() ? t.append() : t.edit();
    if (!started)
        showRecord();
    return started;
}

void TBeitragsklassenF::onNameEdited(const QString &text)
{
    if (!beginChange())
        return;
    classes().setString(u"Name", text);
}

void TBeitragsklassenF::onBeitragEdited(const QString &text)
{
    if (!beginChange())
        return;
    Table &t = classes();
    qint64 amount = 0;
    if (text.trimmed().isEmpty()) {
        t.clearField(u"Beitrag");
        m_amountInvalid = false;
    } else if (Money::parseGerman(text, &amount)) {
        t.setMoney(u"Beitrag", amount);
        m_amountInvalid = false;
    } else {
        // Kept in the edit until it is corrected: the record refuses to be
        // saved, and counts as changed so that leaving it tries to save
        // (and is refused) instead of dropping what was typed.
        m_amountInvalid = true;
        t.setValue(u"Beitrag", t.value(u"Beitrag"));
    }
}

bool TBeitragsklassenF::amountAcceptable()
{
    if (!m_amountInvalid)
        return true;
    m_prompts.error(QStringLiteral("„%1“ ist kein gültiger Betrag. Bitte einen Betrag wie 12,50 eingeben.")
                        .arg(m_beitrag->text().trimmed()));
    m_beitrag->setFocus();
    return false;
}

bool TBeitragsklassenF::hasChanges() const
{
    const Table &t = classes();
    return t.isEditing() && (t.bufferChanged() || m_amountInvalid);
}

bool TBeitragsklassenF::save()
{
    Table &t = classes();
    if (!t.isEditing())
        return true;
    m_speichern->setEnabled(false);
    QString error;
    const bool ok = t.post(&error);
    if (!ok && !error.isEmpty())
        m_prompts.error(error);
    updateButtons();
    return ok;
}

void TBeitragsklassenF::onBNeuClicked()
{
    if (classes().append())
        m_name->setFocus();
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
    if (!unsavedNew && (t.isEmpty() || t.recNo() < 0))
        return;
    if (!m_prompts.confirm(QStringLiteral("Möchten Sie diese Beitragsklasse wirklich löschen?")))
        return;
    if (unsavedNew)
        t.cancel();
    else
        t.deleteRecord();
    showRecord();
}

void TBeitragsklassenF::done(int result)
{
    Table &t = classes();
    if (hasChanges()) {
        switch (m_prompts.question(QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"))) {
        case Prompts::Answer::Cancel:
            return;
        case Prompts::Answer::Yes:
            if (!save())
                return;
            break;
        case Prompts::Answer::No:
            t.cancel();
            break;
        }
    } else {
        t.cancel(); // a new record nobody typed into
    }
    QString error;
    if (!Datapacket::save(t, &error))
        m_prompts.error(error);
    QDialog::done(result);
}
