// Shell flight: drag and gravity, the sea and the land, the nearest ship, the penetration walk
// through its blocks, impacts handed to the damage model, and deflection by kind -2 blocks. The same
// flight runs ahead of time, without side effects, for the shell camera.
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/camera.h"
#include "battle/damage.h"
#include "battle/gunnery.h"
#include "battle/motion.h"
#include "battle/shell_camera.h"
#include "battle/ship_index.h"
#include "data/block_table.h"
#include "ship/assembly.h"

namespace zv {
namespace {

struct Segment {
    float a[3];
    float b[3];
};

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

constexpr std::int16_t kGone = -3;  // block state: exploded or destroyed

// Durability after a charge is taken off: a charge off the table's scale, either way, saturates the
// 16-bit durability instead of wrapping it.
std::int16_t Worn(std::int16_t durability, float charge) {
    const double v = static_cast<double>(durability) - static_cast<double>(charge);
    if (std::isnan(v)) return durability;
    return static_cast<std::int16_t>(v >= 32767.0 ? 32767.0 : (v <= -32768.0 ? -32768.0 : v));
}

// The shell's impact sound while the mount that lent it still holds it; -1 once the turret is gone
// (its sounds freed, their handles free for any other sound).
int ImpactSound(const Game& g, const Shell& sh) {
    if (sh.impactSound < 0 || !ShipSlots::Valid(sh.soundShip) || sh.soundWeapon < 0 ||
        sh.soundWeapon >= MountCapacity || sh.soundBarrel < 0 || sh.soundBarrel >= MaxBarrels)
        return -1;
    const WeaponMount& m = g.ships[sh.soundShip].mounts[sh.soundWeapon];
    return m.secondSounds[sh.soundBarrel] == sh.impactSound ? sh.impactSound : -1;
}

// A cell the shell can meet: present and not gone (a block keeps its cell only while it is on show).
bool Solid(const ShipCell& cell) { return cell.present == 1 && cell.state != kGone; }

// The first point of segment a-b within `radius` of `centre`; `out` stays as it is when the
// segment never comes that close. A segment that starts inside gives its start.
void EntryPoint(const Segment& seg, const float centre[3], float radius, float out[3]) {
    float d[3], f[3];
    float a = 0.0f, b = 0.0f, c = -radius * radius;
    for (int k = 0; k < 3; ++k) {
        d[k] = seg.b[k] - seg.a[k];
        f[k] = seg.a[k] - centre[k];
        a += d[k] * d[k];
        b += f[k] * d[k];
        c += f[k] * f[k];
    }
    if (c <= 0.0f) {
        for (int k = 0; k < 3; ++k) out[k] = seg.a[k];
        return;
    }
    const float disc = b * b - a * c;
    if (!(a > 0.0f) || disc < 0.0f) return;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f || t > 1.0f) return;
    for (int k = 0; k < 3; ++k) out[k] = seg.a[k] + d[k] * t;
}

// Squared distance from point p to the segment.
float SegmentDistance2(const Segment& seg, const float p[3]) { return SegmentDistanceSquared(seg.a, seg.b, p); }

void ShellEffect(Game& g, int effect, const float at[3]) {
    Gunnery& gun = GunneryOf(g);
    if (gun.hooks.effect) gun.hooks.effect(g, effect, at);
}

// The two water effects; the splash (effect 0) brings its own sound. Until the effects are wired
// in, the splash sound plays here.
void WaterEffects(Game& g, const float at[3]) {
    if (!GunneryOf(g).hooks.effect) {
        PlayAt(g, g.media.splashSound, at[0], at[1], at[2]);
        return;
    }
    ShellEffect(g, 0, at);
    ShellEffect(g, 1, at);
}

int Behaviour(const Game& g, int slot) { return ShipSlots::Valid(slot) ? g.mission.ai[slot].behaviour : 0; }

bool ShellCamOn(const Game& g, int index) {
    return g.battle.ShellCam != 0 && g.battle.camera.shellSlot == index;
}

// The shell camera's copy of the shell it follows, taken after the shell's frame.
void NoteFollowedShell(Game& g, int index) {
    if (!ShellCamOn(g, index)) return;
    const Shell& sh = GunneryOf(g).shells[index];
    BattleCamera& c = g.battle.camera;
    for (int k = 0; k < 3; ++k) {
        c.shellPosition[k] = sh.position[k];
        c.shellVelocity[k] = sh.velocity[k];
    }
    c.shellGravity = sh.gravity;
    c.shellYaw = sh.yaw;
}

// Where the ships are for a shell's flight: the live ships, or the positions the computer ships have
// reached in the look-ahead. Everything else (blocks, centres, sides) is read from the live ships.
struct ShipView {
    const Game& g;
    const float (*moved)[3] = nullptr;  // per slot; nullptr: the live positions
    int anchorTimer = 0;                // the player's anchor turn: the ship cannot be hit

