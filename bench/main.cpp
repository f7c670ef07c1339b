// Timings of the table engine on a large club, next to pugixml and SQLite
// doing the same work, and at half size to see that nothing grows faster
// than the data. Each case runs a few times; the median and the fastest run's
// CPU time are printed.

#include "ClubGenerator.h"
#include "CpuClock.h"

#include "bookkeeping/BookingEvaluation.h"
#include "bookkeeping/YearEndSummary.h"
#include "contributions/ContributionPayments.h"
#include "core/Cp1252.h"
#include "core/Datapacket.h"
#include "core/Filter.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/RegistryDocument.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "core/TableStore.h"
#include "maintenance/Backup.h"
#include "maintenance/Migration.h"
#include "members/MemberSelection.h"
#include "printing/BookingList.h"
#include "printing/MemberList.h"
#include "printing/PrintJob.h"
#include "printing/YearEndStatement.h"
#include "sepa/BankArithmetic.h"
#include "sepa/BankCodes.h"
#include "sepa/Pain008.h"
#include "sepa/SepaRun.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <pugixml.hpp>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Defaults for a run; parseOptions overrides them from the command line.
struct Options
{
    int members = 20000;
    int runs = 5;
    int rounds = 3; // half and full size take turns, so both meet the same load
    bool half = true;
    // Whether the pugixml and SQLite comparisons run after our cases.
    bool references = true;
    std::string only; // run only the cases whose names contain this
    QString memoryOf; // internal: load the table files in this folder and report the memory
};

// One timed case: the CPU time of every run (the first one in a fresh
// process comes first: cold caches, indexes not built yet) and a count that
// both sides, and every run, must agree on.
struct Measure
{
    // Run times in order, with the rounds appended one after another by Suite::merge.
    std::vector<double> times;
    // -1 until a case has counted anything.
    long long count = -1;

    // After merging, the first time is the first run of the first round, or -1 when there are
    // none.
    double first() const { return times.empty() ? -1 : times.front(); }
    double min() const { return times.empty() ? -1 : *std::min_element(times.begin(), times.end()); }
    // nth_element works on a copy so times keeps its run order; for an even count it returns the
    // upper middle, for example 3 of [1, 2, 3, 4].
    double median() const
    {
        if (times.empty())
            return -1;
        std::vector<double> t = times;
        std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
        return t[t.size() / 2];
    }
};

using Results = std::map<std::string, Measure>;

// prepare runs untimed before each run; work returns the count.
Measure measure(int runs, const std::function<void()> &prepare, const std::function<long long()> &work)
{
    // Only the work is timed; prepare runs before the clock starts.
    std::vector<double> times;
    long long firstCount = -1;
    // At least one run, even when runs is zero or negative.
    for (int i = 0; i < std::max(1, runs); ++i) {
        if (prepare)
            prepare();
        const double start = cpuMs();
        const long long count = work();
        times.push_back(cpuMs() - start);
        // The first run's count is the one kept; a later run that differs only prints a warning.
        if (i == 0)
            firstCount = count;
        else if (count != firstCount)
            std::fprintf(stderr, "warning: run %d counted %lld, the first run %lld\n", i + 1, count, firstCount);
    }
    return {std::move(times), firstCount};
}

