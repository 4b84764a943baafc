// A battle on the headless kit for the gunnery tests: real box models for the blocks, a turret with
// three muzzle frames, a shell model, hand-made ships and a record of the effects gunnery asks for.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/gunnery.h"
#include "motion_fixture.h"

namespace zvtest {

// One effect request.
struct EffectCall {
    int effect = 0;
    float at[3] = {};
};

// A turret: a body box and three small muzzle boxes 20 units ahead (+z) at x = -10, 0 and 10.
inline std::string TurretMqo() {
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    auto object = [&](const char* name, kit::Vec3 lo, kit::Vec3 hi) {
        const std::string box = BoxMqo(lo, hi);
        const std::size_t begin = box.find("Object");
        const std::size_t end = box.find("Eof");
        std::string body = box.substr(begin, end - begin);
        body.replace(body.find("\"box\""), 5, std::string("\"") + name + "\"");
        out += body;
    };
    object("Turret", {-12, -12, -12}, {12, 12, 12});
    object("FirePos0", {-11, -1, 19}, {-9, 1, 21});
    object("FirePos1", {-1, -1, 19}, {1, 1, 21});
    object("FirePos2", {9, -1, 19}, {11, 1, 21});
    return out + "Eof\r\n";
}

struct Cell {
    int layer, row, column, type;
};

class GunGame : public BattleGame {
public:
    GunGame() {
        dir.Write("Media/hull.mqo", BoxMqo({-15, -15, -15}, {15, 15, 15}));
        dir.Write("Media/armour.mqo", BoxMqo({-15, -15, -15}, {15, 15, 15}));
        dir.Write("Media/mag.mqo", BoxMqo({-15, -15, -15}, {15, 15, 15}));
        dir.Write("Media/engine.mqo", BoxMqo({-15, -15, -15}, {15, 15, 15}));
        dir.Write("Media/bridge.mqo", BoxMqo({-15, -15, -15}, {15, 15, 15}));
        dir.Write("Media/shell.mqo", BoxMqo({-2, -1, -1}, {2, 1, 1}));
        dir.Write("Media/gun.mqo", TurretMqo());
        dir.Write("Media/fire.wav", MakeWav(0.1));
        dir.Write("Media/hit.wav", MakeWav(0.1));
        zv::Game& game = g();
        zv::ParseBlockList(BattleBlockList(), game.tables.blocks, &kit());
        zv::ParseCannonList(kCannonList, game.tables.cannons, &kit());
        zv::ReleaseGunnery(game);
        zv::GunneryOf(game).hooks.effect = [this](zv::Game&, int effect, const float at[3]) {
            EffectCall e;
            e.effect = effect;
            for (int k = 0; k < 3; ++k) e.at[k] = at[k];
            effects.push_back(e);
        };
    }
    ~GunGame() { zv::ReleaseGunnery(g()); }

    // Builds the cells into `slot` at (x, y, z), heading 0, with an engine and a bridge up at layer 5
    // (out of the way of shells flying at layer 0).
    zv::BattleShip& Build(int slot, std::initializer_list<Cell> cells, float x, float y, float z, int side = 0) {
        return BuildShip(slot, cells, {5, 0, 0, kEngine}, {5, 0, 1, kBridge}, x, y, z, side);
    }

    // Builds the cells, an engine and a command block at the cells given into `slot` at (x, y, z),
    // heading 0, on `side`.
    zv::BattleShip& BuildShip(int slot, std::initializer_list<Cell> cells, Cell engine, Cell bridge, float x,
                              float y, float z, int side) {
        zv::ShipDesign& design = *g().ships.working;
        design = zv::ShipDesign{};
        auto put = [&](const Cell& c) {
            design.cells[c.layer][c.row][c.column].present = 1;
            design.cells[c.layer][c.row][c.column].blockType = c.type;
        };
        for (const Cell& c : cells) put(c);
        put(engine);
        put(bridge);
        zv::BuildFromEditor(g(), slot, 0.0f);
        zv::BattleShip& s = g().ships[slot];
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = z;
        for (int k = 0; k < 3; ++k) s.previousPosition[k] = s.position[k];
        s.side = side;
        return s;
    }

    // A shell of the given kind placed by hand: at `from`, flying `velocity` each frame without drag
    // or gravity, clear of its muzzle.
    zv::Shell& PlaceShell(int index, int kind, const float from[3], const float velocity[3], int penetration,
                          float charge, int owner) {
        zv::Shell& sh = zv::GunneryOf(g()).shells[index];
        sh = zv::Shell{};
        for (int k = 0; k < 3; ++k) {
            sh.position[k] = sh.start[k] = from[k];
            sh.velocity[k] = velocity[k];
        }
        sh.kind = kind;
        sh.penetration = static_cast<std::int16_t>(penetration);
        sh.charge = charge;
        sh.owner = static_cast<std::int16_t>(owner);
        sh.lifetime = zv::ShellLifetime;
        sh.inUse = 1;
        sh.drag = 1.0f;
        sh.gravity = 0.0f;
        sh.speed = 100.0f;
        sh.muzzleGuard = 0;
        return sh;
    }

    int ActiveShells() {
        int n = 0;
        for (const zv::Shell& sh : zv::GunneryOf(g()).shells) n += sh.lifetime != 0 ? 1 : 0;
        return n;
    }
    int EffectCount(int effect) const {
        int n = 0;
        for (const EffectCall& e : effects) n += e.effect == effect ? 1 : 0;
        return n;
    }

    std::vector<EffectCall> effects;
};

}  // namespace zvtest
