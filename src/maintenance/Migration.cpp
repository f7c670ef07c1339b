/*
 * Brings the data of older program versions into the data folder. copyOlderInstallation() copies
 * the four table files of the first older installation folder that has the legacy member file, but
 * only into a data folder that copyAllowed() finds free of club data. It reads all four files
 * before writing any and undoes its own writes on a failure. convertLegacyMembers() then turns the
 * legacy member file into the current one, as conversionDue() calls for: same-named fields are
 * copied, duplicate or missing numbers are renumbered, and IBAN, BIC and mandate reference are
 * filled in. The message functions build the German texts for both outcomes.
 */
#include "maintenance/Migration.h"

#include "core/Datapacket.h"
#include "core/TDataModule1.h"
#include "core/Table.h"
#include "sepa/BankArithmetic.h"
#include "sepa/BankCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <unordered_set>

namespace Migration {

namespace {

// Any file of either list present in the data folder makes copyAllowed() refuse a copy.
const char *const kLegacyMarkers[] = {"mitglieder18.xml", "buchung.xml", "beitrag.xml", "beitragsklasse.xml"};
const char *const kCurrentTables[] = {"mitglieder20.xml", "buchung23.xml", "betrag2.xml"};

QString inFolder(const QString &folder, const char *file)
{
    return QDir(folder).filePath(QString::fromLatin1(file));
}

// The legacy and the current member tables are both keyed and ordered on their first field.
void defineLegacy(Table &t)
{
    t.setFields(TDataModule1::legacyMemberFields());
    t.setUniqueKey(0);
    t.setDefaultOrder({0});
}

void defineMembers(Table &t)
{
    t.setFields(TDataModule1::memberFields());
    t.setUniqueKey(0);
    t.setDefaultOrder({0});
}

// A file written by a copy that failed later: the folder gets back what it had.
struct WrittenBefore
{
    QString path;
    bool existed = false;
    QByteArray bytes;
};

// Files that did not exist before are removed again; the others get their earlier bytes back
// through a QSaveFile.
void undo(const std::vector<WrittenBefore> &written)
{
    for (const WrittenBefore &w : written) {
        if (!w.existed) {
            QFile::remove(w.path);
            continue;
        }
        QSaveFile f(w.path);
        if (f.open(QIODevice::WriteOnly) && f.write(w.bytes) == w.bytes.size())
            f.commit();
    }
}

} // namespace

QStringList olderInstallations(const QString &dataFolder, const QString &programFolder)
{
    // the older versions kept their folders beside ours in the common data folder
    const QDir common = QFileInfo(dataFolder).absoluteDir();
    // Two fixed sibling folders of the data folder come first, then the program folder when one is
    // given. The first of them that holds the legacy member file is the one copied.
    QStringList out = {common.filePath(QStringLiteral("Gildora 2011")),
                       common.filePath(QStringLiteral("Gildora 2009"))};
    if (!programFolder.isEmpty())
        out << programFolder;
    return out;
}

bool hasLegacyFiles(const QString &dataFolder)
{
    for (const char *f : kLegacyMarkers) {
        if (QFileInfo::exists(inFolder(dataFolder, f)))
            return true;
    }
    return false;
}

bool hasCurrentTables(const QString &dataFolder)
{
    for (const char *f : kCurrentTables) {
        if (QFileInfo::exists(inFolder(dataFolder, f)))
            return true;
    }
    return false;
}

bool copyAllowed(const QString &dataFolder)
{
    if (hasLegacyFiles(dataFolder) || hasCurrentTables(dataFolder))
        return false;
    // the class window writes an empty class file before these checks; one
    // with classes in it (or one we cannot read) belongs to a club already
    const QString classes = inFolder(dataFolder, "beitragsklassen.xml");
    // Once the class file exists, the only case that allows a copy is a file that reads and has no
    // stored rows.
    if (!QFileInfo::exists(classes))
        return true;
    Table t;
    t.setFields(TDataModule1::classFields());
    t.open();
    return Datapacket::readFile(t, classes, nullptr) && t.storedRowCount() == 0;
}

// Returns true also when nothing was copied; it returns false only on a read or write failure.
bool copyOlderInstallation(TDataModule1 &dm, const QString &programFolder, QString *from, QString *error)
{
    const QString dataFolder = dm.dataFolder();
    // *from is cleared first and set as soon as a source folder is chosen, so after a failure it
    // names the folder that failed.
    if (from)
        from->clear();
    if (!copyAllowed(dataFolder))
        return true; // a club's files are never replaced by older ones
    for (const QString &older : olderInstallations(dataFolder, programFolder)) {
        // The data folder itself and folders without the legacy member file are passed over.
        if (QDir(older) == QDir(dataFolder) || !QFileInfo::exists(inFolder(older, "mitglieder18.xml")))
            continue;
        if (from)
            *from = older;
        // the marker file last: without it the next start copies again
        const char *const files[4] = {"beitragsklassen.xml", "buchung23.xml", "betrag2.xml", "mitglieder18.xml"};
        Table tables[4];
        tables[0].setFields(TDataModule1::classFields());
        tables[1].setFields(TDataModule1::bookingFields(), TDataModule1::bookingFileOrder());
        tables[2].setFields(TDataModule1::paymentFields(), TDataModule1::paymentFileOrder());
        defineLegacy(tables[3]);
        // All four files are read before any is written, so a read failure leaves the data folder
        // as it was.
        for (int i = 0; i < 4; ++i) {
            tables[i].open();
            const QString source = inFolder(older, files[i]);
            // a table the older installation never wrote had nothing in it
            if (i < 3 && !QFileInfo::exists(source) && !QFileInfo(source).isSymLink())
                continue;
            if (!Datapacket::readFile(tables[i], source, error))
                return false;
        }
        std::vector<WrittenBefore> written;
        for (int i = 0; i < 4; ++i) {
            const QString target = inFolder(dataFolder, files[i]);
            // The target's current bytes are kept so undo() can put them back if a later file
            // fails.
            WrittenBefore before{target, QFileInfo::exists(target), {}};
            if (before.existed) {
                QFile f(target);
                if (f.open(QIODevice::ReadOnly))
                    before.bytes = f.readAll();
            }
            if (!Datapacket::writeFile(tables[i], target, error)) {
                undo(written);
                return false;
            }
            written.push_back(std::move(before));
        }
        // the class window shows the copied classes
        Datapacket::load(*dm.DataSetBeitragsklassen, nullptr);
        return true;
    }
    return true;
}

bool conversionDue(const QString &dataFolder)
{
    return !QFileInfo::exists(inFolder(dataFolder, "mitglieder20.xml")) &&
        QFileInfo::exists(inFolder(dataFolder, "mitglieder18.xml"));
}

bool convertLegacyMembers(TDataModule1 &dm, Conversion *result, QString *error)
{
    const QString dataFolder = dm.dataFolder();
    const QString target = inFolder(dataFolder, "mitglieder20.xml");
    // A dangling symlink at the target counts as existing too, since QFileInfo::exists() is false
    // for it.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ gibt es schon; sie wird nicht überschrieben.")
                         .arg(QDir::toNativeSeparators(target));
        return false;
    }
    Table &legacy = *dm.ClientDataSet1Alt;
    if (!Datapacket::load(legacy, error))
        return false;

