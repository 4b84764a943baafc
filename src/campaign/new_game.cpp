// A new game.
#include "campaign/new_game.h"

#include <cstring>
#include <string>

#include "app/game.h"
#include "campaign/clear_count.h"
#include "data/block_table.h"
#include "data/table_text.h"
#include "ship/assembly.h"
#include "ship/save_game.h"
#include "util/path.h"

namespace zv {
namespace {

// Removes a save and the temporary file a write stopped half way may have left beside it (a stale
// one would otherwise be taken for a save to complete at the next start).
void RemoveSave(const std::string& path) {
    util::RemoveFile(path);
    util::RemoveFile(SaveTempPath(path));
}

// The notices that play once: shown, "name1.txt"; playable again, "name.txt".
constexpr const char* kNotices[] = {"Data\\ADV\\系統説明", "Data\\ADV\\変形説明", "Data\\ADV\\装備説明"};

void RearmNotices() {
    for (const char* notice : kNotices) {
        const std::string shown = std::string(notice) + "1.txt";
        if (util::FileExists(shown)) util::RenameFile(shown, std::string(notice) + ".txt");
    }
}

// The block marks as the block list gives them, before any save or script changed them. The table
// is read again without models; rows are matched by position (the same file the game loaded).
void ResetBlockMarks(Game& g) {
    std::string bytes;
    if (ReadTableFile(g.run.DataFolder, "BlockList.txt", bytes) < 0) return;
    BlockTable fresh;
    ParseBlockList(bytes, fresh, nullptr);
    std::vector<BlockDef>& defs = g.tables.blocks.defs;
    for (std::size_t i = 0; i < defs.size() && i < fresh.defs.size(); ++i) {
        if (std::strcmp(defs[i].Name, fresh.defs[i].Name) != 0) continue;
        defs[i].Unlocked = fresh.defs[i].Unlocked;
        defs[i].GrantState = fresh.defs[i].GrantState;
        defs[i].UnlockLevel = fresh.defs[i].UnlockLevel;
    }
}

}  // namespace

void StartNewGame(Game& g) {
    RemoveSave(util::JoinPath(g.run.DataFolder, "SaveGame.dat"));
    util::RemoveFile("Data\\qustsav.dat");
    util::RemoveFile(util::JoinPath(g.run.DataFolder, "qustsav.dat"));
    RemoveSave(SaveGamePath);
    RearmNotices();
    for (int slot = 0; slot < ShipSlotTotal; ++slot) ResetSlot(g, slot, 0);
    *g.ships.working = ShipDesign{};
    ResetClearCounts("Data\\Sea");

    // What the old campaign left in memory must not reach the new game's first save.
    g.run.Funds = 0;
    g.run.SeaLevel = 0;
    g.campaign = CampaignState{};
    for (ItemStack& s : g.items.warehouse) s = ItemStack{};
    for (ItemStack& s : g.items.carried) s = ItemStack{};
    g.items.timed = TimedEffect{};
    g.quests.list.clear();
    ResetBlockMarks(g);
}

}  // namespace zv
