#pragma once

#include "contributions/PaymentPeriods.h"
#include "sepa/Pain008.h"

#include <QDate>
#include <QString>

#include <vector>

class SettingsStore;
class TDataModule1;
class Table;

// The direct-debit run: every member with the SEPA flag, in member-number
// order, charged the amount of his contribution class. The file is written
// (at once or not at all) before any paid period is recorded, so nothing is
// ever booked for money that was not asked of the bank.
namespace SepaRun {

// The member filter of the SEPA window (case-insensitive).
QString memberFilter();

// Settings value of the file format: "pain.008.001.08" (also when missing or
// unknown) or "pain.008.001.02".
Pain008::Format formatFromSetting(const QString &value);
QString formatSetting(Pain008::Format format);

// The club as creditor and the target file, as kept in the settings.
struct CreditorData
{
    QString iban;
    QString kontoinhaber;
    QString glaeubigerId; // settings value "DebtorID"
    QString bic;
    QString verwendungszweck;
    QString zieldatei;
    bool ibanOnly = true;
    Pain008::Format format = Pain008::Format::V08;

    static CreditorData fromSettings(const SettingsStore &settings);
    // Every value is written; false with the store's message at the first failure.
    bool toSettings(SettingsStore &settings, QString *error) const;
};

// "Bei allen Mitgliedern für Jahr ... buchen": the period every collected
// member is recorded as having paid. Texts as the lists show them.
struct Booking
{
    bool enabled = false;
    QString year;
    QString period; // month or quarter; unused for yearly payment
    PaymentPeriods::Mode mode = PaymentPeriods::Monthly;
};

struct Order
{
    CreditorData creditor;
    QDate collectionDate;
    Booking booking;
};

struct Outcome
{
    bool written = false;
    // The completion message, or why nothing was written (line breaks LF CR).
    QString message;
    bool error = false; // an error box rather than information
    int memberId = -1; // the member at fault, -1 when none

    // Set once the checks passed (kept for the accompanying sheet).
    bool checked = false;
    QString messageId;
    int count = 0;
    qint64 sum = 0; // ten-thousandths, as the debits carry it in cents

    int booked = 0; // payment records added
    int alreadyPaid = 0; // collected members who had the period recorded already
};

// The run on the data module's members, classes and payments. A member record
// still being edited is posted first. The class table is read from its file
// when it is not loaded yet.
Outcome run(TDataModule1 &dm, const Order &order);

// The run's description of the file, for the members of the view (used by
// run(); exposed for tests and the benchmark).
Pain008::DirectDebitRun describe(const Table &members, const Table &classes, const Order &order,
                                 std::vector<int> *memberIds);

// Typed text into a field of the member in that row of the table's view,
// through edit and post so the member rules apply. False with a German
// message (or an empty one when a rule refused and said so itself); the
// record is then as it was.
bool editMember(Table &members, int viewRow, const QString &field, const QString &text, QString *error);

} // namespace SepaRun
