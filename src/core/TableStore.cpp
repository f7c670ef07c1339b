/*
 * Keeps a table's records column by column: each column of a non-Null kind holds one 64-bit cell
 * per row plus one set bit per row, and texts live in large char16_t blocks that a text cell
 * points into by block number, place and length. Rows are added by count with addRow(), filled
 * through setValue(), setText() and setNumber(), and read back by value() or readRow(). Replacing
 * or clearing a text leaves its characters behind as waste, which compactIfWasteful() reclaims by
 * copying the live texts into fresh blocks. copyRows() and rearranged() build new stores, each
 * with its own id.
 */
#include "core/TableStore.h"

#include "core/Pages.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Source of store ids: the first store gets 1 and each later one the next number, so no store gets
// id 0.
std::atomic<quint64> lastStoreId{0};

// Room for count UTF-16 characters from Pages; the deleter carries the byte count, e.g. 100
// characters are 200 bytes.
std::unique_ptr<char16_t[], Pages::Release> newChars(qsizetype count)
{
    const size_t bytes = size_t(count) * sizeof(char16_t);
    return std::unique_ptr<char16_t[], Pages::Release>(static_cast<char16_t *>(Pages::allocate(bytes)),
                                                       Pages::Release{bytes});
}

} // namespace

TableStore::TableStore(std::vector<Value::Kind> kinds) : m_id(++lastStoreId)
{
    // One column per kind, in the given order; a column of kind Null never gets cells and ignores
    // every write.
    m_columns.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        m_columns[i].kind = kinds[i];
}

void TableStore::reserve(int rows)
{
    // room to grow into without copying; rows count only once added
    for (Column &c : m_columns) {
        if (c.kind == Value::Kind::Null)
            continue;
        c.cells.reserve(size_t(rows));
        // One word of set bits per 64 rows, rounded up: 100 rows need 2 words.
        c.set.reserve((size_t(rows) + 63) / 64);
    }
}

void TableStore::setRoom(int rows)
{
    // rows past m_rows stay empty: nothing stores there before addRow()
    for (Column &c : m_columns) {
        if (c.kind == Value::Kind::Null)
            continue;
        // Only when the cells already have the capacity are the new cells handed to
        // Pages::populate; resize then fills them with zeros, so a new row reads as empty, with
        // cell 0 and its set bit clear.
        if (c.cells.capacity() >= size_t(rows))
            Pages::populate(c.cells.data() + c.cells.size(), (size_t(rows) - c.cells.size()) * sizeof(qint64));
        c.cells.resize(size_t(rows));
        c.set.resize((size_t(rows) + 63) / 64);
    }
    m_room = rows;
}

int TableStore::addRow()
{
    // the columns grow by many rows at once (an eighth more, within what was
    // reserved): a row is one count more, not a step for every column
    if (m_rows == m_room)
        setRoom(m_room + std::max(64, m_room / 8));
    return m_rows++;
}

Value TableStore::value(int row, int field) const
{
    // A row without a value reads as an empty Value whatever the column's kind; the cell is read
    // only for set rows.
    if (isNull(row, field))
        return Value();
    const Column &c = m_columns[size_t(field)];
    switch (c.kind) {
    case Value::Kind::Null:
        return Value();
    case Value::Kind::Text:
        return Value::text(textOf(c.cells[size_t(row)]).toString());
    case Value::Kind::Integer:
        // Integers are kept in 64 bits but read back cut to 32.
        return Value::integer(qint32(c.cells[size_t(row)]));
    case Value::Kind::Boolean:
        return Value::boolean(c.cells[size_t(row)] != 0);
    case Value::Kind::Money:
        return Value::money(c.cells[size_t(row)]);
    case Value::Kind::Date:
        // Dates are stored as Julian day numbers.
        return Value::date(QDate::fromJulianDay(c.cells[size_t(row)]));
    }
    return Value();
}

void TableStore::dropText(Column &c, int row)
{
    qint64 &cell = c.cells[size_t(row)];
    // Cell 0 means no text; otherwise the text's length is added to the waste, and its characters
    // stay in their block until a compaction.
    if (cell != 0) {
        m_waste += textOf(cell).size();
        cell = 0;
    }
}

