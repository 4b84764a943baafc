// A battle on the headless kit for the computer-ship tests: hand-made ships of any command block
// with their records, and the computer ships' share of a world frame.
#pragma once

#include <initializer_list>

#include "battle/ai.h"
#include "gunnery_fixture.h"

namespace zvtest {

class AiGame : public GunGame {
public:
    AiGame() { g().settings.KillCam = 0; }

    // Builds the cells with an engine and the command block `bridge` on row 1 above the first two
    // cells of layer 0, at (x, y, z), heading 0 (the bow along +z), on `side`.
    zv::BattleShip& Ship(int slot, std::initializer_list<Cell> cells, int bridge, float x, float z, int side,
                         float y = 0.0f) {
        return BuildShip(slot, cells, {0, 1, 0, kEngine}, {0, 1, 1, bridge}, x, y, z, side);
    }

    // Two layers of six hull blocks with a magazine at the bow of layer 0: a target with one
    // explosive block, reach about 470.
    zv::BattleShip& Hull(int slot, float x, float z, int side, int bridge = kBridge, float y = 0.0f) {
        return Ship(slot,
                    {{0, 0, 0, kHull}, {0, 0, 1, kHull}, {0, 0, 2, kHull}, {0, 0, 3, kHull}, {0, 0, 4, kHull},
                     {0, 0, 5, kMagazine}, {1, 0, 0, kHull}, {1, 0, 1, kHull}, {1, 0, 2, kHull}, {1, 0, 3, kHull},
                     {1, 0, 4, kHull}, {1, 0, 5, kHull}},
                    bridge, x, z, side, y);
    }

    // A working record for `slot`: acting at once, no target yet.
    zv::ShipAi& Record(int slot, int behaviour, float range, int action = 0, int timer = -1) {
        zv::ShipAi& ai = g().mission.ai[slot];
        ai = zv::ShipAi{};
        ai.slot = slot;
        ai.startDelay = 0;
        ai.behaviour = behaviour;
        ai.behaviourParam = range;
        ai.action = action;
        ai.actionTimer = timer;
        return ai;
    }

    // The computer ships' share of a world frame after the decisions: contacts and shakes of every
    // ship, the action step and the shells.
    void Act() {
        zv::Game& game = g();
        zv::ClearCollisionMarks(game);
        for (int i = 0; i < zv::ShipSlotTotal; ++i) {
            if (game.ships[i].weight <= 0.0f) continue;
            if (game.ships[i].kind != 1) zv::StepCollisions(game, i);
            zv::StepShake(game, i);
        }
        zv::ActAll(game);
        zv::StepShells(game);
    }
    void WorldFrame() {
        zv::DecideAll(g());
        Act();
    }
    void WorldFrames(int n) {
        for (int i = 0; i < n; ++i) WorldFrame();
    }

};

}  // namespace zvtest
