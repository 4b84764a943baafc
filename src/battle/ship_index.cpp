// Quick searches over a ship's grid for the shells: the penetration walk's next touched cell.
#include "battle/ship_index.h"

#include <algorithm>
#include <cmath>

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
                        float radius, int from, bool lineBoxes) {
    // A cell farther than radius + 1 from the box on one axis is farther than radius from the segment;
    // the extra unit keeps rounding from ever passing over a cell the exact measure would take.
    const float grow = radius + 1.0f;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(a[k], b[k]) - grow - position[k];  // in the ship's offsets
        hi[k] = std::max(a[k], b[k]) + grow - position[k];
    }
    const float limit = radius * radius;
    const bool boxes = lineBoxes && s.lineBoxesKept;
    for (int i = from < 0 ? 0 : from; i < ShipGrid * ShipGrid * ShipGrid; ++i) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        if (r == 0 && s.lineBlockCount[l][c] <= 0) {
            i += 15;
            continue;
        }
        if (r == 0 && boxes) {
            // Every cell of the line lies in its box: when the box is outside, so is each cell, and
            // the test below would pass each one over.
            const LineBox& box = s.lineBoxes[l][c];
            if (box.high[0] < lo[0] || box.low[0] > hi[0] || box.high[1] < lo[1] || box.low[1] > hi[1] ||
                box.high[2] < lo[2] || box.low[2] > hi[2]) {
                i += 15;
                continue;
            }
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

bool LineMayReach(const BattleShip& s, const float position[3], int layer, int column, const float a[3],
                  const float b[3], float reach) {
    if (!s.lineBoxesKept || layer < 0 || layer >= ShipGrid || column < 0 || column >= ShipGrid) return true;
    const LineBox& box = s.lineBoxes[layer][column];
    // Seen from above: a cell is at most `half` from the middle of the box, and no point is nearer
    // to the segment than its shadow on the sea plane is to the segment's shadow.
    const float hx = (box.high[0] - box.low[0]) * 0.5f, hz = (box.high[2] - box.low[2]) * 0.5f;
    const float half = std::sqrt(hx * hx + hz * hz);
    const float px = position[0] + (box.low[0] + box.high[0]) * 0.5f;
    const float pz = position[2] + (box.low[2] + box.high[2]) * 0.5f;
    const float dx = b[0] - a[0], dz = b[2] - a[2], wx = px - a[0], wz = pz - a[2];
    const float dd = dx * dx + dz * dz;
    float t = dd > 0.0f ? (wx * dx + wz * dz) / dd : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = wx - dx * t, ez = wz - dz * t;
    const float shadow = std::sqrt(ex * ex + ez * ez);
    // Room for rounding, growing with the size of the numbers; anything off the number line keeps the line.
    float largest = 0.0f;
    for (float v : {a[0], a[2], b[0], b[2], px, pz}) largest = std::max(largest, std::fabs(v));
    const float spare = 1.0f + largest * 1e-5f;
    return !(shadow > half + reach + spare);
}

bool LineMayMeetSphere(const BattleShip& s, const float position[3], int layer, int column, const float centre[3],
                       float reach) {
    if (!s.lineBoxesKept || layer < 0 || layer >= ShipGrid || column < 0 || column >= ShipGrid) return true;
    const LineBox& box = s.lineBoxes[layer][column];
    // position + offset never rounds outside position + low .. position + high.
    float sum = 0.0f, largest = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float lo = position[k] + box.low[k], hi = position[k] + box.high[k];
        const float gap = std::max(0.0f, std::max(lo - centre[k], centre[k] - hi));
        sum += gap * gap;
        largest = std::max(largest, std::max(std::fabs(centre[k]), std::max(std::fabs(lo), std::fabs(hi))));
    }
    return !(std::sqrt(sum) > reach + 1.0f + largest * 1e-5f);
}

}  // namespace zv
