// The SEPA direct-debit file: exact bytes, refusals before writing, and
// validity against the ISO schemas and the German banks' subsets.
#include "sepa/BankArithmetic.h"
#include "sepa/Pain008.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <random>

using namespace Pain008;

namespace {

// Suffix that every refusal message from check ends with, and that saveFile also appends when no
// path is given. The generic cases below match it with endsWith, so its leading line breaks belong
// to the expected text.
const QString kNotWritten = QStringLiteral("\n\r\n\rSEPA-Datei kann nicht erstellt werden.");

// Builds one member's debit with a fixed class, mandate date and remittance text. The mandate
// reference is "M-" plus the id, so id 2 gives "M-2", as in the expected file. The amount unit is
// 1/10000 EUR: 125000 is written as 12.50.
Debit debit(int id, const QString &name, const QString &iban, const QString &bic, qint64 amount)
{
    Debit d;
    d.memberId = id;
    d.name = name;
    d.iban = iban;
    d.bic = bic;
    d.amount = amount;
    d.className = QStringLiteral("Erwachsene");
    d.mandateReference = QStringLiteral("M-%1").arg(id);
    d.mandateDate = QDate(2022, 12, 7);
    d.remittance = QStringLiteral("Beitrag für Ältere 2022");
    return d;
}

// A small club: two members, classes of 12,50 and 30,00 EUR.
DirectDebitRun smallClub(Format format = Format::V02)
{
    DirectDebitRun run;
    run.format = format;
    // Fixed ids and a fixed creation time keep the written bytes identical on every run, so they
    // can be compared with kSmallClub02.
    run.messageId = QStringLiteral("07-12-22-14:05:09");
    run.paymentInfoId = QStringLiteral("07-12-22-14:05:10");
    run.created = QDateTime(QDate(2022, 12, 7), QTime(14, 5, 9));
    run.collectionDate = QDate(2022, 12, 15);
    // With ibanOnly off, every BIC is validated and written as a BIC element.
    run.ibanOnly = false;
    // The creditor name holds umlauts and an ampersand; the file shows it transliterated and
    // escaped as "Mueller &amp; Soehne".
    run.creditor = {QStringLiteral("Müller & Söhne"), QStringLiteral("DE89370400440532013000"),
                    QStringLiteral("COBADEFFXXX"), QStringLiteral("DE98ZZZ09999999999")};
    // An 8-character BIC is written unchanged, without padding to 11.
    run.debits.push_back(debit(1, QStringLiteral("Jörg Weiß"), QStringLiteral("DE07370400440001000004"),
                               QStringLiteral("COBADEFF"), 125000));
    // Member 2 has a lowercase IBAN and BIC, which the file shows upper-cased, and a name with
    // angle brackets, which the file shows escaped.
    run.debits.push_back(debit(2, QStringLiteral("O'Neil <Kasse>"), QStringLiteral("de10370400440001000047"),
                               QStringLiteral("markdef1100"), 300000));
    return run;
}

// The expected literal uses plain LF but the writer emits CRLF, so each LF becomes CRLF. Text that
// already holds CR would get a doubled CR.
QByteArray crlf(const char *text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

// Exact V02 output for smallClub(). Amounts use a dot and two decimals. The sequence type is FRST
// and each EndToEndId is NOTPROVIDED. The remittance keeps its umlauts while names are
// transliterated.
const char *const kSmallClub02 = R"(<?xml version="1.0" encoding="utf-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:pain.008.001.02" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="urn:iso:std:iso:20022:tech:xsd:pain.008.001.02 pain.008.001.02.xsd">
<CstmrDrctDbtInitn>
    <GrpHdr>
      <MsgId>07-12-22-14:05:09</MsgId>
      <CreDtTm>2022-12-07T14:05:09</CreDtTm>
      <NbOfTxs>2</NbOfTxs>
      <CtrlSum>42.50</CtrlSum>
      <InitgPty>
        <Nm>Mueller &amp; Soehne</Nm>
      </InitgPty>
    </GrpHdr>
    <PmtInf>
      <PmtInfId>07-12-22-14:05:10</PmtInfId>
      <PmtMtd>DD</PmtMtd>
      <NbOfTxs>2</NbOfTxs>
      <CtrlSum>42.50</CtrlSum>
      <PmtTpInf>
        <SvcLvl>
          <Cd>SEPA</Cd>
        </SvcLvl>
        <LclInstrm>
          <Cd>CORE</Cd>
        </LclInstrm>
        <SeqTp>FRST</SeqTp>
      </PmtTpInf>
      <ReqdColltnDt>2022-12-15</ReqdColltnDt>
      <Cdtr>
        <Nm>Mueller &amp; Soehne</Nm>
      </Cdtr>
      <CdtrAcct>
        <Id>
          <IBAN>DE89370400440532013000</IBAN>
        </Id>
      </CdtrAcct>
      <CdtrAgt>
        <FinInstnId>
          <BIC>COBADEFFXXX</BIC>
        </FinInstnId>
      </CdtrAgt>
      <ChrgBr>SLEV</ChrgBr>
      <DrctDbtTxInf>
        <PmtId>
          <EndToEndId>NOTPROVIDED</EndToEndId>
        </PmtId>
        <InstdAmt Ccy="EUR">12.50</InstdAmt>
        <DrctDbtTx>
          <MndtRltdInf>
            <MndtId>M-1</MndtId>
            <DtOfSgntr>2022-12-07</DtOfSgntr>
            <AmdmntInd>false</AmdmntInd>
          </MndtRltdInf>
          <CdtrSchmeId>
            <Id>
              <PrvtId>
                <Othr>
                  <Id>DE98ZZZ09999999999</Id>
                  <SchmeNm>
                    <Prtry>SEPA</Prtry>
                  </SchmeNm>
                </Othr>
              </PrvtId>
            </Id>
          </CdtrSchmeId>
        </DrctDbtTx>
        <DbtrAgt>
          <FinInstnId>
            <BIC>COBADEFF</BIC>
          </FinInstnId>
        </DbtrAgt>
        <Dbtr>
          <Nm>Joerg Weiss</Nm>
        </Dbtr>
        <DbtrAcct>
          <Id>
            <IBAN>DE07370400440001000004</IBAN>
          </Id>
        </DbtrAcct>
        <RmtInf>
          <Ustrd>Beitrag für Ältere 2022</Ustrd>
        </RmtInf>
      </DrctDbtTxInf>
      <DrctDbtTxInf>
        <PmtId>
          <EndToEndId>NOTPROVIDED</EndToEndId>
        </PmtId>
        <InstdAmt Ccy="EUR">30.00</InstdAmt>
        <DrctDbtTx>
          <MndtRltdInf>
            <MndtId>M-2</MndtId>
            <DtOfSgntr>2022-12-07</DtOfSgntr>
            <AmdmntInd>false</AmdmntInd>
          </MndtRltdInf>
          <CdtrSchmeId>
            <Id>
              <PrvtId>
                <Othr>
                  <Id>DE98ZZZ09999999999</Id>
                  <SchmeNm>
                    <Prtry>SEPA</Prtry>
                  </SchmeNm>
                </Othr>
              </PrvtId>
            </Id>
          </CdtrSchmeId>
        </DrctDbtTx>
        <DbtrAgt>
          <FinInstnId>
            <BIC>MARKDEF1100</BIC>
          </FinInstnId>
        </DbtrAgt>
        <Dbtr>
          <Nm>O'Neil &lt;Kasse&gt;</Nm>
        </Dbtr>
        <DbtrAcct>
          <Id>
            <IBAN>DE10370400440001000047</IBAN>
          </Id>
        </DbtrAcct>
        <RmtInf>
          <Ustrd>Beitrag für Ältere 2022</Ustrd>
        </RmtInf>
      </DrctDbtTxInf>
    </PmtInf>
</CstmrDrctDbtInitn>
</Document>
)";

// What a written file says, read back with an XML reader.
struct Parsed
{
    QStringList path;
    // Key example: "Document/CstmrDrctDbtInitn/GrpHdr/MsgId". An element that repeats once per
    // debit gathers all of its texts under one key.
    QMap<QString, QStringList> values; // element path -> texts in document order
    // The Ccy attribute of each InstdAmt, one entry per debit, in file order.
    QStringList currencies;

