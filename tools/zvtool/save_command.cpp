// zvtool save: a save game read on the headless kit with the game folder's block table, item table
// and settings (for the digest), printed as JSON with its texts in UTF-8.
#include "json_text.h"
#include "tool_game.h"
#include "save_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "app/settings.h"
#include "campaign/items.h"
#include "data/block_table.h"
#include "kit/kit.h"
#include "ship/save_game.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {
namespace {

using Json = nlohmann::ordered_json;

// Lists all n slots without skipping any, so a position in the JSON is the slot number. `stacks`
// must hold at least n entries.
Json Stacks(const zv::ItemStack* stacks, int n) {
    Json list = Json::array();
    for (int k = 0; k < n; ++k)
        list.push_back({{"id", stacks[k].itemIndex}, {"count", stacks[k].count}, {"name", Utf8(stacks[k].name)}});
    return list;
}

// Only the sign counts: above zero is "ok", below zero "mismatch", and zero "unchecked".
const char* DigestWord(int digest) { return digest > 0 ? "ok" : digest < 0 ? "mismatch" : "unchecked"; }

// Shows the state held in `g` after the read; `r` supplies only the code, the digest result and
// cVer. Call it after ReadSave and before the game is released.
Json Report(const zv::Game& g, const zv::SaveReadResult& r, bool modSave) {
    const zv::CampaignState& c = g.campaign;
    Json j = {{"read", r.code}, {"digest", DigestWord(r.digest)}, {"cVer", r.cVer}};
    // For a mod save these keys are left out, not written as zeros, so a reader must test for
    // them. The condition appears twice to keep ShipPath, which both kinds print, at its place in
    // the key order.
    if (!modSave) {
        const zv::ReportCounts& rep = g.battle.Report;
        j["Funds"] = g.run.Funds;
        j["reward"] = c.reward;
        j["sortieCost"] = c.sortieCost;
        j["SeaLevel"] = g.run.SeaLevel;
        j["PendingLevel"] = c.PendingLevel;
        // The four counts carry no names in the output, so their order is part of the format.
        j["Report"] = Json::array({rep.sortiedA, rep.lostA, rep.metB, rep.sunkB});
    }
    j["ShipPath"] = Utf8(c.ShipPath);
    if (!modSave) {
        j["campNameA"] = Utf8(c.campNameA);
        j["campNameB"] = Utf8(c.campNameB);
        j["ClearCount"] = c.ClearCount;
        j["ResultLocked"] = g.battle.ResultLocked;
        j["Result"] = g.battle.Result;
        j["ResultBannerTimer"] = g.battle.ResultBannerTimer;
    }
    j["CurrentSlot"] = c.CurrentSlot;
    j["SlotCredit"] = Json(std::vector<int>(std::begin(c.SlotCredit), std::end(c.SlotCredit)));
    Json flags = Json::array();
    // One row per model, one column per flag: ScriptFlags[2][5] is the sixth number of the third
    // row. The cast makes each flag print as an integer whatever type it is stored in.
    for (int m = 0; m < zv::SavedFlagModels; ++m) {
        Json row = Json::array();
        for (int f = 0; f < zv::SavedFlagCount; ++f) row.push_back(static_cast<int>(c.ScriptFlags[m][f]));
        flags.push_back(row);
    }
    j["ScriptFlags"] = flags;
    j["UseBless"] = c.UseBless;
    Json bless = Json::array();
    // Num keeps the digits short: a float 0.1 prints as 0.1 and not with its widened double
    // digits.
    for (float v : c.Bless) bless.push_back(Num(v));
    j["Bless"] = bless;
    j["ItemBank"] = Stacks(g.items.warehouse, zv::WarehouseSize);
    j["Items"] = Stacks(g.items.carried, zv::CarriedSize);
    Json blocks = Json::array();
    // Blocks are listed in table order, so a position in "blocks" is the block's index.
    for (int i = 0; i < g.tables.blocks.BlockDefCount; ++i) {
        const zv::BlockDef* d = g.tables.blocks.Find(i);
        blocks.push_back({{"Name", Utf8(d->Name)},
                          {"Unlocked", d->Unlocked},
                          {"GrantState", d->GrantState},
                          {"UnlockLevel", d->UnlockLevel}});
    }
    j["blocks"] = blocks;
    return j;
}

}  // namespace

int RunSave(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    std::string path;
    bool modSave = false;
    for (const std::string& a : args) {
        // The file and --mod may come in either order. A second --mod, a second file, an empty
        // word or another option falls through to the usage error.
        if (a == "--mod" && !modSave)
            modSave = true;
        else if (path.empty() && !a.empty() && a.rfind("--", 0) != 0)
            path = util::Utf8ToCp932(a);  // the command line is UTF-8; game paths are CP932
        else
            return kUsage;
    }
    // Filled in after the loop, so "save --mod" alone reads the default path as a mod save.
    if (path.empty()) path = zv::SaveGamePath;
    // Tested before the game is started, so this return has nothing to shut down.
    if (!util::IsSafeGamePath(path)) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": not a path inside the game folder\n";
        return kFailed;
    }

    ToolGame tool;
    if (!StartToolGame(options, err, tool)) return kFailed;
    zv::Game* const g = tool.g.get();
    // Settings and block table must be loaded before ReadSave, which reads the save against them.
    // The block list comes from the game's own DataFolder, so StartToolGame has to come first.
    zv::ReadSettings(g->settings, nullptr);
    zv::LoadBlockList(nullptr, g->run.DataFolder, g->tables.blocks);

    const zv::SaveReadResult r = zv::ReadSave(*g, path, modSave, true);
    // Printed even when the read failed, with the code under "read"; the other values are then
    // simply what the game holds at that point.
    out << Report(*g, r, modSave).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    if (r.code != zv::SaveOk) err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << " (code " << r.code << ")\n";
    // The game is destroyed while the kit is still running, and only then is the kit ended. `g`
    // dangles from here on, but `r` is a local value, so the exit code can still be taken from it.
    tool.g.reset();
    tool.kit->End();
    return r.code == zv::SaveOk ? kOk : kFailed;
}

}  // namespace zvtool
