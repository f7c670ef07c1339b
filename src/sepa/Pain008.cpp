/*
 * Validates a direct-debit run, turns it into the bytes of a pain.008 file, and saves them.
 * check() stops at the first problem it finds, in this order: the creditor's account and
 * identifier, the run's own fields, each debit through debitProblem(), then the creditor's name
 * and the empty run. The helpers above check() test character sets, lengths and check digits.
 * write() expects a run that check() accepted and emits the XML through the Lines builder, which
 * tracks indentation depth. cents() and controlSumCents() round amounts per debit so the written
 * totals equal the sum of the written items, and saveFile() stores the bytes at once or not at
 * all.
 */
#include "sepa/Pain008.h"

#include "core/FileErrors.h"
#include "core/Money.h"
#include "sepa/BankArithmetic.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace Pain008 {

namespace {

// Line breaks in the run's messages are line feed, then carriage return.
const QString kBreak = QStringLiteral("\n\r");
// Appended after a blank line to the refusals built by the problem lambdas and to saveFile()'s
// empty-path message.
const QString kNotWritten = kBreak + kBreak + QStringLiteral("SEPA-Datei kann nicht erstellt werden.");

constexpr int kMaxName = 70; // both German subsets
constexpr int kMaxRemittance = 140; // unstructured remittance text
// Also bounds messageId and paymentInfoId through isIdentification().
constexpr int kMaxId = 35; // mandate reference and other identifications
// debitProblem() refuses any rounded amount above this.
constexpr qint64 kMaxCents = 99999999999; // 999.999.999,99 EUR

const char *const kCrLf = "\r\n";

int codePoints(const QString &text)
{
    // Lengths are counted in code points, not UTF-16 units, so a character outside the Basic
    // Multilingual Plane counts once where QString::size() would count it twice.
    return int(text.toUcs4().size());
}

QString codeName(char32_t c)
{
    // At least four hex digits, upper-cased: 0x1F becomes "U+001F".
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The first character an XML file cannot carry as text (control characters,
// lone surrogates, U+FFFE/U+FFFF).
std::optional<char32_t> unwritable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A well-formed surrogate pair is a legal character, so both halves are skipped. A high
        // surrogate without a following low one falls through and is caught below as a lone
        // surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return fall under u < 0x20 too, so no value checked here may
        // contain a line break.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            return u;
    }
    return std::nullopt;
}

// Letters without umlauts, digits, blank and + ? / - : ( ) . , '
bool isIdCharacter(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
        return true;
    // The c < 0x80 guard keeps char(c) from truncating a non-ASCII code point onto one of the
    // listed punctuation bytes.
    return c < 0x80 && QByteArrayView(" +?/-:().,'").contains(char(c));
}

// The first character not allowed in an identification, if any.
std::optional<char32_t> badIdCharacter(const QString &text)
{
    for (const char32_t c : text.toUcs4())
        if (!isIdCharacter(c))
            return c;
    return std::nullopt;
}

QString describe(char32_t c)
{
    // Invisible characters are named by code point because quoting them would show nothing
    // readable; any other character is shown between German quotation marks.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF))
        return codeName(c);
    return QStringLiteral("„%1“").arg(QString::fromUcs4(&c, 1));
}

bool isIdentification(const QString &text)
{
    // Fails when the text is empty, longer than 35 code points, or contains a character outside
    // isIdCharacter().
    return !text.isEmpty() && codePoints(text) <= kMaxId && !badIdCharacter(text);
}

// The creditor identifier's check digits (positions 3 and 4) cover the
// national part after the three-character business code, then the country.
bool creditorIdCheckDigitsMatch(const QString &id)
{
    // Called only after creditorIdPattern() matched, so the id has at least eight characters. For
    // the example DE98ZZZ09999999999 the string is "09999999999" + "DE" + "00"; the check digits
    // and the three characters after them are left out.
    const QString check = (id.mid(7) + id.left(2)).toUpper() + QStringLiteral("00");
    for (const QChar c : check)
        if (!c.isLetterOrNumber())
            return true; // punctuation in the national part: left to the bank
    const std::optional<int> rest = Modulo97PruefZiffer(check);
    // 98 minus the value Modulo97PruefZiffer() yields, zero-padded to two digits, must equal
    // characters 3 and 4; a value of 5 must meet "93". An empty result fails.
    return rest && QStringLiteral("%1").arg(98 - *rest, 2, 10, QLatin1Char('0')) == id.mid(2, 2);
}

const QRegularExpression &ibanPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}")));
    return re;
}

