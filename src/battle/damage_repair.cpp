// Putting destroyed blocks back on a ship in battle (the repair item): the reverse of a block's
// destruction, block by block from its block row.
#include <cstdint>

#include "app/game.h"
#include "battle/battle_sound.h"
#include "battle/damage.h"
#include "data/block_table.h"
#include "ship/assembly.h"

namespace zv {
namespace {

constexpr int kFlagshipKind = -4;
constexpr std::int16_t kDestructionAnim = 4;
constexpr std::int16_t kArmed = -2;

bool HasFlagshipBlock(const BattleShip& ship) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c)
                if (ship.cells[l][r][c].present == 1 && ship.cells[l][r][c].blockKind == kFlagshipKind) return true;
    return false;
}

// A cell whose block went: no longer present, still naming a row of the block table. A block
// playing its destruction animation is still present and finishes going.
bool Destroyed(const Game& g, const ShipCell& cell) {
    return cell.present != 1 && cell.blockType >= 0 && FindBlock(g, cell.blockType) != nullptr;
}

void PutBack(Game& g, BattleShip& ship, int l, int r, int c) {
    ShipCell& cell = ship.cells[l][r][c];
    cell.present = 1;
    cell.state = 0;  // a pending explosion of the lost block goes with it
    cell.animIndex = -1;
    cell.animTime = 0.0f;
    cell.animLength = 0.0f;
    cell.animWeapon = 0;
    if (ship.lineBlockCount[l][c] < ShipGrid) ++ship.lineBlockCount[l][c];
    // A loss never takes the engine output or the deflector count off the ship (the drive keeps
    // its full output), so setting the block up again must not add them twice.
    const float engineOutput = ship.engineOutput;
    const auto deflectors = ship.deflectorBlocks;
    SetUpBlock(g, cell.blockType, l, r, c);  // model, sound, durability, kind, weight, turret count
    ship.engineOutput = engineOutput;
    ship.deflectorBlocks = deflectors;
}

int CountArmed(const BattleShip& ship) {
    int armed = 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c)
                if (ship.cells[l][r][c].state == kArmed) ++armed;
    return armed;
}

}  // namespace

int RestoreDestroyedBlocks(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return 0;
    BattleShip& ship = g.ships[slot];
    if (ship.weight <= 0.0f || ship.liveBlocks < 1) return 0;  // a lost ship stays lost
    const bool hadFlagship = HasFlagshipBlock(ship);
    const int current = g.ships.current;
    g.ships.current = slot;
    int restored = 0;
    bool turret = false;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                if (!Destroyed(g, ship.cells[l][r][c])) continue;
                PutBack(g, ship, l, r, c);
                if (ship.cells[l][r][c].blockKind == BlockTurret) turret = true;
                ++restored;
            }
    if (restored > 0) {
        if (turret) AssembleWeapons(g);  // lost turrets get their mounts back, in the build's order
        ComputeBounds(g);
        MarkEnclosed(g);
        ship.pendingExplosions = static_cast<decltype(ship.pendingExplosions)>(CountArmed(ship));
        StartShipSounds(g, slot);
    }
    g.ships.current = current;
    // The flagship bonus left the fleet with the last flagship block; it comes back with one.
    if (restored > 0 && slot == g.run.PlayerShipSlot && !hadFlagship && HasFlagshipBlock(ship)) {
        for (int l = 0; l < ShipGrid; ++l)
            for (int r = 0; r < ShipGrid; ++r)
                for (int c = 0; c < ShipGrid; ++c) {
                    const ShipCell& cell = ship.cells[l][r][c];
                    if (cell.present != 1 || cell.blockKind != kFlagshipKind) continue;
                    const double f = FirstParam(FindBlock(g, cell.blockType)->Params);
                    const float factor = static_cast<float>(f < 0.0 ? 0.0 : (f > 2.0 ? 2.0 : f));
                    if (factor > 0.0f) ApplyFleetFactor(g, factor);
                    return restored;
                }
    }
    return restored;
}

}  // namespace zv
