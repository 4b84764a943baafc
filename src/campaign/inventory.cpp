// Storing, taking and using items; the count markup.
#include "campaign/inventory.h"

#include "app/game.h"
#include "campaign/mission.h"

namespace zv {

int AddToWarehouse(Items&, int, int) { return -1; }
int RemoveFromWarehouse(Items&, int, int) { return -1; }
int FitsPending(const Items&, const DropEntry*, int) { return 0; }
int FitsPending(const Game& g) { return FitsPending(g.items, g.mission.drops, DropSlots); }
int UseItem(Game&, int, int) { return 0; }
std::string ExpandCountMarkup(const Items&, std::string_view text) { return std::string(text); }
int AddItemWithRoom(Game& g, int count, int item) { return AddToWarehouse(g.items, count, item); }

}  // namespace zv
