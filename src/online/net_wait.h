// The game's side of a transfer wait: the loading icon over the captured screen.
#pragma once

namespace zv {

struct Game;

// Pumps the window before a connection attempt; a close request goes to the quit routine.
void PumpForConnect(Game& g);

}  // namespace zv
