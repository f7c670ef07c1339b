/*
 * Builds a small member-like table and applies the fuzz input as a filter expression to it twice,
 * in two different orders of the setter calls. Each view is collected by walk, which also reads
 * the computed Name field on every row. A refused expression must leave the base filter and its
 * view in place, and must stay refused after the case switch. An accepted one must give the same
 * set of rows under both call orders, in each case mode.
 */
#include "core/Table.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

// The input is a filter expression (UTF-8) over a small member-like table.
// Beyond not crashing: a refused expression leaves the previous filter in
// force, and the view does not depend on the order in which filter text, case
// switch, filtering and sorting were set.

namespace {

// Aborting is what a fuzzer or the replay driver reports as a broken property.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_filter: %s\n", what);
    std::abort();
}

// Column indexes in the order setFields gets them below; Name is the ninth, computed column.
enum Field { ID, Vorname, Nachname, Eintritt, Austritt, Betrag, Dtaus, Empfaenger, Name };

std::unique_ptr<Table> makeTable()
{
    auto t = std::make_unique<Table>(QStringLiteral("Mitglieder"));
    t->setFields({FieldDef::integer(QStringLiteral("ID")), FieldDef::string(QStringLiteral("Vorname"), 20),
                  FieldDef::string(QStringLiteral("Nachname"), 30), FieldDef::date(QStringLiteral("EintrittDatum")),
                  FieldDef::date(QStringLiteral("Austrittdatum")), FieldDef::currency(QStringLiteral("Betrag")),
                  FieldDef::boolean(QStringLiteral("DTAUS")),
                  FieldDef::string(QStringLiteral("Empfaenger/Absender"), 40),
                  FieldDef::computedField(QStringLiteral("Name"), FieldType::String, 51, FieldType::String)});
    // Only Name is computed: first name, a space and last name, trimmed, so a row with no first
    // name gives just the last name with no leading space.
    t->calcField = [](const Table &, const RecordRef &rec, int field) {
        if (field != Name)
            return Value();
        return Value::text((rec.text(Vorname).toString() + u' ' + rec.text(Nachname).toString()).trimmed());
    };
    const auto s = [](const char *text) { return Value::text(QString::fromUtf8(text)); };
    const auto d = [](int y, int m, int day) { return Value::date(QDate(y, m, day)); };
    const auto money = [](qint64 v) { return Value::money(v); };
    const auto yes = Value::boolean(true), no = Value::boolean(false);
    const Value null;
    constexpr qint64 kMaxMoney = std::numeric_limits<qint64>::max();
    constexpr qint32 kMinInt = std::numeric_limits<qint32>::min(), kMaxInt = std::numeric_limits<qint32>::max();
    // The rows hold edge values: umlauts and ß for case folding, the qint32 extremes as IDs, plus
    // and minus the largest money value, a leap day, nulls, and a last row of nine default values.
    std::vector<Row> rows = {
        {Value::integer(1), s("Jürgen"), s("Müller"), d(2017, 3, 1), null, money(125000), yes, s("Umbuchung"), null},
        {Value::integer(3), s("Ärger"), s("Mülheim"), d(2022, 1, 15), d(2023, 12, 31), money(-39900), no,
         s("Müller, Jürgen"), null},
        {Value::integer(8), null, s("Öztürk"), d(1999, 12, 31), null, null, null, null, null},
        {Value::integer(kMaxInt), s("X"), s("Y"), null, null, money(kMaxMoney), yes, s("ß"), null},
        {Value::integer(kMinInt), s("x"), s("y"), d(1900, 2, 28), null, money(-kMaxMoney), no, s("SS"), null},
        {Value::integer(5), s("Straße"), s("STRASSE"), d(2024, 2, 29), d(2024, 3, 1), money(0), no, s("Umbuchung"),
         null},
        Row(9),
    };
    t->setRows(std::move(rows));
    return t;
}

// The slots of the view, in view order, found by walking it as a window does.
std::vector<int> walk(Table &t)
{
    std::vector<int> seen;
    const int count = t.recordCount();
    for (t.first(); !t.eof(); t.next()) {
        // Checked before each push, so a view whose walk never reaches eof stops here at count + 1
        // rows.
        if (int(seen.size()) >= count)
            fail("walking the view does not reach its end");
        seen.push_back(t.currentSlot());
        (void)t.value(Name).toText();
    }
    if (int(seen.size()) != count)
        fail("walking the view missed rows");
    // Sorting the slots puts any duplicate next to its twin, where adjacent_find finds it.
    std::vector<int> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fail("a row shows twice in the view");
    return seen;
}

// The second table is sorted by Nachname;ID, so only the set of slots can be compared with the
// first table's view, not their order.
std::vector<int> sortedCopy(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString expression = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString base = QStringLiteral("ID > 2");

    // first order: filter on, then the expression, then the case switch
    std::unique_ptr<Table> t = makeTable();
    // Row count with no filter, the yardstick for switching filtering off later.
    const int all = t->recordCount();
    if (!t->setFilter(base))
        fail("the base filter does not parse");
    t->setFiltered(true);
    const std::vector<int> baseView = walk(*t);
    QString error;
    const bool ok = t->setFilter(expression, &error);
    if (!ok) {
        if (error.isEmpty())
            fail("refused without a reason");
        // The view is walked again, not just counted, so a filter that changed rows but kept their
        // number is still caught.
        if (walk(*t) != baseView)
            fail("a refused filter changed the view");
        t->setFilterCaseInsensitive(true);
        QString again;
        // The expression must stay refused after the case switch, which would otherwise be taken
        // as the new filter.
        if (t->setFilter(expression, &again))
            fail("the case switch made a refused expression parse");
        if (t->filter() != base || walk(*t) != baseView)
            fail("a refused filter changed the view");
        return 0;
    }
    const std::vector<int> sensitive = walk(*t);
    t->setFilterCaseInsensitive(true);
    const std::vector<int> insensitive = walk(*t);
    t->setFiltered(false);
    if (t->recordCount() != all)
        fail("switching the filter off does not show every row");

    // second order: case switch and sorting first, the expression last, then filtering on
    std::unique_ptr<Table> u = makeTable();
    u->setFilterCaseInsensitive(true);
    // Sorting is set before the expression and filtering, the reverse of the first table's order.
    u->setIndexFieldNames(QStringLiteral("Nachname;ID"));
    if (!u->setFilter(expression))
        fail("an expression parses only on one table");
    u->setFiltered(true);
    if (sortedCopy(walk(*u)) != sortedCopy(insensitive))
        fail("case-insensitive view depends on the order of the calls");
    u->setFilterCaseInsensitive(false);
    if (sortedCopy(walk(*u)) != sortedCopy(sensitive))
        fail("case-sensitive view depends on the order of the calls");
    u->setFiltered(false);
    if (u->recordCount() != all)
        fail("switching the filter off does not show every row");
    return 0;
}
