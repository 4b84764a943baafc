// Blasts on a ship: a shell's charge at its impact point, and the chain explosions of armed blocks
// that go off one after another. Rays from the centre spend their power on the blocks they cross.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/motion.h"
#include "battle/ship_index.h"

namespace zv {
namespace {

constexpr float kBlockRadius = 30.0f;  // the sphere a block offers to blasts
constexpr float kFalloff = 0.15f;      // power lost per unit of distance
constexpr int kLargeExplosion = 3;
constexpr int kDestructionAnim = 4;  // a block's animation kind while it breaks up

struct Hit {
    int l, r, c;
    float at[3];
    float distance;
    int durability;  // when collected
    bool damaged;
};

float Distance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether the segment a-b passes within `radius` of p.
bool SegmentMeets(const float a[3], const float b[3], const float p[3], float radius) {
    return SegmentDistanceSquared(a, b, p) <= radius * radius;
}

bool Afloat(const BattleShip& s) { return s.weight > 0.0f && s.liveBlocks >= 1; }

// Present blocks whose sphere meets the blast sphere, nearest first (grid order between equals).
std::vector<Hit> Collect(const Game& g, int slot, const float centre[3], float radius, int skipL, int skipR, int skipC) {
    std::vector<Hit> hits;
    const BattleShip& ship = g.ships[slot];
    // Lines whose box lies beyond the blast are passed over; the rest in the same grid order.
    bool reaches[ShipGrid][ShipGrid];
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c)
            reaches[l][c] = g.battle.plainSearches != 0 ||
                            LineMayMeetSphere(ship, ship.position, l, c, centre, radius + kBlockRadius);
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                if (!reaches[l][c]) continue;
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1 || (l == skipL && r == skipR && c == skipC)) continue;
                Hit h{l, r, c, {}, 0.0f, cell.durability, false};
                CellWorldPosition(g, slot, l, r, c, h.at);
                h.distance = Distance(h.at, centre);
                if (h.distance <= radius + kBlockRadius) hits.push_back(h);
            }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

int Damage(float power, float distance) {
    const double d = std::trunc(power - kFalloff * distance);
    return d <= 0.0 ? 0 : (d > 32767.0 ? 32767 : static_cast<int>(d));
}

void Wear(ShipCell& cell, int amount) {
    const int v = cell.durability - amount;
    cell.durability = static_cast<std::int16_t>(v < -32768 ? -32768 : v);
}

// Destroys a worn-out block. False when the blast must stop: the ship is lost, or an item rebuilt it.
bool Break(Game& g, int slot, const Hit& h, int cause) {
    ShipCell& cell = g.ships[slot].cells[h.l][h.r][h.c];
    if (cell.present != 1 || cell.durability >= 1) return true;
    const int destroyed = DestroyBlock(g, slot, h.l, h.r, h.c, 0, 0, cause, 0);
    BattleShip& ship = g.ships[slot];
    if (destroyed) StartSmoke(g, slot, h.l, h.r, h.c);
    if (!Afloat(ship)) {
        ship.weight = 0.0f;
        ship.pendingExplosions = 0;
        return false;
    }
    return destroyed != 0;
}

// A small charge wears only the light blocks it reaches.
void SmallBlast(Game& g, int slot, const float centre[3], float power, int cause) {
    const int amount = static_cast<int>(power);
    for (const Hit& h : Collect(g, slot, centre, 1.5f * power, -1, -1, -1)) {
        ShipCell& cell = g.ships[slot].cells[h.l][h.r][h.c];
        if (cell.present != 1 || cell.durability >= 10) continue;
        Wear(cell, amount);
        if (!Break(g, slot, h, cause)) return;
    }
}

// One ray of a shell's blast: blocks already hit by this blast stop it.
bool ChargeRay(Game& g, int slot, const float centre[3], float power, std::vector<Hit>& hits, const Hit& target) {
    float rest = power;
    for (Hit& h : hits) {
        if (!SegmentMeets(centre, target.at, h.at, kBlockRadius)) continue;
        if (h.damaged) return true;
        rest -= static_cast<float>(std::max(0, h.durability));
        ShipCell& cell = g.ships[slot].cells[h.l][h.r][h.c];
        if (rest > 0.0f) Wear(cell, Damage(rest, h.distance));
        h.damaged = true;
        if (!Break(g, slot, h, CauseCharge)) return false;
        if (rest <= 0.0f) return true;
    }
    return true;
}

// One ray of a chain explosion: blocks already hit are worn again but not broken by it.
bool ChainRay(Game& g, int slot, const float centre[3], float power, std::vector<Hit>& hits, const Hit& target) {
    float rest = power;
    for (Hit& h : hits) {
        if (!SegmentMeets(centre, target.at, h.at, kBlockRadius)) continue;
        rest -= static_cast<float>(std::max(0, h.durability));
        ShipCell& cell = g.ships[slot].cells[h.l][h.r][h.c];
        if (rest > 0.0f && (!h.damaged || cell.present == 1)) Wear(cell, Damage(rest, h.distance));
        if (!h.damaged) {
            h.damaged = true;
            if (!Break(g, slot, h, CauseChain)) return false;
        }
        if (rest <= 0.0f) return true;
    }
    return true;
}

}  // namespace

void Explode(Game& g, int slot, const float centre[3], float power, int cause) {
    if (!ShipSlots::Valid(slot) || !centre || !std::isfinite(power) || power <= 0.0f) return;
    if (power < 10.0f) {
        SmallBlast(g, slot, centre, power, cause);
        return;
    }
    std::vector<Hit> hits = Collect(g, slot, centre, 1.5f * power, -1, -1, -1);
    for (std::size_t i = hits.size(); i-- > 0;) {
        const Hit target = hits[i];
        if (!ChargeRay(g, slot, centre, power, hits, target)) return;
    }
}

void StepChainExplosion(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& ship = g.ships[slot];
    int found[3] = {-1, 0, 0};
    for (int l = 0; l < ShipGrid && found[0] < 0; ++l)
        for (int c = 0; c < ShipGrid && found[0] < 0; ++c)
            for (int r = 0; r < ShipGrid; ++r)
                if (ship.cells[l][r][c].state == -2) {
                    found[0] = l, found[1] = r, found[2] = c;
                    break;
                }
    if (found[0] < 0) {
        ship.pendingExplosions = 0;  // the count had nothing left to go off
        return;
    }
    ShipCell& cell = ship.cells[found[0]][found[1]][found[2]];
    // A block still playing its destruction animation goes off now but stays on show until the
    // animation ends (its removal then marks it gone); any other block is gone already.
    cell.state = cell.present == 1 && cell.animKind == kDestructionAnim ? 0 : -3;
    --ship.pendingExplosions;
    ship.explosionDelay = static_cast<std::int16_t>(10 + g.battle.rng.Upto(120));
    float at[3];
    CellWorldPosition(g, slot, found[0], found[1], found[2], at);
    PlayAt(g, g.media.explosionSound, at[0], at[1], at[2]);
    SpawnEffect(g, kLargeExplosion, at[0], at[1], at[2]);
    const float power = cell.explosivePower;
    if (!std::isfinite(power) || power <= 0.0f) return;
    std::vector<Hit> hits = Collect(g, slot, at, 1.5f * power, found[0], found[1], found[2]);
    for (std::size_t i = hits.size(); i-- > 0;) {
        const Hit target = hits[i];
        if (!ChainRay(g, slot, at, power, hits, target)) return;
    }
}

}  // namespace zv
