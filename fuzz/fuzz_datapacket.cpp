#include "core/Datapacket.h"
#include "core/Table.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

// Whatever the reader accepts must survive our own writer: same columns, same
// rows, same values, and a second write gives the same bytes. Any input the
// reader refuses must come with a reason.

namespace {

[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "fuzz_datapacket: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().toPercentEncoding(" =<>&;\"'/").constData());
    std::abort();
}

QString describe(const Value &v)
{
    return QStringLiteral("kind %1 \"%2\"")
        .arg(int(v.kind()))
        .arg(v.kind() == Value::Kind::Text ? v.rawText() : v.toText());
}

std::vector<FieldDef> memberFields()
{
    return {FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Name"), 20),
            FieldDef::date(QStringLiteral("Datum")), FieldDef::currency(QStringLiteral("Betrag")),
            FieldDef::boolean(QStringLiteral("Aktiv"))};
}

// The writer keeps 16 significant digits of an amount (the file format's float
// precision); anything finer than that is allowed to round.
bool sameMoney(qint64 a, qint64 b)
{
    if (a == b)
        return true;
    const quint64 mag = a < 0 ? quint64(0) - quint64(a) : quint64(a);
    int digits = 0;
    for (quint64 m = mag; m; m /= 10)
        ++digits;
    if (digits <= 16)
        return false;
    quint64 unit = 1;
    for (int i = 16; i < digits; ++i)
        unit *= 10;
    const quint64 diff = a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
    return diff <= unit / 2;
}

bool sameValue(const Value &a, const Value &b)
{
    if (a.kind() == Value::Kind::Money && b.kind() == Value::Kind::Money)
        return sameMoney(a.rawNumber(), b.rawNumber());
    return a == b;
}

// Fields are compared by name: a table with its own fields puts the file's
// extra columns behind them, so indexes may differ between the two.
void requireSameContents(const Table &a, const Table &b)
{
    if (a.fieldCount() != b.fieldCount())
        fail("field count changed on the round trip");
    if (a.storedRowCount() != b.storedRowCount())
        fail("row count changed on the round trip");
    std::vector<int> other(size_t(a.fieldCount()));
    for (int f = 0; f < a.fieldCount(); ++f) {
        const FieldDef &def = a.fields()[size_t(f)];
        const int g = b.fieldIndex(def.name);
        if (g < 0 || b.fields()[size_t(g)].name != def.name)
            fail("field name changed on the round trip",
                 def.name + QStringLiteral(" -> ") +
                     (g < 0 ? QStringLiteral("(missing)") : b.fields()[size_t(g)].name));
        if (b.fields()[size_t(g)].type != def.type)
            fail("field type changed on the round trip");
        other[size_t(f)] = g;
    }
    for (int i = 0; i < a.storedRowCount(); ++i) {
        for (int f = 0; f < a.fieldCount(); ++f) {
            const Value va = a.slotValue(a.storedSlot(i), f);
            const Value vb = b.slotValue(b.storedSlot(i), other[size_t(f)]);
            if (!sameValue(va, vb))
                fail("a value changed on the round trip",
                     a.fields()[size_t(f)].name + QStringLiteral(": ") + describe(va) + QStringLiteral(" -> ") +
                         describe(vb));
        }
    }
}

// The paths a window takes over a freshly read table: walk the view, sort it.
void exercise(Table &table)
{
    const int count = table.recordCount();
    if (count != table.storedRowCount())
        fail("unfiltered view does not show every stored row");
    int seen = 0;
    for (table.first(); !table.eof(); table.next()) {
        if (++seen > count)
            fail("walking the view does not reach its end");
        for (int f = 0; f < table.fieldCount(); ++f)
            (void)table.value(f).toText();
    }
    if (seen != count)
        fail("walking the view missed rows");
    if (table.fieldCount() > 0) {
        table.setIndexFieldNames(table.fields().front().name);
        if (table.recordCount() != count)
            fail("sorting changed the number of rows");
        table.setIndexFieldNames(table.fields().back().name + u';' + table.fields().front().name);
        table.setIndexFieldNames(QString());
    }
}

// Writes the table, reads the bytes into a table made by makeTable and checks
// that nothing changed; returns the bytes written.
template<typename MakeTable> QByteArray roundTrip(const Table &table, MakeTable makeTable)
{
    const QByteArray written = Datapacket::serialize(table);
    DataPacket packet;
    QString problem;
    if (!Datapacket::parse(written, &packet, &problem))
        fail("our own output does not read back", problem);
    std::unique_ptr<Table> again = makeTable();
    if (!Datapacket::apply(*again, std::move(packet), &problem))
        fail("our own output does not fit the table it came from", problem);
    requireSameContents(table, *again);
    if (Datapacket::serialize(*again) != written)
        fail("writing the re-read table gives different bytes");
    return written;
}

// The same bytes read piece by piece through a small window: they read the
// same or the reader gives up for the whole bytes, never another result.
void readInPieces(const QByteArray &bytes, const Table *cells)
{
    qint64 at = 0;
    const Datapacket::ReadPiece more = [&](char *to, qint64 room) {
        const qint64 n = std::min<qint64>(room, bytes.size() - at);
        std::memcpy(to, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
    DataPacket packet;
    const qint64 piece = 64 + bytes.size() % 193;
    const Datapacket::Streamed result = Datapacket::parseStreamed(more, bytes.size(), &packet, piece);
    if (result == Datapacket::Streamed::ReadFailed)
        fail("reading in pieces failed without a read error");
    if (result != Datapacket::Streamed::Parsed)
        return;
    if (!cells)
        fail("reading in pieces took what the whole bytes refuse");
    Table table;
    QString problem;
    if (!Datapacket::apply(table, std::move(packet), &problem))
        fail("a table without fields refused the rows read in pieces", problem);
    requireSameContents(*cells, table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    DataPacket packet;
    QString problem;
    if (!Datapacket::parse(bytes, &packet, &problem)) {
        if (problem.isEmpty())
            fail("refused without a reason");
        readInPieces(bytes, nullptr);
        return 0;
    }
    DataPacket copy = packet;

    // a table without fields takes whatever columns the file has
    Table plain;
    if (!Datapacket::apply(plain, std::move(packet), &problem))
        fail("a table without fields refused a packet");
    // the reader that fills cells straight from the bytes reads the same
    {
        DataPacket direct;
        if (!Datapacket::parseRecords(bytes, &direct, &problem))
            fail("reading into cells refused what parsing took", problem);
        Table cells;
        if (!Datapacket::apply(cells, std::move(direct), &problem))
            fail("a table without fields refused the cells read");
        requireSameContents(plain, cells);
        readInPieces(bytes, &cells);
    }
    exercise(plain);
    roundTrip(plain, [] { return std::make_unique<Table>(); });

    // a table with the program's own fields matches the columns by name
    auto makeMembers = [] {
        auto t = std::make_unique<Table>();
        t->setFields(memberFields());
        t->open();
        return t;
    };
    std::unique_ptr<Table> members = makeMembers();
    problem.clear();
    if (!Datapacket::apply(*members, std::move(copy), &problem)) {
        if (problem.isEmpty())
            fail("a packet that does not fit was refused without a reason");
        return 0;
    }
    if (members->definedFieldCount() != 5)
        fail("applying a file changed the program's own fields");
    exercise(*members);
    roundTrip(*members, makeMembers);
    return 0;
}