    Table members;
    defineMembers(members);
    const int idOut = members.fieldIndex(u"ID");
    const int ibanOut = members.fieldIndex(u"IBAN");
    const int bicOut = members.fieldIndex(u"BIC");
    const int mandateOut = members.fieldIndex(u"Mandatsreferenz");
    const int idIn = legacy.fieldIndex(u"ID");
    const int accountIn = legacy.fieldIndex(u"Kontonummer");
    const int bankCodeIn = legacy.fieldIndex(u"Bankleitzahl");

    // fields both layouts have, copied as they are
    std::vector<std::pair<int, int>> copied; // (legacy field, member field)
    // Same-named fields within the legacy table's defined fields are copied as they are. Computed
    // fields and ID are left out; ID is assigned below.
    for (int f = 0; f < members.fieldCount(); ++f) {
        const FieldDef &def = members.fields()[size_t(f)];
        if (def.computed || f == idOut)
            continue;
        const int in = legacy.fieldIndex(def.name);
        if (in >= 0 && in < legacy.definedFieldCount())
            copied.emplace_back(in, f);
    }
    // columns the program does not know go along, as every table keeps them
    std::vector<FieldDef> fields = members.fields();
    for (int in = legacy.definedFieldCount(); in < legacy.fieldCount(); ++in) {
        const FieldDef &def = legacy.fields()[size_t(in)];
        if (members.fieldIndex(def.name) >= 0)
            continue;
        fields.push_back(def);
        copied.emplace_back(in, int(fields.size()) - 1);
    }
    // The layout is only replaced when extra columns were added. The defined count stays at the
    // member layout's own, and key and order are set again on ID.
    if (int(fields.size()) != members.fieldCount()) {
        const int known = members.fieldCount();
        members.setFields(std::move(fields));
        members.setDefinedFieldCount(known);
        members.setUniqueKey(idOut);
        members.setDefaultOrder({idOut});
    }
    const int width = members.fieldCount();

