/*
 * Presents a Table's current view to Qt item views, with one row per record and the given field
 * names as columns. Field names are resolved to indices here and again after every view reset. The
 * table's viewAboutToReset, viewReset and rowChanged signals become model resets and dataChanged
 * notices. Typed cell text goes to the editCell callback, and only for fields listed in
 * editableFields.
 */
#include "ui/TableModel.h"

#include "core/Table.h"
#include "core/ValueText.h"

TableModel::TableModel(Table &table, const QStringList &fields, const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_fieldNames(fields), m_titles(titles)
{
    // A negative index means the table lacks that field; data() then shows the column as empty.
    for (const QString &f : fields)
        m_fields.push_back(table.fieldIndex(f));
    // the table announces a change before it makes it, as Qt's views expect
    connect(&table, &Table::viewAboutToReset, this, [this]() {
        // m_resetting marks that beginResetModel has already run, so a repeated announcement does
        // not begin a second reset.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(&table, &Table::viewReset, this, [this]() {
        // A reset that arrives without an announcement still gets its begin call, so each
        // endResetModel is paired with one beginResetModel.
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        // field positions may move when a file brings columns of its own
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i] = m_table.fieldIndex(m_fieldNames.at(qsizetype(i)));
        endResetModel();
    });
    connect(&table, &Table::rowChanged, this, [this](int row) {
        // Rows outside the current view are ignored; a valid row repaints all its columns.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TableModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString TableModel::fieldOfColumn(int column) const
{
    return m_fieldNames.value(column);
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.recordCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.recordCount() || size_t(index.column()) >= m_fields.size())
        return QVariant();
    const int field = m_fields[size_t(index.column())];
    if (field < 0)
        return QVariant();
    // Display and edit roles give the same formatted text, so a cell editor opens with what the
    // cell shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // the record being edited shows its buffer
        if (m_table.state() == Table::State::Edit && index.row() == m_table.recNo())
            return ValueText::display(m_table.value(field));
        return ValueText::display(m_table.valueAt(index.row(), field));
    }
    if (role == Qt::TextAlignmentRole) {
        // Integer and currency columns are right-aligned so that digits line up; every other type
        // is left-aligned.
        const FieldType t = m_table.fields()[size_t(field)].type;
        if (t == FieldType::Integer || t == FieldType::Currency)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only while an editCell callback is set and its field is in
    // editableFields, compared without regard to case.
    if (index.isValid() && editCell && editableFields.contains(fieldOfColumn(index.column()), Qt::CaseInsensitive))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() is checked again here, so calls from code obey the same rule as the views; the
    // callback's answer becomes the result.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return editCell(index.row(), fieldOfColumn(index.column()), value.toString());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_titles.value(section);
    return QVariant();
}
