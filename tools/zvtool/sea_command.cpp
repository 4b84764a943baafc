// zvtool sea: a sea file read on the headless kit with the data folder's tables and item table;
// the summary with its rolled drops, or the battle it sets up, as JSON.
#include "json_text.h"
#include "tool_game.h"
#include "sea_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/game.h"
#include "kit/kit.h"
#include "campaign/items.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"

namespace zvtool {
namespace {

using Json = nlohmann::ordered_json;

// Loads a sea file into a headless game and turns the resulting state into JSON. RunSea checks the
// arguments and the path, starts the tool game and loads the tables the sea file is read against,
// then calls LoadSea in one of two modes. A summary prints the mission info and the drops; a
// battle prints the whole setup, built by BattleJson from the mission, the ship slots and the
// battle's report counts. The builders only read the game, so they must run after LoadSea and
// before anything is released.
Json Three(const float v[3]) { return Json::array({Num(v[0]), Num(v[1]), Num(v[2])}); }

Json InfoJson(const zv::MissionInfo& i) {
    return {{"modMode", i.modMode},
            {"reward", i.reward},
            {"sortieCost", i.sortieCost},
            {"seaLevel", i.seaLevel},
            {"nextSeaLevel", i.nextSeaLevel},
            {"netShipCount", i.netShipCount},
            {"title", Utf8(i.title)},
            {"path", Utf8(i.path)},
            {"overview", Utf8(i.overview)},
            {"modName", Utf8(i.modName)},
            {"showRoomList", i.showRoomList},
            {"campNameA", Utf8(i.campNameA)},
            {"campNameB", Utf8(i.campNameB)},
            {"cdelList", Utf8(i.cdelList)},
            {"shipType", i.shipType},
            {"dayLimitDate", Utf8(i.dayLimitDate)},
            {"dayLimitValue", i.dayLimitValue},
            {"clearFlag", i.clearFlag}};
}

Json DropsJson(const zv::MissionState& m) {
    Json drops = Json::array();
    // Drops are listed as they stand in the mission state after loading, so the caller has to
    // clear that list before the file is read.
    for (const zv::DropEntry& d : m.drops)
        drops.push_back({{"itemName", Utf8(d.itemName)}, {"itemIndex", d.itemIndex}, {"percent", d.percent},
                         {"count", d.count}});
    return drops;
}

Json CellsJson(const zv::BattleShip& ship) {
    Json cells = Json::array();
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int r = 0; r < zv::ShipGrid; ++r)
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const zv::ShipCell& cell = ship.cells[l][r][c];
                // Empty cells are left out, so a cell's place in the array says nothing about the
                // grid; the layer, row and column keys do. The order is by layer, then row, then
                // column.
                if (cell.present != 1) continue;
                cells.push_back({{"layer", l}, {"row", r}, {"column", c}, {"offset", Three(cell.offset)}});
            }
    return cells;
}

Json ShipJson(const zv::Game& g, int slot, bool withCells) {
    const zv::BattleShip& ship = g.ships[slot];
    // The ship and its AI record are parallel arrays, so the same slot number picks both.
    const zv::ShipAi& ai = g.mission.ai[slot];
    Json j = {{"slot", slot},
              {"name", Utf8(ship.name)},
              {"side", ship.side},
              {"sinkShare", ship.sinkShare},
              {"disableShare", ship.disableShare},
              {"captureRate", ship.captureRate},
              {"position", Three(ship.position)},
              {"rotation", Three(ship.rotation)},
              {"liveBlocks", ship.liveBlocks},
              {"weight", Num(ship.weight)},
              {"kind", ship.kind},
              {"namePlateShown", ship.namePlateShown},
              {"slotRole", ship.slotRole},
              {"ai",
               {{"slot", ai.slot},
                {"startDelay", ai.startDelay},
                {"behaviour", ai.behaviour},
                {"behaviourParam", Num(ai.behaviourParam)}}}};
    // The cells are added only on request, because a full grid can hold ShipGrid cubed entries for
    // each ship.
    if (withCells) j["cells"] = CellsJson(ship);
    return j;
}

