#pragma once

#include "exchange/ExportFields.h"

#include <QString>

#include <vector>

class ExportChoices;
class RecordView;
class Table;

// One export as the windows and gildora-cli start it: the records of the view
// in the chosen format (the ticked fields for CSV, TXT and HTML, every field
// of the table for the workbook), written whole or not at all.
namespace ExportRun {

bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &ticked,
           const ExportChoices &choices, QString *error);
// The same for the table's current view (its filter and order as they stand).
bool writeCurrentView(const QString &path, const Table &table, const std::vector<ExportField> &ticked,
                      const ExportChoices &choices, QString *error);

} // namespace ExportRun
