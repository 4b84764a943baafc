// Battle effects: smoke puffs and their emitters on destroyed blocks, muzzle smoke, wake rings,
// the sea's texture scroll and the hooks that let gunnery start effects.
#include <cmath>

#include "app/game.h"
#include "battle/effects.h"

namespace zv {
namespace {

// A puff's size: r200 x 0.01 x scale, or 0.1 when that is 0.
float PuffSize(Game& g, float scale) {
    // A draw of 50 with scale 0.2 gives 50 x 0.01 x 0.2 = 0.1. The fallback replaces exactly 0 and
    // nothing else, so a small draw stays smaller than it: a draw of 1 gives 0.002.
    const float size = static_cast<float>(g.battle.cosmetic.Upto(200)) * 0.01f * scale;
    return size == 0.0f ? 0.1f : size;
}

// Both spawners ask this before they draw random numbers, so an attempt on a full pool takes
// nothing from the cosmetic generator.
bool FreeSlot(const Game& g) {
    for (const EffectRecord& e : g.effects.pool)
        if (e.active == 0) return true;
    return false;
}

// The three values index the ship's cell and line arrays directly, so StartSmoke refuses and
// StepSmoke skips a cell that fails here.
bool CellInGrid(int layer, int row, int column) {
    return layer >= 0 && layer < ShipGrid && row >= 0 && row < ShipGrid && column >= 0 && column < ShipGrid;
}

}  // namespace

// A puff's random vector serves twice: it displaces the puff from (x, y, z) and becomes its
// velocity. With fx 1.9 a draw of 500 gives 500 x 1.9 x 0.0001 = 0.095. The first attempt that
// finds the pool full ends the loop, and the number made so far is returned.
int SpawnSmokePuffs(Game& g, float x, float y, float z, int count, float fx, float fy, float fz, float dx, float dy,
                    float dz, float rise, float spinFactor) {
    util::Rng& r = g.battle.cosmetic;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        if (!FreeSlot(g)) break;
        const float size = PuffSize(g, 0.2f);
        // A braced list is evaluated left to right, so the x, y and z draws keep their order; as
        // function arguments they could run in another order and give other puffs for the same
        // seed.
        float v[3] = {static_cast<float>(r.Upto(1000)) * fx, static_cast<float>(r.Upto(1000)) * fy,
                      static_cast<float>(r.Upto(1000)) * fz};
        for (float& a : v)
            if (r.Upto(10) < 5) a = -a;
        for (float& a : v) a *= 0.0001f;
        const float spin = static_cast<float>(r.Upto(100)) * spinFactor * 0.0001f;
        const int slot = effects_detail::Take(g, SmokePuff, x + v[0], y + v[1], z + v[2]);
        if (slot < 0) break;
        EffectRecord& e = g.effects.pool[static_cast<std::size_t>(slot)];
        e.size = size;
        for (int k = 0; k < 3; ++k) e.velocity[k] = v[k];
        e.deceleration[0] = dx;
        e.deceleration[1] = dy;
        e.deceleration[2] = dz;
        e.rise = rise;
        e.spin = spin;
        ++made;
    }
    return made;
}

// Unlike SpawnSmokePuffs this flips no signs: each velocity component has the sign of its factor
// or is 0, so the smoke leaves along the given direction and only its strength varies.
int SpawnMuzzleSmoke(Game& g, float x, float y, float z, float fx, float fy, float fz, float rise, float spinFactor) {
    util::Rng& r = g.battle.cosmetic;
    int made = 0;
    for (int i = 0; i < 8; ++i) {
        if (!FreeSlot(g)) continue;  // an attempt without a free slot spawns nothing
        const float size = PuffSize(g, 0.15f);
        const float v[3] = {static_cast<float>(r.Upto(1000)) * fx * 0.0001f,
                            static_cast<float>(r.Upto(1000)) * fy * 0.0001f,
                            static_cast<float>(r.Upto(1000)) * fz * 0.0001f};
        const float spin = static_cast<float>(r.Upto(100)) * spinFactor * 0.0001f;
        const int slot = effects_detail::Take(g, MuzzleSmoke, x + v[0], y + v[1], z + v[2]);
        if (slot < 0) continue;
        EffectRecord& e = g.effects.pool[static_cast<std::size_t>(slot)];
        e.size = size;
        for (int k = 0; k < 3; ++k) {
            e.velocity[k] = v[k];
            // A fortieth of the velocity, so it keeps the velocity's sign and grows with it: 0.02
            // gives 0.0005.
            e.deceleration[k] = v[k] * 0.025f;
        }
        e.rise = rise;
        e.spin = spin;
        ++made;
    }
    return made;
}

