// The direct-debit run: file first, then the paid periods; refusals write and book nothing.
#include "ClubFixture.h"
#include "Printers.h"
#include "contributions/ContributionPayments.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "sepa/BankArithmetic.h"
#include "sepa/SepaRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Creditor IBAN that the run accepts. The refusal cases swap its last digit to get one that the
// run rejects as invalid.
const QString kCreditorIban = QStringLiteral("DE02120300000000202051");
// Line break that the run puts into its messages, "\n\r" in that order. The expected completion
// and refusal texts below are assembled from it.
const QString kBreak = QStringLiteral("\n\r");
// Tail of a refusal message. Every refusal case expects it except the missing creditor name, which
// comes as an error box without it.
const QString kNotWritten = kBreak + kBreak + QStringLiteral("SEPA-Datei kann nicht erstellt werden.");

QString ibanOf(int id)
{
    // Each member's IBAN comes from BerechneIBAN with 4000 + id and a fixed second argument, so
    // members get distinct IBANs that pass the run's checks. The refusal test calls it again to
    // put back the IBANs it broke.
    return BerechneIBAN(QString::number(4000 + id), 37040044);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so to the assertions a missing file
    // looks the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SepaRunTest : public ::testing::Test, protected ClubData
{
protected:
    // Every test in this suite runs on the fixed clock of 2023-05-10 14:05:09. The expected
    // signature date 2023-05-10 and the message id "10-05-23-14:05:09" both come from it.
    SepaRunTest() : ClubData(QDateTime(QDate(2023, 5, 10), QTime(14, 5, 9)))
    {
        Table &c = *dm.DataSetBeitragsklassen;
        // Two fee classes, in a money unit where 10000 is one euro: Gold 125000 is 12,50 € and
        // Silber 300000 is 30,00 €.
        for (auto [name, amount] : {std::pair{"Gold", 125000}, std::pair{"Silber", 300000}}) {
            EXPECT_TRUE(c.append());
            c.setString(u"Name", QString::fromLatin1(name));
            c.setMoney(u"Beitrag", amount);
            EXPECT_TRUE(c.post());
        }
        // stored out of number order: the run goes by member number
        member(3, "Carla Schmidt", "Gold");
        member(1, "Anna Müller", "Gold");
        // Member 5 does not have the SEPA flag, so the run leaves him out. Only members 1, 2 and 3
        // are collected: 12,50 + 30,00 + 12,50 = 55,00 €.
        member(5, "Emil Unflagged", "Gold", false);
        member(2, "Bernd Weiß", "Silber");

        // The creditor data that the run validates before writing anything. The holder's umlauts
        // and "&" show up transliterated and escaped in the file.
        order.creditor.iban = kCreditorIban;
        order.creditor.kontoinhaber = QStringLiteral("Müller & Söhne e.V.");
        order.creditor.glaeubigerId = QStringLiteral("DE98ZZZ09999999999");
        order.creditor.bic = QStringLiteral("BYLADEM1001");
        order.creditor.verwendungszweck = QStringLiteral("Mitgliedsbeitrag 2/2023");
        order.creditor.zieldatei = dir.filePath(QStringLiteral("lastschrift.xml"));
        // With ibanOnly off, BICs are required and written. The IbanOnly test switches it on.
        order.creditor.ibanOnly = false;
        order.collectionDate = QDate(2023, 5, 20);
    }

    // Inserts one member. "Betrag" holds the name of a fee class rather than an amount, and the
    // run resolves the fee through that name. The surname is the second word of the holder.
    void member(int id, const char *holder, const char *klasse, bool flagged = true)
    {
        Table &m = *dm.ClientDataSet1;
        ASSERT_TRUE(m.insert());
        m.setInteger(u"ID", id);
        m.setString(u"Nachname", QString::fromUtf8(holder).section(u' ', 1));
        m.setString(u"Kontoinhaber", QString::fromUtf8(holder));
        m.setString(u"IBAN", ibanOf(id));
        m.setString(u"BIC", QStringLiteral("COBADEFFXXX"));
        m.setString(u"Mandatsreferenz", QStringLiteral("M-%1").arg(id));
        m.setString(u"Betrag", QString::fromUtf8(klasse));
        // DTAUS is the flag by which the run picks the members to collect.
        m.setBool(u"DTAUS", flagged);
        ASSERT_TRUE(m.post());
    }
    // Sets one field on the member with the given number. An empty value stores a null rather than
    // empty text, which is how the mandate and holder cases leave a field missing.
    void change(int id, const char *field, const QString &value)
    {
        Table &m = *dm.ClientDataSet1;
        ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(id)}));
        ASSERT_TRUE(m.edit());
        m.setValue(QStringView(QString::fromLatin1(field)), value.isEmpty() ? Value() : Value::text(value));
        ASSERT_TRUE(m.post());
    }
    // (member, year, month, quarter) of every payment record
    std::vector<std::array<int, 4>> payments() const
    {
        // Columns are read by position: 0 member, 1 year, 2 month, 3 quarter. Month and quarter
        // stay 0 where the mode does not use them.
        std::vector<std::array<int, 4>> out;
        const Table &p = *dm.ClientDataBetrag2;
        for (int i = 0; i < p.storedRowCount(); ++i) {
            const int s = p.storedSlot(i);
            out.push_back({int(p.number(s, 0)), int(p.number(s, 1)), int(p.number(s, 2)), int(p.number(s, 3))});
        }
        return out;
    }

    // The constructor fills in the creditor and the collection date. Each test then adjusts the
    // booking or the target.
    SepaRun::Order order;
};

} // namespace