Json BattleJson(const zv::Game& g, bool withCells) {
    const zv::MissionState& m = g.mission;
    const zv::MissionSetup& s = m.setup;
    Json ships = Json::array();
    // The second bound keeps the loop inside the slot array whatever ShipCount holds.
    for (int slot = 0; slot < m.ShipCount && slot < zv::ShipSlotTotal; ++slot) ships.push_back(ShipJson(g, slot, withCells));
    Json win = Json::array();
    for (int side = 0; side < zv::SideCount; ++side) {
        const zv::WinRow& row = s.winTable[side];
        // A side with neither a sink nor a disable value is skipped, even if it has a scene name.
        // The array can therefore be shorter than SideCount, and `side` tells which row an entry
        // came from.
        if (row.sink == 0.0 && row.disable == 0.0) continue;
        win.push_back({{"side", side},
                       {"sink", row.sink},
                       {"disable", row.disable},
                       {"sinkScene", Utf8(row.sinkScene)},
                       {"disableScene", Utf8(row.disableScene)}});
    }
    Json seats = Json::array();
    // A negative slot marks a seat that is not in use, and it is left out.
    for (const zv::NetSeat& seat : s.seats)
        if (seat.slot >= 0) seats.push_back({{"slot", seat.slot}, {"second", seat.second}, {"name", Utf8(seat.name)}});
    const zv::CapturePoint& c = s.capture;
    const zv::ReportCounts& report = g.battle.Report;
    return {{"missionInfo", InfoJson(m.info)},
            {"ships", ships},
            {"winTable", win},
            {"timeLimit", s.timeLimit},
            {"timeLimitPoints", s.timeLimitPoints},
            {"timeLimitScene", Utf8(s.timeLimitScene)},
            {"capturePoint",
             {{"enabled", c.enabled},
              {"side", c.side},
              {"position", Three(c.position)},
              {"radius", Num(c.radius)},
              {"points", c.points},
              {"scene", Utf8(c.scene)},
              {"contested", c.contested},
              {"contestedScene", Utf8(c.contestedScene)}}},
            {"namePlateMode", s.namePlateMode},
            {"netSeats", seats},
            {"report",
             {{"sortiedA", report.sortiedA}, {"lostA", report.lostA}, {"metB", report.metB}, {"sunkB", report.sunkB}}},
            {"bgmIndex", s.bgmIndex},
            {"fog",
             {{"mode", s.fogMode},
              {"start", Num(s.fogStart)},
              {"end", Num(s.fogEnd)},
              {"colour", Json::array({s.fogColour[0], s.fogColour[1], s.fogColour[2]})}}},
            {"landFlag", s.landFlag},
            {"openingScene", Utf8(s.openingScene)},
            {"playerSunkScene", Utf8(s.playerSunkScene)},
            {"impossibleScene", Utf8(s.impossibleScene)}};
}

// Why a path is not a readable sea file; nullptr when it is one.
const char* Unreadable(const std::string& path) {
    // The safe-path test comes first, so a path that leaves the game folder is refused before the
    // disk is asked about it.
    if (!util::IsSafeGamePath(path)) return "not a path inside the game folder";
    if (!util::FileExists(path)) return "no such file";
    if (util::FileKind(path) != util::kFileSea) return "not a sea file";
    return nullptr;
}

}  // namespace

int RunSea(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err) {
    std::string path;
    int summary = 0, battle = 0, cells = 0;
    for (const std::string& a : args) {
        if (a == "--summary")
            ++summary;
        else if (a == "--battle")
            ++battle;
        else if (a == "--cells")
            ++cells;
        else if (path.empty() && !a.empty() && a.rfind("--", 0) != 0)
            path = util::Utf8ToCp932(a);  // the command line is UTF-8; game paths are CP932
        else
            return kUsage;
    }
    // The switches are counted so that repeats are caught. "--battle --cells" gives 0 + 1 with one
    // `cells` and passes; "--battle --battle" gives 2, and "--summary --cells" asks for cells
    // without a battle, so both are usage errors.
    if (path.empty() || summary + battle != 1 || cells > 1 || (cells && !battle)) return kUsage;
    if (const char* why = Unreadable(path)) {
        err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": " << why << '\n';
        return kFailed;
    }

    ToolGame tool;
    if (!StartToolGame(options, err, tool)) return kFailed;
    zv::Game* const g = tool.g.get();
    zv::LoadBlockList(tool.kit.get(), g->run.DataFolder, g->tables.blocks);
    // The reader is installed before the cannon list is loaded, because that call is handed
    // g->tables.readCarriedShip as it stands at that moment.
    zv::InstallCarriedShipReader(*g);
    zv::LoadCannonList(tool.kit.get(), g->run.DataFolder, g->tables.cannons, g->tables.readCarriedShip);
    zv::LoadItemList(*g);

    Json report;
    if (summary) {
        // DropsJson prints the whole list, so it is emptied first and shows only what this load
        // adds.
        zv::ClearDrops(g->mission);
        zv::LoadSea(*g, path, 1, 0);
        report = {{"missionInfo", InfoJson(g->mission.info)}, {"drops", DropsJson(g->mission)}};
    } else {
        // BattleJson lists the slots below ShipCount, so the count starts from zero before the sea
        // file is loaded.
        g->mission.ShipCount = 0;
        zv::LoadSea(*g, path, 0, 0);
        report = BattleJson(*g, cells != 0);
    }
    out << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';

    // Ships, items and tables are released while the kit and the game still exist, since the calls
    // need both. The game is then destroyed, and the kit is ended last.
    zv::ReleaseShips(*g);
    zv::ReleaseItems(*tool.kit, g->items);
    zv::ReleaseTables(*tool.kit, g->tables);
    tool.g.reset();
    tool.kit->End();
    return kOk;
}

}  // namespace zvtool
