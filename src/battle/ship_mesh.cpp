// Ship meshes: merging a ship's still blocks slab by slab, noticing what changed, and drawing.
#include "battle/ship_mesh.h"

#include <cmath>

#include "battle/mechanism.h"
#include "data/block_table.h"
#include "kit/collision.h"

namespace zv {
namespace {

// A draw normally compares each cell with the mark left by its last merge, merges again the slabs
// that differ within a per-frame budget, and then shows either one coarse model or the slabs, with
// moving blocks added singly. Scan judges against the marks and clears the fresh flags; MergeSlab
// rewrites the marks of its own layers; MergeCoarse builds from those marks, so it must wait until
// all slabs are fresh. Pieces are merged in the ship's own space with the heading taken out, so
// sailing and steering need no merge: Draw puts position and heading on the finished model.
constexpr int kCells = ShipGrid * ShipGrid * ShipGrid;
// How far a block may stand from where its slab was merged (world units) and still count as there.
constexpr float kMoved = 0.05f;

// Layer, row, column, unlike the penetration walk, which counts columns before rows. With a grid
// of 16, layer 2, row 3, column 5 is (2 * 16 + 3) * 16 + 5 = 565; dividing back gives 565 / 256 =
// 2, 565 / 16 % 16 = 3 and 565 % 16 = 5.
int CellIndex(int l, int r, int c) { return (l * ShipGrid + r) * ShipGrid + c; }

// State -1 counts as solid although DrawBlock never draws such a block.
bool Solid(const ShipCell& c) { return c.present && (c.state == 0 || c.state == -1); }

// A far block may stay undrawn when the line from it to the camera passes close to a solid
// neighbour, which then hides it.
bool HiddenByNeighbour(const BattleShip& ship, int l, int r, int c, kit::Vec3 at, kit::Vec3 eye) {
    static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& s : kSteps) {
        const int nl = l + s[0], nr = r + s[1], nc = c + s[2];
        if (nl < 0 || nl >= ShipGrid || nr < 0 || nr >= ShipGrid || nc < 0 || nc >= ShipGrid) continue;
        const ShipCell& n = ship.cells[nl][nr][nc];
        if (!Solid(n)) continue;
        const kit::Vec3 p{ship.position[0] + n.offset[0], ship.position[1] + n.offset[1],
                          ship.position[2] + n.offset[2]};
        // The segment starts at the block itself, so a neighbour on the side away from the camera
        // is measured at its full spacing: with centres 30 apart that is 30, not below 22.5, and
        // it hides nothing.
        if (kit::SegmentPointDistance(at, eye, p) < 22.5f) return true;
    }
    return false;
}

void DrawBlock(kit::Kit& kit, BattleShip& ship, int l, int r, int c, const ShipView& view) {
    ShipCell& cell = ship.cells[l][r][c];
    if (!cell.present || cell.state == -1 || cell.state == -3 || cell.model < 0) return;
    const kit::Vec3 at{ship.position[0] + cell.offset[0], ship.position[1] + cell.offset[1],
                       ship.position[2] + cell.offset[2]};
    if (kit.BoxOutsideView(at - kit::Vec3{15, 15, 15}, at + kit::Vec3{15, 15, 15})) return;
    // The distance is taken from the segment between the eye and the look-at point, not from the
    // camera, so blocks near what the player looks at are drawn without the neighbour search.
    if (kit::SegmentPointDistance(view.lookAt, view.eye, at) >= ShipCoarseCullDistance &&
        HiddenByNeighbour(ship, l, r, c, at, view.eye))
        return;
    kit.SetModelPosition(cell.model, at);
    kit.SetModelRotation(cell.model, {cell.rotation[0] + ship.rotation[0], cell.rotation[1] + ship.rotation[1],
                                      cell.rotation[2] + ship.rotation[2]});
    // The world has already run the block's clock; drawing only shows the pose (or the model at rest
    // with animations off; a destruction animation always shows).
    kit.SetAnimationTime(cell.model, view.animate || cell.animKind == 4 ? cell.animTime : 0.0f);
    kit.DrawModel(cell.model);
}

// The animation time a draw shows the block at.
float ShownTime(const ShipCell& cell, const ShipView& view) {
    return view.animate || cell.animKind == 4 ? cell.animTime : 0.0f;
}

// Blocks whose look changes from frame to frame: running animations, turrets that turn with their
// aim, parts the mechanism is moving, and blocks tilted about z, whose turn is not the ship's turn
// about y followed by their own.
bool Moves(const BattleShip& ship, const ShipCell& cell, int l, int r, int c, const ShipView& view) {
    // Kind 4 counts as moving even with animations off, matching ShownTime; kinds 1 to 3 count
    // only while animations are on, since otherwise they are shown at time 0 and can be merged.
    if (cell.animIndex >= 0 && (cell.animKind == 4 || (view.animate && cell.animKind >= 1 && cell.animKind <= 3)))
        return true;
    if (cell.blockKind == BlockTurret || ship.weaponOfCell[l][r][c] >= 0) return true;
    if (ship.cellStepsLeft[l][r][c] > 0) return true;
    return cell.rotation[2] + ship.rotation[2] != 0.0f;
}

// The ship's own space: the world's axes turned back by its heading, about its position.
kit::Vec3 ShipSpace(const BattleShip& ship, const float offset[3]) {
    // With a heading of a quarter turn, cs is 0 and sn is -1, so the offset (10, 0, 0) comes back
    // as (0, 0, 10). A block that turns rigidly with its ship therefore keeps the same result at
    // every heading, apart from rounding.
    const float a = -ship.rotation[1];
    const float cs = std::cos(a), sn = std::sin(a);
    return {cs * offset[0] + sn * offset[2], offset[1], cs * offset[2] - sn * offset[0]};
}

// Each axis is tested alone, and the tolerance absorbs the rounding of turning offsets back by a
// changing heading. A NaN fails the test and so counts as moved.
bool Near(kit::Vec3 a, const float b[3]) {
    return std::fabs(a.x - b[0]) <= kMoved && std::fabs(a.y - b[1]) <= kMoved && std::fabs(a.z - b[2]) <= kMoved;
}

bool MechanismRuns(const BattleShip& ship) {
    const Mechanism& m = ship.mechanism;
    return m.framesLeft > 0 || m.delay > 0 || m.step != 0;
}

bool Finite(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// A null list means the whole ship, while an empty list draws nothing. Listed numbers are
// CellIndex values, and those past the grid are skipped.
void DrawBlocksOneByOne(kit::Kit& kit, BattleShip& ship, const ShipView& view, const std::vector<std::uint16_t>* cells) {
    if (cells) {
        for (std::uint16_t i : *cells) {
            if (i >= kCells) continue;
            DrawBlock(kit, ship, i / (ShipGrid * ShipGrid), i / ShipGrid % ShipGrid, i % ShipGrid, view);
        }
        return;
    }
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (ship.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) DrawBlock(kit, ship, l, r, c, view);
        }
}

// Only the flags are cleared: the old models stay, to be handed to MergeModels for replacement,
// and the marks stay until MergeSlab rewrites them. The tilt is stored here because the next Scan
// compares with it.
void ShipMeshes::Restart(BattleShip& ship, Ship& s) {
    for (bool& fresh : s.slabFresh) fresh = false;
    s.coarseFresh = false;
    s.reference = -1;
    s.tilt[0] = ship.rotation[0];
    s.tilt[1] = ship.rotation[2];
}

void ShipMeshes::Scan(BattleShip& ship, Ship& s, const ShipView& view) {
    if (s.marks.size() != kCells) s.marks.assign(kCells, Mark{});
    // The tilt about x is part of every merged piece, and the tilt about z decides which blocks
    // may be merged at all, so any change in either makes all slabs stale. The heading is left out
    // of the test because it is applied at draw time.
    if (!s.used || s.tilt[0] != ship.rotation[0] || s.tilt[1] != ship.rotation[2] || s.lean != lean_)
        Restart(ship, s);
    s.lean = lean_;
    s.used = true;
    // The whole ship turns as one unless a block was moved: one block tells.
    if (s.reference >= 0) {
        const Mark& m = s.marks[static_cast<std::size_t>(s.reference)];
        const ShipCell& cell = ship.cells[s.reference / (ShipGrid * ShipGrid)][s.reference / ShipGrid % ShipGrid][s.reference % ShipGrid];
        if (m.look != Merged || !Near(ShipSpace(ship, cell.offset), m.offset)) Restart(ship, s);
    }
    const bool mechanism = MechanismRuns(ship);
    // The draw after the mechanism stops still checks every offset, so the last step of a movement
    // is caught. At other times the reference block alone stands for all offsets, which saves
    // turning each one back.
    const bool checkOffsets = mechanism || s.mechanism;
    s.mechanism = mechanism;
    s.loose.clear();
    bool changed[ShipSlabs] = {};
    for (int l = 0; l < ShipGrid; ++l) {
        const int slab = l / ShipSlabLayers;
        for (int r = 0; r < ShipGrid; ++r) {
            for (int c = 0; c < ShipGrid; ++c) {
                const int i = CellIndex(l, r, c);
                const ShipCell& cell = ship.cells[l][r][c];
                const Mark& m = s.marks[static_cast<std::size_t>(i)];
                Look look = None;
                if (cell.present && cell.state != -3 && cell.model >= 0 && Finite(cell.offset) && Finite(cell.rotation)) {
                    const bool moves = Moves(ship, cell, l, r, c, view);
                    // A state -1 block is not drawn but still goes into the merge to hide its
                    // neighbours' faces. If it moves it cannot be relied on for that, so it is
                    // left out altogether.
                    if (cell.state == -1) look = moves ? None : Hidden;
                    else look = moves ? Loose : Merged;
                }
                if (look == Loose) s.loose.push_back(static_cast<std::uint16_t>(i));
                if (look == None && m.look == None) continue;
                bool differs = look != m.look;
                if (!differs && (look == Merged || look == Hidden)) {
                    // The turn about z needs no comparison: Merged and Hidden both require the
                    // block's and ship's z turns to add up to 0, and a changed ship tilt has
                    // already restarted everything. The shown time matters only for Merged, as a
                    // Hidden block has no visible pose.
                    differs = cell.model != m.model || cell.blockType != m.blockType || cell.state != m.state ||
                              cell.rotation[0] != m.rotation[0] || cell.rotation[1] != m.rotation[1] ||
                              (look == Merged && ShownTime(cell, view) != m.animTime) ||
                              (checkOffsets && !Near(ShipSpace(ship, cell.offset), m.offset));
                }
                if (!differs) continue;
                // The marks are not updated here, so the same difference is found again at each
                // draw until MergeSlab has run for this slab. With four layers to a slab, a change
                // in layer 4 also marks slab 0, and one in layer 3 also marks slab 1.
                changed[slab] = true;
                // A block at the edge of a slab hides faces of the next slab's blocks too.
                if (l % ShipSlabLayers == 0 && slab > 0) changed[slab - 1] = true;
                if (l % ShipSlabLayers == ShipSlabLayers - 1 && slab + 1 < ShipSlabs) changed[slab + 1] = true;
            }
        }
    }
    for (int k = 0; k < ShipSlabs; ++k) {
        if (!changed[k]) continue;
        s.slabFresh[k] = false;
        // The coarse mesh covers the whole ship, so one changed slab is enough to make it stale.
        s.coarseFresh = false;
    }
}

void ShipMeshes::MergeSlab(kit::Kit& kit, BattleShip& ship, Ship& s, int slab, const ShipView& view) {
    std::vector<kit::MergePiece> pieces;
    pieces.reserve(ShipGrid * ShipGrid * (ShipSlabLayers + 2));
    const int first = slab * ShipSlabLayers, last = first + ShipSlabLayers - 1;
    // One layer beyond each end is read so that faces on the slab's border can be left out: slab 1
    // owns layers 4 to 7 and reads 3 to 8. The outer layers add pieces that are not drawn, and
    // their marks are left to their own slab.
    for (int l = std::max(0, first - 1); l <= std::min(ShipGrid - 1, last + 1); ++l) {
        const bool own = l >= first && l <= last;
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const int i = CellIndex(l, r, c);
                Mark& m = s.marks[static_cast<std::size_t>(i)];
                ShipCell& cell = ship.cells[l][r][c];
                Look look = None;
                if (cell.present && cell.state != -3 && cell.model >= 0 && Finite(cell.offset) && Finite(cell.rotation)) {
                    const bool moves = Moves(ship, cell, l, r, c, view);
                    look = cell.state == -1 ? (moves ? None : Hidden) : (moves ? Loose : Merged);
                }
                if (own) {
                    // Resetting first means a cell whose block is gone ends with look None, so
                    // Scan stops reporting it.
                    m = Mark{};
                    m.look = look;
                }
                // Loose blocks are left out even as hiders: they may turn or move away, and the
                // faces behind them must then be there.
                if (look != Merged && look != Hidden) continue;
                const kit::Vec3 at = ShipSpace(ship, cell.offset);
                if (own) {
                    m.model = cell.model;
                    m.blockType = cell.blockType;
                    m.state = cell.state;
                    m.rotation[0] = cell.rotation[0];
                    m.rotation[1] = cell.rotation[1];
                    m.rotation[2] = cell.rotation[2];
                    m.offset[0] = at.x, m.offset[1] = at.y, m.offset[2] = at.z;
                    m.animTime = ShownTime(cell, view);
                }
                kit::MergePiece p;
                p.model = cell.model;
                p.position = at;
                // The block's own turn and the ship's tilt about x; the heading is the slab's.
                p.rotation = {cell.rotation[0] + ship.rotation[0], cell.rotation[1], 0.0f};
                p.cell[0] = l, p.cell[1] = r, p.cell[2] = c;
                p.drawn = own && look == Merged;
                // The piece is given no time here, so the pose must be set on the model before
                // MergeModels runs.
                if (p.drawn) kit.SetAnimationTime(cell.model, ShownTime(cell, view));
                pieces.push_back(p);
            }
    }
    // The old model is passed in to be reused; if that yields kInvalid, a second try asks for a
    // new one.
    s.slab[slab] = kit.MergeModels(pieces.data(), static_cast<int>(pieces.size()), static_cast<float>(CellSize), false,
                                   s.slab[slab], s.lean);
    if (s.slab[slab] == kit::kInvalid)
        s.slab[slab] = kit.MergeModels(pieces.data(), static_cast<int>(pieces.size()), static_cast<float>(CellSize), false,
                                       kit::kInvalid, s.lean);
    // If both tries fail the slab stays stale, so its blocks are drawn singly and the merge is
    // tried again at the next draw.
    s.slabFresh[slab] = s.slab[slab] != kit::kInvalid;
    ++s.merges;
}

