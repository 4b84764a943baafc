// Where the kit's OpenAL sound is heard: OpenAL Soft's loopback device mixes the 3D sounds into
// stereo samples with no sound card, and the test reads the two channels back. The world is the
// game's: x right, y up, z ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/sdl/audio.h"
#include "sdl_support.h"
#include "support/temp_dir.h"

namespace zvtest {
namespace {

constexpr int kRate = 44100;
constexpr float kUnit = 30.0f;  // world units per metre, as the game sets it
// OpenAL Soft dithers its 16-bit output, so silence reads as a root mean square of about 0.5.
constexpr double kSilence = 3.0;

struct Levels {
    double left = 0.0, right = 0.0;
    int crossings = 0;  // sign changes of the left channel: twice the pitch over the block
};

class AudioLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        const int opened = audio.InitLoopback(kUnit, kRate);
        if (opened == -1) GTEST_SKIP() << "this OpenAL lacks ALC_SOFT_loopback: no samples to read back";
        ASSERT_EQ(opened, 0) << "the loopback device or its 16-bit stereo format cannot be set up";
        WriteTone("hum.wav", 1.0, 1, kRate);
        hum = audio.Load("hum.wav", true, false);
        ASSERT_GE(hum, 0);
    }

    // Plays `sound` looping at (x, y, z) with `radius` and `volume`, lets the mixer settle (it
    // ramps gains in), then measures the root mean square of each channel over a block.
    Levels Hear(int sound, float x, float y, float z, float radius = 1000.0f, int volume = 255) {
        audio.SetPosition(sound, x, y, z);
        audio.SetRadius(sound, radius);
        audio.SetVolume(sound, volume);
        audio.Play(sound, true, true);
        std::vector<std::int16_t> block(2 * 4096);
        EXPECT_TRUE(audio.RenderLoopback(block.data(), 4096));  // settling
        EXPECT_TRUE(audio.RenderLoopback(block.data(), 4096));
        audio.Stop(sound);
        Levels out;
        for (std::size_t i = 0; i < block.size(); i += 2) {
            out.left += static_cast<double>(block[i]) * block[i];
            out.right += static_cast<double>(block[i + 1]) * block[i + 1];
            if (i >= 2 && (block[i] >= 0) != (block[i - 2] >= 0)) ++out.crossings;
        }
        out.left = std::sqrt(out.left / 4096.0);
        out.right = std::sqrt(out.right / 4096.0);
        return out;
    }

    TempDir dir;
    kit::AudioSystem audio;
    int hum = -1;
};

