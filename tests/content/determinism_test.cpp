// The same duel, seed and player input fight the same battle however it is shown: without drawing,
// drawn every frame, drawn one frame in three as frame skipping does, with the kill camera on or off
// and with the block animations on or off. The battle digest of each run must be the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game.h"
#include "battle/battle_digest.h"
#include "battle/battle_draw.h"
#include "battle/gunnery.h"
#include "battle/simulate.h"
#include "campaign/items.h"
#include "data/tables.h"
#include "kit/kit.h"
#include "ship/assembly.h"
#include "support/temp_dir.h"

namespace {

constexpr std::uint32_t kSeed = 4242;
constexpr int kQuitFrame = 3200;

// The player drives, turns, fires its selected gun every 90 frames, switches to salvo fire half way
// and fires on, then quits. Frames count from the battle's first frame.
std::string DuelScript() {
    std::string s = "1 mouse 400 300\n3 mouse 400 150\n";
    s += "1500 key LCONTROL down\n1501 key A down\n1503 key A up\n1504 key LCONTROL up\n";
    for (int f = 60; f < kQuitFrame - 10; f += 90)
        s += std::to_string(f) + " button left down\n" + std::to_string(f + 2) + " button left up\n";
    return s + std::to_string(kQuitFrame) + " quit\n";
}

struct Way {
    const char* name;
    int drawEvery;  // 0 never, 1 every frame, 3 one frame in three
    int killCam;
    int anime;
};

struct Fought {
    std::string digest;
    int shellsFired = 0;
    int shellCamFrames = 0;
    int maxEffects = 0;
};

// A game on the headless kit with the fonts the battle draws with, released as the game releases it.
struct SimGame {
    std::unique_ptr<kit::Kit> kit = kit::MakeKit(kit::Backends::Headless);
    std::unique_ptr<zv::Game> g;
    SimGame() {
        EXPECT_EQ(kit->Init(kit::StartOptions{}), 0);
        g = std::make_unique<zv::Game>(*kit);
        g->exitProcess = [](int) {};
        g->fonts.MainFont = kit->MakeFont(20, 3);
        g->fonts.MediumFont = kit->MakeFont(18, 3);
        g->fonts.SmallFont = kit->MakeFont(14, 1);
    }
    ~SimGame() {
        zv::ReleaseGunnery(*g);
        zv::ReleaseShips(*g);
        zv::ReleaseItems(*kit, g->items);
        zv::ReleaseTables(*kit, g->tables);
        g.reset();
        kit->End();
    }
    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;
};

class Determinism : public ::testing::Test {
protected:
    void SetUp() override {
        scriptPath_ = (dir_.Path() / "duel_script.txt").string();
        std::ofstream(scriptPath_) << DuelScript();
        std::filesystem::current_path(ZV_GAME_DIR);
    }

    // One battle on a fresh headless game, shown the given way.
    Fought Fight(const Way& way) {
        SimGame sim;
        zv::Game* g = sim.g.get();
        g->settings.KillCam = way.killCam;
        g->settings.Anime = way.anime;
        zv::SimOptions options;
        options.seaPath = "Data\\Sea\\91_sim_gunnery.txt";
        options.seed = kSeed;
        options.maxFrames = kQuitFrame + 100;
        options.inputScript = scriptPath_;
        Fought out;
        EXPECT_EQ(zv::LoadSimTables(*g, "Data"), 0);
        EXPECT_EQ(zv::StartSimulation(*g, options), 0);
        for (int frame = 0; frame < options.maxFrames; ++frame) {
            g->battle.FrameSkipPhase = way.drawEvery == 0 ? 1 : frame % way.drawEvery;
            zv::StepSimulation(*g, options);
            if (zv::SimulationOver(*g)) break;
            if (way.drawEvery != 0 && g->battle.FrameSkipPhase == 0) zv::DrawBattle(*g);
            for (const zv::Shell& sh : g->gunnery.shells) out.shellsFired += sh.lifetime == zv::ShellLifetime - 1;
            out.shellCamFrames += g->battle.ShellCam != 0;
            out.maxEffects = std::max(out.maxEffects, zv::LiveEffects(*g));
        }
        out.digest = zv::BattleDigest(*g);
        return out;
    }

    zvtest::TempDir dir_;
    std::string scriptPath_;
};

TEST_F(Determinism, TheDuelIsTheSameBattleHoweverItIsShown) {
    const Way ways[] = {
        {"no drawing, kill camera off", 0, 0, 1},
        {"no drawing, kill camera on", 0, 1, 1},
        {"drawn every frame", 1, 1, 1},
        {"drawn one frame in three", 3, 1, 1},
        {"drawn one frame in three, kill camera off", 3, 0, 1},
        {"drawn, block animations off", 1, 1, 0},
    };
    const Fought first = Fight(ways[0]);
    // The battle really fights: the player's guns fire, and shells, hits and effects come and go.
    EXPECT_GE(first.shellsFired, 20) << first.digest;
    EXPECT_GT(first.maxEffects, 20) << first.digest;
    EXPECT_NE(first.digest.find("frames " + std::to_string(kQuitFrame) + " "), std::string::npos) << first.digest;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const Fought f = Fight(way);
        EXPECT_EQ(f.digest, first.digest);
        EXPECT_EQ(f.shellsFired, first.shellsFired);
        if (way.killCam) EXPECT_GT(f.shellCamFrames, 0) << "the kill camera followed a shell";
    }
}

// zvsim's answer for a script is the one the game loop gives: the simulator's run is the first way.
TEST_F(Determinism, TheSimulatorRunsTheSameBattle) {
    zv::SimOptions options;
    options.seaPath = "Data\\Sea\\91_sim_gunnery.txt";
    options.seed = kSeed;
    options.maxFrames = kQuitFrame + 100;
    options.inputScript = scriptPath_;
    zv::SimResult result;
    {
        SimGame sim;
        ASSERT_EQ(zv::LoadSimTables(*sim.g, "Data"), 0);
        ASSERT_EQ(zv::RunSimulation(*sim.g, options, result), 0);
    }
    EXPECT_EQ(result.digest, Fight({"drawn one frame in three", 3, 1, 1}).digest);
}

}  // namespace