[[noreturn]] void die(const QString &message)
{
    // Every failure ends the whole process with exit code 1; in a child process the parent sees
    // the non-zero status.
    std::fprintf(stderr, "gildora_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// The entire file is read into memory; a file that cannot be opened ends the program.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

// --- the cases that run the same way on both sides ------------------------------

const QDate kFrom(2000, 1, 1);
// kFrom and kTo bound the joining dates on both sides: our filter gets them as d.M.yyyy text, the
// SQLite query as Julian day numbers.
const QDate kTo(2015, 12, 31);

// 'mü*' is a prefix test on the surname, matching the LIKE 'mü%' of the SQLite query.
QString evaluationFilter()
{
    return QStringLiteral("Nachname = 'mü*' and Status = 'aktiv' and Ort = 'berlin' and EintrittDatum >= '%1' and "
                          "EintrittDatum <= '%2'")
        .arg(kFrom.toString(QStringLiteral("d.M.yyyy")), kTo.toString(QStringLiteral("d.M.yyyy")));
}

// Every odd member number: half the members pass.
std::vector<int> chainNumbers(int terms)
{
    // A non-positive count gives an empty vector; three terms give 1, 3, 5.
    std::vector<int> out(size_t(std::max(0, terms)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int(2 * i + 1);
    return out;
}

// Numbers 1 and 3 give "ID<>1 and ID<>3"; reserve sizes the string at 16 characters per term.
QString chainFilter(const std::vector<int> &numbers)
{
    QString s;
    s.reserve(int(numbers.size()) * 16);
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i)
            s += QLatin1String(" and ");
        s += QLatin1String("ID<>") + QString::number(numbers[i]);
    }
    return s;
}

// The period the paid tests and contribution lists look for: quarter 3 or month 9 of the
// generator's year.
constexpr int kPaidYear = ClubGenerator::kYear;
constexpr int kPaidQuarter = 3;
constexpr int kPaidMonth = 9;

// --- our engine ------------------------------------------------------------------

struct OurRun
{
    // Timings, the raw file bytes for the references to parse, the member IDs in the table's
    // order, and notes for the report.
    Results results;
    QByteArray memberBytes, bookingBytes, paymentBytes;
    std::vector<int> memberIds;
    std::vector<std::string> notes;
};

// Moves the cursor from the first record to eof, summing the field; it returns the record count,
// negated only if the sum is negative, so the reads have a visible use. The cursor is left at eof.
long long walkView(Table &t, int field)
{
    long long n = 0, sum = 0;
    t.first();
    while (!t.eof()) {
        sum += t.value(field).toInt();
        ++n;
        t.next();
    }
    return sum >= 0 ? n : -n; // keeps the reads from being dropped
}

// A filter the table refuses ends the program; otherwise the count is the records that pass.
long long timedFilter(Table &t, const QString &expression, int idField)
{
    QString error;
    if (!t.setFilter(expression, &error))
        die(QStringLiteral("filter refused: %1").arg(error));
    t.setFiltered(true);
    return walkView(t, idField);
}

// Turns filtering off, clears the text and sets case-insensitive matching again, so each filter
// case starts from the full table.
void resetFilter(Table &t)
{
    t.setFiltered(false);
    t.setFilter(QString());
    t.setFilterCaseInsensitive(true);
}

// Runs a case when its name contains the --only text (or there is none).
struct Runner
{
    int runs;
    std::string only;
    Results *results;
    // An empty --only text matches every case.
    bool wanted(const std::string &name) const { return only.empty() || name.find(only) != std::string::npos; }
    void operator()(const std::string &name, const std::function<void()> &prepare,
                    const std::function<long long()> &work) const
    {
        // A case that is not wanted is not run at all, so Results has no entry for it and the
        // report skips its row.
        if (wanted(name))
            (*results)[name] = measure(runs, prepare, work);
    }
};

OurRun runOurs(int members, int runs, const std::string &only, const QString &keepFilesIn)
{
    OurRun out;
    Results &r = out.results;
    const Runner run{runs, only, &r};
    // The folder holds this size's table files and is removed when runOurs returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    TDataModule1 data(dir.path());
    // the same seed every time: each run refills the tables with the same club
    const ClubGenerator::Sizes sizes{members, members * 5, members * 10};
    std::vector<double> fillMembers, fillBookings, fillPayments;
    QString error;
    // A new generator each run starts from the default seed, so every refill gives identical
    // tables; at 20,000 members that is 100,000 bookings and 200,000 payments.
    for (int i = 0; i < std::max(1, runs); ++i) {
        ClubGenerator generator;
        ClubGenerator::FillTimes fill;
        if (!generator.fill(data, sizes, &fill, &error))
            die(QStringLiteral("generator: %1").arg(error));
        fillMembers.push_back(fill.members);
        fillBookings.push_back(fill.bookings);
        fillPayments.push_back(fill.payments);
    }
    // The fill cases are recorded directly rather than through run, so --only never skips them.
    r["fill members (append/post)"] = {fillMembers, data.ClientDataSet1->recordCount()};
    r["fill bookings (append/post)"] = {fillBookings, data.ClientDataSet5->recordCount()};
    r["fill payments (append/post)"] = {fillPayments, data.ClientDataBetrag2->recordCount()};
    // The files written here are what the load cases below read.
    if (!ClubGenerator::writeFiles(data, &error))
        die(error);

    const struct
    {
        const char *name;
        Table *table;
    } tables[] = {
        {"members", data.ClientDataSet1}, {"bookings", data.ClientDataSet5}, {"payments", data.ClientDataBetrag2}};

    for (const auto &t : tables) {
        Table *table = t.table;
        // A save of the table as it stands, unchanged since the last write.
        run(std::string("save ") + t.name, nullptr, [&] {
            QString e;
            if (!Datapacket::save(*table, &e))
                die(e);
            return (long long)table->storedRowCount();
        });
        // the one-minute save after a record changed: the whole table is serialized
        run(
            std::string("save ") + t.name + " after a change",
            [&] {
                // Writes the first record's field 0 back with its own value through edit and post,
                // so the table counts as changed while its data stays the same; a refused edit or
                // post ends the program.
                table->first();
                if (!table->edit() || !table->setValue(0, table->value(0)) || !table->post())
                    die(QStringLiteral("cannot change a record"));
            },
            [&] {
                QString e;
                if (!Datapacket::save(*table, &e))
                    die(e);
                return (long long)table->storedRowCount();
            });
        // Only the bytes in memory are built; no file is written, and the count is their length.
        run(std::string("serialize ") + t.name, nullptr,
            [&] { return (long long)Datapacket::serialize(*table).size(); });
    }
    // The loads run after all saves, so each reads the file the last save wrote.
    for (const auto &t : tables) {
        Table *table = t.table;
        run(std::string("load ") + t.name, nullptr, [&] {
            QString e;
            if (!Datapacket::load(*table, &e))
                die(e);
            return (long long)table->recordCount();
        });
    }
    // These bytes are what pugixml parses and SQLite is filled from, so both references see
    // exactly our files.
    out.memberBytes = readAll(data.ClientDataSet1->fileName());
    out.bookingBytes = readAll(data.ClientDataSet5->fileName());
    out.paymentBytes = readAll(data.ClientDataBetrag2->fileName());
    // Only the full size's first round passes a folder; the copies and the empty "leer-" twins are
    // used later for the memory and command-line comparisons.
    if (!keepFilesIn.isEmpty()) {
        for (const Table *t : {data.ClientDataSet1, data.ClientDataSet5, data.ClientDataBetrag2}) {
            const QString to = QDir(keepFilesIn).filePath(QFileInfo(t->fileName()).fileName());
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            QFile::remove(to);
            if (!QFile::copy(t->fileName(), to))
                die(QStringLiteral("cannot copy %1").arg(t->fileName()));
            // the same table without rows, for the memory an empty table takes
            Table empty;
            // The empty twin has the same fields and file order, so memory beyond it is the rows'
            // cost alone.
            empty.setFields(t->fields(), t->fileOrder());
            empty.open();
            QString e;
            if (!Datapacket::writeFile(
                    empty, QDir(keepFilesIn).filePath(QStringLiteral("leer-") + QFileInfo(to).fileName()), &e))
                die(e);
        }
    }

    // where a member load spends its time: reading, parsing, dropping the old
    // rows, fitting the new ones into the table
    {
        // One full parse up front ends the program early if the member file does not parse.
        DataPacket packet;
        QString problem;
        if (!Datapacket::parse(out.memberBytes, &packet, &problem))
            die(problem);
        // the way a load reads: cells filled straight from the bytes
        run("  members: parse only", nullptr, [&] {
            // A fresh packet per run; the count is its stored rows, or 0 when it has no store.
            DataPacket parsed;
            QString why;
            if (!Datapacket::parseRecords(out.memberBytes, &parsed, &why))
                die(why);
            return (long long)(parsed.store ? parsed.store->rowCount() : 0);
        });
        // Only the file read, for comparison with the whole load.
        run("  members: read file only", nullptr,
            [&] { return (long long)readAll(data.ClientDataSet1->fileName()).size(); });
        run(
            "  members: close only",
            [&] {
                // Each run closes a freshly loaded table, so every close drops the full set of
                // rows.
                QString e;
                if (!Datapacket::load(*data.ClientDataSet1, &e))
                    die(e);
            },
            [&] {
                data.ClientDataSet1->closeWithoutSaving();
                return (long long)data.ClientDataSet1->recordCount();
            });
        // The packet is parsed again before each run because apply takes it by move and leaves it
        // used up.
        DataPacket copy;
        run(
            "  members: apply only",
            [&] {
                QString why;
                if (!Datapacket::parseRecords(out.memberBytes, &copy, &why))
                    die(why);
            },
            [&] {
                QString why;
                if (!Datapacket::apply(*data.ClientDataSet1, std::move(copy), &why))
                    die(why);
                return (long long)data.ClientDataSet1->recordCount();
            });
    }

    Table &m = *data.ClientDataSet1;
    const int idField = m.fieldIndex(u"ID");
    // The IDs are taken in the table's current order after the last apply; the paid tests locate
    // each of them.
    for (int pos = 0; pos < m.recordCount(); ++pos)
        out.memberIds.push_back(m.valueAt(pos, idField).toInt());

    // the member grid sorted by a column title: a text column against a date column
    for (const char *field : {"Nachname", "EintrittDatum"}) {
        // Clearing the index before each run makes every run sort from scratch.
        run(
            std::string("sort members by ") + field, [&] { m.setIndexFieldNames(QString()); },
            [&] {
                m.setIndexFieldNames(QString::fromLatin1(field));
                return (long long)m.recordCount();
            });
    }
    // The table's own order is cleared so the view below sorts independently of it.
    m.setIndexFieldNames(QString());
    run("sort view by Nachname (own view)", nullptr, [&] {
        // A view of its own ordered by surname; a refused order ends the program, and the count is
        // the view's records.
        RecordView view(m);
        if (!view.setOrder(QStringLiteral("Nachname")))
            die(QStringLiteral("view order refused"));
        view.update();
        return (long long)view.count();
    });

    // The filter text is built once, outside the timing.
    const QString evaluation = evaluationFilter();
    run(
        "filter evaluation", [&] { resetFilter(m); }, [&] { return timedFilter(m, evaluation, idField); });
    // Half the member count in terms: with 20,000 members, 10,000 terms exclude every odd ID, so
    // only the even IDs pass.
    const QString chain = chainFilter(chainNumbers(members / 2));
    run(
        "filter ID<> chain", [&] { resetFilter(m); }, [&] { return timedFilter(m, chain, idField); });
    run("  chain: parse only", nullptr, [&] {
        QString why;
        // Only the parse of the chain, with no table walk; the count is 1 when it parses.
        return FilterExpr::parse(chain, m, true, &why) ? 1LL : 0LL;
    });
    // The following cases start from an unfiltered table.
    resetFilter(m);

    // a settings file grown large (one value per member and column title, say)
    QByteArray settingsFile =
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\SOFTWARE\\Quellhaus Software\\Verein]\n";
    // 5N dword values under one key, 100,000 at the default size.
    for (int i = 0; i < members * 5; ++i)
        settingsFile += "\"Wert" + QByteArray::number(i) + "\"=dword:00000001\n";
    run("load settings (5N values)", nullptr, [&] {
        const auto doc = RegistryDocument::parse(settingsFile);
        // The count is the values of the first key, or 0 when the text does not parse.
        return doc ? (long long)doc->keys.value(0).values.size() : 0LL;
    });

    // The payment table the paid tests and contribution lists read.
    Table &p = *data.ClientDataBetrag2;
    // fields and period are copied into the timed work, so each case keeps its own; every member
    // ID is located with kPaidYear and the period, and hits counts the members found.
    auto paid = [&](const std::string &name, const QString &fields, int period) {
        run(name, nullptr, [&, fields, period] {
            long long hits = 0;
            const Value year = Value::integer(kPaidYear), per = Value::integer(period);
            for (int id : out.memberIds) {
                if (p.locate(fields, {Value::integer(id), year, per}))
                    ++hits;
            }
            return hits;
        });
    };
    // Only quarterly-mode rows carry a quarter other than 0, so this test can only find quarterly
    // members; the monthly test likewise finds only monthly ones.
    paid("paid test quarterly", QStringLiteral("Mitgliedsnummer;Jahr;Quartal"), kPaidQuarter);
    paid("paid test monthly", QStringLiteral("Mitgliedsnummer;Jahr;Monat"), kPaidMonth);

    // the contribution windows over the whole club
    run(
        "arrears list quarterly", [&] { resetFilter(m); },
        [&] {
            // The arrears filter is built from members and payments for the paid quarter, applied
            // to the members, and the count is the records that pass.
            const QString f =
                ContributionPayments::arrearsFilter(m, p, kPaidYear, kPaidQuarter, PaymentPeriods::Quarterly);
            if (!m.setFilter(f))
                die(QStringLiteral("arrears filter refused"));
            m.setFiltered(true);
            return (long long)m.recordCount();
        });
    // The next cases see every member again.
    resetFilter(m);
    // The count is the entries returned for the paid month.
    run("opening list monthly", nullptr, [&] {
        return (long long)ContributionPayments::unpaidEntries(m, p, kPaidYear, kPaidMonth, PaymentPeriods::Monthly)
            .size();
    });

    // the SEPA file for half the club (10,000 debits at the default size): check, then write
    Pain008::DirectDebitRun sepa;
    // Fixed identifiers and times make the file identical on every run.
    sepa.messageId = sepa.paymentInfoId = QStringLiteral("13-12-26-02:30:00");
    sepa.created = QDateTime(QDate(2026, 12, 13), QTime(2, 30));
    sepa.collectionDate = QDate(2026, 12, 20);
    sepa.ibanOnly = false;
    sepa.creditor = {QStringLiteral("Turnverein Müllheim & Umgebung"), QStringLiteral("DE89370400440532013000"),
                     QStringLiteral("COBADEFFXXX"), QStringLiteral("DE98ZZZ09999999999")};
    // N/2 debits, each IBAN computed from account number 1000 + i and one bank code; the amounts
    // cycle through seven values.
    for (int i = 0; i < members / 2; ++i) {
        Pain008::Debit d;
        d.memberId = i + 1;
        d.name = QStringLiteral("Jörg Weiß-Überall %1").arg(i);
        d.iban = BerechneIBAN(QString::number(1000 + i), 37040044);
        d.bic = QStringLiteral("COBADEFFXXX");
        d.amount = 125000 + (i % 7) * 10000;
        d.mandateReference = QStringLiteral("MANDAT-%1").arg(i);
        d.mandateDate = QDate(2020, 1, 1);
        d.remittance = QStringLiteral("Mitgliedsbeitrag 4. Quartal 2026");
        sepa.debits.push_back(d);
    }
    // The check runs first and a problem ends the program; the count is the transaction elements
    // in the written text, one per debit.
    run("sepa file (N/2 debits)", nullptr, [&] {
        if (const auto problem = Pain008::check(sepa))
            die(problem->message);
        return (long long)Pain008::write(sepa).count("<DrctDbtTxInf>");
    });

    // the whole run of "Datei erstellen" over N/2 flagged members: collect,
    // check, write the file, record the quarter as paid for each of them
    QTemporaryDir sepaDir;
    // A separate data module in its own folder, so this run never touches the main club.
    TDataModule1 club(sepaDir.path());
    {
        Table &classes = *club.DataSetBeitragsklassen;
        // Seven classes "Klasse 0" to "Klasse 6"; each member below names class i % 7 in its
        // Betrag field.
        for (int c = 0; c < 7; ++c) {
            classes.append();
            classes.setString(u"Name", QStringLiteral("Klasse %1").arg(c));
            classes.setMoney(u"Beitrag", 125000 + c * 10000);
            if (!classes.post())
                die(QStringLiteral("class refused"));
        }
        Table &cm = *club.ClientDataSet1;
        // The N/2 flagged members are inserted in one bulk insert.
        cm.beginBulkInsert();
        for (int i = 0; i < members / 2; ++i) {
            cm.append();
            cm.setInteger(u"ID", i + 1);
            cm.setString(u"Kontoinhaber", QStringLiteral("Jörg Weiß-Überall %1").arg(i));
            cm.setString(u"IBAN", BerechneIBAN(QString::number(1000 + i), 37040044));
            cm.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
            cm.setString(u"Mandatsreferenz", QStringLiteral("MANDAT-%1").arg(i));
            cm.setString(u"Betrag", QStringLiteral("Klasse %1").arg(i % 7));
            cm.setBool(u"DTAUS", true);
            if (!cm.post())
                die(QStringLiteral("member refused"));
        }
        cm.endBulkInsert();
    }
    SepaRun::Order order;
    order.creditor.iban = QStringLiteral("DE89370400440532013000");
    order.creditor.kontoinhaber = QStringLiteral("Turnverein Müllheim & Umgebung");
    order.creditor.glaeubigerId = QStringLiteral("DE98ZZZ09999999999");
    order.creditor.bic = QStringLiteral("COBADEFFXXX");
    order.creditor.verwendungszweck = QStringLiteral("Mitgliedsbeitrag 4. Quartal 2026");
    order.creditor.zieldatei = sepaDir.filePath(QStringLiteral("lastschrift.xml"));
    order.creditor.ibanOnly = false;
    order.collectionDate = QDate(2026, 12, 20);
    // Booking is on for quarter 4 of the order's year, with quarterly periods.
    order.booking = {true, QStringLiteral("2026"), QStringLiteral("4"), PaymentPeriods::Quarterly};
    run(
        "sepa run (N/2 flagged, booked)", [&] { club.ClientDataBetrag2->setRows({}); },
        [&] {
            // Before each run the club's payments are emptied, so each booking starts from none;
            // the run must write the file and book every collected member, or the program ends.
            const SepaRun::Outcome outcome = SepaRun::run(club, order);
            if (!outcome.written || outcome.booked != outcome.count)
                die(outcome.message);
            return (long long)outcome.count;
        });

    // the start-up conversion of the whole club from the previous member layout:
    // account number and bank code (real codes of the built-in directory) to IBAN and BIC
    if (run.wanted("migration (N legacy members)")) {
        QTemporaryDir legacyDir;
        if (!legacyDir.isValid())
            die(QStringLiteral("no temporary folder"));
        QString e;
        // The bank-code file is installed into the legacy folder before the module there reads it.
        if (!installBankCodeFile(legacyDir.path(), &e))
            die(e);
        std::vector<qint32> codes;
        const QByteArray directory = builtInBankCodes();
        // Takes the first eight bytes of each directory line as a bank code, up to 3,000 codes;
        // lines that do not start with a number are skipped, and the scan ends when no newline
        // follows or fewer than eight bytes remain.
        for (qsizetype pos = 0; pos >= 0 && pos + 8 <= directory.size() && codes.size() < 3000;) {
            bool ok = false;
            const qint32 code = directory.mid(pos, 8).toInt(&ok);
            if (ok)
                codes.push_back(code);
            pos = directory.indexOf('\n', pos);
            if (pos >= 0)
                ++pos;
        }
        if (codes.empty())
            die(QStringLiteral("no bank codes built in"));
        // The legacy table is keyed and ordered by its field 0.
        Table legacy;
        legacy.setFields(TDataModule1::legacyMemberFields());
        legacy.setUniqueKey(0);
        legacy.setDefaultOrder({0});
        legacy.open();
        std::vector<std::pair<int, int>> same; // (member field, legacy field)
        // Pairs every legacy field with the member field of the same name, leaving out computed
        // member fields, so rows copy over by name.
        for (int f = 0; f < legacy.fieldCount(); ++f) {
            const int from = m.fieldIndex(legacy.fields()[size_t(f)].name);
            if (from >= 0 && !m.fields()[size_t(from)].computed)
                same.emplace_back(from, f);
        }
        const int fKonto = legacy.fieldIndex(u"Kontonummer"), fBlz = legacy.fieldIndex(u"Bankleitzahl");
        std::vector<Row> rows;
        // Stored rows are read by slot, independent of any filter or order on the member table.
        for (int i = 0; i < m.storedRowCount(); ++i) {
            const int slot = m.storedSlot(i);
            Row row(static_cast<size_t>(legacy.fieldCount()));
            for (const auto &[from, to] : same)
                row[size_t(to)] = m.slotValue(slot, from);
            if (i % 33 != 0) // a few members without account number
                row[size_t(fKonto)] = Value::text(QString::number(100000 + qint64(i) * 7919 % 899999999));
            // Every 20th member gets bank code 0, the others cycle through the codes read above.
            row[size_t(fBlz)] = Value::integer(i % 20 == 0 ? 0 : codes[size_t(i) % codes.size()]);
            rows.push_back(std::move(row));
        }
        legacy.setRows(std::move(rows));
        // The legacy file is written once; each timed run converts it again.
        if (!Datapacket::writeFile(legacy, QDir(legacyDir.path()).filePath(QStringLiteral("mitglieder18.xml")), &e))
            die(e);
        std::unique_ptr<TDataModule1> target;
        run(
            "migration (N legacy members)",
            [&] {
                // Before each run the converted member file is deleted and a fresh module built,
                // so every run starts from the legacy file alone.
                QFile::remove(QDir(legacyDir.path()).filePath(QStringLiteral("mitglieder20.xml")));
                target = std::make_unique<TDataModule1>(legacyDir.path());
            },
            [&] {
                Migration::Conversion done;
                QString problem;
                if (!Migration::convertLegacyMembers(*target, &done, &problem))
                    die(problem);
                return (long long)done.members;
            });
    }

    // the member list of the whole club, laid out and drawn page by page into a PDF
    if (run.wanted("print member list (N, PDF)")) {
        QTemporaryDir printDir;
        // ru_maxrss only grows, so the difference to the reading after the case shows how far this
        // case raised the peak, 0 when an earlier case had peaked higher.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        RecordView selection(m);
        // The selection lists the members ordered by surname, then first name.
        selection.setOrder(QStringLiteral("Nachname;Vorname"));
        selection.update();
        MemberList::Source source;
        source.members = &m;
        source.selection = &selection;
        source.classes = data.DataSetBeitragsklassen;
        source.titles = MemberColumns().titles();
        // The ticked columns are indexes into the member column titles.
        for (int c : {0, 1, 2, 3, 4, 6, 7, 8, 11, 12, 13, 21})
            source.ticked[size_t(c)] = true;
        source.title = QStringLiteral("Mitgliederliste");
        const QString pdf = QDir(printDir.path()).filePath(QStringLiteral("liste.pdf"));
        run("print member list (N, PDF)", nullptr, [&] {
            PrintJob job;
            MemberList::Print print(source);
            print.attach(job); // the page count follows the layout, past the first guess of 100
            int pages = 0;
            // The original draw callback is copied and wrapped, so each page is still drawn and
            // the last page number drawn becomes the count.
            const auto draw = job.onDraw;
            job.onDraw = [&](int page, Canvas &canvas) {
                draw(page, canvas);
                print.clearLayoutRequest(); // as the preview's print button: one layout
                pages = page;
            };
            QString e;
            if (!job.printToPdf(pdf, source.title, &e))
                die(e);
            return (long long)pages;
        });
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // The note is written only when files are kept.
        if (!keepFilesIn.isEmpty()) // the full club's first round only
            out.notes.push_back("print member list (N, PDF): peak memory grew by " +
                                std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024) + " MiB, PDF " +
                                std::to_string(QFileInfo(pdf).size() / 1024) + " KiB");
    }

    // the booking list of every booking and the monthly year-end statement of
    // the year, into PDF files; the count is the pages, so time per page is
    // the case's time divided by it
    if (run.wanted("print booking list (B, PDF)") || run.wanted("print year-end statement (monthly, PDF)")) {
        QTemporaryDir printDir;
        Table &b = *data.ClientDataSet5;
        // One view in booking-number order serves both the booking list and the statement.
        RecordView view(b);
        view.setOrder(QStringLiteral("Buchungsnummer"));
        view.update();
        const QString listPdf = QDir(printDir.path()).filePath(QStringLiteral("buchungen.pdf"));
        run("print booking list (B, PDF)", nullptr, [&] {
            BookingList::Source source;
            source.bookings = &b;
            source.view = &view;
            source.ticked.fill(true);
            source.title = QStringLiteral("Buchungen");
            BookingList::Print print(source);
            PrintJob job;
            // A page count bound far above any real list; the count is the page count the job
            // holds after printing.
            job.setPageCount(1000000);
            print.attach(job);
            QString e;
            if (!job.printToPdf(listPdf, source.title, &e))
                die(e);
            return (long long)job.pageCount();
        });
        const QString statementPdf = QDir(printDir.path()).filePath(QStringLiteral("abschluss.pdf"));
        run("print year-end statement (monthly, PDF)", nullptr, [&] {
            // The statement covers the earliest to the latest booking date.
            const BookingEvaluation::DateRange range = BookingEvaluation::dateRange(b);
            YearEndSummary::Statement s = YearEndSummary::compute(b, view, range.earliest, range.latest, true,
                                                                  {QStringLiteral("Kasse"), QStringLiteral("Bank")});
            PrintJob job;
            YearEndStatement::attach(job, s, QStringLiteral("Jahresabschluss"));
            QString e;
            if (!job.printToPdf(statementPdf, QStringLiteral("Jahresabschluss"), &e))
                die(e);
            return (long long)job.pageCount();
        });
    }
    // "Sichern" and "Zurücklesen" of the whole club (the restore checks every
    // file, keeps the current state in "Sicherungen", replaces and reloads)
    {
        // The settings file lives in the run's own temporary folder.
        SettingsStore settings(dir.filePath(QStringLiteral("einstellungen.reg")));
        const QString target = dir.filePath(QStringLiteral("Sicherung"));
        // Writes the backup into the folder "Sicherung"; a failure ends the program, and the count
        // is the stored member rows.
        const auto backup = [&] {
            QString e;
            if (!Backup::write(data, settings, target, &e))
                die(e);
            return (long long)data.ClientDataSet1->storedRowCount();
        };
        run("backup (whole club)", nullptr, backup);
        run(
            "restore (whole club)",
            [&] {
                // If no backup exists yet (its case was skipped by --only), one is written first;
                // the safety folder is removed so every restore starts without earlier safety
                // copies.
                if (!QFileInfo::exists(QDir(target).filePath(QStringLiteral("mitglieder20.xml"))))
                    backup();
                QDir(Backup::safetyRoot(data.dataFolder())).removeRecursively();
            },
            [&] {
                QString e;
                // A failed restore ends the program; the count is the stored member rows after it.
                if (!Backup::restore(data, settings, target, &e))
                    die(e);
                return (long long)data.ClientDataSet1->storedRowCount();
            });
    }

    // the member selections of the evaluation, statistics and mass-deletion windows
    {
        const MemberColumns columns;
        // Three conditions on place, status and sex, a birth-date range, and a sort by surname
        // then first name.
        MemberSelection::Evaluation evaluation(m, columns);
        evaluation.rows[0] = {QStringLiteral("Ort"), QStringLiteral("Ber*")};
        evaluation.rows[1] = {QStringLiteral("Status"), QStringLiteral("aktiv")};
        evaluation.rows[2] = {QStringLiteral("Geschlecht"), QStringLiteral("Weiblich")};
        evaluation.dateCondition = MemberSelection::Evaluation::DateCondition::Geburt;
        evaluation.von = QDate(1950, 1, 1);
        evaluation.bis = QDate(1995, 12, 31);
        evaluation.sort1 = QStringLiteral("Nachname");
        evaluation.sort2 = QStringLiteral("Vorname");
        run(
            "evaluation: Anzeigen (3 rows, dates)",
            [&] {
                // Each run starts unfiltered and ordered by ID.
                resetFilter(m);
                m.setIndexFieldNames(QStringLiteral("ID"));
            },
            [&] {
                QString e;
                if (!evaluation.Anzeigen(&e))
                    die(e);
                // The count is the records walked after the selection is shown.
                return walkView(m, idField);
            });
        // The statistics start from an unfiltered table in ID order.
        resetFilter(m);
        m.setIndexFieldNames(QStringLiteral("ID"));

        run("statistics (15 filters)", nullptr, [&] {
            // The count sums the male, female, active and passive counts with every age bucket.
            const MemberSelection::StatisticsCounts c = MemberSelection::Statistics::compute(data);
            long long sum = c.maennlich + c.weiblich + c.aktiv + c.passiv;
            for (int n : c.ages)
                sum += n;
            return sum;
        });
        resetFilter(m);

        // every active member (about half the club) at once, after the question
        struct Yes : Prompts
        {
            // Reports an error by ending the program and answers yes to every question, so the
            // deletion always goes through.
            void information(const QString &) override {}
            void error(const QString &text) override { die(text); }
            bool confirm(const QString &) override { return true; }
            Answer question(const QString &) override { return Answer::Yes; }
            QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
            QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
            QString folder(const QString &, const QString &) override { return {}; }
            bool openWithDesktop(const QString &) override { return false; }
        } yes;
        MemberSelection::MassDeletion massDeletion(data, columns);
        run(
            "mass deletion (active members)",
            [&] {
                // the club as written, not as the last run left it
                m.closeWithoutSaving();
                QString e;
                if (!Datapacket::load(m, &e))
                    die(e);
                resetFilter(m);
                // Set to false before onShow, with the row condition then limited to active
                // members.
                massDeletion.austrittsdatum = false;
                if (!massDeletion.onShow(&e))
                    die(e);
                massDeletion.rows[0] = {QStringLiteral("Status"), QStringLiteral("aktiv")};
            },
            [&] { return (long long)massDeletion.Loeschen(yes); });
        // onClose runs once, after all runs.
        massDeletion.onClose();
    }
    return out;
}

