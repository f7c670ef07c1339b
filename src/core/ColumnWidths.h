#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class SettingsStore;

// Column widths of one grid, stored under prefix + column title.
struct GridWidths
{
    QString prefix;
    QStringList titles;
    std::vector<int> widths; // in: design widths; out: restored ones
};

namespace ColumnWidths {

// Restores grid after grid, column after column; the first value that cannot
// be read ends it: that column and everything after keep their design widths.
void restore(const SettingsStore &settings, std::vector<GridWidths *> grids);
// Stores every width of every grid; false with the store's message on failure.
bool store(SettingsStore &settings, const std::vector<const GridWidths *> &grids);

} // namespace ColumnWidths
