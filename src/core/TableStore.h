#pragma once

#include "core/Pages.h"
#include "core/Value.h"

#include <QStringView>

#include <memory>
#include <vector>

// The stored records of a table, one column per field: numbers, money, dates
// and yes/no in 64-bit arrays, texts in character blocks of the table with
// one 64-bit reference per cell, and a bitmap of the fields that are set.
// Computed fields have no column. Rows are numbered from 0; a row that was
// cleared reads empty.
class TableStore
{
public:
    // The storage kind of each field; Kind::Null: a field that stores nothing.
    explicit TableStore(std::vector<Value::Kind> kinds = {});
    TableStore(const TableStore &) = delete;
    TableStore &operator=(const TableStore &) = delete;

    int fieldCount() const { return int(m_columns.size()); }
    Value::Kind kind(int field) const { return m_columns[size_t(field)].kind; }
    bool stores(int field) const { return m_columns[size_t(field)].kind != Value::Kind::Null; }
    int rowCount() const { return m_rows; }
    void reserve(int rows);
    int addRow(); // every field empty

    bool isNull(int row, int field) const
    {
        const Column &c = m_columns[size_t(field)];
        return c.kind == Value::Kind::Null || !(c.set[size_t(row) >> 6] & (quint64(1) << (row & 63)));
    }
    // 0 for an empty field or a text.
    qint64 number(int row, int field) const
    {
        const Column &c = m_columns[size_t(field)];
        return c.kind == Value::Kind::Null || c.kind == Value::Kind::Text ? 0 : c.cells[size_t(row)];
    }
    QStringView text(int row, int field) const
    {
        const Column &c = m_columns[size_t(field)];
        if (c.kind != Value::Kind::Text)
            return QStringView();
        return textOf(c.cells[size_t(row)]);
    }
    Value value(int row, int field) const;
    // The raw column, for passes over many rows (a file write); valid until the
    // store changes. A text cell is read with textOfCell().
    const qint64 *cellData(int field) const { return m_columns[size_t(field)].cells.data(); }
    const quint64 *setBits(int field) const { return m_columns[size_t(field)].set.data(); }
    QStringView textOfCell(qint64 cell) const { return textOf(cell); }

    void setNull(int row, int field);
    void setNumber(int row, int field, qint64 v)
    {
        Column &c = m_columns[size_t(field)];
        if (c.kind == Value::Kind::Null || c.kind == Value::Kind::Text)
            return;
        c.cells[size_t(row)] = v;
        markSet(c, row, true);
    }
    void setText(int row, int field, QStringView s);
    // Any value, converted to the column's kind; one that does not convert is stored empty.
    void setValue(int row, int field, const Value &v);
    // Room for a text of field of at most maxChars characters, to be
    // finished by endText() for that field before anything else is stored.
    char16_t *beginText(int field, qsizetype maxChars)
    {
        // the common case inline: a short text into the column's piece at hand
        const Column &c = m_columns[size_t(field)];
        if (c.pieceBlock != 0 && c.pieceEnd - c.pieceUsed >= maxChars) {
            m_pendingOwn = false;
            return m_blocks[c.pieceBlock - 1].chars.get() + c.pieceUsed;
        }
        return beginNewPiece(field, maxChars);
    }
    void endText(int row, int field, qsizetype chars)
    {
        Column &c = m_columns[size_t(field)];
        // the common case inline: a text into an empty cell
        if (chars > 0 && !m_pendingOwn && c.kind == Value::Kind::Text && c.cells[size_t(row)] == 0) {
            c.cells[size_t(row)] = qint64((quint64(c.pieceBlock) << (kPlaceBits + kLengthBits)) |
                                          (quint64(c.pieceUsed) << kLengthBits) | quint64(chars));
            c.pieceUsed += chars;
            m_usedChars += chars;
            markSet(c, row, true);
            return;
        }
        endAnyText(row, field, chars);
    }
    void clearRow(int row);
    // The values of a row in field order (empty for fields without a column).
    void readRow(int row, std::vector<Value> &out) const;

