#include "exchange/DelimitedReader.h"
#include "exchange/PlainSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input is a text file as the member import reads it; its first byte
// chooses separator and qualifier. Beyond not crashing: every record has at
// least one cell, no record is wider than the grid, and without a qualifier
// the cells joined with the separator give the line back.

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_delimited: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char separators[] = {'\t', ';', ','};
    const char qualifiers[] = {0, '"', '\''};
    const QChar separator = QLatin1Char(separators[data[0] % 3]);
    const QChar qualifier = qualifiers[(data[0] / 3) % 3] ? QChar(QLatin1Char(qualifiers[(data[0] / 3) % 3])) : QChar();
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QStringList lines = ImportText::splitLines(bytes);
    const ImportGrid grid = DelimitedReader::parse(lines, separator, qualifier);
    const ImportGrid plain = PlainSplitter::parse(lines, separator);
    if (grid.records.size() != size_t(lines.size()) || plain.records.size() != size_t(lines.size()))
        fail("not one record per line");
    for (size_t i = 0; i < grid.records.size(); ++i) {
        if (grid.records[i].isEmpty() || grid.records[i].size() > grid.width)
            fail("a record with no cell or wider than the grid");
        if (plain.records[i].join(separator) != lines.at(qsizetype(i)))
            fail("the plain cells do not give the line back");
        if (qualifier.isNull() && grid.records[i] != plain.records[i])
            fail("without a qualifier both readers must agree");
    }
    return 0;
}
