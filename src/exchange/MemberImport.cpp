/*
 * Imports members from an ImportGrid. run() maps each assigned source column to a member field,
 * then appends and posts one member per non-blank record and applies the contribution-class rule
 * to each stored member. summary() turns the collected counts and notes into the text shown to the
 * user. csvFields() and wizardFields() give the field lists whose order the Assignment indexes
 * follow. Notes carry 1-based record numbers, and the value notes of a record reach the result
 * only once that record is stored.
 */
#include "exchange/MemberImport.h"

#include "core/Cp1252.h"
#include "core/Datapacket.h"
#include "core/MemberColumns.h"
#include "core/Money.h"
#include "core/TDataModule1.h"
#include "core/Table.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Progress is reported every 100 records (done 0, 100, 200, …), and cancelling only takes effect
// at these points.
constexpr int kProgressStep = 100;

// Wraps a value in German quotation marks for the notes.
QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// dd.mm.yyyy, also with a time after it (database and workbook date-times).
bool parseDate(const QString &text, QDate *out)
{
    // A trailing time with one or two hour digits and optional seconds is dropped, so "12.12.1981
    // 10:30" parses as "12.12.1981"; without a time the text goes to GermanDate::parse untouched.
    static const QRegularExpression withTime(QStringLiteral("^\\s*(\\S+)\\s+\\d{1,2}:\\d{2}(:\\d{2})?\\s*$"));
    const QRegularExpressionMatch m = withTime.match(text);
    return GermanDate::parse(m.hasMatch() ? m.captured(1) : text, out);
}

} // namespace

std::vector<ImportField> MemberImport::csvFields(const MemberColumns &columns)
{
    std::vector<ImportField> out;
    const QStringList &names = MemberColumns::fields();
    // Takes the first 27 entries of MemberColumns::fields(), which must hold at least that many,
    // each captioned by the column title at the same index.
    for (int i = 0; i < 27; ++i)
        out.push_back({columns.title(i), names.at(i)});
    return out;
}

std::vector<ImportField> MemberImport::wizardFields()
{
    // Caption first, member field name second; the captions differ from the field names where the
    // wizard uses its own terms, such as "Mitgliedsnummer" for ID and "Beitragsklasse" for Betrag.
    const char *const rows[][2] = {
        {"Vorname", "Vorname"},
        {"Nachname", "Nachname"},
        {"Straße", "Strasse"},
        {"PLZ", "PLZ"},
        {"Ort", "Ort"},
        {"Land", "Land"},
        {"Mitgliedsnummer", "ID"},
        {"Telefon1", "Telefon1"},
        {"Telefon2", "Telefon2"},
        {"Telefax", "Telefax"},
        {"Email", "Email"},
        {"Geburt", "Geburtsdatum"},
        {"Eintritt", "EintrittDatum"},
        {"Austritt", "AustrittDatum"},
        {"Geschlecht", "Geschlecht"},
        {"Status", "Status"},
        {"IBAN", "IBAN"},
        {"Kontoinhaber", "Kontoinhaber"},
        {"BIC", "BIC"},
        {"Mandatsreferenz", "Mandatsreferenz"},
        {"S1", "Sonstiges1"},
        {"S2", "Sonstiges2"},
        {"S3", "Sonstiges3"},
        {"S4", "Sonstiges4"},
        {"Anrede", "Anrede"},
        {"Beitragsklasse", "Betrag"},
    };
    std::vector<ImportField> out;
    for (const auto &r : rows)
        out.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
    return out;
}

bool MemberImport::applyClassRule(TDataModule1 &dm, const QString &betrag, QString *error)
{
    // At most 12 digits keep the amount times 10000 within qint64; texts with decimals, spaces or
    // letters never create a class and set no error.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,12}$"));
    if (!whole.match(betrag).hasMatch())
        return false;
    Table &classes = *dm.classes();
    if (!classes.isActive())
        return false;
    // The member names its class; a class of that name makes the member's
    // class known (another class of the same amount would not).
    const int name = classes.fieldIndex(u"Name");
    // A stored class whose Name equals the text already exists, so nothing is added and no error
    // is set.
    for (int i = 0; i < classes.storedRowCount(); ++i) {
        if (classes.text(classes.storedSlot(i), name) == betrag)
            return false;
    }
    // An error is only reported when the class table cannot leave its current edit or the new row
    // fails to post; the failed row is cancelled so the table does not stay in insert mode.
    if (!classes.checkBrowseMode(error))
        return false;
    classes.append();
    classes.setString(u"Name", betrag);
    // For "25" the class gets Name "25" and the money value 250000.
    classes.setMoney(u"Beitrag", betrag.toLongLong() * 10000);
    if (!classes.post(error)) {
        classes.cancel();
        return false;
    }
    return true;
}

