// Block sounds in battle: starting, following and stopping the blocks' looping sound copies.
#include "battle/battle_sound.h"

#include "app/game.h"

namespace zv {
namespace {

// The effect volume (0..100) on the kit's scale (0..255); a value outside the range counts as its end.
int EffectVolume(const Game& g) {
    const int volume = g.settings.SeVolume < 0 ? 0 : (g.settings.SeVolume > 100 ? 100 : g.settings.SeVolume);
    return static_cast<int>(volume * 2.55);
}

void PlaceAtBlock(Game& g, const BattleShip& ship, const ShipCell& cell) {
    g.kit.SetSoundPosition(cell.sound, ship.position[0] + cell.offset[0], ship.position[1] + cell.offset[1],
                           ship.position[2] + cell.offset[2]);
}

// Calls `each(ship, cell)` for every present cell of one ship that holds a sound copy.
template <typename Each>
void ForEachSoundingCellOf(BattleShip& ship, Each each) {
    for (auto& layer : ship.cells)
        for (auto& row : layer)
            for (ShipCell& cell : row)
                if (cell.present == 1 && cell.sound != kit::kInvalid) each(ship, cell);
}

// The same for every slot.
template <typename Each>
void ForEachSoundingCell(Game& g, Each each) {
    for (int i = 0; i < ShipSlotTotal; ++i) ForEachSoundingCellOf(g.ships[i], each);
}

void StartLoop(Game& g, int volume, const BattleShip& ship, const ShipCell& cell) {
    g.kit.SetSoundVolume(cell.sound, volume);
    PlaceAtBlock(g, ship, cell);
    // Sliding and turning blocks sound once at each step of their motion, not all battle long.
    if (cell.blockKind == -5 || cell.blockKind == -6) return;
    g.kit.PlaySound(cell.sound, kit::Play::Loop, true);
}

}  // namespace

void StartBlockSounds(Game& g) {
    if (g.settings.Sfx == 0) return;
    const int volume = EffectVolume(g);
    ForEachSoundingCell(g, [&](const BattleShip& ship, const ShipCell& cell) { StartLoop(g, volume, ship, cell); });
}

void StartShipSounds(Game& g, int slot) {
    if (!ShipSlots::Valid(slot) || g.settings.Sfx == 0) return;
    const int volume = EffectVolume(g);
    ForEachSoundingCellOf(g.ships[slot],
                          [&](const BattleShip& ship, const ShipCell& cell) { StartLoop(g, volume, ship, cell); });
}

void FollowBlockSounds(Game& g, int slot) {
    if (!ShipSlots::Valid(slot) || g.settings.Sfx == 0) return;
    const BattleShip& ship = g.ships[slot];
    const int count = ship.blockListCount < ShipGrid * ShipGrid * ShipGrid ? ship.blockListCount
                                                                         : ShipGrid * ShipGrid * ShipGrid;
    // Enclosed blocks and blocks outside the view follow too: an engine inside the hull would
    // otherwise hum where the ship was built, and one behind the camera where it was last seen.
    if (g.battle.plainSearches == 0) {
        // The cells that ever had a sound copy, rather than all the listed blocks.
        ship.soundCells.ForEach([&](int l, int r, int c) {
            const ShipCell& cell = ship.cells[l][r][c];
            if (cell.present == 1 && cell.sound != kit::kInvalid) PlaceAtBlock(g, ship, cell);
        });
        return;
    }
    for (int i = 0; i < count; ++i) {
        const GridPos& p = ship.blockList[i];
        if (p.layer < 0 || p.layer >= ShipGrid || p.row < 0 || p.row >= ShipGrid || p.column < 0 ||
            p.column >= ShipGrid)
            continue;
        const ShipCell& cell = ship.cells[p.layer][p.row][p.column];
        if (cell.present != 1 || cell.sound == kit::kInvalid) continue;
        PlaceAtBlock(g, ship, cell);
    }
}

void StopBlockSounds(Game& g) {
    ForEachSoundingCell(g, [&](const BattleShip&, const ShipCell& cell) { g.kit.StopSound(cell.sound); });
}

}  // namespace zv
