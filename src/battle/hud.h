// The battle's overlays: the head-up display of the ship camera, the sliding pause menu with the
// choices it applies, and the modal battle report.
#pragma once

#include <functional>

namespace zv {

struct Game;
struct WeaponMount;

// ---- head-up display ----

// The camera-mode label at (300, LabelY) in every mode; in camera mode 2 also the crosshair (and
// the salvo mark), the compass, the anchor mark over the selected weapon, the reload label and bar,
// the selected weapon's state and the weapon list. Draws only.
void DrawHud(Game& g);
// The label slides down: LabelY rises by 1 a frame (6 while the shell camera runs) until 0.
void StepCameraLabel(Game& g);
// The label image of the current camera (menu5..menu7 by mode, menu8 for the shell camera).
int CameraLabelImage(const Game& g);
// Pixels of "装填2.png" shown: (reloadTime - reloadCounter) x barScale, kept within 0..maxWidth.
int ReloadBarWidth(const WeaponMount& m, int maxWidth);

// ---- pause menu ----

constexpr int PauseUndecided = 0;
constexpr int PauseCancel = -1;
constexpr int PauseResume = -2;  // item 0
constexpr int PauseHarbor = 1;
constexpr int PauseSettings = 2;
constexpr int PauseAbandon = 3;
constexpr int PauseQuit = 4;
constexpr int PauseItems = 5;
constexpr int PauseSlideFrames = 35;
constexpr int PausePanelWidth = 128;

// The parts of the pause menu's choices that belong to screens and links not built yet. Unset
// hooks do nothing (and no battle counts as online).
struct BattleHooks {
    std::function<bool(const Game&)> onlineBattle;        // an online battle, or a room that forbids leaving
    std::function<void(Game&, bool online)> openSettings;  // the settings screen
    std::function<void(Game&)> closePeerLinks;
    std::function<void(Game&)> liveWorldFrame;            // one world frame drawn behind the report
};
BattleHooks& Hooks();

// The panel's left edge `frames` after opening (it slides in from the right over 35 frames).
int PauseMenuLeft(int frames);
// The highlight's alpha: down and up by 2 a frame between 128 and 255.
int PauseMenuAlpha(int frames);
// The item under (x, y) with the panel at `left`, or -1.
int PauseItemAt(int left, int x, int y);
// Whether item 1 (to the harbor) may be chosen: not online, and not once the battle has ended.
bool HarborAllowed(const Game& g);
// One frame of the menu: draws it (when the frame is drawn) and reads the keys and the mouse.
// Returns PauseUndecided, PauseCancel, PauseResume or the item 1..4 chosen.
int PauseMenu(Game& g, int frames, int& selection, int& hovered);
// Step 22 of the battle frame: Esc (ship camera, menu closed) opens the menu; while it is open it
// runs each frame (counting MenuOpen) and its choice is applied.
void StepPauseMenu(Game& g);
// Applies a choice of PauseMenu to the battle (resume, harbor, settings, abandon, quit, cancel).
void ApplyPauseChoice(Game& g, int choice);
void ClosePauseMenu(Game& g);
// The battle's cursor goes through the game's cursor record (CursorShown), so that the activation
// handler and the quit question keep it as the battle wants it: hidden, shown only over the menu.
void SetBattleCursor(Game& g, bool shown);

// ---- battle report ----

// H with the menu closed opens the report (step 6 of the battle frame).
void BattleReportKey(Game& g);
// The modal report over the last battle picture; returns when the player closes it.
void BattleReport(Game& g);

// ---- item screen ----

// I in the ship camera with the menu closed opens the carried items (step 22 of the battle frame).
void ItemScreenKey(Game& g);

}  // namespace zv
