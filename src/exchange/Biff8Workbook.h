#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The "Workbook" stream of an Excel 97-2003 file (BIFF8) with one worksheet
// of text cells: the globals (fonts, the cell formats Excel insists on, the
// sheet's name, the shared strings) and the sheet with one LABELSST a cell.
class Biff8Workbook
{
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // The longest record body; a longer shared-string table goes on in CONTINUE records.
    static constexpr int kMaxRecordData = 8224;

    explicit Biff8Workbook(const QString &sheetName);

    // A text cell (row and column from 0, within the limits above); an empty
    // text leaves the cell blank. Cells are written in the order added, which
    // must be row by row, left to right.
    void addText(int row, int column, const QString &text);
    int cellCount() const { return int(m_cells.size()); }
    int uniqueStrings() const { return int(m_strings.size()); }

    QByteArray stream() const;

private:
    struct Cell
    {
        quint16 row;
        quint16 column;
        quint32 string;
    };

    QString m_sheet;
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    std::vector<Cell> m_cells;
    int m_rows = 0;
    int m_columns = 0;
};
