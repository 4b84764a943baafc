// A battle on the headless kit for the damage tests: a block table with light, heavy, armed,
// silent and named blocks, and helpers that build small hand-made ships into slots.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/game.h"
#include "app/headless_game.h"
#include "battle/damage.h"
#include "campaign/items.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"

namespace zvtest {

enum DamageBlock {
    kDHull = 0,   // normal, durability 30, weight 10
    kDLight,      // normal, durability 9
    kDHeavy,      // normal, durability 12
    kDGun,        // turret, named
    kDEngine,     // engine, output 2
    kDBridge,     // command, surface ship
    kDMagazine,   // magazine, explosive power 50
    kDTank,       // fuel tank, explosive power 20
    kDSubBridge,  // command, submarine
    kDCockpit,    // command, aircraft
    kDSilent,     // normal, never reported
    kDFlag,       // flagship block, factor 1.5
    kDFeather,    // normal, weight 0
    kDPlate,      // normal, named
};

// Columns: name, kind, model, durability, weight, price, enclosing, explosive power, level, message
// mode, description, parameters, animation.
inline const char* kDamageBlocks =
    "Block,Hull,0,Media\\m.mqo,30,10,1,0,0,0,0,d,0,0\r\n"
    "Block,Light,0,Media\\m.mqo,9,10,1,0,0,0,0,d,0,0\r\n"
    "Block,Heavy,0,Media\\m.mqo,12,10,1,0,0,0,0,d,0,0\r\n"
    "Block,主砲,1,Media\\m.mqo,20,10,1,0,0,0,1,d,1,0\r\n"
    "Block,Engine,2,Media\\m.mqo,10,10,1,0,0,0,0,d,2:1,0\r\n"
    "Block,Bridge,3,Media\\m.mqo,10,10,1,0,0,0,0,d,0,0\r\n"
    "Block,Magazine,4,Media\\m.mqo,10,10,1,0,50,0,0,d,10,0\r\n"
    "Block,Tank,5,Media\\m.mqo,10,10,1,0,20,0,0,d,4,0\r\n"
    "Block,SubBridge,3,Media\\m.mqo,10,10,1,0,0,0,0,d,2,0\r\n"
    "Block,Cockpit,3,Media\\m.mqo,10,10,1,0,0,0,0,d,1,0\r\n"
    "Block,Silent,0,Media\\m.mqo,30,10,1,0,0,0,-1,d,0,0\r\n"
    "Block,Flag,-4,Media\\m.mqo,10,10,1,0,0,0,0,d,1.5,0\r\n"
    "Block,Feather,0,Media\\m.mqo,30,0,1,0,0,0,0,d,0,0\r\n"
    "Block,装甲板,0,Media\\m.mqo,30,10,1,0,0,0,2,d,0,0\r\n";

inline const char* kDamageItems =
    "Item,Gold,Media\\i.png,2,money,500,gold,0\r\n"
    "Item,防爆隔壁材,Media\\i.png,6,d,20,def,0\r\n"
    "Item,救命浮環,Media\\i.png,7,d,0,def,1\r\n"
    "Item,zu様の御守り,Media\\i.png,7,d,30,def,1\r\n";

struct Block {
    int l, r, c, type;
};

class DamageGame {
public:
    DamageGame() {
        zv::ParseBlockList(kDamageBlocks, g().tables.blocks, nullptr);
        zv::ParseItemList(kDamageItems, g().items, nullptr);
        g().run.GameState = zv::Sortie;
        g().settings.Anime = 0;
    }
    zv::Game& g() { return hg.g(); }
    zv::BattleShip& ship(int slot) { return g().ships[slot]; }
    zv::ShipCell& cell(int slot, int l, int r, int c) { return ship(slot).cells[l][r][c]; }

    // Builds the blocks into `slot` on `side` at the origin; the battle counts its blocks.
    zv::BattleShip& Build(int slot, int side, std::initializer_list<Block> blocks) {
        zv::ShipDesign& design = *g().ships.working;
        design = zv::ShipDesign{};
        for (const Block& b : blocks) {
            design.cells[b.l][b.r][b.c].present = 1;
            design.cells[b.l][b.r][b.c].blockType = b.type;
        }
        std::snprintf(design.name, sizeof design.name, "Ship%d", slot);
        zv::BuildFromEditor(g(), slot, 0.0f);
        zv::BattleShip& s = ship(slot);
        s.side = side;
        s.initialBlocks = s.liveBlocks;
        return s;
    }
    // Gives the player `count` of an item in the first free carried slot.
    void Carry(const char* name, int count) {
        const int item = zv::FindItem(g().items, name);
        for (zv::ItemStack& s : g().items.carried) {
            if (s.itemIndex >= 0) continue;
            s.itemIndex = item;
            s.count = count;
            std::snprintf(s.name, sizeof s.name, "%s", name);
            return;
        }
    }

    int Destroy(int slot, int l, int r, int c, int cause = zv::CauseCharge, int quiet = 0) {
        return zv::DestroyBlock(g(), slot, l, r, c, 0, quiet, cause, 0);
    }

    HeadlessGame hg;
};

}  // namespace zvtest
