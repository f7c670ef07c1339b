/*
 * A read-only, row-selecting view over a TableModel that keeps the selected row and the Table's
 * record number in step in both directions. Table::currentChanged and model resets go through
 * selectCurrent(). A row the user picks moves the table only after canLeaveRecord agrees.
 * m_syncing stops each direction from setting off the other. Column widths start at the requested
 * widths, widened to fit each title. They are then tracked in m_widths as the user resizes visible
 * columns.
 */
#include "ui/DataGrid.h"

#include "core/Table.h"
#include "ui/TableModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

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
    m_requestedWidths = designWidths;
    // Fields without a requested width get 64 pixels, and requested widths beyond the number of
    // fields are dropped.
    m_requestedWidths.resize(size_t(fields.size()), 64);
    fitDesignWidths();
    // fitDesignWidths() measures m_widths.titles, so the titles must be set before this call.
    m_widths.widths = m_designWidths;
    applyWidths();

    // Only positive sizes of visible columns are recorded, so a section shrunk to zero does not
    // overwrite the kept width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size > 0 && size_t(column) < m_widths.widths.size() && !isColumnHidden(column))
            m_widths.widths[size_t(column)] = size;
    });
    connect(&table, &Table::currentChanged, this, [this](int) { selectCurrent(); });
    // A reset from a new order or filter would lose the current column and the sideways scroll, so
    // both are saved here and restored after the reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
        m_keptColumn = currentIndex().isValid() ? currentIndex().column() : -1;
        m_keptScroll = horizontalScrollBar()->value();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        selectCurrent();
        horizontalScrollBar()->setValue(m_keptScroll);
        m_keptColumn = -1;
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid())
            return;
        // When the record refuses to be left, selectCurrent() puts the selection back on the
        // table's record.
        if (current.row() != m_model->table().recNo() && canLeaveRecord && !canLeaveRecord()) {
            selectCurrent();
            return;
        }
        // The flag is raised during moveTo so that the table's currentChanged does not run
        // selectCurrent() in the middle of the move.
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
        // A double-click on another row passes the same canLeaveRecord check before
        // recordActivated is emitted. A refusal emits nothing.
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
    const std::vector<int> before = m_designWidths;
    fitDesignWidths();
    // Columns still at the old default follow the new default, while columns the user resized keep
    // their width. Example: old default 80, new 95: a width of 80 becomes 95, and a width of 120
    // stays 120.
    for (size_t c = 0; c < m_widths.widths.size() && c < before.size(); ++c) {
        if (m_widths.widths[c] == before[c] && before[c] != m_designWidths[c]) {
            m_widths.widths[c] = m_designWidths[c];
            if (!isColumnHidden(int(c)))
                setColumnWidth(int(c), m_designWidths[c]);
        }
    }
}

int DataGrid::titleFitWidth(const QString &title) const
{
    // what the header asks for the title with a sort arrow beside it
    const QHeaderView *h = horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.orientation = Qt::Horizontal;
    opt.text = title;
    opt.sortIndicator = QStyleOptionHeader::SortDown;
    const QSize text = h->fontMetrics().size(0, title);
    const QSize size = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, text, h);
    // The section height is added as room for the sort arrow, together with the header margin.
    return size.width() + size.height() + h->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, h);
}

void DataGrid::fitDesignWidths()
{
    m_designWidths = m_requestedWidths;
    // QStringList::value gives an empty title past the end of the list, so such a column is
    // widened only to an empty header's fit.
    for (size_t c = 0; c < m_designWidths.size(); ++c)
        m_designWidths[c] = std::max(m_designWidths[c], titleFitWidth(m_widths.titles.value(qsizetype(c))));
}

std::vector<int> DataGrid::memberDesignWidths(const QFontMetrics &fm)
{
    // typical values in characters, column by column (see MemberColumns)
    static const int chars[MemberColumns::kCount] = {
        6,  8,  12, 14, 20, 11, 6,  16, 14, 14, // ID .. Telefon 2
        14, 24, 10, 10, 10, 9,  9,  30, 20, 12, // Telefax .. BIC
        16, 14, 6,  14, 14, 14, 14, 30, 6, // Mandatsreferenz .. Beitrag akt. bez.
    };
    std::vector<int> w;
    // Example: 20 characters at an average width of 7 give 152 pixels. 30 characters at 10 give
    // 312, which is capped to 300.
    for (int c : chars)
        w.push_back(std::min(c * fm.averageCharWidth() + 12, 300));
    return w;
}

void DataGrid::applyMask(qint32 mask)
{
    // Only the first MemberColumns::kCount columns follow the mask, and any further columns are
    // left as they are.
    for (int c = 0; c < m_model->columnCount() && c < MemberColumns::kCount; ++c)
        setColumnHidden(c, !MemberColumns::visible(mask, c));
    // applyWidths() skips hidden columns, so columns that were just shown get their kept width
    // back here.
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
    // A record number outside the model's rows, such as -1 on an empty table, clears the selection
    // instead.
    if (row >= 0 && row < m_model->rowCount()) {
        // The column of the current cell is kept. Right after a reset the saved column is used, or
        // column 0 when none was saved.
        const int column = currentIndex().isValid() ? currentIndex().column() : std::max(m_keptColumn, 0);
        const QModelIndex idx = m_model->index(row, column);
        // only up and down: the columns stay where the user scrolled them
        const int sideways = horizontalScrollBar()->value();
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
        horizontalScrollBar()->setValue(sideways);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
