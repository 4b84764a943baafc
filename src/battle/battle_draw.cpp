// Drawing the battle. Draws only; the world step has already run for this frame.
#include "battle/battle_draw.h"

#include <cmath>
#include <cstdio>

#include "app/game.h"
#include "kit/collision.h"
#include "battle/battle.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "battle/hud.h"
#include "data/block_table.h"
#include "battle/ship_mesh.h"
#include "ship/assembly.h"

namespace zv {
namespace {

// Share of the view's reach beyond which ships are drawn from their coarse meshes.
constexpr float kCoarseShare = 0.7f;

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

void DrawNamePlates(Game& g) {
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& ship = g.ships[i];
        if (!Alive(ship) || ship.namePlate < 0) continue;
        if (!ship.namePlateShown && i != g.battle.TargetUnderCrosshair) continue;
        const kit::Vec3 p{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1] + 30.0f,
                          ship.position[2] + ship.centre[2]};
        const kit::Vec3 s = g.kit.WorldToScreen(p);
        if (!(s.z > 0.0f && s.z < 1.0f)) continue;
        g.kit.DrawImage(static_cast<int>(s.x) - 128, static_cast<int>(s.y) - 80, ship.namePlate, true);
    }
}

void DrawRemainingTime(Game& g) {
    const int frames = g.mission.setup.timeLimit;
    if (frames <= 0) return;
    const int seconds = frames / 60;
    char text[64];
    std::snprintf(text, sizeof text, "残り時間:%02d分%02d秒", (seconds / 60) % 60, seconds % 60);
    g.kit.DrawString(600, 17, text, colour::White, g.fonts.MediumFont, colour::Black);
}

void DrawBanner(Game& g) {
    const BattleState& b = g.battle;
    if (b.ResultImage < 0 || b.ResultBannerTimer <= 0) return;
    int w = 0, h = 0;
    g.kit.ImageSize(b.ResultImage, w, h);
    const int alpha = b.ResultBannerTimer > 30 ? 255 : b.ResultBannerTimer * 255 / 30;
    g.kit.SetBlend(kit::Blend::Alpha, alpha);
    g.kit.DrawImage(400 - w / 2, 200 - h / 2, b.ResultImage, true);
    g.kit.SetBlend(kit::Blend::None, 255);
}

// Ships and land take on the light of the hour: full at noon, bluish and dim at night, reddish at
// dusk (the sea's fog colour tells the hour).
void SetDaylight(Game& g) {
    const int* fog = g.mission.setup.fogColour;
    int c[3];
    for (int k = 0; k < 3; ++k) c[k] = 140 + (fog[k] < 0 ? 0 : fog[k] > 255 ? 255 : fog[k]) * 115 / 255;
    g.kit.SetBright(c[0], c[1], c[2]);
}

void DrawLand(Game& g) {
    SetDaylight(g);
    g.kit.DrawModel(g.mission.setup.landModel);
    g.kit.SetBright(255, 255, 255);
}

}  // namespace

void DrawSea(Game& g) {
    const MissionSetup& s = g.mission.setup;
    g.kit.SetFogColour(s.fogColour[0], s.fogColour[1], s.fogColour[2]);
    // The sky only shows where nothing else stands, and the water's wave and ripple layers make one
    // surface: the renderer can then leave most of the screen's pixels to be filled once.
    g.kit.SetModelRole(s.skyModel, kit::ModelRole::Backdrop);
    g.kit.SetModelRole(s.waterModel, kit::ModelRole::Layers);
    g.kit.DrawModel(s.skyModel);
    if (s.landDrawnLast == 0) {
        DrawLand(g);
        g.kit.DrawModel(s.waterModel);
    } else {
        g.kit.DrawModel(s.waterModel);
        DrawLand(g);
    }
}

void DrawShips(Game& g) {
    ShipView view;
    view.eye = g.kit.CameraEye();
    view.lookAt = g.kit.CameraTarget();
    view.animate = g.settings.Anime != 0;
    const float far = g.settings.ViewFar;
    // Past this a ship is a few pixels a block across, deep in the fog: boxes stand in for its blocks.
    view.coarseBeyond = far * kCoarseShare;
    if (!g.shipMeshes) g.shipMeshes = std::make_shared<ShipMeshes>();
    ShipMeshes& meshes = *g.shipMeshes;
    SetDaylight(g);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        if (!Alive(ship)) {
            meshes.Forget(g.kit, i);
            continue;
        }
        const kit::Vec3 centre{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1],
                               ship.position[2] + ship.centre[2]};
        const kit::Vec3 d = centre - view.eye;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > far) continue;
        meshes.Draw(g.kit, i, ship, view);
    }
    g.kit.SetBright(255, 255, 255);
}

void DrawBattleWorld(Game& g) {
    g.kit.Clear();
    DrawSea(g);
    DrawShips(g);
    DrawShells(g);
    DrawEffects(g);
}

void DrawBattle(Game& g) {
    DrawBattleWorld(g);
    DrawNamePlates(g);
    DrawHud(g);
    DrawMessageBox(g);
    DrawRemainingTime(g);
    DrawBanner(g);
}

}  // namespace zv