// The V08 pattern admits digits among the first four characters, which V02 does not; V02 also
// restricts characters 7 and 8 further.
const QRegularExpression &bicPattern(Format format)
{
    static const QRegularExpression v02(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?")));
    static const QRegularExpression v08(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?")));
    return format == Format::V02 ? v02 : v08;
}

const QRegularExpression &creditorIdPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z]{2}[0-9]{2}[A-Za-z0-9+?/\\-:().,']{4,31}")));
    return re;
}

bool ibanWritable(const QString &iban)
{
    return ValidateIBAN(iban) && ibanPattern().match(iban.toUpper()).hasMatch();
}

bool bicWritable(const QString &bic, Format format)
{
    return ValidateBIC(bic) && bicPattern(format).match(bic.toUpper()).hasMatch();
}

std::optional<Problem> nameProblem(const QString &name, const QString &who)
{
    // Measured after transliteration because that is the text write() emits. A 68-character name
    // with two umlauts becomes exactly 70 and passes; with three umlauts it becomes 71 and is
    // refused.
    const QString written = transliterate(name);
    if (const std::optional<char32_t> c = unwritable(written))
        return Problem{-1,
                       QStringLiteral("%1 enthält ein Steuerzeichen (%2), das in der SEPA-Datei nicht stehen darf.")
                           .arg(who, codeName(*c)),
                       false};
    const int length = codePoints(written);
    if (length > kMaxName)
        return Problem{-1,
                       QStringLiteral("%1 ist zu lang: „%2“ hat %3 Zeichen (Umlaute und ß umgeschrieben), "
                                      "die Bank nimmt höchstens %4 an.")
                           .arg(who, written, QString::number(length), QString::number(kMaxName)),
                       false};
    return std::nullopt;
}

std::optional<Problem> debitProblem(const DirectDebitRun &run, const Debit &debit)
{
    const QString id = QString::number(debit.memberId);
    // Every refusal here ends with kNotWritten; check() fills in the debit's index afterwards.
    auto problem = [&](const QString &text) { return Problem{-1, text + kNotWritten, false}; };

    // The order is fixed so the first failing field is reported: account and presence of mandate
    // and holder, then amount, name, mandate details, and finally the remittance.
    if (!ibanWritable(debit.iban))
        return problem(QStringLiteral("IBAN bei Mitglied Nummer %1 ungültig.").arg(id));
    if (debit.mandateReference.isEmpty())
        return problem(QStringLiteral("Keine Mandatsreferenz bei Mitglied Nummer %1 angegeben.").arg(id));
    if (debit.name.isEmpty())
        return problem(QStringLiteral("Kein Kontoinhaber bei Mitglied Nummer %1 angegeben.").arg(id));
    // The BIC is checked only outside IBAN-only runs, because agent() then prints NOTPROVIDED
    // instead of the debtor's BIC.
    if (!run.ibanOnly && !bicWritable(debit.bic, run.format))
        return problem(QStringLiteral("BIC bei Mitglied Nummer %1 ungültig.").arg(id));

    // A missing amount is explained through the class name: an empty name means no class was
    // entered, otherwise the named class gave no amount.
    if (!debit.amount) {
        if (debit.className.isEmpty())
            return problem(QStringLiteral("Kein Beitrag bei Mitglied Nummer %1: Im Feld „Betrag“ ist keine "
                                          "Beitragsklasse angegeben.")
                               .arg(id));
        return problem(QStringLiteral("Kein Beitrag bei Mitglied Nummer %1: Die Beitragsklasse „%2“ im Feld "
                                      "„Betrag“ gibt es nicht.")
                           .arg(id, debit.className));
    }
    const qint64 amount = cents(*debit.amount);
    // Rounding happens first, so the test applies to what the file would carry. 49 ten-thousandths
    // round to 0 cents and are refused; 50 round to 1 cent and pass.
    if (amount < 1)
        return problem(QStringLiteral("Der Beitrag bei Mitglied Nummer %1 (Feld „Betrag“: %2) kann nicht "
                                      "eingezogen werden: Er muss mindestens 0,01 € betragen.")
                           .arg(id, Money::format(*debit.amount)));
    if (amount > kMaxCents)
        return problem(QStringLiteral("Der Beitrag bei Mitglied Nummer %1 (Feld „Betrag“: %2) ist größer als "
                                      "999.999.999,99 €.")
                           .arg(id, Money::format(*debit.amount)));

    // The name message is reused but gets kNotWritten appended, like every other refusal here.
    if (std::optional<Problem> p =
            nameProblem(debit.name, QStringLiteral("Der Kontoinhaber bei Mitglied Nummer %1").arg(id)))
        return problem(p->message);

    const int referenceLength = codePoints(debit.mandateReference);
    if (referenceLength > kMaxId)
        return problem(QStringLiteral("Die Mandatsreferenz bei Mitglied Nummer %1 ist zu lang: %2 Zeichen, "
                                      "die Bank nimmt höchstens %3 an.")
                           .arg(id)
                           .arg(referenceLength)
                           .arg(kMaxId));
    if (const std::optional<char32_t> c = badIdCharacter(debit.mandateReference))
        return problem(QStringLiteral("Die Mandatsreferenz bei Mitglied Nummer %1 enthält das Zeichen %2, das "
                                      "in der SEPA-Datei nicht erlaubt ist. Erlaubt sind Buchstaben ohne "
                                      "Umlaute, Ziffern, Leerzeichen und + ? / - : ( ) . , '")
                           .arg(id, describe(*c)));
    if (!debit.mandateDate.isValid())
        return problem(QStringLiteral("Kein Datum der Mandatserteilung bei Mitglied Nummer %1 angegeben.").arg(id));

    // The remittance is written as typed, without transliteration, so only control characters and
    // the length are checked; XML-special characters are escaped by write().
    if (const std::optional<char32_t> c = unwritable(debit.remittance))
        return problem(QStringLiteral("Der Verwendungszweck bei Mitglied Nummer %1 enthält ein Steuerzeichen "
                                      "(%2), das in der SEPA-Datei nicht stehen darf.")
                           .arg(id, codeName(*c)));
    const int remittanceLength = codePoints(debit.remittance);
    if (remittanceLength > kMaxRemittance)
        return problem(QStringLiteral("Der Verwendungszweck bei Mitglied Nummer %1 ist zu lang: %2 Zeichen, "
                                      "die Bank nimmt höchstens %3 an.")
                           .arg(id)
                           .arg(remittanceLength)
                           .arg(kMaxRemittance));
    return std::nullopt;
}

QByteArray escaped(const QString &text)
{
    // Only &, < and > are replaced. Values land in element content and the sole attribute is a
    // constant, so quotes are left as they are. check() refuses control characters before this
    // runs.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out.toUtf8();
}

QByteArray euros(qint64 centAmount)
{
    const bool negative = centAmount < 0;
    // Negating through centAmount + 1 avoids overflowing qint64 at its minimum. -5 gives v = 5 and
    // "-0.05"; 4250 gives "42.50".
    const quint64 v = negative ? quint64(-(centAmount + 1)) + 1 : quint64(centAmount);
    QByteArray text = QByteArray::number(v / 100) + '.' + QByteArray::number(v % 100).rightJustified(2, '0');
    return negative ? '-' + text : text;
}

// Elements one a line, indented two blanks a level, lines ended by CR LF.
class Lines
{
public:
    // The finished document; write() returns it directly.
    QByteArray bytes;

    // Appends the line as given, with no indentation and no depth change; used for the prolog and
    // the two outermost elements.
    void raw(const QByteArray &line) { bytes += line + kCrLf; }
    void open(const char *tag)
    {
        indent();
        bytes += '<' + QByteArray(tag) + '>' + kCrLf;
        ++m_depth;
    }
    // Every open() must be paired with a close() of the same tag. close() only decrements the
    // depth and does not compare tags.
    void close(const char *tag)
    {
        --m_depth;
        indent();
        bytes += "</" + QByteArray(tag) + '>' + kCrLf;
    }
    // attributes must begin with a blank, as in " Ccy=\"EUR\"", because they are appended right
    // after the tag name. Byte content is written as given, without escaping.
    void leaf(const char *tag, const QByteArray &content, const QByteArray &attributes = {})
    {
        indent();
        bytes += '<' + QByteArray(tag) + attributes + '>' + content + "</" + QByteArray(tag) + '>' + kCrLf;
    }
    // QString content is escaped and UTF-8 encoded before it is written.
    void leaf(const char *tag, const QString &content) { leaf(tag, escaped(content)); }
    // Lets write() start at depth 2 after emitting the two enclosing elements with raw().
    void setDepth(int depth) { m_depth = depth; }

private:
    void indent() { bytes += QByteArray(2 * m_depth, ' '); }
    int m_depth = 0;
};

// IBAN-only runs name no bank, so the agent becomes Othr/Id NOTPROVIDED. Otherwise the BIC goes
// into BIC for V02 or BICFI for V08, upper-cased to match what bicWritable() checked.
void agent(Lines &x, const DirectDebitRun &run, const QString &bic)
{
    x.open("FinInstnId");
    if (run.ibanOnly) {
        x.open("Othr");
        x.leaf("Id", QByteArrayLiteral("NOTPROVIDED"));
        x.close("Othr");
    } else {
        x.leaf(run.format == Format::V02 ? "BIC" : "BICFI", bic.toUpper());
    }
    x.close("FinInstnId");
}

} // namespace

