// The frame statistics: the percentile rule and the printed line.
#include <gtest/gtest.h>

#include <vector>

#include "battle/frame_stats.h"

namespace {

TEST(FrameStats, QuantileByNearestRank) {
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);  // unsorted on purpose
    const struct {
        std::vector<double> values;
        double q, expected;
    } cases[] = {
        {{}, 0.99, 0.0},
        {{7.0}, 0.99, 7.0},
        {hundred, 0.99, 99.0},
        {hundred, 0.5, 50.0},
        {hundred, 1.0, 100.0},
        {hundred, 0.0, 1.0},
        {{16.0, 17.0, 50.0}, 0.99, 50.0},  // one slow frame in a few is the 99th percentile
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(zv::Quantile(c.values, c.q), c.expected);
}

TEST(FrameStats, TheLineGivesRateMeanPercentileAndWorldStep) {
    const std::vector<double> frames = {10.0, 20.0, 30.0, 20.0};
    EXPECT_EQ(zv::FrameStatsLine("frame-stats", frames, {0.5, 1.5}, 3),
              "frame-stats: 4 frames (3 drawn), 50.0 frames a second, frame mean 20.00 ms, p99 30.00 ms, "
              "world step mean 1.000 ms");
    EXPECT_EQ(zv::FrameStatsLine("x", {}, {}, 0),
              "x: 0 frames (0 drawn), 0.0 frames a second, frame mean 0.00 ms, p99 0.00 ms, world step mean 0.000 ms");
}

}  // namespace