    // A path that does not occur gives an empty list, so tests can compare or count without
    // testing for the key first.
    QStringList operator[](const char *path) const { return values.value(QString::fromLatin1(path)); }
};

// Walks the file with a stack of open element names. Only local names are stacked, so namespaces
// are dropped and V02 and V08 files yield the same keys.
Parsed parse(const QByteArray &bytes)
{
    Parsed p;
    QXmlStreamReader xml(bytes);
    QStringList stack;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            // Attributes are not part of values, so the currency is collected separately here.
            if (xml.name() == u"InstdAmt")
                p.currencies << xml.attributes().value(QLatin1String("Ccy")).toString();
        } else if (xml.isEndElement()) {
            stack.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Whitespace-only text, meaning indentation and CRLF, is skipped, so only leaf values
            // are recorded.
            p.values[stack.join(QLatin1Char('/'))] << xml.text().toString();
        }
    }
    // A parse error fails the test, but whatever was read up to that point is still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return p;
}

// Expects exactly "euros.cc". For example, "12.51" gives 12 * 100 + 51 = 1251. Any other shape
// fails the test and returns whatever the parts give.
qint64 centsOf(const QString &euros)
{
    const QStringList parts = euros.split(QLatin1Char('.'));
    EXPECT_EQ(parts.size(), 2) << euros.toStdString();
    EXPECT_EQ(parts.value(1).size(), 2) << euros.toStdString();
    return parts.value(0).toLongLong() * 100 + parts.value(1).toLongLong();
}

} // namespace

TEST(Pain008, SmallClubVersion02ExactBytes)
{
    // A German default locale would format decimals with a comma. The expected bytes show 12.50,
    // so the writer does not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // no decimal comma in the file
    const DirectDebitRun run = smallClub();
    // gtest evaluates the streamed message only on failure, that is, when check returned a
    // problem, so the dereference is then valid.
    EXPECT_FALSE(check(run).has_value()) << check(run)->message.toStdString();
    const QByteArray bytes = write(run);
    // The C locale is restored before the comparison, so a failing EXPECT does not leave the
    // German default set for later tests.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(bytes, crlf(kSmallClub02));
}

TEST(Pain008, Version08NamesTheBicBicfiAndTheNamespaceItsOwn)
{
    const QByteArray v02 = write(smallClub(Format::V02));
    QByteArray expected = v02;
    // The namespace, schemaLocation and xsd file name all contain the version string, so one
    // replace covers all of them.
    expected.replace("pain.008.001.02", "pain.008.001.08");
    expected.replace("<BIC>", "<BICFI>").replace("</BIC>", "</BICFI>");
    // Apart from the namespace and BICFI, V08 output is byte-for-byte the V02 output for this run.
    EXPECT_EQ(write(smallClub(Format::V08)), expected);
}

