/*
 * Runs the SEPA direct-debit export from the command line. It loads the member and payment tables
 * of the default data folder and builds a SepaRun::Order from the creditor data stored in the
 * settings. Format, target file and collection date from the options override the stored values.
 * With --buchen the run also marks the period as paid, and afterwards the payment table is saved.
 * Messages from SepaRun are converted for a terminal. Exit 2 means a usage error, 1 means loading,
 * refusal, run or save failed, and 0 means the file was written and any bookings were saved.
 */
#include "cli/SepaCommand.h"
#include "cli/DataFolder.h"

#include "core/Clock.h"
#include "core/Datapacket.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "sepa/SepaRun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

// A terminal wants plain line feeds, not the message boxes' LF CR.
QString terminalText(QString text)
{
    // Only "\n\r" pairs are turned into "\n"; a lone "\r" is left as it is.
    return text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli sepa: " << problem << "\n"
        << "Aufruf: gildora-cli sepa [--format 02|08] [--ziel DATEI] [--datum JJJJ-MM-TT] "
           "[--buchen JAHR[/MONAT-ODER-QUARTAL]]\n";
    return 2;
}

} // namespace

int runSepaCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // An unset optional keeps the value stored in the settings.
    std::optional<Pain008::Format> format;
    std::optional<QString> target;
    QDate date = Clock::current().today();
    std::optional<QString> booking;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Every option takes a value, so unknown words, including a bare file name, are usage
        // errors.
        const bool known = a == QLatin1String("--format") || a == QLatin1String("--ziel") ||
            a == QLatin1String("--datum") || a == QLatin1String("--buchen");
        if (!known)
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        const QString v = args[++i];
        if (a == QLatin1String("--format")) {
            if (v == QLatin1String("02") || v == QLatin1String("pain.008.001.02"))
                format = Pain008::Format::V02;
            else if (v == QLatin1String("08") || v == QLatin1String("pain.008.001.08"))
                format = Pain008::Format::V08;
            else
                return usage(err, QStringLiteral("--format ist 02 oder 08, nicht „%1“").arg(v));
        } else if (a == QLatin1String("--ziel")) {
            if (v.trimmed().isEmpty())
                return usage(err, QStringLiteral("--ziel braucht einen Dateinamen"));
            target = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--datum")) {
            // The format is strict: "2023-2-1" does not parse and is rejected.
            date = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid())
                return usage(err, QStringLiteral("--datum „%1“ ist kein Datum der Form JJJJ-MM-TT").arg(v));
        } else {
            // A year of 1 to 4 digits, optionally followed by a slash and 1 or 2 digits. "2023/2"
            // and "2023" pass, "2023/" fails. Whether the number after the slash is a month or a
            // quarter is decided later by the stored payment period.
            static const QRegularExpression form(QStringLiteral("^[0-9]{1,4}(/[0-9]{1,2})?$"));
            if (!form.match(v).hasMatch())
                return usage(err, QStringLiteral("--buchen „%1“ ist nicht JAHR oder JAHR/MONAT-ODER-QUARTAL").arg(v));
            booking = v;
        }
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    // the run needs the members and the payments; an unreadable booking file does not stop it
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1, dm.ClientDataBetrag2}, err))
        return 1;
    QString error;

    SettingsStore settings;
    SepaRun::Order order;
    order.creditor = SepaRun::CreditorData::fromSettings(settings);
    if (format)
        order.creditor.format = *format;
    if (target)
        order.creditor.zieldatei = *target;
    order.collectionDate = date;
    if (booking) {
        order.booking.enabled = true;
        // The mode comes from the stored payment period setting, not from the argument.
        order.booking.mode = PaymentPeriods::modeFromSetting(settings.zahlungszeitraum());
        const QStringList parts = booking->split(QLatin1Char('/'));
        // value() gives an empty string for a missing part, so "2023" yields the year "2023" and
        // an empty period.
        order.booking.year = parts.value(0);
        order.booking.period = parts.value(1);
        // This check needs the setting, so it comes after the data is loaded and returns 1 rather
        // than the usage code 2.
        if (order.booking.mode == PaymentPeriods::Yearly && parts.size() > 1) {
            err << "Der Zahlungszeitraum ist jährlich: bitte nur das Jahr angeben (--buchen JAHR).\n";
            return 1;
        }
    }

    const SepaRun::Outcome outcome = SepaRun::run(dm, order);
    // Success needs both a written file and no error flag; otherwise SepaRun's message explains
    // why.
    if (!outcome.written || outcome.error) {
        err << terminalText(outcome.message) << "\n";
        return 1;
    }
    // The payment table is saved only when the run booked something. If the save fails, the SEPA
    // file is already on disk, and the message says so.
    if (outcome.booked > 0 && !Datapacket::save(*dm.ClientDataBetrag2, &error)) {
        err << "Die SEPA-Datei wurde geschrieben, die Beitragszahlungen konnten aber nicht gespeichert werden: "
            << error << "\n";
        return 1;
    }
    out << terminalText(outcome.message) << "\n";
    return 0;
}
