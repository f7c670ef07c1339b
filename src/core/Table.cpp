/*
 * Holds one table's records in a column store addressed by slot number and keeps several views
 * over them. m_order lists the live slots in file order; m_view is the filtered and sorted subset,
 * with m_viewPos mapping each slot to its view position or -1; m_cur is the current slot. Edits go
 * through m_buffer in the Insert or Edit state, and post() writes the buffer into the store,
 * updates the lazily built look-up indexes and repositions the record in the view. Changes are
 * bracketed by viewAboutToReset/viewReset, which are held back while controls are disabled.
 * RecordView builds independent ordered and filtered slot lists, and TableLoader fills a store
 * that setRecords() then takes.
 */
#include "core/Table.h"

#include "core/Filter.h"
#include "core/GermanCollation.h"
#include "core/MessageText.h"
#include "core/TableStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>

// Maps the values of a fixed list of fields to the slots that hold them. It is built by
// lookupIndex() over all live rows and kept current by indexAdd() and indexRemove().
struct Table::LookupIndex
{
    // Field numbers the key is taken from, in key order.
    std::vector<int> fields;
    // keys of one number field, or of two integer ones, or of three small
    // ones (the paid periods: member, year, quarter or month), packed into
    // one integer; keys with an empty field or out of range and all others
    // as strings
    bool packed = false;
    // Slot lists for keys packed into one integer; used only when packed is set and the key fits.
    std::unordered_map<quint64, std::vector<int>> numbers;
    // Slot lists for keys built by appendKey(), one value after another.
    std::unordered_map<std::string, std::vector<int>> hits;

    // Returns the slot list for a key, or nullptr when it is missing and create is false; with
    // create an empty list is inserted.
    std::vector<int> *bucket(const std::vector<Value> &values, bool create);
};

namespace {

// Binary key of one value for the look-up indexes: exact and case-sensitive.
// Small values take four bytes, so keys of a few integers stay in the
// string's own buffer and a look-up allocates nothing.
void appendKey(std::string &key, const Value &v)
{
    // The kind comes first, so a text and a number whose bytes happen to match still give
    // different keys.
    key.push_back(char(v.kind()));
    switch (v.kind()) {
    case Value::Kind::Null:
        return;
    // The length prefix keeps multi-field keys apart: ("ab","c") and ("a","bc") would otherwise
    // produce the same code units.
    case Value::Kind::Text: {
        const QString &t = v.rawText();
        const quint32 n = quint32(t.size());
        key.append(reinterpret_cast<const char *>(&n), sizeof n);
        key.append(reinterpret_cast<const char *>(t.constData()), size_t(t.size()) * sizeof(QChar));
        return;
    }
    // Values within the qint32 range take 4 bytes; for example, member number 1234 gives a 5-byte
    // key part (kind byte plus 4 bytes).
    case Value::Kind::Integer:
    case Value::Kind::Boolean:
    case Value::Kind::Date:
        if (v.rawNumber() >= std::numeric_limits<qint32>::min() &&
            v.rawNumber() <= std::numeric_limits<qint32>::max()) {
            const qint32 n = qint32(v.rawNumber());
            key.append(reinterpret_cast<const char *>(&n), sizeof n);
            return;
        }
        break;
    // Money always takes the wide form.
    case Value::Kind::Money:
        break;
    }
    key.back() = char(0x40 | int(v.kind())); // the wide form cannot collide with the short one
    // Wide form: the full 64-bit number, so this key part is 9 bytes long.
    const qint64 n = v.rawNumber();
    key.append(reinterpret_cast<const char *>(&n), sizeof n);
}

// Keeps the low 32 bits of each number, with a in the high half and b in the low half; for
// example, (7, 2024) becomes (7 << 32) | 2024.
quint64 packTwo(qint64 a, qint64 b)
{
    return (quint64(quint32(qint32(a))) << 32) | quint64(quint32(qint32(b)));
}

// Three numbers of 0 to 2^21 - 1 in one integer; false for any other.
bool packThree(qint64 a, qint64 b, qint64 c, quint64 *key)
{
    // Three numbers of 21 bits each use 63 bits, which fit in a quint64. For example, member 1234,
    // year 2024 and quarter 3 become (1234 << 42) | (2024 << 21) | 3.
    constexpr qint64 kLimit = qint64(1) << 21;
    // A negative or too-large part refuses to pack, and bucket() then falls back to the string key
    // for that record.
    if (a < 0 || b < 0 || c < 0 || a >= kLimit || b >= kLimit || c >= kLimit)
        return false;
    *key = (quint64(a) << 42) | (quint64(b) << 21) | quint64(c);
    return true;
}

} // namespace

// values: one per field, of the field's kind (or empty)
std::vector<int> *Table::LookupIndex::bucket(const std::vector<Value> &values, bool create)
{
    // A key with any empty field takes the string path, because the packed forms have no room to
    // mark an empty value.
    bool anyNull = false;
    for (const Value &v : values)
        anyNull = anyNull || v.isNull();
    quint64 k = 0;
    bool inNumbers = packed && !anyNull;
    if (inNumbers) {
        // A single field uses its raw number directly as the key, so any 64-bit value fits.
        if (values.size() == 1)
            k = quint64(values[0].rawNumber());
        else if (values.size() == 2)
            k = packTwo(values[0].rawNumber(), values[1].rawNumber());
        else
            inNumbers = packThree(values[0].rawNumber(), values[1].rawNumber(), values[2].rawNumber(), &k);
    }
    if (inNumbers) {
        if (create)
            return &numbers[k];
        auto it = numbers.find(k);
        return it == numbers.end() ? nullptr : &it->second;
    }
    // String path: used for unpacked indexes, for keys with empty fields, and for triples out of
    // range.
    std::string key;
    for (const Value &v : values)
        appendKey(key, v);
    if (create)
        return &hits[key];
    auto it = hits.find(key);
    return it == hits.end() ? nullptr : &it->second;
}

// Text comparison used for computed fields in slotLessBy().
int Table::collate(const QString &a, const QString &b)
{
    return GermanCollation::compare(a, b);
}

