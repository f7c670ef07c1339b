// gildora-cli table: the headless view of a table file.
#include "Printers.h"

#include "CliRunner.h"
#include <QFile>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

CliRun cli(const QStringList &args)
{
    return runCli(args);
}

// Five rows of a booking file: the third carries RowState 4, the fourth RowState 1, and the last
// RowState 8 with only a name; the expected view shows that last row's name over the fourth row's
// number and amount, so the fourth row's own name never appears. Fields absent from a row, such as
// Datum on rows three to five, print as empty cells.
const QByteArray kBookings =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Buchungsnummer\" fieldtype=\"i4\"/><FIELD attrname=\"Datum\" fieldtype=\"date\"/>"
    "<FIELD attrname=\"Empfaenger/Absender\" fieldtype=\"string\" WIDTH=\"50\"/>"
    "<FIELD attrname=\"Betrag\" fieldtype=\"r8\" SUBTYPE=\"Money\"/><FIELD attrname=\"SollHaben\" fieldtype=\"string\" "
    "WIDTH=\"1\"/>"
    "<FIELD attrname=\"Bar\" fieldtype=\"boolean\"/></FIELDS>"
    "<PARAMS CHANGE_LOG=\"3 0 4 5 4 8\"/></METADATA><ROWDATA>"
    "<ROW Buchungsnummer=\"2\" Datum=\"20221231\" Empfaenger/Absender=\"M\xfcller &amp; "
    "S\xf6hne&#013;&#010;Tab&#009;\\\" Betrag=\"12.5\" SollHaben=\"E\" Bar=\"TRUE\"/>"
    "<ROW Buchungsnummer=\"1\" Datum=\"20220105\" Empfaenger/Absender=\"Umbuchung\" Betrag=\"-3.25\" SollHaben=\"A\" "
    "Bar=\"FALSE\"/>"
    "<ROW RowState=\"4\" Buchungsnummer=\"3\" Empfaenger/Absender=\"&#8364; m\xfcller\" Betrag=\"0.1\"/>"
    "<ROW RowState=\"1\" Buchungsnummer=\"4\" Empfaenger/Absender=\"Alt\" Betrag=\"1\"/>"
    "<ROW RowState=\"8\" Empfaenger/Absender=\"Neu\"/>"
    "</ROWDATA></DATAPACKET>";

// Each test gets a fresh temporary directory holding kBookings as buchung23.xml, so a test that
// overwrites the file does not affect the others.
class Cli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable temporary directory, m_file would point nowhere and every run below
        // would fail for the wrong reason.
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("buchung23.xml"));
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBookings);
    }
    QTemporaryDir m_dir;
    QString m_file;
};

} // namespace

