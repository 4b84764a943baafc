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
#include "ship/assembly.h"

namespace zv {
namespace {

constexpr float kCoarseDistance = 1000.0f;

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

bool Solid(const ShipCell& c) { return c.present && (c.state == 0 || c.state == -1); }

// A far block may stay undrawn when the line from it to the camera passes close to a solid
// neighbour, which then hides it.
bool HiddenByNeighbour(const BattleShip& ship, int l, int r, int c, kit::Vec3 at, kit::Vec3 eye) {
    static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& s : kSteps) {
        const int nl = l + s[0], nr = r + s[1], nc = c + s[2];
        if (nl < 0 || nl >= ShipGrid || nr < 0 || nr >= ShipGrid || nc < 0 || nc >= ShipGrid) continue;
        const ShipCell& n = ship.cells[nl][nr][nc];
        if (!Solid(n)) continue;
        const kit::Vec3 p{ship.position[0] + n.offset[0], ship.position[1] + n.offset[1],
                          ship.position[2] + n.offset[2]};
        if (kit::SegmentPointDistance(at, eye, p) < 22.5f) return true;
    }
    return false;
}

void DrawShip(Game& g, BattleShip& ship, kit::Vec3 eye, kit::Vec3 lookAt) {
    const bool animate = g.settings.Anime != 0;
    for (int l = 0; l < ShipGrid; ++l) {
        for (int c = 0; c < ShipGrid; ++c) {
            if (ship.lineBlockCount[l][c] <= 0) continue;
            for (int r = 0; r < ShipGrid; ++r) {
                ShipCell& cell = ship.cells[l][r][c];
                if (!cell.present || cell.state == -1 || cell.state == -3 || cell.model < 0) continue;
                const kit::Vec3 at{ship.position[0] + cell.offset[0], ship.position[1] + cell.offset[1],
                                   ship.position[2] + cell.offset[2]};
                if (g.kit.BoxOutsideView(at - kit::Vec3{15, 15, 15}, at + kit::Vec3{15, 15, 15})) continue;
                if (kit::SegmentPointDistance(lookAt, eye, at) >= kCoarseDistance &&
                    HiddenByNeighbour(ship, l, r, c, at, eye))
                    continue;
                g.kit.SetModelPosition(cell.model, at);
                g.kit.SetModelRotation(cell.model, {cell.rotation[0] + ship.rotation[0],
                                                    cell.rotation[1] + ship.rotation[1],
                                                    cell.rotation[2] + ship.rotation[2]});
                // The world has already run the block's clock; drawing only shows the pose (or the
                // model at rest with animations off; a destruction animation always shows).
                g.kit.SetAnimationTime(cell.model, animate || cell.animKind == 4 ? cell.animTime : 0.0f);
                g.kit.DrawModel(cell.model);
            }
        }
    }
}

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
    const kit::Vec3 eye = g.kit.CameraEye();
    const kit::Vec3 lookAt = g.kit.CameraTarget();
    const float far = g.settings.ViewFar;
    SetDaylight(g);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        if (!Alive(ship)) continue;
        const kit::Vec3 centre{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1],
                               ship.position[2] + ship.centre[2]};
        const kit::Vec3 d = centre - eye;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > far) continue;
        DrawShip(g, ship, eye, lookAt);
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
