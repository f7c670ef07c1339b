/*
 * Builds the mass-deletion window from condition rows, an exit-date checkbox with a from/to range
 * and period buttons, a member grid, and the Anzeigen and Löschen buttons. Every user action goes
 * through run(). It copies the controls into the MassDeletion selection, calls one of its steps
 * through a member pointer, shows any non-empty error, and writes the step's von and bis back into
 * the date edits. m_filling guards that write-back so the dateChanged handlers do not start
 * another Anzeigen. showEvent refreshes the grid and condition choices before the onShow step, and
 * done() lets the selection close before the dialog ends.
 */
#include "ui/TSammelloeschenF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The selection is built from dm and columns here; dm itself is not kept, and is reached again
// only for the grid's dataset below.
TSammelloeschenF::TSammelloeschenF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_columns(columns), m_prompts(prompts), m_sel(dm, columns)
{
    setObjectName(QStringLiteral("SammelloeschenF"));
    setWindowTitle(QStringLiteral("Sammellöschen"));
    auto *conditions = new QGridLayout;
    // The condition rows fill the grid layout from row 0 and are owned by m_rows through the
    // unique_ptr.
    m_rows = std::make_unique<SelectionControls::ConditionRows>(this, conditions, 0);

    m_austrittsdatum = new QCheckBox(QStringLiteral("Austrittsdatum"), this);
    m_austrittsdatum->setObjectName(QStringLiteral("CBAustrittsdatum"));
    // The checkbox starts from the selection's own flag, so the dialog first shows what m_sel
    // already holds.
    m_austrittsdatum->setChecked(m_sel.austrittsdatum);
    m_dateGroup = new QGroupBox(this);
    m_dateGroup->setObjectName(QStringLiteral("GBDatum"));
    m_von = SelectionControls::dateEdit(m_dateGroup, "DTPVon");
    m_bis = SelectionControls::dateEdit(m_dateGroup, "DTPBis");
    // Each period button is tied to a MassDeletion step through a member-function pointer with the
    // signature run() accepts; table order sets the button rows 0 to 3.
    const struct
    {
        const char *text, *name;
        bool (MemberSelection::MassDeletion::*step)(QString *);
    } periods[] = {
        {"aktuellen Monat", "RBMonat", &MemberSelection::MassDeletion::aktuellenMonat},
        {"aktuelles Quartal", "RBQuartal", &MemberSelection::MassDeletion::aktuellesQuartal},
        {"aktuelles Jahr", "RBJahr", &MemberSelection::MassDeletion::aktuellesJahr},
        {"alle Daten", "RBAlle", &MemberSelection::MassDeletion::alleDaten},
    };
    auto *dateLayout = new QGridLayout(m_dateGroup);
    dateLayout->addWidget(new QLabel(QStringLiteral("Von: "), m_dateGroup), 0, 0);
    dateLayout->addWidget(m_von, 0, 1);
    dateLayout->addWidget(new QLabel(QStringLiteral("Bis:"), m_dateGroup), 1, 0);
    dateLayout->addWidget(m_bis, 1, 1);
    int row = 0;
    for (const auto &p : periods) {
        auto *r = new QRadioButton(QString::fromUtf8(p.text), m_dateGroup);
        r->setObjectName(QString::fromLatin1(p.name));
        // All four buttons share m_dateGroup as parent, so Qt's auto-exclusivity keeps exactly one
        // of them checked after any click.
        r->setChecked(row == 3); // "alle Daten"
        // The pointer is copied into the lambda because p refers into the local table, which no
        // longer exists once the constructor returns.
        const auto step = p.step;
        connect(r, &QRadioButton::clicked, this, [this, step]() { run(step); });
        dateLayout->addWidget(r, row++, 2);
    }
    // The date group is enabled only while the checkbox is ticked; toggled fires only on change,
    // so showEvent sets the starting state.
    connect(m_austrittsdatum, &QCheckBox::toggled, m_dateGroup, &QWidget::setEnabled);
    for (QDateEdit *d : {m_von, m_bis}) {
        connect(d, &QDateEdit::dateChanged, this, [this]() {
            // m_filling is true while run() writes von and bis back, so that write does not
            // trigger a second Anzeigen; only the user's own edits do.
            if (!m_filling)
                run(&MemberSelection::MassDeletion::Anzeigen);
        });
    }

    m_grid = SelectionControls::memberGrid(*dm.ClientDataSet1, columns, QStringLiteral("BreiteSammelloeschen"), this);
    // Activating a record opens the member window only when the owner has set openMember;
    // otherwise it does nothing.
    connect(m_grid, &DataGrid::recordActivated, this, [this]() {
        if (openMember)
            openMember();
    });
    auto *anzeigen = new QPushButton(QStringLiteral("Anzeigen"), this);
    anzeigen->setObjectName(QStringLiteral("BAnzeigen"));
    anzeigen->setDefault(true); // Enter shows the list
    m_bLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    m_bLoeschen->setObjectName(QStringLiteral("BLoeschen"));
    // Löschen is kept from becoming the auto default, so pressing Enter in the dialog can only
    // show the list and never delete.
    m_bLoeschen->setAutoDefault(false);
    connect(anzeigen, &QPushButton::clicked, this, [this]() { run(&MemberSelection::MassDeletion::Anzeigen); });
    connect(m_bLoeschen, &QPushButton::clicked, this, &TSammelloeschenF::onLoeschen);

    auto *top = new QHBoxLayout;
    top->addLayout(conditions);
    auto *dates = new QVBoxLayout;
    dates->addWidget(m_austrittsdatum);
    dates->addWidget(m_dateGroup);
    top->addLayout(dates);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(anzeigen);
    buttons->addWidget(m_bLoeschen);
    buttons->addStretch();
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(860, 520);
}