TEST_F(SepaRunTest, WritesTheFileThenRecordsTheChosenQuarterForEveryCollectedMember)
{
    // The booking is {enabled, year, period, mode}. Here it is switched on for quarter 2 of 2023.
    order.booking = {true, QStringLiteral("2023"), QStringLiteral("2"), PaymentPeriods::Quarterly};
    const SepaRun::Outcome out = SepaRun::run(dm, order);
    ASSERT_TRUE(out.written) << out.message.toStdString();
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.message,
              QStringLiteral("Sepa-Datei wurde mit 3 Buchungen und einer Summe ") + kBreak +
                  QStringLiteral("von 55,00€ nach ") + QDir::toNativeSeparators(order.creditor.zieldatei) +
                  QStringLiteral(" geschrieben"));
    EXPECT_EQ(out.count, 3);
    // The sum is in the money unit, so 550000 is the 55,00 € of the message: two Gold fees and one
    // Silber fee.
    EXPECT_EQ(out.sum, 550000);
    EXPECT_EQ(out.messageId, QStringLiteral("10-05-23-14:05:09"));
    EXPECT_EQ(out.booked, 3);

    const QByteArray file = readAll(order.creditor.zieldatei);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains("<NbOfTxs>3</NbOfTxs>"));
    EXPECT_TRUE(file.contains("<CtrlSum>55.00</CtrlSum>"));
    // "ü" becomes "ue", "ö" becomes "oe" and "ß" becomes "ss" in names. The "&" is escaped for
    // XML.
    EXPECT_TRUE(file.contains("<Nm>Mueller &amp; Soehne e.V.</Nm>"));
    EXPECT_TRUE(file.contains("<Nm>Bernd Weiss</Nm>"));
    EXPECT_TRUE(file.contains("<ReqdColltnDt>2023-05-20</ReqdColltnDt>"));
    EXPECT_TRUE(file.contains("<DtOfSgntr>2023-05-10</DtOfSgntr>"));
    EXPECT_TRUE(file.contains("<BICFI>COBADEFFXXX</BICFI>"));
    EXPECT_TRUE(file.contains("<Ustrd>Mitgliedsbeitrag 2/2023</Ustrd>"));
    // The mandate of the unflagged member 5 never reaches the file.
    EXPECT_FALSE(file.contains("M-5"));
    // member-number order, whatever order the records are stored in
    const qsizetype m1 = file.indexOf("<MndtId>M-1<"), m2 = file.indexOf("<MndtId>M-2<"),
                    m3 = file.indexOf("<MndtId>M-3<");
    EXPECT_TRUE(m1 > 0 && m1 < m2 && m2 < m3);
    // Member 2's Silber fee of 300000 is written as 30.00 EUR.
    EXPECT_TRUE(file.contains("<InstdAmt Ccy=\"EUR\">30.00</InstdAmt>"));

    using P = std::array<int, 4>;
    // One record per collected member, each with month 0 and quarter 2, in member order.
    EXPECT_EQ(payments(), (std::vector<P>{{1, 2023, 0, 2}, {2, 2023, 0, 2}, {3, 2023, 0, 2}}));
    EXPECT_EQ(dm.ClientDataSet5->storedRowCount(), 0); // no booking record
}

