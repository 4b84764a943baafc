// The settings screens: page 1 (music and effect volumes, view distance, name-plate style) and page 2
// (kill camera, block animation, wakes, block sounds), and what closing them writes and rebuilds.
#pragma once

#include <string>
#include <vector>

#include "app/dialog.h"

namespace zv {

struct Game;
struct Settings;

constexpr int SettingsItems = 6;       // four values or options, the other page, back
constexpr int SettingsNextPage = 4;    // "次の項目へ" on page 1, "前の項目へ" on page 2
constexpr int SettingsBack = 5;
constexpr int SettingsValueItems = 4;  // items 0..3 carry a value
constexpr float ViewFarLeast = 5000.0f, ViewFarMost = 10000.0f, ViewFarStep = 100.0f;
constexpr int SettingsFadeFrames = 35;  // the panel fades in by 1/35 a frame
constexpr int SettingsRepeatAfter = 30;  // frames a key or button is held before it repeats

// What one step of a page-1 value did: nothing (no such item), changed it, or met its limit.
enum class SettingStep { None, Changed, AtLimit };
// Page 1: item 0 music volume (0..100), 1 effect volume (0..100), 2 view distance (5000..10000 by
// 100; FogEnd follows), 3 name-plate style (0..2); `direction` +1 or -1. A value at its limit stays.
SettingStep StepSetting(Settings& s, int item, int direction);
// Page 2: item 0 kill camera, 1 animation, 2 wakes, 3 block sounds. False for any other item.
bool ToggleSetting(Settings& s, int item);
// The text of an item of page 1 or 2 (CP932), as the screen shows it.
std::string SettingsItemText(const Settings& s, int page, int item);
// The help lines of an item (none for most).
std::vector<std::string> SettingsHelpText(int page, int item);
// A key or button held for `held` frames acts on its first frame and on every frame after 30.
bool SettingsRepeats(int held);

struct SettingsLayout {
    Rect row[SettingsItems];
    Rect increase[SettingsValueItems], decrease[SettingsValueItems];  // page 1's arrow buttons
    int textX = 0;
    int arrowX = 0;  // where the arrow texts are drawn (their leading blanks put the arrows in place)
    int helpX = 0, helpY = 0;
};
SettingsLayout LayoutSettings();

// Runs the screen from page 1 until Escape, the right button or "back". `liveWorld` 1 keeps the
// battle running behind the panel (opened from the battle's pause menu), 0 otherwise; `online` 1
// when the battle has network seats, -1 otherwise. Closing writes the settings file.
void ShowSettings(Game& g, int liveWorld, int online);
// What closing does: the chosen style's plate images loaded again, the settings written, every
// slot's name plate rebuilt in the new style, the settings read back and the view applied.
void CloseSettings(Game& g, int online);
// Answers the settings choice of the battle's pause menu and of the harbor menu (Hooks().openSettings).
void InstallSettingsScreen(Game& g);

}  // namespace zv
