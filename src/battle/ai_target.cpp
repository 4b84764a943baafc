// Computer ships' gunnery: choosing the enemy and the block to aim at, choosing a ready weapon whose
// muzzles are clear of the ship's own blocks, and aiming and firing it.
#include <cmath>
#include <cstdlib>

#include "app/game.h"
#include "kit/collision.h"
#include "battle/ai.h"
#include "battle/block_pose.h"
#include "battle/gunnery.h"
#include "battle/motion.h"
#include "battle/ship_index.h"

namespace zv {
namespace {

constexpr float kPi = 3.14159265f;
constexpr int kDrawAt = 1;                  // item effect: computer ships lose the player's ship
constexpr int kDrawFire = 5;                // item effect: computer ships aim at the player's ship

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

int Draw(Game& g) { return g.battle.rng.Upto(32767); }

bool InGrid(int layer, int row, int column) {
    return layer >= 0 && layer < ShipGrid && row >= 0 && row < ShipGrid && column >= 0 && column < ShipGrid;
}

void Location(const BattleShip& s, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = s.position[k] + s.centre[k];
}

// Distance from `point` to the ship's last movement segment (its location a frame ago to now).
float DistanceToTrack(const BattleShip& s, const float point[3]) {
    const kit::Vec3 from{s.previousPosition[0] + s.centre[0], s.previousPosition[1] + s.centre[1],
                         s.previousPosition[2] + s.centre[2]};
    const kit::Vec3 to{s.position[0] + s.centre[0], s.position[1] + s.centre[1], s.position[2] + s.centre[2]};
    return kit::SegmentPointDistance(from, to, {point[0], point[1], point[2]});
}

// An alive ship of another side within `range`: the nearest (60 %) or any one of them. -1: none.
int EnemyInRange(Game& g, int slot, float range) {
    const BattleShip& own = g.ships[slot];
    float here[3];
    Location(own, here);
    int inRange[ShipSlotTotal];
    int count = 0, nearest = -1;
    float best = 0.0f;
    const bool nearestWanted = Draw(g) % 10 + 1 >= 5;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& other = g.ships[i];
        if (i == slot || !Alive(other) || other.side == own.side) continue;
        const float d = DistanceToTrack(other, here);
        if (!(d < range)) continue;
        inRange[count++] = i;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (count == 0) return -1;
    return nearestWanted ? nearest : inRange[Draw(g) % count];
}

// One of the target's present blocks with explosive power, as the aim cell. False when it has none.
bool PickAimBlock(Game& g, ShipAi& ai, const BattleShip& target) {
    if (g.battle.plainSearches == 0) {
        // The cells that ever had explosive power, in the same grid order as the full count below.
        auto explosive = [&](int l, int r, int c) {
            const ShipCell& cell = target.cells[l][r][c];
            return cell.present == 1 && cell.explosivePower > 0.0f;
        };
        int count = 0;
        target.explosiveCells.ForEach([&](int l, int r, int c) { count += explosive(l, r, c) ? 1 : 0; });
        if (count == 0) return false;
        int pick = Draw(g) % count;
        bool found = false;
        target.explosiveCells.ForEach([&](int l, int r, int c) {
            if (found || !explosive(l, r, c) || pick-- > 0) return;
            ai.aimLayer = l;
            ai.aimRow = r;
            ai.aimColumn = c;
            found = true;
        });
        return found;
    }
    int count = 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = target.cells[l][r][c];
                count += cell.present == 1 && cell.explosivePower > 0.0f ? 1 : 0;
            }
    if (count == 0) return false;
    int pick = Draw(g) % count;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = target.cells[l][r][c];
                if (cell.present != 1 || !(cell.explosivePower > 0.0f) || pick-- > 0) continue;
                ai.aimLayer = l;
                ai.aimRow = r;
                ai.aimColumn = c;
                return true;
            }
    return false;
}

// The world position of the record's aim cell on its target. False when there is none.
bool AimPoint(const Game& g, const ShipAi& ai, float out[3]) {
    if (!ShipSlots::Valid(ai.target) || !InGrid(ai.aimLayer, ai.aimRow, ai.aimColumn)) return false;
    CellWorldPosition(g, ai.target, ai.aimLayer, ai.aimRow, ai.aimColumn, out);
    return true;
}

// Turns weapon `w`'s block and model to yaw `psi` (world) and puts the model on its block.
void TurnWeapon(Game& g, int slot, int w, float psi) {
    BattleShip& s = g.ships[slot];
    const int l = s.weaponLayer[w], r = s.weaponRow[w], c = s.weaponColumn[w];
    if (!InGrid(l, r, c)) return;
    ShipCell& cell = s.cells[l][r][c];
    cell.rotation[1] = psi - s.rotation[1];
    const WeaponMount& m = s.mounts[w];
    float at[3];
    CellWorldPosition(g, slot, l, r, c, at);
    g.kit.SetModelPosition(m.model, {at[0], at[1], at[2]});
    g.kit.SetModelRotation(m.model, {cell.rotation[0] + s.rotation[0], psi, cell.rotation[2] + s.rotation[2]});
}

float YawTo(const float from[3], const float to[3]) { return std::atan2(to[0] - from[0], to[2] - from[2]); }

