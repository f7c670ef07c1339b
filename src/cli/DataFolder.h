#pragma once

#include <QString>

#include <initializer_list>

class QTextStream;
class TDataModule1;
class Table;

// The user's data folder as the program keeps it, for commands that work on
// the club's tables. Loads every table it can; false (with the German message
// on err) when there is no member file, or one of the needed tables could
// not be read.
bool loadDataFolder(TDataModule1 &dm, const QString &folder, std::initializer_list<const Table *> needed,
                    QTextStream &err);