    const int count = legacy.storedRowCount();
    qint64 highest = 0;
    bool needsDirectory = false;
    // This first pass finds the highest existing number, so new numbers never clash with any row,
    // and whether any row has a non-zero bank code.
    for (int i = 0; i < count; ++i) {
        const int slot = legacy.storedSlot(i);
        const Value id = legacy.slotValue(slot, idIn);
        if (!id.isNull())
            highest = std::max<qint64>(highest, id.toInt());
        const Value code = legacy.slotValue(slot, bankCodeIn);
        needsDirectory = needsDirectory || (!code.isNull() && code.toInt() != 0);
    }

    // the bank-code directory only when some member has a bank code, read once
    std::optional<BankCodeDirectory> directory;
    if (needsDirectory) {
        if (!installBankCodeFile(dataFolder, error))
            return false;
        directory = BankCodeDirectory::load(bankCodeFilePath(dataFolder), error);
        if (!directory)
            return false;
    }

    Conversion done;
    std::unordered_set<qint64> taken;
    taken.reserve(size_t(count) * 2);
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int slot = legacy.storedSlot(i);
        Row row(static_cast<size_t>(width));
        for (const auto &[in, out] : copied)
            row[size_t(out)] = legacy.slotValue(slot, in);

        // a number taken twice (or none) would refuse the member: it gets the next free one
        const Value oldId = legacy.slotValue(slot, idIn);
        qint64 id = oldId.isNull() ? 0 : oldId.toInt();
        // Example: numbers 5, 7, 5 give a highest of 7, so the second 5 becomes 8 and is listed as
        // "5 → 8". A row without a number would then get 9, listed as "ohne Nummer → 9".
        if (oldId.isNull() || !taken.insert(id).second) {
            id = ++highest;
            taken.insert(id);
            done.renumbered << QStringLiteral("%1 → %2")
                                   .arg(oldId.isNull() ? QStringLiteral("ohne Nummer") : oldId.toText())
                                   .arg(id);
        }
        row[size_t(idOut)] = Value::integer(qint32(id));

        const QString account = legacy.slotValue(slot, accountIn).toText().trimmed();
        const Value codeValue = legacy.slotValue(slot, bankCodeIn);
        const qint64 bankCode = codeValue.isNull() ? 0 : codeValue.toInt();
        // only a German bank code of eight digits makes an IBAN a bank knows
        const bool germanCode = bankCode >= 10000000 && bankCode <= 99999999;
        // When no IBAN results, the field keeps what was copied.
        const QString iban = germanCode ? BerechneIBAN(account, bankCode) : QString();
        if (!iban.isEmpty())
            row[size_t(ibanOut)] = Value::text(iban);
        // a record without BIC has blanks there: no BIC, not eleven blanks
        const QString bic = directory ? directory->bic(bankCode).trimmed() : QString();
        if (!bic.isEmpty())
            row[size_t(bicOut)] = Value::text(bic);
        // The mandate reference is the final member number as text, for example "8" for a member
        // renumbered to 8.
        row[size_t(mandateOut)] = Value::text(QString::number(id));
        rows.push_back(std::move(row));
    }
    members.setRows(std::move(rows));
    // written whole or not at all: a half conversion must never look finished
    if (!Datapacket::writeFile(members, target, error))
        return false;
    // members counts every converted row, renumbered ones included.
    done.members = count;
    if (result)
        *result = std::move(done);
    return true;
}

QString completionMessage(const Conversion &result)
{
    QString text = QStringLiteral("Ihre Datenbank wurde automatisch aktualisiert.\n\rIBAN und BIC wurden umgerechnet, "
                                  "Mandatsreferenz mit der Kundennummer befüllt.\n\r");
    if (!result.renumbered.isEmpty())
        text += QStringLiteral("Doppelte oder fehlende Mitgliedsnummern wurden neu vergeben: %1.\n\r")
                    .arg(result.renumbered.join(QStringLiteral(", ")));
    return text + QStringLiteral("Bitte starten Sie das Programm neu!");
}

QString failureMessage(const QString &cause)
{
    return QStringLiteral("Die Daten der älteren Programmversion konnten nicht übernommen werden:\n%1\n"
                          "Die bisherigen Dateien bleiben unverändert; die Übernahme wird beim nächsten Start "
                          "wiederholt. Gildora wird jetzt beendet.")
        .arg(cause);
}

void keepFilesAsTheyAre(TDataModule1 &dm)
{
    // Each of the four tables is closed through closeWithoutSaving(), the same call restore uses
    // before reloading a table.
    for (Table *t : {dm.ClientDataSet1, dm.ClientDataSet5, dm.ClientDataBetrag2, dm.ClientDataSet1Alt})
        t->closeWithoutSaving();
}

} // namespace Migration
