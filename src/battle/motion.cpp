// Ship motion: damping and integration, the player's drive and rudder, climbing and diving with
// their limits, and the anchor turn.
#include "battle/motion.h"

#include <algorithm>
#include <cmath>

#include "app/assets.h"
#include "app/game.h"
#include "kit/keys.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/effects.h"

namespace zv {
namespace {

// Moves ships by adding thrust to velocity and velocity to position, with thrust and velocity
// damped on every step. StepDrive runs StepMotion before it reads the player's keys, so thrust
// added by a key reaches the velocity one frame later. Turning rotates the stored cell offsets
// themselves along with the heading, so a block's world position is just ship position plus
// offset. Whatever moves, turns or lifts the player's ship here passes the same change to the
// camera while it rides along.
constexpr int kRampStep = 2;
constexpr float kPlayerThrust = 0.0001f;
constexpr float kComputerThrust = 0.015f;
constexpr float kThrustDamping = 0.75f;
constexpr float kVelocityDamping = 0.98f;
constexpr float kAircraftCeiling = 180.0f;
constexpr float kAircraftFloor = 0.0f;
constexpr float kSubmarineFloor = -30.0f;
constexpr float kSurface = 0.0f;
constexpr int kAnchorFrames = 120;
constexpr float kPi = 3.14159265358979f;

enum DriveKey { kNoKey = 0, kKeyW = 1, kKeyS = 2 };

bool IsPlayer(const Game& g, int slot) { return slot == g.run.PlayerShipSlot; }

// The camera travels with the player's ship only in the ship camera.
bool CameraRides(const Game& g, int slot) { return IsPlayer(g, slot) && g.battle.CameraMode == 2; }

// Relies on StepMotion having stored previousPosition earlier in the same frame.
float MovedThisFrame(const BattleShip& s) {
    const float dx = s.position[0] - s.previousPosition[0];
    const float dy = s.position[1] - s.previousPosition[1];
    const float dz = s.position[2] - s.previousPosition[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}


// Computer ships use the same height code, so the player test sits here. The final 1 marks the
// message as replaceable by any later one.
void Say(Game& g, int slot, int priority, const char* text) {
    if (IsPlayer(g, slot)) PostMessage(g, priority, text, 1);
}

// The ramp rule shared by W and S: the first frame of a new key starts the ramp from nothing.
void RampFor(BattleShip& s, DriveState& d, int key) {
    // StepMotion takes 1 off the ramp each frame, so a held key gains a net 1: 0, 2, 3, 4 and so
    // on, up to about DriveRampMax. With W and S both held, each call finds the other's key in
    // previousKey, so the ramp stays at 0 and neither adds thrust.
    if (s.throttleRamp < DriveRampMax) s.throttleRamp += kRampStep;
    if (d.previousKey != key) s.throttleRamp = 0;
    d.previousKey = key;
}

void PlayerDrive(Game& g, BattleShip& s) {
    DriveState& d = g.battle.drive;
    const float h = s.rotation[1];
    if (g.keys.Held(kit::key::W)) {
        RampFor(s, d, kKeyW);
        if (d.forwardLevel <= DriveRampMax) ++d.forwardLevel;
        if (d.reverseLevel > 0) --d.reverseLevel;
        const float k = static_cast<float>(s.throttleRamp) * kPlayerThrust * s.power;
        s.thrust[0] += std::sin(h) * k;
        s.thrust[2] += std::cos(h) * k;
    } else if (d.forwardLevel > 0) {
        // Releasing W costs one level a frame, and holding S takes a second one below. A level of
        // 100 is gone after 100 frames of coasting but after 50 with S held.
        --d.forwardLevel;
    }
    if (g.keys.Held(kit::key::S)) {
        RampFor(s, d, kKeyS);
        if (d.reverseLevel <= DriveRampMax) ++d.reverseLevel;
        if (d.forwardLevel > 0) --d.forwardLevel;
        // An aircraft can brake but not fly backwards.
        if (!(s.kind == 1 && d.forwardLevel == 0)) {
            const float k = static_cast<float>(s.throttleRamp) * kPlayerThrust * s.power;
            s.thrust[0] -= std::sin(h) * k;
            s.thrust[2] -= std::cos(h) * k;
        }
    } else if (d.reverseLevel > 0) {
        --d.reverseLevel;
    }
}

void PlayerRudder(Game& g, int slot) {
    BattleShip& s = g.ships[slot];
    const int forward = g.battle.drive.forwardLevel;
    if (g.keys.Held(kit::key::A)) {
        const float a = TurnAngleFor(MovedThisFrame(s));
        // A and D swap sides once forwardLevel has run down to 0, as a rudder does when going
        // astern. The angle grows with the distance moved, so a ship at rest does not turn.
        TurnShip(g, slot, forward >= 1 ? -a : a);
    }
    if (g.keys.Held(kit::key::D)) {
        const float a = TurnAngleFor(MovedThisFrame(s));
        TurnShip(g, slot, forward == 0 ? -a : a);
    }
}

void PlayerCommands(Game& g, int slot) {
    PlayerDrive(g, g.ships[slot]);
    PlayerRudder(g, slot);
    if (g.keys.Held(kit::key::SPACE)) ChangeHeight(g, slot, 1);
    if (g.keys.Held(kit::key::LSHIFT) || g.keys.Held(kit::key::RSHIFT)) ChangeHeight(g, slot, 0);
    if (g.keys.Pressed(kit::key::Q)) DropAnchor(g);
}

// The anchor turn: the ship swings about its anchor, hardest right after the drop.
void StepAnchorTurn(Game& g, int slot) {
    BattleState& b = g.battle;
    // Counts down even without a turn in progress, because DropAnchor refuses a new drop until it
    // reaches 0.
    if (b.AnchorTimer > 0) --b.AnchorTimer;
    if (!b.drive.anchorTurn) return;
    if (b.AnchorTimer == 30) PostMessage(g, 2, "痛いのをぶっくら|わせてやれっ！", 0);
    const float s = MovedThisFrame(g.ships[slot]) * 0.4f;
    float a = s * 0.026f;
    if (b.drive.forwardLevel >= 1) a = -a;
    // On the frame of the drop the timer is already down to 119, so a ship that moved 5 units
    // turns 1.19 * 5 * 0.4 * 0.026 = 0.062 radians, against 0.0025 from the rudder. DropAnchor has
    // zeroed the speed, so later frames swing only as far as the drive moves the ship again.
    TurnShip(g, slot, static_cast<float>(b.AnchorTimer) * 0.01f * a);
    if (b.AnchorTimer <= 0) b.drive.anchorTurn = 0;
}

void TurnPoint(float& x, float& z, float c, float s) {
    // Both results need the old x and z, hence the temporaries. The signs take (sin h, cos h) to
    // (sin(h + a), cos(h + a)), which keeps the blocks in line with the thrust direction.
    const float nx = c * x + s * z;
    const float nz = c * z - s * x;
    x = nx;
    z = nz;
}

void ClimbAircraft(Game& g, int slot, BattleShip& s, int up, float d) {
    float& y = s.position[1];
    if (up) {
        // The limit is tested before the step, so a climb can pass it: 179.8 plus 0.5 gives 180.3,
        // and the next climbing call sets it back to 180. lastLimitHeight then holds the limit, so
        // the message comes once until a step away from the limit stores another height.
        if (y >= kAircraftCeiling) {
            y = kAircraftCeiling;
            if (s.lastLimitHeight != kAircraftCeiling) {
                Say(g, slot, 1, "上昇限界高度");
                s.lastLimitHeight = kAircraftCeiling;
            }
        } else {
            s.lastLimitHeight = y;
            y += d;
        }
    } else if (y <= kAircraftFloor) {
        y = kAircraftFloor;
        if (s.lastLimitHeight != kAircraftFloor) {
            s.lastLimitHeight = kAircraftFloor;
            Say(g, slot, 1, "最低高度");
        }
    } else {
        s.lastLimitHeight = y;
        y -= d;
    }
}

void Surface(Game& g, int slot, BattleShip& s) {
    s.lastLimitHeight = kSurface;
    Say(g, slot, 1, "艦、浮上|通常兵装使用可能");
    const int n = std::min<int>(s.weaponCount, MountCapacity);
    // Only mounts locked by the dive carry -2. A mount with another layer keeps it, and its saved
    // value is not used.
    for (int i = 0; i < n; ++i)
        if (s.weaponLayer[i] == -2) s.weaponLayer[i] = s.savedWeaponLayer[i];
    s.submerged = 0;
}

void DiveSubmarine(Game& g, int slot, BattleShip& s, int up, float d) {
    float& y = s.position[1];
    if (up) {
        if (y >= kSurface) {
            y = kSurface;
            // A boat still marked submerged surfaces too, so its weapons never stay locked away.
            if (s.lastLimitHeight != kSurface || s.submerged) Surface(g, slot, s);
        } else {
            s.lastLimitHeight = y;
            y += d;
        }
        return;
    }
    if (y <= kSubmarineFloor) {
        y = kSubmarineFloor;
        if (s.lastLimitHeight != kSubmarineFloor) {
            s.lastLimitHeight = kSubmarineFloor;
            Say(g, slot, 1, "最大潜行深度");
        }
    } else {
        s.lastLimitHeight = y;
        y -= d;
        // Runs on the first step down only, so submerged must not be set before this test.
        if (s.submerged == 0) {
            Say(g, slot, 1, "潜行開始|通常兵装使用不能");
            const int n = std::min<int>(s.weaponCount, MountCapacity);
            for (int i = 0; i < n; ++i) {
                // A negative layer is neither saved nor changed, so a mount already at -2 cannot
                // overwrite its saved layer with the lock mark.
                if (s.weaponLayer[i] < 0) continue;
                s.savedWeaponLayer[i] = s.weaponLayer[i];
                s.weaponLayer[i] = -2;
            }
        }
    }
    s.submerged = 1;
}

}  // namespace

float TurnAngleFor(float distance) { return distance * 0.1f * 0.005f; }

void StepMotion(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    s.collidedThisFrame = 0;
    if (s.throttleRamp > 0) --s.throttleRamp;
    // Stored before anything moves, since the turn angles are worked out from the difference.
    for (int k = 0; k < 3; ++k) {
        s.previousPosition[k] = s.position[k];
        s.previousRotation[k] = s.rotation[k];
    }
    // Damping sets the top speed. With a steady push k per frame, thrust settles at 3k when it is
    // added here and velocity at 3k / 0.02 = 150k. The player's full ramp gives k = 400 * 0.0001 *
    // power, so about 6 * power units a frame in open water.
    s.velocity[0] *= kVelocityDamping;
    s.velocity[2] *= kVelocityDamping;
    s.thrust[0] *= kThrustDamping;
    s.thrust[2] *= kThrustDamping;
    for (int k = 0; k < 3; ++k) s.velocity[k] += s.thrust[k];
    // Only x and z are moved here; ChangeHeight steps the height directly.
    s.position[0] += s.velocity[0];
    s.position[2] += s.velocity[2];
    if (CameraRides(g, slot)) MoveCamera(g, s.velocity[0], s.velocity[2]);
}

void StepDrive(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    StepMotion(g, slot);
    if (!IsPlayer(g, slot)) return;
    if (g.battle.CameraMode == 2 && g.battle.MenuOpen == 0) PlayerCommands(g, slot);
    // Outside the key test, so the anchor timer and turn go on while the menu is open or another
    // camera is in use.
    StepAnchorTurn(g, slot);
}

void DriveComputer(Game& g, int slot, int direction) {
    if (!ShipSlots::Valid(slot) || direction == 0) return;
    BattleShip& s = g.ships[slot];
    // Only the sign of direction counts. There is no ramp: the full 0.015 * power applies from the
    // first frame, against 0.04 * power for the player at full ramp.
    const float k = s.power * kComputerThrust * (direction > 0 ? 1.0f : -1.0f);
    s.thrust[0] += std::sin(s.rotation[1]) * k;
    s.thrust[2] += std::cos(s.rotation[1]) * k;
}

void TurnShip(Game& g, int slot, float angle) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    const float c = std::cos(angle), sn = std::sin(angle);
    for (int l = 0; l < ShipGrid; ++l)
        for (int col = 0; col < ShipGrid; ++col) {
            // The count belongs to a whole line, one layer and column through all rows. A line
            // without turning blocks is skipped and its offsets stay unturned.
            if (s.lineTurnCount[l][col] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) {
                float* o = s.cells[l][r][col].offset;
                TurnPoint(o[0], o[2], c, sn);
            }
            if (s.lineBoxesKept) RefreshLineBox(s, l, col);  // its cells are at hand
        }
    TurnPoint(s.centre[0], s.centre[2], c, sn);
    if (CameraRides(g, slot)) TurnCameraAbout(g, s.position, angle);
    float& heading = s.rotation[1];
    // The wrap comes before the addition, so the heading can stand slightly past pi until the next
    // turn. From 3.15, a turn of 0.01 first snaps to -pi and ends at about -3.13.
    if (heading <= -kPi)
        heading = kPi;
    else if (heading >= kPi)
        heading = -kPi;
    heading += angle;
}

void ChangeHeight(Game& g, int slot, int up) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    if (s.kind != 1 && s.kind != 2) return;
    const float before = s.position[1];
    const float d = s.power * 0.1f;
    if (s.kind == 1)
        ClimbAircraft(g, slot, s, up, d);
    else
        DiveSubmarine(g, slot, s, up, d);
    // Uses the height really gained or lost, so the camera also follows a clamp at a limit and
    // stays put when the ship does.
    if (CameraRides(g, slot)) RaiseCamera(g, s.position[1] - before);
}

