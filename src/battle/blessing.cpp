// The shrine's blessing: a one-sortie boost the player's ship takes into its next battle.
#include <cmath>
#include <cstdint>

#include "app/game.h"
#include "battle/damage.h"
#include "ship/assembly.h"

namespace zv {
namespace {

// A modifier that applies: above 0 and a real number.
bool Applies(float x) { return x > 0.0f && std::isfinite(x); }
// A reducing modifier: strictly between 0 and 1.
bool Reduces(float x) { return x > 0.0f && x < 1.0f; }

// Works in double and clamps before the cast, since a value beyond 16 bits can't be converted
// reliably: 101 x 1.5 gives 151, 30000 x 1.5 stops at 32767.
std::int16_t ScaledDurability(std::int16_t durability, float x) {
    const double d = std::trunc(durability * static_cast<double>(x));
    return static_cast<std::int16_t>(d > 32767.0 ? 32767.0 : (d < -32768.0 ? -32768.0 : d));
}

}  // namespace

// Scales the ship's values in place, so a second call on the same ship compounds the boost.
void ApplyBless(const float (&bless)[BlessCount], BattleShip& ship) {
    if (Applies(bless[0]))
        for (auto& layer : ship.cells)
            for (auto& row : layer)
                for (ShipCell& cell : row)
                    if (cell.present == 1) cell.durability = ScaledDurability(cell.durability, bless[0]);
    if (Applies(bless[1])) {
        ship.engineOutput *= bless[1];
        // Power must be worked out again once the engine output has changed.
        RecomputePower(ship);
    }
    for (int w = 0; w < ship.weaponCount && w < MountCapacity; ++w) {
        WeaponMount& m = ship.mounts[w];
        if (Applies(bless[2])) m.def.Charge *= bless[2];
        if (Reduces(bless[3])) {
            // Rounds down, so 90 frames x 0.75 gives 67, and 1 x 0.5 gives 0, which the bar scale
            // below must not divide by.
            m.def.ReloadFrames = static_cast<int>(std::trunc(m.def.ReloadFrames * static_cast<double>(bless[3])));
            m.reloadTime = m.def.ReloadFrames;
            m.barScale = m.def.ReloadFrames != 0 ? 100.0f / static_cast<float>(m.def.ReloadFrames) : 0.0f;
        }
        if (Reduces(bless[4])) m.def.Spread *= bless[4];
    }
}

// UseBless is cleared only once the boost is applied; an invalid player slot leaves it set.
bool ApplyBlessingAtSortie(Game& g) {
    if (g.campaign.UseBless != 1 || !ShipSlots::Valid(g.run.PlayerShipSlot)) return false;
    ApplyBless(g.campaign.Bless, g.ships[g.run.PlayerShipSlot]);
    g.campaign.UseBless = 0;
    return true;
}

}  // namespace zv
