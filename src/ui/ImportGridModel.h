#pragma once

#include "exchange/ImportGrid.h"

#include <QAbstractTableModel>

// A source read for import as a grid of texts: one row per record, or
// transposed (one column per record, one row per field). With a heading row
// the first record gives the column titles and is not shown as a row.
class ImportGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ImportGridModel(bool transposed, QObject *parent = nullptr);

    void setGrid(const ImportGrid &grid);
    const ImportGrid &grid() const { return m_grid; }
    void setHeadingRow(bool on);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ImportGrid m_grid;
    bool m_transposed;
    bool m_heading = false;
};
