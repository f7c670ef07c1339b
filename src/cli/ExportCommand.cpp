/*
 * Runs the export subcommand. It parses the arguments into ExportChoices plus optional overrides,
 * rejects option combinations the chosen format does not allow, and works out which fields to
 * write. It then loads the data folder, attaches MemberRules, and builds a sorted and filtered
 * RecordView over the members or bookings table. Everything goes to ExportRun::write. Usage
 * problems return 2 before the data folder is opened; load, sort, filter and write failures return
 * 1.
 */
#include "cli/ExportCommand.h"

#include "cli/DataFolder.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "exchange/ExportChoices.h"
#include "exchange/ExportFields.h"
#include "exchange/ExportRun.h"
#include "members/MemberRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Reading members asks nothing; the rules only need someone to ask.
class SilentPrompts : public Prompts
{
public:
    void information(const QString &) override {}
    void error(const QString &) override {}
    // Every confirmation is refused and every question cancelled, so a rule that would ask
    // declines instead of blocking.
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    bool openWithDesktop(const QString &) override { return false; }
};

// Printed after the problem line by each usage error, so the caller sees the accepted syntax.
const char kUsage[] =
    "Aufruf: gildora-cli export mitglieder|buchungen --format csv|txt|html|xls --ziel DATEI\n"
    "        [--felder ID,Vorname,...] [--trenner tab|semikolon|komma]\n"
    "        [--kennzeichner doppelt|einfach|keins] [--ohne-titel] [--filter AUSDRUCK] [--order FELDER]\n";

// Exit status 2 marks a usage error, which sets it apart from the 1 returned when loading or
// writing fails.
int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli export: " << problem << "\n" << kUsage;
    return 2;
}

