// A game on the headless kit with a small block and cannon table, and helpers that lay out ship
// designs and raw ship-file bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/headless_game.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"

namespace zvtest {

// Block rows by index.
enum FixtureBlock {
    kHull = 0,      // normal, weight 100, price 5
    kGun = 1,       // turret "Gun", ammunition 2.5 a salvo, price 20
    kEngine = 2,    // engine, output 3, fuel 1.5
    kBridge = 3,    // command, surface ship
    kMagazine = 4,  // magazine, supply 10, explosive
    kTank = 5,      // fuel tank, 4
    kGlass = 6,     // normal, does not close in its neighbours
    kCockpit = 7,   // command, aircraft
    kArmour = 8,    // special (-2)
    kDummyGun = 9,  // turret whose name matches no cannon
    kTank45 = 10,   // fuel tank, 4.5
    kFixtureBlocks = 11,
};

inline const char* kBlockList =
    "Block,Hull,0,Media\\hull.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
    "Block,Gun,1,Media\\gun.mqo,20,50,20,0,0,0,0,gun,2.5,0\r\n"
    "Block,Engine,2,Media\\engine.mqo,10,80,30,0,0,0,0,engine,3:1.5,1\r\n"
    "Block,Bridge,3,Media\\bridge.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n"
    "Block,Magazine,4,Media\\mag.mqo,10,60,10,0,50,0,0,mag,10,0\r\n"
    "Block,Tank,5,Media\\tank.mqo,10,30,10,0,0,0,0,tank,4,0\r\n"
    "Block,Glass,0,Media\\glass.mqo,10,10,1,1,0,0,0,glass,0,0\r\n"
    "Block,Cockpit,3,Media\\cockpit.mqo,10,20,10,0,0,0,0,cockpit,1,0\r\n"
    "Block,Armour,-2,Media\\armour.mqo,10,200,10,0,0,0,0,armour,0,0\r\n"
    "Block,GunX,1,Media\\gunx.mqo,20,50,20,0,0,0,0,gunx,1,0\r\n"
    "Block,Tank45,5,Media\\tank.mqo,10,30,10,0,0,0,0,tank,4.5,0\r\n";

inline const char* kCannonList =
    "Cannon,Gun,0,60,3,5,Media\\shell.mqo,10,5,1,20,Media\\fire.wav,Media\\hit.wav,0,0,0\r\n";

class ShipGame {
public:
    explicit ShipGame(const std::string& script = "") : hg(script) {
        zv::ParseBlockList(kBlockList, g().tables.blocks, nullptr);
        zv::ParseCannonList(kCannonList, g().tables.cannons, nullptr);
    }
    zv::Game& g() { return hg.g(); }
    zv::ShipDesign& working() { return *g().ships.working; }
    void Put(int l, int r, int c, int type, float turnY = 0.0f) {
        zv::DesignCell& cell = working().cells[l][r][c];
        cell.present = 1;
        cell.blockType = type;
        cell.rotation[1] = turnY;
    }
    zv::BattleShip& Build(int slot = 0) {
        zv::BuildFromEditor(g(), slot, 0.0f);
        return g().ships[slot];
    }

    HeadlessGame hg;
};

// One cell record as the file stores it.
struct RawCell {
    std::int32_t present = 0;
    std::int32_t type = -1;
    float rot[3] = {};
};

inline void PutLE(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The grid bytes of 4096 records, empty except where `cells` says (index = layer*256 + row*16 + column).
inline std::string RawGrid(const std::vector<std::pair<int, RawCell>>& cells) {
    std::vector<RawCell> all(4096);
    for (const auto& [index, cell] : cells) all[index] = cell;
    std::string out;
    for (const RawCell& c : all) {
        PutLE(out, static_cast<std::uint32_t>(c.present));
        PutLE(out, static_cast<std::uint32_t>(c.type));
        for (float f : c.rot) {
            std::uint32_t v;
            std::memcpy(&v, &f, 4);
            PutLE(out, v);
        }
    }
    return out;
}

inline std::string Header(int cVer) {
    return "zvShip,cVer:" + std::to_string(cVer) + ",fVer:10\r\nbNum:16\r\n";
}

inline int CellIndex(int l, int r, int c) { return l * 256 + r * 16 + c; }

}  // namespace zvtest