MemberImport::Result MemberImport::run(TDataModule1 &dm, const ImportGrid &source,
                                       const std::vector<ImportField> &fields, const Assignment &assignment,
                                       const Options &options)
{
    Result result;
    Table &members = *dm.members();
    QString error;
    // Both checks come before DisconnectDB() and beginBulkInsert(), so these early returns leave
    // the data module as it was.
    if (!members.isActive()) {
        result.error = QStringLiteral("Die Mitgliedertabelle ist nicht geöffnet.");
        return result;
    }
    if (!members.checkBrowseMode(&error)) {
        result.error = QStringLiteral("Das gerade bearbeitete Mitglied lässt sich nicht speichern") +
            (error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error);
        return result;
    }

    // One assigned member field: the source column it reads, the member field index, its type and
    // size from the field definition, and the caption used in notes.
    struct Target
    {
        int column;
        int field;
        FieldType type;
        int width;
        QString caption;
    };
    std::vector<Target> targets;
    bool entryAssigned = false;
    const int entryField = members.fieldIndex(u"EintrittDatum");
    // Entries beyond the shorter of fields and assignment are ignored, as are unassigned fields
    // (-1) and field names the member table does not have.
    for (size_t i = 0; i < fields.size() && i < assignment.size(); ++i) {
        if (assignment[i] < 0)
            continue;
        const int f = members.fieldIndex(fields[i].field);
        if (f < 0)
            continue;
        const FieldDef &def = members.fields()[size_t(f)];
        targets.push_back({assignment[i], f, def.type, def.size, fields[i].caption});
        if (f == entryField)
            entryAssigned = true;
    }

    // Records before firstRecord are not counted: 10 records with firstRecord 1 give a total of 9.
    const int total = std::max(0, int(source.records.size()) - options.firstRecord);
    const auto note = [](std::vector<Note> &list, int record, const QString &text) { list.push_back({record, text}); };

    // The bulk insert is bracketed by DisconnectDB() and ConnectDB(); the loop ends only by
    // running out or by break, so endBulkInsert() and ConnectDB() always follow it.
    dm.DisconnectDB();
    members.beginBulkInsert();
    int done = 0;
    for (int r = options.firstRecord; r < int(source.records.size()); ++r, ++done) {
        const int number = r + 1;
        // A false from progress stops before record r, and stoppedAt is its 1-based number:
        // cancelling at done 100 with firstRecord 1 gives stoppedAt 102.
        if (options.progress && done % kProgressStep == 0 && !options.progress(done, total)) {
            result.cancelled = true;
            result.stoppedAt = number;
            break;
        }
        // a blank line or sheet row is no member
        if (std::all_of(targets.cbegin(), targets.cend(),
                        [&](const Target &t) { return source.cell(r, t.column).isEmpty(); })) {
            // With no assigned field at all, every record counts as blank.
            ++result.blank;
            continue;
        }
        members.append();
        // Without an assigned entry date the field is cleared rather than keeping whatever
        // append() put there.
        if (!entryAssigned)
            members.clearField(u"EintrittDatum");
        // Value notes are held per record and dropped if the record is refused, so the user only
        // sees them for stored members.
        std::vector<Note> valueNotes;
        for (const Target &t : targets) {
            const QString cell = source.cell(r, t.column);
            switch (t.type) {
            case FieldType::Integer: {
                bool ok = false;
                // Surrounding spaces are ignored; a text that is no int leaves the field as it is
                // and the note reports its current value, while an empty cell passes silently.
                const int v = cell.trimmed().toInt(&ok);
                if (ok)
                    members.setValue(t.field, Value::integer(v));
                else if (!cell.trimmed().isEmpty())
                    note(valueNotes, number,
                         QStringLiteral("%1 %2 ist keine ganze Zahl; die Nummer %3 wurde vergeben.")
                             .arg(t.caption, quoted(cell), members.value(t.field).toText()));
                break;
            }
            case FieldType::Date: {
                QDate d;
                if (cell.trimmed().isEmpty()) {
                    members.setValue(t.field, Value());
                } else if (parseDate(cell, &d)) {
                    members.setValue(t.field, Value::date(d));
                } else {
                    // An invalid entry date keeps the value the field already holds (the note
                    // calls it today's date); any other invalid date is cleared.
                    const bool keepsToday = t.field == entryField;
                    if (!keepsToday)
                        members.setValue(t.field, Value());
                    note(valueNotes, number,
                         QStringLiteral("%1 %2 ist kein gültiges Datum; %3")
                             .arg(t.caption, quoted(cell),
                                  keepsToday ? QStringLiteral("das heutige Datum wurde eingetragen.")
                                             : QStringLiteral("das Feld bleibt leer.")));
                }
                break;
            }
            case FieldType::Boolean:
                // This is a case-sensitive substring test: "wahr" and "true", even inside longer
                // words, give true, while "Wahr", "ja" or an empty cell give false.
                members.setValue(t.field, Value::boolean(cell.contains(u"wahr") || cell.contains(u"true")));
                break;
            default:
                // Texts longer than the field size only get a note; the full text is passed to
                // setValue, and an empty cell becomes an empty Value.
                if (t.width > 0 && cell.size() > t.width)
                    note(valueNotes, number,
                         QStringLiteral("%1 %2 ist länger als %3 Zeichen und wurde gekürzt.")
                             .arg(t.caption, quoted(cell))
                             .arg(t.width));
                members.setValue(t.field, cell.isEmpty() ? Value() : Value::text(cell));
                break;
            }
        }

        // what the member rules would refuse with a message box per record
        QString refusal;
        const int id = members.asInteger(u"ID");
        // A FreieNummer() result that differs from the member's own number counts as a taken
        // number. This check comes first, then the form of address, and post() only runs when both
        // pass.
        if (dm.FreieNummer(id) != id)
            refusal = QStringLiteral("Die Mitgliedsnummer %1 ist bereits vergeben.").arg(id);
        else if (const QString anrede = Cp1252::refusalMessage(members.asString(u"Anrede")); !anrede.isEmpty())
            refusal = QStringLiteral("Anrede: ") + anrede;
        if (refusal.isEmpty()) {
            QString postError;
            if (!members.post(&postError))
                refusal = postError.isEmpty() ? QStringLiteral("Die Mitgliederregeln haben den Datensatz abgelehnt.")
                                              : postError;
        }
        // A refused record is cancelled, so nothing of it stays in the table, and its value notes
        // are discarded.
        if (!refusal.isEmpty()) {
            members.cancel();
            note(result.skipped, number, refusal);
            continue;
        }
        ++result.imported;
        for (Note &n : valueNotes)
            result.values.push_back(std::move(n));

        QString classError;
        const QString betrag = members.asString(u"Betrag");
        // The rule runs after the member is stored. A class that fails to post becomes a value
        // note, while the rule declining (no whole number, or the class already exists) stays
        // silent.
        if (applyClassRule(dm, betrag, &classError))
            ++result.classesAdded;
        else if (!classError.isEmpty())
            note(result.values, number,
                 QStringLiteral("Die Beitragsklasse %1 konnte nicht angelegt werden: %2")
                     .arg(quoted(betrag), classError));
    }
    // The final progress call reports completion only for an import that ran to its end.
    if (!result.cancelled && options.progress)
        options.progress(total, total);
    members.endBulkInsert();
    dm.ConnectDB();
    // the class window starts from the stored classes: new ones must be stored
    Table &classes = *dm.classes();
    QString saveError;
    // Classes are written only when some were added and the class table has a file name; a failure
    // is kept apart from the import's notes.
    if (result.classesAdded > 0 && !classes.fileName().isEmpty() && !Datapacket::save(classes, &saveError))
        result.classFileError = saveError;
    return result;
}

