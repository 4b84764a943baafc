// How a placed block's animation time moves each drawn frame, by animation mode.
#include <gtest/gtest.h>

#include "data/block_table.h"

namespace {

TEST(BlockAnimation, TimeStepsByMode) {
    struct Case {
        int mode;
        float time;
        int throttle;
        int reload;
        float want;
    };
    const Case cases[] = {
        {1, 5.0f, 0, 0, 6.0f},       // steady
        {2, 5.0f, 400, 0, 6.0f},     // full throttle: full speed
        {2, 5.0f, 200, 0, 5.5f},     // half throttle
        {2, 5.0f, 0, 0, 5.0f},       // stopped
        {3, 5.0f, 0, 17, 17.0f},     // the weapon's elapsed reload count
        {3, 5.0f, 0, 0, 0.0f},       // not reloading
        {0, 5.0f, 400, 17, 5.0f},    // other modes keep the time
        {7, 5.0f, 400, 17, 5.0f},
        {1, 29.0f, 0, 0, 0.0f},      // reaching the total time wraps to 0
        {3, 5.0f, 0, 45, 0.0f},
        {0, 31.0f, 0, 0, 0.0f},      // even an unchanged time past the end starts again
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(zv::NextAnimTime(c.mode, c.time, c.throttle, c.reload, 30.0f), c.want)
            << "mode " << c.mode << " throttle " << c.throttle << " reload " << c.reload;
    }
}

}  // namespace
