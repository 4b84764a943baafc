// The player's weapons: selection by the wheel, the aim point under the crosshair, turning the
// turrets, the trigger in single and salvo mode, and the muzzle-line check against the own blocks.
#include <cmath>
#include <cstdlib>

#include "app/assets.h"
#include "app/game.h"
#include "kit/collision.h"
#include "app/media_catalogue.h"
#include "battle/block_pose.h"
#include "battle/gunnery.h"
#include "battle/motion.h"
#include "battle/ship_index.h"

namespace zv {
namespace {

// Each frame the point under the screen centre becomes yaw and pitch per weapon, and the trigger
// turns those stored angles into shots. PlayerGunnery drives it in a fixed order: wheel, aim,
// fire, so a weapon chosen this frame is already aimed when the button is read. The state shared
// between the steps lives in the Gunnery record: aimPoint, playerYaw and playerPitch. FirePlayer
// and MuzzleLineBlocked compute no aim of their own, so they depend on AimPlayerWeapons having run
// first.
constexpr float kPi = 3.14159265f;

// Unit vector from the near to the far plane through screen point (400, 300). If both points
// coincide it falls back to +z, which avoids a division by zero.
kit::Vec3 CrosshairDirection(Game& g) {
    const kit::Vec3 nearP = g.kit.ScreenToWorld({400.0f, 300.0f, 0.0f});
    const kit::Vec3 farP = g.kit.ScreenToWorld({400.0f, 300.0f, 1.0f});
    kit::Vec3 d = farP - nearP;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return len > 0.0f ? d * (1.0f / len) : kit::Vec3{0.0f, 0.0f, 1.0f};
}

// The point the player's weapons aim at this frame.
void AimPoint(Game& g, float out[3]) {
    const int target = g.battle.TargetUnderCrosshair;
    const kit::Vec3 eye = g.kit.CameraEye();
    kit::Vec3 p;
    if (ShipSlots::Valid(target) && g.ships[target].weight > 0.0f) {
        const BattleShip& s = g.ships[target];
        const kit::Vec3 c{s.position[0] + s.centre[0], s.position[1] + s.centre[1], s.position[2] + s.centre[2]};
        // In salvo mode the point stays on the crosshair ray, at the target centre's distance from
        // the eye, so moving the crosshair still shifts the fire. Single mode locks onto the
        // centre itself.
        if (g.battle.SalvoMode) {
            const kit::Vec3 d = c - eye;
            p = eye + CrosshairDirection(g) * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        } else {
            p = c;
        }
    } else {
        // Halfway along the crosshair ray between the near and the far plane: the kit's depth is not
        // linear, and its depth 0.5 lies a few units before the eye, so the guns turned round.
        const kit::Vec3 nearP = g.kit.ScreenToWorld({400.0f, 300.0f, 0.0f});
        const kit::Vec3 farP = g.kit.ScreenToWorld({400.0f, 300.0f, 1.0f});
        p = nearP + (farP - nearP) * 0.5f;
        // The sea is the plane y = 0 (its models are drawn only and have no collision grid): a line
        // from above the sea that goes below it ends where it meets the surface. Land is tested on the
        // line up to there, so that ground under the water never takes the aim.
        if (eye.y > 0.0f && p.y < 0.0f) p = eye + (p - eye) * (eye.y / (eye.y - p.y));
        // The scale is the share of the line above the water: with the eye at 100 and p at -300 it
        // is 100 / 400, a quarter of the way. The two sign tests keep the divisor positive.
        const int land = g.mission.setup.landModel;
        if (land >= 0) {
            const kit::SegmentHit hit = g.kit.CollideSegment(land, eye, p);
            if (hit.hit) p = hit.point;
        }
    }
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Stores the angles for FirePlayer, then turns the block and its model to match. A weapon with a
// nonzero ExtraValue gets its angles stored but is not turned.
void AimWeapon(Game& g, int weapon, const float point[3]) {
    const int slot = g.run.PlayerShipSlot;
    BattleShip& s = g.ships[slot];
    Gunnery& gun = GunneryOf(g);
    float psi = 0.0f, theta = 0.0f;
    AimAngles(g, slot, weapon, point, psi, theta);
    gun.playerYaw[weapon] = psi;
    gun.playerPitch[weapon] = theta;
    const WeaponMount& m = s.mounts[weapon];
    const int l = s.weaponLayer[weapon], r = s.weaponRow[weapon], c = s.weaponColumn[weapon];
    if (m.def.ExtraValue != 0 || l < 0 || l >= ShipGrid) return;
    ShipCell& cell = s.cells[l][r][c];
    // The cell keeps its yaw relative to the ship, the model takes the world yaw: with the ship at
    // 0.5 and psi 2.0 the cell holds 1.5.
    cell.rotation[1] = psi - s.rotation[1];
    float at[3];
    CellWorldPosition(g, slot, l, r, c, at);
    g.kit.SetModelPosition(m.model, {at[0], at[1], at[2]});
    g.kit.SetModelRotation(m.model, {cell.rotation[0] + s.rotation[0], psi, cell.rotation[2] + s.rotation[2]});
}

bool ReadyToFire(const BattleShip& s, int weapon) {
    return s.weaponLayer[weapon] >= 0 && s.mounts[weapon].reloadCounter < 1;
}

}  // namespace

// Yaw is 0 along +z and pi/2 along +x. Pitch is positive downwards: a target 100 away on the plane
// and 100 lower gives +pi/4, which is why FirePlayer negates it.
void AimAngles(const Game& g, int slot, int weapon, const float target[3], float& psi, float& theta) {
    const BattleShip& s = g.ships[slot];
    float at[3];
    CellWorldPosition(g, slot, s.weaponLayer[weapon], s.weaponRow[weapon], s.weaponColumn[weapon], at);
    const float dx = target[0] - at[0], dy = target[1] - at[1], dz = target[2] - at[2];
    psi = std::atan2(dx, dz);
    theta = std::atan2(-dy, std::sqrt(dx * dx + dz * dz));
    const int l = s.weaponLayer[weapon];
    // Such a mount shoots along its block's present heading, so only the pitch follows the target.
    if (s.mounts[weapon].def.ExtraValue != 0 && l >= 0 && l < ShipGrid)
        psi = s.rotation[1] + s.cells[l][s.weaponRow[weapon]][s.weaponColumn[weapon]].rotation[1];
}

void SelectWeaponByWheel(Game& g, int wheel) {
    if (wheel == 0) return;
    BattleState& b = g.battle;
    const BattleShip& s = g.ships[g.run.PlayerShipSlot];
    // One step per call however far the wheel turned, and no wrap-around: at weapon 0 a positive
    // wheel gives -1 and the selection stays, without a click.
    const int next = b.SelectedWeapon + (wheel > 0 ? -1 : 1);
    if (next < 0 || next >= s.weaponCount) return;
    b.SelectedWeapon = next;
    b.SelectedCell[0] = s.weaponLayer[next];
    b.SelectedCell[1] = s.weaponRow[next];
    b.SelectedCell[2] = s.weaponColumn[next];
    b.reloadBarScale = s.mounts[next].barScale;
    b.fixedElevation = s.mounts[next].def.ExtraValue != 0;
    PlayInterfaceSound(g, g.assets.clickSound);
}

void AimPlayerWeapons(Game& g) {
    Gunnery& gun = GunneryOf(g);
    AimPoint(g, gun.aimPoint);
    const BattleShip& s = g.ships[g.run.PlayerShipSlot];
    const int count = s.weaponCount < MountCapacity ? s.weaponCount : MountCapacity;
    // In single mode only the selected weapon is updated; the others keep the angles of their last
    // aiming.
    if (g.battle.SalvoMode) {
        for (int w = 0; w < count; ++w)
            if (s.weaponLayer[w] >= 0) AimWeapon(g, w, gun.aimPoint);
    } else if (g.battle.SelectedWeapon >= 0 && g.battle.SelectedWeapon < count) {
        AimWeapon(g, g.battle.SelectedWeapon, gun.aimPoint);
    }
}

void FirePlayer(Game& g) {
    const int slot = g.run.PlayerShipSlot;
    BattleShip& s = g.ships[slot];
    Gunnery& gun = GunneryOf(g);
    const int count = s.weaponCount < MountCapacity ? s.weaponCount : MountCapacity;
    if (!g.battle.SalvoMode) {
        const int w = g.battle.SelectedWeapon;
        if (w < 0 || w >= count || !ReadyToFire(s, w)) return;
        WeaponMount& m = s.mounts[w];
        m.reloadCounter = m.def.ReloadFrames;
        DrawDispersion(g, m.def.Spread);
        // The shot's angles differ from the stored ones: yaw 0 becomes -pi/2, and the pitch
        // changes sign so that upwards is positive.
        const float a = -(gun.playerYaw[w] + kPi / 2.0f), b = -gun.playerPitch[w];
        FireWeapon(g, slot, a, b, w, m.model, -1);
        if (gun.hooks.sendShot) gun.hooks.sendShot(g, w, a, b);
        return;
    }
    // One decimal digit per weapon index, 1 for fired: weapons 0 and 2 give 101. The place
    // advances in the loop header, so skipped weapons still use up their digit.
    long long digits = 0, place = 1;
    float lastA = 0.0f, lastB = 0.0f;
    for (int w = 0; w < count; ++w, place *= 10) {
        if (!ReadyToFire(s, w)) continue;
        // Tested before the reload starts, so a masked weapon stays loaded and can join a later
        // salvo.
        if (MuzzleLineBlocked(g, w, s.weaponLayer[w], s.weaponRow[w], s.weaponColumn[w])) continue;
        WeaponMount& m = s.mounts[w];
        m.reloadCounter = m.def.ReloadFrames;
        DrawDispersion(g, m.def.Spread);
        lastA = -(gun.playerYaw[w] + kPi / 2.0f);
        lastB = -gun.playerPitch[w];
        FireWeapon(g, slot, lastA, lastB, w, m.model, slot);
        digits += place;
    }
    // The hook gets one pair of angles for the whole salvo, those of the last weapon fired.
    if (digits != 0 && gun.hooks.sendSalvo) gun.hooks.sendSalvo(g, lastA, lastB, digits);
}

void PlayerGunnery(Game& g) {
    // Returning before TakeWheel means that no wheel movement is taken here while another camera
    // mode or the menu is active.
    if (g.battle.CameraMode != 2 || g.battle.MenuOpen > 0) return;
    SelectWeaponByWheel(g, g.kit.TakeWheel());
    AimPlayerWeapons(g);
    if (g.keys.leftButton > 0) FirePlayer(g);
}

// Returns 1 as soon as one barrel's line to the stored aim point passes closer than
// MuzzleClearance to the centre of another present block. An invalid slot or weapon, or a mount
// without a model, counts as not blocked.
int MuzzleLineBlocked(Game& g, int weapon, int layer, int row, int column) {
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot) || weapon < 0 || weapon >= MountCapacity) return 0;
    const BattleShip& s = g.ships[slot];
    const WeaponMount& m = s.mounts[weapon];
    const float* aim = GunneryOf(g).aimPoint;
    const int barrels = std::abs(static_cast<int>(m.def.Barrels));
    for (int b = 0; b < barrels && b < MaxBarrels; ++b) {
        if (m.model < 0) break;
        const kit::Vec3 from = MuzzlePoint(g, slot, weapon, b);
        const kit::Vec3 to{aim[0], aim[1], aim[2]};
        const float a[3] = {from.x, from.y, from.z};
        const bool boxes = g.battle.plainSearches == 0;
        for (int l = 0; l < ShipGrid; ++l)
            for (int c = 0; c < ShipGrid; ++c) {
                if (s.lineBlockCount[l][c] <= 0) continue;
                // Cheap rejection of a whole line of blocks before its cells are placed in the
                // world; a nonzero plainSearches turns it off and tests each cell.
                if (boxes && !LineMayReach(s, s.position, l, c, a, aim, MuzzleClearance)) continue;
                for (int r = 0; r < ShipGrid; ++r) {
                    // The weapon's own cell is left out, since its muzzles start beside it and it
                    // could mask itself.
                    if (s.cells[l][r][c].present != 1 || (l == layer && r == row && c == column)) continue;
                    float at[3];
                    CellWorldPosition(g, slot, l, r, c, at);
                    if (kit::SegmentPointDistance(from, to, {at[0], at[1], at[2]}) < MuzzleClearance) return 1;
                }
            }
    }
    return 0;
}

}  // namespace zv
