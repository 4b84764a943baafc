// The battle camera: mouse look, the free camera, the walking camera that stands on ships, the
// ship camera's share, the shell camera's ride and linger, the kit view and the sound listener.
#include "battle/camera.h"

#include <cmath>
#include <vector>

#include "app/game.h"
#include "kit/collision.h"
#include "kit/keys.h"
#include "battle/gunnery.h"

namespace zv {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRightAngle = kPi / 2.0f;
constexpr float kMouseDegree = 0.1f * kPi / 180.0f;  // radians per pixel
constexpr int kMouseCentreX = 400, kMouseCentreY = 300;
constexpr float kLookDistance = 20.0f;
constexpr float kWalkStep = 4.5f;
constexpr float kClimbStep = 13.5f;
constexpr float kLiftStep = 2.0f;
constexpr float kGravity = 0.1f;
constexpr float kGroundHeight = 10.0f;
constexpr float kJumpSpeed = 3.0f;
constexpr float kShipNear = 600.0f;
constexpr float kBlockNear = 30.0f;
constexpr float kDeckRadius = 15.5f;   // blocks of kind -1
constexpr float kBlockRadius = 8.5f;
constexpr float kDeckLift = 5.0f;
constexpr float kLandRadius = 10.0f;
constexpr int kPolygonCap = 128;

kit::Vec3 V(const float v[3]) { return {v[0], v[1], v[2]}; }
void Put(float out[3], kit::Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

kit::Vec3 ViewDirection(const BattleCamera& c) {
    const float cp = std::cos(c.pitch);
    return {-std::cos(c.yaw) * cp, -std::sin(c.pitch), std::sin(c.yaw) * cp};
}

void TurnAbout(float p[3], const float centre[3], float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = p[0] - centre[0], z = p[2] - centre[2];
    p[0] = centre[0] + c * x + s * z;
    p[2] = centre[2] + c * z - s * x;
}

// One W-style step along `yaw`; `climb` adds the free camera's vertical part.
void StepAlong(BattleCamera& c, float yaw, float sign, bool climb) {
    c.eye[0] -= std::cos(yaw) * kWalkStep * sign;
    c.eye[2] += std::sin(yaw) * kWalkStep * sign;
    if (!climb) return;
    if (c.pitch <= 1.55f)
        c.eye[1] -= std::sin(c.pitch) * kClimbStep * sign;
    else
        c.eye[1] += std::sin(c.pitch) * kClimbStep * sign;
}

void FreeMove(Game& g, int mode) {
    BattleCamera& c = g.battle.camera;
    const bool climb = mode == 0;
    if (g.keys.Held(kit::key::W)) StepAlong(c, c.yaw, 1.0f, climb);
    if (g.keys.Held(kit::key::S)) StepAlong(c, c.yaw, -1.0f, climb);
    if (g.keys.Held(kit::key::A)) StepAlong(c, c.yaw - kRightAngle, 1.0f, false);
    if (g.keys.Held(kit::key::D)) StepAlong(c, c.yaw + kRightAngle, 1.0f, false);
}

void FreeCamera(Game& g) {
    BattleCamera& c = g.battle.camera;
    if (g.keys.Held(kit::key::LSHIFT) || g.keys.Held(kit::key::RSHIFT)) c.eye[1] -= kLiftStep;
    if (g.keys.Held(kit::key::SPACE)) c.eye[1] += kLiftStep;
    if (g.keys.Held(kit::key::R)) CameraToPlayer(g);
}

bool StandableCell(const ShipCell& cell) { return cell.present == 1 && cell.state != -1 && cell.state != -3; }

void CellPosition(const BattleShip& s, int l, int r, int c, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = s.position[k] + s.cells[l][r][c].offset[k];
}

// Keeps the eye on the block it stood on last frame: the block's move and the ship's turn carry it.
void CarryOnBlock(Game& g, float from[3]) {
    BattleCamera& c = g.battle.camera;
    if (!ShipSlots::Valid(c.walkShip) || c.walkLayer < 0 || c.walkLayer >= ShipGrid || c.walkRow < 0 ||
        c.walkRow >= ShipGrid || c.walkColumn < 0 || c.walkColumn >= ShipGrid)
        return;
    const BattleShip& s = g.ships[c.walkShip];
    if (s.weight <= 0.0f || !StandableCell(s.cells[c.walkLayer][c.walkRow][c.walkColumn])) return;
    float now[3];
    CellPosition(s, c.walkLayer, c.walkRow, c.walkColumn, now);
    const float turn = s.rotation[1] - c.walkShipHeading;
    for (float* p : {c.eye, from}) {
        TurnAbout(p, c.walkBlockPosition, turn);
        for (int k = 0; k < 3; ++k) p[k] += now[k] - c.walkBlockPosition[k];
    }
    c.yaw += turn;
}

// The first block (slot and grid order) near the eye's path this frame, on a ship near that path.
bool PickWalkBlock(Game& g, const float from[3]) {
    BattleCamera& c = g.battle.camera;
    const kit::Vec3 a = V(from), b = V(c.eye);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& s = g.ships[i];
        if (s.weight <= 0.0f) continue;
        const kit::Vec3 centre{s.position[0] + s.centre[0], s.position[1] + s.centre[1], s.position[2] + s.centre[2]};
        if (kit::SegmentPointDistance(a, b, centre) > kShipNear) continue;
        for (int l = 0; l < ShipGrid; ++l)
            for (int col = 0; col < ShipGrid; ++col) {
                if (s.lineBlockCount[l][col] <= 0) continue;
                for (int r = 0; r < ShipGrid; ++r) {
                    if (!StandableCell(s.cells[l][r][col])) continue;
                    float p[3];
                    CellPosition(s, l, r, col, p);
                    if (kit::SegmentPointDistance(a, b, V(p)) > kBlockNear) continue;
                    c.walkShip = i;
                    c.walkLayer = l;
                    c.walkRow = r;
                    c.walkColumn = col;
                    Put(c.walkBlockPosition, V(p));
                    c.walkShipHeading = s.rotation[1];
                    return true;
                }
            }
    }
    c.walkShip = -1;
    c.walkLayer = -1;
    return false;
}

// Slides the eye from `from` to where it is now against one model; true when it stands on a floor.
bool SlideEye(Game& g, int model, const float from[3], float radius) {
    if (model < 0) return false;
    static std::vector<kit::HitPolygon> polygons;  // the world step runs on one thread
    BattleCamera& c = g.battle.camera;
    if (g.kit.CollideCapsule(model, V(from), V(c.eye), radius, polygons, kPolygonCap) == 0) return false;
    const kit::SlideResult out = kit::SlideSphere(V(from), V(c.eye), radius, polygons);
    Put(c.eye, out.position);
    return out.floor;
}

void StandOnBlock(Game& g, const float from[3]) {
    BattleCamera& c = g.battle.camera;
    const BattleShip& s = g.ships[c.walkShip];
    const ShipCell& cell = s.cells[c.walkLayer][c.walkRow][c.walkColumn];
    if (cell.model >= 0) {
        // The block's model where the ship has it now, so the test sees the block as it stands.
        g.kit.SetModelPosition(cell.model, V(c.walkBlockPosition));
        g.kit.SetModelRotation(cell.model, {cell.rotation[0], cell.rotation[1] + s.rotation[1], cell.rotation[2]});
        g.kit.RefreshCollision(cell.model);
    }
    const bool deck = cell.blockKind == -1;
    if (SlideEye(g, cell.model, from, deck ? kDeckRadius : kBlockRadius)) {
        c.fallSpeed = 0.0f;
        if (deck) c.eye[1] += kDeckLift;
    }
}

void WalkingCamera(Game& g) {
    BattleCamera& c = g.battle.camera;
    float from[3] = {c.previousEye[0], c.previousEye[1], c.previousEye[2]};
    c.eye[1] += c.fallSpeed;
    c.fallSpeed -= kGravity;
    if (c.eye[1] < kGroundHeight) {
        c.eye[1] = kGroundHeight;
        c.fallSpeed = 0.0f;
    }
    if (g.keys.Pressed(kit::key::SPACE)) {
        c.fallSpeed = kJumpSpeed;
        c.eye[1] += kJumpSpeed;
    }
    if (g.keys.Pressed(kit::key::R)) {
        CameraToPlayer(g);
        c.walkShip = -1;
        Put(from, V(c.eye));
    } else {
        CarryOnBlock(g, from);
    }
    if (PickWalkBlock(g, from)) {
        StandOnBlock(g, from);
    } else if (SlideEye(g, g.mission.setup.landModel, from, kLandRadius)) {
        c.fallSpeed = 0.0f;
    }
}

// The shell camera rides with its shell: the eye at the shell's place before its last move plus the
// offset, looking the way the shell flies. A shell that has stopped holds the eye where it stopped.
void FollowShell(Game& g) {
    BattleCamera& c = g.battle.camera;
    // Following: a flying shell (ShellCam 1) or the impact it lingers on (2).
    if (g.battle.ShellCam == 0 || (g.battle.ShellCam == 1 && c.shellSlot < 0)) return;
    // The camera's own copy of the shell: the live slot may already carry another shell.
    const float* p = c.shellPosition;
    const float* v = c.shellVelocity;
    // The last move added (vx, -(vy - gravity), vz) (velocity as it is now, after drag).
    const float previous[3] = {p[0] - v[0], p[1] + v[1] - c.shellGravity, p[2] - v[2]};
    for (int k = 0; k < 3; ++k) c.eye[k] = previous[k] + c.shellOffset[k];
    c.yaw = c.shellYaw;
}

}  // namespace