TEST(Pain008, IbanOnlyWritesNotProvidedInBothAgentBlocksAndChecksNoBic)
{
    for (Format format : {Format::V02, Format::V08}) {
        DirectDebitRun run = smallClub(format);
        // In IBAN-only mode the BIC content is ignored. An empty creditor BIC, an empty member BIC
        // and the malformed "n.v." all pass, while "n.v." is refused when ibanOnly is off (see the
        // "member BIC" case).
        run.ibanOnly = true;
        run.creditor.bic.clear();
        run.debits[0].bic.clear();
        run.debits[1].bic = QStringLiteral("n.v.");
        EXPECT_FALSE(check(run).has_value());
        const QByteArray bytes = write(run);
        // "<BIC" also matches "<BICFI", so this covers both versions.
        EXPECT_FALSE(bytes.contains("<BIC")) << bytes.constData();
        // The debtor agent block at its own indentation. It appears once per debit, and Othr/Id
        // NOTPROVIDED stands in for the BIC.
        const QByteArray block = crlf("<FinInstnId>\n            <Othr>\n              <Id>NOTPROVIDED</Id>\n"
                                      "            </Othr>\n          </FinInstnId>\n");
        // The creditor agent block sits two spaces shallower and is followed by the closing
        // CdtrAgt tag.
        EXPECT_TRUE(bytes.contains(crlf("        <FinInstnId>\n          <Othr>\n            <Id>NOTPROVIDED</Id>\n"
                                        "          </Othr>\n        </FinInstnId>\n      </CdtrAgt>")));
        // Two debits give exactly 2 matches. The creditor block does not match because its
        // indentation differs.
        EXPECT_EQ(bytes.count(block), 2);
    }
}

TEST(Pain008, TransliteratesNamesOnly)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Müller & Söhne", "Mueller & Soehne"},
        {"ÄÖÜäöüß", "AeOeUeaeoeuess"},
        {"Åsa Łukasz Zoë", "Åsa Łukasz Zoë"}, // only the German letters
        {"", ""},
    };
    // Only Ä Ö Ü ä ö ü ß are replaced, and each by two letters: "ß" becomes "ss", so the text
    // grows by one character. Other diacritics pass unchanged, and empty text stays empty.
    for (const Case &c : cases)
        EXPECT_EQ(transliterate(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    DirectDebitRun run = smallClub();
    // Umlauts in the remittance show that only names are transliterated.
    run.debits[0].remittance = QStringLiteral("Beitrag Müller & Söhne");
    const Parsed p = parse(write(run));
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/GrpHdr/InitgPty/Nm"], QStringList{QStringLiteral("Mueller & Soehne")});
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/PmtInf/Cdtr/Nm"], QStringList{QStringLiteral("Mueller & Soehne")});
    // value(0) is member 1's remittance, written verbatim with its umlauts.
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/RmtInf/Ustrd"].value(0),
              QStringLiteral("Beitrag Müller & Söhne"));
}

TEST(Pain008, AmountsAreRoundedToCentsAndTheSumIsTheSumOfWhatIsWritten)
{
    DirectDebitRun run = smallClub();
    // 125050 units is 12.505 EUR, which rounds half up to 12.51.
    run.debits[0].amount = 125050; // 12,505 EUR
    run.debits[1].amount = 125050;
    ASSERT_FALSE(check(run).has_value());
    const Parsed p = parse(write(run));
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/InstdAmt"],
              (QStringList{QStringLiteral("12.51"), QStringLiteral("12.51")}));
    // 25.02 is 1251 + 1251 cents. Rounding the raw sum 250100 would give 25.01, so the control sum
    // adds the amounts as rounded.
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/GrpHdr/CtrlSum"], QStringList{QStringLiteral("25.02")});
    EXPECT_EQ(p["Document/CstmrDrctDbtInitn/PmtInf/CtrlSum"], QStringList{QStringLiteral("25.02")});
    EXPECT_EQ(controlSumCents(run), 2502);
    // cents rounds half away from zero: 49 units give 0, 50 give 1, and -50 give -1.
    EXPECT_EQ(cents(49), 0);
    EXPECT_EQ(cents(50), 1);
    EXPECT_EQ(cents(-50), -1);
}

TEST(Pain008, EmptyRemittanceTextLeavesTheElementOut)
{
    DirectDebitRun run = smallClub();
    // Member 2's remittance is cleared, and check still accepts the run.
    run.debits[1].remittance.clear();
    ASSERT_FALSE(check(run).has_value());
    // Only member 1's Ustrd remains, so an empty remittance writes no Ustrd element.
    EXPECT_EQ(parse(write(run))["Document/CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/RmtInf/Ustrd"].size(), 1);
}

