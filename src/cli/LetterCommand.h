#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli serienbrief BRIEF.rtf --pdf DATEI [--von N] [--bis N] [--nur-erstes]
// The form letter for the members of the data folder whose numbers lie in the
// range, one letter per member, as one PDF file. Needs a QGuiApplication
// (fonts). Returns 0 written, 1 failed (German message on err), 2 usage error.
int runLetterCommand(const QStringList &args, QTextStream &out, QTextStream &err);
