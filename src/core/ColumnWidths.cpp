/*
 * Reads and writes grid column widths in the SettingsStore, one entry per prefix and column title.
 * Columns without a width or title are skipped.
 */
#include "core/ColumnWidths.h"

#include "core/SettingsStore.h"

namespace ColumnWidths {

void restore(const SettingsStore &settings, std::vector<GridWidths *> grids)
{
    for (GridWidths *grid : grids) {
        for (int c = 0; c < grid->titles.size() && size_t(c) < grid->widths.size(); ++c) {
            const std::optional<int> w = settings.findColumnWidth(grid->prefix, grid->titles.at(c));
            // A return, not a continue, so later grids are not restored either.
            if (!w)
                return;
            grid->widths[size_t(c)] = *w;
        }
    }
}

bool store(SettingsStore &settings, const std::vector<const GridWidths *> &grids)
{
    settings.beginBatch();
    bool ok = true;
    for (const GridWidths *grid : grids) {
        for (int c = 0; c < grid->titles.size() && size_t(c) < grid->widths.size(); ++c)
            ok = settings.writeColumnWidth(grid->prefix, grid->titles.at(c), grid->widths[size_t(c)]) && ok;
    }
    return settings.endBatch() && ok;
}

} // namespace ColumnWidths
