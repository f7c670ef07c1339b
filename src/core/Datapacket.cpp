#include "core/Datapacket.h"

#include "core/FileErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString tr(const char *s)
{
    return QCoreApplication::translate("Datapacket", s);
}

QString fileError(const QString &path, const QString &reason)
{
    return tr("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

namespace Datapacket {

ReadFile read(const QString &path, bool withDigest)
{
    ReadFile out;
    out.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                        .arg(QDir::toNativeSeparators(path), FileErrors::reason(file));
        return out;
    }
    out.stamp = FileStamp::ofDescriptor(file.handle());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.error = tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                        .arg(QDir::toNativeSeparators(path), FileErrors::reason(file));
        return out;
    }
    if (withDigest)
        out.digest = FileDigest::ofBytes(bytes.constData(), bytes.size());
    QString problem;
    const bool parsed = parseRecords(bytes, &out.packet, &problem);
    bytes = QByteArray(); // the cells hold it all now
    if (!parsed) {
        out.error =
            tr("Die Datei „%1“ ist keine gültige Tabellendatei: %2.").arg(QDir::toNativeSeparators(path), problem);
        return out;
    }
    out.ok = true;
    return out;
}

bool take(Table &table, ReadFile &&file, QString *error)
{
    if (!file.ok) {
        if (error)
            *error = file.error;
        return false;
    }
    QString problem;
    if (!apply(table, std::move(file.packet), &problem)) {
        if (error)
            *error =
                tr("Die Datei „%1“ passt nicht zur Tabelle: %2.").arg(QDir::toNativeSeparators(file.path), problem);
        return false;
    }
    return true;
}

bool readFile(Table &table, const QString &path, QString *error)
{
    return take(table, read(path), error);
}

bool writeBytes(const QByteArray &bytes, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !FileErrors::writeAll(file, bytes) || !file.commit()) {
        if (error)
            *error = fileError(path, FileErrors::reason(file));
        return false;
    }
    return true;
}

bool writeFile(const Table &table, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileError(path, FileErrors::reason(file));
        return false;
    }
    QString reason;
    if (!write(table, file, &reason)) {
        file.cancelWriting();
        if (error)
            *error = fileError(path, reason);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = fileError(path, FileErrors::reason(file));
        return false;
    }
    return true;
}

bool save(Table &table, QString *error)
{
    // a table that could not be read holds nothing: its file must stay as it is
    if (!table.isActive())
        return true;
    // nor does one that never read its file: its rows are not the file's data
    if (!table.holdsFile() && QFileInfo::exists(table.fileName())) {
        if (error)
            *error = tr("Die Datei „%1“ wird nicht überschrieben: Die Tabelle ist nicht aus ihr gelesen worden.")
                         .arg(QDir::toNativeSeparators(table.fileName()));
        return false;
    }
    if (!table.checkBrowseMode(error))
        return false;
    table.compactTexts();
    const QString path = table.fileName();
    // Nothing changed since our last write and the file is still that one:
    // its bytes are what serializing would give again.
    const Table::WrittenFile &last = table.writtenFile();
    QByteArray same;
    if (last.generation == table.generation() && last.path == path) {
        const QFileInfo info(path);
        if (info.size() == last.size && info.lastModified() == last.modified) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                same = file.readAll();
                if (same.size() != last.size)
                    same.clear();
            }
        }
    }
    if (!same.isEmpty()) {
        if (!writeBytes(same, path, error))
            return false;
    } else if (!writeFile(table, path, error)) {
        return false;
    }
    const QFileInfo written(path);
    table.setWrittenFile({table.generation(), path, written.size(), written.lastModified()});
    table.setModified(false);
    table.setHoldsFile(true);
    return true;
}

bool close(Table &table, QString *error)
{
    if (!table.isActive())
        return true;
    // an open record is posted first, so closing never drops what was typed
    if (!table.checkBrowseMode(error))
        return false;
    if (!table.fileName().isEmpty() && (table.isModified() || !QFileInfo::exists(table.fileName()))) {
        if (!save(table, error))
            return false;
    }
    table.closeWithoutSaving();
    return true;
}

bool load(Table &table, QString *error)
{
    return load(table, ReadFile(), error);
}

bool load(Table &table, ReadFile &&file, QString *error)
{
    // a missing file is written first (empty), so it reads back as an empty table
    if (!table.isActive() && !QFileInfo::exists(table.fileName()))
        table.open();
    if (!close(table, error))
        return false;
    // what was read is stale when the file was replaced since (closing may
    // have written it)
    const bool current =
        file.path == table.fileName() && file.stamp.exists && file.stamp == FileStamp::of(table.fileName());
    if (!(current ? take(table, std::move(file), error) : readFile(table, table.fileName(), error))) {
        table.closeWithoutSaving();
        return false;
    }
    table.setHoldsFile(true);
    return true;
}

} // namespace Datapacket