// --- pugixml ---------------------------------------------------------------------

struct StringWriter : pugi::xml_writer
{
    // Collects pugixml's output in one string.
    std::string data;
    void write(const void *bytes, size_t size) override { data.append(static_cast<const char *>(bytes), size); }
};

// pugixml insists on well-formed attribute names: the booking file's slash
// becomes an underscore (same length, same work).
QByteArray pugixmlReadable(QByteArray bytes)
{
    // "Empfaenger/Absender" and "Empfaenger_Absender" are the same length, so the file's size and
    // the parsing work stay the same.
    return bytes.replace("Empfaenger/Absender", "Empfaenger_Absender");
}

void runPugixml(const OurRun &ours, int runs, Results &r, std::vector<std::string> &notes)
{
    const struct
    {
        const char *name;
        const QByteArray *bytes;
    } files[] = {{"members", &ours.memberBytes}, {"bookings", &ours.bookingBytes}, {"payments", &ours.paymentBytes}};
    // f is a copy, so pointing f.bytes at the renamed local copy changes nothing in the array;
    // renamed lives until the end of this file's iteration.
    for (auto f : files) {
        pugi::xml_document probe;
        pugi::xml_parse_result ok = probe.load_buffer(f.bytes->constData(), size_t(f.bytes->size()));
        QByteArray renamed;
        // On a refusal a note records the error, its byte offset and the next 30 bytes, and the
        // renamed copy is parsed instead; if that also fails, this file has no reference cases.
        if (!ok) {
            notes.push_back(std::string("pugixml refuses the ") + f.name + " file: " + ok.description() + " at byte " +
                            std::to_string(ok.offset) + " (" +
                            Cp1252::decode(f.bytes->mid(qsizetype(ok.offset), 30)).toStdString() +
                            "...); it parses a copy with the slash attribute renamed to the same length");
            renamed = pugixmlReadable(*f.bytes);
            f.bytes = &renamed;
            ok = probe.load_buffer(f.bytes->constData(), size_t(f.bytes->size()));
            if (!ok)
                continue;
        }
        std::unique_ptr<pugi::xml_document> doc;
        // Each run parses into a new, empty document; the count is the children of
        // DATAPACKET/ROWDATA.
        r[std::string("load ") + f.name] = measure(
            runs, [&] { doc = std::make_unique<pugi::xml_document>(); },
            [&] {
                doc->load_buffer(f.bytes->constData(), size_t(f.bytes->size()));
                return (long long)std::distance(doc->child("DATAPACKET").child("ROWDATA").children().begin(),
                                                doc->child("DATAPACKET").child("ROWDATA").children().end());
            });
        // Serializes the document left by the last load run into a reserved string; the count is
        // its length in bytes.
        r[std::string("serialize ") + f.name] = measure(runs, nullptr, [&] {
            StringWriter w;
            w.data.reserve(size_t(f.bytes->size()) + 1024);
            doc->save(w, "", pugi::format_raw);
            return (long long)w.data.size();
        });
    }
    // The pugixml parse is the reference for both the whole member load and its parse-only
    // breakdown row.
    r["  members: parse only"] = r["load members"];
}

