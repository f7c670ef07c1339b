#pragma once

#include "core/FileDigest.h"
#include "core/Value.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class FilterExpr;
class Table;
class TableStore;
// What the last write of a table left on disk: the records' generation
// then, and the file as it stood after the write. While neither changed, a
// save may write the same bytes again without serializing; while the store
// and the file's head are the same, it copies each row not stored into since
// (TableStore::watchRows) from where that file has it.
struct WrittenTableFile
{
    struct RowSpan
    {
        quint32 offset = 0;
        quint32 length = 0; // 0: not in the file
    };
    quint64 generation = ~quint64(0);
    QString path;
    FileStamp stamp;
    quint64 storeId = 0;
    QByteArray head; // the bytes before the first row
    std::vector<RowSpan> rows; // by slot
    int copiedRows = 0; // of those, how many that write copied from the file before
};

namespace Datapacket {
struct Reuse;
using Sink = std::function<bool(const char *data, qsizetype size)>;
bool serializeTo(const Table &table, const Reuse *reuse, WrittenTableFile *written, const Sink *sink, QByteArray *out,
                 bool *copyFailed);
} // namespace Datapacket

// Reads one record (a stored one or the record buffer) without copying its
// texts. Valid while the record is neither changed nor deleted; a reader of a
// record that was deleted reads empty fields.
class RecordRef
{
public:
    RecordRef() = default;
    bool isValid() const { return m_table != nullptr; }
    // The stored record read (-1: the record buffer).
    int slot() const { return m_slot; }
    bool isNull(int field) const;
    // Integer, date (day number), boolean (0/1), money (ten-thousandths); 0 when empty.
    qint64 number(int field) const;
    // The text of a text field; empty when empty. A computed text lives in
    // this reader until its next call.
    QStringView text(int field) const;
    Value value(int field) const;

private:
    friend class Table;
    // row: the record buffer; none: the stored record of slot
    RecordRef(const Table *t, const std::vector<Value> *row, int slot) : m_table(t), m_row(row), m_slot(slot) {}
    bool computed(int field) const;
    bool storedRow() const;

    const Table *m_table = nullptr;
    const std::vector<Value> *m_row = nullptr;
    int m_slot = -1;
    mutable Value m_scratch;
};

// The stored records and the cursor's place, taken before a change that may
// have to be undone as a whole.
class TableSnapshot
{
public:
    bool isEmpty() const { return !m_taken; }

private:
    friend class Table;
    bool m_taken = false;
    std::shared_ptr<const TableStore> m_store; // the records in stored order
    int m_current = -1; // stored position of the current record
    bool m_modified = false;
    quint64 m_generation = 0;
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a string field
    bool computed = false; // filled by the table's calcField handler, never stored
    // A computed field keeps an (always empty) column of this type in the file.
    FieldType fileType = FieldType::String;

    static FieldDef integer(const QString &n) { return {n, FieldType::Integer, 0, false, FieldType::Integer}; }
    static FieldDef string(const QString &n, int width)
    {
        return {n, FieldType::String, width, false, FieldType::String};
    }
    static FieldDef date(const QString &n) { return {n, FieldType::Date, 0, false, FieldType::Date}; }
    static FieldDef boolean(const QString &n) { return {n, FieldType::Boolean, 0, false, FieldType::Boolean}; }
    static FieldDef currency(const QString &n) { return {n, FieldType::Currency, 0, false, FieldType::Currency}; }
    static FieldDef computedField(const QString &n, FieldType memoryType, int width, FieldType columnType)
    {
        return {n, memoryType, width, true, columnType};
    }
};

using Row = std::vector<Value>;

// Records for Table::setRecords(), filled field by field without a row of
// values each (a file's reader fills them straight from its bytes).
class TableLoader
{
public:
    explicit TableLoader(const std::vector<FieldDef> &fields);
    ~TableLoader();
    TableLoader(TableLoader &&) noexcept;
    TableLoader &operator=(TableLoader &&) noexcept;

    void reserve(int records);
    // Starts the next record, every field empty; the setters fill it.
    int addRecord();
    int count() const;
    // Integer, date (day number), boolean (0/1), money (ten-thousandths).
    void setNumber(int field, qint64 v);
    void setText(int field, QStringView s);
    // Converted to the field's type; a value that does not convert stays empty.
    void setValue(int field, const Value &v);
    void addRow(const Row &row);

    TableStore &store() { return *m_store; }
    void setStore(std::unique_ptr<TableStore> store);

private:
    friend class Table;
    std::unique_ptr<TableStore> m_store;
    int m_current = -1;
};