// Without options the rows keep file order (2 before 1). Dates come out as TT.MM.JJJJ (20221231 →
// 31.12.2022) and booleans as Wahr/Falsch. Carriage return, line feed, tab and backslash inside a
// value print as the two-character escapes \r, \n, \t and \\, so each record stays on one line.
TEST_F(Cli, PrintsTheViewAsTabSeparatedText)
{
    const CliRun r = cli({QStringLiteral("table"), m_file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The header line lists every field in its declared order, even when a row lacks some of them.
    EXPECT_EQ(r.out,
              QString::fromUtf8("Buchungsnummer\tDatum\tEmpfaenger/Absender\tBetrag\tSollHaben\tBar\n"
                                "2\t31.12.2022\tMüller & Söhne\\r\\nTab\\t\\\\\t12.5\tE\tWahr\n"
                                "1\t05.01.2022\tUmbuchung\t-3.25\tA\tFalsch\n"
                                "3\t\t€ müller\t0.1\t\t\n"
                                "4\t\tNeu\t1\t\t\n"));
}

// Each case adds its options after "table FILE" and expects the whole output. The cases cover:
// --order sorting ascending; --fields matched without regard to case but printed with the stored
// name; a trailing * matching a prefix, case-sensitive unless --nocase ('€ M*' matches "€ müller"
// only with it); German date literals compared as dates; "or" binding looser than "and", where
// NULL matches rows without SollHaben; and empty segments in an --order list being ignored.
TEST_F(Cli, FilterCaseSwitchOrderAndFields)
{
    struct Case
    {
        QStringList args;
        const char *out;
    } cases[] = {
        {{QStringLiteral("--order"), QStringLiteral("Buchungsnummer"), QStringLiteral("--fields"),
          QStringLiteral("Buchungsnummer,Betrag")},
         "Buchungsnummer\tBetrag\n1\t-3.25\n2\t12.5\n3\t0.1\n4\t1\n"},
        {{QStringLiteral("--filter"), QStringLiteral("[Empfaenger/Absender] = 'Mü*'"), QStringLiteral("--fields"),
          QStringLiteral("buchungsnummer")},
         "Buchungsnummer\n2\n"},
        {{QStringLiteral("--filter"), QStringLiteral("[Empfaenger/Absender] = 'Mü*' or [Empfaenger/Absender] = '€ M*'"),
          QStringLiteral("--nocase"), QStringLiteral("--fields"), QStringLiteral("Buchungsnummer")},
         "Buchungsnummer\n2\n3\n"},
        {{QStringLiteral("--filter"), QStringLiteral("Datum >= '1.1.2022' and Datum <= '30.6.2022'"),
          QStringLiteral("--fields"), QStringLiteral("Datum")},
         "Datum\n05.01.2022\n"},
        {{QStringLiteral("--filter"), QStringLiteral("Year(Datum)-2022=0 and Bar = falsch or SollHaben = NULL"),
          QStringLiteral("--order"), QStringLiteral(";Buchungsnummer;"), QStringLiteral("--fields"),
          QStringLiteral("Buchungsnummer")},
         "Buchungsnummer\n1\n3\n4\n"},
    };
    // The argument list is printed with each failure so the failing case can be told apart.
    for (const Case &c : cases) {
        const CliRun r = cli(QStringList({QStringLiteral("table"), m_file}) + c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.out)) << c.args.join(' ').toStdString();
    }
}

// --save writes nothing to stdout. The written file holds plain rows with the change-log
// bookkeeping resolved, and non-ASCII text is stored as single Windows-1252 bytes rather than
// character references.
TEST_F(Cli, SaveWritesTheCurrentRowsInWindows1252)
{
    const QString out = m_dir.filePath(QStringLiteral("neu.xml"));
    CliRun r = cli({QStringLiteral("table"), m_file, QStringLiteral("--save"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The name that kBookings gave as a numeric character reference must now stand as a raw byte
    // next to the raw byte for ü.
    EXPECT_TRUE(bytes.contains("Empfaenger/Absender=\"\x80 m\xfcller\""));
    EXPECT_FALSE(bytes.contains("RowState"));
    EXPECT_FALSE(bytes.contains("CHANGE_LOG"));
    // what was saved shows the same rows
    const CliRun again = cli({QStringLiteral("table"), out});
    const CliRun original = cli({QStringLiteral("table"), m_file});
    EXPECT_EQ(again.out, original.out);
}

// Exit code 1 is expected for a file that cannot be read, a bad date in a filter, or an unknown
// field name. Exit code 2 is expected for a wrong command line: a missing file argument, an option
// without its value, an unknown option or an unknown command. In every case stdout stays empty and
// stderr names the cause.
TEST_F(Cli, ErrorsAndUsage)
{
    struct Case
    {
        QStringList args;
        int exitCode;
        const char *errPart;
    } cases[] = {
        {{QStringLiteral("table"), QStringLiteral("/nicht/da.xml")}, 1, "/nicht/da.xml"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--filter"),
          QStringLiteral("Datum = '31.2.2022'")},
         1,
         "kein gültiges Datum"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--filter"),
          QStringLiteral("Gibtsnicht = 1")},
         1,
         "Feld „Gibtsnicht“ nicht gefunden"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--fields"), QStringLiteral("Betrag,Nix")},
         1,
         "Feld „Nix“ nicht gefunden"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--order"), QStringLiteral("Nix")},
         1,
         "Nix"},
        {{QStringLiteral("table")}, 2, "Aufruf"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--filter")}, 2, "--filter"},
        {{QStringLiteral("table"), QStringLiteral("@FILE"), QStringLiteral("--bunt")}, 2, "--bunt"},
        {{QStringLiteral("tabelle")}, 2, "tabelle"},
    };
    // Case is taken by non-const reference because the @FILE placeholder is replaced in place with
    // this fixture's file path.
    for (Case &c : cases) {
        // The cases are built before the loop, and the placeholder makes them point at the file
        // SetUp wrote.
        c.args.replaceInStrings(QStringLiteral("@FILE"), m_file);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errPart)))
            << c.args.join(' ').toStdString() << " -> " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    // --help is not an error: it exits 0 and prints the usage to stdout.
    const CliRun help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("gildora-cli table DATEI")));
}

// The file is cut to half its length, which leaves unfinished XML, and is then saved onto itself.
TEST_F(Cli, BrokenFilesAreReportedNotRewritten)
{
    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kBookings.left(kBookings.size() / 2));
    f.close();
    const CliRun r = cli({QStringLiteral("table"), m_file, QStringLiteral("--save"), m_file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("keine gültige Tabellendatei"))) << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The truncated bytes must be unchanged, so a load failure stops the run before --save opens
    // its target.
    EXPECT_EQ(f.readAll(), kBookings.left(kBookings.size() / 2));
}
