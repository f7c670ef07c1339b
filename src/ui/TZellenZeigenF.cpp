/*
 * Chooses which member columns are shown and names the four free fields. showEvent loads the
 * labels from the settings and copies the column mask into m_working each time the dialog appears,
 * so edits from a cancelled round are gone. The arrow buttons move the selected titles by changing
 * m_working through ColumnMask and rebuilding both lists from it. done writes the mask back only
 * on OK, but stores the labels in one settings batch and passes them to MemberColumns on OK and on
 * cancel alike.
 */
#include "ui/TZellenZeigenF.h"

#include "core/ColumnMask.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "ui/Manual.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TZellenZeigenF::TZellenZeigenF(SettingsStore &settings, MemberColumns &columns, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_columns(columns), m_prompts(prompts)
{
    setObjectName(QStringLiteral("ZellenZeigenF"));
    setWindowTitle(QStringLiteral("Anzuzeigende Spalten"));

    auto *heading = new QLabel(QStringLiteral("Mitgliedertabelle"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_shown = new QListWidget(this);
    m_shown->setObjectName(QStringLiteral("LBAngezeigt"));
    m_rest = new QListWidget(this);
    m_rest->setObjectName(QStringLiteral("LBRestlich"));
    // Several titles can be moved in one click.
    for (QListWidget *l : {m_shown, m_rest})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *toLeft = new QPushButton(QStringLiteral("<<"), this);
    toLeft->setObjectName(QStringLiteral("BLinks"));
    toLeft->setToolTip(QStringLiteral("Markierte Spalten anzeigen"));
    auto *toRight = new QPushButton(QStringLiteral(">>"), this);
    toRight->setObjectName(QStringLiteral("BRechts"));
    toRight->setToolTip(QStringLiteral("Markierte Spalten ausblenden"));
    connect(toLeft, &QPushButton::clicked, this, &TZellenZeigenF::onBLinksClicked);
    connect(toRight, &QPushButton::clicked, this, &TZellenZeigenF::onBRechtsClicked);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("angezeigte Spalten"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("restliche Spalten"), this), 0, 2);
    lists->addWidget(m_shown, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(toLeft);
    moves->addWidget(toRight);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_rest, 1, 2);

    auto *names = new QGroupBox(QStringLiteral("Feldnamen"), this);
    auto *namesLayout = new QGridLayout(names);
    // Edit n shows setting n + 1, so the fields are numbered 1 to 4 in the settings.
    for (int n = 0; n < 4; ++n) {
        m_labels[n] = new QLineEdit(names);
        m_labels[n]->setObjectName(QStringLiteral("ESonstiges%1").arg(n + 1));
        m_labels[n]->setMaxLength(50);
        namesLayout->addWidget(new QLabel(QStringLiteral("Sonstiges %1").arg(n + 1), names), n, 0);
        namesLayout->addWidget(m_labels[n], n, 1);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BAbbrechen"));
    QPushButton *help = helpButton(m_prompts, this, QStringLiteral("Hilfe"), QString());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(lists);
    layout->addWidget(names);
    layout->addLayout(buttons);
    resize(520, 520);
}

void TZellenZeigenF::showEvent(QShowEvent *event)
{
    for (int n = 0; n < 4; ++n)
        m_labels[n]->setText(m_settings.s(n + 1));
    // A working copy; m_columns is unchanged until done() accepts.
    m_working = m_columns.mask();
    fillLists();
    QDialog::showEvent(event);
}

void TZellenZeigenF::fillLists()
{
    // Both lists are rebuilt from the mask alone, so a title is never in both or in neither.
    m_shown->clear();
    m_rest->clear();
    m_shown->addItems(ColumnMask::visibleTitles(m_working, m_columns.titles()));
    m_rest->addItems(ColumnMask::hiddenTitles(m_working, m_columns.titles()));
}

// Titles stand for columns here; show and hide map them back through m_columns.titles().
static QStringList selectedTexts(const QListWidget *list)
{
    QStringList out;
    for (const QListWidgetItem *item : list->selectedItems())
        out << item->text();
    return out;
}

void TZellenZeigenF::onBLinksClicked()
{
    // Only titles selected in the right list become visible, and titles selected on the left are
    // ignored.
    m_working = ColumnMask::show(m_working, selectedTexts(m_rest), m_columns.titles());
    fillLists();
}

void TZellenZeigenF::onBRechtsClicked()
{
    m_working = ColumnMask::hide(m_working, selectedTexts(m_shown), m_columns.titles());
    fillLists();
}

void TZellenZeigenF::done(int result)
{
    if (result == QDialog::Accepted)
        m_columns.setMask(m_working);
    // the labels are taken either way
    m_settings.beginBatch();
    // All four are written in one batch, so a failure is reported once.
    for (int n = 0; n < 4; ++n)
        m_settings.setS(n + 1, m_labels[n]->text());
    // A failed save is reported, yet the dialog still closes and the columns still take the
    // labels.
    if (!m_settings.endBatch())
        m_prompts.error(m_settings.lastError());
    // The labels reach the columns from the settings after the batch, even if saving failed.
    m_columns.SonstigesFelderSetzen(m_settings);
    QDialog::done(result);
}
