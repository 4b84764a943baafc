// The harbor screen: entering it after start-up or a battle, its frames with the editor, the ship
// panel and the hot keys, the harbor menu, and the paused battle's two-entry menu.
#pragma once

namespace zv {

struct Game;

// Runs until a sortie or a quit leaves it, or until a paused battle is resumed.
void RunHarbor(Game& g);

}  // namespace zv
