#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli export mitglieder|buchungen --format csv|txt|html|xls --ziel DATEI
// [--felder ...] [--trenner ...] [--kennzeichner ...] [--ohne-titel] [--filter AUSDRUCK] [--order FELDER]
// The members or bookings of the data folder written as the export windows
// write them. Returns 0 written, 1 failed (German message on err), 2 usage error.
int runExportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