    const float* Position(int slot) const { return moved ? moved[slot] : g.ships[slot].position; }
};

ShipView LiveView(const Game& g) { return ShipView{g, nullptr, g.battle.AnchorTimer}; }

// The ship whose centre is nearest to the segment among the alive ships; -1 when none is nearer
// than 9999.
int NearestShip(const ShipView& view, const Segment& seg, float& distance) {
    int best = -1;
    float bestD = 9999.0f;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& s = view.g.ships[i];
        if (!Alive(s)) continue;
        const float* p = view.Position(i);
        const float c[3] = {p[0] + s.centre[0], p[1] + s.centre[1], p[2] + s.centre[2]};
        const float d = std::sqrt(SegmentDistance2(seg, c));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    distance = bestD;
    return best;
}

// One frame of drag, gravity and motion; `seg` runs from where the shell was to where it is.
void MoveShell(Shell& sh, Segment& seg) {
    for (int k = 0; k < 3; ++k) seg.a[k] = sh.position[k];
    sh.velocity[0] *= sh.drag;
    sh.velocity[2] *= sh.drag;
    const float f = sh.velocity[1] * sh.drag;
    sh.position[0] += sh.velocity[0];
    sh.position[1] -= f;
    sh.position[2] += sh.velocity[2];
    sh.velocity[1] = f + sh.gravity;
    for (int k = 0; k < 3; ++k) seg.b[k] = sh.position[k];
}

// What the rest of a frame's flight found after the move.
struct FlightFrame {
    enum End { Flying, Water, Deep, Land };
    End end = Flying;
    bool splash = false;    // a sinking charge touched the water (its first contact)
    float landPoint[3] = {};
    int ship = -1;          // the ship whose blocks the segment may touch; -1 none
};

// The water, the land, the muzzle guard and the nearest ship, for a shell that has just moved. Changes
// only the shell (height at the water, the splash and muzzle flags).
FlightFrame FlightAfterMove(const ShipView& view, Shell& sh, const Segment& seg) {
    const Game& g = view.g;
    FlightFrame f;
    if (sh.kind == WeaponDepthCharge) {
        if (sh.position[1] <= 0.0f && !sh.splashed) {
            sh.position[1] = 5.0f;
            sh.splashed = 1;
            f.splash = true;
        }
        if (sh.position[1] < DepthChargeFollowDepth) {
            f.end = FlightFrame::Deep;
            return f;
        }
    } else if (sh.position[1] <= 0.0f) {
        sh.position[1] = 5.0f;
        f.end = FlightFrame::Water;
        return f;
    }
    const int land = g.mission.setup.landModel;
    if (land >= 0) {
        const kit::SegmentHit hit =
            g.kit.CollideSegment(land, {seg.a[0], seg.a[1], seg.a[2]}, {seg.b[0], seg.b[1], seg.b[2]});
        if (hit.hit) {
            f.end = FlightFrame::Land;
            f.landPoint[0] = hit.point.x;
            f.landPoint[1] = hit.point.y;
            f.landPoint[2] = hit.point.z;
            return f;
        }
    }
    if (sh.muzzleGuard) {
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) d2 += (sh.position[k] - sh.start[k]) * (sh.position[k] - sh.start[k]);
        if (d2 > MuzzleGuardDistance * MuzzleGuardDistance) sh.muzzleGuard = 0;
        return f;
    }
    float distance = 0.0f;
    const int ship = NearestShip(view, seg, distance);
    if (ship < 0 || ship == sh.owner || !(distance < ShellShipRange)) return f;
    if (ship == g.run.PlayerShipSlot && view.anchorTimer >= 1) return f;
    f.ship = ship;
    return f;
}

// The first present cell at or after `from` (in the penetration walk's order) whose sphere the
// segment touches, or -1.
int NextTouchedCell(const Game& g, const BattleShip& s, const float position[3], const Segment& seg, int from) {
    return NextCellNearSegment(s, position, seg.a, seg.b, ShellHitRadius, from, g.battle.plainSearches == 0);
}

