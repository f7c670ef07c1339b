#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli newsletter --betreff TEXT --text DATEI [--filter AUSDRUCK] [--test]
// The newsletter to the data folder's members (or those the filter matches)
// with the stored server and sender settings. Returns the exit status: 0
// every member reached (or the test message sent), 1 refused or not every
// member reached (the summary says who), 2 usage error.
int runNewsletterCommand(const QStringList &args, QTextStream &out, QTextStream &err);