// The store starts without columns; setFields() gives it one column per field.
Table::Table(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_store(std::make_unique<TableStore>())
{
}

Table::~Table() = default;

// Replaces the field definitions and discards all records, indexes, the view, the filter and the
// current record, leaving the table Inactive. Raising m_schema makes RecordViews parse their field
// names again in compileFor().
void Table::setFields(std::vector<FieldDef> fields, std::vector<int> fileOrder)
{
    announceReset();
    ++m_generation;
    ++m_schema;
    m_fields = std::move(fields);
    m_fieldLists.clear();
    // A file order of the wrong length becomes the identity; for example, three fields give {0, 1,
    // 2}.
    if (fileOrder.size() != m_fields.size()) {
        fileOrder.resize(m_fields.size());
        for (size_t i = 0; i < fileOrder.size(); ++i)
            fileOrder[i] = int(i);
    }
    m_fileOrder = std::move(fileOrder);
    m_definedCount = int(m_fields.size());
    m_uniqueField = -1;
    m_defaultOrder.clear();
    // A fresh store with one storage kind per field, as given by storageKinds().
    m_store = std::make_unique<TableStore>(storageKinds());
    m_live.clear();
    m_freeSlots.clear();
    m_order.clear();
    m_view.clear();
    m_viewPos.clear();
    m_lookups.clear();
    m_buffer.clear();
    m_state = State::Inactive;
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_filter.reset();
    // Sort field names set earlier are parsed against the new fields; a name that no longer exists
    // drops the whole order.
    if (!parseFieldList(m_indexFieldNames, &m_indexFields))
        m_indexFields.clear();
    m_viewStale = false;
    notifyReset();
    emit recordsChanged();
}

// Ignored unless the order has exactly one entry per field.
void Table::setFileOrder(std::vector<int> order)
{
    if (order.size() == m_fields.size()) {
        m_fileOrder = std::move(order);
        ++m_generation;
    }
}

// Case-insensitive linear search that returns the first match, or -1 when there is none.
int Table::fieldIndex(QStringView name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Works only from Inactive and shows whatever records the store already holds; after setFields()
// that is none.
void Table::open()
{
    if (m_state != State::Inactive)
        return;
    announceReset();
    m_state = State::Browse;
    rebuildView();
    // The first record of the view becomes current; eof is set only when the view is empty.
    m_cur = m_view.empty() ? -1 : m_view.front();
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    emit stateChanged();
}

// Drops a pending edit and all records. m_modified is cleared, so nothing is marked as needing to
// be written.
void Table::closeWithoutSaving()
{
    if (m_state == State::Inactive)
        return;
    cancel();
    announceReset();
    ++m_generation;
    m_state = State::Inactive;
    m_holdsFile = false;
    // An empty store with the same columns, so the table can be opened or loaded again without
    // calling setFields().
    m_store = std::make_unique<TableStore>(storageKinds());
    m_live.clear();
    m_freeSlots.clear();
    m_order.clear();
    m_view.clear();
    m_viewPos.clear();
    m_lookups.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    notifyReset();
    emit recordsChanged();
    emit stateChanged();
}

// A computed field gets kind Null, so the store keeps no cells for it and its values come from
// calcField.
std::vector<Value::Kind> Table::storageKinds() const
{
    std::vector<Value::Kind> kinds;
    kinds.reserve(m_fields.size());
    for (const FieldDef &f : m_fields)
        kinds.push_back(f.computed ? Value::Kind::Null : kindForFieldType(f.type));
    return kinds;
}

// Rows go through a TableLoader: fields beyond the definition are dropped, and empty values leave
// the cell unset.
void Table::setRows(std::vector<Row> rows)
{
    TableLoader loader(m_fields);
    loader.reserve(int(rows.size()));
    for (Row &r : rows) {
        loader.addRow(r);
        Row().swap(r); // the values go as they are taken
    }
    setRecords(std::move(loader));
}

// Takes the loader's store and leaves the loader an empty store with no current record. The table
// ends in Browse, unmodified, and showing its first record, even if it was Inactive.
void Table::setRecords(TableLoader &&records)
{
    announceReset();
    ++m_generation;
    std::unique_ptr<TableStore> store = std::move(records.m_store);
    records.m_store = std::make_unique<TableStore>(storageKinds());
    records.m_current = -1;
    // A store with another field count is replaced by an empty one, so the records are dropped
    // rather than read under the wrong columns.
    if (!store || store->fieldCount() != fieldCount())
        store = std::make_unique<TableStore>(storageKinds());
    takeStore(std::move(store));
    m_lookups.clear();
    m_buffer.clear();
    m_bufferChanged = false;
    m_state = State::Browse;
    m_modified = false;
    rebuildView();
    m_cur = m_view.empty() ? -1 : m_view.front();
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    emit recordsChanged();
    emit stateChanged();
}

// --- view --------------------------------------------------------------------

bool Table::rowMatches(int slot) const
{
    if (!m_filtered || !m_filter)
        return true;
    return m_filter->matches(*this, slot);
}

bool Table::slotLess(int a, int b) const
{
    return slotLessBy(m_indexFields, a, b);
}

// Compares field by field and stops at the first difference. An empty value sorts before any
// filled one, and two empty values let the next field decide.
bool Table::slotLessBy(const std::vector<int> &fields, int a, int b) const
{
    for (int f : fields) {
        const FieldDef &def = m_fields[size_t(f)];
        int c = 0;
        if (!def.computed) {
            // stored cells are compared where they are
            const bool na = m_store->isNull(a, f), nb = m_store->isNull(b, f);
            if (na || nb) {
                if (na != nb)
                    return na;
                continue;
            }
            if (m_store->kind(f) == Value::Kind::Text) {
                c = GermanCollation::compare(m_store->text(a, f), m_store->text(b, f));
            } else {
                const qint64 x = m_store->number(a, f), y = m_store->number(b, f);
                c = x < y ? -1 : (x > y ? 1 : 0);
            }
            if (c != 0)
                return c < 0;
            continue;
        }
        const Value va = slotValue(a, f);
        const Value vb = slotValue(b, f);
        if (va.isNull() || vb.isNull()) {
            if (va.isNull() != vb.isNull())
                return va.isNull();
            continue;
        }
        if (va.kind() == Value::Kind::Text && vb.kind() == Value::Kind::Text) {
            c = collate(va.rawText(), vb.rawText());
        } else {
            const qint64 x = va.rawNumber(), y = vb.rawNumber();
            c = x < y ? -1 : (x > y ? 1 : 0);
        }
        if (c != 0)
            return c < 0;
    }
    // Fully equal records are not less, which keeps the strict weak ordering that upper_bound()
    // relies on.
    return false;
}

// Builds n×k key tables once (kinds and nums), so the sort compares prepared keys instead of
// reading cells at each step. For text, nums holds an index into texts and keyAt rather than a
// number.
void Table::sortSlots(std::vector<int> &list, const std::vector<int> &fields) const
{
    // No sort fields, or fewer than two records, leaves the list as it is.
    if (fields.empty() || list.size() < 2)
        return;
    // Each record's key is taken once: a German collation key for texts, the
    // number otherwise; computed fields are computed once per record, too.
    enum : quint8 { Null, Number, Text };
    const size_t n = list.size(), k = fields.size();
    std::vector<quint8> kinds(n * k);
    std::vector<qint64> nums(n * k);
    // the keys of all records in one arena: key i is [keyAt[i], keyAt[i + 1])
    std::u16string arena;
    std::vector<size_t> keyAt;
    // stored texts are read in place; computed ones are kept here
    std::vector<QStringView> texts;
    std::vector<QString> computedTexts;
    std::vector<bool> storedText(k);
    for (size_t j = 0; j < k; ++j) {
        const FieldDef &def = m_fields[size_t(fields[j])];
        storedText[j] = !def.computed && def.type == FieldType::String;
    }
    // Reserving n×k (the most computed texts possible) means push_back never reallocates, so the
    // QStringViews in texts stay valid.
    for (size_t j = 0; j < k; ++j) {
        if (m_fields[size_t(fields[j])].computed)
            computedTexts.reserve(n * k);
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < k; ++j) {
            const int slot = list[i], f = fields[j];
            const size_t at = i * k + j;
            if (storedText[j]) {
                const QStringView t = m_store->text(slot, f);
                // An empty stored text counts as empty and sorts before every filled value.
                if (t.isEmpty()) {
                    kinds[at] = Null;
                    continue;
                }
                kinds[at] = Text;
                // For text, nums stores the index of this key in keyAt and texts.
                nums[at] = qint64(texts.size());
                keyAt.push_back(arena.size());
                GermanCollation::appendKey(arena, t);
                texts.push_back(t);
                continue;
            }
            if (!m_fields[size_t(f)].computed) {
                if (m_store->isNull(slot, f)) {
                    kinds[at] = Null;
                } else {
                    kinds[at] = Number;
                    nums[at] = m_store->number(slot, f);
                }
                continue;
            }
            const Value v = slotValue(slot, f);
            if (v.isNull()) {
                kinds[at] = Null;
            } else if (v.kind() == Value::Kind::Text) {
                kinds[at] = Text;
                nums[at] = qint64(texts.size());
                keyAt.push_back(arena.size());
                GermanCollation::appendKey(arena, v.rawText());
                computedTexts.push_back(v.rawText()); // reserved: no views move
                texts.push_back(computedTexts.back());
            } else {
                kinds[at] = Number;
                nums[at] = v.rawNumber();
            }
        }
    }
    // The end mark lets key(i) take the range [keyAt[i], keyAt[i + 1]) even for the last key.
    keyAt.push_back(arena.size());
    auto key = [&](qint64 i) {
        return std::u16string_view(arena.data() + keyAt[size_t(i)], keyAt[size_t(i) + 1] - keyAt[size_t(i)]);
    };
    // The arguments are positions in list (0 to n-1), not slots, because the key tables are
    // indexed by position.
    auto less = [&](int a, int b) {
        for (size_t j = 0; j < k; ++j) {
            const size_t x = size_t(a) * k + j, y = size_t(b) * k + j;
            if (kinds[x] == Null || kinds[y] == Null) {
                if (kinds[x] != kinds[y])
                    return kinds[x] == Null;
                continue;
            }
            int c = 0;
            if (kinds[x] == Text && kinds[y] == Text) {
                // The collation keys are compared as plain code-unit sequences.
                c = key(nums[x]).compare(key(nums[y]));
                // equal keys: the same name mostly, else the case decides
                if (c == 0 && texts[size_t(nums[x])] != texts[size_t(nums[y])])
                    c = GermanCollation::compare(texts[size_t(nums[x])], texts[size_t(nums[y])]);
            } else {
                // A text counts as 0 against a number; for example, it sorts before 5 and after
                // -3.
                const qint64 p = kinds[x] == Text ? 0 : nums[x], q = kinds[y] == Text ? 0 : nums[y];
                c = p < q ? -1 : (p > q ? 1 : 0);
            }
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    // files are mostly written in the order they are read in
    bool inOrder = true;
    // A list that is already sorted costs n-1 comparisons and no copy.
    for (size_t i = 1; i < n && inOrder; ++i)
        inOrder = !less(int(i), int(i - 1));
    if (inOrder)
        return;
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    // The sort is stable, so records with equal keys keep their file order. Positions are sorted
    // first, and then the slots are gathered in that order.
    std::stable_sort(idx.begin(), idx.end(), less);
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = list[size_t(idx[i])];
    list.swap(sorted);
}

// Every row of the new store is live, no slot is free, and file order is row order.
void Table::takeStore(std::unique_ptr<TableStore> store)
{
    m_store = std::move(store);
    const int n = m_store->rowCount();
    m_live.assign(size_t(n), true);
    m_freeSlots.clear();
    m_order.resize(size_t(n));
    std::iota(m_order.begin(), m_order.end(), 0);
}

void Table::rebuildView()
{
    // Parses the filter again when its text is set but no parsed filter is held, for example after
    // setFields() reset it.
    if (m_filtered && !m_filter && !m_filterText.trimmed().isEmpty())
        m_filter = FilterExpr::parse(m_filterText, *this, m_filterCaseInsensitive, nullptr);
    m_view.clear();
    m_view.reserve(m_order.size());
    for (int slot : m_order) {
        if (rowMatches(slot))
            m_view.push_back(slot);
    }
    sortSlots(m_view, m_indexFields);
    // Sized to every row of the store, including deleted and filtered-out ones, which keep -1.
    m_viewPos.assign(size_t(m_store->rowCount()), -1);
    for (size_t i = 0; i < m_view.size(); ++i)
        m_viewPos[size_t(m_view[i])] = int(i);
    m_viewStale = false;
}

// Renumbers positions from `from` onward; positions before an insert or erase at `from` stay
// correct.
void Table::updatePositions(int from)
{
    for (size_t i = size_t(std::max(0, from)); i < m_view.size(); ++i)
        m_viewPos[size_t(m_view[i])] = int(i);
}

void Table::removeFromView(int slot)
{
    const int pos = m_viewPos[size_t(slot)];
    if (pos < 0)
        return;
    m_view.erase(m_view.begin() + pos);
    m_viewPos[size_t(slot)] = -1;
    updatePositions(pos);
}

// Inserts one slot without rebuilding the view. With sort fields, upper_bound places an equal key
// after the existing ones: keys [A, B, B, C] plus a new B puts it at index 3. Without sort fields
// the hint is used; failing that, file order decides.
void Table::placeInView(int slot, int hintPos)
{
    if (!rowMatches(slot))
        return;
    size_t pos;
    // upper_bound needs a sorted view; post() avoids this call when the view is stale or sorted by
    // a computed field.
    if (!m_indexFields.empty()) {
        pos = size_t(
            std::upper_bound(m_view.begin(), m_view.end(), slot, [this](int a, int b) { return slotLess(a, b); }) -
            m_view.begin());
    } else if (hintPos >= 0 && size_t(hintPos) <= m_view.size()) {
        pos = size_t(hintPos);
    } else {
        // file order: before the first row of the view that follows this one
        auto it = std::find(m_order.begin(), m_order.end(), slot);
        pos = m_view.size();
        for (++it; it != m_order.end(); ++it) {
            if (m_viewPos[size_t(*it)] >= 0) {
                pos = size_t(m_viewPos[size_t(*it)]);
                break;
            }
        }
    }
    m_view.insert(m_view.begin() + qsizetype(pos), slot);
    updatePositions(int(pos));
}

// Rebuilds the view. The current record is kept if it is still visible; otherwise the first record
// becomes current. bof is left unchanged.
void Table::refresh()
{
    if (m_state == State::Inactive)
        return;
    announceReset();
    rebuildView();
    if (m_cur >= 0 && m_viewPos[size_t(m_cur)] < 0)
        m_cur = m_view.empty() ? -1 : m_view.front();
    m_eof = m_view.empty();
    notifyReset();
}

bool Table::orderUsesComputed() const
{
    for (int f : m_indexFields) {
        if (m_fields[size_t(f)].computed)
            return true;
    }
    return false;
}

// Whether the view may change when the inputs of computed fields change: through the order, or
// through a filter that names a computed field.
bool Table::viewUsesComputed() const
{
    if (orderUsesComputed())
        return true;
    if (!m_filtered || !m_filter)
        return false;
    // a name in the text may be a false alarm; that only costs a rebuild
    for (const FieldDef &f : m_fields) {
        if (f.computed && m_filterText.contains(f.name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Keeps the position when the current record leaves the view. For example, if the record was at
// position 5 and the view shrinks to 3, the record at position 2 (the last) becomes current.
void Table::rebuildKeepingPlace(int oldPos)
{
    rebuildView();
    if (m_cur >= 0 && m_viewPos[size_t(m_cur)] < 0) {
        // the record left the view: stay at its place
        m_cur = m_view.empty() ? -1 : m_view[size_t(std::clamp(oldPos, 0, int(m_view.size()) - 1))];
    }
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

// Connected by dependOn(): the other table's records changed, so computed fields that read it may
// now give other values.
void Table::computedInputsChanged()
{
    ++m_generation; // independent views on computed fields go stale
    if (m_state == State::Inactive || !viewUsesComputed())
        return;
    // Marks the view for post(), cancel() or enableControls() to rebuild.
    m_viewStale = true;
    // the record being edited keeps its slot until it is left; a suspended
    // display follows when it is resumed
    if (isEditing() || controlsDisabled())
        return;
    const int before = m_cur;
    announceReset();
    rebuildKeepingPlace(recNo());
    notifyReset();
    if (m_cur != before)
        notifyScroll();
}

void Table::dependOn(Table &source)
{
    connect(&source, &Table::recordsChanged, this, &Table::computedInputsChanged);
}

// The current record's view position, or -1 when there is no current record or it is not in the
// view.
int Table::recNo() const
{
    if (m_cur < 0 || size_t(m_cur) >= m_viewPos.size())
        return -1;
    return m_viewPos[size_t(m_cur)];
}

// Also runs afterScroll and currentChanged through notifyScroll().
void Table::setCurrent(int slot)
{
    m_cur = slot;
    notifyScroll();
}

// Moves to the first record without notifying; the callers notify afterwards.
void Table::goFirstQuietly()
{
    m_bof = true;
    m_eof = m_view.empty();
    m_cur = m_view.empty() ? -1 : m_view.front();
}

void Table::first()
{
    // A changed buffer is posted first; if posting fails, the move is not made.
    if (!checkBrowseMode())
        return;
    m_bof = true;
    m_eof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : m_view.front());
}

void Table::last()
{
    if (!checkBrowseMode())
        return;
    m_eof = true;
    m_bof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : m_view.back());
}

void Table::next()
{
    if (!checkBrowseMode())
        return;
    const int pos = recNo();
    // At the last record, or with no current one, only eof is set and the current record stays.
    if (pos < 0 || size_t(pos) + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    setCurrent(m_view[size_t(pos) + 1]);
}

void Table::prior()
{
    if (!checkBrowseMode())
        return;
    const int pos = recNo();
    if (pos <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    m_eof = false;
    setCurrent(m_view[size_t(pos) - 1]);
}

bool Table::moveTo(int viewPos)
{
    if (viewPos < 0 || size_t(viewPos) >= m_view.size())
        return false;
    // the record, not the place: posting the current one may reorder the view
    const int target = m_view[size_t(viewPos)];
    if (target == m_cur && !isEditing())
        return true;
    if (!checkBrowseMode())
        return false;
    // Posting may have filtered the target out of the view; the move then fails.
    if (size_t(target) >= m_viewPos.size() || m_viewPos[size_t(target)] < 0)
        return false;
    m_bof = m_eof = false;
    setCurrent(target);
    return true;
}

// --- values --------------------------------------------------------------------

bool RecordRef::computed(int field) const
{
    return m_table && field >= 0 && field < m_table->fieldCount() && m_table->m_fields[size_t(field)].computed;
}

// True when the reference points at a stored slot rather than at an edit buffer.
bool RecordRef::storedRow() const
{
    return m_table && !m_row && m_slot >= 0 && m_slot < m_table->m_store->rowCount();
}

// A computed field is computed only for a non-empty buffer or a live slot. Without calcField, or
// for a deleted slot, the value is empty.
Value RecordRef::value(int field) const
{
    if (!m_table || field < 0 || field >= m_table->fieldCount())
        return Value();
    if (m_table->m_fields[size_t(field)].computed) {
        const bool live = m_row ? !m_row->empty() : storedRow() && m_table->m_live[size_t(m_slot)];
        if (!m_table->calcField || !live)
            return Value();
        return m_table->calcField(*m_table, *this, field);
    }
    // A field outside a short buffer reads as empty.
    if (m_row)
        return size_t(field) < m_row->size() ? (*m_row)[size_t(field)] : Value();
    return storedRow() ? m_table->m_store->value(m_slot, field) : Value();
}

bool RecordRef::isNull(int field) const
{
    if (computed(field))
        return value(field).isNull();
    if (m_row)
        return field < 0 || size_t(field) >= m_row->size() || (*m_row)[size_t(field)].isNull();
    return !storedRow() || field < 0 || field >= m_table->fieldCount() || m_table->m_store->isNull(m_slot, field);
}

// Empty and out-of-range values read as 0.
qint64 RecordRef::number(int field) const
{
    if (computed(field))
        return value(field).rawNumber();
    if (m_row)
        return field < 0 || size_t(field) >= m_row->size() ? 0 : (*m_row)[size_t(field)].rawNumber();
    if (!storedRow() || field < 0 || field >= m_table->fieldCount() || m_table->m_store->isNull(m_slot, field))
        return 0;
    return m_table->m_store->number(m_slot, field);
}

// A computed text is kept in m_scratch; the returned view lasts only until the next computed text
// is read through this same reference.
QStringView RecordRef::text(int field) const
{
    if (computed(field)) {
        m_scratch = value(field);
        return m_scratch.rawText();
    }
    if (m_row)
        return field < 0 || size_t(field) >= m_row->size() ? QStringView()
                                                           : QStringView((*m_row)[size_t(field)].rawText());
    if (!storedRow() || field < 0 || field >= m_table->fieldCount())
        return QStringView();
    return m_table->m_store->text(m_slot, field);
}

RecordRef Table::record(int slot) const
{
    return RecordRef(this, nullptr, slot);
}

// While editing, values are read from the unposted buffer (slot -1).
RecordRef Table::currentRecord() const
{
    if (isEditing())
        return RecordRef(this, &m_buffer, -1);
    return record(m_cur);
}

// Computed texts are kept in m_textScratch, so each call replaces the text behind the previously
// returned view.
QStringView Table::text(int slot, int field) const
{
    if (field >= 0 && size_t(field) < m_fields.size() && m_fields[size_t(field)].computed) {
        m_textScratch = slotValue(slot, field);
        return m_textScratch.rawText();
    }
    return record(slot).text(field);
}

Value Table::slotValue(int slot, int field) const
{
    return record(slot).value(field);
}

// While editing this reads the buffer; with no current record it returns an empty value.
Value Table::value(int field) const
{
    if (field < 0 || size_t(field) >= m_fields.size())
        return Value();
    if (isEditing())
        return currentRecord().value(field);
    if (m_cur < 0)
        return Value();
    return slotValue(m_cur, field);
}

Value Table::value(QStringView name) const
{
    return value(fieldIndex(name));
}

// Works only while editing and never for a computed field. The value is converted to the field's
// type, and a failed conversion changes nothing. Strings are cut to the field size: 35 characters
// in a size-30 field keep the first 30.
bool Table::setValue(int field, const Value &v)
{
    if (!isEditing() || field < 0 || size_t(field) >= m_fields.size())
        return false;
    const FieldDef &f = m_fields[size_t(field)];
    if (f.computed)
        return false;
    bool ok = true;
    Value converted = v.convertedTo(f.type, &ok);
    if (!ok)
        return false;
    if (f.type == FieldType::String && f.size > 0 && converted.rawText().size() > f.size)
        converted = Value::text(converted.rawText().left(f.size));
    m_buffer[size_t(field)] = converted;
    m_bufferChanged = true;
    // Redraws the row only when it is shown and displays are not suspended.
    if (!controlsDisabled() && recNo() >= 0)
        emit rowChanged(recNo());
    return true;
}

bool Table::setValue(QStringView name, const Value &v)
{
    return setValue(fieldIndex(name), v);
}

// --- editing -------------------------------------------------------------------

void Table::setError(QString *out, const QString &message)
{
    m_lastError = message;
    if (out)
        *out = message;
}

// Any pending edit is posted or dropped first, and beforeInsert may refuse. The buffer starts all
// empty. m_insertBefore remembers the current slot, so post() places the record before it in file
// order. afterInsert runs in the Insert state, so it can set defaults.
bool Table::insert()
{
    if (m_state == State::Inactive || !checkBrowseMode())
        return false;
    if (beforeInsert && !beforeInsert(*this))
        return false;
    m_buffer.assign(m_fields.size(), Value());
    m_insertBefore = m_cur;
    m_state = State::Insert;
    m_bufferChanged = false;
    emit stateChanged();
    if (afterInsert)
        afterInsert(*this);
    return true;
}

// Like insert(), but m_insertBefore of -1 makes post() put the record last in file order.
bool Table::append()
{
    if (m_state == State::Inactive || !checkBrowseMode())
        return false;
    if (beforeInsert && !beforeInsert(*this))
        return false;
    m_buffer.assign(m_fields.size(), Value());
    m_insertBefore = -1;
    m_state = State::Insert;
    m_bufferChanged = false;
    emit stateChanged();
    if (afterInsert)
        afterInsert(*this);
    return true;
}

// Already editing returns true without calling beforeEdit again. The buffer receives a copy of the
// stored row.
bool Table::edit()
{
    if (isEditing())
        return true;
    if (m_state != State::Browse || m_cur < 0)
        return false;
    if (beforeEdit && !beforeEdit(*this))
        return false;
    m_store->readRow(m_cur, m_buffer);
    m_state = State::Edit;
    m_bufferChanged = false;
    emit stateChanged();
    return true;
}

// Reuses the most recently freed slot first. A new row grows m_viewPos and m_live so that they
// keep one entry per store row.
int Table::allocSlot()
{
    if (!m_freeSlots.empty()) {
        const int slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_viewPos[size_t(slot)] = -1;
        m_live[size_t(slot)] = true;
        return slot;
    }
    const int slot = m_store->addRow();
    m_viewPos.push_back(-1);
    m_live.push_back(true);
    return slot;
}

// Writes the buffer into the slot; columns the store does not keep are skipped. An unchanged text
// is not written again.
void Table::storeRow(int slot, const Row &row)
{
    for (int f = 0; f < m_store->fieldCount(); ++f) {
        if (!m_store->stores(f))
            continue;
        // Fields missing from a short row are made empty.
        const Value &v = size_t(f) < row.size() ? row[size_t(f)] : Value();
        if (v.isNull())
            m_store->setNull(slot, f);
        else if (v.kind() == Value::Kind::Text && m_store->kind(f) == Value::Kind::Text) {
            if (m_store->text(slot, f) != QStringView(v.rawText()))
                m_store->setText(slot, f, v.rawText());
        } else
            m_store->setValue(slot, f, v);
    }
}

// Steps: the beforePost hook, the unique-key check, writing to the store, updating the indexes,
// placing the record in the view, returning to Browse, notifying, then afterPost. The buffer stays
// in place if any check fails.
bool Table::post(QString *error)
{
    m_lastError.clear();
    if (error)
        error->clear();
    if (!isEditing())
        return true;
    if (beforePost && !beforePost(*this))
        return false; // refused silently; the record stays in its state
    if (!isEditing())
        return true; // the handler finished the record itself
    // The check uses the look-up index on the unique field. On insert, any holder of the key
    // conflicts; on edit, any holder other than the current slot does. An empty key is never
    // checked.
    if (m_uniqueField >= 0) {
        const Value &key = m_buffer[size_t(m_uniqueField)];
        if (!key.isNull()) {
            LookupIndex &idx = lookupIndex({m_uniqueField});
            const std::vector<int> *taken = idx.bucket({key}, false);
            if (taken) {
                for (int s : *taken) {
                    if (m_state == State::Insert || s != m_cur) {
                        setError(error,
                                 QCoreApplication::translate(
                                     "Table", "Schlüsselverletzung: Der Wert „%1“ im Feld „%2“ ist bereits vergeben.")
                                     .arg(key.toText(), m_fields[size_t(m_uniqueField)].name));
                        return false;
                    }
                }
            }
        }
    }

    int slot;
    const int oldPos = recNo();
    // Between beginBulkInsert() and endBulkInsert() the view is left alone; the end rebuilds it
    // once.
    const bool bulk = m_bulkDepth > 0; // the view follows at the end
    if (!bulk)
        announceReset();
    // an order on a computed field or a view that missed changes of its
    // inputs is no longer sorted: no binary search in it
    const bool wholeView = !bulk && (m_viewStale || orderUsesComputed());
    if (m_state == State::Insert) {
        slot = allocSlot();
        storeRow(slot, m_buffer);
        // The slot being inserted before is found in file order; if it is not found, the record
        // goes last.
        auto it = m_insertBefore >= 0 ? std::find(m_order.begin(), m_order.end(), m_insertBefore) : m_order.end();
        m_order.insert(it, slot);
        indexAdd(slot);
        // The position hint for a view without sort fields.
        int hint = -1;
        if (m_insertBefore < 0)
            hint = int(m_view.size()); // appended: last in file order, so last in the view
        else if (m_viewPos[size_t(m_insertBefore)] >= 0)
            hint = m_viewPos[size_t(m_insertBefore)];
        if (!wholeView && !bulk)
            placeInView(slot, hint);
    } else {
        slot = m_cur;
        bool keyChanged = false;
        // The order key counts as changed when any sort field differs. A computed sort field
        // always counts as changed, since its value cannot be compared here.
        for (int f : m_indexFields) {
            if (m_fields[size_t(f)].computed || m_store->value(slot, f) != m_buffer[size_t(f)])
                keyChanged = true;
        }
        // Must run before storeRow(): indexRemove() reads the old key from the store, and the slot
        // would otherwise stay in its old bucket.
        indexRemove(slot);
        storeRow(slot, m_buffer);
        indexAdd(slot);
        const int pos = m_viewPos[size_t(slot)];
        // The record is repositioned only if it was not visible, its order key changed, or it no
        // longer passes the filter.
        if (!bulk && !wholeView && (pos < 0 || keyChanged || !rowMatches(slot))) {
            removeFromView(slot);
            // Without sort fields the old position is the hint; if the record was not visible
            // (-1), file order decides.
            placeInView(slot, m_indexFields.empty() ? pos : -1);
        }
    }
    if (wholeView)
        rebuildView();
    m_buffer.clear();
    m_bufferChanged = false;
    m_insertBefore = -1;
    m_state = State::Browse;
    m_modified = true;
    ++m_generation;
    // Bulk mode: m_cur is set without a view reset or a scroll notification.
    if (bulk) {
        m_bulkPosted = true;
        m_cur = slot;
        emit stateChanged();
        if (afterPost)
            afterPost(*this);
        return true;
    }
    // The record is still visible: it stays current.
    if (m_viewPos[size_t(slot)] >= 0) {
        m_cur = slot;
    } else if (!m_view.empty()) {
        // the record left the view: stay at its place
        const int p = std::clamp(oldPos, 0, int(m_view.size()) - 1);
        m_cur = m_view[size_t(p)];
    } else {
        m_cur = -1;
    }
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    notifyReset();
    emit recordsChanged();
    emit stateChanged();
    if (afterPost)
        afterPost(*this);
    notifyScroll();
    return true;
}

// Discards the buffer; the store is untouched, so nothing needs to be undone in the indexes or the
// view.
void Table::cancel()
{
    if (!isEditing())
        return;
    m_buffer.clear();
    m_bufferChanged = false;
    m_insertBefore = -1;
    m_state = State::Browse;
    emit stateChanged();
    if (afterCancel)
        afterCancel(*this);
    // A view marked stale during the edit is rebuilt now that the record is left.
    if (m_viewStale && !controlsDisabled()) {
        const int before = m_cur;
        announceReset();
        rebuildKeepingPlace(recNo());
        notifyReset();
        if (m_cur != before)
            notifyScroll();
        return;
    }
    if (!controlsDisabled() && recNo() >= 0)
        emit rowChanged(recNo());
}

// A changed buffer is posted and the result returned; an unchanged one is cancelled, which also
// runs afterCancel.
bool Table::checkBrowseMode(QString *error)
{
    if (!isEditing())
        return true;
    if (m_bufferChanged)
        return post(error);
    cancel();
    return true;
}

// Cancelling an insert counts as a delete. An edit is cancelled first, and then the stored record
// is deleted.
bool Table::deleteRecord()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_state != State::Browse || m_cur < 0)
        return false;
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int slot = m_cur;
    const int pos = recNo();
    announceReset();
    // The key is read from the store here, so the index must be updated before clearRow() empties
    // the row.
    indexRemove(slot);
    removeFromView(slot);
    m_order.erase(std::find(m_order.begin(), m_order.end(), slot));
    // The slot is freed for allocSlot() to reuse; the store's row count stays the same, so the
    // other slot numbers do not change.
    m_store->clearRow(slot);
    m_live[size_t(slot)] = false;
    m_freeSlots.push_back(slot);
    m_modified = true;
    ++m_generation;
    // The record that now sits at the same position becomes current. With view [a, b, c], deleting
    // b makes c current with eof false; deleting c makes b current with eof true.
    m_bof = pos <= 0;
    if (m_view.empty()) {
        m_cur = -1;
        m_eof = m_bof = true;
    } else if (size_t(pos) < m_view.size()) {
        m_cur = m_view[size_t(pos)];
        m_eof = false;
    } else {
        m_cur = m_view.back();
        m_eof = true; // the last record went: loops "while not eof" end here
    }
    notifyReset();
    emit recordsChanged();
    if (afterDelete)
        afterDelete(*this);
    notifyScroll();
    return true;
}

// --- many records at once ---------------------------------------------------------

int Table::deleteRecords(const std::vector<int> &targets)
{
    if (m_state == State::Insert || m_state == State::Edit)
        cancel();
    if (m_state != State::Browse)
        return 0;
    if (afterDelete) {
        // its owner may look at the table after each record: the long way
        int deleted = 0;
        for (int slot : targets) {
            const int pos = slot >= 0 && size_t(slot) < m_viewPos.size() ? m_viewPos[size_t(slot)] : -1;
            // Each record is made current and then deleted. The m_cur check catches the case where
            // posting moved the record.
            if (pos >= 0 && moveTo(pos) && m_cur == slot && deleteRecord())
                ++deleted;
        }
        return deleted;
    }
    // Flags each slot to delete, so that duplicates in targets are counted once.
    std::vector<char> dead(m_live.size(), 0);
    std::vector<int> gone;
    gone.reserve(targets.size());
    // the rule is asked from the last record backwards, as a user deleting
    // them one by one from the end would
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        const int slot = *it;
        // Skips slots that are out of range, already deleted, or already chosen.
        if (slot < 0 || size_t(slot) >= m_live.size() || !m_live[size_t(slot)] || dead[size_t(slot)])
            continue;
        if (beforeDelete) {
            // m_cur is set without notifying. A refused record is skipped, and the others are
            // still asked.
            m_cur = slot; // the rule reads the record it is asked about
            if (!beforeDelete(*this))
                continue;
        }
        dead[size_t(slot)] = 1;
        gone.push_back(slot);
    }
    // With nothing deleted, the first record becomes current regardless of where the current
    // record was.
    if (gone.empty()) {
        m_cur = m_view.empty() ? -1 : m_view.front();
        return 0;
    }
    announceReset();
    for (int slot : gone) {
        indexRemove(slot);
        m_store->clearRow(slot);
        m_live[size_t(slot)] = false;
        m_viewPos[size_t(slot)] = -1;
        m_freeSlots.push_back(slot);
    }
    const auto isDead = [&dead](int slot) { return dead[size_t(slot)] != 0; };
    // One pass each over the view and the file order, instead of one erase per record.
    m_view.erase(std::remove_if(m_view.begin(), m_view.end(), isDead), m_view.end());
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), isDead), m_order.end());
    updatePositions(0);
    m_modified = true;
    ++m_generation;
    m_cur = m_view.empty() ? -1 : m_view.front();
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    emit recordsChanged();
    notifyScroll();
    return int(gone.size());
}

// Copies the live rows in file order. m_current holds the current record's position in m_order,
// and restore() uses it as a slot of the copied store.
TableSnapshot Table::snapshot() const
{
    TableSnapshot snap;
    snap.m_taken = true;
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_order[i] == m_cur)
            snap.m_current = int(i);
    }
    snap.m_store = m_store->copyRows(m_order);
    snap.m_modified = m_modified;
    snap.m_generation = m_generation;
    return snap;
}

