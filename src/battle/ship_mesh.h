// Ship meshes: each ship's still blocks merged into one model per slab of layers (the faces two
// neighbouring blocks hide from each other left out) and a coarse stand-in for far ships, kept up to
// date slab by slab as blocks are lost, turn or move. Blocks that animate, turn or move are drawn one
// by one as before, so their animations keep playing.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/kit.h"
#include "ship/battle_ship.h"

namespace zv {

constexpr int ShipSlabLayers = 4;
constexpr int ShipSlabs = ShipGrid / ShipSlabLayers;

struct ShipView {
    kit::Vec3 eye;
    kit::Vec3 lookAt;
    bool animate = true;            // the animation setting: off shows blocks at rest (destruction always plays)
    float coarseBeyond = 9000.0f;   // a ship whose middle is farther from the eye is drawn from its coarse mesh
    int mergesPerFrame = 8;         // slabs merged a frame at most; the rest draw block by block meanwhile
    bool oneByOne = false;          // every block its own copy, as before ship meshes (benchmarks compare)
};

// Blocks farther than this from the line of sight may stay undrawn behind a solid neighbour.
constexpr float ShipCoarseCullDistance = 1000.0f;

// Draws the blocks of one ship one copy each: all of them, or only the cells listed.
void DrawBlocksOneByOne(kit::Kit& kit, BattleShip& ship, const ShipView& view, const std::vector<std::uint16_t>* cells);

class ShipMeshes {
public:
    // Draws ship `slot` (its merged slabs or its coarse mesh, and its moving blocks one by one),
    // merging again first what changed since the last draw.
    void Draw(kit::Kit& kit, int slot, BattleShip& ship, const ShipView& view);
    // On (as made): merged lean (kit::Kit::MergeModels); off: as merged before (benchmarks compare).
    // Ships merged the other way are merged again at their next draw.
    void SetLean(bool on) { lean_ = on; }
    // Frees the slot's merged models (a sunk ship, the end of a battle).
    void Forget(kit::Kit& kit, int slot);
    void ForgetAll(kit::Kit& kit);

    // For tests and benchmarks: the slab's merged model (kInvalid before its first merge), the coarse
    // one, the blocks drawn one by one at the last draw, and the slab merges so far.
    int SlabModel(int slot, int slab) const;
    int CoarseModel(int slot) const;
    int LooseBlocks(int slot) const;
    int Merges(int slot) const;
    bool DrewCoarse(int slot) const;

private:
    // How a cell is drawn.
    enum Look : std::uint8_t { None, Merged, Loose, Hidden };
    // What a cell's part of the merged slab was made from.
    struct Mark {
        int model = -1;
        int blockType = -1;
        float rotation[3] = {};
        float offset[3] = {};   // where it stood, in the world's axes, when its slab was merged
        float animTime = 0.0f;
        std::int16_t state = 0;
        Look look = None;
    };
    struct Ship {
        bool used = false;
        int slab[ShipSlabs] = {kit::kInvalid, kit::kInvalid, kit::kInvalid, kit::kInvalid};
        bool slabFresh[ShipSlabs] = {};
        int coarse = kit::kInvalid;
        bool coarseFresh = false;
        float heading = 0.0f;      // the ship's heading when its slabs were merged
        float tilt[2] = {};        // its turns about x and z then
        int reference = -1;        // a merged cell whose offset shows that the whole ship turned as one
        float referenceOffset[3] = {};
        bool mechanism = false;    // its moving parts ran at the last draw
        bool drewCoarse = false;
        bool lean = true;          // how its models were merged
        int merges = 0;
        std::vector<Mark> marks;   // per cell, layer-major
        std::vector<std::uint16_t> loose;
        std::vector<std::uint16_t> fallback;  // cells of slabs not merged yet, drawn one by one
    };

    void Scan(BattleShip& ship, Ship& s, const ShipView& view);
    void MergeSlab(kit::Kit& kit, BattleShip& ship, Ship& s, int slab, const ShipView& view);
    void MergeCoarse(kit::Kit& kit, BattleShip& ship, Ship& s, const ShipView& view);
    void Restart(BattleShip& ship, Ship& s);

    Ship ships_[ShipSlotTotal];
    bool lean_ = true;
};

}  // namespace zv
