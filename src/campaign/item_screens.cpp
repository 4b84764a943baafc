// The item screens: the warehouse, the quantity dialog and the acquisition report.
#include "campaign/inventory.h"

#include "app/game.h"

namespace zv {

int PickCount(Game&, int start, const char*) { return start; }
void ShowWarehouse(Game&, int) {}
void ShowAcquired(Game&) {}

}  // namespace zv