// --- SQLite ----------------------------------------------------------------------

class Sqlite
{
public:
    Sqlite()
    {
        // An in-memory database: no disk access in the timed queries.
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            die(QStringLiteral("sqlite: cannot open"));
    }
    ~Sqlite() { sqlite3_close(m_db); }
    sqlite3 *db() const { return m_db; }

    // A failure ends the program with SQLite's message and the first 200 characters of the
    // statement.
    void exec(const std::string &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : "?");
            sqlite3_free(message);
            die(QStringLiteral("sqlite: %1 in %2").arg(text, QString::fromStdString(sql.substr(0, 200))));
        }
    }
    // nullptr and *error when the statement does not prepare.
    sqlite3_stmt *prepare(const std::string &sql, std::string *error = nullptr)
    {
        sqlite3_stmt *st = nullptr;
        // Without an error pointer a failure ends the program; with one, the message is stored and
        // nullptr returned.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            if (!error)
                die(QStringLiteral("sqlite: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
            *error = sqlite3_errmsg(m_db);
            return nullptr;
        }
        return st;
    }

    // Copies every stored row of the table: dates as day numbers, as the engine keeps them.
    void load(const Table &t, const std::string &name, int primaryKey)
    {
        // One column per non-computed field: TEXT for strings, INTEGER otherwise; primaryKey is
        // compared with the original field index, and -1 marks none.
        std::string create = "CREATE TABLE " + name + " (";
        std::string insert = "INSERT INTO " + name + " VALUES (";
        std::vector<int> fields;
        for (int f = 0; f < t.fieldCount(); ++f) {
            const FieldDef &def = t.fields()[size_t(f)];
            if (def.computed)
                continue;
            if (!fields.empty()) {
                create += ", ";
                insert += ", ";
            }
            create += '"' + def.name.toStdString() + "\" " + (def.type == FieldType::String ? "TEXT" : "INTEGER") +
                (f == primaryKey ? " PRIMARY KEY" : "");
            insert += '?';
            fields.push_back(f);
        }
        exec(create + ")");
        // All inserts run in one transaction through one prepared statement that is reset after
        // each row.
        exec("BEGIN");
        sqlite3_stmt *st = prepare(insert + ")");
        for (int i = 0; i < t.storedRowCount(); ++i) {
            const RecordRef rec = t.record(t.storedSlot(i));
            for (size_t k = 0; k < fields.size(); ++k) {
                const Value v = rec.value(fields[k]);
                const int col = int(k) + 1;
                // Null values bind as NULL, text as UTF-8 with SQLITE_TRANSIENT so SQLite copies
                // it before utf8 goes away, and all other kinds as their raw number.
                if (v.isNull()) {
                    sqlite3_bind_null(st, col);
                } else if (v.kind() == Value::Kind::Text) {
                    const QByteArray utf8 = v.rawText().toUtf8();
                    sqlite3_bind_text(st, col, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_int64(st, col, v.rawNumber());
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                die(QStringLiteral("sqlite insert: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }

    // Prepare, step through every row reading the first column, finalize.
    long long query(const std::string &sql)
    {
        // The same negation trick as walkView: the count is returned, and the sum of the first
        // column is only used for its sign.
        sqlite3_stmt *st = prepare(sql);
        long long n = 0, sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            ++n;
        }
        sqlite3_finalize(st);
        return sum >= 0 ? n : -n;
    }

private:
    sqlite3 *m_db = nullptr;
};

void runSqlite(const OurRun &ours, int members, int runs, Results &r, std::vector<std::string> &notes)
{
    // the very rows our side wrote, read back into tables of their own
    QTemporaryDir dir;
    TDataModule1 data(dir.path());
    // Only members and payments are loaded; no SQLite case reads the bookings.
    for (const auto &[table, bytes] :
         {std::pair{data.ClientDataSet1, &ours.memberBytes}, std::pair{data.ClientDataBetrag2, &ours.paymentBytes}}) {
        DataPacket packet;
        QString problem;
        if (!Datapacket::parse(*bytes, &packet, &problem) || !Datapacket::apply(*table, std::move(packet), &problem))
            die(problem);
    }

    Sqlite sql;
    // ID is the member table's primary key; the payment table has none and relies on the two
    // indexes below.
    sql.load(*data.ClientDataSet1, "mitglieder", data.ClientDataSet1->fieldIndex(u"ID"));
    sql.load(*data.ClientDataBetrag2, "zahlungen", -1);
    // The indexes list the same fields our locate calls use; ANALYZE gives the query planner
    // statistics on them.
    sql.exec("CREATE INDEX zq ON zahlungen (Mitgliedsnummer, Jahr, Quartal)");
    sql.exec("CREATE INDEX zm ON zahlungen (Mitgliedsnummer, Jahr, Monat)");
    sql.exec("ANALYZE");

    // COLLATE NOCASE stands for our case-insensitive filter, and the joining dates are Julian day
    // numbers, as Sqlite::load binds them.
    const std::string evaluation = "SELECT ID FROM mitglieder WHERE Nachname LIKE 'mü%' AND Status = 'aktiv' COLLATE "
                                   "NOCASE AND Ort = 'berlin' COLLATE NOCASE AND EintrittDatum >= " +
        std::to_string(kFrom.toJulianDay()) + " AND EintrittDatum <= " + std::to_string(kTo.toJulianDay()) +
        " ORDER BY ID";
    r["filter evaluation"] = measure(runs, nullptr, [&] { return sql.query(evaluation); });

    const std::vector<int> numbers = chainNumbers(members / 2);
    std::string chain = "SELECT ID FROM mitglieder WHERE ";
    for (size_t i = 0; i < numbers.size(); ++i)
        chain += (i ? " AND ID<>" : "ID<>") + std::to_string(numbers[i]);
    chain += " ORDER BY ID";
    std::string why;
    // The chain is tried as written; if SQLite refuses to prepare it, the same test is written as
    // ID NOT IN (...), and a note says which form ran.
    if (sqlite3_stmt *st = sql.prepare(chain, &why)) {
        sqlite3_finalize(st);
        notes.push_back("SQLite runs the chain as written (" + std::to_string(numbers.size()) + " terms)");
    } else {
        notes.push_back("SQLite refuses the " + std::to_string(numbers.size()) + "-term chain (\"" + why +
                        "\"); its reference is the same test as ID NOT IN (...)");
        chain = "SELECT ID FROM mitglieder WHERE ID NOT IN (";
        for (size_t i = 0; i < numbers.size(); ++i)
            chain += (i ? "," : "") + std::to_string(numbers[i]);
        chain += ") ORDER BY ID";
    }
    r["filter ID<> chain"] = measure(runs, nullptr, [&] { return sql.query(chain); });

    std::vector<int> ids;
    {
        // The IDs come in ID order from SQLite itself.
        sqlite3_stmt *st = sql.prepare("SELECT ID FROM mitglieder ORDER BY ID");
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
    }
    // The statement is prepared anew in every timed run and bound once per member; LIMIT 1 stops
    // at the first matching row, like a locate.
    auto paid = [&](const char *column, int period) {
        const std::string text = std::string("SELECT 1 FROM zahlungen WHERE Mitgliedsnummer = ?1 AND Jahr = ?2 AND ") +
            column + " = ?3 LIMIT 1";
        return measure(runs, nullptr, [&] {
            sqlite3_stmt *st = sql.prepare(text);
            long long hits = 0;
            for (int id : ids) {
                sqlite3_bind_int(st, 1, id);
                sqlite3_bind_int(st, 2, kPaidYear);
                sqlite3_bind_int(st, 3, period);
                if (sqlite3_step(st) == SQLITE_ROW)
                    ++hits;
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            return hits;
        });
    };
    r["paid test quarterly"] = paid("Quartal", kPaidQuarter);
    r["paid test monthly"] = paid("Monat", kPaidMonth);
}

// --- one size in a child process -------------------------------------------------

// Everything one process measured at one size.
struct Suite
{
    Results ours, refs;
    std::vector<std::string> notes;
    long peakKiB = 0; // after our cases, before the references
    qsizetype fileBytes[3] = {0, 0, 0};

    // Appends each case's times to the ones already held and keeps the latest count, warning when
    // rounds differ; notes come from the first suite that has any, the peak is the largest, and
    // the file sizes are the latest.
    void merge(const Suite &o)
    {
        for (auto [mine, theirs] : {std::pair{&ours, &o.ours}, std::pair{&refs, &o.refs}}) {
            for (const auto &[name, m] : *theirs) {
                Measure &into = (*mine)[name];
                if (into.count >= 0 && into.count != m.count)
                    std::fprintf(stderr, "warning: %s counted %lld, an earlier round %lld\n", name.c_str(), m.count,
                                 into.count);
                into.count = m.count;
                into.times.insert(into.times.end(), m.times.begin(), m.times.end());
            }
        }
        if (notes.empty())
            notes = o.notes;
        peakKiB = std::max(peakKiB, o.peakKiB);
        std::copy(std::begin(o.fileBytes), std::end(o.fileBytes), std::begin(fileBytes));
    }
};

// One line per case: tag O or R, name, count, then every time, separated by tabs, for example
// "O\tload members\t20000\t12.345678"; N, P and F lines carry notes, the peak and the three file
// sizes. Names and notes must not contain tabs or newlines.
std::string encode(const Suite &s)
{
    std::string out;
    for (const auto &[tag, results] : {std::pair{'O', &s.ours}, std::pair{'R', &s.refs}}) {
        for (const auto &[name, m] : *results) {
            out += std::string(1, tag) + '\t' + name + '\t' + std::to_string(m.count);
            for (double t : m.times) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "\t%.6f", t);
                out += buf;
            }
            out += '\n';
        }
    }
    for (const std::string &n : s.notes)
        out += "N\t" + n + '\n';
    out += "P\t" + std::to_string(s.peakKiB) + '\n';
    out += "F\t" + std::to_string(s.fileBytes[0]) + '\t' + std::to_string(s.fileBytes[1]) + '\t' +
        std::to_string(s.fileBytes[2]) + '\n';
    return out;
}

Suite decode(const std::string &text)
{
    // Reads the lines encode writes; unknown tags and lines with too few fields are skipped.
    Suite s;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> parts;
        // a may reach end, so an empty field at the end of a line still yields a part.
        for (size_t a = pos; a <= end;) {
            const size_t b = std::min(text.find('\t', a), end);
            parts.push_back(text.substr(a, b - a));
            a = b + 1;
        }
        pos = end + 1;
        const char tag = parts[0].empty() ? '?' : parts[0][0];
        if ((tag == 'O' || tag == 'R') && parts.size() >= 3) {
            Measure &m = (tag == 'O' ? s.ours : s.refs)[parts[1]];
            m.count = std::stoll(parts[2]);
            for (size_t i = 3; i < parts.size(); ++i)
                m.times.push_back(std::stod(parts[i]));
        } else if (tag == 'N' && parts.size() >= 2) {
            s.notes.push_back(parts[1]);
        } else if (tag == 'P' && parts.size() >= 2) {
            s.peakKiB = std::stol(parts[1]);
        } else if (tag == 'F' && parts.size() >= 4) {
            for (int i = 0; i < 3; ++i)
                s.fileBytes[i] = std::stoll(parts[size_t(i) + 1]);
        }
    }
    return s;
}

// Each size runs in a process of its own: a fresh heap, so no size pays (or
// saves) another's page faults. The references run in the same process, right
// after our cases, so both see the same load on the machine.
Suite runSuiteInChild(int members, int runs, const std::string &only, bool references, const QString &keepFilesIn)
{
    int fds[2];
    if (pipe(fds) != 0)
        die(QStringLiteral("pipe failed"));
    // Flushing before fork keeps buffered output from being printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        die(QStringLiteral("fork failed"));
    // The child runs the suite, writes the whole encoded text to the pipe in a loop that follows
    // partial writes, and leaves with _exit.
    if (pid == 0) {
        close(fds[0]);
        Suite s;
        {
            OurRun ours = runOurs(members, runs, only, keepFilesIn);
            s.ours = std::move(ours.results);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            s.peakKiB = usage.ru_maxrss;
            s.fileBytes[0] = ours.memberBytes.size();
            s.fileBytes[1] = ours.bookingBytes.size();
            s.fileBytes[2] = ours.paymentBytes.size();
            s.notes = std::move(ours.notes);
            // The half size passes false, so references run only at full size.
            if (references) {
                runPugixml(ours, runs, s.refs, s.notes);
                runSqlite(ours, members, runs, s.refs, s.notes);
            }
        }
        const std::string text = encode(s);
        const char *p = text.data();
        size_t left = text.size();
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0)
                _exit(1);
            p += n;
            left -= size_t(n);
        }
        close(fds[1]);
        _exit(0);
    }
    // The parent reads to end of file before waitpid, so a child with more output than the pipe
    // holds never blocks.
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A crashed or failed child ends the whole benchmark.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(QStringLiteral("the run with %1 members failed").arg(members));
    return decode(text);
}

// --- report ----------------------------------------------------------------------

std::string fmt(double ms)
{
    // -1, the value for no runs, prints as "-"; below 10 ms three decimals, above one: 3.14159
    // gives "3.142", 42 gives "42.0".
    char buf[32];
    if (ms < 0)
        return "-";
    std::snprintf(buf, sizeof buf, ms < 10 ? "%.3f" : "%.1f", ms);
    return buf;
}

// Pads to a width in characters, not bytes (the names hold umlauts).
std::string pad(const std::string &s, size_t width)
{
    // Counts every byte that is not a UTF-8 continuation byte, so "ü", two bytes, counts as one
    // character.
    size_t chars = 0;
    for (unsigned char c : s)
        chars += (c & 0xC0) != 0x80;
    return s + std::string(width > chars ? width - chars : 0, ' ');
}

struct ReportRow
{
    std::string name;
    std::string reference; // which reference the ratio is against
    // WithinTwice passes at up to twice the reference's fastest run, NoSlower at no more than the
    // reference.
    enum Goal { None, WithinTwice, NoSlower } goal = None;
    // An indented row is a part of the case above it: shown, but only its case counts.
    bool breakdown() const { return name.rfind("  ", 0) == 0; }
};

Options parseOptions(int argc, char **argv)
{
    // Number options must be followed by a positive value or the program ends; an unknown argument
    // prints the usage and exits with 2, --help with 0.
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](int *out) {
            if (i + 1 >= argc || std::atoi(argv[i + 1]) <= 0)
                die(QStringLiteral("%1 needs a positive number").arg(QString::fromStdString(a)));
            *out = std::atoi(argv[++i]);
        };
        if (a == "--members")
            number(&o.members);
        else if (a == "--runs")
            number(&o.runs);
        else if (a == "--rounds")
            number(&o.rounds);
        else if (a == "--no-half")
            o.half = false;
        else if (a == "--no-reference")
            o.references = false;
        else if (a == "--only" && i + 1 < argc)
            o.only = argv[++i];
        else if (a == "--memory-of" && i + 1 < argc)
            o.memoryOf = QString::fromLocal8Bit(argv[++i]);
        else {
            std::printf("usage: gildora_bench [--members N] [--runs N] [--rounds N] [--no-half] [--no-reference] "
                        "[--only TEXT]\n"
                        "  N members, 5N bookings, 10N payments (default 20000); each case runs --runs times\n"
                        "  (default 5) in each of --rounds fresh processes per size (default 3);\n"
                        "  --only runs just the cases whose names contain TEXT (for profiling)\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return o;
}

} // namespace

// Finds the first line of /proc/self/status starting with key and returns the number after it, in
// kB: "VmRSS:   123456 kB" gives 123456; -1 when the file or line is missing.
long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A fresh process that loads the three table files: what they cost in memory
// beyond an empty data module, at the peak and once loaded.
int reportMemoryOf(const QString &folder)
{
    // The first reading is taken after the empty module exists, so the parent's differences leave
    // the module out; printed are that reading, the peak (VmHWM) and the resident size after
    // loading.
    TDataModule1 data(folder);
    const long before = statusKiB("VmRSS:");
    QString error;
    for (Table *t : {data.ClientDataSet1, data.ClientDataSet5, data.ClientDataBetrag2}) {
        if (!Datapacket::load(*t, &error))
            die(error);
    }
    std::printf("%ld %ld %ld\n", before, statusKiB("VmHWM:"), statusKiB("VmRSS:"));
    return 0;
}

// CPU time and peak memory of a program run to its end, its output dropped.
struct ProcessCost
{
    double cpuMs = 0;
    long maxRssKiB = 0;
    // Up to the ready time the program reports, when it reports one.
    double wallMs = 0; // from fork to the end of the process
};

double monotonicMs()
{
    // A monotonic clock, so wall times survive clock changes.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// In a fresh, small process (--measure): a child forked from a large process
// would count the large one's pages as its own peak.
int measureProgram(char **argv)
{
    std::fflush(stdout);
    const double started = monotonicMs();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        // Standard output goes to /dev/null, standard error stays; execv takes argv[0] as a path,
        // and 127 reports an exec that failed.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own CPU times and peak resident size.
    wait4(pid, &status, 0, &usage);
    double wall = monotonicMs() - started;
    // a program that tells when it was ready is measured up to then
    if (const char *at = std::getenv("GILDORA_SHOWN_AT")) {
        double shown = 0;
        if (FILE *f = std::fopen(at, "r")) {
            if (std::fscanf(f, "%lf", &shown) == 1 && shown > started)
                wall = shown - started;
            std::fclose(f);
        }
        std::remove(at);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    // Prints CPU ms (user plus system), peak KiB and wall ms, the three fields runProcess parses.
    std::printf("%.3f %ld %.3f\n", ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss, wall);
    return 0;
}

ProcessCost runProcess(const std::vector<std::string> &args,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    // Runs this program again with --measure, so the forking parent stays small and the child's
    // peak is its own.
    QStringList list = {QStringLiteral("--measure")};
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), list);
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    // Anything other than exit code 0 and three numbers ends the program.
    if (p.exitCode() != 0 || parts.size() != 3)
        die(QStringLiteral("%1 failed").arg(QString::fromStdString(args[0])));
    return {parts[0].toDouble(), parts[1].toLong(), parts[2].toDouble()};
}

// The reference process: read the file and parse it with pugixml, nothing else.
int pugixmlParseFile(const char *path)
{
    // Reads the whole file into one string before parsing.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string slash = "Empfaenger/Absender";
    for (size_t at = bytes.find(slash); at != std::string::npos; at = bytes.find(slash, at + 1))
        bytes[at + 10] = '_';
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()))
        return 1;
    std::printf("%zu\n",
                size_t(std::distance(doc.child("DATAPACKET").child("ROWDATA").children().begin(),
                                     doc.child("DATAPACKET").child("ROWDATA").children().end())));
    return 0;
}

