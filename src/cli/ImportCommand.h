#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli import DATEI [--tabelle NAME] [--trenner ...] [--kennzeichner ...] [--titelzeile]
//                    --zuordnung Feld=Spalte,...
// Members from a text file, a workbook or an Access database into the data
// folder, as the import windows do it. Returns the exit status: 0 imported
// (the summary on out, skipped records included), 1 failed (German message on
// err), 2 usage error.
int runImportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
