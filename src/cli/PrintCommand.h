#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli druck mitgliederliste|etiketten --pdf DATEI [--felder ...] [--titel TEXT]
// [--filter AUSDRUCK] [--zeilen N --spalten N] [--quer]
// The member list or the address labels of the data folder as a PDF file.
// Needs a QGuiApplication (fonts). Returns 0 written, 1 failed (German
// message on err), 2 usage error.
int runPrintCommand(const QStringList &args, QTextStream &out, QTextStream &err);
