// gildora-cli sepa: the run headless on the user's data folder and settings.
#include "Printers.h"
#include "contributions/PaymentPeriods.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "sepa/BankArithmetic.h"

#include "CliRunner.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary home with one contribution class, two members assigned to it, and the
// club's SEPA settings.
class CliSepa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("data/Gildora 2012"));
        settingsPath = home.filePath(QStringLiteral("config/Gildora/einstellungen.reg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsPath).path()));

        TDataModule1 dm(folder);
        SettingsStore settings(settingsPath);
        QString error;
        ASSERT_TRUE(dm.DBErstellen(settings, &error)) << error.toStdString();
        Table &c = *dm.DataSetBeitragsklassen;
        ASSERT_TRUE(c.append());
        c.setString(u"Name", QStringLiteral("Voll"));
        c.setMoney(u"Beitrag", 240000);
        ASSERT_TRUE(c.post());
        ASSERT_TRUE(Datapacket::save(c, &error)) << error.toStdString();
        Table &m = *dm.ClientDataSet1;
        // Members are stored as 2 then 1, so the file order can be checked against number order.
        for (int id : {2, 1}) {
            ASSERT_TRUE(m.append());
            m.setInteger(u"ID", id);
            m.setString(u"Kontoinhaber", QStringLiteral("Jörg Weiß %1").arg(id));
            // BerechneIBAN builds each member's IBAN from account 9001 or 9002 and bank code
            // 37040044.
            m.setString(u"IBAN", BerechneIBAN(QString::number(9000 + id), 37040044));
            m.setString(u"Mandatsreferenz", QStringLiteral("VOLL-%1").arg(id));
            m.setString(u"Betrag", QStringLiteral("Voll"));
            m.setBool(u"DTAUS", true);
            ASSERT_TRUE(m.post());
        }
        ASSERT_TRUE(Datapacket::save(m, &error)) << error.toStdString();

        // The creditor data, the default target used when --ziel is missing, and a quarterly
        // payment period.
        settings.setIban(QStringLiteral("DE02120300000000202051"));
        settings.setKontoinhaber(QStringLiteral("Schützenverein"));
        settings.setDebtorID(QStringLiteral("DE98ZZZ09999999999"));
        settings.setVerwendungszweck(QStringLiteral("Jahresbeitrag"));
        settings.setZieldatei(home.filePath(QStringLiteral("eingestellt.xml")));
        settings.setZahlungszeitraum(PaymentPeriods::Quarterly);
    }

    CliRun cli(const QStringList &args) { return runCli(QStringList{QStringLiteral("sepa")} + args, home.path()); }

    // Reopens the data folder and counts the stored booking rows, showing whether a run recorded
    // anything.
    int paymentRecords()
    {
        TDataModule1 dm(folder);
        QString error;
        EXPECT_TRUE(dm.DatenLaden(&error)) << error.toStdString();
        return dm.ClientDataBetrag2->storedRowCount();
    }

    QTemporaryDir home;
    QString folder;
    QString settingsPath;
};

} // namespace

TEST_F(CliSepa, WritesTheFileAndBooksTheQuarter)
{
    const QString target = home.filePath(QStringLiteral("q2.xml"));
    // --format 08 selects pain.008.001.08 and --datum takes an ISO date. --buchen records the run
    // for year 2030, quarter 2.
    const CliRun r = cli({QStringLiteral("--format"), QStringLiteral("08"), QStringLiteral("--ziel"), target,
                          QStringLiteral("--datum"), QStringLiteral("2030-04-03"), QStringLiteral("--buchen"),
                          QStringLiteral("2030/2")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Stdout is exactly the summary, including its inner line break, and stderr stays empty on
    // success.
    EXPECT_EQ(r.out,
              QStringLiteral("Sepa-Datei wurde mit 2 Buchungen und einer Summe \nvon 48,00€ nach ") + target +
                  QStringLiteral(" geschrieben\n"));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("pain.008.001.08"));
    EXPECT_TRUE(file.contains("<ReqdColltnDt>2030-04-03</ReqdColltnDt>"));
    // The mandates appear in number order, 1 before 2, even though 2 was stored first.
    EXPECT_TRUE(file.indexOf("VOLL-1") < file.indexOf("VOLL-2"));
    EXPECT_EQ(paymentRecords(), 2);

    // without --buchen nothing more is recorded; the target of the settings
    const CliRun again = cli(
        {QStringLiteral("--format"), QStringLiteral("02"), QStringLiteral("--datum"), QStringLiteral("2030-07-03")});
    // Without --ziel the file goes to the target stored in the settings. Without --buchen the
    // booking count stays at 2.
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("eingestellt.xml"))));
    EXPECT_EQ(paymentRecords(), 2);
}

