/*
 * Runs the print subcommand, writing the member list or labels as a PDF. It parses the options,
 * rejecting those that belong only to the other kind, and turns --felder into ticked list columns
 * or label field flags. It then loads the members (and the fee classes for the list), attaches
 * MemberRules with silent prompts, and builds a filtered RecordView. A MemberList::Print or Labels
 * is attached to a PrintJob to draw it. Both branches wrap the draw handler to count pages; a
 * missing print font only produces a warning.
 */
#include "cli/PrintCommand.h"
#include "cli/DataFolder.h"

#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "printing/Labels.h"
#include "printing/MemberList.h"
#include "printing/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <optional>

namespace {

// Reading members asks nothing; the rules only need someone to ask.
class SilentPrompts : public Prompts
{
public:
    void information(const QString &) override {}
    void error(const QString &) override {}
    // Every confirmation is refused and every question cancelled, so no rule waits for an answer.
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folder(const QString &, const QString &) override { return {}; }
    bool openWithDesktop(const QString &) override { return false; }
};

const char kUsage[] = "Aufruf: gildora-cli druck mitgliederliste|etiketten --pdf DATEI [--felder ID,Vorname,...] "
                      "[--titel TEXT] [--filter AUSDRUCK] [--zeilen N --spalten N] [--quer]\n";

int usage(QTextStream &err, const QString &problem)
{
    // Exit status 2 marks a usage error; load, filter and print failures return 1.
    err << "gildora-cli druck: " << problem << "\n" << kUsage;
    return 2;
}

// The order matters: the index a name is found at picks the label flag at the same position in
// runPrintCommand's flags array.
const QStringList &labelFieldNames()
{
    static const QStringList names = {QStringLiteral("ID"),       QStringLiteral("Anrede"),  QStringLiteral("Vorname"),
                                      QStringLiteral("Nachname"), QStringLiteral("Strasse"), QStringLiteral("Land"),
                                      QStringLiteral("PLZ"),      QStringLiteral("Ort")};
    return names;
}

} // namespace

int runPrintCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty())
        return usage(err, QStringLiteral("was soll gedruckt werden: mitgliederliste oder etiketten?"));
    const QString kind = args.first();
    const bool list = kind == QLatin1String("mitgliederliste");
    if (!list && kind != QLatin1String("etiketten"))
        return usage(err, QStringLiteral("unbekannter Druck „%1“ (mitgliederliste oder etiketten)").arg(kind));

    QString pdf, filter;
    std::optional<QString> title;
    std::optional<QStringList> fields;
    std::optional<int> rows, columns;
    bool landscape = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--quer")) {
            // Labels are portrait only, so --quer is rejected for them.
            if (!list)
                return usage(
                    err,
                    QStringLiteral("Etiketten werden nur im Hochformat gedruckt (--quer nur für die Mitgliederliste)"));
            landscape = true;
            continue;
        }
        const bool known = a == QLatin1String("--pdf") || a == QLatin1String("--felder") ||
            a == QLatin1String("--titel") || a == QLatin1String("--filter") || a == QLatin1String("--zeilen") ||
            a == QLatin1String("--spalten");
        if (!known)
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        const QString v = args[++i];
        if (a == QLatin1String("--pdf")) {
            if (v.trimmed().isEmpty())
                return usage(err, QStringLiteral("--pdf braucht einen Dateinamen"));
            pdf = QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--felder")) {
            fields = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--titel")) {
            // A title is only meaningful for the member list.
            if (!list)
                return usage(err, QStringLiteral("--titel gilt nur für die Mitgliederliste"));
            title = v;
        } else if (a == QLatin1String("--filter")) {
            filter = v;
        } else {
            // The remaining options are --zeilen and --spalten, for labels only: 1 to 20 rows and
            // 1 to 3 columns. "--spalten 4" is a usage error.
            if (list)
                return usage(err, QStringLiteral("%1 gilt nur für Etiketten").arg(a));
            bool ok = false;
            const int n = v.toInt(&ok);
            const bool isRows = a == QLatin1String("--zeilen");
            const int most = isRows ? 20 : 3;
            if (!ok || n < 1 || n > most)
                return usage(err,
                             QStringLiteral("%1 ist eine ganze Zahl von 1 bis %2, nicht „%3“").arg(a).arg(most).arg(v));
            (isRows ? rows : columns) = n;
        }
    }
    if (pdf.isEmpty())
        return usage(err, QStringLiteral("--pdf DATEI fehlt"));

    // Every list column starts unticked; only --felder or the stored mask tick any.
    std::array<bool, MemberList::kColumns> ticked{};
    Labels::Fields labelFields;
    SettingsStore settings;
    if (fields) {
        const QStringList &known = list ? MemberColumns::fields() : labelFieldNames();
        // With --felder, every label flag is cleared first so that only the named fields print.
        // Without it, labelFields keeps its defaults.
        if (!list)
            labelFields = Labels::Fields{false, false, false, false, false, false, false, false};
        for (const QString &f : *fields) {
            int c = -1;
            for (int k = 0; k < known.size(); ++k) {
                if (known.at(k).compare(f.trimmed(), Qt::CaseInsensitive) == 0)
                    c = k;
            }
            // The DTAUS column can never be chosen for the list. The negative lookahead drops
            // exactly "DTAUS" from the names offered in the message and leaves every other name.
            if (c < 0 || (list && c == MemberList::kDtausColumn))
                return usage(
                    err,
                    QStringLiteral("unbekanntes Feld „%1“; möglich: %2")
                        .arg(f.trimmed(),
                             known.filter(QRegularExpression(QStringLiteral("^(?!DTAUS$)"))).join(QLatin1Char(','))));
            if (list) {
                ticked[size_t(c)] = true;
            } else {
                bool *flags[] = {&labelFields.id,      &labelFields.anrede, &labelFields.vorname, &labelFields.nachname,
                                 &labelFields.strasse, &labelFields.land,   &labelFields.plz,     &labelFields.ort};
                *flags[c] = true;
            }
        }
    } else if (list) {
        // as the print dialog ticks them: the columns visible in the main window
        const qint32 mask = settings.spaltenMitglieder();
        // Without --felder the list ticks the columns visible in the stored mask, except DTAUS.
        for (int c = 0; c < MemberList::kColumns; ++c)
            ticked[size_t(c)] = c != MemberList::kDtausColumn && MemberColumns::visible(mask, c);
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1}, err))
        return 1;
    QString error;
    Table &classes = *dm.DataSetBeitragsklassen;
    // The classes are only loaded for the list. A missing file is allowed, but an unreadable one
    // stops the print.
    if (list && QFileInfo::exists(classes.fileName()) && !Datapacket::load(classes, &error)) {
        err << error << "\n";
        return 1;
    }
    SilentPrompts prompts;
    MemberRules rules(dm, settings, prompts); // anniversaries and the paid column
    rules.attach();

    RecordView selection(*dm.ClientDataSet1);
    selection.setOrder(dm.ClientDataSet1->indexFieldNames());
    // An empty filter is still passed through setFilter, and the view is updated before either
    // printer reads it.
    if (!selection.setFilter(filter, true, &error)) {
        err << "Der Filter kann nicht verwendet werden: " << error << "\n";
        return 1;
    }
    selection.update();

    QString fontProblem;
    // A font problem is reported but does not stop printing.
    if (!PrintFonts::check(&fontProblem))
        err << "Warnung: " << fontProblem << "\n";

    PrintJob job;
    int pages = 0;
    if (list) {
        MemberColumns columns;
        columns.setLabels({settings.s(1), settings.s(2), settings.s(3), settings.s(4)});
        MemberList::Source source;
        source.members = dm.ClientDataSet1;
        source.selection = &selection;
        source.classes = &classes;
        source.titles = columns.titles();
        source.ticked = ticked;
        // Without --titel the stored list title is used; it also becomes the PDF's document title.
        source.title = title ? *title : settings.titelMitgliederDruck();
        MemberList::Print print(source);
        job.setOrientation(landscape ? PrintJob::Orientation::Landscape : PrintJob::Orientation::Portrait);
        print.attach(job);
        // laid out once, on the first page; the others reuse it
        job.onInitDraw = [&](Canvas &) {};
        auto draw = job.onDraw;
        job.onDraw = [&](int page, Canvas &canvas) {
            draw(page, canvas);
            // Clearing the layout request after each page makes the following pages reuse the
            // layout from the first.
            print.clearLayoutRequest();
            pages = page;
        };
        if (!job.printToPdf(pdf, source.title, &error)) {
            err << error << "\n";
            return 1;
        }
    } else {
        Labels::Source source;
        source.members = dm.ClientDataSet1;
        source.selection = &selection;
        source.fields = labelFields;
        // the label window's settings; 0 (or nothing stored) means 6 rows and 2 columns
        source.rows = rows ? *rows : (settings.zeilenEtiketten() > 0 ? settings.zeilenEtiketten() : 6);
        source.columns = columns ? *columns : (settings.spaltenEtiketten() > 0 ? settings.spaltenEtiketten() : 2);
        // The clamps apply the option ranges to stored values too: 25 stored rows become 20.
        source.rows = std::clamp(source.rows, 1, 20);
        source.columns = std::clamp(source.columns, 1, 3);
        Labels::attach(job, source);
        const auto draw = job.onDraw;
        job.onDraw = [&](int page, Canvas &canvas) {
            draw(page, canvas);
            pages = page;
        };
        if (!job.printToPdf(pdf, QStringLiteral("Etikettendruck"), &error)) {
            err << error << "\n";
            return 1;
        }
    }
    // The count is the filtered members, for labels as well as the list, and not the number of
    // labels per page.
    out << QStringLiteral("%1 Mitglieder auf %2 Seite(n) nach „%3“ geschrieben.\n")
               .arg(selection.count())
               .arg(pages)
               .arg(QDir::toNativeSeparators(pdf));
    return 0;
}