int RandomKindBlock(Game& g, const BattleShip& s, bool deflector, float out[3], int slot) {
    std::vector<GridPos> list;
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (s.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) {
                const ShipCell& cell = s.cells[l][r][c];
                if (cell.present != 1) continue;
                if (deflector ? cell.blockKind == -2 : cell.explosivePower > 0.0f)
                    list.push_back(GridPos{static_cast<std::int8_t>(l), static_cast<std::int8_t>(r),
                                           static_cast<std::int8_t>(c)});
            }
        }
    if (list.empty()) return 0;
    const GridPos p = list[static_cast<std::size_t>(g.battle.rng.Upto(static_cast<int>(list.size()) - 1))];
    CellWorldPosition(g, slot, p.layer, p.row, p.column, out);
    return 1;
}

bool HasDeflector(const BattleShip& s) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (s.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r)
                if (s.cells[l][r][c].present == 1 && s.cells[l][r][c].blockKind == -2) return true;
        }
    return false;
}

// A type -2 shell meets a kind -2 block: it may turn toward another ship's deflector or
// explosive block.
void Deflect(Game& g, Shell& sh, int hitSlot, const ShipCell& cell) {
    const BlockDef* def = FindBlock(g, cell.blockType);
    const int p = def ? static_cast<int>(FirstParam(def->Params)) : 0;
    std::vector<int> list;
    for (int i = 0; i < ShipSlotTotal; ++i)
        if (i != hitSlot && Alive(g.ships[i]) && HasDeflector(g.ships[i])) list.push_back(i);
    bool first = true;
    const int r = g.battle.rng.Upto(100);
    if (r >= p) {
        first = false;
        list.clear();
        const int ownerSide = ShipSlots::Valid(sh.owner) ? g.ships[sh.owner].side : -1;
        for (int i = 0; i < ShipSlotTotal; ++i) {
            const BattleShip& s = g.ships[i];
            if (i == hitSlot || i == sh.owner || !Alive(s) || s.side == ownerSide || s.submerged) continue;
            list.push_back(i);
        }
    }
    const int n = static_cast<int>(list.size());
    const int pick = g.battle.rng.Upto(first && n > 0 ? n + 1 : n);
    if (pick >= n) return;
    const int target = list[static_cast<std::size_t>(pick)];
    float to[3];
    const BattleShip& s = g.ships[target];
    if (!RandomKindBlock(g, s, true, to, target) && !RandomKindBlock(g, s, false, to, target)) return;
    const float dx = to[0] - sh.position[0], dz = to[2] - sh.position[2], dy = to[1] - sh.position[1];
    const float flat = std::sqrt(dx * dx + dz * dz);
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(flat > 0.0f) || !(dist > 0.0f)) return;
    sh.velocity[0] = sh.speed * dx / flat;
    sh.velocity[2] = sh.speed * dz / flat;
    sh.velocity[1] = (sh.position[1] - to[1]) * sh.speed / dist;
}

// A shell stops inside block (l, r, c) of ship `slot`.
void Impact(Game& g, int index, int slot, int l, int r, int c, const Segment& seg) {
    Gunnery& gun = GunneryOf(g);
    Shell& sh = gun.shells[index];
    BattleShip& s = g.ships[slot];
    ShipCell& cell = s.cells[l][r][c];
    if (ShellCamOn(g, index)) {
        if (g.battle.ShellCam == 2) {
            EndShellCamera(g);
        } else {
            // The camera lingers on its own copy; the slot is free for the next shell at once.
            NoteFollowedShell(g, index);
            g.battle.ShellCam = 2;
            g.battle.camera.lingerFrames = ShellLingerFrames;
            g.battle.camera.shellSlot = -1;
        }
    }
    s.shake.framesLeft = 90;
    float at[3];
    CellWorldPosition(g, slot, l, r, c, at);
    PlayAt(g, ImpactSound(g, sh), at[0], at[1], at[2]);
    if (sh.charge < 10.0f) {
        const BlockDef* def = FindBlock(g, cell.blockType);
        if (def && def->Durability > 9) cell.durability = Worn(cell.durability, sh.charge);
        ShellEffect(g, 6, at);
    } else {
        cell.durability = Worn(cell.durability, sh.charge);
        if (sh.kind == WeaponTorpedo) {
            WaterEffects(g, sh.position);
            ShellEffect(g, 1, sh.position);
        } else {
            ShellEffect(g, 2, at);
        }
        if (Behaviour(g, slot) != ComputerNoShake) {
            StartShake(g, slot, 90);
            if (s.weight > 0.0f) {
                s.thrust[0] += sh.velocity[0] / (0.9f * s.weight);
                s.thrust[2] += sh.velocity[2] / (0.9f * s.weight);
            }
        }
    }
    // Where the segment enters the block: its cube taken as the sphere that fits inside it, so that
    // the point is worked out from the world alone (the block's model is placed by the drawing).
    float point[3] = {sh.position[0], sh.position[1], sh.position[2]};
    EntryPoint(seg, at, CellSize * 0.5f, point);
    // Removed without ending the shell camera: it lingers on the impact.
    if (sh.inUse && sh.model >= 0) g.kit.DeleteModel(sh.model);
    sh.model = -1;
    sh.inUse = 0;
    sh.lifetime = 0;
    Explode(g, slot, point, sh.charge, CauseCharge);
}

