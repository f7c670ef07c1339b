/*
 * Builds a donation receipt from the spendenquittung arguments and prints it to a PDF file. The
 * options fill a DonationReceipt::Data. A member number, if given, loads the member table of the
 * default data folder and takes the donor's name and address from that record. Explicit --name,
 * --strasse and --ort are applied afterwards, so they win over the member's values. The club's own
 * data always comes from SettingsStore, and a PrintJob writes the requested copies. Usage errors
 * return 2 before any file is touched; loading, lookup or PDF failures return 1.
 */
#include "cli/ReceiptCommand.h"

#include "cli/DataFolder.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/DonationReceipt.h"
#include "printing/MemberChoice.h"
#include "printing/PrintJob.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const char kUsage[] = "Aufruf: gildora-cli spendenquittung --pdf DATEI --betrag BETRAG [--mitglied NUMMER] "
                      "[--name TEXT] [--strasse TEXT] [--ort TEXT] [--datum TEXT] [--sach BESCHREIBUNG] "
                      "[--exemplare N]\n";

// Writes the problem and then kUsage to err, and returns 2 so that callers can simply return its
// result.
int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli spendenquittung: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int runReceiptCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString pdf;
    // An empty optional means the option was absent, which differs from an empty value: --name ""
    // still overrides the member's name with an empty one.
    std::optional<int> member;
    std::optional<QString> name, street, town, description;
    DonationReceipt::Data d;
    // The donation date defaults to today in German format; --datum replaces it with the text
    // exactly as given, without checking it.
    d.date = GermanDate::format(Clock::current().today());
    d.nonCash = false;
    bool haveAmount = false;
    int copies = 1;
    // Every option takes a value, so any other argument, including a bare word, is rejected. A
    // repeated option overwrites the earlier value.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        static const QStringList withValue = {
            QStringLiteral("--pdf"),   QStringLiteral("--betrag"),  QStringLiteral("--mitglied"),
            QStringLiteral("--name"),  QStringLiteral("--strasse"), QStringLiteral("--ort"),
            QStringLiteral("--datum"), QStringLiteral("--sach"),    QStringLiteral("--exemplare")};
        if (!withValue.contains(a))
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        // The pre-increment consumes the value, so the loop goes on with the next option.
        const QString v = args[++i];
        // ok starts true; only the branches that can fail on a value change it.
        bool ok = true;
        if (a == QLatin1String("--pdf")) {
            // A blank name fails here, and the check at the end of the loop turns that into a
            // usage error. The path is made absolute, so the success message shows the full
            // location.
            ok = !v.trimmed().isEmpty();
            pdf = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--betrag")) {
            // as the booking window takes it: the receipt is for the cash book
            qint64 amount = 0;
            // The parse only validates the text; the parsed number is dropped and the trimmed text
            // is stored as typed, so "1.250,50" appears on the receipt as "1.250,50".
            if (!Money::parseGerman(v.trimmed(), &amount))
                return usage(err, QStringLiteral("„%1“ ist kein Betrag (z. B. 1.250,50)").arg(v));
            d.amount = v.trimmed();
            haveAmount = true;
        } else if (a == QLatin1String("--mitglied")) {
            member = v.toInt(&ok);
        } else if (a == QLatin1String("--name")) {
            name = v;
        } else if (a == QLatin1String("--strasse")) {
            street = v;
        } else if (a == QLatin1String("--ort")) {
            town = v;
        } else if (a == QLatin1String("--datum")) {
            d.date = v;
        } else if (a == QLatin1String("--sach")) {
            description = v;
        } else {
            // Copies must be an integer from 1 to 20; "0", "21" or "x" all end in a usage error.
            copies = v.toInt(&ok);
            ok = ok && copies >= 1 && copies <= 20;
        }
        if (!ok)
            return usage(err, QStringLiteral("ungültiger Wert „%1“ für %2").arg(v, a));
    }
    // Required options are checked after the loop, so the options may come in any order.
    if (pdf.isEmpty())
        return usage(err, QStringLiteral("--pdf DATEI fehlt"));
    if (!haveAmount)
        return usage(err, QStringLiteral("--betrag fehlt"));

    if (member) {
        const QString folder = TDataModule1::defaultDataFolder();
        TDataModule1 dm(folder);
        // Only the member table is loaded; on failure loadDataFolder has already written to err.
        if (!loadDataFolder(dm, folder, {dm.ClientDataSet1}, err))
            return 1;
        const Table &members = *dm.ClientDataSet1;
        // slotOf returns a negative slot when no record has that member number.
        const int slot = MemberChoice::slotOf(members, *member);
        if (slot < 0) {
            err << QStringLiteral("Es gibt kein Mitglied mit der Nummer %1.\n").arg(*member);
            return 1;
        }
        const RecordRef r = members.record(slot);
        const auto text = [&](const char16_t *f) { return r.text(members.fieldIndex(f)).toString(); };
        // First and last name are joined with one space, and postcode and town likewise, for
        // example "12345" and "Ort" give "12345 Ort".
        d.donorName = text(u"Vorname") + QLatin1Char(' ') + text(u"Nachname");
        d.donorStreet = text(u"Strasse");
        d.donorTown = text(u"PLZ") + QLatin1Char(' ') + text(u"Ort");
    }
    if (name)
        d.donorName = *name;
    if (street)
        d.donorStreet = *street;
    if (town)
        d.donorTown = *town;
    // --sach turns the receipt into one for a non-cash donation with that description.
    if (description) {
        d.nonCash = true;
        d.description = *description;
    }

    const SettingsStore settings;
    d.clubName = settings.name();
    d.clubStreet = settings.strasse();
    d.clubTown = settings.ort();
    d.finanzamt = settings.finanzamt();
    d.steuernummer = settings.steuernummer();
    d.bescheiddatum = settings.bescheiddatum();
    d.gueltigAb = settings.gueltigAb();
    d.zweck = settings.zweck();
    d.vorlaeufig = settings.vorlaeufig();
    d.verzicht = settings.verzichtErstattungAufwendungen();
    d.nichtMitgliedsbeitrag = settings.nichtMitgliedsbeitrag();
    // printDate is always today, while d.date is the day of the donation and may come from
    // --datum.
    d.printDate = Clock::current().today();

    PrintJob job;
    DonationReceipt::attach(job, d, copies);
    QString error;
    if (!job.printToPdf(pdf, QStringLiteral("Spendenquittung - Gildora"), &error)) {
        err << error << "\n";
        return 1;
    }
    // donorName is empty here when neither --mitglied nor --name was given.
    out << QStringLiteral("Spendenquittung für %1 (%2 Exemplar(e)) nach „%3“ geschrieben.\n")
               .arg(d.donorName)
               .arg(copies)
               .arg(QDir::toNativeSeparators(pdf));
    return 0;
}
