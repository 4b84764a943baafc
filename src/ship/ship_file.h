// Ship files ("zvShip"): a text header, the 16 x 16 x 16 grid of 20-byte cell records and the name,
// note, kind and mod-tag lines; "zvShipE" files are the sealed (scrambled) variant.
#pragma once

#include <string>
#include <string_view>

#include "ship/battle_ship.h"

namespace zv {

struct Game;

constexpr int ShipFormatNumber = 10;
constexpr int ShipCellBytes = 20;
constexpr int ShipCellCount = ShipGrid * ShipGrid * ShipGrid;
// Ship files are small (about 82 KB); anything larger than this is refused unread.
constexpr std::size_t ShipFileMaxBytes = 4u << 20;

// Results of reading a ship file.
constexpr int ShipReadOk = 0;
constexpr int ShipBadHeader = -1;      // line 1 does not qualify
constexpr int ShipCannotOpen = -2;     // missing, unreadable or oversized
constexpr int ShipBadHeaderAgain = -3; // line 1 does not qualify on the second look
constexpr int ShipShortGrid = -4;      // the grid could not be read whole in either file mode
constexpr int ShipCannotReopen = -5;   // the unsealed copy cannot be read again

// What a ship file holds, read from its bytes.
struct ShipFileData {
    DesignCell cells[ShipGrid][ShipGrid][ShipGrid];  // blockType -1 where no valid block is
    char name[32] = "";
    char designNote[64] = "";
    char modTag[260] = "";
    bool sealed = false;    // the file was a "zvShipE" file that was unsealed
    bool textMode = false;  // the attempt that succeeded read in text mode
};

// makerMark: nullptr for none. A cell is a block only with present 1 and a block type below
// `blockCount`. Returns 0 or one of the negative results above (never -2: there is no file).
int ParseShipFile(std::string_view bytes, const char* makerMark, int blockCount, ShipFileData& out);

// The bytes of a ship file: header with VersionNumber, the grid from `design`, the text lines.
std::string FormatShipFile(const ShipDesign& design, std::string_view designNote, int kind,
                           std::string_view dataFolder);

// Reads a ship file into a slot and assembles it. See ShipFileData for the rules; `warnForeignMod`
// 1 tells the player when the ship was built in another data folder.
int ReadShipFile(Game& g, const char* makerMark, int slot, std::string_view path, int warnForeignMod,
                 int layoutOnly, int slotResetMode, int skipFigures);

// Writes a slot as a ship file (atomically). 0, or -1 when the file cannot be written.
int WriteShipFile(Game& g, std::string_view path, int slot);

}  // namespace zv