void ShipMeshes::MergeCoarse(kit::Kit& kit, BattleShip& ship, Ship& s, const ShipView& view) {
    std::vector<kit::MergePiece> pieces;
    for (int i = 0; i < kCells; ++i) {
        const Mark& m = s.marks[static_cast<std::size_t>(i)];
        // Looks and offsets come from the marks, not from a new test of the cells, so this relies
        // on every slab having been merged since its last change. Draw ensures that by calling
        // only when all are fresh.
        if (m.look != Merged && m.look != Hidden) continue;
        const int l = i / (ShipGrid * ShipGrid), r = i / ShipGrid % ShipGrid, c = i % ShipGrid;
        const ShipCell& cell = ship.cells[l][r][c];
        kit::MergePiece p;
        p.model = cell.model;
        p.position = {m.offset[0], m.offset[1], m.offset[2]};
        p.rotation = {cell.rotation[0] + ship.rotation[0], cell.rotation[1], 0.0f};
        p.cell[0] = l, p.cell[1] = r, p.cell[2] = c;
        p.drawn = m.look == Merged;
        pieces.push_back(p);
    }
    s.coarse = kit.MergeModels(pieces.data(), static_cast<int>(pieces.size()), static_cast<float>(CellSize), true, s.coarse,
                               s.lean);
    if (s.coarse == kit::kInvalid)
        s.coarse = kit.MergeModels(pieces.data(), static_cast<int>(pieces.size()), static_cast<float>(CellSize), true,
                                   kit::kInvalid, s.lean);
    s.coarseFresh = s.coarse != kit::kInvalid;
}

