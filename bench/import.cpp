// CPU time of the member import: 20,000 members from a CSV file as the
// export writes it (qualified cells, a separator at every line end), read and
// imported through the member rules into an empty register.
//   gildora_import_bench [MEMBERS]
#include "CpuClock.h"

#include "core/Cp1252.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "exchange/DelimitedReader.h"
#include "exchange/MemberImport.h"
#include "members/MemberRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Prompts that never show or ask anything: confirmations are false, questions Cancel, file and
// folder choices empty.
class SilentPrompts : public Prompts
{
public:
    void information(const QString &) override {}
    void error(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(const QString &, const QString &) override { return QString(); }
    bool openWithDesktop(const QString &) override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The member count comes from the first argument, at least 1, or 20,000 by default.
    const int members = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mitglieder.csv"));
    {
        // The header ends with a separator before the CRLF, as every record does, so each line has
        // an empty last cell.
        QByteArray text = "\"ID\",\"Anrede\",\"Vorname\",\"Nachname\",\"Straße\",\"PLZ\",\"Ort\",\"Geburtsdatum\","
                          "\"Eintrittsdatum\",\"Beitragsklasse\",\r\n";
        // %1 appears twice, so the ID is placed both in its column and after the first name; the
        // birth day cycles 01..28, the month 01..12 and the two-digit year suffix 40..99.
        for (int i = 1; i <= members; ++i) {
            text += QStringLiteral("%1,\"Frau\",\"Jürgen %1\",\"Müller-Lüdenscheidt\",\"Hauptstraße "
                                   "%2\",\"%3\",\"Köln\",\"%4.%5.19%6\",\"01.01.2010\",\"%7\",\r\n")
                        .arg(i)
                        .arg(i % 200)
                        .arg(10000 + i % 89999)
                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                        .arg(40 + i % 60)
                        .arg(QStringLiteral("Voll"))
                        .toUtf8();
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The text is built as UTF-8 and re-encoded as Cp1252, so the file holds single-byte
        // umlauts; the block ends before the import so the file is closed first.
        f.write(Cp1252::encode(QString::fromUtf8(text)));
    }

    TDataModule1 dm(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    SilentPrompts prompts;
    MemberRules rules(dm, settings, prompts);
    rules.attach();

    // t0 to t1 covers reading the file into the grid, t1 to t2 the field setup and the import.
    const double t0 = cpuMs();
    ImportGrid grid;
    QString error;
    if (!DelimitedReader::readFile(path, QLatin1Char(','), QLatin1Char('"'), &grid, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double t1 = cpuMs();
    const MemberColumns columns;
    const auto fields = MemberImport::csvFields(columns);
    MemberImport::Assignment assignment(fields.size(), -1);
    // Maps each import field, by index, to a grid column, with -1 for none; fields must have at
    // least as many entries as this array, and the values 0..9 cover the ten CSV columns.
    const int columnOf[] = {0, 1, 2, 3, 4, -1, 5, 6, -1, -1, -1, -1, 7, 8, -1, -1, -1, -1, -1, -1, -1, 9};
    for (size_t i = 0; i < std::size(columnOf); ++i)
        assignment[i] = columnOf[i];
    MemberImport::Options options;
    // Grid row 0 is the header line written above.
    options.firstRecord = 1;
    const MemberImport::Result result = MemberImport::run(dm, grid, fields, assignment, options);
    const double t2 = cpuMs();
    // Any count other than the members written is a failure, so a partial import is never reported
    // as a timing.
    if (result.imported != members) {
        std::fprintf(stderr, "imported %d of %d\n", result.imported, members);
        return 1;
    }
    // The time per member covers both reading and import.
    std::printf("CSV import of %d members: read %.1f ms, import %.1f ms, %.1f µs per member\n", members, t1 - t0,
                t2 - t1, (t2 - t0) * 1000.0 / members);
    return 0;
}
