// Export timings of the large club: CSV and .xls of the members and of the
// bookings, each case in a process of its own so its peak memory is its own.
//   gildora_export_bench [--members N] [--bookings N] [--runs N]
#include "ClubGenerator.h"

#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "exchange/ExportChoices.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportRun.h"
#include "members/MemberRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Answers every prompt without showing anything: confirmations are false, questions Cancel, file
// and folder choices empty, so nothing in the child process waits for input.
struct Silent : Prompts
{
    void information(const QString &) override {}
    void error(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    bool openWithDesktop(const QString &) override { return false; }
};

// Peak resident size of this process as getrusage reports it, which on Linux is in KiB.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One export case: the printed name, whether it exports the members or the bookings, and the file
// format.
struct Case
{
    const char *name;
    bool members;
    ExportChoices::Format format;
};

// Runs in the child: fills the club, exports runs times, prints one line.
void runCase(const Case &c, const ClubGenerator::Sizes &sizes, int runs)
{
    // Everything lives in a temporary folder that is removed when runCase returns, before the
    // child calls _exit.
    QTemporaryDir dir;
    TDataModule1 data(dir.path());
    SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
    Silent prompts;
    // The member rules are attached before the club is filled, as in the program itself.
    MemberRules rules(data, settings, prompts);
    rules.attach();
    ClubGenerator generator;
    ClubGenerator::FillTimes fillTimes;
    QString error;
    if (!generator.fill(data, sizes, &fillTimes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        _exit(1);
    }
    // Members live in ClientDataSet1 and bookings in ClientDataSet5.
    Table &table = c.members ? *data.ClientDataSet1 : *data.ClientDataSet5;
    ExportChoices choices;
    choices.setFormat(c.format);
    // a worksheet holds 65,535 records: the bookings are cut to that
    if (c.format == ExportChoices::Format::Excel && table.recordCount() > 65535) {
        // The cut uses the record number, relying on IDs and booking numbers running 1 .. n
        // without gaps, as the generator writes them.
        table.setFilter(c.members ? QStringLiteral("ID <= 65535") : QStringLiteral("Buchungsnummer <= 65535"));
        table.setFiltered(true);
    }
    MemberColumns columns;
    const std::vector<ExportField> fields = c.members ? ExportFields::members(columns) : ExportFields::bookings();
    const QString path = dir.filePath(QStringLiteral("export.") + ExportChoices::defaultSuffix(c.format));
    // The peak is taken after the club is loaded, so the printed growth leaves out the memory of
    // the filled tables.
    const long before = peakKiB();
    std::vector<double> ms;
    // Every run overwrites the same file; the size printed is that of the last run.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!ExportRun::writeCurrentView(path, table, fields, choices, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            _exit(1);
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // After sorting, ms[size / 2] is the middle run, or the upper of the two middle ones for an
    // even count; main keeps runs at least 1.
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s %8d records %10.1f ms (median of %d) %9.1f MiB file %9.1f MiB peak over the loaded club\n",
                c.name, table.recordCount(), ms[ms.size() / 2], runs, double(QFileInfo(path).size()) / 1048576.0,
                double(std::max(0L, peakKiB() - before)) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Arguments are read in pairs; an unknown flag is skipped with its value, and a lone trailing
    // argument is ignored.
    QCoreApplication app(argc, argv);
    ClubGenerator::Sizes sizes;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--members"))
            sizes.members = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--bookings"))
            sizes.bookings = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    const Case cases[] = {
        {"members CSV", true, ExportChoices::Format::Csv},
        {"members xls", true, ExportChoices::Format::Excel},
        {"bookings CSV", false, ExportChoices::Format::Csv},
        {"bookings xls", false, ExportChoices::Format::Excel},
    };
    int failed = 0;
    for (const Case &c : cases) {
        // Flushing before fork keeps buffered output from being printed a second time by the
        // child.
        std::fflush(stdout);
        const pid_t pid = fork();
        // The child runs one case and leaves with _exit(0), or _exit(1) on an error inside
        // runCase.
        if (pid == 0) {
            runCase(c, sizes, runs);
            _exit(0);
        }
        int status = 0;
        // A child that crashes or exits non-zero counts as failed; the exit status is 1 when any
        // case failed.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed ? 1 : 0;
}
