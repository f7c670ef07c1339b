#pragma once

#include "members/MemberSelection.h"

#include <QStringList>

#include <array>

class DataGrid;
class MemberColumns;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QWidget;
class Table;

// Controls shared by the windows that narrow the member register.
namespace SelectionControls {

// A read-only member grid with the main grid's columns, titles and mask.
DataGrid *memberGrid(Table &members, const MemberColumns &columns, const QString &widthPrefix, QWidget *parent);
// Titles and visible columns as they are now.
void refreshGrid(DataGrid *grid, const MemberColumns &columns);

QDateEdit *dateEdit(QWidget *parent, const char *name);

// Three rows of a field chooser (typing allowed), a fixed "=" and a value field.
class ConditionRows
{
public:
    ConditionRows(QWidget *parent, QGridLayout *layout, int firstRow);
    // Refilled with choices and set to "LEER"; the values stay.
    void refill(const QStringList &choices);
    void read(std::array<MemberSelection::Condition, 3> &rows) const;
    QComboBox *chooser(int i) const { return m_choosers[size_t(i)]; }
    QLineEdit *value(int i) const { return m_values[size_t(i)]; }

private:
    std::array<QComboBox *, 3> m_choosers{};
    std::array<QLineEdit *, 3> m_values{};
};

} // namespace SelectionControls
