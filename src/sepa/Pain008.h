#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The SEPA core direct-debit file (ISO 20022 pain.008) for the bank, written
// from a description of the run. check() refuses whatever the bank's schemas
// (the ISO schema and the German banks' subset) would not accept, so every
// file write() produces for a run that passes is valid against both.
namespace Pain008 {

enum class Format {
    V02, // pain.008.001.02
    V08, // pain.008.001.08, the German banks' current subset
};

struct Creditor
{
    QString name; // account holder, written transliterated
    QString iban;
    QString bic; // unused in IBAN-only runs
    QString creditorId;
};

struct Debit
{
    int memberId = 0;
    QString name; // the debtor's account holder, written transliterated
    QString iban;
    QString bic; // unused in IBAN-only runs
    std::optional<qint64> amount; // ten-thousandths; none when the member's class has no amount
    QString className; // the member's "Betrag", named when there is no amount
    QString mandateReference;
    QDate mandateDate;
    QString remittance; // written as typed; no element when empty
};

struct DirectDebitRun
{
    Format format = Format::V08;
    QString messageId;
    QString paymentInfoId;
    QDateTime created;
    QDate collectionDate;
    QString sequenceType = QStringLiteral("FRST");
    bool ibanOnly = true;
    Creditor creditor;
    std::vector<Debit> debits;
};

struct Problem
{
    int debit = -1; // index of the debit at fault, -1 for the creditor or the run as a whole
    QString message;
    bool error = false; // shown as an error rather than as information
};

// Ä -> Ae, Ö -> Oe, Ü -> Ue, ä -> ae, ö -> oe, ü -> ue, ß -> ss; nothing else.
QString transliterate(const QString &name);

// The amount in whole cents, rounded half away from zero: what the file carries.
qint64 cents(qint64 tenThousandths);
// Sum in cents of the debits' amounts as written (missing amounts count 0).
qint64 controlSumCents(const DirectDebitRun &run);

// The first thing that keeps the run from being written validly, in the order
// the treasurer would fix them: the creditor's account, then member by
// member, then the creditor's name and the run as a whole.
std::optional<Problem> check(const DirectDebitRun &run);

// The file's bytes (UTF-8, CR LF). Only meaningful for a run check() accepts.
QByteArray write(const DirectDebitRun &run);

// Writes the bytes to the path at once or not at all; a German message when
// the path is empty or cannot be written.
bool saveFile(const QByteArray &bytes, const QString &path, QString *error);

} // namespace Pain008