void Table::restore(const TableSnapshot &snap)
{
    if (!snap.m_taken || m_state == State::Inactive)
        return;
    cancel();
    announceReset();
    // rows written to the file since the snapshot must be written again
    const bool modified = snap.m_generation == m_generation ? m_modified : true;
    ++m_generation;
    // Restores from a copy, so the same snapshot can be restored more than once.
    std::vector<int> all(size_t(snap.m_store->rowCount()));
    std::iota(all.begin(), all.end(), 0);
    takeStore(snap.m_store->copyRows(all));
    m_lookups.clear();
    m_viewStale = false;
    rebuildView();
    if (snap.m_current >= 0 && m_viewPos[size_t(snap.m_current)] >= 0)
        m_cur = snap.m_current;
    else
        m_cur = m_view.empty() ? -1 : m_view.front();
    // bof is true only when there is no current record or it is at view position 0.
    m_bof = m_cur < 0 || m_viewPos[size_t(m_cur)] == 0;
    m_eof = m_view.empty();
    m_modified = modified;
    notifyReset();
    emit recordsChanged();
    notifyScroll();
}

void Table::watchStoredRows()
{
    m_store->watchRows();
}

quint64 Table::storeId() const
{
    return m_store->id();
}

void Table::compactTexts()
{
    m_store->compactIfWasteful();
}

