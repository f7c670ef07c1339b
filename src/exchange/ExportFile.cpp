/*
 * Writes an export's bytes through QSaveFile, so the target is replaced only by a complete file,
 * and reports every refusal in the notWritten form except a blank path.
 */
#include "exchange/ExportFile.h"

#include "core/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ExportFile {

QString notWritten(const QString &path, const QString &reason)
{
    return QStringLiteral("Die Datei „%1“ wurde nicht geschrieben: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = notWritten(path, reason);
        return false;
    };
    // A path of only blanks gets its own message, without the notWritten prefix.
    if (path.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Es ist keine Zieldatei angegeben.");
        return false;
    }
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("Unter diesem Namen gibt es schon einen Ordner."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !FileErrors::writeAll(file, bytes) || !file.commit()) {
        // The reason is taken before cancelWriting() drops the temporary file.
        const QString reason = FileErrors::reason(file);
        file.cancelWriting();
        return fail(reason);
    }
    return true;
}

} // namespace ExportFile