TEST(Pain008, RefusesWhatCannotBeWrittenNamingMemberAndField)
{
    struct Case
    {
        const char *what;
        // Applied to a fresh small club.
        std::function<void(DirectDebitRun &)> change;
        // -1 for a run-level problem, otherwise the zero-based index into debits, so 1 is member
        // number 2.
        int debit;
        // Exact expected text. An empty value selects the looser check in the loop below.
        QString message;
    };
    // 69 'a' plus ß becomes 69 + "ss" = 71 characters, one over the limit of 70. The message
    // quotes the transliterated form.
    const QString longName = QString(69, QLatin1Char('a')) + QStringLiteral("ß"); // 71 once written
    const std::vector<Case> cases = {
        {"creditor IBAN", [](DirectDebitRun &r) { r.creditor.iban = QStringLiteral("DE88370400440532013000"); }, -1,
         QStringLiteral("Auftraggeber-IBAN ungültig.") + kNotWritten},
        {"creditor BIC", [](DirectDebitRun &r) { r.creditor.bic = QStringLiteral("COBADEF"); }, -1,
         QStringLiteral("Auftraggeber-BIC ungültig.") + kNotWritten},
        {"creditor BIC with a blank", [](DirectDebitRun &r) { r.creditor.bic = QStringLiteral("COBADEF "); }, -1,
         QStringLiteral("Auftraggeber-BIC ungültig.") + kNotWritten},
        {"creditor id", [](DirectDebitRun &r) { r.creditor.creditorId = QStringLiteral("DE98 ZZZ09999999999"); }, -1,
         QStringLiteral("Gläubiger-ID „DE98 ZZZ09999999999“ ungültig: Sie beginnt mit dem Ländercode und zwei "
                        "Prüfziffern (zum Beispiel DE98ZZZ09999999999), hat 8 bis 35 Zeichen und enthält keine "
                        "Leerzeichen und Umlaute.") +
             kNotWritten},
        {"no creditor id", [](DirectDebitRun &r) { r.creditor.creditorId.clear(); }, -1,
         QStringLiteral("Keine Gläubiger-ID angegeben.") + kNotWritten},
        {"IBAN before mandate",
         [](DirectDebitRun &r) {
             // The spaced IBAN is refused. The mandate reference is also cleared, but the IBAN is
             // reported, so within one member the IBAN is checked before the mandate.
             r.debits[1].iban = QStringLiteral("DE10 3704 0044 0001 0000 47");
             r.debits[1].mandateReference.clear();
         },
         1, QStringLiteral("IBAN bei Mitglied Nummer 2 ungültig.") + kNotWritten},
        {"first failing member",
         [](DirectDebitRun &r) {
             // Both members are broken and member 1's mandate is reported, so members are checked
             // in list order and the first failure wins.
             r.debits[0].mandateReference.clear();
             r.debits[1].iban.clear();
         },
         0, QStringLiteral("Keine Mandatsreferenz bei Mitglied Nummer 1 angegeben.") + kNotWritten},
        {"no account holder", [](DirectDebitRun &r) { r.debits[1].name.clear(); }, 1,
         QStringLiteral("Kein Kontoinhaber bei Mitglied Nummer 2 angegeben.") + kNotWritten},
        {"member BIC", [](DirectDebitRun &r) { r.debits[1].bic = QStringLiteral("n.v."); }, 1,
         QStringLiteral("BIC bei Mitglied Nummer 2 ungültig.") + kNotWritten},
        {"no class",
         [](DirectDebitRun &r) {
             // Without an amount, the message names the class found in the "Betrag" field. An
             // empty class (next case) gets its own wording.
             r.debits[1].amount.reset();
             r.debits[1].className = QStringLiteral("Gold");
         },
         1,
         QStringLiteral("Kein Beitrag bei Mitglied Nummer 2: Die Beitragsklasse „Gold“ im Feld „Betrag“ gibt es "
                        "nicht.") +
             kNotWritten},
        {"empty class",
         [](DirectDebitRun &r) {
             r.debits[0].amount.reset();
             r.debits[0].className.clear();
         },
         0,
         QStringLiteral("Kein Beitrag bei Mitglied Nummer 1: Im Feld „Betrag“ ist keine Beitragsklasse "
                        "angegeben.") +
             kNotWritten},
        {"zero amount", [](DirectDebitRun &r) { r.debits[1].amount = 0; }, 1,
         QStringLiteral("Der Beitrag bei Mitglied Nummer 2 (Feld „Betrag“: 0,00 €) kann nicht eingezogen "
                        "werden: Er muss mindestens 0,01 € betragen.") +
             kNotWritten},
        {"less than a cent", [](DirectDebitRun &r) { r.debits[1].amount = 49; }, 1, QString()},
        {"negative amount", [](DirectDebitRun &r) { r.debits[1].amount = -125000; }, 1, QString()},
        {"too much", [](DirectDebitRun &r) { r.debits[1].amount = 10000000000000; }, 1,
         QStringLiteral("Der Beitrag bei Mitglied Nummer 2 (Feld „Betrag“: 1.000.000.000,00 €) ist größer als "
                        "999.999.999,99 €.") +
             kNotWritten},
        {"long debtor name", [&](DirectDebitRun &r) { r.debits[1].name = longName; }, 1,
         QStringLiteral("Der Kontoinhaber bei Mitglied Nummer 2 ist zu lang: „%1ss“ hat 71 Zeichen (Umlaute und "
                        "ß umgeschrieben), die Bank nimmt höchstens 70 an.")
                 .arg(QString(69, QLatin1Char('a'))) +
             kNotWritten},
        {"control character in a name", [](DirectDebitRun &r) { r.debits[0].name = QStringLiteral("Anna\tBerg"); }, 0,
         QStringLiteral("Der Kontoinhaber bei Mitglied Nummer 1 enthält ein Steuerzeichen (U+0009), das in der "
                        "SEPA-Datei nicht stehen darf.") +
             kNotWritten},
        {"umlaut in mandate", [](DirectDebitRun &r) { r.debits[1].mandateReference = QStringLiteral("Mandat-Müller"); },
         1,
         QStringLiteral("Die Mandatsreferenz bei Mitglied Nummer 2 enthält das Zeichen „ü“, das in der SEPA-Datei "
                        "nicht erlaubt ist. Erlaubt sind Buchstaben ohne Umlaute, Ziffern, Leerzeichen und "
                        "+ ? / - : ( ) . , '") +
             kNotWritten},
        {"ampersand in mandate", [](DirectDebitRun &r) { r.debits[1].mandateReference = QStringLiteral("A&B"); }, 1,
         QString()},
        {"emoji in mandate", [](DirectDebitRun &r) { r.debits[1].mandateReference = QStringLiteral("M-\U0001F600"); },
         1,
         QStringLiteral("Die Mandatsreferenz bei Mitglied Nummer 2 enthält das Zeichen „\U0001F600“, das in der "
                        "SEPA-Datei nicht erlaubt ist. Erlaubt sind Buchstaben ohne Umlaute, Ziffern, Leerzeichen und "
                        "+ ? / - : ( ) . , '") +
             kNotWritten},
        {"long mandate", [](DirectDebitRun &r) { r.debits[1].mandateReference = QString(36, QLatin1Char('M')); }, 1,
         QStringLiteral("Die Mandatsreferenz bei Mitglied Nummer 2 ist zu lang: 36 Zeichen, die Bank nimmt "
                        "höchstens 35 an.") +
             kNotWritten},
        {"no mandate date", [](DirectDebitRun &r) { r.debits[1].mandateDate = QDate(); }, 1,
         QStringLiteral("Kein Datum der Mandatserteilung bei Mitglied Nummer 2 angegeben.") + kNotWritten},
        {"long remittance", [](DirectDebitRun &r) { r.debits[0].remittance = QString(141, QLatin1Char('x')); }, 0,
         QStringLiteral("Der Verwendungszweck bei Mitglied Nummer 1 ist zu lang: 141 Zeichen, die Bank nimmt "
                        "höchstens 140 an.") +
             kNotWritten},
        {"line break in remittance", [](DirectDebitRun &r) { r.debits[0].remittance = QStringLiteral("a\r\nb"); }, 0,
         QString()},
        {"no collection date", [](DirectDebitRun &r) { r.collectionDate = QDate(); }, -1,
         QStringLiteral("Ausführungsdatum ungültig.") + kNotWritten},
        {"long creditor name", [&](DirectDebitRun &r) { r.creditor.name = longName; }, -1,
         QStringLiteral("Der Auftraggeber-Kontoinhaber ist zu lang: „%1ss“ hat 71 Zeichen (Umlaute und ß "
                        "umgeschrieben), die Bank nimmt höchstens 70 an.")
                 .arg(QString(69, QLatin1Char('a'))) +
             kNotWritten},
        {"no debits", [](DirectDebitRun &r) { r.debits.clear(); }, -1,
         QStringLiteral("Bei keinem Mitglied ist das Merkmal SEPA gesetzt. Eine SEPA-Datei ohne Lastschrift nimmt "
                        "die Bank nicht an.") +
             kNotWritten},
    };
    // Each case starts from a fresh small club, so every change is tested on its own.
    for (const Case &c : cases) {
        DirectDebitRun run = smallClub();
        c.change(run);
        const std::optional<Problem> p = check(run);
        ASSERT_TRUE(p.has_value()) << c.what;
        EXPECT_EQ(p->debit, c.debit) << c.what;
        // Refusals carry error == false. Compare the empty creditor name, where error is true.
        EXPECT_FALSE(p->error) << c.what;
        // Cases without a message (amount 49 rounding to 0 cents, a negative amount, "&" in a
        // mandate, a line break in a remittance) are checked loosely. Through "!=", "Mitglied
        // Nummer 2" must appear for debit 1 and must not appear for debit 0.
        if (!c.message.isEmpty())
            EXPECT_EQ(p->message, c.message) << c.what;
        else
            EXPECT_TRUE(p->message.endsWith(kNotWritten) &&
                        p->message.contains(QStringLiteral("Mitglied Nummer 2")) != (c.debit == 0))
                << c.what << ": " << p->message.toStdString();
    }
}

