/*
 * Sends one export to the writer for its format. writeCurrentView first builds a separate
 * RecordView that follows the table's current order and filter, leaving the table's own cursor
 * alone.
 */
#include "exchange/ExportRun.h"

#include "core/Table.h"
#include "exchange/DelimitedWriter.h"
#include "exchange/ExportChoices.h"
#include "exchange/HtmlWriter.h"
#include "exchange/WorkbookWriter.h"

namespace ExportRun {

bool write(const QString &path, const Table &table, const RecordView &view, const std::vector<ExportField> &ticked,
           const ExportChoices &choices, QString *error)
{
    switch (choices.format()) {
    case ExportChoices::Format::Html:
        return HtmlWriter::write(path, table, view, ticked, choices.titleLine, error);
    case ExportChoices::Format::Excel:
        // The workbook gets neither the ticked fields nor the title line choice.
        return WorkbookWriter::write(path, table, view, error);
    case ExportChoices::Format::Csv:
    case ExportChoices::Format::Txt:
        break;
    }
    // CSV and TXT share the delimited writer, which reads the separator and qualifier from
    // choices.
    return DelimitedWriter::write(path, table, view, ticked, choices, error);
}

bool writeCurrentView(const QString &path, const Table &table, const std::vector<ExportField> &ticked,
                      const ExportChoices &choices, QString *error)
{
    RecordView view(table);
    ExportFields::followCurrentView(table, view);
    return write(path, table, view, ticked, choices, error);
}

} // namespace ExportRun
