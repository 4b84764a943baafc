// Quick searches over a ship's grid for the shells: which present block a shell's path of one frame
// touches, in the penetration walk's order, with a box test before the exact distance.
#pragma once

#include "ship/battle_ship.h"

namespace zv {

// The penetration walk's order: lines with blocks, then layer by layer, column, row; a cell's place
// is layer * 256 + column * 16 + row. Returns the first present cell at or after `from` whose centre
// (`position` + offset) lies within `radius` of the segment a-b, or -1. The same answer as measuring
// every cell, bit for bit: cells outside the segment's box grown by a little more than `radius` are
// passed over without measuring.
// While the ship keeps its line boxes (and `lineBoxes` is true), a line whose box lies outside that
// grown box is passed over whole.
int NextCellNearSegment(const BattleShip& s, const float position[3], const float a[3], const float b[3],
                        float radius, int from, bool lineBoxes = true);

// Whether some cell of line (layer, column) may lie within `reach` of the segment a-b (world; the ship
// at `position`): false only when the line's box is kept and, seen from above, every point of it is
// farther than that, with room to spare for rounding. Without kept boxes always true.
bool LineMayReach(const BattleShip& s, const float position[3], int layer, int column, const float a[3],
                  const float b[3], float reach);

// Whether some cell of line (layer, column) may lie within `reach` of `centre` (world; the ship at
// `position`): false only when the line's box is kept and lies farther than that, with room to spare.
bool LineMayMeetSphere(const BattleShip& s, const float position[3], int layer, int column, const float centre[3],
                       float reach);

// Squared distance from p to the segment a-b: the measure shells and blast rays share.
float SegmentDistanceSquared(const float a[3], const float b[3], const float p[3]);

}  // namespace zv
