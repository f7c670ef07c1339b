#pragma once

#include "core/FileDigest.h"
#include "core/Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TableStore;

// The XML datapacket files every table is kept in. Our own tolerant reader:
// standard XML parsers reject the attribute name "Empfaenger/Absender".
struct PacketColumn
{
    QString name;
    FieldType type = FieldType::String;
    int width = 0;
};

struct DataPacket
{
    std::vector<PacketColumn> columns;
    std::vector<Row> rows; // one value per column, in column order
    // The rows when read for a table (parseRecords), in column order; apply()
    // takes them instead of rows and leaves the store empty (copies of the
    // packet share it).
    std::shared_ptr<TableStore> store;
    std::vector<int> defaultOrder; // 0-based column numbers
    std::vector<int> uniqueKey; // 0-based column numbers
};

namespace Datapacket {

// Parses a whole file's bytes. On failure returns false with a German
// description of what is wrong (without the file name).
bool parse(const QByteArray &bytes, DataPacket *out, QString *problem);
// The same with the rows left in out->store (cells filled straight from the
// bytes) instead of out->rows: the way to read a file into a table.
bool parseRecords(const QByteArray &bytes, DataPacket *out, QString *problem);
// The next piece of a file's bytes, for parseStreamed(): fills up to room
// bytes at to, short only at the end of the file; the count, or -1 when the
// file cannot be read.
using ReadPiece = std::function<qint64(char *to, qint64 room)>;
enum class Streamed { Parsed, ReadFailed, WholeFileNeeded };
// parseRecords() on the bytes as they are read, without a buffer of the whole
// file. Gives up (WholeFileNeeded) on anything it cannot read that way,
// faults included: parseRecords() on the whole bytes then reads it, or says
// what is wrong.
// Asks for piece bytes at a time; an element must fit in half of that.
constexpr qint64 kReadPiece = qint64(256) << 10;
Streamed parseStreamed(const ReadPiece &more, qint64 fileSize, DataPacket *out, qint64 piece = kReadPiece);
// Fits a parsed packet into a table: a table without fields takes the
// packet's columns; otherwise columns are matched to the fields by name
// (case-insensitive) and a missing or differently typed column is an error.
// On failure the table is not touched.
bool apply(Table &table, DataPacket &&packet, QString *problem);

// The file's bytes for the table as it stands (all stored rows, file order).
QByteArray serialize(const Table &table);
// The file the table's last write left: rows not stored into since are
// copied from it.
struct Reuse
{
    const WrittenTableFile *last = nullptr;
    qint64 size = 0;
    // reads len bytes at offset into dst; false when they cannot be had
    std::function<bool(qint64 offset, char *dst, qint64 len)> read;
};
// The same, copying what it can from reuse (may be null); written (may be
// null) gets the head and the place of every row in the result.
QByteArray serialize(const Table &table, const Reuse *reuse, WrittenTableFile *written);
// The same bytes handed to sink piece by piece (out is the buffer for the
// pieces), so no buffer of the whole file is needed; with sink null, out
// gets all of them. False when sink refused a piece or, with copyFailed set,
// when what reuse gave was not the rows it should be (nothing is then
// worth keeping: serialize again without reuse).
bool serializeTo(const Table &table, const Reuse *reuse, WrittenTableFile *written, const Sink *sink, QByteArray *out,
                 bool *copyFailed);
bool write(const Table &table, QIODevice &device, QString *error);

// A table file read and parsed but not yet in a table. Reading touches no
// table, so it may run on another thread while the program starts; taking it
// into the table happens on the table's own thread.
struct ReadFile
{
    QString path;
    bool ok = false;
    QString error; // German, names the file
    DataPacket packet;
    FileStamp stamp; // of the file the bytes came from
    QByteArray digest; // FileDigest::ofBytes of those bytes, when asked for
};
ReadFile read(const QString &path, bool withDigest = false);
// Puts what read() gave into the table (apply()); error as readFile() says it.
bool take(Table &table, ReadFile &&file, QString *error);

// File operations; every error text names the file.
bool readFile(Table &table, const QString &path, QString *error);
// Atomic: the old file stays whole when anything fails.
bool writeFile(const Table &table, const QString &path, QString *error);

// The table's own file (Table::fileName):
// saves after the leave-record rule and marks the changes written;
bool save(Table &table, QString *error);
// writes when there are unwritten changes or the file is missing, then closes;
bool close(Table &table, QString *error);
// closes (with that rule) and reads the file; on failure the table stays closed.
bool load(Table &table, QString *error);
// The same with the file already read (read()): taken when the table is
// closed and its file is still the one read, else the file is read anew.
bool load(Table &table, ReadFile &&file, QString *error);

} // namespace Datapacket