    // A copy holding the given rows, in that order, with no waste.
    std::unique_ptr<TableStore> copyRows(const std::vector<int> &rows) const;
    // The same rows with the columns arranged anew: field f of the result is
    // column from[f] of this store (-1: a field without column of kind kinds[f]).
    std::unique_ptr<TableStore> rearranged(const std::vector<int> &from, const std::vector<Value::Kind> &kinds);
    // Texts that were replaced take room until the blocks are compacted; that
    // happens when they fill half of them.
    void compactIfWasteful();
    qsizetype wasteChars() const { return m_waste; }

    // Which rows were stored into since watchRows(): a save copies the others
    // from the file it wrote last. Rows added since count as changed.
    void watchRows();
    bool unchangedSinceWatch(int row) const
    {
        return size_t(row) < m_watchedRows && !(m_touched[size_t(row) >> 6] & (quint64(1) << (row & 63)));
    }
    // Tells this store from every other one made in the process (a store
    // replaced by another starts the watch over).
    quint64 id() const { return m_id; }

private:
    // Each text column writes into pieces of its own, carved from the shared
    // blocks: a pass over one column (a filter, a sort, a list of names)
    // then reads its texts side by side, not one line of memory per row.
    // Pieces grow up to their limit, so small tables stay small.
    static constexpr qsizetype kFirstPieceChars = 128;
    static constexpr qsizetype kPieceChars = 2048;
    struct Column
    {
        Value::Kind kind = Value::Kind::Null;
        std::vector<qint64> cells;
        std::vector<quint64> set; // bit per row: the field holds a value
        size_t pieceBlock = 0; // the block of the column's current piece (0: none yet)
        qsizetype pieceUsed = 0; // where the next text goes in that block
        qsizetype pieceEnd = 0;
        qsizetype nextPieceChars = kFirstPieceChars;
    };
    struct Block
    {
        std::unique_ptr<char16_t[], Pages::Release> chars;
        qsizetype used = 0;
        qsizetype capacity = 0;
    };
    // A text cell: block (24 bits), place in it (20 bits), length (20 bits);
    // a text too long for a block has a block of its own and length 0 here.
    static constexpr int kPlaceBits = 20;
    static constexpr int kLengthBits = 20;
    static constexpr qsizetype kBlockChars = qsizetype(1) << kPlaceBits;

    QStringView textOf(qint64 cell) const
    {
        if (cell == 0)
            return QStringView();
        const quint64 c = quint64(cell);
        const size_t block = size_t(c >> (kPlaceBits + kLengthBits));
        const qsizetype at = qsizetype((c >> kLengthBits) & (kBlockChars - 1));
        const qsizetype len = qsizetype(c & ((quint64(1) << kLengthBits) - 1));
        const Block &b = m_blocks[block - 1];
        return len ? QStringView(b.chars.get() + at, len) : QStringView(b.chars.get(), b.used);
    }
    void dropText(Column &c, int row);
    void setRoom(int rows);
    char16_t *beginNewPiece(int field, qsizetype maxChars);
    void endAnyText(int row, int field, qsizetype chars);
    void markSet(Column &c, int row, bool on)
    {
        if (size_t(row) < m_watchedRows)
            m_touched[size_t(row) >> 6] |= quint64(1) << (row & 63);
        quint64 &w = c.set[size_t(row) >> 6];
        const quint64 bit = quint64(1) << (row & 63);
        w = on ? (w | bit) : (w & ~bit);
    }

    std::vector<Column> m_columns;
    std::vector<Block> m_blocks; // cells name them from 1: 0 is no text
    qsizetype m_usedChars = 0;
    qsizetype m_waste = 0;
    int m_rows = 0;
    int m_room = 0; // rows every column has cells for
    size_t m_sharedBlock = 0; // the block pieces are carved from (0: none yet)
    qsizetype m_nextBlockChars = 4096;
    size_t m_pendingBlock = 0; // the own block of a long text from beginText()
    bool m_pendingOwn = false;
    quint64 m_id;
    size_t m_watchedRows = 0; // 0: not watching
    std::vector<quint64> m_touched;
};