// Whether every muzzle line of weapon `w` to `aim` stays clear of the ship's own blocks.
bool MuzzlesClear(Game& g, int slot, int w, const float aim[3]) {
    const BattleShip& s = g.ships[slot];
    const WeaponMount& m = s.mounts[w];
    const int barrels = std::abs(static_cast<int>(m.def.Barrels));
    const kit::Vec3 to{aim[0], aim[1], aim[2]};
    for (int b = 0; b < barrels && b < MaxBarrels; ++b) {
        const kit::Vec3 from = MuzzlePoint(g, slot, w, b);
        const float a[3] = {from.x, from.y, from.z};
        const bool boxes = g.battle.plainSearches == 0;
        for (int l = 0; l < ShipGrid; ++l)
            for (int c = 0; c < ShipGrid; ++c) {
                if (s.lineBlockCount[l][c] <= 0) continue;
                if (boxes && !LineMayReach(s, s.position, l, c, a, aim, MuzzleClearance)) continue;
                for (int r = 0; r < ShipGrid; ++r) {
                    if (s.cells[l][r][c].present != 1) continue;
                    if (l == s.weaponLayer[w] && r == s.weaponRow[w] && c == s.weaponColumn[w]) continue;
                    float at[3];
                    CellWorldPosition(g, slot, l, r, c, at);
                    if (kit::SegmentPointDistance(from, to, {at[0], at[1], at[2]}) < MuzzleClearance) return false;
                }
            }
    }
    return true;
}

// A weapon that can fire now: usable, loaded, with a cannon and a model on a block of the grid.
bool Ready(const BattleShip& s, int w) {
    const WeaponMount& m = s.mounts[w];
    return s.weaponLayer[w] >= 0 && m.reloadCounter < 1 && m.cannon >= 0 && m.model >= 0 &&
           InGrid(s.weaponLayer[w], s.weaponRow[w], s.weaponColumn[w]);
}

}  // namespace

int ChooseTarget(Game& g, int forced, int slot) {
    if (!ShipSlots::Valid(slot)) return 1;
    ShipAi& ai = g.mission.ai[slot];
    const BattleShip& own = g.ships[slot];
    const int player = g.run.PlayerShipSlot;
    const bool playersSide = ShipSlots::Valid(player) && own.side == g.ships[player].side;
    // Only ships of the player's side take the focus target; a sunk one is no target.
    ai.target = playersSide && ShipSlots::Valid(forced) && Alive(g.ships[forced]) ? forced : -1;
    if (ai.target < 0) {
        ai.target = EnemyInRange(g, slot, ai.behaviourParam);
        if (ai.target < 0) return 1;
    }
    const TimedEffect& effect = g.items.timed;
    if (effect.framesLeft > 0 && ShipSlots::Valid(player)) {
        if (effect.kind == kDrawFire && !playersSide && Alive(g.ships[player])) ai.target = player;
        if (effect.kind == kDrawAt && ai.target == player) {
            ai.target = -1;
            return 1;
        }
    }
    PickAimBlock(g, ai, g.ships[ai.target]);  // none: the aim cell stays as it was
    return 0;
}

int ChooseWeapon(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return -1;
    ShipAi& ai = g.mission.ai[slot];
    float aim[3];
    if (!AimPoint(g, ai, aim)) return -1;
    const BattleShip& s = g.ships[slot];
    const int count = s.weaponCount < MountCapacity ? s.weaponCount : MountCapacity;
    int w = count - 1;
    while (w >= 0 && !Ready(s, w)) --w;
    if (w < 0) return -1;
    // Only the last ready weapon is tried: a masked one holds the others back until it bears.
    float at[3];
    CellWorldPosition(g, slot, s.weaponLayer[w], s.weaponRow[w], s.weaponColumn[w], at);
    TurnWeapon(g, slot, w, YawTo(at, aim));
    if (!MuzzlesClear(g, slot, w, aim)) return -1;
    ai.weapon = w;
    ai.gunLayer = s.weaponLayer[w];
    ai.gunRow = s.weaponRow[w];
    ai.gunColumn = s.weaponColumn[w];
    return 1;
}

void AimAndFire(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    const ShipAi& ai = g.mission.ai[slot];
    BattleShip& s = g.ships[slot];
    const int w = ai.weapon;
    float aim[3];
    if (w < 0 || w >= MountCapacity || w >= s.weaponCount || !Ready(s, w) || !AimPoint(g, ai, aim)) return;
    if (!InGrid(ai.gunLayer, ai.gunRow, ai.gunColumn)) return;
    float from[3];
    CellWorldPosition(g, slot, ai.gunLayer, ai.gunRow, ai.gunColumn, from);
    const float dx = aim[0] - from[0], dy = aim[1] - from[1], dz = aim[2] - from[2];
    const float psi = YawTo(from, aim);
    const float theta = ComputerElevation(std::sqrt(dx * dx + dy * dy + dz * dz), ai.aimRow - ai.gunRow);
    TurnWeapon(g, slot, w, psi);
    WeaponMount& m = s.mounts[w];
    DrawDispersion(g, m.def.Spread);
    FireWeapon(g, slot, -(psi + kPi / 2.0f), theta, w, m.model, slot);
    m.reloadCounter = m.def.ReloadFrames;
}

}  // namespace zv
