#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

#include <vector>

class Table;

// A grid's view of a table: one row per record of the table's view, the given
// fields as columns, German display formats. It only forwards the table's
// change notices.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TableModel(Table &table, const QStringList &fields, const QStringList &titles, QObject *parent = nullptr);

    Table &table() const { return m_table; }
    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return m_titles; }
    QString fieldOfColumn(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Cells of these fields can be edited; the typed text goes to editCell
    // (view row, field name, text), which stores it or refuses (false).
    QStringList editableFields;
    std::function<bool(int row, const QString &field, const QString &text)> editCell;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    Table &m_table;
    QStringList m_fieldNames;
    std::vector<int> m_fields;
    QStringList m_titles;
    bool m_resetting = false;
};