// An in-memory table with a cursor, a record buffer, record events, an ordered
// and filtered view and cached exact-match look-ups. Windows and rules work on
// it the way the program's record rules are written: insert/edit, set fields,
// post; first/next/eof over the view.
class Table : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    explicit Table(const QString &name = QString(), QObject *parent = nullptr);
    ~Table() override;

    QString name() const { return m_name; }

    // --- schema -----------------------------------------------------------
    // Replaces the field definitions; drops all rows. fileOrder lists the field
    // indexes in the order of the file's columns (empty: record order).
    void setFields(std::vector<FieldDef> fields, std::vector<int> fileOrder = {});
    const std::vector<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // The fields the program defined; those after them came from a file.
    int definedFieldCount() const { return m_definedCount; }
    void setDefinedFieldCount(int n) { m_definedCount = n; }
    int fieldIndex(QStringView name) const; // case-insensitive, -1 when missing
    const std::vector<int> &fileOrder() const { return m_fileOrder; }
    void setFileOrder(std::vector<int> order);
    // The field whose values must be unique (-1: none). Empty values are not checked.
    void setUniqueKey(int field)
    {
        m_uniqueField = field;
        ++m_generation;
    }
    int uniqueKey() const { return m_uniqueField; }
    // Fields of the order written into new files (empty: none).
    void setDefaultOrder(std::vector<int> fields)
    {
        m_defaultOrder = std::move(fields);
        ++m_generation;
    }
    const std::vector<int> &defaultOrder() const { return m_defaultOrder; }

    // --- life cycle ----------------------------------------------------------
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path)
    {
        m_fileName = path;
        m_holdsFile = false;
    }
    // True while the rows are those of the file (read from it or written to it).
    // A table that never read its existing file must not be written over it.
    bool holdsFile() const { return m_holdsFile; }
    void setHoldsFile(bool holds) { m_holdsFile = holds; }
    bool isActive() const { return m_state != State::Inactive; }
    // Opens with the rows it holds (an empty table after setFields).
    void open();
    // Closes without writing; see TableFile for the write-on-close rule.
    void closeWithoutSaving();
    // Replaces all rows (each in field order) and opens on the first record of the view.
    void setRows(std::vector<Row> rows);
    // The same with records of a loader made for the table's fields.
    void setRecords(TableLoader &&records);
    // The stored records, to be put back by restore() if a change that spans
    // many records fails halfway. Restoring leaves a record being edited.
    TableSnapshot snapshot() const;
    void restore(const TableSnapshot &snap);

    // Many appends, one view rebuild: between beginBulkInsert() and the
    // outermost endBulkInsert() posted records are stored (events, unique key
    // and look-ups as usual) but join the view, and the grids hear of them,
    // only at the end. The last posted record is then the current one.
    // Gives back the room of replaced texts when it is half of all. Moves
    // texts: only where no caller holds a text view (the save does it).
    void compactTexts();
    void beginBulkInsert();
    void endBulkInsert();
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    using RowSpan = WrittenTableFile::RowSpan;
    using WrittenFile = WrittenTableFile;
    const WrittenFile &writtenFile() const { return m_writtenFile; }
    void setWrittenFile(WrittenFile written) { m_writtenFile = std::move(written); }
    // after a write: the next one learns which rows were stored into since
    void watchStoredRows();
    quint64 storeId() const;

    // --- view and cursor ---------------------------------------------------
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const; // 0-based position in the view, -1 when none
    bool moveTo(int viewPos);

    // Every stored row, in file order (what a file write sees).
    int storedRowCount() const { return int(m_order.size()); }
    int storedSlot(int i) const { return m_order[size_t(i)]; }
    int viewSlot(int viewPos) const { return m_view[size_t(viewPos)]; }
    int currentSlot() const { return m_cur; }
    // Value of a stored row (computed fields are computed).
    Value slotValue(int slot, int field) const;
    Value valueAt(int viewPos, int field) const { return slotValue(m_view[size_t(viewPos)], field); }
    // Readers of a stored record without copies, for loops over many records.
    RecordRef record(int slot) const;
    bool isNull(int slot, int field) const { return record(slot).isNull(field); }
    qint64 number(int slot, int field) const { return record(slot).number(field); }
    // Valid while the record is unchanged and the table is not saved (saving
    // may compact the texts; a computed text: until the next call).
    QStringView text(int slot, int field) const;
    // The current record: the record buffer while editing.
    RecordRef currentRecord() const;
    // Counts every change of stored records or of what computed fields read;
    // an independent view built at another count is stale.
    quint64 generation() const { return m_generation; }

    // --- current record --------------------------------------------------------
    Value value(int field) const;
    Value value(QStringView name) const;
    QString asString(QStringView name) const { return value(name).toText(); }
    qint32 asInteger(QStringView name) const { return value(name).toInt(); }
    QDate asDate(QStringView name) const { return value(name).toDate(); }
    qint64 asMoney(QStringView name) const { return value(name).toMoney(); }
    bool asBool(QStringView name) const { return value(name).toBool(); }
    bool isNull(QStringView name) const { return value(name).isNull(); }
    // Sets a field of the record buffer (insert or edit state). The value is
    // converted to the field's type; strings are cut to the field's width.
    // False when not editing, the field is unknown or the value does not convert.
    bool setValue(int field, const Value &v);
    bool setValue(QStringView name, const Value &v);
    bool setString(QStringView name, const QString &s) { return setValue(name, Value::text(s)); }
    bool setInteger(QStringView name, qint32 i) { return setValue(name, Value::integer(i)); }
    bool setDate(QStringView name, const QDate &d) { return setValue(name, Value::date(d)); }
    bool setMoney(QStringView name, qint64 m) { return setValue(name, Value::money(m)); }
    bool setBool(QStringView name, bool b) { return setValue(name, Value::boolean(b)); }
    void clearField(QStringView name) { setValue(name, Value()); }

    // --- editing -------------------------------------------------------------
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }
    bool bufferChanged() const { return m_bufferChanged; }
    // Starts a new record before the current one (insert) or at the end (append).
    bool insert();
    bool append();
    bool edit();
    // Stores the record buffer. False when a handler refused it (silently,
    // error stays empty) or the unique key is taken (error says so).
    bool post(QString *error = nullptr);
    void cancel();
    bool deleteRecord();
    // Deletes the records in these slots as deleteRecord() would one by one
    // (beforeDelete asked for each, the last slot first), in one pass over the view: one by one,
    // deleting many records of a large table took time growing with the
    // square of its size. The current record is the first of the view after.
    // Returns how many were deleted.
    int deleteRecords(const std::vector<int> &targets);
    // The leave-record rule: post when changed, else cancel. False when the
    // record could not be posted and stays in its state.
    bool checkBrowseMode(QString *error = nullptr);
    QString lastError() const { return m_lastError; }

    // --- order, filter, look-up ------------------------------------------------
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexFieldNames; }
    // Sets the filter text; on a parse error returns false with a German
    // message and the previous filter stays in force.
    bool setFilter(const QString &expression, QString *error = nullptr);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCaseInsensitive; }
    // Exact, case-sensitive match on one value per field (';'-separated names);
    // makes the first match of the view current.
    bool locate(const QString &fieldNames, const std::vector<Value> &values);
    // Same test without moving the cursor; looks in all stored rows, ignoring the filter.
    bool contains(const QString &fieldNames, const std::vector<Value> &values) const;
    // Rebuilds the view, e.g. after data a computed field depends on has changed.
    void refresh();
    // The data computed fields read has changed: a view ordered or filtered on
    // one is rebuilt (after the record being edited is left, or when the
    // display is resumed).
    void computedInputsChanged();
    // Computed fields read records of source: follow its changes.
    void dependOn(Table &source);

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- record events -----------------------------------------------------------
    std::function<bool(Table &)> beforeInsert;
    std::function<void(Table &)> afterInsert;
    std::function<bool(Table &)> beforeEdit;
    std::function<bool(Table &)> beforePost; // false refuses silently
    std::function<void(Table &)> afterPost;
    std::function<void(Table &)> afterCancel;
    std::function<bool(Table &)> beforeDelete;
    std::function<void(Table &)> afterDelete;
    std::function<void(Table &)> afterScroll;
    std::function<Value(const Table &, const RecordRef &, int field)> calcField;

    // Comparison used by the index order: German letters, case as a tie-break.
    static int collate(const QString &a, const QString &b);

