// A battle on the headless kit for the motion and camera tests: tiny block tables (with a submarine
// bridge and a deck block), the three motion sounds with a count of plays, key frames and a box island.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "app/game.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "battle/camera.h"
#include "battle/motion.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/ship_fixture.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace zvtest {

// The headless backend with a count of the plays of each sound.
class CountingBackend : public kit::HeadlessBackend {
public:
    void PlaySound(int sound, bool loop, bool fromStart) override {
        ++plays[sound];
        kit::HeadlessBackend::PlaySound(sound, loop, fromStart);
    }
    std::map<int, int> plays;
};

enum BattleBlock {
    kSubBridge = kFixtureBlocks,  // command, submarine
    kDeck,                        // special -1
    kLookout,                     // special -3
};

inline std::string BattleBlockList() {
    return std::string(kBlockList) +
           "Block,SubBridge,3,Media\\sub.mqo,10,40,10,0,0,0,0,sub,2,0\r\n"
           "Block,Deck,-1,Media\\deck.mqo,10,10,1,0,0,0,0,deck,0,0\r\n"
           "Block,Lookout,-3,Media\\look.mqo,10,10,1,0,0,0,0,look,0,0\r\n";
}

// A closed box between lo and hi, faces outwards.
inline std::string BoxMqo(kit::Vec3 lo, kit::Vec3 hi) {
    const kit::Vec3 v[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"box\" {\r\n\tvertex 8 {\r\n";
    char line[96];
    for (const kit::Vec3& p : v) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p.x, p.y, p.z);
        out += line;
    }
    out += "\t}\r\n\tface 6 {\r\n\t\t4 V(0 3 2 1)\r\n\t\t4 V(4 5 6 7)\r\n\t\t4 V(0 4 7 3)\r\n"
           "\t\t4 V(1 2 6 5)\r\n\t\t4 V(0 1 5 4)\r\n\t\t4 V(3 7 6 2)\r\n\t}\r\n}\r\nEof\r\n";
    return out;
}

class BattleGame {
public:
    BattleGame() {
        auto backend = std::make_unique<CountingBackend>();
        backend_ = backend.get();
        kit_ = std::make_unique<kit::Kit>(std::move(backend));
        kit_->Init(kit::StartOptions{});
        game_ = std::make_unique<zv::Game>(*kit_);
        zv::Game& game = *game_;
        zv::ParseBlockList(BattleBlockList(), game.tables.blocks, nullptr);
        zv::ParseCannonList(kCannonList, game.tables.cannons, nullptr);
        dir.Write("anchor.wav", MakeWav(0.1));
        dir.Write("grind.wav", MakeWav(0.1));
        dir.Write("collide.wav", MakeWav(0.1));
        game.media.anchorSound = kit_->LoadSound("anchor.wav", true);
        game.media.grindSound = kit_->LoadSound("grind.wav", true);
        game.media.collideSound = kit_->LoadSound("collide.wav", true);
        kit_->SetMouse(400, 300);
    }

    zv::Game& g() { return *game_; }
    kit::Kit& kit() { return *kit_; }
    zv::BattleShip& ship(int slot = 0) { return g().ships[slot]; }
    zv::BattleCamera& camera() { return g().battle.camera; }

    int Plays(int sound) const {
        auto it = backend_->plays.find(sound);
        return it == backend_->plays.end() ? 0 : it->second;
    }
    const kit::HeadlessBackend::Listener& Listener() const { return backend_->listener; }

    // Lays out a design: cells in a row of `length` along z at layer 0 and row 0, with the bridge
    // (and an engine) after it, then builds it into `slot` at (x, y, z).
    zv::BattleShip& BuildHull(int slot, int bridge, int length, float x, float y, float z) {
        zv::ShipDesign& design = *g().ships.working;
        design = zv::ShipDesign{};
        auto put = [&](int l, int r, int c, int type) {
            design.cells[l][r][c].present = 1;
            design.cells[l][r][c].blockType = type;
        };
        for (int c = 0; c < length; ++c) put(0, 0, c, kHull);
        put(0, 1, 0, kEngine);
        put(0, 1, 1, bridge);
        zv::BuildFromEditor(g(), slot, 0.0f);
        zv::BattleShip& s = g().ships[slot];
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = z;
        for (int k = 0; k < 3; ++k) s.previousPosition[k] = s.position[k];
        return s;
    }

    // One frame of keys as the battle reads them: held keys count up, the others drop to 0.
    void Keys(std::initializer_list<int> held) {
        zv::KeyCounters& k = g().keys;
        int next[kit::key::kCount] = {};
        for (int code : held) next[code] = k.key[code] + 1;
        for (int i = 0; i < kit::key::kCount; ++i) k.key[i] = next[i];
    }

    // The player's share of a world frame: drive, collisions of every ship, shakes, the camera.
    void Frame(std::initializer_list<int> held = {}) {
        Keys(held);
        zv::Game& game = g();
        zv::ClearCollisionMarks(game);
        zv::StepDrive(game, 0);
        for (int i = 0; i < zv::ShipSlotTotal; ++i) {
            if (game.ships[i].weight <= 0.0f) continue;
            zv::StepCollisions(game, i);
            zv::StepShake(game, i);
        }
        zv::UpdateCamera(game, game.battle.CameraMode);
    }
    void Frames(int n, std::initializer_list<int> held = {}) {
        for (int i = 0; i < n; ++i) Frame(held);
    }

    TempDir dir;

private:
    CountingBackend* backend_ = nullptr;
    std::unique_ptr<kit::Kit> kit_;
    std::unique_ptr<zv::Game> game_;
};

}  // namespace zvtest
