// The unlock pass as the harbor opens after start-up or a battle: newly available blocks are
// announced in lists of up to eight, the save is written, and the system notices play once.
#pragma once

namespace zv {

struct Game;

void RunUnlockPass(Game& g);

}  // namespace zv
