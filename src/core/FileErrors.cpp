/*
 * Turns file failures into one German sentence each for users. reason() first tries to recover the
 * system error number from the device's text through errnoOfText and maps it with fromErrno.
 * Failing that, it looks at what lies at the path and at the storage holding it, and only then
 * falls back to a sentence for the Qt error kind. writeAll keeps writing until every byte is taken
 * and then flushes a file device, so a full disk surfaces as a failed call whose reason these
 * functions can word.
 */
#include "core/FileErrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

namespace FileErrors {

// Each case maps one errno value, or a pair users need not tell apart (EACCES and EPERM, EMFILE
// and ENFILE), to one sentence; an unlisted code still yields a sentence carrying its number.
QString fromErrno(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner ist nicht vorhanden.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung für diesen Zugriff.");
    case ENOSPC:
        return QStringLiteral("Der Datenträger ist voll.");
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz ist aufgebraucht.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen liegt ein Ordner, keine Datei.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner, sondern eine Datei.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Lese- oder Schreibfehler.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm benutzt.");
    case EAGAIN:
        return QStringLiteral("Die Datei ist vorübergehend gesperrt.");
    case EEXIST:
        return QStringLiteral("Die Datei ist bereits vorhanden.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß für den Datenträger.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält zu viele Verknüpfungen.");
    case EXDEV:
        return QStringLiteral("Die Datei kann nicht auf einen anderen Datenträger verschoben werden.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht verfügbar.");
    case ESTALE:
        return QStringLiteral("Die Verbindung zum Netzlaufwerk ist verloren gegangen.");
    default:
        return QStringLiteral("Systemfehler Nr. %1.").arg(code);
    }
}

int errnoOfText(const QString &systemText)
{
    // Surrounding whitespace would defeat the exact comparisons below, so it is trimmed. Empty
    // text means no system reason and yields 0, which callers test as false.
    const QString text = systemText.trimmed();
    if (text.isEmpty())
        return 0;
    // Qt words four of them itself, and may translate those
    struct QtWording
    {
        int code;
        const char *english;
    };
    // Each entry is matched both in English and through the QIODevice translation context, so a
    // localized Qt message maps to the same number.
    static const QtWording qtWordings[] = {{EACCES, "Permission denied"},
                                           {EMFILE, "Too many open files"},
                                           {ENOENT, "No such file or directory"},
                                           {ENOSPC, "No space left on device"}};
    for (const QtWording &w : qtWordings) {
        if (text == QLatin1String(w.english) || text == QCoreApplication::translate("QIODevice", w.english))
            return w.code;
    }
    // Falls back to the C library's text for each number from 1 to 133, decoded as local 8-bit
    // text as strerror returns it; the first match wins.
    for (int code = 1; code < 134; ++code) {
        if (text == QString::fromLocal8Bit(std::strerror(code)))
            return code;
    }
    return 0;
}

namespace {

// Used only when no error number could be recovered; NoError and UnspecifiedError fall through to
// the sentence for an unknown reason.
QString kindText(QFileDevice::FileError kind)
{
    switch (kind) {
    case QFileDevice::ReadError:
        return QStringLiteral("Die Datei konnte nicht vollständig gelesen werden.");
    case QFileDevice::WriteError:
        return QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden.");
    case QFileDevice::FatalError:
        return QStringLiteral("Beim Zugriff auf die Datei ist ein schwerer Fehler aufgetreten.");
    case QFileDevice::ResourceError:
        return QStringLiteral("Dem System fehlen freie Mittel (Speicher oder Dateien).");
    case QFileDevice::OpenError:
        return QStringLiteral("Die Datei kann nicht geöffnet werden.");
    case QFileDevice::AbortError:
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Der Zugriff hat zu lange gedauert.");
    case QFileDevice::RemoveError:
        return QStringLiteral("Die Datei kann nicht gelöscht werden.");
    case QFileDevice::RenameError:
        return QStringLiteral("Die neue Fassung der Datei kann nicht an die Stelle der alten treten.");
    case QFileDevice::PositionError:
        return QStringLiteral("In der Datei kann nicht an die gewünschte Stelle gesprungen werden.");
    case QFileDevice::ResizeError:
        return QStringLiteral("Die Größe der Datei kann nicht geändert werden.");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Die Zugriffsrechte der Datei können nicht geändert werden.");
    case QFileDevice::CopyError:
        return QStringLiteral("Die Datei kann nicht kopiert werden.");
    case QFileDevice::NoError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("Der Grund ist nicht bekannt.");
}

} // namespace

QString reason(const QString &systemText, QFileDevice::FileError kind, const QString &path)
{
    // A recognised system text always wins over anything inferred from the path.
    if (const int code = errnoOfText(systemText))
        return fromErrno(code);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Qt's own texts for these ("file to open is a directory") carry no number
        if (info.isDir())
            return fromErrno(EISDIR);
        // A missing path is named only for open and read failures.
        if ((kind == QFileDevice::OpenError || kind == QFileDevice::ReadError) && !info.exists())
            return fromErrno(ENOENT);
        // Storage is checked only for the other kinds, such as write, rename or resize: read-only
        // first, then no free bytes, so a bytesAvailable of 0 reports a full disk. Invalid or
        // not-ready storage skips both checks.
        if (kind != QFileDevice::OpenError && kind != QFileDevice::ReadError) {
            const QStorageInfo storage(info.absolutePath());
            if (storage.isValid() && storage.isReady()) {
                if (storage.isReadOnly())
                    return fromErrno(EROFS);
                if (storage.bytesAvailable() <= 0)
                    return fromErrno(ENOSPC);
            }
        }
    }
    return kindText(kind);
}

QString reason(const QFileDevice &file)
{
    return reason(file.errorString(), file.error(), file.fileName());
}

QString reason(const QIODevice &device)
{
    // Files take the path-aware route; any other device gets its own text, in German only when it
    // is a known system text.
    if (const auto *file = qobject_cast<const QFileDevice *>(&device))
        return reason(*file);
    if (const int code = errnoOfText(device.errorString()))
        return fromErrno(code);
    return device.errorString();
}

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return writeAll(device, bytes.constData(), bytes.size());
}

bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    // Loops because write may accept fewer bytes than asked. A return of 0 or less stops with
    // false and leaves the device's error for reason() to read. With size 0 nothing is written and
    // only the flush runs.
    const char *at = data;
    qint64 left = size;
    // after a short write the next one brings the system's reason
    while (left > 0) {
        const qint64 n = device.write(at, left);
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    // Flushing pushes a file's buffered bytes to the system, so a full disk shows up in this call;
    // other devices report success once all bytes were accepted.
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        return file->flush();
    return true;
}

} // namespace FileErrors
