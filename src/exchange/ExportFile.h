#pragma once

#include <QByteArray>
#include <QString>

// Export files are written whole or not at all: into a temporary file beside
// the target, renamed over it at the end. A failed export leaves no half file
// behind and an existing file as it was.
namespace ExportFile {

bool write(const QString &path, const QByteArray &bytes, QString *error);

// "Die Datei „…“ wurde nicht geschrieben: " + reason, for every refusal.
QString notWritten(const QString &path, const QString &reason);

} // namespace ExportFile