TSammelloeschenF::~TSammelloeschenF() = default;

void TSammelloeschenF::readControls()
{
    // Copies every control into m_sel; run() and the deletion both call this first, so each step
    // works on what the screen currently shows.
    m_rows->read(m_sel.rows);
    m_sel.austrittsdatum = m_austrittsdatum->isChecked();
    m_sel.von = m_von->date();
    m_sel.bis = m_bis->date();
}

void TSammelloeschenF::run(bool (MemberSelection::MassDeletion::*step)(QString *))
{
    readControls();
    QString error;
    // A step that returns false with an empty message fails silently; a prompt appears only when
    // the step supplies text.
    if (!(m_sel.*step)(&error) && !error.isEmpty())
        m_prompts.error(error);
    // The step may have set von and bis itself, so they are written back to the edits under
    // m_filling to keep dateChanged from re-running Anzeigen.
    m_filling = true;
    m_von->setDate(m_sel.von);
    m_bis->setDate(m_sel.bis);
    m_filling = false;
}

void TSammelloeschenF::showEvent(QShowEvent *event)
{
    // Grid and condition choices are refreshed on every show, before onShow runs, so the step
    // reads rows filled with current choices.
    SelectionControls::refreshGrid(m_grid, m_columns);
    m_rows->refill(m_sel.conditionChoices());
    // toggled is not emitted for the initial state, so the enabled state of the date group is
    // synced here on each show.
    m_dateGroup->setEnabled(m_austrittsdatum->isChecked());
    run(&MemberSelection::MassDeletion::onShow);
    QDialog::showEvent(event);
}

void TSammelloeschenF::onLoeschen()
{
    readControls();
    // the list stays still while the question is open and while it is deleted
    setEnabled(false);
    // Loeschen receives the prompts to ask its question; the whole dialog stays disabled until it
    // returns.
    m_sel.Loeschen(m_prompts);
    setEnabled(true);
}

void TSammelloeschenF::done(int result)
{
    // The selection's onClose runs before the dialog finishes, whether it ends by accept, reject
    // or closing the window.
    m_sel.onClose();
    QDialog::done(result);
}