// Calls nest; the outermost begin clears the flag that records whether anything was posted.
void Table::beginBulkInsert()
{
    if (m_bulkDepth++ == 0)
        m_bulkPosted = false;
}

void Table::endBulkInsert()
{
    // Only the outermost end with something posted rebuilds the view. If the last posted record is
    // not visible, the last record becomes current.
    if (m_bulkDepth == 0 || --m_bulkDepth > 0 || !m_bulkPosted)
        return;
    m_bulkPosted = false;
    announceReset();
    const int posted = m_cur;
    rebuildView();
    if (posted < 0 || m_viewPos[size_t(posted)] < 0)
        m_cur = m_view.empty() ? -1 : m_view.back();
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    notifyReset();
    emit recordsChanged();
    notifyScroll();
}

// --- order, filter, look-up ------------------------------------------------------

bool Table::parseFieldList(const QString &names, std::vector<int> *out) const
{
    out->clear();
    const auto parts = QStringView(names).split(u';');
    for (QStringView p : parts) {
        p = p.trimmed();
        if (p.isEmpty())
            continue; // ";" and "Nachname;" occur and mean the non-empty names
        const int f = fieldIndex(p);
        if (f < 0)
            return false;
        out->push_back(f);
    }
    return true;
}

void Table::setIndexFieldNames(const QString &names)
{
    if (!checkBrowseMode())
        return;
    std::vector<int> fields;
    // Without fields defined, the names are stored unchecked; setFields() parses them later.
    if (!m_fields.empty() && !parseFieldList(names, &fields)) {
        m_lastError = QCoreApplication::translate("Table", "Unbekanntes Feld in der Sortierung „%1“.")
                          .arg(MessageText::excerpt(names));
        return;
    }
    if (m_state != State::Inactive)
        announceReset();
    m_indexFieldNames = names;
    m_indexFields = std::move(fields);
    if (m_state == State::Inactive)
        return;
    rebuildView();
    if (m_cur >= 0 && m_viewPos[size_t(m_cur)] < 0)
        m_cur = m_view.empty() ? -1 : m_view.front();
    notifyReset();
    notifyScroll();
}