// gildora-cli on each table file against a process that only parses it with
// pugixml; memory beyond the same table without rows against the file's bytes.
void compareCli(const QString &folder, int runs, std::vector<std::string> &missed)
{
    std::printf("\nwhole process: gildora-cli table FILE against reading and parsing FILE with pugixml\n");
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    for (const char *file : {"mitglieder20.xml", "buchung23.xml", "betrag2.xml"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(file));
        const QString emptyPath = QDir(folder).filePath(QStringLiteral("leer-") + QString::fromLatin1(file));
        // Minimum CPU starts at 1e300 so the first run replaces it; memory keeps the largest peak
        // of the runs.
        ProcessCost cli{1e300, 0}, empty{1e300, 0}, ref{1e300, 0};
        for (int i = 0; i < std::max(1, runs); ++i) {
            const ProcessCost a = runProcess({GILDORA_CLI_PATH, "table", path.toStdString()});
            const ProcessCost b = runProcess({GILDORA_CLI_PATH, "table", emptyPath.toStdString()});
            const ProcessCost c = runProcess({self, "--pugixml-parse", path.toStdString()});
            cli = {std::min(cli.cpuMs, a.cpuMs), std::max(cli.maxRssKiB, a.maxRssKiB)};
            empty = {std::min(empty.cpuMs, b.cpuMs), std::max(empty.maxRssKiB, b.maxRssKiB)};
            ref = {std::min(ref.cpuMs, c.cpuMs), std::max(ref.maxRssKiB, c.maxRssKiB)};
        }
        const double fileKiB = double(QFileInfo(path).size()) / 1024.0;
        // The CPU ratio's goal is 2.0; memory is the command-line tool's peak beyond the empty
        // twin divided by the file's KiB, goal 3.0, for example (60,000 - 30,000) / 10,240 = 2.93.
        const double timeRatio = cli.cpuMs / ref.cpuMs;
        const double memRatio = double(cli.maxRssKiB - empty.maxRssKiB) / fileKiB;
        std::printf("%-17s cli %8.1f ms, pugixml process %7.1f ms: %5.2f (goal <= 2.0: %s); memory beyond an empty "
                    "table %6.1f MiB for %5.1f MiB of file: %5.2f (goal <= 3.0: %s)\n",
                    file, cli.cpuMs, ref.cpuMs, timeRatio, timeRatio <= 2.0 ? "ok" : "MISSED",
                    double(cli.maxRssKiB - empty.maxRssKiB) / 1024.0, fileKiB / 1024.0, memRatio,
                    memRatio <= 3.0 ? "ok" : "MISSED");
        if (timeRatio > 2.0)
            missed.push_back(std::string("gildora-cli load of ") + file);
        if (memRatio > 3.0)
            missed.push_back(std::string("gildora-cli memory of ") + file);
    }
}

