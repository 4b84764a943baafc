// The schedule: the quests the harbor's people have given.
#include "campaign/inventory.h"

#include "app/game.h"

namespace zv {

void ShowSchedule(Game&) {}

}  // namespace zv