bool Table::setFilter(const QString &expression, QString *error)
{
    if (!checkBrowseMode(error))
        return false;
    std::unique_ptr<FilterExpr> parsed;
    // The expression is parsed before anything changes, so a bad one leaves the old filter in
    // place. An empty expression means no filter.
    if (!expression.trimmed().isEmpty()) {
        QString message;
        parsed = FilterExpr::parse(expression, *this, m_filterCaseInsensitive, &message);
        if (!parsed) {
            setError(error, message);
            return false;
        }
    }
    // The view is rebuilt only while filtering is on and the table is open; otherwise the filter
    // is only stored.
    const bool follow = m_filtered && m_state != State::Inactive;
    if (follow)
        announceReset();
    m_filterText = expression;
    m_filter = std::move(parsed);
    if (follow) {
        rebuildView();
        goFirstQuietly();
        notifyReset();
        notifyScroll();
    }
    return true;
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (!checkBrowseMode())
        return;
    if (m_state != State::Inactive)
        announceReset();
    m_filtered = on;
    // On an inactive table only the setting is stored.
    if (m_state == State::Inactive)
        return;
    rebuildView();
    goFirstQuietly();
    notifyReset();
    notifyScroll();
}

void Table::setFilterCaseInsensitive(bool on)
{
    if (on == m_filterCaseInsensitive)
        return;
    // as with the other filter settings, the record is left first
    if (!checkBrowseMode())
        return;
    const bool follow = m_filtered && m_state != State::Inactive;
    if (follow)
        announceReset();
    m_filterCaseInsensitive = on;
    // The text is parsed again with the new case setting. If it fails to parse, no filter is held
    // and the view shows every record.
    if (!m_filterText.trimmed().isEmpty())
        m_filter = FilterExpr::parse(m_filterText, *this, on, nullptr);
    if (follow) {
        rebuildView();
        goFirstQuietly();
        notifyReset();
        notifyScroll();
    }
}

