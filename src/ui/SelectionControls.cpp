/*
 * Builds the widgets that the member-narrowing windows share: a read-only member grid set up with
 * the register's fields, titles and design widths, a date picker in German format, and three
 * condition rows of chooser, "=" label and value field placed in a caller's grid layout. The grid
 * is made once, and refreshGrid brings its titles and column mask up to date later. ConditionRows
 * keeps pointers to the widgets it creates, which the parent widget owns, so refill and read work
 * on them after construction.
 */
#include "ui/SelectionControls.h"

#include "core/MemberColumns.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace SelectionControls {

DataGrid *memberGrid(Table &members, const MemberColumns &columns, const QString &widthPrefix, QWidget *parent)
{
    // The parent is dereferenced here for its font metrics, so it must not be null.
    auto *grid = new DataGrid(members, MemberColumns::fields(), columns.titles(), widthPrefix,
                              DataGrid::memberDesignWidths(parent->fontMetrics()), parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    return grid;
}

// Meant to run before each showing, because the titles and mask of the columns can change while
// the grid exists.
void refreshGrid(DataGrid *grid, const MemberColumns &columns)
{
    grid->setTitles(columns.titles());
    grid->applyMask(columns.mask());
}

QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The allowed range runs from MassDeletion::noLatest() up to MassDeletion::noEarliest().
    edit->setMinimumDate(MemberSelection::MassDeletion::noLatest());
    edit->setMaximumDate(MemberSelection::MassDeletion::noEarliest());
    return edit;
}

ConditionRows::ConditionRows(QWidget *parent, QGridLayout *layout, int firstRow)
{
    // Row i goes into layout row firstRow + i, columns 0 to 2. With firstRow 2 the rows fill 2, 3
    // and 4, and the note spans row 5 across all three columns.
    for (int i = 0; i < 3; ++i) {
        auto *chooser = new QComboBox(parent);
        chooser->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        chooser->setEditable(true);
        // NoInsert: typed text is read back by read() as currentText but is never added to the
        // choices.
        chooser->setInsertPolicy(QComboBox::NoInsert);
        auto *value = new QLineEdit(parent);
        value->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        layout->addWidget(chooser, firstRow + i, 0);
        layout->addWidget(new QLabel(QStringLiteral("="), parent), firstRow + i, 1);
        layout->addWidget(value, firstRow + i, 2);
        m_choosers[size_t(i)] = chooser;
        m_values[size_t(i)] = value;
    }
    auto *note = new QLabel(QStringLiteral("Die Suche mit * ist möglich"), parent);
    note->setObjectName(QStringLiteral("LSuche"));
    layout->addWidget(note, firstRow + 3, 0, 1, 3);
}

void ConditionRows::refill(const QStringList &choices)
{
    for (QComboBox *c : m_choosers) {
        c->clear();
        c->addItems(choices);
        // clear() leaves the edit text empty. Setting it after addItems makes every chooser start
        // on MemberSelection::leer(), whether or not that is among the choices.
        c->setCurrentText(MemberSelection::leer());
    }
}

// Copies the chooser text and the value text pairwise by index. The value is taken as typed, with
// no trimming.
void ConditionRows::read(std::array<MemberSelection::Condition, 3> &rows) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].caption = m_choosers[i]->currentText();
        rows[i].value = m_values[i]->text();
    }
}

} // namespace SelectionControls