void TableStore::setNull(int row, int field)
{
    Column &c = m_columns[size_t(field)];
    // A Null column has no cells, so there is nothing to clear.
    if (c.kind == Value::Kind::Null)
        return;
    if (c.kind == Value::Kind::Text)
        dropText(c, row);
    c.cells[size_t(row)] = 0;
    markSet(c, row, false);
}

char16_t *TableStore::beginNewPiece(int field, qsizetype maxChars)
{
    // A text of at least a quarter of a block gets a block of exactly its size. It is remembered
    // as pending (1-based, like every block number here) until endAnyText() decides whether the
    // block is kept.
    if (maxChars >= kBlockChars / 4) {
        // a long text gets a block of its own
        Block b;
        b.capacity = maxChars;
        b.chars = newChars(b.capacity);
        m_blocks.push_back(std::move(b));
        m_pendingBlock = m_blocks.size();
        m_pendingOwn = true;
        return m_blocks.back().chars.get();
    }
    Column &c = m_columns[size_t(field)];
    // A short text goes into a piece of the shared block reserved for this column. The piece is at
    // least the column's next piece size, and that size doubles with each piece up to kPieceChars,
    // e.g. 32 and then 64. Later texts of the same column follow in the same piece.
    const qsizetype want = std::max(c.nextPieceChars, maxChars);
    c.nextPieceChars = std::min(kPieceChars, c.nextPieceChars * 2);
    // Block number 0 means there is no shared block yet. A new one is opened when the current one
    // lacks room for the piece, and whatever space is left in the old one is not used again.
    if (m_sharedBlock == 0 || m_blocks[m_sharedBlock - 1].capacity - m_blocks[m_sharedBlock - 1].used < want) {
        // blocks grow up to their limit: small tables stay small
        Block b;
        b.capacity = std::max(m_nextBlockChars, want);
        b.chars = newChars(b.capacity);
        m_blocks.push_back(std::move(b));
        m_sharedBlock = m_blocks.size();
        m_nextBlockChars = std::min(kBlockChars, m_nextBlockChars * 2);
    }
    Block &b = m_blocks[m_sharedBlock - 1];
    c.pieceBlock = m_sharedBlock;
    c.pieceUsed = b.used;
    c.pieceEnd = b.used + want;
    // The whole piece counts as used in the block even before any texts fill it.
    b.used += want;
    m_pendingOwn = false;
    return b.chars.get() + c.pieceUsed;
}

void TableStore::endAnyText(int row, int field, qsizetype chars)
{
    Column &c = m_columns[size_t(field)];
    if (c.kind == Value::Kind::Text)
        dropText(c, row);
    // An empty text, or a column that holds no texts, leaves the cell empty with its set bit
    // cleared.
    if (chars <= 0 || c.kind != Value::Kind::Text) {
        if (c.kind != Value::Kind::Null) {
            c.cells[size_t(row)] = 0;
            markSet(c, row, false);
        }
        // An own block opened by beginNewPiece() but left empty is given back while it is still
        // the last block.
        if (m_pendingOwn && m_pendingBlock == m_blocks.size())
            m_blocks.pop_back(); // nothing went into it
        m_pendingOwn = false;
        return;
    }
    quint64 cell;
    if (m_pendingOwn) {
        // length 0 in the cell: the whole block
        m_blocks[m_pendingBlock - 1].used = chars;
        cell = quint64(m_pendingBlock) << (kPlaceBits + kLengthBits);
    } else {
        // A piece text packs block number, place in the block and length into one cell, e.g. 5
        // characters at place 40 of block 2. The piece's fill mark then moves past them, ready for
        // the column's next text.
        cell = (quint64(c.pieceBlock) << (kPlaceBits + kLengthBits)) | (quint64(c.pieceUsed) << kLengthBits) |
            quint64(chars);
        c.pieceUsed += chars;
    }
    m_pendingOwn = false;
    // m_usedChars counts every character stored since the last compaction, dropped ones included;
    // compactIfWasteful() weighs the waste against it.
    m_usedChars += chars;
    c.cells[size_t(row)] = qint64(cell);
    markSet(c, row, true);
}