signals:
    // The view is about to change as a whole; viewReset() follows (when the
    // display is suspended: at its end).
    void viewAboutToReset();
    // The view changed as a whole (rows added, removed, reordered, refiltered).
    void viewReset();
    // Stored records were added, changed or removed (after the view followed).
    void recordsChanged();
    // One row of the view changed in place.
    void rowChanged(int viewPos);
    void currentChanged(int viewPos);
    void stateChanged();

private:
    struct LookupIndex;
    friend class FilterExpr;
    friend bool Datapacket::serializeTo(const Table &table, const Datapacket::Reuse *reuse, WrittenTableFile *written,
                                        const Datapacket::Sink *sink, QByteArray *out, bool *copyFailed);
    friend class RecordRef;
    friend class RecordView;

    // Sorts slots by the fields, each record's sort key computed once;
    // equal records keep their order.
    void sortSlots(std::vector<int> &list, const std::vector<int> &fields) const;
    bool slotLessBy(const std::vector<int> &fields, int a, int b) const;

    void rebuildView();
    bool rowMatches(int slot) const;
    bool slotLess(int a, int b) const;
    void removeFromView(int slot);
    void placeInView(int slot, int hintPos);
    void updatePositions(int from);
    void setCurrent(int slot);
    void goFirstQuietly();
    bool viewUsesComputed() const;
    bool orderUsesComputed() const;
    void rebuildKeepingPlace(int oldPos);
    void announceReset();
    void notifyReset();
    void notifyScroll();
    LookupIndex &lookupIndex(const std::vector<int> &fields) const;
    void indexRemove(int slot);
    void indexAdd(int slot);
    void indexAdd(LookupIndex &idx, int slot) const;
    void slotKey(const LookupIndex &idx, int slot, std::vector<Value> &out) const;
    bool parseFieldList(const QString &names, std::vector<int> *out) const;
    bool findMatches(const QString &fieldNames, const std::vector<Value> &values, const std::vector<int> **hits) const;
    int allocSlot();
    void storeRow(int slot, const Row &row);
    void takeStore(std::unique_ptr<TableStore> store);
    std::vector<Value::Kind> storageKinds() const;
    void setError(QString *out, const QString &message);

    QString m_name;
    QString m_fileName;
    std::vector<FieldDef> m_fields;
    std::vector<int> m_fileOrder;
    int m_definedCount = 0;
    int m_uniqueField = -1;
    std::vector<int> m_defaultOrder;

    std::unique_ptr<TableStore> m_store; // hits; a free slot is empty
    std::vector<bool> m_live; // slot -> holds a record
    std::vector<int> m_freeSlots;
    std::vector<int> m_order; // stored order (file order) of live hits
    std::vector<int> m_view; // hits in view order
    std::vector<int> m_viewPos; // slot -> view position or -1

    State m_state = State::Inactive;
    Row m_buffer;
    bool m_bufferChanged = false;
    int m_insertBefore = -1; // slot the new record goes before, -1 at the end
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_holdsFile = false;
    QString m_lastError;

    QString m_indexFieldNames;
    std::vector<int> m_indexFields;
    QString m_filterText;
    std::unique_ptr<FilterExpr> m_filter;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;

    int m_disableCount = 0;
    bool m_resetOpen = false; // viewAboutToReset() sent, viewReset() not yet
    bool m_viewStale = false; // computed inputs changed while the view could not follow
    int m_bulkDepth = 0;
    bool m_bulkPosted = false;
    quint64 m_generation = 0;
    quint64 m_schema = 0; // counts replacements of the fields
    mutable Value m_textScratch;
    mutable std::vector<Value> m_keyScratch;
    WrittenFile m_writtenFile;

    mutable std::unordered_map<std::string, std::unique_ptr<LookupIndex>> m_lookups;
    mutable std::unordered_map<QString, std::vector<int>> m_fieldLists;
};

