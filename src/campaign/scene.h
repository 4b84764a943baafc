// The adventure scene player: plays a scene file (pictures, text, choices, camera moves) on behalf
// of an added model or of no one, and answers the value of the last choice taken.
#pragma once

#include <string_view>

namespace zv {

struct Game;

// owner: the added model (0..20) or -1; scriptMode 1 when an event script or another scene starts
// it (camera moves are then ignored); resetCamera 1 puts the harbor camera back afterwards.
// The last choice's value, -1 when no choice was taken or the file cannot be opened.
int PlayScene(Game& g, std::string_view path, int owner, int scriptMode, int resetCamera);

}  // namespace zv