TEST_F(CliSepa, ARefusalGoesToStderrWithExitOneAndBooksNothing)
{
    {
        // An invalid creditor IBAN is stored, and the block closes the store before the run.
        SettingsStore settings(settingsPath);
        settings.setIban(QStringLiteral("DE00"));
    }
    const QString target = home.filePath(QStringLiteral("nein.xml"));
    const CliRun r = cli({QStringLiteral("--ziel"), target, QStringLiteral("--buchen"), QStringLiteral("2030/2")});
    // The refusal exits 1 with both messages on stderr. Stdout stays empty, no file is written and
    // nothing is booked.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Auftraggeber-IBAN ungültig.\n\nSEPA-Datei kann nicht erstellt werden.\n"));
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(paymentRecords(), 0);

    // an unwritable target: nothing booked either
    {
        // With the IBAN valid again, a target inside a missing directory still fails, and no
        // booking is recorded without the file.
        SettingsStore settings(settingsPath);
        settings.setIban(QStringLiteral("DE02120300000000202051"));
    }
    const CliRun unwritable = cli({QStringLiteral("--ziel"), home.filePath(QStringLiteral("fehlt/x.xml")),
                                   QStringLiteral("--buchen"), QStringLiteral("2030/2")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("kann nicht geschrieben werden")))
        << unwritable.err.toStdString();
    EXPECT_EQ(paymentRecords(), 0);
}

TEST_F(CliSepa, UsageErrorsExitTwo)
{
    // The cases are an unsupported format, a German-style date, a quarter not in year/quarter
    // form, --ziel with no value and an unknown option. Each prints the usage text to stderr and
    // exits 2.
    const QStringList cases[] = {
        {QStringLiteral("--format"), QStringLiteral("03")},   {QStringLiteral("--datum"), QStringLiteral("03.04.2030")},
        {QStringLiteral("--buchen"), QStringLiteral("Q2")},   {QStringLiteral("--ziel")},
        {QStringLiteral("--unbekannt"), QStringLiteral("x")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Aufruf: gildora-cli sepa"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // None of these calls booked anything.
    EXPECT_EQ(paymentRecords(), 0);
}

TEST_F(CliSepa, AnUnreadablePaymentFileStopsTheRunAnUnreadableBookingFileDoesNot)
{
    const QString target = home.filePath(QStringLiteral("x.xml"));
    {
        // A corrupt bookings file does not stop a run without --buchen; the target is still
        // written.
        QFile bookings(QDir(folder).filePath(QStringLiteral("buchung23.xml")));
        ASSERT_TRUE(bookings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bookings.write("kaputt");
    }
    const CliRun withoutBookings = cli({QStringLiteral("--ziel"), target});
    EXPECT_EQ(withoutBookings.exitCode, 0) << withoutBookings.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target));
    QFile::remove(target);

    {
        // A corrupt betrag2.xml stops a booking run before the target is written. The file is
        // named on stderr and left unchanged.
        QFile payments(QDir(folder).filePath(QStringLiteral("betrag2.xml")));
        ASSERT_TRUE(payments.open(QIODevice::WriteOnly | QIODevice::Truncate));
        payments.write("kaputt");
    }
    const CliRun r = cli({QStringLiteral("--ziel"), target, QStringLiteral("--buchen"), QStringLiteral("2030/2")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("betrag2.xml"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    QFile payments(QDir(folder).filePath(QStringLiteral("betrag2.xml")));
    ASSERT_TRUE(payments.open(QIODevice::ReadOnly));
    EXPECT_EQ(payments.readAll(), QByteArray("kaputt")); // left as it was
}
