/*
 * Shows the three booking-account lists of BookingAccounts (income, expense, stock) as three grid
 * columns, each with a list, a delete button, an edit and an add button. Each column is reread
 * from the settings store every time the window is shown and after each add or delete, so the list
 * shows what BookingAccounts::load returns after each change. Adding and deleting go straight
 * through BookingAccounts to the store. Refusals and errors are reported through Prompts.
 */
#include "ui/TBuchungskontenF.h"

#include "core/Prompts.h"
#include "core/SettingsStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TBuchungskontenF::TBuchungskontenF(SettingsStore &settings, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_prompts(prompts)
{
    using BookingAccounts::List;
    setObjectName(QStringLiteral("BuchungskontenF"));
    setWindowTitle(QStringLiteral("Buchungskonten"));
    auto *grid = new QGridLayout;
    // One entry per column: the list it edits and the suffix for its widget names. For example,
    // Income with "Plus" gives LBPlus, BLoeschenPlus, EPlus and BHinzufuegenPlus.
    const struct
    {
        List list;
        const char *suffix;
    } kinds[] = {{List::Income, "Plus"}, {List::Expense, "Minus"}, {List::Stock, "Bestand"}};
    // The count 3 matches both kinds and m_columns. Column i also becomes grid column i.
    for (int i = 0; i < 3; ++i) {
        Column &c = m_columns[i];
        c.list = kinds[i].list;
        const QString suffix = QString::fromLatin1(kinds[i].suffix);
        auto *caption = new QLabel(BookingAccounts::caption(c.list), this);
        c.names = new QListWidget(this);
        c.names->setObjectName(QStringLiteral("LB") + suffix);
        auto *loeschen = new QPushButton(QStringLiteral("Löschen"), this);
        loeschen->setObjectName(QStringLiteral("BLoeschen") + suffix);
        c.edit = new QLineEdit(this);
        c.edit->setObjectName(QStringLiteral("E") + suffix);
        auto *hinzufuegen = new QPushButton(QStringLiteral("Hinzufügen"), this);
        hinzufuegen->setObjectName(QStringLiteral("BHinzufuegen") + suffix);
        // No auto-default, so Enter in an edit reaches its returnPressed handler rather than
        // pressing a focused button.
        for (QPushButton *b : {loeschen, hinzufuegen})
            b->setAutoDefault(false);
        // The lambdas capture the index, not a reference to the local Column, and look the column
        // up in m_columns when they run.
        connect(hinzufuegen, &QPushButton::clicked, this, [this, i]() { onHinzufuegenClicked(m_columns[i]); });
        connect(c.edit, &QLineEdit::returnPressed, this, [this, i]() { onHinzufuegenClicked(m_columns[i]); });
        connect(loeschen, &QPushButton::clicked, this, [this, i]() { onLoeschenClicked(m_columns[i]); });
        grid->addWidget(caption, 0, i);
        grid->addWidget(c.names, 1, i);
        grid->addWidget(loeschen, 2, i);
        grid->addWidget(c.edit, 3, i);
        grid->addWidget(hinzufuegen, 4, i);
    }
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("BSchliessen"));
    schliessen->setAutoDefault(false);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    resize(620, 380);
}

void TBuchungskontenF::showEvent(QShowEvent *event)
{
    // Rereading on every show picks up any change to the store since the window was last open.
    for (Column &c : m_columns)
        load(c);
    QDialog::showEvent(event);
}

void TBuchungskontenF::load(Column &c)
{
    c.names->clear();
    c.names->addItems(BookingAccounts::load(m_settings, c.list));
}

void TBuchungskontenF::onHinzufuegenClicked(Column &c)
{
    // The text is taken as typed, without trimming. An empty edit does nothing and shows no
    // message.
    const QString name = c.edit->text();
    if (name.isEmpty())
        return;
    // A non-empty refusal text rejects the name before the store is touched.
    const QString refused = BookingAccounts::refusal(name);
    if (!refused.isEmpty()) {
        m_prompts.information(refused);
        c.edit->setFocus();
        return; // the name stays in the edit to be corrected
    }
    QString error;
    if (!BookingAccounts::append(m_settings, c.list, name, &error)) {
        m_prompts.error(error);
        return; // the name stays in the edit
    }
    // After a successful append the list is reread, its last row is selected, and only then is the
    // edit emptied.
    load(c);
    c.names->setCurrentRow(c.names->count() - 1);
    c.edit->clear();
}

void TBuchungskontenF::onLoeschenClicked(Column &c)
{
    const int row = c.names->currentRow();
    // A current row can exist while nothing is selected, so both the row and the selection state
    // of its item are checked.
    if (row < 0 || !c.names->currentItem() || !c.names->currentItem()->isSelected())
        return; // nothing chosen, nothing to ask about
    if (!m_prompts.confirm(BookingAccounts::deleteQuestion(c.list)))
        return;
    QString error;
    // The list row is passed as the position in the stored list. The reload below runs even when
    // removal fails, so the column shows what the store holds.
    if (!BookingAccounts::removeAt(m_settings, c.list, row, &error))
        m_prompts.error(error);
    load(c);
}
