/*
 * Builds the leavers window: a period group with from and to date edits and three radio buttons
 * for the current month, quarter or year, the action buttons, and a member grid on the shared
 * member table. Every action goes through run, which calls one step of the
 * MemberSelection::Leavers object and then copies its von and bis dates back into the edits. The
 * edits therefore show the period the selection last used. Showing the window refreshes the grid's
 * columns and checks the year button. Closing it in any way passes through done, which calls the
 * selection's onClose.
 */
#include "ui/TAustritteF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/SelectionControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TAustritteF::TAustritteF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_columns(columns), m_prompts(prompts), m_sel(*dm.ClientDataSet1)
{
    setObjectName(QStringLiteral("AustritteF"));
    setWindowTitle(QStringLiteral("Austritte anzeigen"));
    auto *group = new QGroupBox(QStringLiteral("Austrittsdatum"), this);
    group->setObjectName(QStringLiteral("GBAustrittsdatum"));
    m_von = SelectionControls::dateEdit(group, "DTPVon");
    m_bis = SelectionControls::dateEdit(group, "DTPBis");
    auto *monat = new QRadioButton(QStringLiteral("aktuellen Monat"), group);
    monat->setObjectName(QStringLiteral("RBMonat"));
    auto *quartal = new QRadioButton(QStringLiteral("aktuelles Quartal"), group);
    quartal->setObjectName(QStringLiteral("RBQuartal"));
    m_jahr = new QRadioButton(QStringLiteral("aktuelles Jahr"), group);
    m_jahr->setObjectName(QStringLiteral("RBJahr"));
    m_jahr->setChecked(true);
    // Each radio button runs its own step without handing over the dates in the edits; run then
    // shows the dates the step left.
    connect(monat, &QRadioButton::clicked, this, [this]() { run(&MemberSelection::Leavers::aktuellenMonat); });
    connect(quartal, &QRadioButton::clicked, this, [this]() { run(&MemberSelection::Leavers::aktuellesQuartal); });
    connect(m_jahr, &QRadioButton::clicked, this, [this]() { run(&MemberSelection::Leavers::aktuellesJahr); });
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("Von: "), group), 0, 0);
    groupLayout->addWidget(m_von, 0, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("Bis:"), group), 1, 0);
    groupLayout->addWidget(m_bis, 1, 1);
    groupLayout->addWidget(monat, 0, 2);
    groupLayout->addWidget(quartal, 1, 2);
    groupLayout->addWidget(m_jahr, 2, 2);

    m_grid = SelectionControls::memberGrid(*dm.ClientDataSet1, columns, QStringLiteral("BreiteAustritte"), this);
    // Activating a grid record does nothing until the owner sets openMember.
    connect(m_grid, &DataGrid::recordActivated, this, [this]() {
        if (openMember)
            openMember();
    });
    auto *anzeigen = new QPushButton(QStringLiteral("Anzeigen"), this);
    anzeigen->setObjectName(QStringLiteral("BAnzeigen"));
    m_bPrint = new QPushButton(QStringLiteral("Drucken"), this);
    m_bPrint->setObjectName(QStringLiteral("BDrucken"));
    m_bPrint->setEnabled(false);
    // With autoDefault off, pressing Enter in a date edit presses neither of these buttons.
    for (QPushButton *b : {anzeigen, m_bPrint})
        b->setAutoDefault(false);
    // Only Anzeigen copies the typed dates into the selection before its step runs.
    connect(anzeigen, &QPushButton::clicked, this, [this]() {
        m_sel.von = m_von->date();
        m_sel.bis = m_bis->date();
        run(&MemberSelection::Leavers::Anzeigen);
    });
    connect(m_bPrint, &QPushButton::clicked, this, [this]() {
        if (m_print)
            m_print();
    });
    auto *top = new QHBoxLayout;
    top->addWidget(group);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(anzeigen);
    buttons->addWidget(m_bPrint);
    buttons->addStretch();
    top->addLayout(buttons);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(760, 480);
}

// Passing an empty function disables Drucken again.
void TAustritteF::setPrint(std::function<void()> f)
{
    m_print = std::move(f);
    m_bPrint->setEnabled(bool(m_print));
}

void TAustritteF::run(bool (MemberSelection::Leavers::*step)(QString *))
{
    QString error;
    // A failing step with an empty message shows nothing. The dates are written back whether the
    // step succeeded or not.
    if (!(m_sel.*step)(&error) && !error.isEmpty())
        m_prompts.error(error);
    m_von->setDate(m_sel.von);
    m_bis->setDate(m_sel.bis);
}

void TAustritteF::showEvent(QShowEvent *event)
{
    SelectionControls::refreshGrid(m_grid, m_columns);
    // Each showing starts with the year checked, whatever was chosen when the window last closed.
    m_jahr->setChecked(true);
    run(&MemberSelection::Leavers::onShow);
    QDialog::showEvent(event);
}

// onClose runs before QDialog::done, while the window still exists. accept, reject and closing the
// window all come through here.
void TAustritteF::done(int result)
{
    m_sel.onClose();
    QDialog::done(result);
}