// Indexes are cached by field list, with two bytes per field number in the cache key. Each index
// is built once over all live rows and then kept current by post() and the delete functions.
Table::LookupIndex &Table::lookupIndex(const std::vector<int> &fields) const
{
    std::string name;
    for (int f : fields) {
        name.push_back(char(f & 0xFF));
        name.push_back(char(f >> 8));
    }
    auto it = m_lookups.find(name);
    if (it != m_lookups.end())
        return *it->second;
    auto idx = std::make_unique<LookupIndex>();
    idx->fields = fields;
    // An index is packed only for one to three fields, none of them computed or String. With two
    // or three fields, each must be Integer or Boolean; a single field may be of another number
    // kind. For example, member, year and quarter as integers are packed.
    bool numbers = fields.size() <= 3;
    for (int f : fields) {
        const FieldDef &def = m_fields[size_t(f)];
        const bool whole = def.type == FieldType::Integer || def.type == FieldType::Boolean;
        numbers = numbers && !def.computed && def.type != FieldType::String && (fields.size() == 1 || whole);
    }
    idx->packed = numbers;
    if (numbers)
        idx->numbers.reserve(m_order.size());
    else
        idx->hits.reserve(m_order.size());
    for (int slot : m_order)
        indexAdd(*idx, slot);
    return *m_lookups.emplace(name, std::move(idx)).first->second;
}

