/*
 * Reads one data-packet table file and either writes it back out to another file (--save) or
 * prints it as tab-separated text. The printed form is a header of field names followed by one
 * line per record, in the table's view order after the optional sort and filter. Options may come
 * in any order. The only argument that does not start with "--" is the file, and a second one is a
 * usage error. Exit 0 means done, 1 a read, sort, filter, field or write failure, and 2 a usage
 * error.
 */
#include "cli/TableCommand.h"

#include "core/Datapacket.h"
#include "core/Table.h"
#include "core/ValueText.h"

namespace {

int usage(QTextStream &err, const QString &problem)
{
    err << "gildora-cli: " << problem << '\n'
        << "Aufruf: gildora-cli table DATEI [--filter AUSDRUCK] [--nocase] [--order FELDER] [--fields F1,F2,...] "
           "[--save ZIEL]\n";
    return 2;
}

} // namespace

int runTableCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString file, filter, order, fields, saveTo;
    // The have-flags record that an option was given even with an empty value, so --filter ""
    // still reaches setFilter.
    bool haveFilter = false, haveOrder = false, haveFields = false, haveSave = false, nocase = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Moves i past the value and stores it; it returns false when the option is the last
        // argument.
        auto takeValue = [&](QString *target, bool *flag) {
            if (i + 1 >= args.size())
                return false;
            *target = args.at(++i);
            *flag = true;
            return true;
        };
        if (a == QLatin1String("--filter")) {
            if (!takeValue(&filter, &haveFilter))
                return usage(err, QStringLiteral("--filter verlangt einen Ausdruck."));
        } else if (a == QLatin1String("--order")) {
            if (!takeValue(&order, &haveOrder))
                return usage(err, QStringLiteral("--order verlangt Feldnamen."));
        } else if (a == QLatin1String("--fields")) {
            if (!takeValue(&fields, &haveFields))
                return usage(err, QStringLiteral("--fields verlangt Feldnamen."));
        } else if (a == QLatin1String("--save")) {
            if (!takeValue(&saveTo, &haveSave))
                return usage(err, QStringLiteral("--save verlangt einen Dateinamen."));
        } else if (a == QLatin1String("--nocase")) {
            nocase = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(err, QStringLiteral("Unbekannte Option %1.").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage(err, QStringLiteral("Nur eine Datei angeben."));
        }
    }
    if (file.isEmpty())
        return usage(err, QStringLiteral("Die Tabellendatei fehlt."));

    Table table(QStringLiteral("table"));
    QString error;
    if (!Datapacket::readFile(table, file, &error)) {
        err << error << '\n';
        return 1;
    }
    // --save returns before sorting, filtering or field selection, so those options have no effect
    // on the written file.
    if (haveSave) {
        if (!Datapacket::writeFile(table, saveTo, &error)) {
            err << error << '\n';
            return 1;
        }
        return 0;
    }
    // Set before the filter is installed, so text comparisons in the filter follow it.
    table.setFilterCaseInsensitive(nocase);
    if (haveOrder) {
        // The call reports no failure itself; a rejected order is detected by reading the names
        // back and comparing them, with the reason in lastError.
        table.setIndexFieldNames(order);
        if (table.indexFieldNames() != order) {
            err << table.lastError() << '\n';
            return 1;
        }
    }
    if (haveFilter) {
        if (!table.setFilter(filter, &error)) {
            err << error << '\n';
            return 1;
        }
        // setFilter only parses the expression; setFiltered switches it on for the record view.
        table.setFiltered(true);
    }
    std::vector<int> columns;
    if (haveFields) {
        // Names are trimmed, so "ID, Nachname" works; a repeated name prints that column twice.
        for (const QString &name : fields.split(QLatin1Char(','))) {
            const int f = table.fieldIndex(name.trimmed());
            if (f < 0) {
                err << QStringLiteral("Feld „%1“ nicht gefunden.").arg(name.trimmed()) << '\n';
                return 1;
            }
            columns.push_back(f);
        }
    } else {
        // Without --fields, every field is printed in the order in which the file stores them.
        for (int f : table.fileOrder())
            columns.push_back(f);
    }
    QStringList header;
    for (int f : columns)
        header << table.fields()[size_t(f)].name;
    out << header.join(QLatin1Char('\t')) << '\n';
    // stored texts are read in place, one line buffer for all
    std::vector<bool> storedText(columns.size());
    // Only stored, non-computed String fields qualify; every other column is formatted from its
    // value.
    for (size_t k = 0; k < columns.size(); ++k) {
        const FieldDef &def = table.fields()[size_t(columns[k])];
        storedText[k] = !def.computed && def.type == FieldType::String;
    }
    QString line;
    // Positions run over the filtered, sorted view, and viewSlot maps each position to the
    // record's storage slot.
    for (int pos = 0; pos < table.recordCount(); ++pos) {
        // The one buffer is cleared and reused for each record instead of building a new string.
        line.clear();
        const RecordRef rec = table.record(table.viewSlot(pos));
        for (size_t k = 0; k < columns.size(); ++k) {
            // A tab goes before every column but the first, so no line ends with a stray tab.
            if (k)
                line += QLatin1Char('\t');
            if (storedText[k])
                ValueText::appendCli(line, rec.text(columns[k]));
            else
                line += ValueText::cli(rec.value(columns[k]));
        }
        line += QLatin1Char('\n');
        out << line;
    }
    return 0;
}
