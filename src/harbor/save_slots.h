// The harbor's 27 ship save slots ("Data\Ship\ShipData%d.dat") on nine pages, and the naming panel.
#pragma once

#include <string>

namespace zv {

struct Game;

constexpr int SlotsPerPage = 3;
constexpr int SlotPages = 9;

std::string SlotFilePath(int slot);  // "Data\Ship\ShipData%d.dat"

// load 0 saves the player's ship into a slot, 1 loads one. 0 when a design was saved or loaded,
// 1 otherwise.
int SaveSlotScreen(Game& g, int load);

// 1 when the ship's name was changed, 0 when the player cancelled.
int NameShipScreen(Game& g);

}  // namespace zv
