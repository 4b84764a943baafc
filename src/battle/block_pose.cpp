// The world's block poses: the per-frame animation clock of every block and the placing of a block's
// model from the world's own values before a muzzle is read from it.
#include "battle/block_pose.h"

#include "app/game.h"
#include "data/block_table.h"
#include "battle/motion.h"

namespace zv {
namespace {

bool InGrid(int l, int r, int c) { return l >= 0 && l < ShipGrid && r >= 0 && r < ShipGrid && c >= 0 && c < ShipGrid; }

// Animation kinds the clock runs: 1 loops, 2 engine speed, 3 the weapon's reload.
bool ClockRuns(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

void StepBlockAnimations(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& ship = g.ships[slot];
    if (!(ship.weight > 0.0f)) return;
    // Each clock runs on its own values, so the cells may be taken in any order.
    auto step = [&](int l, int r, int c) {
        ShipCell& cell = ship.cells[l][r][c];
        if (cell.present != 1 || cell.model < 0 || cell.animIndex < 0 || !ClockRuns(cell.animKind)) return;
        int reloadElapsed = 0;
        if (cell.animKind == 3 && cell.animWeapon >= 0 && cell.animWeapon < MountCapacity) {
            const WeaponMount& m = ship.mounts[cell.animWeapon];
            if (m.reloadCounter > 0) reloadElapsed = m.reloadTime - m.reloadCounter;
        }
        cell.animTime = NextAnimTime(cell.animKind, cell.animTime, ship.throttleRamp, reloadElapsed, cell.animLength);
        g.kit.SetAnimationTime(cell.model, cell.animTime);
    };
    if (g.battle.plainSearches == 0) {
        // Only SetUpBlock starts a clock, and it marks the cell.
        ship.clockCells.ForEach([&](int l, int r, int c) {
            if (ship.lineBlockCount[l][c] > 0) step(l, r, c);
        });
        return;
    }
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (ship.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) step(l, r, c);
        }
}

void PoseBlockModel(Game& g, int slot, int layer, int row, int column) {
    if (!ShipSlots::Valid(slot) || !InGrid(layer, row, column)) return;
    const BattleShip& ship = g.ships[slot];
    const ShipCell& cell = ship.cells[layer][row][column];
    if (cell.model < 0) return;
    float at[3];
    CellWorldPosition(g, slot, layer, row, column, at);
    g.kit.SetModelPosition(cell.model, {at[0], at[1], at[2]});
    g.kit.SetModelRotation(cell.model, {cell.rotation[0] + ship.rotation[0], cell.rotation[1] + ship.rotation[1],
                                        cell.rotation[2] + ship.rotation[2]});
    g.kit.SetAnimationTime(cell.model, cell.animTime);
}

kit::Vec3 MuzzlePoint(Game& g, int slot, int weapon, int barrel) {
    if (!ShipSlots::Valid(slot) || weapon < 0 || weapon >= MountCapacity || barrel < 0 || barrel >= MaxBarrels)
        return {};
    const BattleShip& ship = g.ships[slot];
    const WeaponMount& m = ship.mounts[weapon];
    if (m.model < 0) return {};
    const int l = ship.weaponLayer[weapon], r = ship.weaponRow[weapon], c = ship.weaponColumn[weapon];
    if (InGrid(l, r, c) && ship.cells[l][r][c].model == m.model) PoseBlockModel(g, slot, l, r, c);
    return m.muzzleFrames[barrel] >= 0 ? g.kit.FramePosition(m.model, m.muzzleFrames[barrel])
                                       : g.kit.ModelPosition(m.model);
}

}  // namespace zv
