// The unlock pass as the harbor opens after start-up or a battle: newly available blocks are
// announced (a message as soon as more than eight names wait, the rest at the end), the save is
// written after each message, and the system notices play once.
#pragma once

namespace zv {

struct Game;

void RunUnlockPass(Game& g);

}  // namespace zv
