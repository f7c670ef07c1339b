#pragma once

#include "exchange/ImportGrid.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class MemberColumns;
class TDataModule1;

// One member field the import can fill, with the caption the assignment table shows.
struct ImportField
{
    QString caption;
    QString field; // member field name
};

// Appends one member per source record through the member rules: number and
// entry date from the rules, the assigned fields converted from their texts,
// then the contribution-class rule. A record the rules would refuse (a taken
// member number, a form of address that cannot be stored) is skipped and
// listed, never half stored; values that do not convert are listed too.
class MemberImport
{
public:
    // The 27 fields of the CSV import, captioned with the member column titles
    // (the free fields with the user's labels).
    static std::vector<ImportField> csvFields(const MemberColumns &columns);
    // The 26 fields of the import wizard.
    static std::vector<ImportField> wizardFields();

    // Per field (in the order of the field list) the source field it takes, or -1.
    using Assignment = std::vector<int>;

    struct Note
    {
        int record = 0; // 1-based number of the source record
        QString text;
    };
    struct Result
    {
        int imported = 0;
        int classesAdded = 0;
        int blank = 0; // records without a value in any assigned field, not imported
        std::vector<Note> skipped; // records not imported
        std::vector<Note> values; // values not taken as they stood
        bool cancelled = false;
        int stoppedAt = 0; // with cancelled: the first record not looked at
        QString error; // the import could not start
        QString classFileError; // new classes could not be written to their file
    };

    struct Options
    {
        int firstRecord = 0; // 1 when the first record holds field names
        // "Zeile" for lines and sheet rows, "Datensatz" for database rows
        QString recordNoun = QStringLiteral("Zeile");
        // Called now and then with the records done and their total; false stops
        // the import before the next record.
        std::function<bool(int done, int total)> progress;
    };

    static Result run(TDataModule1 &dm, const ImportGrid &source, const std::vector<ImportField> &fields,
                      const Assignment &assignment, const Options &options);

    // What happened, for the user: counts, where it stopped, then the skipped
    // records and values (at most maxLines of each, the rest counted).
    static QString summary(const Result &result, const Options &options, int maxLines = 30);

    // The contribution-class rule for one stored member's class text: a whole
    // number that names no class yet becomes a class of that name and amount.
    // True when a class was added.
    static bool applyClassRule(TDataModule1 &dm, const QString &betrag, QString *error);
};
