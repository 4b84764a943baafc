// Ship assembly: turns a grid of block types into a working ship in a slot (block models and sounds,
// weight, output, power, kind, weapon mounts, bounds, enclosed blocks, name plate).
#pragma once

#include <string_view>

#include "ship/battle_ship.h"

namespace zv {

struct Game;
struct BlockDef;

// The block table as the ships see it: rows 0 .. BlockCount - 1; nullptr outside.
int BlockCount(const Game& g);
const BlockDef* FindBlock(const Game& g, int index);

// Empties a slot: block models and sounds, weapon sounds and the name plate are freed, every offset
// goes back to its grid position. keepMotion 1 keeps position, speed and heading. A slot that is not
// in use is left alone.
void ResetSlot(Game& g, int slot, int keepMotion);

// Sets up the placed block at a cell of the current slot from its block row and adds it to the
// ship's sums. An index outside the table is ignored.
void SetUpBlock(Game& g, int blockType, int layer, int row, int column);

// Puts one design cell into a slot: clears its combat values, stores type, turn and presence,
// lists a block and (with setUp) sets it up. Shared by the file reader and the builders.
void PlaceCell(Game& g, BattleShip& ship, int layer, int row, int column, const DesignCell& from, bool setUp);

// Rebuilds a slot from the editor's working copy; placeAngle 0 in the harbor.
void BuildFromEditor(Game& g, int slot, float placeAngle);
// Copies a ship record (source -1: the staging record; else a carried ship) into the slot, rebuilds
// it and returns the price of its blocks.
int BuildFromCatalogue(Game& g, int slot, int source);

// The ship's driving power from its engine output, weight and kind (never below 0).
void RecomputePower(BattleShip& ship);

void AssembleWeapons(Game& g);  // current slot
void ComputeBounds(Game& g);    // current slot
void MarkEnclosed(Game& g);     // current slot

// Name plate of a slot: player -1 for computer ships, else an online player's index.
void BuildNamePlate(Game& g, std::string_view name, int slot, int player, int withPlayer);
// Frees and loads again the three plate backgrounds of a name-plate style (0..2; others do nothing).
void ReloadPlateImages(Game& g, int style);

// Sums over the present blocks: 1 ammunition use, 2 fuel use, 3 command blocks, 4 ammunition
// supply, 5 fuel storage; 0 for any other `which`.
double SumParams(const Game& g, int slot, int which);

// The first number of a block's parameters (up to ':') and the second (after ':').
double FirstParam(const char* params);
double SecondParam(const char* params);

// Shutdown: empties every slot and frees the plate backgrounds.
void ReleaseShips(Game& g);

// Lets the cannon table read its carried ships through the ship-file reader.
void InstallCarriedShipReader(Game& g);

// The editor's design and its backup: copies between a slot and a design record.
void DesignFromSlot(const BattleShip& ship, ShipDesign& design);
// The sortie's step: the working copy (refreshed from the slot) is kept as the backup.
void BackUpDesign(Game& g, int slot);
// After a battle: the working copy comes back from the backup and the slot is rebuilt from it,
// so battle damage never carries over.
void RebuildFromBackup(Game& g, int slot);

}  // namespace zv