TEST_F(SepaRunTest, RecordsMonthOrYearByThePaymentPeriodAndNeverTwice)
{
    using P = std::array<int, 4>;
    struct Case
    {
        PaymentPeriods::Mode mode;
        const char *period;
        P record; // member 1's record
    } cases[] = {
        {PaymentPeriods::Monthly, "5", {1, 2023, 5, 0}},
        {PaymentPeriods::Quarterly, "4", {1, 2023, 0, 4}},
        {PaymentPeriods::Yearly, "", {1, 2023, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Empties the payment table before each case so that only this case's records are counted.
        while (dm.ClientDataBetrag2->storedRowCount() > 0) {
            dm.ClientDataBetrag2->first();
            ASSERT_TRUE(dm.ClientDataBetrag2->deleteRecord());
        }
        // member 2 has paid already: the run collects him but records nothing twice
        QString error;
        // The yearly case has no period, and toInt of an empty string gives 0.
        const int period = QString::fromLatin1(c.period).toInt();
        // Member 2 is recorded as paid beforehand. The run still collects him, but counts him in
        // alreadyPaid instead of booking him again.
        ASSERT_TRUE(ContributionPayments::recordPayment(*dm.ClientDataBetrag2, 2, 2023, period, c.mode, &error));
        order.booking = {true, QStringLiteral("2023"), QString::fromLatin1(c.period), c.mode};
        const SepaRun::Outcome out = SepaRun::run(dm, order);
        ASSERT_TRUE(out.written) << out.message.toStdString();
        EXPECT_EQ(out.booked, 2);
        EXPECT_EQ(out.alreadyPaid, 1);
        EXPECT_TRUE(out.message.endsWith(QStringLiteral("er wurde nicht noch einmal gebucht.")))
            << out.message.toStdString();
        // all[0] is member 2's earlier record, so member 1's new record is at index 1 and member
        // 3's at index 2.
        const std::vector<P> all = payments();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1], c.record);
        EXPECT_EQ(all[2][0], 3);
    }
}

TEST_F(SepaRunTest, WithoutTheTickBoxNothingIsRecorded)
{
    // order.booking is left as the fixture built it, and the run then books nothing.
    const SepaRun::Outcome out = SepaRun::run(dm, order);
    ASSERT_TRUE(out.written) << out.message.toStdString();
    EXPECT_EQ(out.booked, 0);
    EXPECT_TRUE(payments().empty());
}

