// zvtool tables: the JSON report of the block and cannon tables.
#include "json_text.h"
#include "tables_command.h"

#include <cstdio>
#include <cstdlib>

#include "util/cp932.h"

namespace zvtool {
namespace {

// Loads the block and cannon tables of a data folder and prints each record as a JSON object.
// RunTables passes nullptr where the other commands pass a kit, so it needs no tool game;
// TablesReport then walks both tables in index order through BlockEntry and CannonEntry. The
// report depends only on the two tables given to it.
nlohmann::ordered_json BlockEntry(const zv::BlockDef& d) {
    return {{"Name", Utf8(d.Name)},
            {"Kind", d.Kind},
            {"TexValue", d.TexValue},
            {"Durability", d.Durability},
            {"Weight", Num(d.Weight)},
            {"Price", d.Price},
            {"PlacedValueA", d.PlacedValueA},
            {"ExplosivePower", Num(d.ExplosivePower)},
            {"Params", Utf8(d.Params)},
            {"UnlockLevel", d.UnlockLevel},
            {"PlacedValueB", d.PlacedValueB},
            {"Description", Utf8(d.Description)},
            {"AnimMode", d.AnimMode},
            {"SoundRadius", Num(d.SoundRadius)},
            {"Scale", Num(d.Scale)},
            {"ExtraText", Utf8(d.ExtraText)},
            {"Encoded", d.Encoded}};
}

nlohmann::ordered_json CannonEntry(const zv::CannonDef& d) {
    return {{"Name", Utf8(d.Name)},
            {"WeaponType", d.WeaponType},
            {"ReloadFrames", d.ReloadFrames},
            {"Barrels", d.Barrels},
            {"SalvoValue", d.SalvoValue},
            {"MuzzleSpeed", Num(d.MuzzleSpeed)},
            {"Charge", Num(d.Charge)},
            {"Spread", Num(d.Spread)},
            {"Penetration", d.Penetration},
            {"ModeA", d.ModeA},
            {"ModeB", d.ModeB},
            {"MuzzleEffect", d.MuzzleEffect},
            {"ShellFactor", Num(d.ShellFactor)},
            {"ShellDrag", Num(d.ShellDrag)},
            {"ExtraValue", d.ExtraValue},
            {"Aimed", d.Aimed}};
}

}  // namespace

nlohmann::ordered_json TablesReport(const zv::BlockTable& blocks, const zv::CannonTable& cannons) {
    nlohmann::ordered_json b = nlohmann::ordered_json::array();
    // Find's result is dereferenced directly, so each index below the count must have a record; an
    // empty table with a count of 0 gives an empty array.
    for (int i = 0; i < blocks.BlockDefCount; ++i) b.push_back(BlockEntry(*blocks.Find(i)));
    nlohmann::ordered_json c = nlohmann::ordered_json::array();
    for (int i = 0; i < cannons.CannonDefCount; ++i) c.push_back(CannonEntry(*cannons.Find(i)));
    return {{"blocks", b}, {"cannons", c}, {"carriedShips", cannons.CarriedShipCount}};
}

int RunTables(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    // The data folder comes from the shared options, so the command takes no arguments of its own.
    if (!args.empty()) return kUsage;
    // The command line is UTF-8; the data folder is a CP932 game path.
    const std::string folder = util::Utf8ToCp932(options.dataFolder.empty() ? "Data" : options.dataFolder);
    zv::BlockTable blocks;
    zv::CannonTable cannons;
    // A table that cannot be read is only noted on `err`. With both missing there are two
    // messages, the report is still printed and the exit code is kOk.
    if (zv::LoadBlockList(nullptr, folder, blocks) < 0) err << "zvtool: no readable BlockList.txt\n";
    if (zv::LoadCannonList(nullptr, folder, cannons) < 0) err << "zvtool: no readable CannonList.txt\n";
    out << TablesReport(blocks, cannons).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
    return kOk;
}

}  // namespace zvtool
