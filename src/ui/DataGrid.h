#pragma once

#include "core/ColumnWidths.h"
#include "core/MemberColumns.h"

#include <QTableView>

#include <functional>

class Table;
class TableModel;

// A read-only grid over a table whose selected row and the table's current
// record follow each other. Column widths are kept for storing under
// prefix + title; member grids hide columns by the visible-column mask.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    DataGrid(Table &table, const QStringList &fields, const QStringList &titles, const QString &widthPrefix,
             const std::vector<int> &designWidths, QWidget *parent = nullptr);

    TableModel *tableModel() const { return m_model; }
    Table &table() const;
    void setTitles(const QStringList &titles);
    void applyMask(qint32 mask);

    QString widthPrefix() const { return m_widths.prefix; }
    GridWidths &widths() { return m_widths; }
    const GridWidths &widths() const { return m_widths; }
    // Puts the widths held in widths() onto the columns.
    void applyWidths();

    // The narrowest default width that shows a column title whole, with room
    // for the header's margins and a sort indicator.
    int titleFitWidth(const QString &title) const;
    // Default widths of the 29 member columns: room for typical values, capped,
    // and never narrower than the title (applied by the constructor).
    static std::vector<int> memberDesignWidths(const QFontMetrics &fm);

    // Asked before a click moves to another record; false keeps the current
    // one (a window with typed text that is not a valid value yet says so).
    std::function<bool()> canLeaveRecord;

signals:
    void recordActivated();

private:
    void selectCurrent();
    void fitDesignWidths();

    TableModel *m_model;
    GridWidths m_widths;
    // the defaults, so a column still at its default follows a renamed title
    std::vector<int> m_designWidths;
    std::vector<int> m_requestedWidths;
    bool m_syncing = false;
    // a new order or filter keeps the column and the sideways scroll position
    int m_keptColumn = -1;
    int m_keptScroll = 0;
};
