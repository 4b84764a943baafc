// The pause menu: a panel that slides in from the right while the battle runs on, its keys and
// mouse, and the choices it applies to the battle.
#include <cstdlib>

#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "battle/hud.h"

namespace zv {
namespace {

// Runs the menu from StepPauseMenu, called once per frame. MenuOpen is both the open flag and the
// frame count that drives the slide and the pulsing highlight. PauseMenu turns keys and mouse into
// a choice, and ApplyPauseChoice carries it out; any decided choice also closes the menu.
// Settings, the online test and the closing of peer links go through Hooks, and a hook that is not
// set is skipped.
constexpr int kItemLeft = 13, kItemRight = 113;
constexpr int kItemTop[PauseItems] = {159, 237, 318, 398, 478};
constexpr int kItemBottom[PauseItems] = {222, 300, 381, 461, 541};
// The drawn buttons sit inside the item areas.
constexpr int kButtonInset = 8;

// The menu's own values while it is open (the battle's state holds only the frame count).
struct MenuValues {
    int selection = 0;
    // -1 means the pointer is on no item.
    int hovered = -1;
};
MenuValues& Values() {
    static MenuValues values;
    return values;
}

void Click(Game& g) { PlayInterfaceSound(g, g.assets.clickSound); }
void Buzz(Game& g) { PlayInterfaceSound(g, g.assets.refusalChime); }

void PutMouseOn(Game& g, int left, int item) {
    g.kit.SetMouse(left + (kItemLeft + kItemRight) / 2, (kItemTop[item] + kItemBottom[item]) / 2);
}

void DrawMenu(Game& g, int frames, int selection) {
    const int left = PauseMenuLeft(frames);
    g.kit.DrawImage(left, 0, g.media.subMenu, true);
    if (selection < 0 || selection >= PauseItems) return;
    const int x1 = left + kItemLeft, x2 = left + kItemRight + 1;
    // Item 0 spans 159 to 222, so its highlight runs from 167 to 216.
    const int y1 = kItemTop[selection] + kButtonInset, y2 = kItemBottom[selection] - kButtonInset + 2;
    g.kit.SetBlend(kit::Blend::Add, PauseMenuAlpha(frames));
    g.kit.DrawBox(x1, y1, x2, y2, kit::Rgb(96, 80, 40), true);
    g.kit.SetBlend(kit::Blend::Alpha, PauseMenuAlpha(frames));
    g.kit.DrawBox(x1, y1, x2, y2, kit::Rgb(255, 224, 150), false);
    // Blending is reset so that later drawing is not affected.
    g.kit.SetBlend(kit::Blend::None, 255);
}

// Without the hook the battle counts as offline, which leaves the harbour choice available during
// a sortie.
bool Online(const Game& g) { return Hooks().onlineBattle && Hooks().onlineBattle(g); }

void ClosePeers(Game& g) {
    if (Hooks().closePeerLinks) Hooks().closePeerLinks(g);
}

void Abandon(Game& g) {
    BattleState& b = g.battle;
    const int answer = ShowMessage(g, "任務を放棄しますか？", DialogYesNo, AnswerNo);
    SetBattleCursor(g, false);
    if (answer != AnswerYes) return;
    // Clears the input that answered the dialog, so it does not act again in the battle.
    for (int& k : g.keys.key) k = 0;
    g.keys.leftButton = 0;
    b.ShowResultScreen = 1;
    ClosePeers(g);
    b.EndCountdown = 120;
    g.run.GameState = HarborEntry;
}

}  // namespace

BattleHooks& Hooks() {
    static BattleHooks hooks;
    return hooks;
}

int PauseMenuLeft(int frames) {
    // Multiplies before dividing, since frames / PauseSlideFrames alone would be 0 in whole
    // numbers until the slide ends.
    const int shown = frames >= PauseSlideFrames ? PausePanelWidth
                      : frames <= 0              ? 0
                                                 : frames * PausePanelWidth / PauseSlideFrames;
    return kit::kScreenWidth - shown;
}

int PauseMenuAlpha(int frames) {
    if (frames < 0) frames = 0;
    // Swings between 255 and 129 with a period of 127 frames: frame 0 gives 255, frame 63 gives
    // 128 + 1 = 129, and frame 127 is back at 255.
    return 128 + std::abs(127 - (2 * frames) % 254);
}

int PauseItemAt(int left, int x, int y) {
    if (x < left + kItemLeft || x > left + kItemRight) return -1;
    for (int i = 0; i < PauseItems; ++i)
        if (y >= kItemTop[i] && y <= kItemBottom[i]) return i;
    return -1;
}

bool HarborAllowed(const Game& g) { return g.run.GameState == Sortie && !Online(g); }

int PauseMenu(Game& g, int frames, int& selection, int& hovered) {
    if (selection < 0 || selection >= PauseItems) selection = 0;
    const int left = PauseMenuLeft(frames);
    const KeyCounters& k = g.keys;
    const int under = PauseItemAt(left, k.mouseX, k.mouseY);
    // The pointer selects only on entering an item, so a mouse at rest does not undo a choice made
    // with the arrow keys.
    if (under >= 0 && under != hovered && under != selection) {
        selection = under;
        Click(g);
    }
    hovered = under;
    const int step = k.Pressed(kit::key::DOWN) ? 1 : k.Pressed(kit::key::UP) ? -1 : 0;
    if (step != 0) {
        const int next = selection + step;
        if (next < 0 || next >= PauseItems) {
            Buzz(g);
        } else {
            selection = next;
            // Takes the pointer along, so next frame it rests on the selected item and neither
            // reselects nor clicks again.
            PutMouseOn(g, left, next);
            Click(g);
        }
    }
    int choice = PauseUndecided;
    // The keys choose the selected item wherever the pointer is; the mouse button needs the
    // pointer on an item.
    const bool choose = k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) ||
                        k.Pressed(kit::key::Z) || (k.leftButton == 1 && under >= 0);
    if (choose) {
        if (selection == PauseHarbor && !HarborAllowed(g)) {
            Buzz(g);
        } else {
            Click(g);
            choice = selection == 0 ? PauseResume : selection;
        }
    } else if (k.Pressed(kit::key::X) || k.Pressed(kit::key::ESCAPE)) {
        Click(g);
        choice = PauseCancel;
    }
    // Only the drawing depends on the skip phase; input is handled on every call.
    if (g.battle.FrameSkipPhase == 0) DrawMenu(g, frames, selection);
    return choice;
}