QString MemberImport::summary(const Result &result, const Options &options, int maxLines)
{
    // A start error replaces the whole summary.
    if (!result.error.isEmpty())
        return QStringLiteral("Der Import konnte nicht beginnen: ") + result.error;
    QStringList out;
    out << (result.imported == 1 ? QStringLiteral("1 Mitglied wurde importiert.")
                                 : QStringLiteral("%1 Mitglieder wurden importiert.").arg(result.imported));
    if (result.classesAdded > 0)
        out << (result.classesAdded == 1
                    ? QStringLiteral("1 Beitragsklasse wurde angelegt.")
                    : QStringLiteral("%1 Beitragsklassen wurden angelegt.").arg(result.classesAdded));
    if (result.blank > 0)
        out << QStringLiteral("Leer und darum übersprungen: %1").arg(result.blank);
    if (result.cancelled)
        out << QStringLiteral(
                   "Der Import wurde bei %1 %2 abgebrochen; diese und die folgenden wurden nicht importiert.")
                   .arg(options.recordNoun)
                   .arg(result.stoppedAt);
    // Each list starts with an empty line and a heading whose %1 becomes the note count; with 45
    // notes and maxLines 30, thirty lines follow and then "… und 15 weitere.".
    const auto list = [&](const QString &heading, const std::vector<Note> &notes) {
        if (notes.empty())
            return;
        out << QString() << heading.arg(notes.size());
        const int shown = std::min(int(notes.size()), maxLines);
        for (int i = 0; i < shown; ++i)
            out << QStringLiteral("%1 %2: %3")
                       .arg(options.recordNoun)
                       .arg(notes[size_t(i)].record)
                       .arg(notes[size_t(i)].text);
        if (int(notes.size()) > shown)
            out << QStringLiteral("… und %1 weitere.").arg(int(notes.size()) - shown);
    };
    // The class file error comes after the counts and before both note lists.
    if (!result.classFileError.isEmpty())
        out << QStringLiteral("Die neuen Beitragsklassen konnten nicht gespeichert werden: ") + result.classFileError;
    list(QStringLiteral("Nicht importiert (%1):"), result.skipped);
    list(QStringLiteral("Nicht unverändert übernommene Werte (%1):"), result.values);
    return out.join(QLatin1Char('\n'));
}