// Case-insensitive, so option values such as "TAB" or "Semikolon" match "tab" and "semikolon".
bool matches(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The first argument is always the kind of data; options are only read after it.
    if (args.isEmpty())
        return usage(err, QStringLiteral("was soll exportiert werden: mitglieder oder buchungen?"));
    const QString kind = args.first();
    const bool members = kind == QLatin1String("mitglieder");
    if (!members && kind != QLatin1String("buchungen"))
        return usage(err, QStringLiteral("unbekannte Daten „%1“ (mitglieder oder buchungen)").arg(kind));

    ExportChoices choices;
    // The optionals tell "not given" apart from any default. The later checks need this to know
    // whether the user asked for a separator, qualifier, field list or order.
    std::optional<ExportChoices::Format> format;
    std::optional<ExportChoices::Separator> separator;
    std::optional<ExportChoices::Qualifier> qualifier;
    std::optional<QStringList> fields;
    std::optional<QString> order;
    QString target, filter;
    // Starts at 1 because args[0] is the kind. Each valued option consumes the following argument
    // through ++i.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--ohne-titel")) {
            choices.titleLine = false;
            continue;
        }
        const bool known = a == QLatin1String("--format") || a == QLatin1String("--ziel") ||
            a == QLatin1String("--felder") || a == QLatin1String("--trenner") || a == QLatin1String("--kennzeichner") ||
            a == QLatin1String("--filter") || a == QLatin1String("--order");
        if (!known)
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        // A valued option given as the last argument has nothing to consume, so this is a usage
        // error rather than an out-of-range read.
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        const QString v = args[++i];
        if (a == QLatin1String("--format")) {
            // Compares the value case-insensitively against each format's command-line name; "XLS"
            // selects Excel.
            for (auto f : {ExportChoices::Format::Csv, ExportChoices::Format::Txt, ExportChoices::Format::Html,
                           ExportChoices::Format::Excel}) {
                if (v.compare(ExportChoices::cliName(f), Qt::CaseInsensitive) == 0)
                    format = f;
            }
            if (!format)
                return usage(err, QStringLiteral("unbekanntes Format „%1“ (csv, txt, html oder xls)").arg(v));
        } else if (a == QLatin1String("--ziel")) {
            if (v.trimmed().isEmpty())
                return usage(err, QStringLiteral("--ziel braucht einen Dateinamen"));
            // Made absolute against the current directory, so the final message shows the full
            // path.
            target = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--felder")) {
            // Empty items are dropped, so "ID,,Vorname" names two fields. Each name is trimmed
            // only later, when it is matched.
            fields = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--trenner")) {
            if (matches(v, "tab"))
                separator = ExportChoices::Separator::Tabulator;
            else if (matches(v, "semikolon"))
                separator = ExportChoices::Separator::Semikolon;
            else if (matches(v, "komma"))
                separator = ExportChoices::Separator::Komma;
            else
                return usage(err, QStringLiteral("unbekannter Trenner „%1“ (tab, semikolon oder komma)").arg(v));
        } else if (a == QLatin1String("--kennzeichner")) {
            if (matches(v, "doppelt"))
                qualifier = ExportChoices::Qualifier::Doppelt;
            else if (matches(v, "einfach"))
                qualifier = ExportChoices::Qualifier::Einfach;
            else if (matches(v, "keins"))
                qualifier = ExportChoices::Qualifier::Keine;
            else
                return usage(err, QStringLiteral("unbekannter Kennzeichner „%1“ (doppelt, einfach oder keins)").arg(v));
        } else if (a == QLatin1String("--filter")) {
            filter = v;
        } else {
            // The only known option left after the branches above is --order.
            order = v;
        }
    }
    if (!format)
        return usage(err, QStringLiteral("--format fehlt (csv, txt, html oder xls)"));
    if (target.isEmpty())
        return usage(err, QStringLiteral("--ziel DATEI fehlt"));
    choices.setFormat(*format);
    // Separator and qualifier are only accepted for txt. Csv keeps comma and double quotes
    // whatever is asked for.
    if ((separator || qualifier) && *format != ExportChoices::Format::Txt)
        return usage(err,
                     QStringLiteral("--trenner und --kennzeichner gelten nur für --format txt "
                                    "(csv heißt immer Komma und doppelte Anführungszeichen)"));
    if (separator)
        choices.setSeparator(*separator);
    if (qualifier)
        choices.setQualifier(*qualifier);
    // Asking xls for a field list or for no title line is a usage error, because xls writes every
    // field with its name.
    if (*format == ExportChoices::Format::Excel && (fields || !choices.titleLine))
        return usage(err,
                     QStringLiteral("xls enthält immer alle Felder mit ihren Namen in der ersten Zeile "
                                    "(--felder und --ohne-titel gelten dort nicht)"));

    SettingsStore settings;
    MemberColumns columns;
    // The four user-named member columns take their labels from settings s(1) to s(4) before the
    // offered member fields are built from them.
    columns.setLabels({settings.s(1), settings.s(2), settings.s(3), settings.s(4)});
    const std::vector<ExportField> offered = members ? ExportFields::members(columns) : ExportFields::bookings();
    std::vector<ExportField> chosen;
    if (fields) {
        for (const QString &name : *fields) {
            // Names are matched case-insensitively after trimming. The chosen fields follow the
            // order of --felder, and a name given twice is exported twice.
            auto it = std::find_if(offered.begin(), offered.end(), [&](const ExportField &f) {
                return f.field.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (it == offered.end()) {
                // On an unknown name the message lists every offered field, joined by commas.
                QStringList known;
                for (const ExportField &f : offered)
                    known << f.field;
                return usage(err,
                             QStringLiteral("unbekanntes Feld „%1“; möglich: %2")
                                 .arg(name.trimmed(), known.join(QLatin1Char(','))));
            }
            chosen.push_back(*it);
        }
    } else if (members) {
        // as the export window ticks them: the columns the main window shows
        const qint32 mask = settings.spaltenMitglieder();
        for (int i = 0; i < int(offered.size()); ++i) {
            if (MemberColumns::visible(mask, ExportFields::memberColumn(i)))
                chosen.push_back(offered[size_t(i)]);
        }
    } else {
        // Bookings without --felder export every offered field in the offered order.
        chosen = offered;
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    Table &table = members ? *dm.ClientDataSet1 : *dm.ClientDataSet5;
    // Only the table being exported has to load; the other tables may fail without stopping the
    // export.
    if (!loadDataFolder(dm, folder, {&table}, err))
        return 1;
    SilentPrompts prompts;
    MemberRules rules(dm, settings, prompts); // anniversaries and the paid column
    rules.attach();

    RecordView view(table);
    QString error;
    // Without --order the view sorts by the table's own index fields.
    if (!view.setOrder(order ? *order : table.indexFieldNames(), &error)) {
        err << "Die Sortierung kann nicht verwendet werden: " << error << "\n";
        return 1;
    }
    if (!view.setFilter(filter, true, &error)) {
        err << "Der Filter kann nicht verwendet werden: " << error << "\n";
        return 1;
    }
    // Applies order and filter, so both the written file and the count below see the same records.
    view.update();
    if (!ExportRun::write(target, table, view, chosen, choices, &error)) {
        err << error << "\n";
        return 1;
    }
    // The count comes from the filtered view. One record gives "Mitglied" or "Buchung"; zero or
    // more than one gives the plural.
    const int n = view.count();
    const QString what = members ? (n == 1 ? QStringLiteral("Mitglied") : QStringLiteral("Mitglieder"))
                                 : (n == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen"));
    out << n << " " << what << " nach „" << QDir::toNativeSeparators(target) << "“ exportiert.\n";
    return 0;
}
