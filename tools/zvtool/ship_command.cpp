// zvtool ship: the JSON report of a ship file read into a slot on the headless kit.
#include "json_text.h"
#include "tool_game.h"
#include "ship_command.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "kit/kit.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "ship/ship_file.h"
#include "util/cp932.h"

namespace zvtool {
namespace {

using Json = nlohmann::ordered_json;

// Reads one ship file into slot 0 of a headless game and reports what was assembled there. RunShip
// parses the arguments, loads the block and cannon tables and calls ReadShipFile; ShipReport then
// combines the ship's own fields, its mounts and blocks, and the figures and sortie verdict
// computed from the same slot. The tables must be loaded before the ship is read and kept until
// the report is printed, because block names are looked up in them.
Json ShipReport(zv::Game& g, int code) {
    const zv::BattleShip& ship = g.ships[0];
    Json mounts = Json::array();
    for (int i = 0; i < ship.weaponCount; ++i) {
        const zv::WeaponMount& m = ship.mounts[i];
        mounts.push_back({{"layer", ship.weaponLayer[i]},
                          {"row", ship.weaponRow[i]},
                          {"column", ship.weaponColumn[i]},
                          {"cannon", m.cannon >= 0 ? Json(Utf8(m.def.Name)) : Json(nullptr)},
                          {"Barrels", m.def.Barrels}});
    }
    // Every present block in grid order: its cell, type, name and turn about the vertical axis.
    Json blocks = Json::array();
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int r = 0; r < zv::ShipGrid; ++r)
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const zv::ShipCell& cell = ship.cells[l][r][c];
                if (cell.present <= 0) continue;
                // A block whose type has no definition is still listed, with a null name, so the
                // list shows every present cell.
                const zv::BlockDef* def = zv::FindBlock(g, cell.blockType);
                blocks.push_back({{"layer", l},
                                  {"row", r},
                                  {"column", c},
                                  {"type", cell.blockType},
                                  {"name", def ? Json(Utf8(def->Name)) : Json(nullptr)},
                                  {"turn", cell.rotation[1]}});
            }
    const zv::ShipFigures f = zv::ComputeFigures(g, 0);
    const zv::SortieVerdict v = zv::JudgeSortie(g, 0);
    return {{"read", code},
            {"name", Utf8(ship.name)},
            {"designNote", Utf8(ship.designNote)},
            {"modTag", Utf8(g.ships.lastModTag)},
            {"kind", ship.kind},
            {"weight", ship.weight},
            {"engineOutput", ship.engineOutput},
            {"power", ship.power},
            {"liveBlocks", ship.liveBlocks},
            {"turretBlocks", ship.turretBlocks},
            {"weaponCount", ship.weaponCount},
            {"mounts", mounts},
            {"blocks", blocks},
            {"figures",
             {{"displacement", f.displacement},
              {"speed", f.speed},
              {"barrels", f.barrels},
              {"ammoUse", f.ammoUse},
              {"ammoSupply", f.ammoSupply},
              {"fuelUse", f.fuelUse},
              {"fuelStorage", f.fuelStorage},
              {"commandBlocks", f.commandBlocks}}},
            {"sortieCheck",
             {{"result", v.result},
              {"message", v.message ? Json(Utf8(v.message)) : Json(nullptr)},
              {"question", v.question}}}};
}

}  // namespace

int RunShip(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    std::string path, mark;
    bool hasMark = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A mark is kept apart from no mark by `hasMark`, so an empty text is passed on as an
        // empty string and not as nullptr. "--mark" as the last argument has no value and ends as
        // a usage error; if it is given twice, the later value counts.
        if (args[i] == "--mark" && i + 1 < args.size()) {
            mark = util::Utf8ToCp932(args[++i]);
            hasMark = true;
        } else if (path.empty() && !args[i].empty() && args[i].rfind("--", 0) != 0) {
            path = util::Utf8ToCp932(args[i]);  // the command line is UTF-8; game paths are CP932
        } else {
            return kUsage;
        }
    }
    if (path.empty()) return kUsage;

    ToolGame tool;
    if (!StartToolGame(options, err, tool)) return kFailed;
    zv::Game* const g = tool.g.get();
    zv::LoadBlockList(tool.kit.get(), g->run.DataFolder, g->tables.blocks);
    zv::InstallCarriedShipReader(*g);
    zv::LoadCannonList(tool.kit.get(), g->run.DataFolder, g->tables.cannons, g->tables.readCarriedShip);

    const int code = zv::ReadShipFile(*g, hasMark ? mark.c_str() : nullptr, 0, path, 0, 0, 0, 0);
    // The report is printed even when the read failed, with the code under "read". A caller has to
    // look at that code or the exit status before relying on the rest.
    out << ShipReport(*g, code).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    if (code != 0) err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << " (code " << code << ")\n";
    const int result = code == 0 ? kOk : kFailed;
    // The tables are released through the kit, so this comes before the game is destroyed and the
    // kit is ended.
    zv::ReleaseTables(*tool.kit, g->tables);
    tool.g.reset();
    tool.kit->End();
    return result;
}

}  // namespace zvtool