// The penetration walk through the ship's present blocks. True when the shell is gone.
bool WalkBlocks(Game& g, int index, int slot, const Segment& seg) {
    Gunnery& gun = GunneryOf(g);
    Shell& sh = gun.shells[index];
    BattleShip& s = g.ships[slot];
    for (int i = NextTouchedCell(g, s, s.position, seg, 0); i >= 0; i = NextTouchedCell(g, s, s.position, seg, i + 1)) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        ShipCell& cell = s.cells[l][r][c];
        if (!Solid(cell)) continue;
        float at[3];
        CellWorldPosition(g, slot, l, r, c, at);
        if (cell.blockKind == -2 && sh.kind == WeaponDeflected) {
            PlayAt(g, g.media.shellSounds[g.battle.cosmetic.Upto(2)], at[0], at[1], at[2]);
            Deflect(g, sh, slot, cell);
            return false;
        }
        sh.penetration = static_cast<std::int16_t>(sh.penetration - cell.durability);
        if (sh.penetration < 1) {
            Impact(g, index, slot, l, r, c, seg);
            return true;
        }
        if (sh.charge <= 10.0f) cell.durability = 0;
        if (cell.durability > 0) continue;
        cell.durability = 0;
        const float power = cell.explosivePower;
        const int destroyed = DestroyBlock(g, slot, l, r, c, 0, 0, CausePenetration, 0);
        if (s.weight <= 0.0f || s.liveBlocks < 1) {
            s.weight = 0.0f;
            s.pendingExplosions = 0;
        }
        if (!sh.impactPlayed) {
            PlayAt(g, g.media.hullHitSound, at[0], at[1], at[2]);
            sh.impactPlayed = 1;
        }
        ShellEffect(g, 6, at);
        if (ShellCamOn(g, index) && power <= 0.0f) EndShellCamera(g);
        if (destroyed) {
            Explode(g, slot, at, sh.charge, CauseCharge);
            return false;
        }
    }
    return false;
}

// The look-ahead's walk: the first block that changes anything decides. A block with explosive power
// is what the camera waits for; stopping in a block without it, or clearing one, would end the camera
// at once (the live walk ends it there), and a deflection leaves the rest of the flight to chance.
// Returns 1 follow, 0 do not, -1 the shell flies on.
int ForecastWalk(const ShipView& view, Shell& sh, int slot, const Segment& seg, ShellForecast& out) {
    const BattleShip& s = view.g.ships[slot];
    const float* position = view.Position(slot);
    for (int i = NextTouchedCell(view.g, s, position, seg, 0); i >= 0;
         i = NextTouchedCell(view.g, s, position, seg, i + 1)) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        const ShipCell& cell = s.cells[l][r][c];
        if (!Solid(cell)) continue;
        out.ship = slot;
        out.layer = l;
        out.row = r;
        out.column = c;
        if (cell.blockKind == -2 && sh.kind == WeaponDeflected) return 0;
        sh.penetration = static_cast<std::int16_t>(sh.penetration - cell.durability);
        if (cell.explosivePower > 0.0f) return 1;
        if (sh.penetration < 1) return 0;
        if (sh.charge <= 10.0f || cell.durability <= 0) return 0;
    }
    out.ship = out.layer = out.row = out.column = -1;
    return -1;
}

// The computer ships' share of the look-ahead: their motion only, on copies of the moving values.
struct Coasting {
    float position[ShipSlotTotal][3];
    float velocity[ShipSlotTotal][3];
    float thrust[ShipSlotTotal][3];
    bool moves[ShipSlotTotal];
};

