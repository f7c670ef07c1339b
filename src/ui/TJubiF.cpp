/*
 * Shows members with a birthday in a chosen period or an anniversary this year, through a
 * MemberSelection::Birthdays that works on the same member data set as the grid below. Picking a
 * period or reference, pressing "Anzeigen", or releasing the mouse on the free area of the
 * anniversary group calls onAnzeigen. onAnzeigen copies the whole state of the controls into m_sel
 * and asks it to show the list. showEvent refreshes the grid and then calls m_sel.onShow, and done
 * calls m_sel.onClose before the dialog closes. Opening a member and printing are callbacks set
 * from outside, and each does nothing while unset.
 */
#include "ui/TJubiF.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/TDataModule1.h"
#include "ui/DataGrid.h"
#include "ui/Manual.h"
#include "ui/SelectionControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// m_sel is built over dm.ClientDataSet1, the same data set the grid is made on further down.
TJubiF::TJubiF(TDataModule1 &dm, MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_columns(columns), m_prompts(prompts), m_sel(*dm.ClientDataSet1)
{
    setObjectName(QStringLiteral("JubiF"));
    setWindowTitle(QStringLiteral("Geburtstage und Jubiläen anzeigen"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));

    auto *birthdays = new QWidget(m_tabs);
    m_heute = new QRadioButton(QStringLiteral("heute"), birthdays);
    m_heute->setObjectName(QStringLiteral("RBHeute"));
    m_monat = new QRadioButton(QStringLiteral("diesen Monat"), birthdays);
    m_monat->setObjectName(QStringLiteral("RBMonat"));
    m_quartal = new QRadioButton(QStringLiteral("dieses Quartal"), birthdays);
    m_quartal->setObjectName(QStringLiteral("RBQuartal"));
    auto *when = new QButtonGroup(birthdays);
    auto *birthdayLayout = new QVBoxLayout(birthdays);
    birthdayLayout->addWidget(new QLabel(QStringLiteral("Alle Mitglieder anzeigen, die..."), birthdays));
    // Each period button joins the exclusive group and also triggers onAnzeigen on click, so
    // choosing a period shows the list at once.
    for (QRadioButton *r : {m_heute, m_monat, m_quartal}) {
        when->addButton(r);
        birthdayLayout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TJubiF::onAnzeigen);
    }
    birthdayLayout->addWidget(new QLabel(QStringLiteral("Geburtstag haben."), birthdays));
    birthdayLayout->addStretch();
    m_tabs->addTab(birthdays, QStringLiteral("Geburtstage"));

    auto *anniversaries = new QWidget(m_tabs);
    m_boxGroup = new QGroupBox(anniversaries);
    m_boxGroup->setObjectName(QStringLiteral("GBJubilaeen"));
    auto *boxLayout = new QGridLayout(m_boxGroup);
    // The boxes are filled five to a column: row i % 5, column i / 5, so i = 7 lands in row 2,
    // column 1. Their ticks start from m_sel.ticked, so the boxes a previous run left in m_sel
    // show up again.
    for (int i = 0; i < MemberSelection::Birthdays::kAnniversaries; ++i) {
        const int years = MemberSelection::Birthdays::years(i);
        auto *box = new QCheckBox(QStringLiteral("%1-jährige Jubiläum").arg(years), m_boxGroup);
        box->setObjectName(QStringLiteral("CB%1").arg(years));
        box->setChecked(m_sel.ticked[size_t(i)]);
        boxLayout->addWidget(box, i % 5, i / 5);
        m_boxes[size_t(i)] = box;
    }
    // a click on the free area of the group shows the list
    m_boxGroup->installEventFilter(this);
    auto *reference = new QGroupBox(anniversaries);
    reference->setObjectName(QStringLiteral("RGBezug"));
    m_eintritt = new QRadioButton(QStringLiteral("Eintritt"), reference);
    m_eintritt->setObjectName(QStringLiteral("RBEintritt"));
    m_geburtstag = new QRadioButton(QStringLiteral("Geburtstag"), reference);
    m_geburtstag->setObjectName(QStringLiteral("RBGeburtstag"));
    auto *referenceLayout = new QVBoxLayout(reference);
    // These two buttons share no QButtonGroup; they exclude each other only because they are
    // sibling radio buttons in the same group box.
    for (QRadioButton *r : {m_eintritt, m_geburtstag}) {
        referenceLayout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TJubiF::onAnzeigen);
    }
    auto *anniversaryLayout = new QVBoxLayout(anniversaries);
    anniversaryLayout->addWidget(
        new QLabel(QStringLiteral("Alle Mitglieder anzeigen, die dieses Jahr ..."), anniversaries));
    auto *row = new QHBoxLayout;
    // Stretch factor 1 gives the check-box group the width the row has left over.
    row->addWidget(m_boxGroup, 1);
    row->addWidget(reference);
    anniversaryLayout->addLayout(row);
    m_tabs->addTab(anniversaries, QStringLiteral("Jubiläen"));

    m_grid = SelectionControls::memberGrid(*dm.ClientDataSet1, columns, QStringLiteral("BreiteJubi"), this);
    // Activating a record only calls openMember, which stays a no-op until the owner sets it.
    connect(m_grid, &DataGrid::recordActivated, this, [this]() {
        if (openMember)
            openMember();
    });

    auto *anzeigen = new QPushButton(QStringLiteral("Anzeigen"), this);
    anzeigen->setObjectName(QStringLiteral("BAnzeigen"));
    m_bPrint = new QPushButton(QStringLiteral("Drucken"), this);
    m_bPrint->setObjectName(QStringLiteral("BDrucken"));
    // Disabled until setPrint hands over a callback.
    m_bPrint->setEnabled(false);
    // Without auto-default, Return in the dialog does not press either button.
    for (QPushButton *b : {anzeigen, m_bPrint})
        b->setAutoDefault(false);
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("?"), QStringLiteral("Hile aufrufen"));
    connect(anzeigen, &QPushButton::clicked, this, &TJubiF::onAnzeigen);
    connect(m_bPrint, &QPushButton::clicked, this, [this]() {
        if (m_print)
            m_print();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(anzeigen);
    buttons->addWidget(m_bPrint);
    buttons->addStretch();
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    resize(800, 560);
}

void TJubiF::setPrint(std::function<void()> f)
{
    m_print = std::move(f);
    // The button follows whether the callback is empty, so passing an empty function disables it
    // again.
    m_bPrint->setEnabled(bool(m_print));
}

void TJubiF::showEvent(QShowEvent *event)
{
    // The grid takes the current column settings before the selection starts working on the data
    // set.
    SelectionControls::refreshGrid(m_grid, m_columns);
    m_sel.onShow();
    QDialog::showEvent(event);
}

bool TJubiF::eventFilter(QObject *watched, QEvent *event)
{
    // Only releases the group box itself receives count. A click on a check box is handled by that
    // box, so ticking a year does not run the list by itself. The event is passed on, not
    // swallowed.
    if (watched == m_boxGroup && event->type() == QEvent::MouseButtonRelease)
        onAnzeigen();
    return QDialog::eventFilter(watched, event);
}

void TJubiF::onAnzeigen()
{
    using B = MemberSelection::Birthdays;
    // Tab 0 is the birthday page; any other index is taken as the anniversary page.
    m_sel.tab = m_tabs->currentIndex() == 0 ? B::Tab::Geburtstage : B::Tab::Jubilaeen;
    // None when no period button is checked, as at first opening, where none is preset.
    m_sel.when = m_heute->isChecked() ? B::When::Heute
        : m_monat->isChecked()        ? B::When::DiesenMonat
        : m_quartal->isChecked()      ? B::When::DiesesQuartal
                                      : B::When::None;
    // All ticks are written back, so m_sel holds them for the next opening's check boxes.
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_sel.ticked[i] = m_boxes[i]->isChecked();
    m_sel.reference = m_eintritt->isChecked() ? B::Reference::Eintritt
        : m_geburtstag->isChecked()           ? B::Reference::Geburtstag
                                              : B::Reference::None;
    QString error;
    // A failure without a message stays silent; only a non-empty error is shown.
    if (!m_sel.Anzeigen(&error) && !error.isEmpty())
        m_prompts.error(error);
}

void TJubiF::done(int result)
{
    // done serves accept, reject and closing alike, so the selection is always ended before the
    // base class closes the dialog.
    m_sel.onClose();
    QDialog::done(result);
}
