/*
 * Runs the form-letter subcommand. It reads the RTF letter into a QTextDocument, loads the members
 * and, if the file exists, the fee classes, and selects the members whose numbers lie between
 * --von and --bis. FormLetter::Run then lays the letters onto a PrintJob that writes the PDF. The
 * draw handler is wrapped to count pages for the closing message.
 */
#include "cli/LetterCommand.h"

#include "cli/DataFolder.h"
#include "core/Datapacket.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "printing/FormLetter.h"
#include "printing/PrintJob.h"
#include "printing/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTextDocument>

#include <optional>

namespace {

const char kUsage[] = "Aufruf: gildora-cli serienbrief BRIEF.rtf --pdf DATEI [--von NUMMER] [--bis NUMMER] "
                      "[--nur-erstes]\n";

int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli serienbrief: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int runLetterCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString letterFile, pdf;
    // The defaults span the whole range --von and --bis accept, so without them every member
    // number qualifies.
    int from = 0, to = 65535;
    bool onlyFirst = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--nur-erstes")) {
            onlyFirst = true;
            continue;
        }
        if (a == QLatin1String("--pdf") || a == QLatin1String("--von") || a == QLatin1String("--bis")) {
            if (i + 1 >= args.size())
                return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
            const QString v = args[++i];
            if (a == QLatin1String("--pdf")) {
                if (v.trimmed().isEmpty())
                    return usage(err, QStringLiteral("--pdf braucht einen Dateinamen"));
                pdf = QFileInfo(v).absoluteFilePath();
                continue;
            }
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < 0 || n > 65535)
                return usage(err, QStringLiteral("%1 ist eine Mitgliedsnummer von 0 bis 65535, nicht „%2“").arg(a, v));
            (a == QLatin1String("--von") ? from : to) = n;
            continue;
        }
        // Only one positional argument, the letter file, is allowed.
        if (a.startsWith(QLatin1String("--")) || !letterFile.isEmpty())
            return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
        letterFile = a;
    }
    if (letterFile.isEmpty())
        return usage(err, QStringLiteral("welcher Brief (RTF-Datei)?"));
    if (pdf.isEmpty())
        return usage(err, QStringLiteral("--pdf DATEI fehlt"));

    QFile file(letterFile);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2\n").arg(letterFile, file.errorString());
        return 1;
    }
    QTextDocument letter;
    // Set before Rtf::read, so text in the letter that names no font comes out in Arial 12.
    letter.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QString error;
    if (!Rtf::read(file.readAll(), &letter, &error)) {
        err << QStringLiteral("„%1“: %2\n").arg(letterFile, error);
        return 1;
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1}, err))
        return 1;
    Table &classes = *dm.DataSetBeitragsklassen;
    // The classes are optional: a missing file is skipped, but a file that exists and cannot be
    // loaded stops the run.
    if (QFileInfo::exists(classes.fileName()) && !Datapacket::load(classes, &error)) {
        err << error << "\n";
        return 1;
    }
    Table &members = *dm.ClientDataSet1;
    // The member table is ordered by ID before membersInRange and prepare read it.
    members.setIndexFieldNames(QStringLiteral("ID"));
    std::vector<int> memberSlots = FormLetter::membersInRange(members, from, to);
    // --nur-erstes keeps only the first selected member.
    if (onlyFirst && memberSlots.size() > 1)
        memberSlots.resize(1);
    // Also reached when --von is greater than --bis, for example --von 50 --bis 10.
    if (memberSlots.empty()) {
        err << QStringLiteral("Kein Mitglied hat eine Nummer von %1 bis %2.\n").arg(from).arg(to);
        return 1;
    }
    FormLetter::Run run;
    if (!run.prepare(letter, members, memberSlots, &classes, &error)) {
        err << error << "\n";
        return 1;
    }
    PrintJob job;
    run.attach(job);
    int pages = 0;
    // Keeps the handler run.attach installed and calls it before recording the page number. After
    // printing, pages holds the last page drawn.
    const auto draw = job.onDraw;
    job.onDraw = [&](int page, Canvas &canvas) {
        draw(page, canvas);
        pages = page;
    };
    if (!job.printToPdf(pdf, QStringLiteral("Gildora"), &error)) {
        err << error << "\n";
        return 1;
    }
    out << QStringLiteral("%1 Brief(e) auf %2 Seite(n) nach „%3“ geschrieben.\n")
               .arg(run.letterCount())
               .arg(pages)
               .arg(QDir::toNativeSeparators(pdf));
    return 0;
}