// Takes the first emitter whose timer has run out and returns its index, or -1 for a bad ship or
// cell or when all are busy. Running emitters are not searched for the same cell, so a second call
// for it starts a second emitter.
int StartSmoke(Game& g, int slot, int layer, int row, int column) {
    if (!ShipSlots::Valid(slot) || !CellInGrid(layer, row, column)) return -1;
    for (int i = 0; i < SmokeEmitterCount; ++i) {
        SmokeEmitter& s = g.effects.emitters[i];
        if (s.timer >= 1) continue;
        s.timer = SmokeFrames;
        s.ship = slot;
        s.layer = layer;
        s.row = row;
        s.column = column;
        s.puffs = 1;
        return i;
    }
    return -1;
}

void StepSmoke(Game& g) {
    for (SmokeEmitter& s : g.effects.emitters) {
        if (!ShipSlots::Valid(s.ship) || !CellInGrid(s.layer, s.row, s.column)) continue;
        BattleShip& ship = g.ships[s.ship];
        // An expired emitter keeps its ship and cell, so this branch repeats on each call until
        // StartSmoke gives the emitter a new cell.
        if (s.timer <= 0) {
            // The smoke is over: turning may now leave the line behind once its blocks are gone.
            ship.lineTurnCount[s.layer][s.column] = ship.lineBlockCount[s.layer][s.column];
            continue;
        }
        s.timer = static_cast<std::int16_t>(s.timer - 1);
        // Tested after the countdown, so a timer that has just reached 0 still puffs once.
        if (s.timer % SmokePuffEvery != 0) continue;
        const float* at = ship.cells[s.layer][s.row][s.column].offset;
        SpawnSmokePuffs(g, ship.position[0] + at[0], ship.position[1] + at[1], ship.position[2] + at[2], s.puffs,
                        1.9f, 10.9f, 1.9f, 0.0f, 0.0f, 0.0f, 1.1f, 1.1f);
    }
}

// Counts only calls in which the ship moved far enough. With an interval of 10, ten such calls
// raise the timer and the eleventh lays the ring and clears it. It must run while previousPosition
// still holds the earlier position.
void StepWake(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& ship = g.ships[slot];
    if (!(ship.weight > 0.0f) || ship.leavesWake != 1) return;
    const float dx = ship.position[0] - ship.previousPosition[0];
    const float dy = ship.position[1] - ship.previousPosition[1];
    const float dz = ship.position[2] - ship.previousPosition[2];
    // A step of 0.06 along both x and z is about 0.085 long and too short. The timer then keeps
    // its value, and the negated test also returns for a NaN length.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) >= 0.1f)) return;
    if (ship.wakeTimer < ship.wakeInterval) {
        ship.wakeTimer = static_cast<std::int16_t>(ship.wakeTimer + 1);
        return;
    }
    SpawnEffect(g, WakeRing, ship.position[0] + ship.centre[0], -1.0f, ship.position[2] + ship.centre[2]);
    ship.wakeTimer = 0;
}

void ScrollSea(Game& g) {
    float* s = g.effects.seaScroll;  // s, t, p, q
    const BattleCamera& c = g.battle.camera;
    s[0] += 0.00025f;
    s[1] -= 0.0002f;
    // Drift alone needs about 4000 calls to bring s[0] to 1. The camera's share is added after
    // this test, so a value past 1 lasts until the next call.
    for (int k = 0; k < 2; ++k)
        if (s[k] >= 1.0f || s[k] <= -1.0f) s[k] = 0.0f;
    // The camera's own step of this frame: the listener has already taken previousEye over by now.
    float* last = g.effects.scrollEye;
    // Old eye minus new: a camera move of +10 in x makes ex -10, which adds 0.005 to s[0] and
    // 0.015 to s[2]. The same move in z lowers s[1] and s[3] by those amounts.
    const float ex = last[0] - c.eye[0], ez = last[2] - c.eye[2];
    for (int k = 0; k < 3; ++k) last[k] = c.eye[k];
    s[0] -= ex * 0.0005f;
    s[1] += ez * 0.0005f;
    s[2] = std::fmod(s[2] - ex * 0.0015f, 1.0f);  // a whole texture further looks the same
    s[3] = std::fmod(s[3] + ez * 0.0015f, 1.0f);
    const int water = g.mission.setup.waterModel;
    g.kit.SetModelTextureScroll(water, 0, s[0], s[1]);
    g.kit.SetModelTextureScroll(water, 1, s[2], s[3]);
}

// The hooks capture nothing and act on the game passed to them, so they keep no reference to g.
void ConnectEffectHooks(Game& g) {
    g.gunnery.hooks.effect = [](Game& game, int effect, const float at[3]) {
        SpawnEffect(game, effect, at[0], at[1], at[2]);
    };
    // v goes in as the per-axis factors, not as a finished velocity: a component of 20 with a draw
    // of 500 gives 1.0.
    g.gunnery.hooks.smoke = [](Game& game, const float at[3], const float v[3]) {
        SpawnMuzzleSmoke(game, at[0], at[1], at[2], v[0], v[1], v[2], 0.5f, 0.01f);
    };
}

}  // namespace zv
