#pragma once

#include <QStringList>
#include <QTextStream>

// gildora-cli table FILE [--filter EXPR] [--nocase] [--order FIELDS] [--fields F1,F2] [--save OUT]
// Returns the exit status: 0 done, 1 failed (German message on err), 2 usage error.
int runTableCommand(const QStringList &args, QTextStream &out, QTextStream &err);
