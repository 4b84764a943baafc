// Each line's box of offsets, kept beside a ship's grid for the battle's searches.
#include "ship/cell_index.h"

#include <cmath>
#include <limits>

#include "ship/battle_ship.h"

namespace zv {

// Folds the offsets of a line's ShipGrid cells into a minimum and maximum per axis;
// RefreshLineBoxes does so for the whole grid before raising the flag that ForgetLineBoxes lowers.
// Refreshing one line leaves that flag as it was.
void RefreshLineBox(BattleShip& ship, int layer, int column) {
    if (layer < 0 || layer >= ShipGrid || column < 0 || column >= ShipGrid) return;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    LineBox& box = ship.lineBoxes[layer][column];
    bool unbounded = false;
    for (int k = 0; k < 3; ++k) {
        box.low[k] = kInf;
        box.high[k] = -kInf;
    }
    for (int r = 0; r < ShipGrid; ++r) {
        const float* o = ship.cells[layer][r][column].offset;
        for (int k = 0; k < 3; ++k) {
            // NaN fails both comparisons below, so without this flag the cell would leave no trace
            // in the box.
            if (std::isnan(o[k])) unbounded = true;
            if (o[k] < box.low[k]) box.low[k] = o[k];
            if (o[k] > box.high[k]) box.high[k] = o[k];
        }
    }
    if (!unbounded) return;
    for (int k = 0; k < 3; ++k) {
        box.low[k] = -kInf;
        box.high[k] = kInf;
    }
}

void RefreshLineBoxes(BattleShip& ship) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) RefreshLineBox(ship, l, c);
    ship.lineBoxesKept = 1;
}

void ForgetLineBoxes(BattleShip& ship) { ship.lineBoxesKept = 0; }

}  // namespace zv
