#include "ui/DataGrid.h"

#include "core/Table.h"
#include "ui/TableModel.h"

#include <QHeaderView>

DataGrid::DataGrid(Table &table, const QStringList &fields, const QStringList &titles, const QString &widthPrefix,
                   const std::vector<int> &designWidths, QWidget *parent)
    : QTableView(parent), m_model(new TableModel(table, fields, titles, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    m_widths.prefix = widthPrefix;
    m_widths.titles = titles;
    m_widths.widths = designWidths;
    m_widths.widths.resize(size_t(fields.size()), 64);
    applyWidths();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size > 0 && size_t(column) < m_widths.widths.size() && !isColumnHidden(column))
            m_widths.widths[size_t(column)] = size;
    });
    connect(&table, &Table::currentChanged, this, [this](int) { selectCurrent(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() { selectCurrent(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid())
            return;
        if (current.row() != m_model->table().recNo() && canLeaveRecord && !canLeaveRecord()) {
            selectCurrent();
            return;
        }
        m_syncing = true;
        m_model->table().moveTo(current.row());
        m_syncing = false;
        // the record may sit elsewhere after the post that left the other one,
        // or a record that refused to be left keeps the selection
        selectCurrent();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        if (index.row() != m_model->table().recNo()) {
            if (canLeaveRecord && !canLeaveRecord())
                return;
            m_model->table().moveTo(index.row());
        }
        emit recordActivated();
    });
    selectCurrent();
}

Table &DataGrid::table() const
{
    return m_model->table();
}

void DataGrid::setTitles(const QStringList &titles)
{
    m_model->setTitles(titles);
    m_widths.titles = titles;
}

void DataGrid::applyMask(qint32 mask)
{
    for (int c = 0; c < m_model->columnCount() && c < MemberColumns::kCount; ++c)
        setColumnHidden(c, !MemberColumns::visible(mask, c));
    applyWidths();
}

void DataGrid::applyWidths()
{
    for (size_t c = 0; c < m_widths.widths.size(); ++c) {
        if (!isColumnHidden(int(c)))
            setColumnWidth(int(c), m_widths.widths[c]);
    }
}

void DataGrid::selectCurrent()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const int row = m_model->table().recNo();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