// Reads the key from the store, so it applies only to stored rows. m_keyScratch is reused to avoid
// allocating.
void Table::slotKey(const LookupIndex &idx, int slot, std::vector<Value> &out) const
{
    out.resize(idx.fields.size());
    for (size_t i = 0; i < idx.fields.size(); ++i)
        out[i] = m_store->value(slot, idx.fields[i]);
}

void Table::indexAdd(LookupIndex &idx, int slot) const
{
    slotKey(idx, slot, m_keyScratch);
    idx.bucket(m_keyScratch, true)->push_back(slot);
}

void Table::indexAdd(int slot)
{
    for (auto &entry : m_lookups)
        indexAdd(*entry.second, slot);
}

// Takes each record out of every index under its current stored key, so it must run before the
// stored values change.
void Table::indexRemove(int slot)
{
    for (auto &entry : m_lookups) {
        LookupIndex &idx = *entry.second;
        slotKey(idx, slot, m_keyScratch);
        std::vector<int> *v = idx.bucket(m_keyScratch, false);
        if (!v)
            continue;
        v->erase(std::remove(v->begin(), v->end(), slot), v->end());
        // an empty bucket stays: the key is often taken again at once
    }
}

// A cached field list that contains an unknown name is stored as empty, so it always returns
// false. The hits include records filtered out of the view, and the pointer lasts only until the
// next index change.
bool Table::findMatches(const QString &fieldNames, const std::vector<Value> &values,
                        const std::vector<int> **hits) const
{
    *hits = nullptr;
    // the same few field lists are asked again and again: parse each once
    auto cached = m_fieldLists.find(fieldNames);
    if (cached == m_fieldLists.end()) {
        std::vector<int> parsed;
        if (!parseFieldList(fieldNames, &parsed))
            parsed.clear();
        cached = m_fieldLists.emplace(fieldNames, std::move(parsed)).first;
    }
    const std::vector<int> &fields = cached->second;
    if (fields.empty() || fields.size() != values.size())
        return false;
    std::vector<Value> key(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = m_fields[size_t(fields[i])];
        if (f.computed)
            return false;
        bool ok = true;
        // Each value is converted to its field's type, so a value of another kind can find the
        // stored one whenever convertedTo() accepts the conversion.
        key[i] = values[i].convertedTo(f.type, &ok);
        if (!ok)
            return false;
    }
    LookupIndex &idx = lookupIndex(fields);
    const std::vector<int> *found = idx.bucket(key, false);
    // A bucket can exist but be empty, because indexRemove() leaves empty buckets in place.
    if (!found || found->empty())
        return false;
    *hits = found;
    return true;
}