// The damping and integration of the motion step (drive, rudder and contacts are the computer's
// choices of later frames, unknown here).
void Coast(Coasting& w) {
    for (int i = 0; i < ShipSlotTotal; ++i) {
        if (!w.moves[i]) continue;
        float* v = w.velocity[i];
        float* t = w.thrust[i];
        v[0] *= 0.98f;
        v[2] *= 0.98f;
        t[0] *= 0.75f;
        t[2] *= 0.75f;
        for (int k = 0; k < 3; ++k) v[k] += t[k];
        w.position[i][0] += v[0];
        w.position[i][2] += v[2];
    }
}

}  // namespace

void RemoveShell(Game& g, int index) {
    if (index < 0 || index >= ShellSlotCount) return;
    Shell& sh = GunneryOf(g).shells[index];
    if (sh.inUse && sh.model >= 0) g.kit.DeleteModel(sh.model);
    sh.model = -1;
    sh.inUse = 0;
    sh.lifetime = 0;
    if (ShellCamOn(g, index)) EndShellCamera(g);
}

void StepShells(Game& g) {
    Gunnery& gun = GunneryOf(g);
    const ShipView view = LiveView(g);
    for (int i = 0; i < ShellSlotCount; ++i) {
        Shell& sh = gun.shells[i];
        if (sh.lifetime == 0) continue;
        // A followed shell that runs out of time gives the camera back.
        if (--sh.lifetime == 0 && g.battle.ShellCam == 1 && ShellCamOn(g, i)) EndShellCamera(g);
        Segment seg{};
        MoveShell(sh, seg);
        g.kit.SetModelPosition(sh.model, {sh.position[0], sh.position[1], sh.position[2]});
        const FlightFrame f = FlightAfterMove(view, sh, seg);
        if (f.splash) WaterEffects(g, sh.position);
        if (f.end == FlightFrame::Water) WaterEffects(g, sh.position);
        if (f.end == FlightFrame::Land) {
            PlayAt(g, ImpactSound(g, sh), sh.position[0], sh.position[1], sh.position[2]);
            ShellEffect(g, 2, f.landPoint);
            if (sh.kind == WeaponTorpedo) WaterEffects(g, f.landPoint);
        }
        if (f.end != FlightFrame::Flying) {
            RemoveShell(g, i);
            continue;
        }
        if (f.ship >= 0) WalkBlocks(g, i, f.ship, seg);
        NoteFollowedShell(g, i);
    }
}

// The look-ahead works on a copy of the shell and on copies of the ships' positions, velocities and
// thrusts only. That is the same as flying the shell through a full copy of the 41 ships: the flight
// reads the ships' positions (which the computer ships' motion changes in the copy) and their blocks,
// centres and sides (which nothing changes in the copy: the walk stops at the first block that would
// change, see ForecastWalk). The live world is only read.
ShellForecast ForecastShell(const Game& g, int index) {
    ShellForecast out;
    if (index < 0 || index >= ShellSlotCount) return out;
    Shell sh = g.gunnery.shells[index];
    if (sh.lifetime == 0) return out;
    Coasting w;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& s = g.ships[i];
        for (int k = 0; k < 3; ++k) {
            w.position[i][k] = s.position[k];
            w.velocity[i][k] = s.velocity[k];
            w.thrust[i][k] = s.thrust[k];
        }
        w.moves[i] = i != g.run.PlayerShipSlot && Alive(s) && g.mission.ai[i].slot == i;
    }
    ShipView view{g, w.position, g.battle.AnchorTimer};
    for (int frame = 1; frame <= ShellLookAheadFrames; ++frame) {
        out.frames = frame;
        // The world step moves the ships (and counts the anchor turn down) before the shells.
        if (frame > 1 && view.anchorTimer > 0) --view.anchorTimer;
        Coast(w);
        // A shell that runs out of time gives the camera back.
        if (--sh.lifetime == 0) return out;
        Segment seg{};
        MoveShell(sh, seg);
        const FlightFrame f = FlightAfterMove(view, sh, seg);
        if (f.end != FlightFrame::Flying) return out;
        if (sh.kind != WeaponDepthCharge && sh.position[1] < ShellFollowDepth) return out;
        if (f.ship < 0) continue;
        const int decided = ForecastWalk(view, sh, f.ship, seg, out);
        if (decided >= 0) {
            out.follow = decided;
            return out;
        }
    }
    return out;
}

void DrawShells(Game& g) {
    Gunnery& gun = GunneryOf(g);
    for (const Shell& sh : gun.shells)
        if (sh.inUse && sh.lifetime != 0 && sh.model >= 0) g.kit.DrawModel(sh.model);
}

}  // namespace zv