// The real program's start (process start to the main window painted, its
// tables loaded but the bookings, which follow at once) against the pure load
// of the same three tables.
void compareStart(const QString &folder, int runs, const Results &ours, std::vector<std::string> &missed)
{
#ifdef GILDORA_START_PATH
    // The three fastest loads are summed; when --only skipped one of them, the comparison is left
    // out.
    double load = 0;
    for (const char *name : {"load members", "load bookings", "load payments"}) {
        const auto it = ours.find(name);
        if (it == ours.end())
            return;
        load += it->second.min();
    }
    QDir root(folder);
    // The files are copied into the folder layout the program reads, with XDG_DATA_HOME and
    // XDG_CONFIG_HOME pointing into this folder.
    root.mkpath(QStringLiteral("data/Gildora 2012"));
    root.mkpath(QStringLiteral("config"));
    for (const char *file : {"mitglieder20.xml", "buchung23.xml", "betrag2.xml"}) {
        const QString to = root.filePath(QStringLiteral("data/Gildora 2012/") + QString::fromLatin1(file));
        QFile::remove(to);
        QFile::copy(root.filePath(QString::fromLatin1(file)), to);
    }
    // what the cases before wrote (and these copies) goes to the disk now, not
    // on the same cores while the starts are timed
    ::sync();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("GILDORA_SHOWN_AT"), root.filePath(QStringLiteral("shown-at")));
    // The start is what the user waits for: time on the clock, to the main
    // window painted. The program reads its files side by side while it
    // makes its windows, so its processor time (shown too, up to the end) is
    // larger than the wait on several cores.
    double best = 1e300, bestCpu = 1e300;
    // At least three starts; the best wall time and the best CPU time are taken separately.
    for (int i = 0; i < std::max(3, runs); ++i) {
        const ProcessCost c = runProcess({GILDORA_START_PATH}, env);
        best = std::min(best, c.wallMs);
        bestCpu = std::min(bestCpu, c.cpuMs);
    }
    // The fastest start on the clock divided by the summed CPU of the loads; the goal is 1.3.
    const double r = best / load;
    std::printf("%s %7.2f  (start to the window painted %.1f ms on the clock, %.1f ms CPU to the end on %d cores; "
                "loads %.1f ms CPU, one after the other; offscreen)  goal <= 1.3: %s\n",
                pad("program start to main window / table loads", 44).c_str(), r, best, bestCpu,
                QThread::idealThreadCount(), load, r <= 1.3 ? "ok" : "MISSED");
    if (r > 1.3)
        missed.push_back("program start");