// The listener starts at the origin looking ahead (+z).
TEST_F(AudioLoopbackTest, ASoundToOneSideIsLouderOnThatSide) {
    struct Case {
        const char* where;
        float x, z;
        bool leftLouder;
    };
    const Case cases[] = {
        {"left", -100.0f, 0.0f, true},
        {"right", 100.0f, 0.0f, false},
        {"ahead and left", -60.0f, 80.0f, true},
        {"behind and right", 60.0f, -80.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Levels l = Hear(hum, c.x, 0.0f, c.z);
        ASSERT_GT(l.left + l.right, 100.0) << "nothing heard";
        if (c.leftLouder) {
            EXPECT_GT(l.left, 1.5 * l.right);
        } else {
            EXPECT_GT(l.right, 1.5 * l.left);
        }
    }
}

// The audible radius: full inside, fading with distance, silent at and past the edge.
TEST_F(AudioLoopbackTest, TheRadiusBoundsWhereASoundIsHeard) {
    const Levels near = Hear(hum, 0.0f, 0.0f, 50.0f, 500.0f);
    const Levels far = Hear(hum, 0.0f, 0.0f, 400.0f, 500.0f);
    const Levels outside = Hear(hum, 0.0f, 0.0f, 600.0f, 500.0f);
    EXPECT_GT(near.left, 100.0);
    EXPECT_GT(far.left, 10.0);
    EXPECT_GT(near.left, 2.0 * far.left);
    EXPECT_LT(outside.left, kSilence);
    EXPECT_LT(outside.right, kSilence);
    // The same distance with a larger radius is heard again.
    const Levels wider = Hear(hum, 0.0f, 0.0f, 600.0f, 2000.0f);
    EXPECT_GT(wider.left, 10.0);
}

TEST_F(AudioLoopbackTest, VolumeZeroIsSilentAndFullVolumeIsHeard) {
    const Levels quiet = Hear(hum, -50.0f, 0.0f, 0.0f, 1000.0f, 0);
    const Levels half = Hear(hum, -50.0f, 0.0f, 0.0f, 1000.0f, 128);
    const Levels loud = Hear(hum, -50.0f, 0.0f, 0.0f, 1000.0f, 255);
    EXPECT_LT(quiet.left, kSilence);
    EXPECT_LT(quiet.right, kSilence);
    EXPECT_GT(loud.left, 100.0);
    EXPECT_NEAR(half.left / loud.left, 128.0 / 255.0, 0.05);
}

// The same sound changes sides when the listener walks past it or turns round, and fades when the
// listener walks away.
TEST_F(AudioLoopbackTest, TheListenerCarriesTheEars) {
    const Levels before = Hear(hum, -100.0f, 0.0f, 500.0f);
    ASSERT_GT(before.left, 1.5 * before.right);

    audio.SetListener(-200.0f, 0.0f, 500.0f, 0.0f, 0.0f, 1.0f);  // stepped left past it
    const Levels passed = Hear(hum, -100.0f, 0.0f, 500.0f);
    EXPECT_GT(passed.right, 1.5 * passed.left);

    audio.SetListener(0.0f, 0.0f, 500.0f, 0.0f, 0.0f, -1.0f);  // back, turned round
    const Levels turned = Hear(hum, -100.0f, 0.0f, 500.0f);
    EXPECT_GT(turned.right, 1.5 * turned.left);

    audio.SetListener(0.0f, 0.0f, 500.0f, 1.0f, 0.0f, 0.0f);  // facing right: it is behind
    const Levels behind = Hear(hum, -100.0f, 0.0f, 500.0f);
    EXPECT_NEAR(behind.left / behind.right, 1.0, 0.2);

    audio.SetListener(1000.0f, 0.0f, 500.0f, 0.0f, 0.0f, 1.0f);  // out of its radius, to the right
    const Levels away = Hear(hum, -100.0f, 0.0f, 500.0f);
    EXPECT_LT(away.left, kSilence);
    EXPECT_LT(away.right, kSilence);
}

// The listener's velocity shifts the pitch: higher while it closes in on a sound, lower while it
// draws away (the camera hands over its motion each frame).
TEST_F(AudioLoopbackTest, TheListenersVelocityShiftsThePitch) {
    const Levels still = Hear(hum, 0.0f, 0.0f, 500.0f);
    // 440 Hz over 4096 frames at 44100: about 41 cycles, 82 sign changes.
    EXPECT_NEAR(still.crossings, 82, 4);
    const float speed = 343.3f * kUnit * 0.3f;
    audio.SetListenerVelocity(0.0f, 0.0f, speed);  // towards it
    const Levels closing = Hear(hum, 0.0f, 0.0f, 500.0f);
    audio.SetListenerVelocity(0.0f, 0.0f, -speed);  // away from it
    const Levels leaving = Hear(hum, 0.0f, 0.0f, 500.0f);
    EXPECT_GT(closing.crossings, still.crossings * 1.2);
    EXPECT_LT(leaving.crossings, still.crossings * 0.8);
}

TEST_F(AudioLoopbackTest, RenderingWantsALoopbackDevice) {
    kit::AudioSystem none;
    std::int16_t samples[8] = {};
    EXPECT_FALSE(none.RenderLoopback(samples, 4));
    EXPECT_FALSE(audio.RenderLoopback(samples, 0));
    EXPECT_FALSE(audio.RenderLoopback(nullptr, 4));
}

}  // namespace
}  // namespace zvtest
