// What movies need from the SDL backend: pictures written into a made image show on the screen, and
// a raw sound queue is heard in the order it is fed, with its progress told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/sdl/audio.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

class MoviePictureTest : public SdlBackendTest {};

TEST_F(MoviePictureTest, WrittenPixelsReplaceTheImageAndShowOpaque) {
    const int img = backend->MakeImage(40, 20, false);
    ASSERT_GE(img, 0);
    // Left half red, right half blue; the values carry no alpha, yet the picture is opaque.
    std::vector<std::uint32_t> rgb(40 * 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) rgb[y * 40 + x] = x < 20 ? 0xFF0000u : 0x0000FFu;
    ASSERT_TRUE(backend->WriteImagePixels(img, rgb.data(), 40, 20));
    backend->FillRect(0, 0, 800, 600, kit::Rgb(50, 50, 50));
    Blit(img, 100, 100, true);
    Shot s = Screen();
    EXPECT_EQ(s.At(105, 110), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(135, 110), (Pixel{0, 0, 255}));

    // The next picture replaces the first one whole.
    for (auto& p : rgb) p = 0x00FF00u;
    ASSERT_TRUE(backend->WriteImagePixels(img, rgb.data(), 40, 20));
    Blit(img, 100, 100, false);
    s = Screen();
    EXPECT_EQ(s.At(105, 110), (Pixel{0, 255, 0}));
    EXPECT_EQ(s.At(135, 110), (Pixel{0, 255, 0}));
}

TEST_F(MoviePictureTest, PicturesOfTheWrongSizeOrForNoImageAreRefused) {
    const int img = backend->MakeImage(40, 20, false);
    ASSERT_GE(img, 0);
    std::vector<std::uint32_t> rgb(40 * 40, 0xFFFFFFu);
    EXPECT_FALSE(backend->WriteImagePixels(img, rgb.data(), 40, 40));
    EXPECT_FALSE(backend->WriteImagePixels(img, rgb.data(), 20, 20));
    EXPECT_FALSE(backend->WriteImagePixels(img + 100, rgb.data(), 40, 20));
    EXPECT_FALSE(backend->WriteImagePixels(img, nullptr, 40, 20));
}

TEST(MovieSoundQueue, PlaysWhatIsFedInOrderAndTellsHowFarItGot) {
    kit::AudioSystem audio;
    const int opened = audio.InitLoopback(30.0f, 44100);
    if (opened == -1) GTEST_SKIP() << "this OpenAL lacks ALC_SOFT_loopback";
    ASSERT_EQ(opened, 0);
    const int q = audio.OpenQueue(44100);
    ASSERT_GE(q, 0);
    EXPECT_EQ(audio.QueuePlayed(q), 0);
    // 0.1 s of a loud left-only tone, then 0.1 s of a loud right-only tone.
    std::vector<std::int16_t> left(4410 * 2, 0), right(4410 * 2, 0);
    for (int k = 0; k < 4410; ++k) {
        left[2 * k] = static_cast<std::int16_t>(12000 * std::sin(k * 0.1));
        right[2 * k + 1] = static_cast<std::int16_t>(12000 * std::sin(k * 0.1));
    }
    audio.Queue(q, left.data(), 4410);
    audio.Queue(q, right.data(), 4410);
    auto level = [&](int frames, int channel) {
        std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * 2);
        EXPECT_TRUE(audio.RenderLoopback(block.data(), frames));
        double sum = 0;
        for (int k = 0; k < frames; ++k) sum += double(block[2 * k + channel]) * block[2 * k + channel];
        return std::sqrt(sum / frames);
    };
    const double firstLeft = level(4000, 0);
    EXPECT_GT(firstLeft, 2000.0);
    EXPECT_GE(audio.QueuePlayed(q), 3500);
    EXPECT_LE(audio.QueuePlayed(q), 4410);
    level(800, 0);  // over the seam
    EXPECT_GT(level(3000, 1), 2000.0);
    level(2000, 0);  // past the end: the queue has run dry
    EXPECT_EQ(audio.QueuePlayed(q), 8820);
    // Fed again after running dry, it starts again by itself.
    audio.Queue(q, left.data(), 4410);
    EXPECT_GT(level(3000, 0), 2000.0);
    audio.CloseQueue(q);
    EXPECT_EQ(audio.QueuePlayed(q), -1);
    level(512, 0);  // the mixer's short fade-out of a stopped source
    EXPECT_LT(level(3000, 0), 50.0);
}

}  // namespace
}  // namespace zvtest
