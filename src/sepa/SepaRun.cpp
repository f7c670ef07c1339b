/*
 * Turns the member and contribution-class tables and the creditor settings into a Pain008 run,
 * checks and writes it, and optionally books the collected contributions as paid. run() is the
 * entry point. It posts any pending member edit, makes sure the tables are loaded, builds the run
 * with describe() and hands it to Pain008::check(). It then writes the file, and only after that
 * books payments in one all-or-nothing pass. describe() returns member IDs in the same order as
 * the debits, so a problem's debit index leads back to a member. CreditorData moves settings in
 * and out as one batch, and editMember() changes a single member field.
 */
#include "sepa/SepaRun.h"

#include "contributions/ContributionPayments.h"
#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace SepaRun {

namespace {

const QString kBreak = QStringLiteral("\n\r");
const QString kNotWritten = kBreak + kBreak + QStringLiteral("SEPA-Datei kann nicht erstellt werden.");

// "42,50": two decimals, decimal comma, no grouping.
QString sumText(qint64 centAmount)
{
    const bool negative = centAmount < 0;
    // Negated through +1 to stay within qint64; 4250 gives "42,50" and -5 gives "-0,05".
    const quint64 v = negative ? quint64(-(centAmount + 1)) + 1 : quint64(centAmount);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(v / 100) + QLatin1Char(',') +
        QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

// The booking period as numbers; a German message when the lists hold none.
bool bookingPeriod(const Booking &b, int *year, int *period, QString *error)
{
    bool ok = false;
    *year = b.year.trimmed().toInt(&ok);
    if (!ok || *year < 1 || *year > 9999) {
        *error = QStringLiteral("Bitte ein Jahr für die Buchung auswählen.");
        return false;
    }
    *period = 0;
    // A yearly booking has no period and leaves it at 0; every other mode needs one.
    if (b.mode == PaymentPeriods::Yearly)
        return true;
    *period = b.period.trimmed().toInt(&ok);
    // Only Monthly allows up to 12; any other non-yearly mode is bounded by 4, as quarters.
    const int last = b.mode == PaymentPeriods::Monthly ? 12 : 4;
    if (!ok || *period < 1 || *period > last) {
        *error = b.mode == PaymentPeriods::Monthly
            ? QStringLiteral("Bitte einen Monat (1 bis 12) für die Buchung auswählen.")
            : QStringLiteral("Bitte ein Quartal (1 bis 4) für die Buchung auswählen.");
        return false;
    }
    return true;
}

} // namespace

QString memberFilter()
{
    // The filter expression describe() passes to RecordView; it selects the members to be debited.
    return QStringLiteral("DTAUS = wahr");
}

Pain008::Format formatFromSetting(const QString &value)
{
    // Anything other than the exact V02 text after trimming, including an empty setting, selects
    // V08.
    return value.trimmed() == QLatin1String("pain.008.001.02") ? Pain008::Format::V02 : Pain008::Format::V08;
}

QString formatSetting(Pain008::Format format)
{
    return format == Pain008::Format::V02 ? QStringLiteral("pain.008.001.02") : QStringLiteral("pain.008.001.08");
}

CreditorData CreditorData::fromSettings(const SettingsStore &s)
{
    CreditorData c;
    c.iban = s.iban();
    c.kontoinhaber = s.kontoinhaber();
    c.glaeubigerId = s.debtorID();
    c.bic = s.bic();
    c.verwendungszweck = s.verwendungszweck();
    c.zieldatei = s.zieldatei();
    c.ibanOnly = s.ibanOnly();
    c.format = formatFromSetting(s.sepaFormat());
    return c;
}

bool CreditorData::toSettings(SettingsStore &s, QString *error) const
{
    // All settings are written in one batch. Only endBatch() reports failure, and error may be
    // null.
    s.beginBatch();
    s.setIban(iban);
    s.setKontoinhaber(kontoinhaber);
    s.setDebtorID(glaeubigerId);
    s.setBic(bic);
    s.setVerwendungszweck(verwendungszweck);
    s.setZieldatei(zieldatei);
    s.setIbanOnly(ibanOnly);
    s.setSepaFormat(formatSetting(format));
    if (!s.endBatch()) {
        if (error)
            *error = s.lastError();
        return false;
    }
    return true;
}

Pain008::DirectDebitRun describe(const Table &members, const Table &classes, const Order &order,
                                 std::vector<int> *memberIds)
{
    Pain008::DirectDebitRun run;
    const CreditorData &c = order.creditor;
    run.format = c.format;
    const QDateTime now = Clock::current().now();
    // Used for both the message and the payment-information identification. The pattern gives 17
    // characters of digits, '-' and ':', within the 35 characters and the set that
    // isIdentification() accepts.
    const QString id = now.toString(QStringLiteral("dd-MM-yy-HH:mm:ss"));
    run.messageId = id;
    run.paymentInfoId = id;
    run.created = now;
    run.collectionDate = order.collectionDate;
    run.ibanOnly = c.ibanOnly;
    run.creditor.name = c.kontoinhaber;
    run.creditor.iban = c.iban;
    run.creditor.bic = c.bic;
    run.creditor.creditorId = c.glaeubigerId;

    // the first class of each name, matched exactly
    QHash<QString, qint64> amounts;
    const int fName = classes.fieldIndex(u"Name");
    const int fBeitrag = classes.fieldIndex(u"Beitrag");
    // If either field is missing the map stays empty, so every debit ends up without an amount and
    // check() reports the first one.
    for (int i = 0; fName >= 0 && fBeitrag >= 0 && i < classes.storedRowCount(); ++i) {
        const RecordRef r = classes.record(classes.storedSlot(i));
        const QString name = r.text(fName).toString();
        if (!amounts.contains(name))
            amounts.insert(name, r.number(fBeitrag));
    }

    RecordView view(members);
    // Members are taken in ID order through the filter. The debit order, and thus the index
    // check() reports, follows this view.
    view.setOrder(QStringLiteral("ID"));
    view.setFilter(memberFilter(), true);
    view.update();
    const int fId = members.fieldIndex(u"ID");
    const int fHolder = members.fieldIndex(u"Kontoinhaber");
    const int fIban = members.fieldIndex(u"IBAN");
    const int fBic = members.fieldIndex(u"BIC");
    const int fMandate = members.fieldIndex(u"Mandatsreferenz");
    const int fClass = members.fieldIndex(u"Betrag");
    const QDate today = now.date();
    run.debits.reserve(size_t(view.count()));
    for (int i = 0; i < view.count(); ++i) {
        const RecordRef r = view.record(i);
        Pain008::Debit d;
        d.memberId = int(r.number(fId));
        d.name = r.text(fHolder).toString();
        d.iban = r.text(fIban).toString();
        d.bic = r.text(fBic).toString();
        d.mandateReference = r.text(fMandate).toString();
        // Every debit gets the run day as its mandate date, not a per-member value.
        d.mandateDate = today;
        d.className = r.text(fClass).toString();
        const auto amount = amounts.constFind(d.className);
        // An empty class name is never looked up, even if a class with an empty name exists.
        if (amount != amounts.constEnd() && !d.className.isEmpty())
            d.amount = *amount;
        d.remittance = c.verwendungszweck;
        // memberIds stays parallel to run.debits, with one entry per pushed debit.
        if (memberIds)
            memberIds->push_back(d.memberId);
        run.debits.push_back(std::move(d));
    }
    return run;
}

Outcome run(TDataModule1 &dm, const Order &order)
{
    Outcome out;
    // Starts as an error so every early return reports one; only the successful path at the end
    // clears it.
    out.error = true;
    Table &members = *dm.ClientDataSet1;
    Table &classes = *dm.DataSetBeitragsklassen;
    Table &payments = *dm.ClientDataBetrag2;

    QString error;
    // A member still being edited is posted first so the run sees its current values.
    if (members.isEditing() && !members.checkBrowseMode(&error)) {
        out.message =
            (error.isEmpty() ? QStringLiteral("Das Mitglied in Bearbeitung kann nicht gespeichert werden.") : error) +
            kNotWritten;
        return out;
    }
    if (!members.isActive() || !payments.isActive()) {
        out.message = QStringLiteral("Die Mitglieder oder die Beitragszahlungen sind nicht geladen.") + kNotWritten;
        return out;
    }
    // The classes are loaded from their file only when the table does not hold it yet and the file
    // exists; if the file is missing, the table is left as it is.
    if (!classes.holdsFile() && QFileInfo::exists(classes.fileName()) && !Datapacket::load(classes, &error)) {
        out.message = error + kNotWritten;
        return out;
    }

    std::vector<int> ids;
    const Pain008::DirectDebitRun debitRun = describe(members, classes, order, &ids);
    if (const std::optional<Pain008::Problem> p = Pain008::check(debitRun)) {
        out.message = p->message;
        out.error = p->error;
        // Bounds-checked before indexing ids. The member ID lets the caller jump to the faulty
        // member.
        if (p->debit >= 0 && size_t(p->debit) < ids.size())
            out.memberId = ids[size_t(p->debit)];
        return out;
    }
    out.checked = true;
    out.messageId = debitRun.messageId;
    out.count = int(debitRun.debits.size());
    // Converted back to ten-thousandths, the unit of Debit::amount; the final message divides by
    // 100 again.
    out.sum = Pain008::controlSumCents(debitRun) * 100;

    int year = 0;
    int period = 0;
    // The booking period is validated before writing, so a bad period produces no file at all.
    if (order.booking.enabled && !bookingPeriod(order.booking, &year, &period, &error)) {
        out.message = error + kNotWritten;
        return out;
    }

    const QString path = order.creditor.zieldatei;
    if (!Pain008::saveFile(Pain008::write(debitRun), path, &error)) {
        out.message = error;
        return out;
    }
    out.written = true;

    if (order.booking.enabled) {
        // all members or none: a half-booked run would be hard to find again
        const TableSnapshot before = payments.snapshot();
        payments.disableControls();
        payments.beginBulkInsert();
        bool failed = false;
        for (const int id : ids) {
            // Members already paid for this period are counted and skipped, not booked twice.
            if (PaymentPeriods::isPaid(payments, id, year, period, order.booking.mode)) {
                ++out.alreadyPaid;
                continue;
            }
            if (!ContributionPayments::recordPayment(payments, id, year, period, order.booking.mode, &error)) {
                failed = true;
                break;
            }
            ++out.booked;
        }
        // The bulk insert is ended before restoring, and controls are re-enabled whether or not
        // the booking failed.
        payments.endBulkInsert();
        if (failed)
            payments.restore(before);
        payments.enableControls();
        if (failed) {
            // A record left in edit by the failed booking is cancelled. Both counters are reset
            // because nothing stays booked.
            if (payments.isEditing())
                payments.cancel();
            out.booked = 0;
            out.alreadyPaid = 0;
            out.message = QStringLiteral("Die SEPA-Datei wurde nach %1 geschrieben, die Beiträge konnten aber nicht "
                                         "als bezahlt gebucht werden: %2%3Es wurde nichts gebucht.")
                              .arg(QDir::toNativeSeparators(path), error, kBreak + kBreak);
            return out;
        }
    }

    out.error = false;
    out.message = QStringLiteral("Sepa-Datei wurde mit ") + QString::number(out.count) +
        QStringLiteral(" Buchungen und einer Summe ") + kBreak + QStringLiteral("von ") + sumText(out.sum / 100) +
        QStringLiteral("€ nach ") + QDir::toNativeSeparators(path) + QStringLiteral(" geschrieben");
    // Skipped members are mentioned only when there are some.
    if (out.alreadyPaid > 0)
        out.message += kBreak + kBreak +
            QStringLiteral("Bei %1 Mitgliedern war der Beitrag für diesen Zeitraum schon als bezahlt "
                           "gebucht; er wurde nicht noch einmal gebucht.")
                .arg(out.alreadyPaid);
    return out;
}

bool editMember(Table &members, int viewRow, const QString &field, const QString &text, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const int f = members.fieldIndex(field);
    // viewRow is checked against recordCount(), the row range of the current view.
    if (f < 0 || viewRow < 0 || viewRow >= members.recordCount())
        return fail(QStringLiteral("Dieses Feld kann hier nicht geändert werden."));
    const FieldDef &def = members.fields()[size_t(f)];
    // The limit compares UTF-16 units with the field's declared size; a size of 0 means no limit
    // is checked.
    if (def.type == FieldType::String && def.size > 0 && text.size() > def.size)
        return fail(QStringLiteral("Der Text ist zu lang: Im Feld „%1“ sind höchstens %2 Zeichen möglich.")
                        .arg(field)
                        .arg(def.size));
    // Moving to another row first posts or refuses any pending edit; if that fails,
    // checkBrowseMode() has already filled error.
    if (members.recNo() != viewRow) {
        if (!members.checkBrowseMode(error))
            return false;
        members.moveTo(viewRow);
    }
    if (!members.edit())
        return fail(QStringLiteral("Das Mitglied kann gerade nicht bearbeitet werden."));
    // Empty text stores a null value rather than an empty string. A rejected value cancels the
    // edit, so the record keeps its old contents.
    if (!members.setValue(f, text.isEmpty() ? Value() : Value::text(text))) {
        members.cancel();
        return fail(QStringLiteral("„%1“ ist kein gültiger Wert für das Feld „%2“.").arg(text, field));
    }
    QString postError;
    // A failed post is cancelled too, and the table's own message is returned.
    if (!members.post(&postError)) {
        members.cancel();
        return fail(postError);
    }
    return true;
}

} // namespace SepaRun
