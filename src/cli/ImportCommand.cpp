/*
 * Runs the import subcommand. It parses the source path and options and turns --zuordnung into
 * pairs of a member field index and column text. It reads the source into an ImportGrid, directly
 * for delimited text and through WizardSource otherwise. Each column is then resolved to a grid
 * index before the data folder, the classes and MemberRules are set up and MemberImport::run adds
 * the rows. Members are saved only when at least one was imported, and the stored last member ID
 * only ever moves up.
 */
#include "cli/ImportCommand.h"

#include "cli/DataFolder.h"
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "exchange/DelimitedReader.h"
#include "exchange/MemberImport.h"
#include "exchange/WizardSource.h"
#include "members/MemberRules.h"

#include <QFileInfo>

namespace {

int usage(QTextStream &err, const QString &what)
{
    // Unlike the other commands, it points to --help instead of printing the syntax.
    err << "gildora-cli import: " << what << " (siehe gildora-cli --help)\n";
    return 2;
}

// No one to ask: what the rules would show goes to stderr.
class StderrPrompts : public Prompts
{
public:
    // Keeps a reference to err, so the stream must outlive the object; in runImportCommand both
    // live to the end of the call.
    explicit StderrPrompts(QTextStream &err) : m_err(err) {}
    void information(const QString &text) override { m_err << text << '\n'; }
    void error(const QString &text) override { m_err << text << '\n'; }
    // Confirmations are refused and questions cancelled. Only information and error texts reach
    // stderr.
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(const QString &, const QString &) override { return QString(); }
    bool openWithDesktop(const QString &) override { return false; }

private:
    QTextStream &m_err;
};

// Accepts the word case-insensitively or the literal character: "Semikolon" or ";" gives ';'. On
// an unknown value it returns false and leaves *out as it was.
bool separatorOf(const QString &v, QChar *out)
{
    const QString k = v.toLower();
    if (k == QLatin1String("tab") || k == QLatin1String("tabulator") || v == QLatin1String("\t"))
        *out = QLatin1Char('\t');
    else if (k == QLatin1String("semikolon") || v == QLatin1String(";"))
        *out = QLatin1Char(';');
    else if (k == QLatin1String("komma") || v == QLatin1String(","))
        *out = QLatin1Char(',');
    else
        return false;
    return true;
}

bool qualifierOf(const QString &v, QChar *out)
{
    const QString k = v.toLower();
    // "keine" or "keiner" gives a null QChar, meaning no qualifier, which is also the default.
    if (k == QLatin1String("keine") || k == QLatin1String("keiner"))
        *out = QChar();
    else if (k == QLatin1String("anfuehrungszeichen") || k == QStringLiteral("anführungszeichen") ||
             v == QLatin1String("\""))
        *out = QLatin1Char('"');
    else if (k == QLatin1String("apostroph") || v == QLatin1String("'"))
        *out = QLatin1Char('\'');
    else
        return false;
    return true;
}

} // namespace

int runImportCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString path;
    QString table;
    // Defaults are a tab separator, no qualifier and no title line.
    QChar separator = QLatin1Char('\t');
    QChar qualifier;
    bool titleLine = false;
    QString mapping;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--titelzeile")) {
            titleLine = true;
            continue;
        }
        const bool valued = a == QLatin1String("--tabelle") || a == QLatin1String("--trenner") ||
            a == QLatin1String("--kennzeichner") || a == QLatin1String("--zuordnung");
        if (!valued) {
            // The single argument that is not an option is the source path. A second one, or an
            // unknown "--" option, is a usage error.
            if (a.startsWith(QLatin1String("--")) || !path.isEmpty())
                return usage(err, QStringLiteral("unbekannte Angabe „%1“").arg(a));
            path = a;
            continue;
        }
        if (i + 1 >= args.size())
            return usage(err, QStringLiteral("zu %1 fehlt der Wert").arg(a));
        const QString v = args[++i];
        // Separator and qualifier are parsed inside the conditions. A valid value makes the
        // condition false and falls through the rest of the chain without effect.
        if (a == QLatin1String("--tabelle"))
            table = v;
        else if (a == QLatin1String("--trenner") && !separatorOf(v, &separator))
            return usage(err, QStringLiteral("--trenner ist tab, semikolon oder komma, nicht „%1“").arg(v));
        else if (a == QLatin1String("--kennzeichner") && !qualifierOf(v, &qualifier))
            return usage(
                err, QStringLiteral("--kennzeichner ist keine, anfuehrungszeichen oder apostroph, nicht „%1“").arg(v));
        else if (a == QLatin1String("--zuordnung"))
            mapping = v;
    }
    if (path.isEmpty())
        return usage(err, QStringLiteral("die Quelldatei fehlt"));
    if (mapping.trimmed().isEmpty())
        return usage(err, QStringLiteral("--zuordnung fehlt, z. B. --zuordnung Vorname=1,Nachname=2"));

    // the assignment: member field names as the table command shows them,
    // columns by number (from 1) or, with a title line, by their title
    const MemberColumns columns;
    const std::vector<ImportField> fields = MemberImport::csvFields(columns);
    std::vector<std::pair<int, QString>> wanted;
    for (const QString &pair : mapping.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // eq <= 0 rejects both a pair with no '=' and one with an empty field name such as "=2".
        if (eq <= 0)
            return usage(err, QStringLiteral("„%1“ ist keine Zuordnung Feld=Spalte").arg(pair));
        const QString field = pair.left(eq).trimmed();
        int f = -1;
        // Field names are compared case-insensitively against the importable member fields.
        for (size_t k = 0; k < fields.size(); ++k) {
            if (fields[k].field.compare(field, Qt::CaseInsensitive) == 0)
                f = int(k);
        }
        if (f < 0)
            return usage(err, QStringLiteral("„%1“ ist kein Mitgliedsfeld, das importiert werden kann").arg(field));
        // The column text stays unresolved until the grid is read, because a column title can only
        // be looked up in the source's first record.
        wanted.emplace_back(f, pair.mid(eq + 1).trimmed());
    }

    // the source
    ImportGrid grid;
    QString error;
    // The path decides the reader. Text goes through DelimitedReader with the separator and
    // qualifier; other sources go through WizardSource, which also receives --tabelle.
    const WizardSource::Kind kind = WizardSource::kindOf(path);
    if (kind == WizardSource::Kind::Text) {
        if (!DelimitedReader::readFile(path, separator, qualifier, &grid, &error)) {
            err << error << '\n';
            return 1;
        }
    } else {
        QStringList tables;
        if (!WizardSource::read(path, &tables, &table, separator, &grid, &error)) {
            err << error << '\n';
            return 1;
        }
    }

    // Indexed by field; -1 marks a field with no source column.
    MemberImport::Assignment assignment(fields.size(), -1);
    for (const auto &[f, column] : wanted) {
        bool isNumber = false;
        // Numbers count from 1: "3" becomes index 2. Non-numeric text converts to 0 and gives -1,
        // which is replaced by a title lookup only when --titelzeile is set and the grid has
        // records.
        int c = column.toInt(&isNumber) - 1;
        if (!isNumber && titleLine && !grid.records.empty())
            c = int(grid.records.front().indexOf(column));
        // Catches "0", an unknown title and a number beyond the grid width alike.
        if (c < 0 || c >= grid.width) {
            err << QStringLiteral("Die Quelldatei hat keine Spalte „%1“.\n").arg(column);
            return 1;
        }
        assignment[size_t(f)] = c;
    }

    const QString folder = TDataModule1::defaultDataFolder();
    TDataModule1 dm(folder);
    // Only the member table has to load. The classes are then loaded separately, and failing to
    // load them stops the import.
    if (!loadDataFolder(dm, folder, {dm.ClientDataSet1}, err))
        return 1;
    if (!Datapacket::load(*dm.classes(), &error)) {
        err << error << '\n';
        return 1;
    }
    SettingsStore settings;
    StderrPrompts prompts(err);
    MemberRules rules(dm, settings, prompts);
    rules.attach();
    // The rules start from the stored last member ID, so new members continue the numbering.
    rules.setLastMitgliedsID(settings.lastMitgliedsID());
    dm.NummernListeAufbauen();

    MemberImport::Options options;
    // With a title line, the first grid record holds titles and is skipped.
    options.firstRecord = titleLine ? 1 : 0;
    if (kind == WizardSource::Kind::Database)
        options.recordNoun = QStringLiteral("Datensatz");
    const MemberImport::Result result = MemberImport::run(dm, grid, fields, assignment, options);
    // On an error the summary goes to err and nothing is saved.
    if (!result.error.isEmpty()) {
        err << MemberImport::summary(result, options) << '\n';
        return 1;
    }
    if (result.imported > 0) {
        if (!Datapacket::save(*dm.members(), &error)) {
            err << "Die Mitglieder konnten nicht gespeichert werden: " << error << '\n';
            return 1;
        }
        // The setting is only raised, never lowered.
        if (rules.lastMitgliedsID() > settings.lastMitgliedsID())
            settings.setLastMitgliedsID(rules.lastMitgliedsID());
    }
    out << MemberImport::summary(result, options, 1000000) << '\n';
    // A class file error gives status 1 even though the members were imported and saved.
    return result.classFileError.isEmpty() ? 0 : 1;
}
