// Quick searches over a ship's grid for the shells: the penetration walk's next touched cell.
#include "battle/ship_index.h"

#include <algorithm>

namespace zv {

float SegmentDistanceSquared(const float a[3], const float b[3], const float p[3]) {
    float d[3], w[3];
    float dd = 0.0f, wd = 0.0f;
    for (int k = 0; k < 3; ++k) {
        d[k] = b[k] - a[k];
        w[k] = p[k] - a[k];
        dd += d[k] * d[k];
        wd += w[k] * d[k];
    }
    float t = dd > 0.0f ? wd / dd : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float out = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float e = a[k] + d[k] * t - p[k];
        out += e * e;
    }
    return out;
}

int NextCellNearSegment(const BattleShip& s, const float position[3], const float a[3], const float b[3],
                        float radius, int from) {
    // A cell farther than radius + 1 from the box on one axis is farther than radius from the segment;
    // the extra unit keeps rounding from ever passing over a cell the exact measure would take.
    const float grow = radius + 1.0f;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(a[k], b[k]) - grow - position[k];  // in the ship's offsets
        hi[k] = std::max(a[k], b[k]) + grow - position[k];
    }
    const float limit = radius * radius;
    for (int i = from < 0 ? 0 : from; i < ShipGrid * ShipGrid * ShipGrid; ++i) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        if (r == 0 && s.lineBlockCount[l][c] <= 0) {
            i += 15;
            continue;
        }
        const ShipCell& cell = s.cells[l][r][c];
        if (cell.present != 1) continue;
        const float* o = cell.offset;
        if (o[0] < lo[0] || o[0] > hi[0] || o[1] < lo[1] || o[1] > hi[1] || o[2] < lo[2] || o[2] > hi[2]) continue;
        float at[3];
        for (int k = 0; k < 3; ++k) at[k] = position[k] + o[k];
        if (SegmentDistanceSquared(a, b, at) > limit) continue;
        return i;
    }
    return -1;
}

}  // namespace zv
