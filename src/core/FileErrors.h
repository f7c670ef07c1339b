#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// German texts for what goes wrong with files. The system reports file errors
// in English ("No such file or directory") or, where Qt has no system reason,
// in texts like "Unknown error"; users see only these texts instead.
namespace FileErrors {

// The German text for a system error number (errno), one sentence.
QString fromErrno(int code);
// The system error number whose text (strerror, or Qt's wording of it) this is; 0 when none.
int errnoOfText(const QString &systemText);
// The German text for a failed open, read, write or commit: the system's own
// reason when the device has one, else worked out from what lies at the path
// and the kind of error.
QString reason(const QString &systemText, QFileDevice::FileError kind, const QString &path);
QString reason(const QFileDevice &file);
// For a device that is not a file: its own text, in German when it is a system text.
QString reason(const QIODevice &device);

// Writes all bytes and flushes, so a full disk shows as an error of the device
// and never as a short or empty file (a short write or a failed flush would
// otherwise go unnoticed until the commit).
bool writeAll(QIODevice &device, const QByteArray &bytes);
bool writeAll(QIODevice &device, const char *data, qint64 size);

} // namespace FileErrors
