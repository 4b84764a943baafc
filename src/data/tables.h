// The game's data tables that live for the whole run: block types and cannons (with the ships
// that cannons carry), loaded at start-up.
#pragma once

#include "data/block_table.h"
#include "data/cannon_table.h"

namespace zv {

struct Tables {
    BlockTable blocks;
    CannonTable cannons;
    // Reads a carried ship while the cannon table loads; the ship-file code installs it.
    CarriedShipReader readCarriedShip;
};

// Frees every model and sound the tables hold.
void ReleaseTables(kit::Kit& kit, Tables& tables);

}  // namespace zv