void SetBattleCursor(Game& g, bool shown) {
    g.run.CursorShown = shown ? 1 : 0;
    RestoreCursor(g);
}

void ClosePauseMenu(Game& g) {
    g.battle.MenuOpen = 0;
    g.kit.SetMouse(400, 300);
    SetBattleCursor(g, false);
    SpendInput(g.keys);  // the click or key that closed the menu does not fire or reopen it
}

void ApplyPauseChoice(Game& g, int choice) {
    BattleState& b = g.battle;
    switch (choice) {
        case PauseHarbor:
            // Closes the menu itself and returns, so the shared close at the end does not run a
            // second time.
            ClosePauseMenu(g);
            g.run.GameState = HarborFromBattle;
            b.ShowResultScreen = 0;
            b.EndCountdown = 0;
            return;
        case PauseSettings:
            if (Hooks().openSettings) Hooks().openSettings(g, Online(g));
            break;
        case PauseAbandon:
            Abandon(g);
            break;
        case PauseQuit:
            QuitGame(g, 0, "");  // returns only when the player says No
            break;
        default:
            break;
    }
    // Resume and cancel have no case of their own and do nothing but this.
    if (choice != PauseUndecided) ClosePauseMenu(g);
}

void StepPauseMenu(Game& g) {
    BattleState& b = g.battle;
    MenuValues& v = Values();
    if (b.MenuOpen <= 0) {
        if (b.CameraMode != 2 || !g.keys.Pressed(kit::key::ESCAPE)) return;
        // Returns without reading the menu's input, so the Escape that opens it cannot cancel it
        // in the same frame.
        b.MenuOpen = 1;
        v = MenuValues{};
        SetBattleCursor(g, true);
        return;
    }
    const int choice = PauseMenu(g, b.MenuOpen, v.selection, v.hovered);
    // Must come before the choice is applied: closing sets MenuOpen to 0, and counting afterwards
    // would make it 1, which is open again.
    ++b.MenuOpen;
    if (choice != PauseUndecided) ApplyPauseChoice(g, choice);
}

}  // namespace zv
