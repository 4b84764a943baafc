// A harbor on the headless kit for the editor tests: a six-row block table, the interface sounds with
// a count of their plays, answered questions with a record of every message, and a camera helper.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/assets.h"
#include "app/dialog.h"
#include "app/game.h"
#include "harbor/editor.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "ship/assembly.h"
#include "support/temp_dir.h"
#include "support/wav.h"

namespace zvtest {

// Block rows by index.
enum EditorBlock {
    kEdHull = 0,    // normal, price 5
    kEdGun = 1,     // turret, price 20
    kEdBridge = 2,  // command, price 10
    kEdSecret = 3,  // normal, price 7, from sea level 5
    kEdEngine = 4,  // engine, price 30
    kEdLate = 5,    // normal, price 1, from sea level 9
};

// Name, kind, model, durability, weight, price, closes, explosive, level, message, text, params, anim.
inline const char* kEditorBlocks =
    "Block,Hull,0,Media\\none.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
    "Block,Gun,1,Media\\none.mqo,20,50,20,0,0,0,0,gun,2.5,0\r\n"
    "Block,Bridge,3,Media\\none.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n"
    "Block,Secret,0,Media\\none.mqo,10,10,7,0,0,5,0,secret,0,0\r\n"
    "Block,Engine,2,Media\\none.mqo,10,80,30,0,0,0,0,engine,3:1.5,0\r\n"
    "Block,Late,0,Media\\none.mqo,10,10,1,0,0,9,0,late,0,0\r\n";

// A closed box between lo and hi, faces outwards.
inline std::string EditorBoxMqo(float lo, float hi) {
    const float v[8][3] = {{lo, lo, lo}, {hi, lo, lo}, {hi, hi, lo}, {lo, hi, lo},
                           {lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}, {lo, hi, hi}};
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"box\" {\r\n\tvertex 8 {\r\n";
    char line[96];
    for (const auto& p : v) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p[0], p[1], p[2]);
        out += line;
    }
    out += "\t}\r\n\tface 6 {\r\n\t\t4 V(0 3 2 1)\r\n\t\t4 V(4 5 6 7)\r\n\t\t4 V(0 4 7 3)\r\n"
           "\t\t4 V(1 2 6 5)\r\n\t\t4 V(0 1 5 4)\r\n\t\t4 V(3 7 6 2)\r\n\t}\r\n}\r\nEof\r\n";
    return out;
}

class EditorCountingBackend : public kit::HeadlessBackend {
public:
    void PlaySound(int sound, bool loop, bool fromStart) override {
        ++plays[sound];
        kit::HeadlessBackend::PlaySound(sound, loop, fromStart);
    }
    std::map<int, int> plays;
};

class EditorGame {
public:
    explicit EditorGame(const std::string& script = "") {
        dir.Write("input.txt", script);
        auto backend = std::make_unique<EditorCountingBackend>();
        backend_ = backend.get();
        kit_ = std::make_unique<kit::Kit>(std::move(backend));
        kit_->UseInputScript("input.txt");
        kit_->Init(kit::StartOptions{});
        game_ = std::make_unique<zv::Game>(*kit_);
        zv::Game& game = *game_;
        zv::ParseBlockList(kEditorBlocks, game.tables.blocks, nullptr);
        const char* names[5] = {"place.wav", "remove.wav", "click.wav", "chime.wav", "confirm.wav"};
        int* sounds[5] = {&game.assets.placeSound, &game.assets.removeSound, &game.assets.clickSound,
                          &game.assets.refusalChime, &game.assets.confirmSound};
        for (int i = 0; i < 5; ++i) {
            dir.Write(names[i], MakeWav(0.05));
            *sounds[i] = kit_->LoadSound(names[i], false);
        }
        game.run.PlayerShipSlot = 0;
        game.run.Funds = 1000;
        zv::ResetEditor(game);
        zv::DialogAutomation().answer = [this](std::string_view text, int kind, int) {
            messages.emplace_back(text);
            return kind == zv::DialogYesNo ? answer : zv::AnswerYes;
        };
    }
    ~EditorGame() { zv::DialogAutomation() = zv::DialogHooks{}; }

    zv::Game& g() { return *game_; }
    kit::Kit& kit() { return *kit_; }
    zv::HarborEditor& ed() { return game_->harbor.editor; }
    zv::BattleShip& ship() { return game_->ships[0]; }
    int Plays(int sound) const {
        auto it = backend_->plays.find(sound);
        return it == backend_->plays.end() ? 0 : it->second;
    }

    // Builds the player's ship from a list of (layer, row, column, type).
    void Build(const std::vector<std::array<int, 4>>& blocks) {
        zv::ShipDesign& d = *g().ships.working;
        d = zv::ShipDesign{};
        for (const auto& b : blocks) {
            d.cells[b[0]][b[1]][b[2]].present = 1;
            d.cells[b[0]][b[1]][b[2]].blockType = b[3];
        }
        zv::BuildFromEditor(g(), 0, 0.0f);
    }
    void Target(int l, int r, int c) {
        ed().TargetCell[0] = l;
        ed().TargetCell[1] = r;
        ed().TargetCell[2] = c;
        ed().targetValid = true;
    }
    // Places `type` at a cell through the editor's own rules.
    zv::PlaceResult PlaceAt(int l, int r, int c, int type) {
        Target(l, r, c);
        ed().SelectedBlock = type;
        return zv::PlaceBlock(g());
    }
    bool RemoveAt(int l, int r, int c) {
        Target(l, r, c);
        return zv::RemoveBlock(g());
    }
    // Puts the eye at `eye` looking along yaw and pitch (pitch positive looks down).
    void Look(float x, float y, float z, float yaw, float pitch) {
        zv::BattleCamera& c = g().battle.camera;
        c.eye[0] = x;
        c.eye[1] = y;
        c.eye[2] = z;
        c.yaw = yaw;
        c.pitch = pitch;
    }
    // A look straight down whose free-mode reach point (94.5 ahead) lands inside the cell.
    void LookDownInto(int l, int r, int c) {
        Look(l * 30.0f + 5.0f, r * 30.0f + 5.0f + 94.5f, c * 30.0f + 5.0f, 0.0f, kDown);
    }
    bool Present(int l, int r, int c) { return ship().cells[l][r][c].present == 1; }

    static constexpr float kDown = 1.5707963f;
    std::vector<std::string> messages;
    int answer = zv::AnswerYes;
    TempDir dir;

private:
    EditorCountingBackend* backend_ = nullptr;
    std::unique_ptr<kit::Kit> kit_;
    std::unique_ptr<zv::Game> game_;
};

}  // namespace zvtest
