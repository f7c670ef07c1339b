#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli spendenquittung --pdf DATEI --betrag BETRAG [--mitglied NUMMER]
// [--name TEXT --strasse TEXT --ort TEXT] [--datum TEXT] [--sach BESCHREIBUNG] [--exemplare N]
// The donation receipt of the window "Spendenquittung drucken" as a PDF file,
// with the club data the window stored. Needs a QGuiApplication (fonts).
// Returns 0 written, 1 failed (German message on err), 2 usage error.
int runReceiptCommand(const QStringList &args, QTextStream &out, QTextStream &err);