TEST_F(SepaRunTest, ARefusedRunWritesNothingAndBooksNothing)
{
    // what names the case, arrange breaks one input, message is the exact refusal text, member is
    // the member number reported (-1 for creditor or booking faults), and errorBox says whether
    // the refusal is shown as an error.
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QString message;
        int member;
        bool errorBox;
    } cases[] = {
        {"creditor IBAN", [&] { order.creditor.iban = QStringLiteral("DE02120300000000202052"); },
         QStringLiteral("Auftraggeber-IBAN ungültig.") + kNotWritten, -1, false},
        {"creditor BIC", [&] { order.creditor.bic = QStringLiteral("BYLA"); },
         QStringLiteral("Auftraggeber-BIC ungültig.") + kNotWritten, -1, false},
        {"first failing member, IBAN before mandate",
         [&] {
             // Member 3 lacks a mandate and member 2 has both a bad IBAN and no mandate. The run
             // reports member 2's IBAN, so members are checked in number order and the IBAN before
             // the mandate.
             change(3, "Mandatsreferenz", QString());
             change(2, "IBAN", QStringLiteral("DE00123"));
             change(2, "Mandatsreferenz", QString());
         },
         QStringLiteral("IBAN bei Mitglied Nummer 2 ungültig.") + kNotWritten, 2, false},
        {"mandate", [&] { change(3, "Mandatsreferenz", QString()); },
         QStringLiteral("Keine Mandatsreferenz bei Mitglied Nummer 3 angegeben.") + kNotWritten, 3, false},
        {"holder", [&] { change(1, "Kontoinhaber", QString()); },
         QStringLiteral("Kein Kontoinhaber bei Mitglied Nummer 1 angegeben.") + kNotWritten, 1, false},
        {"member BIC", [&] { change(2, "BIC", QStringLiteral("COBA")); },
         QStringLiteral("BIC bei Mitglied Nummer 2 ungültig.") + kNotWritten, 2, false},
        {"no class", [&] { change(3, "Betrag", QStringLiteral("Platin")); },
         QStringLiteral(
             "Kein Beitrag bei Mitglied Nummer 3: Die Beitragsklasse „Platin“ im Feld „Betrag“ gibt es nicht.") +
             kNotWritten,
         3, false},
        {"creditor name", [&] { order.creditor.kontoinhaber.clear(); },
         QStringLiteral("Auftraggeber-Kontoinhaber nicht angeben"), -1, true},
        {"no quarter chosen",
         [&] {
             order.booking = {true, QStringLiteral("2023"), QString(), PaymentPeriods::Quarterly};
         },
         QStringLiteral("Bitte ein Quartal (1 bis 4) für die Buchung auswählen.") + kNotWritten, -1, true},
        {"month out of range",
         [&] {
             order.booking = {true, QStringLiteral("2023"), QStringLiteral("13"), PaymentPeriods::Monthly};
         },
         QStringLiteral("Bitte einen Monat (1 bis 12) für die Buchung auswählen.") + kNotWritten, -1, true},
        {"empty target",
         [&] {
             order.creditor.zieldatei = QStringLiteral("  ");
             order.booking = {true, QStringLiteral("2023"), QStringLiteral("2"), PaymentPeriods::Quarterly};
         },
         QStringLiteral("Keine Zieldatei angegeben.") + kNotWritten, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before arrange, so the original target path and the order can both be restored
        // afterwards.
        const SepaRun::Order saved = order;
        c.arrange();
        // a file already there stays as it was
        QFile old(saved.creditor.zieldatei);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("alt");
        old.close();
        // Cases that leave booking off get a valid quarter, so "books nothing" is tested with
        // booking on. The booking cases already enable it and keep their bad period.
        if (!order.booking.enabled)
            order.booking = {true, QStringLiteral("2023"), QStringLiteral("2"), PaymentPeriods::Quarterly};
        const SepaRun::Outcome out = SepaRun::run(dm, order);
        EXPECT_FALSE(out.written);
        EXPECT_EQ(out.message, c.message);
        // Refusals about the creditor or the booking report member -1.
        EXPECT_EQ(out.memberId, c.member);
        EXPECT_EQ(out.error, c.errorBox);
        // The run compares against the saved target, since the "empty target" case changes the
        // order's path.
        EXPECT_EQ(readAll(saved.creditor.zieldatei), QByteArray("alt"));
        EXPECT_TRUE(payments().empty());
        // put the club back for the next case
        order = saved;
        // Undoes every member change that any case can make, whether or not this case made it.
        for (int id : {1, 2, 3}) {
            change(id, "IBAN", ibanOf(id));
            change(id, "Mandatsreferenz", QStringLiteral("M-%1").arg(id));
            change(id, "BIC", QStringLiteral("COBADEFFXXX"));
        }
        change(1, "Kontoinhaber", QStringLiteral("Anna Müller"));
        change(3, "Betrag", QStringLiteral("Gold"));
    }
}

TEST_F(SepaRunTest, AnUnwritableTargetBooksNothing)
{
    // The folder "fehlt" does not exist inside dir, so the file cannot be created.
    order.creditor.zieldatei = dir.filePath(QStringLiteral("fehlt/lastschrift.xml"));
    order.booking = {true, QStringLiteral("2023"), QStringLiteral("2"), PaymentPeriods::Quarterly};
    const SepaRun::Outcome out = SepaRun::run(dm, order);
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(out.error);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("Die SEPA-Datei „%1“ kann nicht geschrieben werden: ")
                                           .arg(QDir::toNativeSeparators(order.creditor.zieldatei))))
        << out.message.toStdString();
    EXPECT_TRUE(payments().empty());
    // Neither bookings nor a partial file are left behind, so a failed write stops the run before
    // booking.
    EXPECT_FALSE(QFileInfo::exists(order.creditor.zieldatei));
}

