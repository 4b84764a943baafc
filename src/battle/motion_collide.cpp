// Ship collisions and shaking: running aground on the land, pushing apart ships that touch, and
// the shake that hits start.
#include <cmath>
#include <vector>

#include "app/game.h"
#include "kit/collision.h"
#include "battle/camera.h"
#include "battle/motion.h"

namespace zv {
namespace {

constexpr int kLandPolygonCap = 128;
constexpr float kBlockRadius = 30.0f;
constexpr float kBlockHeight = 30.0f;
constexpr float kLandPush = 0.07f;
constexpr float kShipPush = 0.05f;
constexpr int kPushSteps = 20;
constexpr float kPushedClear = 30.0f;
constexpr int kQuietBehaviour = -900;

bool CameraRides(const Game& g, int slot) {
    return slot == g.run.PlayerShipSlot && g.battle.CameraMode == 2;
}

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

bool Quiet(const Game& g, int slot) {
    const ShipAi& ai = g.mission.ai[slot];
    return ai.slot >= 0 && ai.behaviour == kQuietBehaviour;
}

float FlatDistanceSq(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return dx * dx + dz * dz;
}

void WorldCentre(const BattleShip& s, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = s.position[k] + s.centre[k];
}

// The bottom-row cell of an occupied line of `slot` nearest (horizontally) to `to`; false without blocks.
bool NearestBottomCell(const Game& g, int slot, const float to[3], float out[3]) {
    const BattleShip& s = g.ships[slot];
    float best = 0.0f;
    bool found = false;
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (s.lineBlockCount[l][c] <= 0) continue;
            float p[3];
            CellWorldPosition(g, slot, l, 0, c, p);
            const float d = FlatDistanceSq(p, to);
            if (found && d >= best) continue;
            best = d;
            found = true;
            for (int k = 0; k < 3; ++k) out[k] = p[k];
        }
    return found;
}

std::vector<kit::HitPolygon>& PolygonBuffer() {
    static std::vector<kit::HitPolygon> polygons;  // the world step runs on one thread
    return polygons;
}

// Part 1: the blocks against the land model.
void RunAground(Game& g, int slot) {
    BattleShip& s = g.ships[slot];
    const MissionSetup& sea = g.mission.setup;
    if (sea.landFlag == 1) return;
    std::vector<kit::HitPolygon>& polygons = PolygonBuffer();
    const kit::Vec3 around{s.position[0] + s.centre[0], s.position[1], s.position[2] + s.centre[2]};
    if (sea.landModel < 0 || g.kit.CollideSphere(sea.landModel, around, LandCheckRadius, polygons, 1) == 0) {
        s.touchingLand = 0;
        return;
    }
    const kit::Vec3 moved{s.position[0] - s.previousPosition[0], s.position[1] - s.previousPosition[1],
                          s.position[2] - s.previousPosition[2]};
    kit::SlideRules rules;
    rules.floors = false;  // the sea holds the ship up; only walls push it
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (s.lineBlockCount[l][c] <= 0) continue;
            float at[3];
            CellWorldPosition(g, slot, l, 0, c, at);
            const kit::Vec3 p{at[0], at[1], at[2]};
            if (g.kit.CollideCapsule(sea.landModel, p, p + kit::Vec3{0.0f, kBlockHeight, 0.0f}, kBlockRadius,
                                     polygons, kLandPolygonCap) == 0)
                continue;
            const kit::SlideResult out = kit::SlideSphere(p - moved, p, kBlockRadius, polygons, rules);
            s.thrust[0] = kLandPush * (out.position.x - p.x);
            s.thrust[1] = kLandPush * (out.position.y - p.y);
            s.thrust[2] = kLandPush * (out.position.z - p.z);
            for (float& v : s.velocity) v = 0.0f;
            s.position[0] += s.thrust[0];
            s.position[2] += s.thrust[2];
            if (CameraRides(g, slot)) {
                MoveCamera(g, s.thrust[0], s.thrust[2]);
                AimCamera(g);
            }
            if (s.touchingLand == 0) {
                PlayAt(g, g.media.grindSound, p.x, p.y, p.z);
                s.touchingLand = 1;
            }
            return;
        }
    // Near the land but no block on it: the next touch is a new contact.
    s.touchingLand = 0;
}

// The nearest ship this one may bump into this frame, or -1.
int ContactCandidate(const Game& g, int slot) {
    const BattleShip& s = g.ships[slot];
    float own[3];
    WorldCentre(s, own);
    int found = -1;
    float best = LandCheckRadius * LandCheckRadius;
    for (int o = 0; o < ShipSlotTotal; ++o) {
        if (o == slot) continue;
        const BattleShip& other = g.ships[o];
        if (!Alive(other) || other.collidedThisFrame || other.kind == 1) continue;
        if (Quiet(g, slot) && Quiet(g, o)) continue;
        float theirs[3];
        WorldCentre(other, theirs);
        const float d = FlatDistanceSq(own, theirs);
        if (d > best || (found >= 0 && d == best)) continue;
        best = d;
        found = o;
    }
    return found;
}