void ShipMeshes::Draw(kit::Kit& kit, int slot, BattleShip& ship, const ShipView& view) {
    if (view.oneByOne || slot < 0 || slot >= ShipSlotTotal) {
        DrawBlocksOneByOne(kit, ship, view, nullptr);
        return;
    }
    Ship& s = ships_[slot];
    Scan(ship, s, view);
    // Slabs and the coarse mesh share this budget. With 8 allowed and 3 stale slabs, 5 remain, so
    // a far ship can get its coarse mesh in the same draw.
    int budget = view.mergesPerFrame;
    for (int k = 0; k < ShipSlabs && budget > 0; ++k) {
        if (s.slabFresh[k]) continue;
        MergeSlab(kit, ship, s, k, view);
        --budget;
    }
    bool allFresh = true;
    for (bool fresh : s.slabFresh) allFresh = allFresh && fresh;
    if (allFresh && (s.reference < 0 || s.marks[static_cast<std::size_t>(s.reference)].look != Merged)) {
        // The merged block farthest from the ship's upright axis shows best whether it turned with the ship.
        float best = -1.0f;
        s.reference = -1;
        for (int i = 0; i < kCells; ++i) {
            const Mark& m = s.marks[static_cast<std::size_t>(i)];
            // A turn of 0.001 radians moves a block 100 units out by about 0.1, beyond the 0.05
            // tolerance, but one 10 units out by only 0.01, which would go unnoticed. Starting
            // from -1 lets a block right on the axis serve if there is no other.
            const float d = m.offset[0] * m.offset[0] + m.offset[2] * m.offset[2];
            if (m.look == Merged && d > best) {
                best = d;
                s.reference = i;
            }
        }
    }
    const kit::Vec3 middle{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1],
                           ship.position[2] + ship.centre[2]};
    const bool far = Length(middle - view.eye) > view.coarseBeyond;
    // Until the coarse mesh is ready, a far ship keeps being drawn from its slabs.
    if (far && allFresh && !s.coarseFresh && budget > 0) MergeCoarse(kit, ship, s, view);
    const kit::Vec3 place{ship.position[0], ship.position[1], ship.position[2]};
    const kit::Vec3 turn{0.0f, ship.rotation[1], 0.0f};
    s.drewCoarse = far && allFresh && s.coarseFresh;
    if (s.drewCoarse) {
        kit.SetModelPosition(s.coarse, place);
        kit.SetModelRotation(s.coarse, turn);
        kit.DrawModel(s.coarse);
    } else {
        s.fallback.clear();
        for (int k = 0; k < ShipSlabs; ++k) {
            if (s.slabFresh[k]) {
                // A slab with no merged blocks still counts as fresh, but there is nothing to
                // draw.
                if (kit.ModelTriangleCount(s.slab[k]) == 0) continue;
                kit.SetModelPosition(s.slab[k], place);
                kit.SetModelRotation(s.slab[k], turn);
                kit.DrawModel(s.slab[k]);
                continue;
            }
            // Not merged yet: its still blocks one by one this frame.
            for (int l = k * ShipSlabLayers; l < (k + 1) * ShipSlabLayers; ++l)
                for (int r = 0; r < ShipGrid; ++r)
                    for (int c = 0; c < ShipGrid; ++c) {
                        const ShipCell& cell = ship.cells[l][r][c];
                        // Moving blocks are left out because the loose list draws them below;
                        // taking them here too would draw them twice.
                        if (cell.present && cell.model >= 0 && !Moves(ship, cell, l, r, c, view))
                            s.fallback.push_back(static_cast<std::uint16_t>(CellIndex(l, r, c)));
                    }
        }
        DrawBlocksOneByOne(kit, ship, view, &s.fallback);
    }
    // Loose blocks are in neither the slabs nor the coarse mesh, so they are drawn in both cases.
    DrawBlocksOneByOne(kit, ship, view, &s.loose);
}

