// The shell camera's start: the look-ahead decides, then the view is saved and the camera's offset
// from the shell is chosen.
#include "battle/shell_camera.h"

#include <cmath>

#include "app/game.h"
#include "battle/gunnery.h"

namespace zv {

void ShellCameraOffset(int torpedo, int pick, float yaw, float out[3]) {
    // The view runs along (-cos yaw, sin yaw): a shell of yaw `yaw` flies that way.
    const float c = std::cos(yaw), s = std::sin(yaw);
    if (torpedo) {
        out[0] = -c * 300.0f;
        out[1] = 55.0f;
        out[2] = s * 300.0f;
        return;
    }
    static constexpr float kViews[6][3] = {{300.0f, 55.0f, 0.0f},   {300.0f, 0.0f, 0.0f},
                                           {300.0f, 0.0f, 160.0f},  {300.0f, 0.0f, -160.0f},
                                           {300.0f, 55.0f, 160.0f}, {300.0f, 55.0f, -160.0f}};
    const float* v = kViews[pick < 0 || pick > 5 ? 0 : pick];
    // Turned the way ships and blocks turn about the vertical axis.
    out[0] = c * v[0] + s * v[2];
    out[1] = v[1];
    out[2] = c * v[2] - s * v[0];
}

void StartShellCamera(Game& g, int index) {
    BattleState& b = g.battle;
    if (b.ShellCam != 0 || index < 0 || index >= ShellSlotCount) return;
    if (!ForecastShell(g, index).follow) return;
    const Shell& sh = g.gunnery.shells[index];
    BattleCamera& c = b.camera;
    for (int k = 0; k < 3; ++k) c.savedEye[k] = c.eye[k];
    c.savedYaw = c.yaw;
    c.shellSlot = index;
    for (int k = 0; k < 3; ++k) {
        c.shellPosition[k] = sh.position[k];
        c.shellVelocity[k] = sh.velocity[k];
    }
    c.shellGravity = sh.gravity;
    c.shellYaw = sh.yaw;
    c.lingerFrames = 0;
    b.ShellCam = 1;
    b.LabelY = -100;
    // The view is decoration: its draw comes from the drawing generator, so that switching the kill
    // camera on or off never changes the world's random sequence, and so never the battle's outcome.
    const int pick = sh.kind == WeaponTorpedo ? 0 : b.cosmetic.Upto(5);
    ShellCameraOffset(sh.kind == WeaponTorpedo, pick, sh.yaw, c.shellOffset);
}

}  // namespace zv
