#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli druck buchungsliste|jahresabschluss --pdf DATEI [--von TT.MM.JJJJ --bis TT.MM.JJJJ]
// [--monatsweise] [--titel TEXT] [--filter AUSDRUCK] [--felder F1,F2,...]
// The booking list or the year-end statement of the data folder as a PDF
// file. Needs a QGuiApplication (fonts). Returns 0 written, 1 failed (German
// message on err), 2 usage error.
int runBookingPrintCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// True for the kinds of print this command makes.
bool isBookingPrint(const QStringList &args);
