#include "exchange/DatabaseSource.h"
#include "exchange/WorkbookSource.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// The input is a file handed to the workbook reader (libfreexl) and to the
// database reader (mdbtools), as the import wizard does with a chosen .xls or
// .mdb file: refused with a message or read, never a crash. Every sheet or
// table that is listed is read.

namespace {

QString scratchFile()
{
    return QDir::temp().filePath(QStringLiteral("fuzz_sources_%1.bin").arg(::getpid()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = scratchFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QStringList names;
    QString error;
    if (WorkbookSource::sheetNames(path, &names, &error)) {
        for (const QString &n : names) {
            ImportGrid grid;
            WorkbookSource::read(path, n, &grid, &error);
        }
    }
    names.clear();
    if (DatabaseSource::tableNames(path, &names, &error)) {
        for (const QString &n : names) {
            ImportGrid grid;
            DatabaseSource::read(path, n, &grid, &error);
        }
    }
    QFile::remove(path);
    return 0;
}
