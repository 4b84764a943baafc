// A whole battle of the default content fought headless from a fixed seed: the skirmish between two
// small computer fleets, pinned down by a digest of its outcome and of every ship's end state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "battle/simulate.h"
#include "content_files.h"

namespace {

using zvtest::content::GameFolder;

constexpr std::uint32_t kSeed = 20261215;
constexpr int kFrameCap = 30000;

// The outcome, the report and each ship's state, positions rounded to whole units.
std::string Digest(const zv::SimResult& r) {
    char text[256];
    std::snprintf(text, sizeof text, "result %d frames %d ended %d gauges %.3f %.3f report %d %d %d %d scene %s",
                  r.result, r.frames, r.ended, r.victoryGauge, r.defeatGauge, r.report.sortiedA, r.report.lostA,
                  r.report.metB, r.report.sunkB, r.endScene.c_str());
    std::string out = text;
    for (const zv::SimShip& s : r.ships) {
        std::snprintf(text, sizeof text, " | %d:%d alive %d blocks %d turrets %d at %ld,%ld,%ld", s.slot, s.side,
                      s.alive, s.liveBlocks, s.turretBlocks, std::lround(s.position[0]), std::lround(s.position[1]),
                      std::lround(s.position[2]));
        out += text;
    }
    return out;
}

class Scenario : public GameFolder {
protected:
    std::string Fight() {
        zv::SimOptions options;
        options.seaPath = "Data\\Sea\\90_sim_skirmish.txt";
        options.seed = kSeed;
        options.maxFrames = kFrameCap;
        zv::SimResult result;
        EXPECT_EQ(zv::RunSimulation(g(), options, result), 0);
        last_ = result;
        return Digest(result);
    }
    zv::SimResult last_;
};

// The golden digest changes only when the battle rules change on purpose (motion, gunnery, damage,
// computer ships, outcome) or when the skirmish or its ships do. Then check that the new outcome
// still makes sense and paste the digest this test prints in its place. zvsim shows the same battle:
//   zvsim 'Data\Sea\90_sim_skirmish.txt' --seed 20261215
constexpr const char* kGolden =
    "result 1 frames 7261 ended 1 gauges 0.000 100.000 report 3 0 3 0 scene Data\\ADV\\Sea\\Lost.txt | "
    "0:0 alive 1 blocks 58 turrets 1 at 0,-30,-150000 | "
    "1:0 alive 1 blocks 83 turrets 6 at 485,-30,5624 | "
    "2:0 alive 1 blocks 104 turrets 4 at -248,-31,-2597 | "
    "3:1 alive 1 blocks 67 turrets 3 at 1079,-30,-4721 | "
    "4:1 alive 1 blocks 38 turrets 2 at 1493,-30,-4586 | "
    "5:1 alive 1 blocks 75 turrets 4 at 466,-29,-1575";

TEST_F(Scenario, TheSkirmishEndsTheSameWayEveryTime) {
    const std::string first = Fight();
    const zv::SimResult firstResult = last_;
    EXPECT_NE(firstResult.result, 0) << "the skirmish is decided: " << first;
    EXPECT_EQ(firstResult.ended, 1) << "and the end countdown runs out within " << kFrameCap << " frames";
    EXPECT_EQ(firstResult.ships.size(), 6u);
    EXPECT_EQ(first, kGolden) << "the new digest:\n" << first;
}

// The world step's quick searches (the ships' cell sets and line boxes) against looking at every
// cell: the same skirmish to the last bit of the running world hash, and the game's one line besides.
TEST_F(Scenario, TheQuickSearchesFightTheSameSkirmishAsLookingAtEveryCell) {
    std::string digests[2];
    int turned = 0;
    for (int plain = 0; plain < 2; ++plain) {
        zv::SimOptions options;
        options.seaPath = "Data\\Sea\\90_sim_skirmish.txt";
        options.seed = kSeed;
        options.maxFrames = kFrameCap;
        ASSERT_EQ(zv::StartSimulation(g(), options), 0);
        g().battle.plainSearches = plain;
        float heading[zv::ShipSlotTotal];
        for (int i = 0; i < zv::ShipSlotTotal; ++i) heading[i] = g().ships[i].rotation[1];
        for (int frame = 0; frame < options.maxFrames && !zv::SimulationOver(g()); ++frame)
            zv::StepSimulation(g(), options);
        zv::SimResult result;
        zv::CollectSimResult(g(), result);
        digests[plain] = result.digest;
        for (int i = 0; i < zv::ShipSlotTotal; ++i) turned += g().ships[i].rotation[1] != heading[i];
        zv::ReleaseShips(g());
    }
    EXPECT_GT(turned, 2) << "the ships turned, so the line boxes were kept through turns";
    EXPECT_EQ(digests[0], digests[1]);
}

TEST_F(Scenario, TheSameSeedFightsTheSameBattleTwice) {
    // Two battles in one run: whatever one leaves behind in the game must not change the next.
    const std::string first = Fight();
    zv::ReleaseShips(g());
    const std::string second = Fight();
    EXPECT_EQ(first, second);
}

}  // namespace