void UpdateCamera(Game& g, int cameraMode) {
    BattleState& b = g.battle;
    if (b.MenuOpen > 0) {
        FollowShell(g);
        ApplyView(g);
        return;
    }
    MouseLook(g);
    // The walking camera stands on a block only while it walks; coming back it finds one anew.
    if (cameraMode != 1 || b.ShellCam != 0) b.camera.walkShip = -1;
    if (b.ShellCam == 0) {
        if (cameraMode == 0 || cameraMode == 1) FreeMove(g, cameraMode);
        if (cameraMode == 0) FreeCamera(g);
        if (cameraMode == 1) WalkingCamera(g);
    } else {
        FollowShell(g);
    }
    ApplyView(g);
}

void MouseLook(Game& g) {
    if (!g.run.AppActive) return;
    BattleCamera& c = g.battle.camera;
    // While the shell camera shows its shell, the mouse turns the view the player commands from (the
    // one given back at its end): the player's aim never depends on whether the kill camera is on.
    float& yaw = g.battle.ShellCam != 0 ? c.savedYaw : c.yaw;
    int x = kMouseCentreX, y = kMouseCentreY;
    g.kit.GetMouse(x, y);
    g.kit.SetMouse(kMouseCentreX, kMouseCentreY);
    const float pitchStep = static_cast<float>(kMouseCentreY - y) * kMouseDegree;
    const float yawStep = static_cast<float>(kMouseCentreX - x) * kMouseDegree;
    c.pitch -= pitchStep;
    yaw -= yawStep;
    if (yaw <= -kPi)
        yaw = kPi;
    else if (yaw >= kPi)
        yaw = -kPi;
    // Past the vertical, the view goes back inside by the step that took it out.
    if (c.pitch < -kRightAngle)
        c.pitch = -kRightAngle + pitchStep;
    else if (c.pitch > kRightAngle)
        c.pitch = kRightAngle + pitchStep;
    if (c.pitch < -kRightAngle) c.pitch = -kRightAngle;
    if (c.pitch > kRightAngle) c.pitch = kRightAngle;
}

