#pragma once

#include "core/Datapacket.h"

#include <vector>

// The change log of a datapacket file: rows the file holds in several
// states, merged into the current rows.
namespace DatapacketChangeLog {

// A row as the file holds it: its values, which of them the file gave
// (only for logged changes) and its RowState.
struct RawRow
{
    Row values;
    std::vector<bool> present;
    int state = 0;
};

// Appends the current rows to out->rows.
void resolve(std::vector<RawRow> &rows, const std::vector<int> &log, DataPacket *out);

} // namespace DatapacketChangeLog