#else
    (void)folder;
    (void)runs;
    (void)ours;
    (void)missed;
#endif
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--pugixml-parse") == 0)
        return pugixmlParseFile(argv[2]); // before Qt: the reference process is just the parser
    // The measuring process also starts before Qt, so its own size stays small.
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return measureProgram(argv + 2);
    // the printing case measures text with the real fonts: the GUI library, no display
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application is needed for the printing cases' font metrics, on the offscreen
    // platform set above.
    QGuiApplication app(argc, argv);
    const Options opt = parseOptions(argc, argv);
    // The memory child only loads the files and reports.
    if (!opt.memoryOf.isEmpty())
        return reportMemoryOf(opt.memoryOf);
    // The half size is half the member count, rounded down.
    const int halfMembers = opt.members / 2;
    QTemporaryDir filesDir;
    // kept for profiling the program or gildora-cli on the same club afterwards
    filesDir.setAutoRemove(qEnvironmentVariableIsEmpty("GILDORA_BENCH_KEEP"));
    if (!filesDir.autoRemove())
        std::printf("club files kept in %s\n", qPrintable(filesDir.path()));

    std::printf("gildora_bench: %d members, %d bookings, %d payments; CPU ms of %d runs x %d rounds per case\n"
                "(median and fastest run; verdicts use the fastest, which other work on the machine cannot slow)\n",
                opt.members, opt.members * 5, opt.members * 10, opt.runs, opt.rounds);
    std::fflush(stdout);

    // Each round runs the half size, then the full size, each in a fresh child; only the full
    // size's first round keeps files.
    Suite full, half;
    for (int round = 0; round < opt.rounds; ++round) {
        if (opt.half && halfMembers > 0)
            half.merge(runSuiteInChild(halfMembers, opt.runs, opt.only, false, QString()));
        full.merge(
            runSuiteInChild(opt.members, opt.runs, opt.only, opt.references, round == 0 ? filesDir.path() : QString()));
    }
    const Results &refs = full.refs;
    std::printf("files: members %.1f MB, bookings %.1f MB, payments %.1f MB\n", double(full.fileBytes[0]) / 1e6,
                double(full.fileBytes[1]) / 1e6, double(full.fileBytes[2]) / 1e6);

    // The report order with each row's reference and goal; rows without results are skipped.
    const std::vector<ReportRow> rows = {
        {"fill members (append/post)", "", ReportRow::None},
        {"fill bookings (append/post)", "", ReportRow::None},
        {"fill payments (append/post)", "", ReportRow::None},
        {"load members", "pugixml parse", ReportRow::WithinTwice},
        {"  members: parse only", "pugixml parse", ReportRow::WithinTwice},
        {"  members: read file only", "", ReportRow::None},
        {"  members: close only", "", ReportRow::None},
        {"  members: apply only", "", ReportRow::None},
        {"load bookings", "pugixml parse", ReportRow::WithinTwice},
        {"load payments", "pugixml parse", ReportRow::WithinTwice},
        {"save members", "pugixml save", ReportRow::None},
        {"save members after a change", "pugixml save", ReportRow::None},
        {"serialize members", "pugixml save", ReportRow::None},
        {"save bookings", "pugixml save", ReportRow::None},
        {"save bookings after a change", "pugixml save", ReportRow::None},
        {"serialize bookings", "pugixml save", ReportRow::None},
        {"save payments", "pugixml save", ReportRow::None},
        {"save payments after a change", "pugixml save", ReportRow::None},
        {"serialize payments", "pugixml save", ReportRow::None},
        {"sort members by Nachname", "", ReportRow::None},
        {"sort members by EintrittDatum", "", ReportRow::None},
        {"sort view by Nachname (own view)", "", ReportRow::None},
        {"filter evaluation", "SQLite", ReportRow::NoSlower},
        {"filter ID<> chain", "SQLite", ReportRow::NoSlower},
        {"  chain: parse only", "", ReportRow::None},
        {"load settings (5N values)", "", ReportRow::None},
        {"paid test quarterly", "SQLite", ReportRow::NoSlower},
        {"paid test monthly", "SQLite", ReportRow::NoSlower},
        {"arrears list quarterly", "", ReportRow::None},
        {"opening list monthly", "", ReportRow::None},
        {"sepa file (N/2 debits)", "", ReportRow::None},
        {"sepa run (N/2 flagged, booked)", "", ReportRow::None},

        {"migration (N legacy members)", "", ReportRow::None},
        {"evaluation: Anzeigen (3 rows, dates)", "", ReportRow::None},
        {"statistics (15 filters)", "", ReportRow::None},
        {"mass deletion (active members)", "", ReportRow::None},
        {"backup (whole club)", "", ReportRow::None},
        {"restore (whole club)", "", ReportRow::None},
        {"print member list (N, PDF)", "", ReportRow::None},
        {"print booking list (B, PDF)", "", ReportRow::None},
        {"print year-end statement (monthly, PDF)", "", ReportRow::None},
    };

    // "-" when either value is zero or negative.
    auto ratioText = [](double a, double b) {
        char buf[32] = "-";
        if (a > 0 && b > 0)
            std::snprintf(buf, sizeof buf, "%.2f", a / b);
        return std::string(buf);
    };
    std::printf("\n%s %9s %9s %9s %9s %7s %7s  %-14s %s\n", pad("case", 29).c_str(), "ours med", "ours min", "ref med",
                "ref min", "ratio", "r(min)", "reference", "goal");
    std::vector<std::string> missed;
    for (const ReportRow &row : rows) {
        const auto ours = full.ours.find(row.name);
        if (ours == full.ours.end())
            continue;
        const auto ref = refs.find(row.name);
        // A reference counts only when it has a positive fastest time.
        const bool haveRef = ref != refs.end() && ref->second.min() > 0;
        std::string verdict;
        if (haveRef && row.goal != ReportRow::None) {
            const double limit = row.goal == ReportRow::WithinTwice ? 2.0 : 1.0;
            // The verdict uses the fastest runs, with the median's opinion added when it differs;
            // breakdown rows are shown but never added to missed.
            const bool ok = ours->second.min() / ref->second.min() <= limit;
            const bool okByMedian = ours->second.median() / ref->second.median() <= limit;
            if (ok)
                verdict = limit == 2.0 ? "ok (<= 2x)" : "ok (<= 1x)";
            else
                verdict = limit == 2.0 ? "MISSED (> 2x)" : "MISSED (slower)";
            if (ok != okByMedian)
                verdict += okByMedian ? ", median ok" : ", median over";
            if (!ok && !row.breakdown())
                missed.push_back(row.name);
        } else if (row.goal != ReportRow::None) {
            verdict = "no reference";
        }
        std::printf("%s %9s %9s %9s %9s %7s %7s  %-14s %s\n", pad(row.name, 29).c_str(),
                    fmt(ours->second.median()).c_str(), fmt(ours->second.min()).c_str(),
                    haveRef ? fmt(ref->second.median()).c_str() : "-", haveRef ? fmt(ref->second.min()).c_str() : "-",
                    haveRef ? ratioText(ours->second.median(), ref->second.median()).c_str() : "-",
                    haveRef ? ratioText(ours->second.min(), ref->second.min()).c_str() : "-",
                    haveRef ? row.reference.c_str() : "-", verdict.c_str());
        // Counts are compared only for NoSlower rows, where both sides count the same hits.
        if (haveRef && row.goal == ReportRow::NoSlower && ref->second.count != ours->second.count)
            std::printf("  !! counts differ: ours %lld, reference %lld\n", ours->second.count, ref->second.count);
    }
    std::printf("\n");
    for (const char *name : {"filter evaluation", "filter ID<> chain", "paid test quarterly", "paid test monthly"}) {
        const auto it = full.ours.find(name);
        if (it != full.ours.end())
            std::printf("%s: %lld hits, first run %s ms\n", name, it->second.count, fmt(it->second.first()).c_str());
    }
    for (const char *name : {"arrears list quarterly", "opening list monthly"}) {
        const auto it = full.ours.find(name);
        // µs per member is the median in ms times 1000 over the member count.
        if (it != full.ours.end())
            std::printf("%s: %lld members listed, %.3f µs per member\n", name, it->second.count,
                        it->second.median() * 1000.0 / opt.members);
    }
    if (const auto it = full.ours.find("sepa file (N/2 debits)"); it != full.ours.end() && it->second.count > 0)
        std::printf("sepa file (N/2 debits): %lld debits checked and written, %.3f µs per member\n", it->second.count,
                    it->second.median() * 1000.0 / double(it->second.count));
    if (const auto it = full.ours.find("sepa run (N/2 flagged, booked)"); it != full.ours.end() && it->second.count > 0)
        std::printf("sepa run (N/2 flagged, booked): %lld members collected, file written, quarter recorded, %.3f µs "
                    "per member\n",
                    it->second.count, it->second.median() * 1000.0 / double(it->second.count));

    if (const auto it = full.ours.find("migration (N legacy members)"); it != full.ours.end() && it->second.count > 0)
        std::printf("migration (N legacy members): %lld members converted, %.3f µs per member\n", it->second.count,
                    it->second.median() * 1000.0 / double(it->second.count));
    if (const auto it = full.ours.find("print member list (N, PDF)"); it != full.ours.end() && it->second.count > 0)
        std::printf("print member list (N, PDF): %lld pages laid out and drawn, %.3f ms per page\n", it->second.count,
                    it->second.median() / double(it->second.count));
    for (const char *name : {"print booking list (B, PDF)", "print year-end statement (monthly, PDF)"}) {
        if (const auto it = full.ours.find(name); it != full.ours.end() && it->second.count > 0)
            std::printf("%s: %lld pages, %.3f ms per page\n", name, it->second.count,
                        it->second.median() / double(it->second.count));
    }
    for (const std::string &n : full.notes)
        std::printf("note: %s\n", n.c_str());

    if (!half.ours.empty()) {
        std::printf("\nlinearity: %d members against %d (2.00 is linear, 4.00 quadratic)\n", opt.members, halfMembers);
        std::printf("%s %9s %9s %7s %9s %9s %7s  %s\n", pad("case", 29).c_str(), "full med", "half med", "ratio",
                    "full min", "half min", "r(min)", "goal");
        for (const ReportRow &row : rows) {
            const auto a = full.ours.find(row.name);
            const auto b = half.ours.find(row.name);
            if (a == full.ours.end() || b == half.ours.end())
                continue;
            // n log n and cache effects give a little over 2; quadratic work gives 4
            const bool linear = b->second.min() > 0 && a->second.min() / b->second.min() <= 2.5;
            const bool linearByMedian = b->second.median() > 0 && a->second.median() / b->second.median() <= 2.5;
            std::string verdict = linear ? "ok" : "MISSED (grows faster than the data)";
            if (linear != linearByMedian)
                verdict += linearByMedian ? ", median ok" : ", median over";
            if (!linear && !row.breakdown())
                missed.push_back("linearity of " + row.name);
            std::printf("%s %9s %9s %7s %9s %9s %7s  %s\n", pad(row.name, 29).c_str(), fmt(a->second.median()).c_str(),
                        fmt(b->second.median()).c_str(), ratioText(a->second.median(), b->second.median()).c_str(),
                        fmt(a->second.min()).c_str(), fmt(b->second.min()).c_str(),
                        ratioText(a->second.min(), b->second.min()).c_str(), verdict.c_str());
        }
    }

    // the goals that compare our own numbers
    std::printf("\nratios\n");
    // A goal of 0 or less prints the ratio with no verdict.
    auto ownRatio = [&](const std::string &label, const char *a, const char *b, double goal) {
        const auto x = full.ours.find(a), y = full.ours.find(b);
        if (x == full.ours.end() || y == full.ours.end() || y->second.min() <= 0)
            return;
        const double r = x->second.min() / y->second.min();
        const double rMedian = y->second.median() > 0 ? x->second.median() / y->second.median() : 0.0;
        if (goal <= 0) { // shown, no goal of its own
            std::printf("%s %7.2f  (fastest runs, median %.2f)\n", pad(label, 44).c_str(), r, rMedian);
            return;
        }
        const bool ok = r <= goal;
        std::printf("%s %7.2f  (fastest runs, median %.2f)  goal <= %.1f: %s\n", pad(label, 44).c_str(), r, rMedian,
                    goal, ok ? "ok" : "MISSED");
        if (!ok)
            missed.push_back(label);
    };
    for (const char *t : {"members", "bookings", "payments"}) {
        // Both saves, unchanged and after a change, are held to no more than one load of the same
        // table.
        ownRatio(std::string("save ") + t + " (unchanged) / load", (std::string("save ") + t).c_str(),
                 (std::string("load ") + t).c_str(), 1.0);
        ownRatio(std::string("save ") + t + " after a change / load",
                 (std::string("save ") + t + " after a change").c_str(), (std::string("load ") + t).c_str(), 1.0);
    }
    ownRatio("sort members by Nachname / by EintrittDatum", "sort members by Nachname", "sort members by EintrittDatum",
             0);
    if (opt.only.empty()) {
        // Only without --only; the peak and held memory are measured from the child's first
        // reading and set against all three files together, with a goal of 3.0.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-of"), filesDir.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> kib = child.readAllStandardOutput().trimmed().split(' ');
        const double fileKiB = double(full.fileBytes[0] + full.fileBytes[1] + full.fileBytes[2]) / 1024.0;
        if (kib.size() == 3 && fileKiB > 0) {
            const double peak = double(kib[1].toLong() - kib[0].toLong()),
                         held = double(kib[2].toLong() - kib[0].toLong());
            const bool ok = peak / fileKiB <= 3.0;
            std::printf("%s %7.2f  (%.1f MiB at the peak, %.1f MiB held, files %.1f MiB)  goal <= 3.0: %s\n",
                        pad("memory of the three loaded tables / files", 44).c_str(), peak / fileKiB, peak / 1024.0,
                        held / 1024.0, fileKiB / 1024.0, ok ? "ok" : "MISSED");
            if (!ok)
                missed.push_back("memory of the three loaded tables");
        } else {
            std::printf("memory of the loaded tables: no answer from the child process\n");
        }
    }

    if (opt.only.empty() || opt.only == "load") // the start is set against the loads
        // as many starts as the loads it is set against had runs
        compareStart(filesDir.path(), opt.runs * opt.rounds, full.ours, missed);
    if (opt.only.empty() || opt.only == "cli")
        compareCli(filesDir.path(), opt.runs, missed);

    // the children's peaks: ours alone, before the references ran
    std::printf("\npeak memory (ru_maxrss) of our cases: %.1f MiB with %d members", double(full.peakKiB) / 1024.0,
                opt.members);
    // The half size's peak is printed only when the half size ran.
    if (half.peakKiB > 0)
        std::printf(", %.1f MiB with %d", double(half.peakKiB) / 1024.0, halfMembers);
    std::printf("\n");
    if (missed.empty()) {
        std::printf("all goals met\n");
    } else {
        std::printf("goals missed (%zu):\n", missed.size());
        for (const std::string &m : missed)
            std::printf("  - %s\n", m.c_str());
    }
    // The exit status is 0 whether or not goals were missed; the missed goals appear only in the
    // printed list.
    return 0;
}
