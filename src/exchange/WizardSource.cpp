/*
 * Chooses the reader for an import-wizard source by its file name and turns any failure into one
 * message. Text files go through PlainSplitter; workbooks and databases go through their own
 * readers once a sheet or table name is settled.
 */
#include "exchange/WizardSource.h"

#include "exchange/DatabaseSource.h"
#include "exchange/PlainSplitter.h"
#include "exchange/WorkbookSource.h"

namespace WizardSource {

Kind kindOf(const QString &path)
{
    // endsWith is case-sensitive, so only the lower-case extensions select these readers.
    if (path.endsWith(QLatin1String(".xls")))
        return Kind::Workbook;
    if (path.endsWith(QLatin1String(".mdb")))
        return Kind::Database;
    return Kind::Text;
}

QString failureMessage(Kind kind)
{
    switch (kind) {
    case Kind::Workbook:
        return QStringLiteral("Exceldatei konnte nicht gefunden werden");
    case Kind::Database:
        return QStringLiteral("Accessdatei konnte nicht gefunden werden");
    case Kind::Text:
        break;
    }
    return QStringLiteral("Quelldatei konnte nicht gefunden werden");
}

bool read(const QString &path, QStringList *tables, QString *table, QChar separator, ImportGrid *grid, QString *error)
{
    const Kind kind = kindOf(path);
    QString reason;
    bool ok = false;
    ImportGrid out;
    if (kind == Kind::Text) {
        ok = PlainSplitter::readFile(path, separator, &out, &reason);
    } else {
        const bool book = kind == Kind::Workbook;
        // A non-empty list passed in is used as it stands, without asking the file again.
        QStringList names = *tables;
        ok = !names.isEmpty() ||
            (book ? WorkbookSource::sheetNames(path, &names, &reason)
                  : DatabaseSource::tableNames(path, &names, &reason));
        if (ok && names.isEmpty()) {
            ok = false;
            reason = book ? QStringLiteral("Die Arbeitsmappe hat kein Blatt.")
                          : QStringLiteral("Die Datenbank hat keine Tabelle.");
        }
        if (ok) {
            *tables = names;
            if (table->isEmpty())
                *table = names.first();
            ok = book ? WorkbookSource::read(path, *table, &out, &reason)
                      : DatabaseSource::read(path, *table, &out, &reason);
        }
    }
    // On failure *grid keeps its old content, and error may be null.
    if (!ok) {
        if (error)
            *error = failureMessage(kind) + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason);
        return false;
    }
    *grid = std::move(out);
    return true;
}

} // namespace WizardSource
