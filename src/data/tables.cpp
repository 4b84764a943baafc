// Releasing the game's data tables.
#include "data/tables.h"

namespace zv {

void ReleaseTables(kit::Kit& kit, Tables& tables) {
    ReleaseBlockTable(&kit, tables.blocks);
    ReleaseCannonTable(&kit, tables.cannons);
}

}  // namespace zv