void ShipMeshes::Forget(kit::Kit& kit, int slot) {
    if (slot < 0 || slot >= ShipSlotTotal) return;
    Ship& s = ships_[slot];
    // Scan sets `used` before any merge, so a slot without it holds no models.
    if (!s.used && s.coarse == kit::kInvalid) return;
    for (int& m : s.slab) {
        if (m != kit::kInvalid) kit.DeleteModel(m);
        m = kit::kInvalid;
    }
    if (s.coarse != kit::kInvalid) kit.DeleteModel(s.coarse);
    // With `used` false again, the next Scan restarts the slot from nothing, so a new ship in it
    // cannot inherit marks or a reference block.
    s = Ship{};
}

void ShipMeshes::ForgetAll(kit::Kit& kit) {
    for (int i = 0; i < ShipSlotTotal; ++i) Forget(kit, i);
}

// The model returned may belong to a slab that is waiting to be merged again.
int ShipMeshes::SlabModel(int slot, int slab) const {
    if (slot < 0 || slot >= ShipSlotTotal || slab < 0 || slab >= ShipSlabs) return kit::kInvalid;
    return ships_[slot].slab[slab];
}

int ShipMeshes::CoarseModel(int slot) const {
    return slot >= 0 && slot < ShipSlotTotal ? ships_[slot].coarse : kit::kInvalid;
}

int ShipMeshes::LooseBlocks(int slot) const {
    return slot >= 0 && slot < ShipSlotTotal ? static_cast<int>(ships_[slot].loose.size()) : 0;
}

int ShipMeshes::Merges(int slot) const { return slot >= 0 && slot < ShipSlotTotal ? ships_[slot].merges : 0; }

bool ShipMeshes::DrewCoarse(int slot) const { return slot >= 0 && slot < ShipSlotTotal && ships_[slot].drewCoarse; }

}  // namespace zv
