// A game with tiny tables, a few ship files and an item table, and helpers that write sea files
// (CP932 text, CR LF line ends) and load them in either mode.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/items.h"
#include "campaign/sea_file.h"
#include "ship/scramble.h"
#include "ship/ship_fixture.h"
#include "util/cp932.h"

namespace zvtest {

inline const char* kItemList =
    "Item,修理キット,Media\\Icon\\a.png,4,壊れた区画を|直す,0,repair,0\r\n"
    "Item,Anchor,Media\\Icon\\b.png,9,錨,0,anchor,1\r\n"
    "Item,Gold,Media\\Icon\\c.png,2,money,500,gold,0\r\n";

// Lines joined with CR LF, each line ending with one.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// A ship block: load, side, position and end.
inline std::vector<std::string> ShipBlock(const std::string& file, int side, std::vector<std::string> extra = {}) {
    std::vector<std::string> out = {"@BiginShip16", "@LoadShip16," + file, "@IFFShip16," + std::to_string(side)};
    out.insert(out.end(), extra.begin(), extra.end());
    out.push_back("@EndShip16");
    return out;
}

class SeaGame : public ShipGame {
public:
    SeaGame(const std::string& script = "") : ShipGame(script) {
        zv::ParseItemList(kItemList, g().items, nullptr);
        // "Data\Ship\Small.dat": hull, bridge and a gun in one row; "Big.dat" adds an engine and a magazine.
        WriteShip("Data/Ship/Small.dat", "小艇", {{0, 0, 0, kHull}, {0, 0, 1, kBridge}, {0, 0, 2, kGun}});
        WriteShip("Data/Ship/Big.dat", "Big",
                  {{0, 0, 0, kHull}, {0, 0, 1, kBridge}, {0, 0, 2, kGun}, {1, 0, 0, kEngine}, {1, 0, 1, kMagazine}});
    }

    struct Cell {
        int l, r, c, type;
    };
    void WriteShip(const std::string& diskPath, const std::string& name, const std::vector<Cell>& cells) {
        auto design = std::make_unique<zv::ShipDesign>();
        util::CopyText(design->name, name);
        for (const Cell& c : cells) {
            design->cells[c.l][c.r][c.c].present = 1;
            design->cells[c.l][c.r][c.c].blockType = c.type;
        }
        hg.dir.Write(diskPath, zv::FormatShipFile(*design, "", 0, "Data"));
    }

    // Writes "Data/Sea/t.txt" with a "zvSea" header (or the given one) and loads it.
    void Summary(const std::vector<std::string>& lines, const std::string& header = "zvSea,1,0",
                 int ignoreDrops = 0) {
        hg.dir.Write("Data/Sea/t.txt", header + "\r\n" + Lines(lines));
        zv::ClearDrops(g().mission);
        zv::LoadSea(g(), "Data\\Sea\\t.txt", 1, ignoreDrops);
    }
    void Battle(const std::vector<std::string>& lines, const std::string& header = "zvSea,1,0") {
        hg.dir.Write("Data/Sea/t.txt", header + "\r\n" + Lines(lines));
        g().mission.ShipCount = 0;
        zv::LoadSea(g(), "Data\\Sea\\t.txt", 0, 0);
    }

    zv::MissionInfo& info() { return g().mission.info; }
    zv::MissionSetup& setup() { return g().mission.setup; }
    zv::BattleShip& ship(int slot) { return g().ships[slot]; }
};

// The lines scrambled as one stream, the key position carried from line to line.
inline std::string ScrambledLines(const std::vector<std::string>& lines) {
    std::string body = Lines(lines);
    int position = 0;
    zv::Descramble(body.data(), position, body.size());
    return body;
}

}  // namespace zvtest
