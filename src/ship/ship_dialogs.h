// The editor's load and save-as dialogs for ship files, on the game's own file chooser.
#pragma once

namespace zv {

struct Game;

// Picks a file. A ship file is read into the current slot (telling the player when it was built in
// another data folder): 0 loaded (its path becomes the current ship path). A sea file is loaded as
// a battle, its ships placed around the harbor from slot 0 on: 1. -1 cancelled or not a readable
// ship file.
int LoadShipDialog(Game& g);

// Picks a file name and writes the current slot there; a harbor save-slot file asks first.
// 0 cancelled, 1 otherwise.
int SaveShipAsDialog(Game& g);

// True when a game path names one of the harbor's save-slot files "Data\Ship\ShipData0.dat" to
// "ShipData20.dat", ignoring letter case.
bool IsHarborSlotFile(const char* gamePath);

}  // namespace zv