bool Table::locate(const QString &fieldNames, const std::vector<Value> &values)
{
    if (m_state == State::Inactive || !checkBrowseMode())
        return false;
    const std::vector<int> *hits = nullptr;
    if (!findMatches(fieldNames, values, &hits))
        return false;
    // The hit with the lowest view position wins; hits that are filtered out of the view are
    // ignored.
    int best = -1;
    for (int s : *hits) {
        const int p = m_viewPos[size_t(s)];
        if (p >= 0 && (best < 0 || p < best))
            best = p;
    }
    if (best < 0)
        return false;
    m_eof = m_bof = false;
    setCurrent(m_view[size_t(best)]);
    return true;
}

// Looks at every live record, filtered or not, and never moves the current record.
bool Table::contains(const QString &fieldNames, const std::vector<Value> &values) const
{
    const std::vector<int> *hits = nullptr;
    return findMatches(fieldNames, values, &hits);
}

// --- display suspension ----------------------------------------------------------

void Table::disableControls()
{
    // Calls nest, and each must be matched by enableControls().
    ++m_disableCount;
}

void Table::enableControls()
{
    if (m_disableCount == 0)
        return;
    // At the outermost enable: a stale view is rebuilt, a reset held back is closed, and the
    // current position is announced once.
    if (--m_disableCount == 0) {
        if (m_viewStale && !isEditing() && m_state != State::Inactive) {
            announceReset();
            rebuildKeepingPlace(recNo());
        }
        if (m_resetOpen) {
            m_resetOpen = false;
            emit viewReset();
        }
        emit currentChanged(recNo());
    }
}

void Table::announceReset()
{
    // At most one reset is open at a time, so nested changes announce only once.
    if (m_resetOpen)
        return;
    m_resetOpen = true;
    emit viewAboutToReset();
}

void Table::notifyReset()
{
    announceReset(); // never an end without a beginning
    // While displays are suspended the reset stays open and enableControls() closes it.
    if (controlsDisabled())
        return; // enableControls() ends it
    m_resetOpen = false;
    emit viewReset();
}

void Table::notifyScroll()
{
    if (afterScroll)
        afterScroll(*this);
    if (!controlsDisabled())
        emit currentChanged(recNo());
}

// --- independent views -------------------------------------------------------------

RecordView::RecordView(const Table &table) : m_table(&table), m_schema(table.m_schema) {}

RecordView::~RecordView() = default;

// Brings the view up to the table's columns first, then parses the names. An unknown name leaves
// the previous order in place.
bool RecordView::setOrder(const QString &fieldNames, QString *error)
{
    compileFor(m_table->m_schema);
    std::vector<int> fields;
    if (!m_table->parseFieldList(fieldNames, &fields)) {
        if (error)
            *error = QCoreApplication::translate("Table", "Unbekanntes Feld in der Sortierung „%1“.").arg(fieldNames);
        return false;
    }
    m_fields = std::move(fields);
    m_orderText = fieldNames;
    m_dirty = true;
    return true;
}

// A bad expression leaves the previous filter in place; an empty one removes the filter.
bool RecordView::setFilter(const QString &expression, bool caseInsensitive, QString *error)
{
    compileFor(m_table->m_schema);
    std::unique_ptr<FilterExpr> parsed;
    if (!expression.trimmed().isEmpty()) {
        QString message;
        parsed = FilterExpr::parse(expression, *m_table, caseInsensitive, &message);
        if (!parsed) {
            if (error)
                *error = message;
            return false;
        }
    }
    m_filter = std::move(parsed);
    m_filterText = expression;
    m_caseInsensitive = caseInsensitive;
    m_dirty = true;
    return true;
}

// m_broken makes update() produce an empty list until texts that fit the new columns are set.
void RecordView::compileFor(quint64 schema)
{
    if (schema == m_schema)
        return;
    // field numbers of another set of columns: take the texts again; what no
    // longer fits selects nothing
    m_schema = schema;
    m_broken = false;
    if (!m_table->parseFieldList(m_orderText, &m_fields)) {
        m_fields.clear();
        m_broken = true;
    }
    m_filter.reset();
    if (!m_filterText.trimmed().isEmpty()) {
        m_filter = FilterExpr::parse(m_filterText, *m_table, m_caseInsensitive, nullptr);
        if (!m_filter)
            m_broken = true;
    }
}

// m_builtAt records the generation the list was built from. A broken view gets no slots. Otherwise
// the records are filtered in file order and then sorted with the table's sortSlots().
void RecordView::update()
{
    compileFor(m_table->m_schema);
    m_slots.clear();
    m_builtAt = m_table->generation();
    m_dirty = false;
    if (m_broken)
        return;
    m_slots.reserve(m_table->m_order.size());
    for (int slot : m_table->m_order) {
        if (!m_filter || m_filter->matches(*m_table, slot))
            m_slots.push_back(slot);
    }
    m_table->sortSlots(m_slots, m_fields);
}

// --- loader -------------------------------------------------------------------------

namespace {

// Same kinds as Table::storageKinds(), taken from a field list before any table exists.
std::vector<Value::Kind> kindsOf(const std::vector<FieldDef> &fields)
{
    std::vector<Value::Kind> kinds;
    kinds.reserve(fields.size());
    for (const FieldDef &f : fields)
        kinds.push_back(f.computed ? Value::Kind::Null : kindForFieldType(f.type));
    return kinds;
}

} // namespace

TableLoader::TableLoader(const std::vector<FieldDef> &fields) : m_store(std::make_unique<TableStore>(kindsOf(fields)))
{
}

TableLoader::~TableLoader() = default;
TableLoader::TableLoader(TableLoader &&) noexcept = default;
TableLoader &TableLoader::operator=(TableLoader &&) noexcept = default;

void TableLoader::reserve(int records)
{
    m_store->reserve(records);
}

// Adds an empty row and makes it the one that the setters fill.
int TableLoader::addRecord()
{
    m_current = m_store->addRow();
    return m_current;
}

int TableLoader::count() const
{
    return m_store->rowCount();
}

void TableLoader::setNumber(int field, qint64 v)
{
    // Ignored when no record has been added or the field is out of range.
    if (m_current >= 0 && field >= 0 && field < m_store->fieldCount())
        m_store->setNumber(m_current, field, v);
}

void TableLoader::setText(int field, QStringView s)
{
    if (m_current >= 0 && field >= 0 && field < m_store->fieldCount())
        m_store->setText(m_current, field, s);
}

void TableLoader::setValue(int field, const Value &v)
{
    if (m_current >= 0 && field >= 0 && field < m_store->fieldCount())
        m_store->setValue(m_current, field, v);
}

// Extra values beyond the store's fields are dropped, and empty ones leave the cell unset.
void TableLoader::addRow(const Row &row)
{
    addRecord();
    const int n = std::min(int(row.size()), m_store->fieldCount());
    for (int f = 0; f < n; ++f) {
        if (!row[size_t(f)].isNull())
            m_store->setValue(m_current, f, row[size_t(f)]);
    }
}

// The last row of the given store becomes current; an empty store gives -1.
void TableLoader::setStore(std::unique_ptr<TableStore> store)
{
    m_store = std::move(store);
    m_current = m_store->rowCount() - 1;
}
