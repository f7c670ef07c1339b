#include "core/DatapacketChangeLog.h"

#include <algorithm>

namespace DatapacketChangeLog {

// Only the current state of each row is kept: prior states (1) and deleted
// rows (2) go; a modified row (8) takes its prior state's place, its
// attributes laid over the prior values. The CHANGE_LOG triples
// (row, prior row, kind) link a change to its prior state where present;
// otherwise a modified row belongs to the nearest unclaimed prior state before it.
void resolve(std::vector<RawRow> &rows, const std::vector<int> &log, DataPacket *out)
{
    const int n = int(rows.size());
    std::vector<int> prior(size_t(n), -1);
    for (size_t i = 0; i + 2 < log.size(); i += 3) {
        const int r = log[i] - 1, p = log[i + 1] - 1;
        if (r >= 0 && r < n && p >= 0 && p < n && p != r && (rows[size_t(r)].state & 8))
            prior[size_t(r)] = p;
    }
    std::vector<bool> claimed(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        if (!(rows[size_t(i)].state & 8) || prior[size_t(i)] >= 0)
            continue;
        for (int j = i - 1; j >= 0; --j) {
            if ((rows[size_t(j)].state & 1) && !claimed[size_t(j)]) {
                prior[size_t(i)] = j;
                break;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (prior[size_t(i)] >= 0)
            claimed[size_t(prior[size_t(i)])] = true;
    }
    // values resolved in row order; a chain of changes resolves step by step
    std::vector<Row> resolved(static_cast<size_t>(n));
    std::vector<int> placeOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        placeOf[size_t(i)] = i;
        RawRow &r = rows[size_t(i)];
        const int p = prior[size_t(i)];
        if (p >= 0 && p < i) {
            Row merged = resolved[size_t(p)];
            merged.resize(std::max(merged.size(), r.values.size()));
            for (size_t c = 0; c < r.values.size(); ++c) {
                if (c < r.present.size() && r.present[c])
                    merged[c] = r.values[c];
            }
            resolved[size_t(i)] = std::move(merged);
            placeOf[size_t(i)] = placeOf[size_t(p)];
        } else {
            resolved[size_t(i)] = r.values;
        }
    }
    // the last state of each place survives unless it was deleted
    std::vector<int> lastAt(size_t(n), -1);
    for (int i = 0; i < n; ++i)
        lastAt[size_t(placeOf[size_t(i)])] = i;
    for (int place = 0; place < n; ++place) {
        const int i = lastAt[size_t(place)];
        if (i < 0)
            continue;
        const int state = rows[size_t(i)].state;
        if (state & 2)
            continue;
        if ((state & 1) && !(state & 8))
            continue; // an unclaimed prior state has no current row of its own... unless it is plain
        out->rows.push_back(std::move(resolved[size_t(i)]));
    }
}

} // namespace DatapacketChangeLog
