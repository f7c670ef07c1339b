/*
 * Reads Access database files through mdbtools, which is loaded at run time as a shared library,
 * and turns one table into an ImportGrid of texts. Each public call opens its own Database. That
 * object first checks the file header, the page size and the catalog's usage map with plain file
 * reads, and only then loads mdbtools and lets it read the catalog. read() checks the chosen
 * table's usage map the same way before mdbtools reads it, binds one buffer per column and turns
 * each fetched value into text through valueText(). The Database destructor closes the mdbtools
 * handle on every return path.
 */
#include "exchange/DatabaseSource.h"

#include "core/SharedLibrary.h"

#include <QFile>

#include <mdbtools.h>

#include <vector>

namespace {

// A memo longer than this is cut; Access keeps up to 65,535 characters typed in.
constexpr size_t kBindSize = 256 * 1024;

// mdbtools' functions, loaded with the first database read.
struct Mdb
{
    decltype(&mdb_open) open;
    decltype(&mdb_close) close;
    decltype(&mdb_read_catalog) readCatalog;
    decltype(&mdb_set_date_fmt) setDateFormat;
    decltype(&mdb_set_bind_size) setBindSize;
    decltype(&mdb_set_boolean_fmt_numbers) setBooleanNumbers;
    decltype(&mdb_read_table) readTable;
    decltype(&mdb_read_columns) readColumns;
    decltype(&mdb_free_tabledef) freeTable;
    decltype(&mdb_bind_column) bindColumn;
    decltype(&mdb_rewind_table) rewindTable;
    decltype(&mdb_fetch_row) fetchRow;
};

// The function-local static binds every Mdb member from the library and keeps the binding for
// later calls. open() treats a null result as failure and passes on the message left in error.
const Mdb *mdb(QString *error)
{
    static SharedLibrary::Api<Mdb> api(GILDORA_SONAME_MDB, [](SharedLibrary::Binder &b, Mdb &m) {
        GILDORA_BIND(b, m.open, mdb_open);
        GILDORA_BIND(b, m.close, mdb_close);
        GILDORA_BIND(b, m.readCatalog, mdb_read_catalog);
        GILDORA_BIND(b, m.setDateFormat, mdb_set_date_fmt);
        GILDORA_BIND(b, m.setBindSize, mdb_set_bind_size);
        GILDORA_BIND(b, m.setBooleanNumbers, mdb_set_boolean_fmt_numbers);
        GILDORA_BIND(b, m.readTable, mdb_read_table);
        GILDORA_BIND(b, m.readColumns, mdb_read_columns);
        GILDORA_BIND(b, m.freeTable, mdb_free_tabledef);
        GILDORA_BIND(b, m.bindColumn, mdb_bind_column);
        GILDORA_BIND(b, m.rewindTable, mdb_rewind_table);
        GILDORA_BIND(b, m.fetchRow, mdb_fetch_row);
    });
    return api.get(error);
}

// Checks the start of the file before mdbtools sees it: it trusts the header.
bool looksLikeJet(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(path);
        return false;
    }
    // Only the first 0x20 bytes are needed; a file shorter than that fails the size test and is
    // rejected as no Access database.
    const QByteArray head = file.read(0x20);
    const qint64 size = file.size();
    const bool jet = head.size() == 0x20 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
        (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
    if (!jet) {
        *error = QStringLiteral("Die Datei „%1“ ist keine Access-Datenbank.").arg(path);
        return false;
    }
    // Byte 0x14 picks the page size: 0 means 2048-byte pages, any other value 4096. With 4096-byte
    // pages, 12288 bytes passes, while 8192 (too few pages) and 12000 (not whole pages) fail.
    const quint8 version = quint8(head.at(0x14));
    const qint64 page = version == 0 ? 2048 : 4096;
    // a database has at least its header page and the catalog, in whole pages
    if (size < 3 * page || size % page != 0) {
        *error = QStringLiteral("Die Access-Datenbank „%1“ ist unvollständig oder beschädigt.").arg(path);
        return false;
    }
    return true;
}

// Builds an unsigned value from bytes stored little-endian, starting with the highest byte, so
// 0x34 0x12 gives 0x1234; the caller keeps at + bytes within b.
quint32 le(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// mdbtools follows a table definition's usage map without checking that it
// is there: a damaged or cut file would crash it. The same look-up, checked.
bool usageMapReadable(QFile &file, bool jet3, quint32 tdefPage)
{
    const qint64 pageSize = jet3 ? 2048 : 4096;
    const int rowCountOffset = jet3 ? 8 : 12;
    const int usageMapOffset = jet3 ? 35 : 55;
    const qint64 pages = file.size() / pageSize;
    // readPage refuses a page number at or beyond the file's whole-page count, a failed seek and a
    // short read, so every later offset lies inside a full page.
    const auto readPage = [&](quint32 n, QByteArray *out) {
        if (qint64(n) >= pages || !file.seek(qint64(n) * pageSize))
            return false;
        *out = file.read(pageSize);
        return out->size() == pageSize;
    };
    QByteArray tdef;
    if (!readPage(tdefPage, &tdef) || tdef.at(0) != 0x02)
        return false;
    // The low byte is a row number and the bytes above it a page number: 0x00000305 points to row
    // 5 on page 3.
    const quint32 pgRow = le(tdef, usageMapOffset, 4);
    const quint32 row = pgRow & 0xff;
    QByteArray mapPage;
    if (!readPage(pgRow >> 8, &mapPage))
        return false;
    // The row must be below the page's two-byte row count, and its two-byte offset entry must lie
    // inside the page.
    if (row >= le(mapPage, rowCountOffset, 2) || rowCountOffset + 2 + int(row) * 2 + 2 > pageSize)
        return false;
    // Offsets keep their low 13 bits. A row runs from its own offset up to the previous row's
    // offset, or up to the page end for row 0. On Jet 4, row 1 reads its start at byte 16 and its
    // end at byte 14. The row must lie inside the page and be at least 5 bytes long.
    const quint32 start = le(mapPage, rowCountOffset + 2 + int(row) * 2, 2) & 0x1fff;
    const quint32 next = row == 0 ? quint32(pageSize) : le(mapPage, rowCountOffset + int(row) * 2, 2) & 0x1fff;
    return start < pageSize && next <= pageSize && start < next && next - start >= 5;
}

// Holds one opened database: the QFile used for the checks, the mdbtools handle and the bound
// functions; handle() and api() are only usable after open() returned true.
class Database
{
public:
    ~Database()
    {
        if (m_mdb)
            m_api->close(m_mdb);
    }
    // The checks run before mdbtools is touched, so a damaged file is reported without needing the
    // library. The date, bind size and boolean formats are set after the catalog read and apply to
    // every later fetch.
    bool open(const QString &path, QString *error)
    {
        if (!looksLikeJet(path, error))
            return false;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.").arg(path);
            return false;
        }
        m_file.seek(0x14);
        // Jet 3 when the byte at 0x14 is zero, the same test looksLikeJet() used to pick 2048-byte
        // pages.
        m_jet3 = m_file.read(1) == QByteArray(1, '\0');
        // the catalog is the table on page 2
        if (!usageMapReadable(m_file, m_jet3, 2)) {
            *error = QStringLiteral("Die Access-Datenbank „%1“ ist unvollständig oder beschädigt.").arg(path);
            return false;
        }
        QString missing;
        m_api = mdb(&missing);
        if (!m_api) {
            *error = QStringLiteral("Die Access-Datenbank „%1“ kann nicht gelesen werden. ").arg(path) + missing;
            return false;
        }
        const QByteArray native = QFile::encodeName(path);
        m_mdb = m_api->open(native.constData(), MDB_NOFLAGS);
        if (!m_mdb || !m_api->readCatalog(m_mdb, MDB_TABLE)) {
            *error = QStringLiteral("Die Access-Datenbank „%1“ kann nicht gelesen werden.").arg(path);
            return false;
        }
        m_api->setDateFormat(m_mdb, "%Y-%m-%d %H:%M:%S");
        m_api->setBindSize(m_mdb, kBindSize);
        m_api->setBooleanNumbers(m_mdb);
        return true;
    }
    MdbHandle *handle() const { return m_mdb; }
    // valid once open() succeeded
    const Mdb &api() const { return *m_api; }
    // Runs the usage-map check on the table's own definition page before mdbtools follows it.
    bool tableReadable(const MdbCatalogEntry *entry)
    {
        return usageMapReadable(m_file, m_jet3, quint32(entry->table_pg));
    }

    // Keeps the non-null catalog entries of type MDB_TABLE in catalog order; they point into the
    // handle's catalog and are used only while this Database is alive.
    std::vector<MdbCatalogEntry *> tables() const
    {
        std::vector<MdbCatalogEntry *> out;
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry && entry->object_type == MDB_TABLE)
                out.push_back(entry);
        }
        return out;
    }