// Works per UTF-16 unit, so only the precomposed forms are replaced; a letter followed by a
// combining diaeresis passes unchanged. The reserve leaves room for a few two-letter replacements.
QString transliterate(const QString &name)
{
    QString out;
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'Ä':
            out += QStringLiteral("Ae");
            break;
        case u'Ö':
            out += QStringLiteral("Oe");
            break;
        case u'Ü':
            out += QStringLiteral("Ue");
            break;
        case u'ä':
            out += QStringLiteral("ae");
            break;
        case u'ö':
            out += QStringLiteral("oe");
            break;
        case u'ü':
            out += QStringLiteral("ue");
            break;
        case u'ß':
            out += QStringLiteral("ss");
            break;
        default:
            out += c;
        }
    }
    return out;
}

qint64 cents(qint64 tenThousandths)
{
    // Adds or subtracts half a cent before integer division: 12349 gives 123, 12350 gives 124, and
    // -12350 gives -124.
    return tenThousandths >= 0 ? (tenThousandths + 50) / 100 : -((-tenThousandths + 50) / 100);
}

qint64 controlSumCents(const DirectDebitRun &run)
{
    qint64 sum = 0;
    for (const Debit &d : run.debits)
        sum += d.amount ? cents(*d.amount) : 0;
    return sum;
}