TEST_F(SepaRunTest, NoFlaggedMemberIsRefusedBeforeAnythingIsWritten)
{
    // Clears the flag on members 1 to 3. Member 5 is unflagged from the start.
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(dm.ClientDataSet1->locate(QStringLiteral("ID"), {Value::integer(id)}));
        ASSERT_TRUE(dm.ClientDataSet1->edit());
        dm.ClientDataSet1->setBool(u"DTAUS", false);
        ASSERT_TRUE(dm.ClientDataSet1->post());
    }
    order.booking = {true, QStringLiteral("2023"), QStringLiteral("2"), PaymentPeriods::Quarterly};
    const SepaRun::Outcome out = SepaRun::run(dm, order);
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("Bei keinem Mitglied ist das Merkmal SEPA gesetzt.")))
        << out.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(order.creditor.zieldatei));
    EXPECT_TRUE(payments().empty());
}

TEST_F(SepaRunTest, IbanOnlyLetsEmptyBicsPassAndWritesNoBic)
{
    // With ibanOnly, both an empty creditor BIC and member 2's empty BIC are accepted.
    order.creditor.ibanOnly = true;
    order.creditor.bic.clear();
    change(2, "BIC", QString());
    for (Pain008::Format format : {Pain008::Format::V08, Pain008::Format::V02}) {
        order.creditor.format = format;
        const SepaRun::Outcome out = SepaRun::run(dm, order);
        ASSERT_TRUE(out.written) << out.message.toStdString();
        const QByteArray file = readAll(order.creditor.zieldatei);
        EXPECT_EQ(file.count("<Id>NOTPROVIDED</Id>"), 4); // creditor and three debtors
        EXPECT_FALSE(file.contains("<BIC"));
        // The chosen format decides the pain.008 namespace version written into the file.
        EXPECT_TRUE(file.contains(format == Pain008::Format::V02 ? "pain.008.001.02" : "pain.008.001.08"));
    }
}

TEST_F(SepaRunTest, CreditorDataGoesToAndFromTheSettings)
{
    // Settings that have never been written give ibanOnly on and format V08.
    const SepaRun::CreditorData fresh = SepaRun::CreditorData::fromSettings(settings);
    EXPECT_TRUE(fresh.ibanOnly);
    EXPECT_EQ(fresh.format, Pain008::Format::V08);
    EXPECT_EQ(settings.sepaFormat(), QStringLiteral("pain.008.001.08"));

    SepaRun::CreditorData c = order.creditor;
    c.format = Pain008::Format::V02;
    QString error;
    ASSERT_TRUE(c.toSettings(settings, &error)) << error.toStdString();
    // Reading back through a new SettingsStore on the same file shows the values were written to
    // disk, not just held in memory.
    SettingsStore reread(settings.filePath());
    const SepaRun::CreditorData back = SepaRun::CreditorData::fromSettings(reread);
    EXPECT_EQ(back.iban, c.iban);
    EXPECT_EQ(back.kontoinhaber, c.kontoinhaber);
    EXPECT_EQ(back.glaeubigerId, c.glaeubigerId);
    // The creditor id stored by toSettings is the same value that debtorID returns.
    EXPECT_EQ(reread.debtorID(), c.glaeubigerId);
    EXPECT_EQ(back.bic, c.bic);
    EXPECT_EQ(back.verwendungszweck, c.verwendungszweck);
    EXPECT_EQ(back.zieldatei, c.zieldatei);
    EXPECT_FALSE(back.ibanOnly);
    EXPECT_EQ(back.format, Pain008::Format::V02);
    EXPECT_EQ(reread.sepaFormat(), QStringLiteral("pain.008.001.02"));
}