void MoveShip(Game& g, int slot, float dx, float dz) {
    BattleShip& s = g.ships[slot];
    s.position[0] += dx;
    s.position[2] += dz;
    if (CameraRides(g, slot)) MoveCamera(g, dx, dz);
}

// Part 2: two ships whose bottom cells meet; only this ship is pushed.
void ShipContact(Game& g, int slot) {
    BattleShip& s = g.ships[slot];
    if (s.collidedThisFrame) return;
    const int o = ContactCandidate(g, slot);
    float mine[3], theirs[3], otherCentre[3];
    if (o >= 0) WorldCentre(g.ships[o], otherCentre);
    if (o >= 0 && NearestBottomCell(g, slot, otherCentre, mine) && NearestBottomCell(g, o, mine, theirs)) {
        float d[3] = {theirs[0] - mine[0], theirs[1] - mine[1], theirs[2] - mine[2]};
        if (std::fabs(d[0]) + std::fabs(d[2]) <= ContactDistance) {
            if (std::fabs(d[0]) + std::fabs(d[2]) < 1e-3f) {
                // Cells on the same spot: push apart along the line between the centres.
                float own[3];
                WorldCentre(s, own);
                const float cx = otherCentre[0] - own[0], cz = otherCentre[2] - own[2];
                const float len = std::sqrt(cx * cx + cz * cz);
                d[0] = len > 1e-3f ? cx / len : 1.0f;
                d[2] = len > 1e-3f ? cz / len : 0.0f;
            }
            s.collidedThisFrame = 1;
            g.ships[o].collidedThisFrame = 1;
            for (int k = 0; k < 3; ++k) s.velocity[k] = -kShipPush * d[k];
            for (int i = 0; i < kPushSteps; ++i) {
                MoveShip(g, slot, s.velocity[0], s.velocity[2]);
                mine[0] += s.velocity[0];
                mine[2] += s.velocity[2];
                if (FlatDistanceSq(mine, theirs) > kPushedClear * kPushedClear) break;
            }
            s.velocity[0] *= 1.2f;
            s.velocity[2] *= 1.2f;
            MoveShip(g, slot, s.velocity[0], s.velocity[2]);
            for (float& t : s.thrust) t = 0.0f;
            if (s.touchingShip == 0) {
                PlayAt(g, g.media.collideSound, mine[0], mine[1], mine[2]);
                s.touchingShip = 1;
            }
        }
    }
    if (s.collidedThisFrame == 0) s.touchingShip = 0;
}

// The ship camera shakes with its ship; while the shell camera runs, the view it gives back does.
void ShakeCamera(Game& g, const float step[3], float sign) {
    BattleCamera& cam = g.battle.camera;
    float* eye = g.battle.ShellCam != 0 ? cam.savedEye : cam.eye;
    cam.pitch += sign * step[1] * 0.01f;
    eye[0] += sign * step[0];
    eye[2] += sign * step[2];
}

}  // namespace

void ClearCollisionMarks(Game& g) {
    for (int i = 0; i < ShipSlotTotal; ++i) g.ships[i].collidedThisFrame = 0;
}

void StepCollisions(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    if (s.kind == 1 || !Alive(s)) return;
    RunAground(g, slot);
    ShipContact(g, slot);
}

void StepShake(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    ShakeState& k = s.shake;
    if (!k.active) return;
    for (int i = 0; i < 3; ++i) s.position[i] -= k.step[i];
    --k.framesLeft;
    // The ship camera takes its step back too, also on the last frame, so it never drifts.
    if (CameraRides(g, slot)) ShakeCamera(g, k.step, -1.0f);
    if (k.framesLeft < 0) {
        k = ShakeState{};
        return;
    }
    const bool camera = CameraRides(g, slot);
    for (int i = 0; i < 3; ++i) k.lastStep[i] = k.step[i];
    for (float& step : k.step) {
        const int r = g.battle.rng.Upto(5);
        const bool negative = g.battle.rng.Upto(10) > 4;
        step = static_cast<float>(r) * 0.25f * (negative ? -1.0f : 1.0f);
    }
    for (int i = 0; i < 3; ++i) s.position[i] += k.step[i];
    if (camera) ShakeCamera(g, k.step, 1.0f);
}

void StartShake(Game& g, int slot, int frames) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    ShakeState& k = s.shake;
    if (frames <= 0) {
        // Switching the shake off takes its last step back, so the ship stays where it belongs.
        if (k.active) {
            for (int i = 0; i < 3; ++i) s.position[i] -= k.step[i];
            if (CameraRides(g, slot)) ShakeCamera(g, k.step, -1.0f);
        }
        k = ShakeState{};
        return;
    }
    // A running shake keeps its step (it is still in the position) and only runs longer.
    if (!k.active) k = ShakeState{};
    k.active = 1;
    k.framesLeft = frames;
}

}  // namespace zv
