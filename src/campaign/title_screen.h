// The title screen: logos and menu over the harbor's sea with an orbiting camera, the choices
// (new game, continue or start, settings, quit) and the new game's reset.
#pragma once

#include <functional>

#include "kit/kit.h"

namespace zv {

struct Game;

constexpr int TitleIntroFrames = 300;
constexpr double TitleCameraStart = 300.0;   // the camera's angle value at the start
constexpr double TitleCameraStep = 0.5;      // falls by this much a frame
constexpr double TitleCameraWrap = -900.0;   // below this it starts again (2400 frames a turn)

// The menu item under (x, y), edges included, or -1. fourItems: the menu with a save present.
int TitleItemAt(bool fourItems, int x, int y);
// The y the Up or Down key puts the mouse at when it selects `item` (x is 402).
int TitleKeyMouseY(bool fourItems, int item, bool down);
// The top of the selection marker for `item` (x is 280).
int TitleMarkerY(bool fourItems, int item);
// The camera's eye for the angle value t: (0, 500, 1000) turned about the vertical axis by 0.3
// degrees per unit; it looks at the world origin.
kit::Vec3 TitleCameraEye(double t);

// What the title needs from screens built elsewhere. Unset, the settings choice does nothing.
struct TitleHooks {
    std::function<void(Game&, int liveWorld, int online)> showSettings;
};
TitleHooks& TitleScreenHooks();

// Runs the title until a choice ends it: GameState is then HarborEntry (new game, continue,
// start) or Quit. `orbitCamera` 1 circles the camera around the origin.
void RunTitleScreen(Game& g, int orbitCamera);

}  // namespace zv