std::optional<Problem> check(const DirectDebitRun &run)
{
    // Problems here concern the run as a whole (-1) unless debitProblem() supplies one; debit is
    // then the index into run.debits.
    auto problem = [](const QString &text, int debit = -1) { return Problem{debit, text + kNotWritten, false}; };
    const Creditor &c = run.creditor;

    if (!ibanWritable(c.iban))
        return problem(QStringLiteral("Auftraggeber-IBAN ungültig."));
    if (!run.ibanOnly && !bicWritable(c.bic, run.format))
        return problem(QStringLiteral("Auftraggeber-BIC ungültig."));
    if (c.creditorId.isEmpty())
        return problem(QStringLiteral("Keine Gläubiger-ID angegeben."));
    // The creditor id is matched as entered. The check digits are verified only for ids of the
    // right shape.
    if (!creditorIdPattern().match(c.creditorId).hasMatch())
        return problem(QStringLiteral("Gläubiger-ID „%1“ ungültig: Sie beginnt mit dem Ländercode und zwei "
                                      "Prüfziffern (zum Beispiel DE98ZZZ09999999999), hat 8 bis 35 Zeichen und "
                                      "enthält keine Leerzeichen und Umlaute.")
                           .arg(c.creditorId));
    if (!creditorIdCheckDigitsMatch(c.creditorId))
        return problem(QStringLiteral("Gläubiger-ID „%1“ ungültig: Die Prüfziffern passen nicht zur übrigen "
                                      "Gläubiger-ID. Bitte mit der Mitteilung der Bundesbank vergleichen.")
                           .arg(c.creditorId));
    if (!run.collectionDate.isValid())
        return problem(QStringLiteral("Ausführungsdatum ungültig."));
    // Set by the program, not typed: checked all the same, so no file goes out invalid.
    if (!isIdentification(run.messageId) || !isIdentification(run.paymentInfoId) || !run.created.isValid())
        return problem(QStringLiteral("Nachrichtenkennung oder Erstellungszeitpunkt der SEPA-Datei ungültig."));
    static const QStringList sequenceTypes = {QStringLiteral("FRST"), QStringLiteral("RCUR"), QStringLiteral("FNAL"),
                                              QStringLiteral("OOFF")};
    if (!sequenceTypes.contains(run.sequenceType))
        return problem(QStringLiteral("Sequenztyp „%1“ ungültig.").arg(run.sequenceType));

    // Debits are checked in the order of run.debits. The first failing one is reported with its
    // index, which run() maps back to a member ID.
    for (size_t i = 0; i < run.debits.size(); ++i) {
        if (std::optional<Problem> p = debitProblem(run, run.debits[i])) {
            p->debit = int(i);
            return p;
        }
    }

    // The only problem marked as an error, and the only one without the trailing notice.
    if (!ValidateName(c.name))
        return Problem{-1, QStringLiteral("Auftraggeber-Kontoinhaber nicht angeben"), true};
    if (std::optional<Problem> p = nameProblem(c.name, QStringLiteral("Der Auftraggeber-Kontoinhaber")))
        return problem(p->message);

    // Checked last, so a run with no debits still reports creditor problems first.
    if (run.debits.empty())
        return problem(QStringLiteral("Bei keinem Mitglied ist das Merkmal SEPA gesetzt. Eine SEPA-Datei ohne "
                                      "Lastschrift nimmt die Bank nicht an."));
    return std::nullopt;
}

