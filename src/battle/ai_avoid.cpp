// Computer ships keeping off the land and out of each other: the reversal after a push, and every
// third frame a look ahead at the nearest land and the nearest ship.
#include <cmath>
#include <vector>

#include "app/game.h"
#include "kit/collision_types.h"
#include "battle/ai.h"

namespace zv {
namespace {

constexpr int kLookEvery = 3;           // frames between two looks ahead
constexpr int kPushedFrames = 300;      // a pushed ship drives the other way this long
constexpr int kLandBackFrames = 100;    // a ship turned back by the land keeps its new action this long
constexpr float kNoLand = 99999.9f;
constexpr float kComputerThrust = 0.015f;
constexpr float kHorizon = 90.0f;       // frames the look ahead runs the ship straight on
constexpr float kMinRadius = 15.0f;
constexpr float kAheadCosine = 0.5f;    // obstacles within 60 degrees of the motion count

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// 1 and 6, 2 and 3, 4 and 5 change places; false for any other action.
bool Exchange(int& action) {
    static const int swapped[7] = {-1, 6, 3, 2, 5, 4, 1};
    if (action < 1 || action > 6) return false;
    action = swapped[action];
    return true;
}

// Standing still, the ship picks a way at random: back (r10 of 5 or more) or ahead.
void LeaveStandstill(Game& g, ShipAi& ai) { ai.action = g.battle.rng.Upto(10) >= 5 ? 6 : 1; }

// A ship pushed by another this frame drives the other way. False for the focus orders.
bool ReverseAfterPush(Game& g, ShipAi& ai) {
    if (ai.action == 0) {
        LeaveStandstill(g, ai);
        return true;
    }
    static const int after[7] = {0, 6, 6, 6, 5, 4, 1};
    if (ai.action < 1 || ai.action > 6) return false;
    ai.action = after[ai.action];
    ai.actionTimer = kPushedFrames;
    return true;
}

std::vector<kit::HitPolygon>& PolygonBuffer() {
    static std::vector<kit::HitPolygon> polygons;  // the world step runs on one thread
    return polygons;
}

// The nearest land point within reach of W: the distance to it (kNoLand when none).
float NearestLand(Game& g, const BattleShip& s, const float w[3], float out[3]) {
    const MissionSetup& sea = g.mission.setup;
    if (sea.landFlag != 0 || sea.landModel < 0) return kNoLand;
    std::vector<kit::HitPolygon>& polygons = PolygonBuffer();
    if (g.kit.CollideSphere(sea.landModel, {w[0], w[1], w[2]}, s.reach, polygons, 1) <= 0 || polygons.empty())
        return kNoLand;
    const kit::Vec3 h = polygons.front().closest;
    out[0] = h.x;
    out[1] = h.y;
    out[2] = h.z;
    const float d[3] = {w[0] - h.x, w[1] - h.y, w[2] - h.z};
    return Length(d);
}

// The alive ship whose location is nearest to W within reach (the later slot on a tie), or -1.
int NearestShip(const Game& g, int slot, const float w[3], float reach, float& distance) {
    int found = -1;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& o = g.ships[i];
        if (i == slot || o.liveBlocks <= 0 || !(o.weight > 0.0f)) continue;
        const float d[3] = {o.position[0] + o.centre[0] - w[0], o.position[1] + o.centre[1] - w[1],
                            o.position[2] + o.centre[2] - w[2]};
        const float len = Length(d);
        if (len > reach || (found >= 0 && len > distance)) continue;
        found = i;
        distance = len;
    }
    return found;
}

}  // namespace

// The ship is run straight on at `ahead` per frame for the next 90 frames. It reverses when it is
// closing on the obstacle, the obstacle lies within 60 degrees of its motion, and that run brings
// its location closer to the obstacle than a safe margin: twice the ship's size on the sea plane,
// taken as the length of its centre there (the middle of its blocks seen from the grid corner, so
// never less than half their span), plus one block. Heights are ignored. While a ship still coasts
// at the obstacle every look reverses it again, so its drive cancels out until it has slowed; then
// it keeps the action that leads away.
bool LookAheadReverses(const float w[3], const float obstacle[3], float distance, const float ahead[3],
                       const float centre[3]) {
    const float dx = obstacle[0] - w[0], dz = obstacle[2] - w[2];
    const float apart = std::sqrt(dx * dx + dz * dz);
    const float speedSq = ahead[0] * ahead[0] + ahead[2] * ahead[2];
    if (!(distance >= 0.0f) || apart < 1e-3f || !(speedSq > 1e-12f)) return false;
    const float closing = ahead[0] * dx + ahead[2] * dz;  // |a| |d| cos
    if (!(closing > kAheadCosine * std::sqrt(speedSq) * apart)) return false;
    float t = closing / speedSq;  // frames to the nearest approach
    if (t > kHorizon) t = kHorizon;
    const float nx = dx - ahead[0] * t, nz = dz - ahead[2] * t;
    float radius = std::sqrt(centre[0] * centre[0] + centre[2] * centre[2]);
    if (!(radius >= kMinRadius)) radius = kMinRadius;
    const float margin = 2.0f * radius + static_cast<float>(CellSize);
    return nx * nx + nz * nz < margin * margin;
}

void AvoidObstacles(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    ShipAi& ai = g.mission.ai[slot];
    const BattleShip& s = g.ships[slot];
    if (s.kind == 1 || s.liveBlocks < 1) return;
    if (s.collidedThisFrame && ReverseAfterPush(g, ai)) return;
    if (++ai.avoidCounter < kLookEvery) return;
    ai.avoidCounter = 0;
    const float w[3] = {s.position[0] + s.centre[0], s.position[1] + s.centre[1], s.position[2] + s.centre[2]};
    const float h = s.rotation[1];
    const float drive = s.power * kComputerThrust * (ai.action == 6 ? -1.0f : 1.0f);
    const float ahead[3] = {s.thrust[0] + s.velocity[0] + std::sin(h) * drive, 0.0f,
                            s.thrust[2] + s.velocity[2] + std::cos(h) * drive};
    float land[3];
    const float landDistance = NearestLand(g, s, w, land);
    bool reversed = false;
    if (landDistance < kNoLand && LookAheadReverses(w, land, landDistance, ahead, s.centre) && Exchange(ai.action)) {
        ai.actionTimer = kLandBackFrames;
        reversed = true;
    }
    float shipDistance = 0.0f;
    const int other = NearestShip(g, slot, w, s.reach, shipDistance);
    // One reversal per look: a second one would only undo the first.
    if (other < 0 || reversed || shipDistance > landDistance) return;
    const BattleShip& o = g.ships[other];
    const float at[3] = {o.position[0] + o.centre[0], o.position[1] + o.centre[1], o.position[2] + o.centre[2]};
    if (!LookAheadReverses(w, at, shipDistance, ahead, s.centre)) return;
    if (ai.action == 0)
        LeaveStandstill(g, ai);
    else
        Exchange(ai.action);
}

}  // namespace zv
