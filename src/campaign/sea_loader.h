// The sea loader's inside, shared by its source files: the state of one load, the argument reader
// of a command line and the command groups.
#pragma once

#include <string>
#include <string_view>

#include "util/text.h"

namespace zv {

struct Game;

namespace sea {

constexpr int LineBytes = 511;       // a longer line is read in pieces, each a line of its own
constexpr float DegreesToRadians = 3.1415927f / 180.0f;

// One LoadSea call.
struct Load {
    Game& g;
    bool summary = false;
    bool ignoreDrops = false;
    int seatsFilled = 0;   // @NetShip16 seats taken by this load
};

// The arguments of a command line: the fields after the command name, split at commas, CR and LF
// (empty fields are skipped; the ",," rule has already made them blanks).
class Args {
public:
    explicit Args(const std::string& line);
    const char* Text() &;      // nullptr when the line has run out (a field of this reader)
    int Int();                 // 0 when missing
    double Real();             // 0 when missing
    float Float();             // the real as a float (0 for what a float cannot hold)

private:
    util::Tokenizer tok_;
};

// Step B: the header's number (0 without a second field); 200 or more means a scrambled file.
double HeaderNumber(const std::string& header);
constexpr double ScrambledHeader = 200.0;

// The first argument of a line ("" when there is none).
std::string FirstArg(const std::string& line);

// The line holds the command name (on a character boundary).
bool Has(std::string_view line, std::string_view command);

// Copies a text argument into a fixed field; a missing argument leaves the field empty.
void CopyArg(char* dest, std::size_t size, const char* arg);
template <std::size_t N>
void CopyArg(char (&dest)[N], const char* arg) { CopyArg(dest, N, arg); }

// Summary mode: table 1, @ClerFlag, @SetDropItem, then the common group.
void SummaryLine(Load& load, const std::string& line);
// Battle mode: the block-begin commands, the sea commands, then the common group.
void BattleLine(Load& load, const std::string& line);
// Both modes: @NetShip16's count, the camps, name plates, ship kind, mod name, then (battle mode,
// fewer than 41 ships) the ship-block commands.
void CommonLine(Load& load, const std::string& line);
// Battle mode: the ship-block commands (first match). True when one matched.
bool ShipBlockLine(Load& load, const std::string& line);

// @BiginShip16, @BiginShipPC16 and @SkipShip16.
void BeginShip(Load& load, bool playerShip);
void SkipShip(Load& load);
// @EndShip16: places the ship of the block in slot ShipCount.
void PlaceShip(Load& load);
// After the last line of a battle-mode load: the opening counts and the shares of the -1 ships.
void DistributeShares(Game& g);
// Hides name plates by the mission's name-plate mode.
void ApplyNamePlateMode(Game& g);

}  // namespace sea
}  // namespace zv
