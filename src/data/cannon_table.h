// The cannon table: the guns of turret blocks, one row of "CannonList.txt" each, matched to a
// turret block by name; rows of type -5 launch a carried ship read from a ship file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace zv {

struct Game;

// Weapon types with a behaviour of their own; other values are ordinary guns.
constexpr short WeaponCarriedShip = -5, WeaponTransform = -6, WeaponTorpedo = -3, WeaponDepthCharge = -4,
                WeaponDeflected = -2;

constexpr float kCannonSoundRadius = 5024.0f;
constexpr float kDefaultShellFactor = 0.12f;
constexpr float kDefaultShellDrag = 0.992f;

struct CannonDef {
    char Name[32] = "";
    short WeaponType = 0;
    int ReloadFrames = 0;        // frames between shots of one barrel
    short Barrels = 0;           // -10 .. 10; the count is its absolute value
    int SalvoValue = 0;          // frames between the barrels of one burst
    int ShellModel = kit::kInvalid;
    float MuzzleSpeed = 0.0f;
    float Charge = 0.0f;
    float Spread = 0.0f;
    short Penetration = 0;       // type -5: index of the carried ship, -1 when it could not be read
    int FireSound = kit::kInvalid;
    int SecondSound = kit::kInvalid;
    int ModeA = 0;
    float ShotCount = 0.0f;
    short ModeB = 0;             // 1: firing shakes the ship and pushes it back
    short MuzzleEffect = 0;
    float ShellFactor = 0.0f;    // gravity of the shell
    float ShellDrag = 0.0f;      // per-frame speed factor
    int ExtraValue = 0;          // non-zero: keeps the block's facing, aims in elevation only
    int Aimed = 0;
};

// A ship that a type -5 cannon launches: the table gives its name (the cannon's) and ship file.
struct CarriedShipEntry {
    char Name[32] = "";
    std::string Path;
    int CannonIndex = -1;
};

// Reads a carried ship's file for the table (the ship-file code installs it). True when the file
// could be read; the entry is then added. Without a reader the entry is added when the file exists.
using CarriedShipReader = std::function<bool(const CarriedShipEntry& entry)>;

struct CannonTable {
    std::vector<CannonDef> defs;  // rows in file order plus one spare zeroed entry
    int CannonDefCount = 0;
    std::vector<CarriedShipEntry> carriedShips;
    int CarriedShipCount = 0;

    const CannonDef* Find(int index) const;  // nullptr outside 0 .. CannonDefCount - 1
};

// Index of the first cannon whose name is exactly `name`, or -1.
int FindCannon(const CannonTable& table, std::string_view name);

// Reads the table from the bytes of a cannon list; with a kit models and sounds are loaded (and
// the pass stops when the window is closing), without one handles stay invalid. Replaces `table`.
void ParseCannonList(std::string_view bytes, CannonTable& table, kit::Kit* kit,
                     const CarriedShipReader& readCarriedShip = {});

// Loads "<dataFolder>\CannonList.txt" (or "Data\CannonList.txt"); the table is left as it was
// when neither can be read. Returns 0, or the negative code of ReadTableFile.
int LoadCannonList(kit::Kit* kit, std::string_view dataFolder, CannonTable& table,
                   const CarriedShipReader& readCarriedShip = {});
// Start-up form: the game's data folder, kit, table and carried-ship reader.
void LoadCannonList(Game& g);

void ReleaseCannonTable(kit::Kit* kit, CannonTable& table);

}  // namespace zv