void TableStore::setText(int row, int field, QStringView s)
{
    if (m_columns[size_t(field)].kind != Value::Kind::Text)
        return;
    // An empty text is stored as no value, the same as null.
    if (s.isEmpty()) {
        endText(row, field, 0);
        return;
    }
    char16_t *p = beginText(field, s.size());
    std::memcpy(p, s.utf16(), size_t(s.size()) * sizeof(char16_t));
    endText(row, field, s.size());
}

void TableStore::setValue(int row, int field, const Value &v)
{
    const Column &c = m_columns[size_t(field)];
    if (c.kind == Value::Kind::Null)
        return;
    if (v.isNull()) {
        setNull(row, field);
        return;
    }
    // A value of the column's kind is stored as it is. Any other value is first converted to the
    // column's field type; one that fails to convert, or converts to another kind, leaves the
    // field empty.
    if (v.kind() == c.kind) {
        if (c.kind == Value::Kind::Text)
            setText(row, field, v.rawText());
        else
            setNumber(row, field, v.rawNumber());
        return;
    }
    FieldType type = FieldType::String;
    switch (c.kind) {
    case Value::Kind::Integer:
        type = FieldType::Integer;
        break;
    case Value::Kind::Date:
        type = FieldType::Date;
        break;
    case Value::Kind::Boolean:
        type = FieldType::Boolean;
        break;
    case Value::Kind::Money:
        type = FieldType::Currency;
        break;
    case Value::Kind::Text:
    case Value::Kind::Null:
        break;
    }
    bool ok = false;
    const Value converted = v.convertedTo(type, &ok);
    if (!ok || converted.kind() != c.kind)
        setNull(row, field);
    else
        setValue(row, field, converted);
}

void TableStore::clearRow(int row)
{
    // Every field becomes empty, and the row's texts turn into waste.
    for (size_t f = 0; f < m_columns.size(); ++f)
        setNull(row, int(f));
}

void TableStore::readRow(int row, std::vector<Value> &out) const
{
    out.resize(m_columns.size());
    for (size_t f = 0; f < m_columns.size(); ++f)
        out[f] = value(row, int(f));
}

std::unique_ptr<TableStore> TableStore::copyRows(const std::vector<int> &rows) const
{
    std::vector<Value::Kind> kinds;
    kinds.reserve(m_columns.size());
    for (const Column &c : m_columns)
        kinds.push_back(c.kind);
    // The copy is a new store with its own id, holding only the listed rows in the listed order.
    // Its texts are written afresh, packed without waste.
    auto copy = std::make_unique<TableStore>(std::move(kinds));
    copy->reserve(int(rows.size()));
    for (int r : rows) {
        const int to = copy->addRow();
        for (size_t f = 0; f < m_columns.size(); ++f) {
            const Column &c = m_columns[f];
            if (c.kind == Value::Kind::Null || isNull(r, int(f)))
                continue;
            if (c.kind == Value::Kind::Text)
                copy->setText(to, int(f), textOf(c.cells[size_t(r)]));
            else
                copy->setNumber(to, int(f), c.cells[size_t(r)]);
        }
    }
    return copy;
}

