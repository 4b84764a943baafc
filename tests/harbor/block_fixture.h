// Hand-made block and cannon rows for the harbor tests: a game on the headless kit whose tables
// hold exactly the rows a test adds.
#pragma once

#include <cstdio>
#include <string>

#include "app/game.h"
#include "app/headless_game.h"
#include "data/block_table.h"
#include "data/cannon_table.h"

namespace zvtest {

struct BlockRow {
    const char* name = "Block";  // CP932 (plain literals in tests are the game's text)
    int kind = 0;
    float weight = 1.0f;
    int price = 10;
    int durability = 10;
    float explosive = 0.0f;
    const char* params = "";
    const char* description = "";
    int level = 0;
};

struct GunRow {
    const char* name = "Gun";
    short barrels = 1;
    int reload = 60;
    float muzzle = 10.0f;
    float drag = 1.0f;
    float spread = 1.0f;
    short penetration = 10;
    float charge = 1.0f;
};

// Appends a row to the block table (keeping the spare zeroed entry behind the rows); its index.
inline int AddBlock(zv::Game& g, const BlockRow& r) {
    zv::BlockTable& t = g.tables.blocks;
    zv::BlockDef d;
    std::snprintf(d.Name, sizeof d.Name, "%s", r.name);
    std::snprintf(d.Params, sizeof d.Params, "%s", r.params);
    std::snprintf(d.Description, sizeof d.Description, "%s", r.description);
    d.Kind = r.kind;
    d.Weight = r.weight;
    d.Price = r.price;
    d.Durability = r.durability;
    d.ExplosivePower = r.explosive;
    d.UnlockLevel = r.level;
    d.Scale = 1.0f;
    d.FirstFrameVisible = 1;
    t.defs.resize(static_cast<std::size_t>(t.BlockDefCount));
    t.defs.push_back(d);
    t.defs.emplace_back();
    return t.BlockDefCount++;
}

inline void AddGun(zv::Game& g, const GunRow& r) {
    zv::CannonTable& t = g.tables.cannons;
    zv::CannonDef c;
    std::snprintf(c.Name, sizeof c.Name, "%s", r.name);
    c.Barrels = r.barrels;
    c.ReloadFrames = r.reload;
    c.MuzzleSpeed = r.muzzle;
    c.ShellDrag = r.drag;
    c.Spread = r.spread;
    c.Penetration = r.penetration;
    c.Charge = r.charge;
    t.defs.resize(static_cast<std::size_t>(t.CannonDefCount));
    t.defs.push_back(c);
    t.defs.emplace_back();
    ++t.CannonDefCount;
}

}  // namespace zvtest