void DropAnchor(Game& g) {
    BattleState& b = g.battle;
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& s = g.ships[slot];
    // Every refusal comes before the anchor is spent, so a refused press costs nothing and makes
    // no sound.
    if (b.MenuOpen != 0 || b.AnchorTimer >= 1 || b.AnchorsLeft <= 0 || s.kind == 1) return;
    --b.AnchorsLeft;
    PlayInterfaceSound(g, g.media.anchorSound);
    b.drive.anchorTurn = 1;
    PostMessage(g, 2, "左舷　錨下ろせ！", 0);
    b.AnchorTimer = kAnchorFrames;
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            if (s.lineTurnCount[l][c] <= 0) continue;
            float at[3];
            CellWorldPosition(g, slot, l, 0, c, at);
            SpawnEffectQuiet(g, 0, at[0], at[1], at[2]);
            SpawnEffectQuiet(g, 1, at[0], at[1], at[2]);
        }
    // Runs after PlayerDrive in the same frame, so thrust from a key held during the drop is wiped
    // too.
    for (int k = 0; k < 3; ++k) s.thrust[k] = s.velocity[k] = 0.0f;
}

void CellWorldPosition(const Game& g, int slot, int layer, int row, int column, float out[3]) {
    // Bad indices give the origin instead of reading outside the arrays, so callers cannot tell
    // them from a block that stands there.
    if (!ShipSlots::Valid(slot) || layer < 0 || layer >= ShipGrid || row < 0 || row >= ShipGrid || column < 0 ||
        column >= ShipGrid) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const BattleShip& s = g.ships[slot];
    const float* o = s.cells[layer][row][column].offset;
    for (int k = 0; k < 3; ++k) out[k] = s.position[k] + o[k];
}

}  // namespace zv