// An ordered, filtered list of a table's records, apart from the table's own
// cursor, filter and grids. Built by update(); after the table changes it is
// stale (isStale()) and keeps its list until the next update(), so a loop
// that changes records while it walks the list sees each record once.
class RecordView
{
public:
    explicit RecordView(const Table &table);
    ~RecordView();
    RecordView(const RecordView &) = delete;
    RecordView &operator=(const RecordView &) = delete;

    // Field names separated by ';' (empty names skipped); false with a German
    // message when a field is unknown, the previous order staying.
    bool setOrder(const QString &fieldNames, QString *error = nullptr);
    // A filter expression of the table dialect (empty: every record); false
    // with a German message when it does not parse, the previous one staying.
    bool setFilter(const QString &expression, bool caseInsensitive = false, QString *error = nullptr);

    void update();
    bool isStale() const { return m_dirty || m_builtAt != m_table->generation(); }
    int count() const { return int(m_slots.size()); }
    int slot(int i) const { return m_slots[size_t(i)]; }
    RecordRef record(int i) const { return m_table->record(m_slots[size_t(i)]); }

private:
    void compileFor(quint64 schema);

    const Table *m_table;
    quint64 m_schema;
    QString m_orderText;
    QString m_filterText;
    bool m_caseInsensitive = false;
    bool m_broken = false;
    std::vector<int> m_fields;
    std::unique_ptr<FilterExpr> m_filter;
    std::vector<int> m_slots;
    quint64 m_builtAt = 0;
    bool m_dirty = true;
};