TEST(Pain008, LimitsThemselvesAreAccepted)
{
    DirectDebitRun run = smallClub();
    // 68 'a' plus "ss" is exactly 70 characters, the accepted limit.
    run.debits[0].name = QString(68, QLatin1Char('a')) + QStringLiteral("ß"); // 70 once written
    // 15 allowed characters including the blank, plus 20, gives 35, the maximum.
    run.debits[0].mandateReference = QStringLiteral("Az09+?/-:().,' ") + QString(20, QLatin1Char('x'));
    // 139 characters plus € gives 140. The € is accepted in a remittance, while mandates allow
    // only the listed set.
    run.debits[0].remittance = QString(139, QLatin1Char('x')) + QStringLiteral("€");
    // 9999999999900 units is 999,999,999.99 EUR, the largest accepted amount.
    run.debits[1].amount = 9999999999900; // 999.999.999,99 EUR
    run.creditor.name = QString(70, QLatin1Char('b'));
    // 7 + 28 = 35 characters, written in lowercase, and still accepted.
    run.creditor.creditorId = QStringLiteral("de51abc") + QString(28, QLatin1Char('1')); // 35
    EXPECT_FALSE(check(run).has_value()) << check(run)->message.toStdString();
}

TEST(Pain008, CreditorIdentifierCheckDigits)
{
    // These include a lowercase form of the first id and a short FR id.
    for (const char *id : {"DE98ZZZ09999999999", "AT61ZZZ01234567890", "FR72ZZZ123456", "de98zzz09999999999"}) {
        DirectDebitRun run = smallClub();
        run.creditor.creditorId = QString::fromLatin1(id);
        EXPECT_FALSE(check(run).has_value()) << id;
    }
    // One changed check digit, one changed body digit, and swapped check digits (61 to 16) each
    // fail with the check-digit message.
    for (const char *id : {"DE97ZZZ09999999999", "DE98ZZZ09999999998", "AT16ZZZ01234567890"}) {
        DirectDebitRun run = smallClub();
        run.creditor.creditorId = QString::fromLatin1(id);
        const std::optional<Problem> p = check(run);
        ASSERT_TRUE(p.has_value()) << id;
        EXPECT_EQ(p->message,
                  QStringLiteral("Gläubiger-ID „%1“ ungültig: Die Prüfziffern passen nicht zur übrigen "
                                 "Gläubiger-ID. Bitte mit der Mitteilung der Bundesbank vergleichen.")
                          .arg(QString::fromLatin1(id)) +
                      kNotWritten);
    }
}

