// The generated opening movie: there, of the promised length, decodable to its end with its sound,
// showing a moving picture rather than a still or a black screen, and played by the kit by the game's
// own path.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/movie_decoder.h"
#include "support/script.h"

namespace {

std::filesystem::path GameFolder() {
#ifdef ZV_GAME_DIR
    return ZV_GAME_DIR;
#else
    // Without the compiled-in path the folder is found from the running binary: /x/build/tests/t
    // gives /x/build/game.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
#endif
}

std::filesystem::path OpeningFile() { return GameFolder() / "Media" / "Mov" / zvtest::U8(u8"ゼルヴァ_開幕.ogv"); }

// Averages the three low bytes of each pixel, so the result runs from 0 (black) to 255 (white); an
// empty picture counts as 0.
double MeanBrightness(const std::vector<std::uint32_t>& rgb) {
    double sum = 0;
    for (std::uint32_t p : rgb) sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    return rgb.empty() ? 0 : sum / (3.0 * rgb.size());
}

// The share of pixels that differ clearly between two pictures.
double Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // An empty picture gives 0, so a frame that was never captured fails the check for movement.
    if (a.size() != b.size() || a.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The sum of the two differences runs from 0 to 510. Differences of 12 and 12 do not count
        // as a change, 12 and 13 do.
        const int d = std::abs(int(a[i] & 255) - int(b[i] & 255)) + std::abs(int((a[i] >> 8) & 255) - int((b[i] >> 8) & 255));
        n += d > 24;
    }
    return double(n) / a.size();
}

TEST(GeneratedMovie, TheOpeningIsHalfAMinuteToAMinuteOfMovingPicturesWithSound) {
    std::ifstream in(OpeningFile(), std::ios::binary);
    ASSERT_TRUE(in) << "build the media target";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    kit::MovieDecoder movie;
    ASSERT_TRUE(movie.Open(bytes));
    EXPECT_GE(movie.Width(), 320);
    EXPECT_EQ(movie.Width() * 3, movie.Height() * 4);  // the screen's proportions: no bars
    ASSERT_TRUE(movie.HasSound());

    std::vector<std::uint32_t> rgb, second, middle;
    std::vector<std::int16_t> sound;
    // Whole division is close enough for choosing sample frames: 30000/1001 gives 29, so the
    // pictures are taken at frames 58 and 435.
    const long long fps = movie.FpsNumerator() / movie.FpsDenominator();
    while (movie.NextFrame(rgb, false)) {
        const long long n = movie.FramesDecoded();
        if (n == 2 * fps) movie.CurrentFrame(second);
        if (n == 15 * fps) movie.CurrentFrame(middle);
        // The same vector is passed each time, because the length check below needs the samples of
        // the whole track in it.
        movie.TakeSound(sound);
    }
    // Sound still held back after the last picture has to be flushed and taken once more, or the
    // track would measure short.
    movie.DrainSound();
    movie.TakeSound(sound);
    const double seconds = movie.FrameTimeMs(movie.FramesDecoded()) / 1000.0;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    // Two samples make one moment of stereo sound: 2,880,000 samples at 48000 a second last 30
    // seconds.
    const double soundSeconds = sound.size() / 2.0 / movie.SoundRate();
    EXPECT_NEAR(soundSeconds, seconds, 1.0);
    std::int16_t peak = 0;
    for (std::int16_t s : sound) peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
    EXPECT_GT(peak, 3000) << "the sound track is silent";

    // Dawn, not night: the pictures are lit, and the camera moves.
    EXPECT_GT(MeanBrightness(second), 60.0);
    EXPECT_GT(MeanBrightness(middle), 60.0);
    EXPECT_GT(Changed(second, middle), 0.3);
}

TEST(GeneratedMovie, TheKitPlaysTheOpeningByItsGamePathAndAClickSkipsIt) {
    ASSERT_TRUE(std::filesystem::exists(OpeningFile())) << "build the media target";
    const std::filesystem::path old = std::filesystem::current_path();
    // The game's path is relative, so it resolves only from the game folder. The working directory
    // belongs to the whole process and is put back at the end.
    std::filesystem::current_path(GameFolder());
    const std::filesystem::path script = std::filesystem::temp_directory_path() / "zv_opening_click.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the kit reads it.
    std::ofstream(script) << "120 button left down\n121 button left up\n";
    {
        std::unique_ptr<kit::Kit> k = kit::MakeKit(kit::Backends::Headless);
        ASSERT_TRUE(k->UseInputScript(script.string()));
        ASSERT_EQ(k->Init(kit::StartOptions{}), 0);
        EXPECT_EQ(k->PlayMovie("Media\\Mov\\ゼルヴァ_開幕.ogv"), kit::kMovieSkipped);
        // The click comes at frame 120: fewer frames would mean the movie ended without it, more
        // than 125 that it reacted late.
        EXPECT_GE(k->FrameCount(), 120u);
        EXPECT_LE(k->FrameCount(), 125u);
    }
    std::filesystem::remove(script);
    std::filesystem::current_path(old);
}

}  // namespace
