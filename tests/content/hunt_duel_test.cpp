// The player's stand-in of the simulator against an equal computer ship: two of the default
// destroyers 2,000 units apart, the player's ship hunting, fought to the end over ten seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/simulate.h"
#include "content_files.h"

namespace {

using zvtest::content::GameFolder;

constexpr int kFrameCap = 72000;  // twenty minutes of battle
constexpr int kSeeds = 10;

TEST_F(GameFolder, AHuntingPlayerSettlesTheDuelOfEqualDestroyers) {
    int ended = 0;
    std::string runs;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        zv::SimOptions options;
        options.seaPath = "Data\\Sea\\91_sim_duel.txt";
        options.seed = static_cast<std::uint32_t>(seed);
        options.maxFrames = kFrameCap;
        options.playerHunt = true;
        zv::SimResult r;
        ASSERT_EQ(zv::RunSimulation(g(), options, r), 0) << "seed " << seed;
        ASSERT_EQ(r.ships.size(), 2u) << "seed " << seed;
        EXPECT_EQ(r.ships[0].side, 0);
        EXPECT_EQ(r.ships[1].side, 1);
        // A decided duel: one of the two has sunk and the mission says who won.
        const bool decided = r.ended == 1 && r.result != 0;
        if (decided) {
            ++ended;
            EXPECT_EQ(r.result == 2, r.ships[1].alive == 0) << "seed " << seed;
            EXPECT_EQ(r.result == 1, r.ships[0].alive == 0) << "seed " << seed;
        }
        char line[96];
        std::snprintf(line, sizeof line, "seed %d: result %d frames %d\n", seed, r.result, r.frames);
        runs += line;
        zv::ReleaseShips(g());
    }
    EXPECT_GE(ended, kSeeds - 1) << runs;
}

}  // namespace
