// The head-up display: the camera-mode label, and in the ship camera the crosshair, compass, anchor
// mark, reload label and bar, the selected weapon's state and the weapon list.
#include "battle/hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "app/game.h"

namespace zv {
namespace {

// Turns the current battle state into 2D image draws, with no drawing state of its own. DrawHud
// puts up the camera label in every mode, then stops unless the ship camera is on and the player's
// ship slot is valid. After that it draws crosshair, compass, anchor mark, reload display and
// weapon list in that order. StepCameraLabel is the one function here that changes the battle, and
// it moves the label separately from the drawing.
constexpr int kCrosshairX = 336, kCrosshairY = 236;
constexpr int kSalvoX = 272, kSalvoY = 172;
constexpr int kCompassX = 80, kCompassY = 80;
constexpr int kReloadLabelX = 336, kReloadLabelY = 364;
constexpr int kReloadBarX = 345, kReloadBarY = 424;
constexpr int kStateX = 339, kStateY = 378;
constexpr int kListTop = 280, kListStep = 20;
constexpr int kListSelectedX = 570, kListX = 600;
constexpr int kListRowWidth = 200, kListRowHeight = 20;

// SelectedWeapon may name no mount, so this is checked before ship.mounts is indexed.
// MountCapacity bounds the index even if weaponCount is larger.
bool ValidWeapon(const BattleShip& ship, int w) {
    return w >= 0 && w < ship.weaponCount && w < MountCapacity;
}

// The weapon's state mark: destroyed (layer -1) or unusable while submerged (-2); -1 for none.
int StateMark(const Game& g, const BattleShip& ship, int w) {
    if (ship.weaponLayer[w] == -1) return g.media.weaponBroken;
    if (ship.weaponLayer[w] == -2) return g.media.weaponUnusable;
    return kit::kInvalid;
}

// strnlen stops at the array's end, so a name that fills it without a terminator is still read
// within bounds. The view points into the mount and must not outlive it.
std::string_view WeaponName(const WeaponMount& m) {
    return {m.def.Name, strnlen(m.def.Name, sizeof m.def.Name)};
}

void DrawCrosshair(Game& g) {
    if (g.battle.SalvoMode) {
        g.kit.DrawImage(kCrosshairX, kCrosshairY, g.media.crosshair[1], true);
        g.kit.DrawImage(kSalvoX, kSalvoY, g.media.salvo, true);
    } else {
        g.kit.DrawImage(kCrosshairX, kCrosshairY, g.media.crosshair[0], true);
    }
}

// The anchor image as a billboard 20 units above the selected weapon's block.
void DrawAnchorMark(Game& g, const BattleShip& ship) {
    const int* cell = g.battle.SelectedCell;
    for (int k = 0; k < 3; ++k)
        if (cell[k] < 0 || cell[k] >= ShipGrid) return;
    // The loop above has checked all three indices, so this lookup stays inside the grid.
    const ShipCell& c = ship.cells[cell[0]][cell[1]][cell[2]];
    if (!c.present) return;
    // The offset is added to the ship's position without turning it by the heading, so it is taken
    // to lie along the world axes already.
    const kit::Vec3 at{ship.position[0] + c.offset[0], ship.position[1] + c.offset[1] + 20.0f,
                       ship.position[2] + c.offset[2]};
    g.kit.DrawBillboard(at, 0.5f, 0.5f, 15.0f, 0.0f, g.media.anchorIcon, true);
}

void DrawReload(Game& g, const BattleShip& ship, int w) {
    const WeaponMount& m = ship.mounts[w];
    g.kit.DrawImage(kReloadLabelX, kReloadLabelY, m.reloadCounter > 0 ? g.media.text2 : g.media.text1, true);
    g.kit.DrawImage(kReloadBarX, kReloadBarY, g.media.reload[0], true);
    int barW = 0, barH = 0;
    // If the size can't be read, only the filled part is left out; the empty bar is already drawn.
    if (g.kit.ImageSize(g.media.reload[1], barW, barH)) {
        const int shown = ReloadBarWidth(m, barW);
        if (shown > 0) g.kit.DrawPart(kReloadBarX, kReloadBarY, 0, 0, shown, barH, g.media.reload[1], true);
    }
    const int mark = StateMark(g, ship, w);
    if (mark >= 0) g.kit.DrawImage(kStateX, kStateY, mark, true);
}

void DrawWeaponList(Game& g, const BattleShip& ship) {
    const int count = std::clamp<int>(ship.weaponCount, 0, MountCapacity);
    int markW = 0, markH = 0;
    for (int j = 0; j < count; ++j) {
        // The selected row stands 30 pixels further left than the others.
        const int x = j == g.battle.SelectedWeapon ? kListSelectedX : kListX;
        const int y = kListTop + kListStep * j;
        g.kit.DrawImage(x, y, g.media.weaponReady, true);
        g.kit.DrawString(x + 15, y + 3, WeaponName(ship.mounts[j]), colour::White, g.fonts.SmallFont,
                         colour::Black);
        const int mark = StateMark(g, ship, j);
        // A height of 0 must be skipped here because it divides the width below.
        if (mark < 0 || !g.kit.ImageSize(mark, markW, markH) || markH <= 0) continue;
        // The mark shrunk to the row's height at the row's right end.
        const int w = markW * kListRowHeight / markH;
        // For a 64 by 32 mark in a row at x 600, w is 64 * 20 / 32 = 40, right is 794 and the mark
        // covers x 754 to 794.
        const int right = x + kListRowWidth - 6;
        g.kit.DrawStretched(right - w, y, right, y + kListRowHeight, mark, true);
    }
}

}  // namespace

int CameraLabelImage(const Game& g) {
    const BattleState& b = g.battle;
    // The shell camera is tested first because its label replaces that of whatever CameraMode
    // still holds.
    if (b.ShellCam) return g.media.menus[7];
    if (b.CameraMode < 0 || b.CameraMode > 2) return kit::kInvalid;
    return g.media.menus[4 + b.CameraMode];
}

void StepCameraLabel(Game& g) {
    BattleState& b = g.battle;
    if (b.LabelY >= 0) return;
    // The cap at 0 stops a step of 6 from overshooting: from -4 the label lands on 0, not 2.
    b.LabelY = std::min(0, b.LabelY + (b.ShellCam ? 6 : 1));
}

int ReloadBarWidth(const WeaponMount& m, int maxWidth) {
    // With reloadTime 120, reloadCounter 30 and barScale 0.5 this gives 45 pixels, or 40 if the
    // image is only 40 wide.
    const float shown = static_cast<float>(m.reloadTime - m.reloadCounter) * m.barScale;
    // Written as a negated test so that a NaN also gives 0. Together with the limit below it keeps
    // the conversion to int in range.
    if (!(shown > 0.0f)) return 0;
    if (shown >= static_cast<float>(maxWidth)) return std::max(0, maxWidth);
    return static_cast<int>(shown);
}

void DrawHud(Game& g) {
    BattleState& b = g.battle;
    g.kit.DrawImage(300, b.LabelY, CameraLabelImage(g), true);
    if (b.CameraMode != 2) return;
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot)) return;
    const BattleShip& ship = g.ships[slot];
    DrawCrosshair(g);
    const float heading = ship.rotation[1];
    // The image turns against the ship's heading; a heading that is not finite draws it unturned.
    g.kit.DrawRotated(kCompassX, kCompassY, 0.5, std::isfinite(heading) ? -heading : 0.0, g.media.compass, true);
    DrawAnchorMark(g, ship);
    if (ValidWeapon(ship, b.SelectedWeapon)) DrawReload(g, ship, b.SelectedWeapon);
    DrawWeaponList(g, ship);
}

}  // namespace zv