TEST(Pain008, RunValuesSetByTheProgramAreCheckedToo)
{
    // Each lambda breaks one run-level value: an empty message id, an underscore, 36 characters
    // (one over 35), a null creation time, and a lowercase sequence type.
    const std::vector<std::function<void(DirectDebitRun &)>> broken = {
        [](DirectDebitRun &r) { r.messageId.clear(); },
        [](DirectDebitRun &r) { r.paymentInfoId = QStringLiteral("07_12_22"); },
        [](DirectDebitRun &r) { r.messageId = QString(36, QLatin1Char('1')); },
        [](DirectDebitRun &r) { r.created = QDateTime(); },
        [](DirectDebitRun &r) { r.sequenceType = QStringLiteral("frst"); },
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        DirectDebitRun run = smallClub();
        broken[i](run);
        const std::optional<Problem> p = check(run);
        ASSERT_TRUE(p.has_value()) << i;
        // All of them are reported at run level, not against a member.
        EXPECT_EQ(p->debit, -1);
        EXPECT_TRUE(p->message.endsWith(kNotWritten)) << p->message.toStdString();
    }
    DirectDebitRun run = smallClub();
    // smallClub leaves sequenceType at its default, which the expected bytes show as FRST. An
    // uppercase RCUR is accepted and written.
    run.sequenceType = QStringLiteral("RCUR");
    EXPECT_FALSE(check(run).has_value());
    EXPECT_TRUE(write(run).contains("<SeqTp>RCUR</SeqTp>"));
}

TEST(Pain008, EmptyCreditorNameIsAnErrorAfterTheMembers)
{
    DirectDebitRun run = smallClub();
    run.creditor.name.clear();
    std::optional<Problem> p = check(run);
    ASSERT_TRUE(p.has_value());
    // This message has no kNotWritten suffix and sets error, unlike the refusals above.
    EXPECT_EQ(p->message, QStringLiteral("Auftraggeber-Kontoinhaber nicht angeben"));
    EXPECT_TRUE(p->error);
    EXPECT_EQ(p->debit, -1);

    // With a member problem present as well, the member message wins, so the creditor name is
    // checked after all members.
    run.debits[1].iban.clear(); // members are checked first
    EXPECT_EQ(check(run)->message, QStringLiteral("IBAN bei Mitglied Nummer 2 ungültig.") + kNotWritten);
}

TEST(Pain008, BicFormsDifferBetweenTheVersions)
{
    // The older schema wants six letters first; the current one allows digits there.
    DirectDebitRun run = smallClub(Format::V02);
    // A digit in the first position.
    run.debits[0].bic = QStringLiteral("1OBADEFF");
    EXPECT_EQ(check(run)->message, QStringLiteral("BIC bei Mitglied Nummer 1 ungültig.") + kNotWritten);
    run.format = Format::V08;
    EXPECT_FALSE(check(run).has_value());
}