QByteArray write(const DirectDebitRun &run)
{
    // The format picks the namespace, the schema location and the agent's BIC element name; the
    // rest of the layout is shared.
    const bool v02 = run.format == Format::V02;
    const QByteArray ns = v02 ? QByteArrayLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02")
                              : QByteArrayLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.08");
    const QByteArray schemaFile =
        v02 ? QByteArrayLiteral("pain.008.001.02.xsd") : QByteArrayLiteral("pain.008.001.08.xsd");
    // Count and sum are computed once and written both in the group header and in the payment
    // block.
    const QByteArray count = QByteArray::number(qulonglong(run.debits.size()));
    const QByteArray sum = euros(controlSumCents(run));
    const QString creditorName = transliterate(run.creditor.name);

    Lines x;
    // An estimate of 1500 bytes per debit that limits reallocations; it is not a limit on the
    // file.
    x.bytes.reserve(qsizetype(2000 + run.debits.size() * 1500));
    x.raw(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    x.raw("<Document xmlns=\"" + ns +
          "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
          "xsi:schemaLocation=\"" +
          ns + ' ' + schemaFile + "\">");
    x.raw(QByteArrayLiteral("<CstmrDrctDbtInitn>"));
    // Document and CstmrDrctDbtInitn are written raw without indentation, so the depth is set for
    // their children to indent two levels.
    x.setDepth(2);

    x.open("GrpHdr");
    x.leaf("MsgId", run.messageId);
    // Local time without a zone suffix.
    x.leaf("CreDtTm", run.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    x.leaf("NbOfTxs", count);
    x.leaf("CtrlSum", sum);
    x.open("InitgPty");
    x.leaf("Nm", creditorName);
    x.close("InitgPty");
    x.close("GrpHdr");

    x.open("PmtInf");
    x.leaf("PmtInfId", run.paymentInfoId);
    x.leaf("PmtMtd", QByteArrayLiteral("DD"));
    // Both German subsets require the count and sum of the block as well.
    x.leaf("NbOfTxs", count);
    x.leaf("CtrlSum", sum);
    x.open("PmtTpInf");
    x.open("SvcLvl");
    x.leaf("Cd", QByteArrayLiteral("SEPA"));
    x.close("SvcLvl");
    x.open("LclInstrm");
    x.leaf("Cd", QByteArrayLiteral("CORE"));
    x.close("LclInstrm");
    x.leaf("SeqTp", run.sequenceType);
    x.close("PmtTpInf");
    x.leaf("ReqdColltnDt", run.collectionDate.toString(QStringLiteral("yyyy-MM-dd")));
    x.open("Cdtr");
    x.leaf("Nm", creditorName);
    x.close("Cdtr");
    x.open("CdtrAcct");
    x.open("Id");
    x.leaf("IBAN", run.creditor.iban.toUpper());
    x.close("Id");
    x.close("CdtrAcct");
    x.open("CdtrAgt");
    agent(x, run, run.creditor.bic);
    x.close("CdtrAgt");
    x.leaf("ChrgBr", QByteArrayLiteral("SLEV"));

    for (const Debit &d : run.debits) {
        x.open("DrctDbtTxInf");
        x.open("PmtId");
        // No end-to-end reference is kept, so every transaction carries NOTPROVIDED.
        x.leaf("EndToEndId", QByteArrayLiteral("NOTPROVIDED"));
        x.close("PmtId");
        // A missing amount would be written as 0.00; check() refuses such a run, which is why
        // write() needs a checked run.
        x.leaf("InstdAmt", euros(d.amount ? cents(*d.amount) : 0), QByteArrayLiteral(" Ccy=\"EUR\""));
        x.open("DrctDbtTx");
        x.open("MndtRltdInf");
        x.leaf("MndtId", d.mandateReference);
        // The date comes from the Debit; SepaRun's describe() sets it to the run day.
        x.leaf("DtOfSgntr", d.mandateDate.toString(QStringLiteral("yyyy-MM-dd")));
        x.leaf("AmdmntInd", QByteArrayLiteral("false"));
        x.close("MndtRltdInf");
        x.open("CdtrSchmeId");
        x.open("Id");
        x.open("PrvtId");
        x.open("Othr");
        // The creditor identifier is repeated in every transaction, as entered.
        x.leaf("Id", run.creditor.creditorId);
        x.open("SchmeNm");
        x.leaf("Prtry", QByteArrayLiteral("SEPA"));
        x.close("SchmeNm");
        x.close("Othr");
        x.close("PrvtId");
        x.close("Id");
        x.close("CdtrSchmeId");
        x.close("DrctDbtTx");
        x.open("DbtrAgt");
        agent(x, run, d.bic);
        x.close("DbtrAgt");
        x.open("Dbtr");
        // The debtor's name is transliterated here, as nameProblem() measured it; the remittance
        // below is not.
        x.leaf("Nm", transliterate(d.name));
        x.close("Dbtr");
        x.open("DbtrAcct");
        x.open("Id");
        x.leaf("IBAN", d.iban.toUpper());
        x.close("Id");
        x.close("DbtrAcct");
        if (!d.remittance.isEmpty()) {
            x.open("RmtInf");
            x.leaf("Ustrd", d.remittance);
            x.close("RmtInf");
        }
        x.close("DrctDbtTxInf");
    }

    x.close("PmtInf");
    x.raw(QByteArrayLiteral("</CstmrDrctDbtInitn>"));
    x.raw(QByteArrayLiteral("</Document>"));
    return x.bytes;
}

bool saveFile(const QByteArray &bytes, const QString &path, QString *error)
{
    // A path of only blanks counts as empty.
    if (path.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Keine Zieldatei angegeben.") + kNotWritten;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !FileErrors::writeAll(file, bytes) || !file.commit()) {
        // The reason is read before cancelWriting() so it describes the failed open, write or
        // commit.
        const QString reason = FileErrors::reason(file);
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Die SEPA-Datei „%1“ kann nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

} // namespace Pain008
