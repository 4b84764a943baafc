// The battle's I key: the carried items over the running battle. While the screen is open the world
// runs on as it does behind the pause menu: the player's ship takes no commands and the mouse does
// not turn the camera.
#include "app/game.h"
#include "app/screen.h"
#include "battle/battle.h"
#include "battle/hud.h"
#include "campaign/inventory.h"

namespace zv {
namespace {

void LiveBattleFrame(Game& g) {
    BattleState& b = g.battle;
    const int skip = b.FrameSkipPhase;
    b.FrameSkipPhase = 0;
    StepWorldWithoutCommands(g);
    DrawBattle(g);
    b.FrameSkipPhase = skip;
}

}  // namespace

void ItemScreenKey(Game& g) {
    const BattleState& b = g.battle;
    if (b.MenuOpen > 0 || b.CameraMode != 2 || g.run.GameState != Sortie || !g.keys.Pressed(kit::key::I)) return;
    BattleHooks& hooks = Hooks();
    const auto kept = hooks.liveWorldFrame;
    if (!kept) hooks.liveWorldFrame = LiveBattleFrame;
    ShowWarehouse(g, 1);
    hooks.liveWorldFrame = kept;
    RefreshQuickItems(g);  // the quick-use counts follow what was used or moved
    // The key or click that closed the screen must not fire, open the menu or reopen the screen.
    SpendInput(g.keys);
    g.kit.SetMouse(400, 300);
    g.keys.mouseX = 400;
    g.keys.mouseY = 300;
    SetBattleCursor(g, false);
    // A right button still held from closing the screen gives no focus-fire order when let go.
    g.battle.RightHeld = -(1 << 20);
}

}  // namespace zv