private:
    const Mdb *m_api = nullptr;
    MdbHandle *m_mdb = nullptr;
    QFile m_file;
    bool m_jet3 = false;
};

// A length of zero or less gives an empty text for every type.
QString valueText(int type, const char *bytes, int length)
{
    if (length <= 0)
        return QString();
    const QString raw = QString::fromUtf8(bytes, length);
    switch (type) {
    case MDB_BOOL:
        // Any text other than "0" counts as true.
        return raw == QLatin1String("0") ? QStringLiteral("Falsch") : QStringLiteral("Wahr");
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: {
        // With a decimal point and no exponent, trailing zeros and then a lone point are dropped
        // before the point becomes a comma. For example, "12.500" gives "12,5" and "3.000" gives
        // "3", while "1.5e+10" only becomes "1,5e+10".
        QString text = raw;
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0 && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
    case MDB_DATETIME:
        // Date texts arrive in the format set in open().
        return ImportText::isoDateText(raw);
    case MDB_OLE:
    case MDB_BINARY:
        return QString();
    default:
        return raw;
    }
}

} // namespace

namespace DatabaseSource {

bool tableNames(const QString &path, QStringList *names, QString *error)
{
    Database db;
    QString message;
    if (!db.open(path, &message)) {
        if (error)
            *error = message;
        return false;
    }
    // names is cleared only after the database opened, so a failure leaves it as it was; error may
    // be null.
    names->clear();
    for (MdbCatalogEntry *entry : db.tables())
        *names << QString::fromUtf8(entry->object_name);
    return true;
}

bool read(const QString &path, const QString &tableName, ImportGrid *grid, QString *error)
{
    Database db;
    QString message;
    if (!db.open(path, &message)) {
        if (error)
            *error = message;
        return false;
    }
    // The first table whose name matches exactly is used; no match ends in the same message as an
    // unreadable table.
    MdbCatalogEntry *found = nullptr;
    for (MdbCatalogEntry *entry : db.tables()) {
        if (QString::fromUtf8(entry->object_name) == tableName) {
            found = entry;
            break;
        }
    }
    // mdbtools reads the table only when its usage map passed the check; a table that fails
    // readColumns is freed before returning.
    MdbTableDef *table = found && db.tableReadable(found) ? db.api().readTable(found) : nullptr;
    if (!table || !db.api().readColumns(table)) {
        if (table)
            db.api().freeTable(table);
        if (error)
            *error = QStringLiteral("Die Tabelle „%1“ der Access-Datenbank „%2“ kann nicht gelesen werden.")
                         .arg(tableName, path);
        return false;
    }
    const unsigned int count = table->num_cols;
    // Each column gets a zeroed buffer one byte longer than the bind size set in open();
    // bindColumn numbers columns from 1.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(kBindSize + 1, '\0'));
    std::vector<int> lengths(count, 0);
    std::vector<int> types(count, 0);
    for (unsigned int c = 0; c < count; ++c) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
        types[c] = col->col_type;
        db.api().bindColumn(table, int(c) + 1, buffers[c].data(), &lengths[c]);
    }
    ImportGrid out;
    db.api().rewindTable(table);
    // Each fetch fills the bound buffers and lengths. Each length is capped at kBindSize and reset
    // to 0 after use, so a column that a later fetch leaves untouched reads as empty instead of
    // repeating the previous row.
    while (db.api().fetchRow(table)) {
        QStringList record;
        record.reserve(int(count));
        for (unsigned int c = 0; c < count; ++c) {
            const int len = std::min<int>(lengths[c], int(kBindSize));
            record << valueText(types[c], buffers[c].data(), len);
            lengths[c] = 0;
        }
        out.add(std::move(record));
    }
    // grid is replaced only after every row was read; any earlier return leaves it as it was.
    db.api().freeTable(table);
    *grid = std::move(out);
    return true;
}

} // namespace DatabaseSource
