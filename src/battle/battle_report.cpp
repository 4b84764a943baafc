// The battle report: a paper sheet fading in over the battle with the ships sortied, lost, met
// and sunk, until the player closes it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "app/spine.h"
#include "battle/hud.h"

namespace zv {
namespace {

constexpr int kFadeFrames = 35;
constexpr int kSheetAlpha = 200;
constexpr int kTextX = 385, kRuleX = 405;
constexpr kit::Colour kInk = kit::Rgb(48, 36, 24);

std::string CampName(const char (&name)[32]) { return std::string(name, strnlen(name, sizeof name)); }

void DrawLines(Game& g) {
    const auto& r = g.battle.Report;
    char line[128];
    auto put = [&](int x, int y) { g.kit.DrawString(x, y, line, kInk, g.fonts.MainFont); };
    std::snprintf(line, sizeof line, "%s　出撃艦艇数:%d隻", CampName(r.campNameA).c_str(), ShownSortiedA(r));
    put(kTextX, 205);
    std::snprintf(line, sizeof line, "　　　　　損失艦艇数:%d隻", r.lostA);
    put(kTextX, 245);
    std::snprintf(line, sizeof line, "　　　　　残存艦艇数:%d隻", ShownSortiedA(r) - r.lostA);
    put(kTextX, 285);
    std::snprintf(line, sizeof line, "======================");
    put(kRuleX, 325);
    std::snprintf(line, sizeof line, "%s　会敵艦艇数:%d隻", CampName(r.campNameB).c_str(), ShownMetB(r));
    put(kTextX, 345);
    std::snprintf(line, sizeof line, "　　　　　撃沈艦艇数:%d隻", r.sunkB);
    put(kTextX, 405);
    std::snprintf(line, sizeof line, "　　　　　残存艦艇数:%d隻", ShownMetB(r) - r.sunkB);
    put(kTextX, 445);
}

bool CloseKey(const KeyCounters& k) {
    for (int key : {kit::key::Z, kit::key::RETURN, kit::key::NUMPADENTER, kit::key::X, kit::key::ESCAPE,
                    kit::key::H})
        if (k.Pressed(key)) return true;
    return k.leftButton == 1;
}

}  // namespace

void BattleReportKey(Game& g) {
    if (g.battle.MenuOpen == 0 && g.keys.Pressed(kit::key::H)) BattleReport(g);
}

void BattleReport(Game& g) {
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    int mouseX = 400, mouseY = 300;
    g.kit.GetMouse(mouseX, mouseY);
    const bool live = static_cast<bool>(Hooks().liveWorldFrame);
    const int backdrop = live ? kit::kInvalid : g.kit.CaptureScreen();
    const int sheet = g.kit.LoadImage("Media\\IMG\\Menu\\戦況報告.png");
    for (int frame = 1;; ++frame) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        ReadKeys(g, g.keys);
        if (live) {
            Hooks().liveWorldFrame(g);
        } else {
            g.kit.Clear();
            g.kit.DrawImage(0, 0, backdrop, false);
        }
        g.kit.SetBlend(kit::Blend::Alpha, std::min(kSheetAlpha, frame * kSheetAlpha / kFadeFrames));
        g.kit.DrawImage(0, 0, sheet, true);
        DrawLines(g);
        g.kit.SetBlend(kit::Blend::None, 255);
        g.kit.Flip();
        if (frame >= kFadeFrames && CloseKey(g.keys)) {
            PlayInterfaceSound(g, g.assets.clickSound);
            break;
        }
    }
    g.kit.DeleteImage(sheet);
    g.kit.DeleteImage(backdrop);
    // The keys keep counting what is held, but the input that closed the sheet must not act in
    // the battle too (Esc would open the menu, a click would fire).
    SpendInput(g.keys);
    g.kit.SetMouse(mouseX, mouseY);
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
}

}  // namespace zv