TEST_F(SepaRunTest, GridEditsGoThroughThePost)
{
    Table &m = *dm.ClientDataSet1;
    // With the index on ID, the members in order are 1, 2, 3 and 5, so row 1 below is member 2.
    m.setIndexFieldNames(QStringLiteral("ID"));
    QString error;
    ASSERT_TRUE(SepaRun::editMember(m, 1, QStringLiteral("IBAN"), QStringLiteral("DE89370400440532013000"), &error))
        << error.toStdString();
    EXPECT_FALSE(m.isEditing());
    ASSERT_TRUE(m.locate(QStringLiteral("ID"), {Value::integer(2)}));
    EXPECT_EQ(m.asString(u"IBAN"), QStringLiteral("DE89370400440532013000"));

    // too long for the field: refused, the record as it was
    EXPECT_FALSE(SepaRun::editMember(m, 1, QStringLiteral("BIC"), QStringLiteral("COBADEFFXXX12345"), &error));
    // The 16-character BIC is longer than the field allows, and the refusal names the limit of 13.
    EXPECT_TRUE(error.contains(QStringLiteral("höchstens 13 Zeichen"))) << error.toStdString();
    EXPECT_EQ(m.asString(u"BIC"), QStringLiteral("COBADEFFXXX"));
    EXPECT_FALSE(m.isEditing());
}

// ---- the written file against the German banks' schema ----------------------

TEST_F(SepaRunTest, TheWrittenFileIsValidAgainstTheBanksSchemas)
{
    // GILDORA_SHARED_DIR is a macro fixed at build time. The test is skipped, not failed, when the
    // schemas or xmllint are absent.
    const QString xsd = QStringLiteral(GILDORA_SHARED_DIR "/xsd");
    if (!QFileInfo::exists(xsd + QStringLiteral("/pain.008.001.08_GBIC_5.xsd")))
        GTEST_SKIP() << "schema folder " << xsd.toStdString() << " not found next to the source tree";
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint not installed (package libxml2-utils, scripts/install-deps)";

    // An apostrophe, angle brackets, "&" and umlauts in the holder and the purpose check that
    // escaping and character conversion still give a file that passes the schemas.
    change(1, "Kontoinhaber", QStringLiteral("Jörg O'Neil <Ärzte> & Söhne GmbH"));
    order.creditor.verwendungszweck = QStringLiteral("Beitrag Q2/2023 für Müllers & Co. <Verein>");
    struct Case
    {
        Pain008::Format format;
        bool ibanOnly;
        const char *schema;
    } cases[] = {
        {Pain008::Format::V08, false, "pain.008.001.08_GBIC_5.xsd"},
        {Pain008::Format::V08, true, "pain.008.001.08_GBIC_5.xsd"},
        {Pain008::Format::V08, false, "pain.008.001.08.xsd"},
        {Pain008::Format::V02, false, "pain.008.001.02_GBIC_3.xsd"},
        {Pain008::Format::V02, true, "pain.008.001.02.xsd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        order.creditor.format = c.format;
        order.creditor.ibanOnly = c.ibanOnly;
        const SepaRun::Outcome out = SepaRun::run(dm, order);
        ASSERT_TRUE(out.written) << out.message.toStdString();
        QProcess p;
        p.start(xmllint,
                {QStringLiteral("--noout"), QStringLiteral("--schema"),
                 xsd + QLatin1Char('/') + QString::fromLatin1(c.schema), order.creditor.zieldatei});
        // Waits at most 60 seconds. xmllint's exit code 0 means the file validated, and its stderr
        // is shown when it did not.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

// The completion message names the sum to the cent, however large (not
// rounded to seven significant digits).
TEST_F(SepaRunTest, TheCompletionMessageNamesTheSumToTheCent)
{
    Table &c = *dm.DataSetBeitragsklassen;
    ASSERT_TRUE(c.locate(QStringLiteral("Name"), {Value::text(QStringLiteral("Silber"))}));
    ASSERT_TRUE(c.edit());
    c.setMoney(u"Beitrag", 12345678900LL); // 1.234.567,89 €
    ASSERT_TRUE(c.post());
    const SepaRun::Outcome out = SepaRun::run(dm, order);
    ASSERT_TRUE(out.written) << out.message.toStdString();
    // 1.234.567,89 € for member 2 plus 2 × 12,50 € gives 1.234.592,89 €. The message shows it with
    // a comma and no thousands points, the file with a decimal point.
    EXPECT_TRUE(out.message.contains(QStringLiteral("von 1234592,89€ nach "))) << out.message.toStdString();
    EXPECT_TRUE(readAll(order.creditor.zieldatei).contains("<CtrlSum>1234592.89</CtrlSum>"));
}