std::unique_ptr<TableStore> TableStore::rearranged(const std::vector<int> &from, const std::vector<Value::Kind> &kinds)
{
    // Column f of the new store takes over column from[f] of this one, with its cells, set bits
    // and open piece, when the kinds agree; any other column starts empty for the whole room. This
    // store is left emptied, and the new one has a new id.
    auto out = std::make_unique<TableStore>(kinds);
    out->m_rows = m_rows;
    out->m_room = m_room;
    for (size_t f = 0; f < kinds.size(); ++f) {
        Column &to = out->m_columns[f];
        const int c = f < from.size() ? from[f] : -1;
        if (to.kind == Value::Kind::Null)
            continue;
        if (c >= 0 && size_t(c) < m_columns.size() && m_columns[size_t(c)].kind == to.kind) {
            to.cells = std::move(m_columns[size_t(c)].cells);
            to.set = std::move(m_columns[size_t(c)].set);
            to.pieceBlock = m_columns[size_t(c)].pieceBlock;
            to.pieceUsed = m_columns[size_t(c)].pieceUsed;
            to.pieceEnd = m_columns[size_t(c)].pieceEnd;
            to.nextPieceChars = m_columns[size_t(c)].nextPieceChars;
            // Marking the column Null keeps the waste count below from counting its texts, and
            // stops a second entry of from taking the same column again.
            m_columns[size_t(c)].kind = Value::Kind::Null; // taken
        } else {
            to.cells.assign(size_t(m_room), 0);
            to.set.assign((size_t(m_room) + 63) / 64, 0);
        }
    }
    // texts of columns left behind are waste now
    for (const Column &c : m_columns) {
        if (c.kind != Value::Kind::Text)
            continue;
        for (qint64 cell : c.cells)
            out->m_waste += textOf(cell).size();
    }
    // The blocks move over in their order, so the block numbers in the taken cells stay valid.
    out->m_blocks = std::move(m_blocks);
    out->m_usedChars = m_usedChars;
    out->m_waste += m_waste;
    out->m_sharedBlock = m_sharedBlock;
    out->m_nextBlockChars = m_nextBlockChars;
    m_columns.clear();
    m_blocks.clear();
    m_rows = m_room = 0;
    m_usedChars = m_waste = 0;
    m_sharedBlock = 0;
    out->compactIfWasteful();
    return out;
}

void TableStore::watchRows()
{
    // Remembers how many rows exist now and clears one touched bit per such row, e.g. 130 rows
    // take 3 words.
    m_watchedRows = size_t(m_rows);
    m_touched.assign((m_watchedRows + 63) / 64, 0);
}

void TableStore::compactIfWasteful()
{
    // small tables are not worth it; else when half of the characters are waste
    if (m_waste < 4096 || m_waste * 2 < m_usedChars)
        return;
    // the texts move, but no row's values change
    const size_t watched = m_watchedRows;
    // For example, 5000 wasted of 8000 used characters leads to a compaction, while 3000 wasted
    // never does. The watched row count is zero while the texts are copied and is put back
    // afterwards, since the copy changes no row's values.
    m_watchedRows = 0;
    std::vector<Block> old;
    // The old blocks stay alive in old until the end, so every text read from them stays valid
    // while it is being copied.
    old.swap(m_blocks);
    m_usedChars = m_waste = 0;
    m_sharedBlock = 0;
    // Block and piece sizes start small again, as they do for a new store.
    m_nextBlockChars = 4096;
    for (Column &c : m_columns) {
        c.pieceBlock = 0;
        c.pieceUsed = c.pieceEnd = 0;
        c.nextPieceChars = kFirstPieceChars;
    }
    // Reads a text out of the old blocks; a length of 0 means the whole own block, up to its used
    // mark.
    auto textIn = [&old](qint64 cell) {
        const quint64 c = quint64(cell);
        const size_t block = size_t(c >> (kPlaceBits + kLengthBits));
        const qsizetype at = qsizetype((c >> kLengthBits) & (kBlockChars - 1));
        const qsizetype len = qsizetype(c & ((quint64(1) << kLengthBits) - 1));
        const Block &b = old[block - 1];
        return len ? QStringView(b.chars.get() + at, len) : QStringView(b.chars.get(), b.used);
    };
    for (size_t f = 0; f < m_columns.size(); ++f) {
        Column &c = m_columns[f];
        if (c.kind != Value::Kind::Text)
            continue;
        for (int r = 0; r < m_rows; ++r) {
            const qint64 cell = c.cells[size_t(r)];
            if (cell == 0)
                continue;
            const QStringView s = textIn(cell);
            // The cell is emptied before the text is written again, so the old text is not counted
            // as waste a second time.
            c.cells[size_t(r)] = 0;
            char16_t *p = beginText(int(f), s.size());
            std::memcpy(p, s.utf16(), size_t(s.size()) * sizeof(char16_t));
            endText(r, int(f), s.size());
        }
    }
    m_watchedRows = watched;
}