void AimCamera(Game& g) {
    BattleCamera& c = g.battle.camera;
    const kit::Vec3 eye = V(c.eye);
    Put(c.lookAt, eye + ViewDirection(c) * kLookDistance);
    g.kit.SetCamera(eye, V(c.lookAt));
}

void AimCommandView(Game& g) {
    BattleCamera& c = g.battle.camera;
    if (g.battle.ShellCam == 0) {
        AimCamera(g);
        return;
    }
    BattleCamera view = c;
    for (int k = 0; k < 3; ++k) view.eye[k] = c.savedEye[k];
    view.yaw = c.savedYaw;
    const kit::Vec3 eye = V(view.eye);
    g.kit.SetCamera(eye, eye + ViewDirection(view) * kLookDistance);
}

void ApplyView(Game& g) {
    BattleCamera& c = g.battle.camera;
    AimCamera(g);
    const kit::Vec3 front = ViewDirection(c);
    g.kit.SetListener(c.eye[0], c.eye[1], c.eye[2], front.x, front.y, front.z);
    g.kit.SetListenerVelocity((c.eye[0] - c.previousEye[0]) * 60.0f, (c.eye[1] - c.previousEye[1]) * 60.0f,
                              (c.eye[2] - c.previousEye[2]) * 60.0f);
    for (int k = 0; k < 3; ++k) c.previousEye[k] = c.eye[k];
}

void CameraToPlayer(Game& g) {
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot)) return;
    const BattleShip& s = g.ships[slot];
    BattleCamera& c = g.battle.camera;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int col = 0; col < ShipGrid; ++col) {
                const ShipCell& cell = s.cells[l][r][col];
                if (cell.present != 1 || cell.blockKind != -3) continue;
                CellPosition(s, l, r, col, c.eye);
                c.eye[1] += 30.0f;
                return;
            }
    c.eye[0] = s.position[0];
    c.eye[1] = s.position[1] + 200.0f;
    c.eye[2] = s.position[2];
}

void MoveCamera(Game& g, float dx, float dz) {
    BattleCamera& c = g.battle.camera;
    float* eye = g.battle.ShellCam != 0 ? c.savedEye : c.eye;
    eye[0] += dx;
    eye[2] += dz;
}

void RaiseCamera(Game& g, float dy) {
    BattleCamera& c = g.battle.camera;
    (g.battle.ShellCam != 0 ? c.savedEye : c.eye)[1] += dy;
}

void TurnCameraAbout(Game& g, const float centre[3], float angle) {
    BattleCamera& c = g.battle.camera;
    const bool shell = g.battle.ShellCam != 0;
    TurnAbout(shell ? c.savedEye : c.eye, centre, angle);
    (shell ? c.savedYaw : c.yaw) += angle;
}

void EndShellCamera(Game& g) {
    BattleCamera& c = g.battle.camera;
    for (int k = 0; k < 3; ++k) c.eye[k] = c.savedEye[k];
    c.yaw = c.savedYaw;
    c.shellSlot = -1;
    c.lingerFrames = 0;
    g.battle.ShellCam = 0;
}

void StepShellCameraLinger(Game& g) {
    if (g.battle.ShellCam != 2) return;
    if (--g.battle.camera.lingerFrames <= 0) EndShellCamera(g);
}

}  // namespace zv
