// The block table: every block type a ship can be built from, one row of "BlockList.txt" each,
// in file order (ship files and the save game refer to blocks by their index here).
#pragma once

#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace zv {

struct Game;

// Block categories; every kind below 0 is special.
enum BlockKind : int {
    BlockNormal = 0,
    BlockTurret = 1,
    BlockMainEngine = 2,
    BlockCommand = 3,
    BlockMagazine = 4,
    BlockFuelTank = 5,
};

struct BlockDef {
    char Name[32] = "";
    char Description[128] = "";
    int Kind = 0;
    int TexValue = 0;             // only "Tex" rows set it
    int Model = kit::kInvalid;    // the block's model; none for "Tex" rows or a missing file
    int Durability = 0;
    float Weight = 0.0f;
    int Price = 0;
    int PlacedValueA = 0;         // 0: closes in its neighbours for the enclosed mark
    float ExplosivePower = 0.0f;
    char Params[64] = "";         // kind-specific numbers
    int UnlockLevel = 0;          // sea level from which the block can be built
    int Unlocked = 0;             // its availability has been announced (kept in the save game)
    int PlacedValueB = 0;         // message mode of placed blocks
    int AnimMode = 0;
    int Sound = kit::kInvalid;    // 3D sound, or none
    float SoundRadius = 0.0f;
    int FirstFrameVisible = 0;
    char ExtraText[64] = "";      // "BlockE" rows: the title of the mission that grants the block
    int GrantState = 0;           // 0 none, 1 pending, 2 granted
    int Encoded = 0;              // 1 when the row came from a "BlockE" line
    float Scale = 0.0f;           // model scale (rows read 1.0 when the column is missing)
};

// The rows in file order plus one spare zeroed entry (as the game has always kept it).
struct BlockTable {
    std::vector<BlockDef> defs;
    int BlockDefCount = 0;

    // The row at `index`, or nullptr for an index outside 0 .. BlockDefCount - 1.
    const BlockDef* Find(int index) const;
    BlockDef* Find(int index);
};

// "Block" rows cap their unlock level here; only encoded rows go higher.
constexpr int kPlainBlockLevelCap = 9999;

// Reads the table from the bytes of a block list. With a kit, models and sounds are loaded
// (and the pass stops when the window is closing); without one, handles stay invalid.
// Replaces `table` (its old models and sounds are released through the kit).
void ParseBlockList(std::string_view bytes, BlockTable& table, kit::Kit* kit);

// Loads "<dataFolder>\BlockList.txt" (or "Data\BlockList.txt"). When neither can be read the table
// is left as it was. Returns 0, or the negative code of ReadTableFile.
int LoadBlockList(kit::Kit* kit, std::string_view dataFolder, BlockTable& table);
// Start-up form: the game's data folder, kit and table.
void LoadBlockList(Game& g);

// The animation time of a placed block after one world frame (whatever is drawn and whatever the
// "Anime" setting, which only decides whether drawing shows it):
// mode 1 runs at one step a frame, 2 with the ship's throttle (0 .. 400, full speed at 400),
// 3 follows the reload count of the block's weapon; other modes keep the time. A time that
// reaches the animation's total time starts again at 0.
float NextAnimTime(int animMode, float time, int throttle, int reloadElapsed, float totalTime);

// Frees the models and sounds of the table and empties it.
void ReleaseBlockTable(kit::Kit* kit, BlockTable& table);

}  // namespace zv
