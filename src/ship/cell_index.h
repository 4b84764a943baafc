// What a ship keeps beside its grid so that the battle's searches need not look at all 4,096 cells:
// sets of cells (with a sound copy, with an animation clock, with explosive power) and each line's box.
#pragma once

#include <bit>
#include <cstdint>

namespace zv {

struct BattleShip;

constexpr int CellCount = 16 * 16 * 16;

// A set of grid cells, bit layer * 256 + row * 16 + column, walked in that (grid) order.
struct CellSet {
    std::uint64_t bits[CellCount / 64] = {};

    static int Index(int layer, int row, int column) { return (layer << 8) | (row << 4) | column; }
    void Add(int layer, int row, int column) {
        const int i = Index(layer, row, column);
        bits[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    bool Has(int layer, int row, int column) const {
        const int i = Index(layer, row, column);
        return (bits[i >> 6] >> (i & 63)) & 1u;
    }
    void Clear() {
        for (std::uint64_t& w : bits) w = 0;
    }
    // Calls each(layer, row, column) for every cell in the set, in grid order.
    template <typename Each>
    void ForEach(Each&& each) const {
        for (int w = 0; w < CellCount / 64; ++w) {
            for (std::uint64_t left = bits[w]; left != 0; left &= left - 1) {
                const int i = (w << 6) | std::countr_zero(left);
                each(i >> 8, (i >> 4) & 15, i & 15);
            }
        }
    }
};

// The box of one line's offsets: every one of its 16 cells, present or not, lies inside it. A line
// with a cell off the number line (NaN) gets a box without bounds, so that no search passes it over.
struct LineBox {
    float low[3] = {};
    float high[3] = {};
};

// Works out every line's box from the offsets as they stand; the boxes hold from now on until an
// offset changes without them (ForgetLineBoxes).
void RefreshLineBoxes(BattleShip& ship);
// One line again, after its cells have moved.
void RefreshLineBox(BattleShip& ship, int layer, int column);
// The offsets are about to change in a way nobody follows: the searches measure every cell until the
// next refresh.
void ForgetLineBoxes(BattleShip& ship);

}  // namespace zv