TEST(Pain008, SaveFileWritesAtOnceOrSaysWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = write(smallClub());
    QString error;
    // An empty path is refused and the error is filled in.
    EXPECT_FALSE(saveFile(bytes, QString(), &error));
    EXPECT_EQ(error, QStringLiteral("Keine Zieldatei angegeben.") + kNotWritten);

    // The parent folder does not exist, so the file cannot be opened.
    const QString missingFolder = dir.filePath(QStringLiteral("fehlt/sepa.xml"));
    EXPECT_FALSE(saveFile(bytes, missingFolder, &error));
    // The message names the path with native separators.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Die SEPA-Datei „%1“ kann nicht geschrieben werden: ")
                                     .arg(QDir::toNativeSeparators(missingFolder))))
        << error.toStdString();
    // The test expects the message not to contain "No such".
    EXPECT_FALSE(error.contains(QStringLiteral("No such"))) << error.toStdString();

    const QString path = dir.filePath(QStringLiteral("sepa.xml"));
    // The written bytes read back unchanged.
    ASSERT_TRUE(saveFile(bytes, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// ---- against the schemas ----------------------------------------------------

namespace {

// Gives each schema test its own temporary folder, and skips the test when the schema folder or
// xmllint is missing.
class Schemas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GILDORA_SHARED_DIR is pasted in as a string literal at compile time.
        xsd = QStringLiteral(GILDORA_SHARED_DIR "/xsd");
        // Only the V08 subset file is looked for before deciding whether to skip.
        if (!QFileInfo::exists(xsd + QStringLiteral("/pain.008.001.08_GBIC_5.xsd")))
            GTEST_SKIP() << "schema folder " << xsd.toStdString() << " not found next to the source tree";
        xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty())
            GTEST_SKIP() << "xmllint not installed (package libxml2-utils, scripts/install-deps)";
        // GTEST_SKIP in SetUp ends SetUp and skips the test body, so this assertion runs only when
        // both tools were found.
        ASSERT_TRUE(dir.isValid());
    }

    QStringList schemasOf(Format format) const
    {
        // The first entry is the ISO schema and the second the bank subset. The last test relies
        // on last() being the subset.
        return format == Format::V02
            ? QStringList{QStringLiteral("pain.008.001.02.xsd"), QStringLiteral("pain.008.001.02_GBIC_3.xsd")}
            : QStringList{QStringLiteral("pain.008.001.08.xsd"), QStringLiteral("pain.008.001.08_GBIC_5.xsd")};
    }

    // xmllint's complaint, empty when the file is valid against the schema.
    QString validate(const QByteArray &bytes, const QString &schema)
    {
        // The same file is reused on every call. Truncate drops the tail left by an earlier,
        // longer file.
        const QString path = dir.filePath(QStringLiteral("lauf.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QStringLiteral("cannot write ") + path;
        f.close();
        QProcess p;
        p.start(xmllint,
                {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd + QLatin1Char('/') + schema, path});
        // After 60 seconds the call gives up, and the returned text shows up in the failing
        // EXPECT.
        if (!p.waitForFinished(60000))
            return QStringLiteral("xmllint did not finish");
        // Both a normal exit and exit code 0 are needed. A crash returns stderr like a rejection
        // does.
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return {};
        return QString::fromLocal8Bit(p.readAllStandardError());
    }

    QString xsd;
    QString xmllint;
    QTemporaryDir dir;
};

// A club as the random generator makes it.
class ClubMaker
{
public:
    // The same seed yields the same sequence. Tests build a fresh maker per format, so V02 and V08
    // get the same club.
    explicit ClubMaker(unsigned seed) : m_rng(seed) {}

    DirectDebitRun club(Format format)
    {
        DirectDebitRun run;
        run.format = format;
        // For example, pick returning 7 gives "13-12-26-02:07:00". The payment info id reuses the
        // same string.
        run.messageId = QStringLiteral("13-12-26-02:%1:00").arg(pick(60), 2, 10, QLatin1Char('0'));
        run.paymentInfoId = run.messageId;
        run.created = QDateTime(QDate(2026, 12, 13), QTime(2, 30, 0));
        // The collection date is 20 December 2026 plus 0 to 29 days.
        run.collectionDate = QDate(2026, 12, 20).addDays(pick(30));
        run.ibanOnly = pick(2) == 0;
        run.creditor = {name(), iban(), bic(), QStringLiteral("DE98ZZZ09999999999")};
        // 1 to 40 debits.
        const int n = 1 + pick(40);
        for (int i = 0; i < n; ++i) {
            Debit d;
            // Ids are 1 plus i times a random factor of 1 to 3.
            d.memberId = 1 + i * (1 + pick(3));
            d.name = name();
            d.iban = iban();
            // A BIC is left empty only in IBAN-only runs, and then half the time. Otherwise one of
            // the listed BICs is used.
            d.bic = run.ibanOnly && pick(2) ? QString() : bic();
            // One time in three the amount is 50 to 1000049 units (0.005 to 100.0049 EUR) with
            // fractional cents, and 50 rounds up to the minimum of 0.01. Otherwise it is 1 to 500
            // whole euros.
            d.amount = pick(3) == 0 ? qint64(50 + pick(1000000)) : qint64(1 + pick(500)) * 10000;
            d.className = QStringLiteral("Klasse");
            d.mandateReference = mandate();
            d.mandateDate = QDate(2013, 1, 1).addDays(pick(4000));
            d.remittance = remittance();
            run.debits.push_back(d);
        }
        return run;
    }

    // Uniform over 0 to n-1, so pick(2) is a coin flip.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

private:
    QString name()
    {
        static const char *const parts[] = {
            "Jörg", "Anna", "Ümit",       "Groß",     "Müller & Söhne", "O'Brien", "<Kasse>",       "Straße",
            "Åsa",  "Zoë",  "Weiß-Äbelé", "D'Angelo", "Öztürk",         "Łukasz",  "\"Die Alten\"", "Fußball > Tennis"};
        QString text;
        // One time in five a name has 1 to 12 words, which can exceed 70 characters. Otherwise it
        // has 1 to 3 words.
        const int words = 1 + pick(pick(5) == 0 ? 12 : 3); // now and then far too long
        for (int i = 0; i < words; ++i)
            text += (i ? QStringLiteral(" ") : QString()) + QString::fromUtf8(parts[pick(std::size(parts))]);
        return text;
    }
    QString iban()
    {
        static const qint64 codes[] = {10000000, 37040044, 50010517, 43060967, 76026000};
        // Passes a random account number (1 to 999999999, as decimal text) and one of the listed
        // codes to BerechneIBAN.
        return BerechneIBAN(QString::number(1 + pick(999999999)), codes[pick(std::size(codes))]);
    }
    QString bic()
    {
        static const char *const bics[] = {"COBADEFFXXX", "MARKDEF1100", "INGDDEFFXXX",
                                           "GENODEM1GLS", "DEUTDEDB",    "BYLADEM1001"};
        return QString::fromLatin1(bics[pick(std::size(bics))]);
    }
    QString mandate()
    {
        static const QString allowed = QStringLiteral("ABCXYZabcxyz0123456789+?/-:().,' ");
        QString text;
        // 1 to 35 characters drawn only from the allowed set, so mandates always pass check.
        const int length = 1 + pick(35);
        for (int i = 0; i < length; ++i)
            text += allowed.at(pick(int(allowed.size())));
        return text;
    }
    QString remittance()
    {
        static const char *const texts[] = {"Beitrag 2026", "Beiträge für Müller & Co. <Q4>",
                                            "Mitgliedsbeitrag 'Jugend'", ""};
        QString text = QString::fromUtf8(texts[pick(std::size(texts))]);
        // One time in four the text is padded with ä to exactly 140 characters, the limit.
        // leftJustified pads and never truncates, and every listed text is shorter than 140.
        if (pick(4) == 0)
            text = text.leftJustified(140, QChar(u'ä'));
        return text;
    }

    std::mt19937 m_rng;
};

} // namespace

TEST_F(Schemas, TheSmallClubIsValid)
{
    // Both formats, each against its ISO schema and its bank subset.
    for (Format format : {Format::V02, Format::V08})
        for (const QString &schema : schemasOf(format))
            EXPECT_EQ(validate(write(smallClub(format)), schema), QString()) << schema.toStdString();
}

TEST_F(Schemas, RandomClubsGiveValidFilesWithMatchingCountAndSum)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (Format format : {Format::V02, Format::V08}) {
            ClubMaker maker(seed);
            DirectDebitRun run = maker.club(format);
            // names too long for the bank are refused, member by member
            for (std::optional<Problem> p = check(run); p; p = check(run)) {
                if (p->debit < 0) {
                    // A debit of -1 means the creditor. The length is counted in code points after
                    // transliteration.
                    ASSERT_GT(transliterate(run.creditor.name).toUcs4().size(), 70) << p->message.toStdString();
                    EXPECT_TRUE(p->message.startsWith(QStringLiteral("Der Auftraggeber-Kontoinhaber ist zu lang")))
                        << p->message.toStdString();
                    // Keeps the first 60 characters of the untransliterated name, then the loop
                    // checks again.
                    run.creditor.name = run.creditor.name.left(60);
                    continue;
                }
                // The debit index points into run.debits, while the message names memberId, not
                // the index.
                Debit &d = run.debits[size_t(p->debit)];
                ASSERT_GT(transliterate(d.name).toUcs4().size(), 70) << p->message.toStdString();
                EXPECT_TRUE(p->message.startsWith(
                    QStringLiteral("Der Kontoinhaber bei Mitglied Nummer %1 ist zu lang").arg(d.memberId)))
                    << p->message.toStdString();
                d.name = d.name.left(60);
            }
            const QByteArray bytes = write(run);
            for (const QString &schema : schemasOf(format))
                EXPECT_EQ(validate(bytes, schema), QString()) << "seed " << seed << ", " << schema.toStdString();

            const Parsed p = parse(bytes);
            const QString count = QString::number(run.debits.size());
            const QString root = QStringLiteral("Document/CstmrDrctDbtInitn/");
            // NbOfTxs in the group header and in the payment info both equal the number of debits.
            EXPECT_EQ(p.values[root + QStringLiteral("GrpHdr/NbOfTxs")], QStringList{count});
            EXPECT_EQ(p.values[root + QStringLiteral("PmtInf/NbOfTxs")], QStringList{count});
            const QStringList amounts = p.values[root + QStringLiteral("PmtInf/DrctDbtTxInf/InstdAmt")];
            ASSERT_EQ(amounts.size(), qsizetype(run.debits.size()));
            qint64 sum = 0;
            for (size_t i = 0; i < run.debits.size(); ++i) {
                // Each written amount equals cents() of its debit. The sum is built from the
                // written values.
                EXPECT_EQ(centsOf(amounts[qsizetype(i)]), cents(*run.debits[i].amount));
                sum += centsOf(amounts[qsizetype(i)]);
            }
            // Both control sums must equal the sum of the written amounts.
            EXPECT_EQ(centsOf(p.values[root + QStringLiteral("GrpHdr/CtrlSum")].value(0)), sum);
            EXPECT_EQ(centsOf(p.values[root + QStringLiteral("PmtInf/CtrlSum")].value(0)), sum);
            // Every InstdAmt carries Ccy EUR.
            EXPECT_EQ(p.currencies, QStringList(amounts.size(), QStringLiteral("EUR")));

            QStringList names;
            for (const Debit &d : run.debits)
                names << transliterate(d.name);
            // The file lists the transliterated debtor names in debit order. The reader has
            // already decoded the escapes.
            EXPECT_EQ(p.values[root + QStringLiteral("PmtInf/DrctDbtTxInf/Dbtr/Nm")], names);
        }
    }
}

TEST_F(Schemas, AFileWithoutDebitsIsRefusedByTheBanksSchemaSoTheCheckRefusesIt)
{
    for (Format format : {Format::V02, Format::V08}) {
        DirectDebitRun run = smallClub(format);
        run.debits.clear();
        // check refuses the empty run, but write still produces a file.
        EXPECT_TRUE(check(run).has_value());
        const QByteArray bytes = write(run);
        // That file reports 0 transactions and a control sum of 0.00.
        EXPECT_TRUE(bytes.contains("<NbOfTxs>0</NbOfTxs>"));
        EXPECT_TRUE(bytes.contains("<CtrlSum>0.00</CtrlSum>"));
        // last() is the bank subset schema, which rejects the file. The ISO schema is not tried
        // here.
        EXPECT_NE(validate(bytes, schemasOf(format).last()), QString());
    }
}
