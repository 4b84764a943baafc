// The adventure scene player: pages of text in a message window over the live 3D view, with
// pictures, music, sound effects, camera moves, choices that jump to other scenes, and flags.
#pragma once

#include <functional>
#include <string_view>

namespace zv {

struct Game;

constexpr int SceneNoOwner = -1;
constexpr int SceneBlackCover = -2;   // no owner, and the 3D view is covered in black
constexpr int SceneNestingLimit = 8;  // scenes started by @ShowADV inside scenes, at most this deep
constexpr int SceneNoResult = -1;

// Plays a scene file (a game path relative to the working folder) to its end and returns the value
// of the last choice taken, or -1 when none was taken or the file cannot be opened.
// owner: an added-model index whose flags @IF_sFlag and @Set_sFlag use, SceneNoOwner or
// SceneBlackCover. scriptMode 1: started by a script or another scene (@CamMove is ignored).
// resetCamera 1: the harbor camera is reset first.
int PlayScene(Game& g, std::string_view file, int owner, int scriptMode, int resetCamera);

// What the scene draws behind itself. In battle the battle's live world frame (Hooks().liveWorldFrame)
// is used; elsewhere `worldView`, which the harbor sets to draw its own 3D view; with neither, the
// screen as the scene found it.
struct SceneHooks {
    std::function<void(Game&)> worldView;
};
SceneHooks& SceneViewHooks();

// Automation for headless tools (the game never sets these): pages go on by themselves, a page
// with choices takes `choose(count)` (an index outside 0..count-1 takes the first), and `played`
// hears of every scene file opened, choices' files included, in order.
struct SceneAutomationHooks {
    bool advancePages = false;
    std::function<int(int count)> choose;
    std::function<void(std::string_view file)> played;
};
SceneAutomationHooks& SceneAutomation();

}  // namespace zv
