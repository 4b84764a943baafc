// The ".anim" reader and key sampling.
#include <gtest/gtest.h>

#include <string>

#include "kit/model/animation.h"
#include "kit/model/mqo.h"
#include "kit/kit_fixture.h"
#include "kit/model/model_docs.h"

namespace {

using kit::Vec3;

// Feeds short animation texts to kit::anim::Parse and hand-built tracks to kit::anim::Sample, then
// checks the values that come out. The reader works on a model that is already parsed, because
// pivots and keys name its objects and come back as frame indexes. Accepted text changes pivots
// and fills the animation list, while refused text must leave the model as it was and name the bad
// line. Angles are written in degrees and stored in radians, and this factor converts the expected
// values.
constexpr float kRad = 3.14159265f / 180.0f;

// A hull, a turret named in Japanese on it, and a gun on the turret.
kit::ModelData Ship() {
    kit::ModelData data;
    std::string error;
    // Document order sets the frame indexes the tests use: hull is 0, the turret 1 and the gun 2.
    const std::string doc = zvtest::MqoDoc(zvtest::CubeObject("hull", {0, 0, 0}, 10.0f) +
                                           zvtest::CubeObject("主砲 1", {0, 12, 0}, 2.0f, "\tdepth 1\r\n") +
                                           zvtest::PointObject("gun", {0, 12, 8}, "\tdepth 2\r\n"));
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed parse is
    // reported here and the caller still gets whatever data holds.
    EXPECT_TRUE(kit::mqo::Parse(doc, "", data, error)) << error;
    return data;
}

// One text covers the accepted forms together: a byte order mark, comments alone and after a
// statement, LF beside CR LF, a blank line, quoted names with spaces, and keys written out of time
// order.
TEST(AnimationFile, ReadsPivotsAnimationsAndKeys) {
    kit::ModelData data = Ship();
    const std::string text = zvtest::U8(
        u8"\xEF\xBB\xBF# turret swings\n"
        u8"pivot \"主砲 1\" 0 10 -1.5   # turn about the ring\r\n"
        u8"\n"
        u8"anim swing 120\n"
        u8"key \"主砲 1\" 120 turn 0 90 0\n"
        u8"key \"主砲 1\" 0\n"
        u8"key gun 60 move 0 0 2 hide\n"
        u8"anim \"sink slowly\" 600\n"
        u8"key hull 600 move 0 -40 0 turn 10 0 -5\n");
    std::string error;
    ASSERT_TRUE(kit::anim::Parse(text, data, error)) << error;
    // The turret's centre is at (0, 12, 0), so 10 and -1.5 can only come from the pivot line.
    const Vec3 pivot = data.frames[1].pivot;
    EXPECT_FLOAT_EQ(pivot.y, 10.0f);
    EXPECT_FLOAT_EQ(pivot.z, -1.5f);
    EXPECT_FLOAT_EQ(data.frames[0].pivot.y, 0.0f);  // frames the file leaves alone keep their centre

    ASSERT_EQ(data.animations.size(), 2u);
    const kit::AnimationData& swing = data.animations[0];
    EXPECT_EQ(swing.name, "swing");
    EXPECT_FLOAT_EQ(swing.totalTime, 120.0f);
    // Three key lines give two tracks, one per frame: both turret keys share the first.
    ASSERT_EQ(swing.tracks.size(), 2u);
    EXPECT_EQ(swing.tracks[0].frame, 1);
    ASSERT_EQ(swing.tracks[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(swing.tracks[0].keys[0].time, 0.0f);  // keys sorted by time
    EXPECT_FLOAT_EQ(swing.tracks[0].keys[1].time, 120.0f);
    EXPECT_NEAR(swing.tracks[0].keys[1].turn.y, 90.0f * kRad, 1e-6f);
    EXPECT_EQ(swing.tracks[1].frame, 2);
    EXPECT_FALSE(swing.tracks[1].keys[0].visible);
    EXPECT_FLOAT_EQ(swing.tracks[1].keys[0].move.z, 2.0f);
    // This key line holds nothing after its time, and a key without "hide" is visible.
    EXPECT_TRUE(swing.tracks[0].keys[0].visible);

    // Key lines belong to the latest anim line above them, so the hull key lands here and not in
    // swing.
    const kit::AnimationData& sink = data.animations[1];
    EXPECT_EQ(sink.name, "sink slowly");
    ASSERT_EQ(sink.tracks.size(), 1u);
    EXPECT_EQ(sink.tracks[0].frame, 0);
    EXPECT_FLOAT_EQ(sink.tracks[0].keys[0].move.y, -40.0f);
    EXPECT_NEAR(sink.tracks[0].keys[0].turn.x, 10.0f * kRad, 1e-6f);
    EXPECT_NEAR(sink.tracks[0].keys[0].turn.z, -5.0f * kRad, 1e-6f);
}

// Frames 1 and 2 are both called gun. The pivot and the key must both settle on frame 1, and frame
// 2 keeps the pivot it got from its own point.
TEST(AnimationFile, NamesMatchTheFirstObjectOfThatName) {
    kit::ModelData data;
    std::string error;
    const std::string doc = zvtest::MqoDoc(zvtest::PointObject("hull", {0, 0, 0}) + zvtest::PointObject("gun", {1, 0, 0}) +
                                           zvtest::PointObject("gun", {2, 0, 0}));
    ASSERT_TRUE(kit::mqo::Parse(doc, "", data, error)) << error;
    ASSERT_TRUE(kit::anim::Parse("pivot gun 0 0 9\nanim a 1\nkey gun 1 move 1 0 0\n", data, error)) << error;
    EXPECT_FLOAT_EQ(data.frames[1].pivot.z, 9.0f);
    EXPECT_FLOAT_EQ(data.frames[2].pivot.z, 0.0f);
    EXPECT_EQ(data.animations[0].tracks[0].frame, 1);
}

// Text with only comments and blank lines is a success with an empty list, not a refusal.
TEST(AnimationFile, EmptyFileHasNoAnimations) {
    kit::ModelData data = Ship();
    std::string error;
    EXPECT_TRUE(kit::anim::Parse("# nothing yet\n\n", data, error));
    EXPECT_TRUE(data.animations.empty());
}

// A time and the key expected there. Only the y turn is listed, since the track turns about no
// other axis.
struct SampleCase {
    float time;
    Vec3 move;
    float turnY;
    bool visible;
};

class AnimationSample : public ::testing::TestWithParam<SampleCase> {};

// Move and turn blend by the fraction of the gap that has passed: 25 is a quarter of the way from
// 20 to 40, so z is 40 * 0.25 = 10 and the turn 1 + 2 * 0.25 = 1.5. Visibility does not blend. It
// comes from the latest key reached, so 15 is still visible and 25 still hidden.
TEST_P(AnimationSample, IsLinearBetweenKeysAndHoldsOutside) {
    kit::AnimationTrack track;
    track.frame = 0;
    // Each key is time, move, turn in radians, visible. The gaps differ, 10 and then 20, so a
    // fraction taken over the wrong gap gives wrong numbers.
    track.keys = {{10.0f, {0, 0, 0}, {0, 0, 0}, true},
                  {20.0f, {10, -20, 0}, {0, 1.0f, 0}, false},
                  {40.0f, {10, -20, 40}, {0, 3.0f, 0}, true}};
    const SampleCase c = GetParam();
    const kit::AnimationKey k = kit::anim::Sample(track, c.time);
    EXPECT_NEAR(k.move.x, c.move.x, 1e-5f);
    EXPECT_NEAR(k.move.y, c.move.y, 1e-5f);
    EXPECT_NEAR(k.move.z, c.move.z, 1e-5f);
    EXPECT_NEAR(k.turn.y, c.turnY, 1e-5f);
    EXPECT_EQ(k.visible, c.visible);
}

INSTANTIATE_TEST_SUITE_P(Times, AnimationSample,
                         ::testing::Values(SampleCase{0.0f, {0, 0, 0}, 0.0f, true},       // before the first key
                                           SampleCase{10.0f, {0, 0, 0}, 0.0f, true},
                                           SampleCase{15.0f, {5, -10, 0}, 0.5f, true},    // halfway
                                           SampleCase{20.0f, {10, -20, 0}, 1.0f, false},  // hidden from here
                                           SampleCase{25.0f, {10, -20, 10}, 1.5f, false},
                                           SampleCase{40.0f, {10, -20, 40}, 3.0f, true},
                                           SampleCase{99.0f, {10, -20, 40}, 3.0f, true}));  // after the last

// One key leaves no pair to blend between. Its values, the hidden flag included, hold even at time
// 0, before the key itself.
TEST(AnimationSample, TrackOfOneKeyHoldsIt) {
    kit::AnimationTrack track;
    track.keys = {{5.0f, {1, 2, 3}, {}, false}};
    for (float t : {0.0f, 5.0f, 50.0f}) {
        const kit::AnimationKey k = kit::anim::Sample(track, t);
        EXPECT_FLOAT_EQ(k.move.z, 3.0f);
        EXPECT_FALSE(k.visible);
    }
}

struct BadAnim {
    const char* text;
    const char* line;  // the line the reason names
};

class AnimationFileRefuses : public ::testing::TestWithParam<BadAnim> {};

TEST_P(AnimationFileRefuses, AndLeavesTheModelAsItWas) {
    kit::ModelData data = Ship();
    // Copied before parsing, since Parse works on data in place.
    const Vec3 pivot = data.frames[0].pivot;
    std::string error;
    EXPECT_FALSE(kit::anim::Parse(GetParam().text, data, error));
    // rfind with position 0 can only match at the very start, so this asks that the message begin
    // with the line.
    EXPECT_EQ(error.rfind(GetParam().line, 0), 0u) << error;
    EXPECT_TRUE(data.animations.empty());
    EXPECT_FLOAT_EQ(data.frames[0].pivot.y, pivot.y);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, AnimationFileRefuses,
    ::testing::Values(BadAnim{"pivot hull 0 99 0\nspin\n", "line 2:"},
                      BadAnim{"pivot hull 0 99 0\nkey hull 0 move 1 2 3\n", "line 2:"},
                      BadAnim{"anim a 10\nkey deck 0\n", "line 2:"},             // no such object
                      BadAnim{"anim a 10\nkey hull 11\n", "line 2:"},            // after the end
                      BadAnim{"anim a 10\nkey hull -1\n", "line 2:"},
                      BadAnim{"anim a 10\nkey hull 5 move 1 2\n", "line 2:"},
                      BadAnim{"anim a 10\nkey hull 5 move 1 2 z\n", "line 2:"},
                      BadAnim{"anim a 10\nkey hull 5 move 1 2 3 move 1 2 3\n", "line 2:"},
                      BadAnim{"anim a 10\nkey hull 5 spin 1 2 3\n", "line 2:"},
                      BadAnim{"anim a 10\nkey\n", "line 2:"},
                      BadAnim{"anim a -1\n", "line 1:"},
                      BadAnim{"anim a nan\n", "line 1:"},
                      BadAnim{"anim a\n", "line 1:"},
                      BadAnim{"anim a 10\n\nanim a 20\n", "line 3:"},             // the same name twice
                      BadAnim{"pivot \"hull 0 0 0\n", "line 1:"},                 // unclosed quote
                      BadAnim{"pivot hull 0 0\n", "line 1:"},
                      BadAnim{"pivot hull 0 0 1e30\n", "line 1:"},
                      BadAnim{"pivot \"\xff\xfe\" 0 0 0\n", "line 1:"}));  // not UTF-8

}  // namespace
