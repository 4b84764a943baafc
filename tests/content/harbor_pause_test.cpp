// A battle left for the harbor through the pause menu and resumed from the harbor's own menu goes
// on where it stopped: nothing moves while the player is in the harbor, and nothing is reset.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "app/headless_game.h"
#include "app/spine.h"
#include "battle/battle.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "harbor/harbor.h"
#include "ship/assembly.h"

namespace {

struct ShipSnapshot {
    std::array<float, 3> position;
    float heading;
    int liveBlocks;
};

std::vector<ShipSnapshot> Snapshot(zv::Game& g) {
    std::vector<ShipSnapshot> out;
    for (int i = 0; i < g.mission.ShipCount; ++i) {
        const zv::BattleShip& s = g.ships[i];
        out.push_back({{s.position[0], s.position[1], s.position[2]}, s.rotation[1], s.liveBlocks});
    }
    return out;
}

std::string Tap(int frame, const char* key) {
    return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
}

TEST(HarborPause, ThePausedBattleGoesOnWhereItStopped) {
    // In battle: Escape opens the pause menu, Down and Enter take "to the harbor". In the harbor:
    // Escape opens its two-entry menu, Enter takes "back to the battle". Then the battle runs on
    // until the window closes.
    const std::string script = Tap(120, "ESCAPE") + Tap(170, "DOWN") + Tap(180, "RETURN") + Tap(260, "ESCAPE") +
                               Tap(300, "RETURN") + "500 quit\n";
    zvtest::HeadlessGame hg(script);
    std::filesystem::current_path(ZV_GAME_DIR);
    zv::Game& g = hg.g();
    zv::LoadBlockList(&hg.kit(), "Data", g.tables.blocks);
    zv::InstallCarriedShipReader(g);
    zv::LoadCannonList(&hg.kit(), "Data", g.tables.cannons, g.tables.readCarriedShip);
    zv::DialogAutomation().answer = [](std::string_view, int, int) { return zv::AnswerYes; };

    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\01_duel.txt"), 0);
    g.mission.setup.openingScene[0] = '\0';
    g.battle.CameraMode = 2;
    zv::RunBattle(g);
    ASSERT_EQ(g.run.GameState, zv::HarborFromBattle);
    const std::uint64_t pausedAt = g.battle.frame;
    const std::vector<ShipSnapshot> before = Snapshot(g);
    ASSERT_GE(before.size(), 2u);
    EXPECT_GT(pausedAt, 100u);

    zv::RunHarbor(g);
    EXPECT_EQ(g.run.GameState, zv::Sortie);
    EXPECT_EQ(g.battle.frame, pausedAt) << "the world does not run in the harbor";
    EXPECT_EQ(g.battle.Result, 0);
    EXPECT_EQ(g.battle.CameraMode, 2) << "the ship camera is given back";
    const std::vector<ShipSnapshot> during = Snapshot(g);
    ASSERT_EQ(during.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(during[i].position, before[i].position) << "ship " << i;
        EXPECT_EQ(during[i].heading, before[i].heading) << "ship " << i;
        EXPECT_EQ(during[i].liveBlocks, before[i].liveBlocks) << "ship " << i;
    }

    bool quit = false;
    try {
        zv::RunBattle(g);
    } catch (const zvtest::ExitCalled&) {
        quit = true;
    }
    zv::DialogAutomation().answer = nullptr;
    EXPECT_TRUE(quit) << "the battle ran until the window closed";
    EXPECT_GT(g.battle.frame, pausedAt + 100) << "the frame count goes on from where it stopped";
    bool moved = false;
    const std::vector<ShipSnapshot> after = Snapshot(g);
    for (std::size_t i = 0; i < before.size(); ++i) moved = moved || after[i].position != before[i].position;
    EXPECT_TRUE(moved) << "the ships sail on";
    // The quit routine has released the ships and tables and ended the kit.
}

}  // namespace
