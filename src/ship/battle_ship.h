// Ship slots: the 41 ship records the harbor, the sea loader and the battle fill, with their block
// grid and weapon mounts. Plain records; the game context owns the slots (ShipSlots).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/cannon_table.h"
#include "ship/cell_index.h"

namespace zv {

constexpr int ShipGrid = 16;        // layers, rows and columns of a ship
constexpr int CellSize = 30;        // world units of one block
constexpr int MaxWeapons = 10;      // mounts a ship may use
constexpr int MountCapacity = 11;   // room in the mount tables
constexpr int MaxBarrels = 10;

// One grid cell: the placed block and its combat values.
struct ShipCell {
    std::int16_t blockKind = 0;
    int blockType = -1;   // index into the block table; -1 empty
    int model = -1;       // the cell's own model copy
    float offset[3] = {};
    float rotation[3] = {};
    std::int16_t durability = 0;
    float explosivePower = 0.0f;
    std::int16_t placedValueA = 0;
    std::int16_t messageMode = 0;
    int present = 0;
    std::int16_t state = 0;     // 0 normal, -1 enclosed, -2 armed, -3 gone
    std::int16_t animKind = 0;
    std::int16_t animIndex = -1;
    float animTime = 0.0f;
    float animLength = 0.0f;
    std::int16_t animWeapon = 0;
    int sound = -1;
};

// One weapon: a copy of its cannon row and its running counters.
struct WeaponMount {
    CannonDef def{};
    int cannon = -1;          // cannon table row, -1 when the block's name matches none
    int reloadCounter = 0;
    int reloadTime = 0;
    int burstLeft = 0;
    int burstTimer = 0;
    float aimYaw = 0.0f;
    float aimPitch = 0.0f;
    float lastFiredYaw = 0.0f;
    float barScale = 0.0f;    // 100 / reloadTime
    int model = -1;           // the turret block's model copy (not owned)
    int muzzleFrames[MaxBarrels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int fireSounds[MaxBarrels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int secondSounds[MaxBarrels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct ShakeState {
    int active = 0;
    int framesLeft = 0;
    float step[3] = {};
    float lastStep[3] = {};
};

struct Mechanism {
    std::int16_t framesLeft = 0;
    std::int16_t step = 0;
    std::int16_t direction = 0;
    std::int16_t delay = 0;
};

struct GridPos {
    std::int8_t layer = 0, row = 0, column = 0;
};

struct BattleShip {
    char name[32] = "";
    int namePlate = -1;
    int namePlateShown = 0;
    std::int16_t kind = 0;            // 0 surface ship, 1 aircraft, 2 submarine
    int throttleRamp = 0;
    float thrust[3] = {};
    float velocity[3] = {};
    float position[3] = {};
    float previousPosition[3] = {};
    float spawnPosition[3] = {};
    float rotation[3] = {};
    float previousRotation[3] = {};
    float spawnRotation[3] = {};
    float weight = 0.0f;
    float power = 0.0f;
    float engineOutput = 0.0f;
    std::int16_t liveBlocks = 0;
    std::int16_t initialBlocks = 0;
    std::int16_t damageShown[3] = {};
    std::int16_t pendingExplosions = 0;
    std::int16_t explosionDelay = 0;
    ShipCell cells[ShipGrid][ShipGrid][ShipGrid];
    std::int16_t lineBlockCount[ShipGrid][ShipGrid] = {};  // [layer][column]
    std::int16_t lineTurnCount[ShipGrid][ShipGrid] = {};
    WeaponMount mounts[MountCapacity];
    std::int16_t weaponCount = 0;
    std::int16_t weaponLayer[MountCapacity] = {};
    std::int16_t weaponRow[MountCapacity] = {};
    std::int16_t weaponColumn[MountCapacity] = {};
    std::int16_t savedWeaponLayer[MountCapacity] = {};
    float reach = 0.0f;
    float centre[3] = {};
    std::int16_t leavesWake = 0;
    std::int16_t wakeTimer = 0;
    std::int16_t wakeInterval = 12;
    int collidedThisFrame = 0;
    int touchingLand = 0;
    int touchingShip = 0;
    ShakeState shake;
    int side = 0;
    int slotRole = 0;
    double sinkShare = 0.0;
    double disableShare = 0.0;
    double captureRate = 0.0;
    std::int16_t turretBlocks = 0;
    float lastLimitHeight = 0.0f;
    std::int16_t submerged = 0;
    Mechanism mechanism;
    float cellStep[ShipGrid][ShipGrid][ShipGrid][3] = {};
    float cellTurnStep[ShipGrid][ShipGrid][ShipGrid][3] = {};
    std::int16_t cellStepsLeft[ShipGrid][ShipGrid][ShipGrid] = {};

    // Assembly values beside the battle record.
    int inUse = 0;                    // a reset of a slot not in use does nothing
    int movingParts = 0;              // some block model has more than one animation
    std::int16_t deflectorBlocks = 0; // blocks of kind -2
    std::int16_t explosiveBlocks = 0; // counted blocks with explosive power
    std::int16_t weaponOfCell[ShipGrid][ShipGrid][ShipGrid] = {};  // mount index of a turret cell, -1 none
    int blockListCount = 0;
    GridPos blockList[ShipGrid * ShipGrid * ShipGrid];
    float middle[3] = {};             // centre of the bounding box
    char designNote[64] = "";         // the ship file's free note line, written back unchanged

    // Kept beside the grid for the battle's searches (ship/cell_index.h). The sets hold every cell
    // that SetUpBlock gave a sound copy, an animation clock (kinds 1 to 3) or explosive power since
    // the slot was last emptied: a cell may have lost it since, never the other way round.
    CellSet soundCells;
    CellSet clockCells;
    CellSet explosiveCells;
    LineBox lineBoxes[ShipGrid][ShipGrid];  // [layer][column], while lineBoxesKept
    int lineBoxesKept = 0;
};

// The editor's design: per cell presence, block type and turn, and the ship's name.
struct DesignCell {
    int present = 0;
    int blockType = -1;
    float rotation[3] = {};
};
struct ShipDesign {
    char name[32] = "";
    DesignCell cells[ShipGrid][ShipGrid][ShipGrid];
};

// A ship that a cannon launches, read with the cannon table and built into a slot at launch.
struct CarriedShip {
    ShipDesign design;
    char designNote[64] = "";
};

constexpr int ShipSlotTotal = 41;

// The ship slots and what the loaders share: the staging record the starting-ship choice and the
// peers fill, the editor's working copy and its backup, and the tag of the last ship file read.
struct ShipSlots {
    ShipSlots()
        : slots(std::make_unique<BattleShip[]>(ShipSlotTotal)),
          staging(std::make_unique<BattleShip>()),
          working(std::make_unique<ShipDesign>()),
          backup(std::make_unique<ShipDesign>()) {}

    BattleShip& operator[](int i) { return slots[i]; }
    const BattleShip& operator[](int i) const { return slots[i]; }
    static bool Valid(int i) { return i >= 0 && i < ShipSlotTotal; }

    std::unique_ptr<BattleShip[]> slots;
    std::unique_ptr<BattleShip> staging;
    std::unique_ptr<ShipDesign> working;
    std::unique_ptr<ShipDesign> backup;
    std::vector<std::unique_ptr<CarriedShip>> carried;  // in cannon-table order
    int current = 0;                 // the slot being built
    char lastModTag[260] = "";
    char currentPath[260] = "";      // the ship file last loaded into the current slot (game path)
    int netShipCount = 0;            // network seats of the loaded mission
    int plateImages[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};  // [NameType][standard, own, other]
    int plateLoaded[3] = {};
};

}  // namespace zv
