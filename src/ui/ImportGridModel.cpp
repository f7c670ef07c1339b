/*
 * Serves an ImportGrid to Qt views, either one row per record or transposed, optionally taking the
 * first record as column titles. Each setter resets the whole model, so views reread everything.
 */
#include "ui/ImportGridModel.h"

ImportGridModel::ImportGridModel(bool transposed, QObject *parent)
    : QAbstractTableModel(parent), m_transposed(transposed)
{
}

void ImportGridModel::setGrid(const ImportGrid &grid)
{
    beginResetModel();
    m_grid = grid;
    endResetModel();
}

void ImportGridModel::setHeadingRow(bool on)
{
    beginResetModel();
    m_heading = on;
    endResetModel();
}

int ImportGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_transposed)
        return m_grid.width;
    // The heading record is not a row; std::max keeps an empty grid with a heading from giving -1.
    return std::max(0, int(m_grid.records.size()) - (m_heading ? 1 : 0));
}

int ImportGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_transposed ? int(m_grid.records.size()) : m_grid.width;
}

QVariant ImportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    // Transposed, columns are records and rows are fields, so the view's coordinates are swapped
    // before asking the grid.
    if (m_transposed)
        return m_grid.cell(index.column(), index.row());
    return m_grid.cell(index.row() + (m_heading ? 1 : 0), index.column());
}

QVariant ImportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Titles come from the first record only in the untransposed view with a heading; otherwise
    // sections are numbered from 1.
    if (orientation == Qt::Horizontal && m_heading && !m_transposed)
        return m_grid.cell(0, section);
    return section + 1;
}
