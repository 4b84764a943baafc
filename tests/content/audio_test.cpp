// The generated sounds and music in the built game folder: the game's kit finds every file it names,
// and each file has the shape its use asks for: battle sounds mono for positioning, nothing clipped,
// one-shot sounds starting and ending in silence, loops whose end runs into their start.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

std::filesystem::path GameFolder() {
#ifdef ZV_GAME_DIR
    return ZV_GAME_DIR;
#else
    // The test runs from <build>/tests; the game folder is <build>/game.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
#endif
}

constexpr float kNoClip = 0.944f;  // -0.5 dBFS

// A decoded file: interleaved samples from -1 to 1.
struct Pcm {
    int channels = 0, rate = 0, format = 0;
    std::vector<float> samples;
    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
    float At(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

::testing::AssertionResult Decode(const std::filesystem::path& file, Pcm& pcm) {
    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    if (!in) return ::testing::AssertionFailure() << "cannot decode " << file << ": " << sf_strerror(nullptr);
    pcm.channels = info.channels;
    pcm.rate = info.samplerate;
    pcm.format = info.format;
    pcm.samples.assign(static_cast<std::size_t>(info.frames) * info.channels, 0.0f);
    const sf_count_t got = sf_readf_float(in, pcm.samples.data(), info.frames);
    sf_close(in);
    if (got != info.frames || info.frames <= 0)
        return ::testing::AssertionFailure() << file << ": read " << got << " of " << info.frames << " frames";
    return ::testing::AssertionSuccess();
}

float Peak(const Pcm& pcm) {
    float peak = 0.0f;
    for (float x : pcm.samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Loudness of `seconds` from `from`, over all channels.
double Rms(const Pcm& pcm, double from, double seconds) {
    const std::size_t first = std::min(pcm.Frames(), static_cast<std::size_t>(from * pcm.rate));
    const std::size_t last = std::min(pcm.Frames(), first + static_cast<std::size_t>(seconds * pcm.rate));
    double sum = 0.0;
    for (std::size_t f = first; f < last; ++f)
        for (int c = 0; c < pcm.channels; ++c) sum += static_cast<double>(pcm.At(f, c)) * pcm.At(f, c);
    const std::size_t n = (last - first) * pcm.channels;
    return n == 0 ? 0.0 : std::sqrt(sum / n);
}

double Db(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

// Played as a loop, the file must run on from its last frame into its first as it runs anywhere
// inside: a jump there stands out in the second difference (x[i] - 2 x[i-1] + x[i-2], which keeps
// clicks and damps tones), so the two second differences across the seam must stay within 1.5
// times the 99th percentile of the inner ones, on every channel.
::testing::AssertionResult LoopsSeamlessly(const Pcm& pcm) {
    const std::size_t n = pcm.Frames();
    if (n < 16) return ::testing::AssertionFailure() << "too short for a loop";
    for (int c = 0; c < pcm.channels; ++c) {
        auto x = [&](std::size_t i) { return pcm.At(i % n, c); };
        auto bend = [&](std::size_t i) { return std::fabs(x(i + 2 * n) - 2.0f * x(i + 2 * n - 1) + x(i + 2 * n - 2)); };
        std::vector<float> inner;
        inner.reserve(n);
        for (std::size_t i = 2; i < n; ++i) inner.push_back(bend(i));
        std::nth_element(inner.begin(), inner.begin() + inner.size() * 99 / 100, inner.end());
        const float typical = inner[inner.size() * 99 / 100];
        const float seam = std::max(bend(0), bend(1));
        if (seam > 1.5f * typical)
            return ::testing::AssertionFailure() << "channel " << c << ": the loop bends by " << seam
                                                 << " at its seam where it bends at most about " << typical;
    }
    return ::testing::AssertionSuccess();
}

enum class Use { Positional, Interface, Loop };

struct Effect {
    const char* file;
    Use use;
};

// Every effect the game and its default tables name.
const Effect kEffects[] = {
    {"ws1.wav", Use::Positional},         {"exp1.wav", Use::Positional},       {"exp2.wav", Use::Positional},
    {"HitShip1.wav", Use::Positional},    {"SE_Han.wav", Use::Positional},     {"Gun_S.wav", Use::Positional},
    {"Gun_M.wav", Use::Positional},       {"Gun_L.wav", Use::Positional},      {"Gun_XL.wav", Use::Positional},
    {"GunFar.wav", Use::Positional},      {"Torpedo1.wav", Use::Positional},   {"DepthCharge1.wav", Use::Positional},
    {"Launch1.wav", Use::Positional},     {"Rocket1.wav", Use::Positional},    {"Ricochet1.wav", Use::Positional},
    {"Anchor1.wav", Use::Positional},     {"Grind1.wav", Use::Positional},     {"Collide1.wav", Use::Positional},
    {"Alarm1.wav", Use::Positional},      {"Engine1.wav", Use::Loop},          {"Engine2.wav", Use::Loop},
    {"Propeller1.wav", Use::Loop},        {"SubMotor1.wav", Use::Loop},        {"PI1.wav", Use::Interface},
    {"Error1.wav", Use::Interface},       {"Crs1.wav", Use::Interface},        {"Del1.wav", Use::Interface},
    {"Set1.wav", Use::Interface},         {"B_SE.wav", Use::Interface},        {"C_SE.wav", Use::Interface},
};

void PrintTo(const Effect& e, std::ostream* os) { *os << e.file; }

class EffectFile : public ::testing::TestWithParam<Effect> {};

TEST_P(EffectFile, Is16BitPcmAtCdRateUnclippedAndShapedForItsUse) {
    const Effect& e = GetParam();
    Pcm pcm;
    ASSERT_TRUE(Decode(GameFolder() / "Media" / "SE" / e.file, pcm)) << "build the media target";
    EXPECT_EQ(pcm.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(pcm.rate, 44100);
    // Only mono sounds can be placed in the world.
    if (e.use == Use::Interface) EXPECT_TRUE(pcm.channels == 1 || pcm.channels == 2) << pcm.channels;
    else EXPECT_EQ(pcm.channels, 1);
    EXPECT_GT(pcm.Seconds(), 0.03);
    EXPECT_LT(pcm.Seconds(), 6.0);
    const float peak = Peak(pcm);
    EXPECT_LT(peak, kNoClip);
    EXPECT_GT(peak, 0.25f) << "hardly audible";
    if (e.use == Use::Loop) {
        EXPECT_TRUE(LoopsSeamlessly(pcm));
        // A loop holds its level: no fade at either end.
        const double whole = Db(Rms(pcm, 0.0, pcm.Seconds()));
        EXPECT_NEAR(Db(Rms(pcm, 0.0, 0.1)), whole, 6.0);
        EXPECT_NEAR(Db(Rms(pcm, pcm.Seconds() - 0.1, 0.1)), whole, 6.0);
    } else {
        // A one-shot starts from silence and dies away to it: no click at either end.
        for (int c = 0; c < pcm.channels; ++c) {
            EXPECT_LT(std::fabs(pcm.At(0, c)), 0.01f);
            EXPECT_LT(std::fabs(pcm.At(pcm.Frames() - 1, c)), 0.01f);
        }
        EXPECT_LT(Db(Rms(pcm, pcm.Seconds() - 0.02, 0.02)), Db(Rms(pcm, 0.0, pcm.Seconds())) - 20.0);
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedMedia, EffectFile, ::testing::ValuesIn(kEffects));

struct Track {
    const char8_t* file;  // UTF-8, as on disk
    bool mp3;
};

const Track kTracks[] = {
    {u8"紅月～あかつき～.mp3", true}, {u8"荒野を歩む者.mp3", true}, {u8"繚乱炎武.mp3", true},
    {u8"竜の嘶き.mp3", true},         {u8"華志の舞.mp3", true},     {u8"砂塵の城塞.mp3", true},
    {u8"創国の夜明け.mp3", true},     {u8"1987.wav", false},
};

void PrintTo(const Track& t, std::ostream* os) { *os << zvtest::U8(t.file); }

class MusicTrack : public ::testing::TestWithParam<Track> {};

TEST_P(MusicTrack, IsAStereoLoopOfOverAMinuteWithoutClipFadeOrSeam) {
    const Track& t = GetParam();
    Pcm pcm;
    ASSERT_TRUE(Decode(GameFolder() / "Media" / "BGM" / zvtest::U8(t.file), pcm)) << "build the media target";
    if (t.mp3) {
        EXPECT_EQ(pcm.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
        EXPECT_EQ(pcm.format & SF_FORMAT_SUBMASK, SF_FORMAT_MPEG_LAYER_III);
        EXPECT_EQ(pcm.rate, 44100);
    } else {
        EXPECT_EQ(pcm.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_TRUE(pcm.rate == 22050 || pcm.rate == 44100) << pcm.rate;
    }
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_GE(pcm.Seconds(), 60.0);
    EXPECT_LE(pcm.Seconds(), 120.0);
    EXPECT_LT(Peak(pcm), kNoClip);
    const double whole = Db(Rms(pcm, 0.0, pcm.Seconds()));
    EXPECT_GT(whole, -30.0) << "too quiet";
    // The end leads back into the start: no fade-out, no fade-in, no jump at the seam.
    EXPECT_GT(Db(Rms(pcm, pcm.Seconds() - 2.0, 2.0)), whole - 10.0);
    EXPECT_GT(Db(Rms(pcm, 0.0, 2.0)), whole - 12.0);
    EXPECT_TRUE(LoopsSeamlessly(pcm));
}

INSTANTIATE_TEST_SUITE_P(GeneratedMedia, MusicTrack, ::testing::ValuesIn(kTracks));

// The game names its sounds by CP932 game paths; the kit must find every one of them on disk.
TEST(GeneratedAudio, TheKitLoadsEverySoundAndTrackByTheGamesOwnPath) {
    const std::filesystem::path old = std::filesystem::current_path();
    ASSERT_TRUE(std::filesystem::is_directory(GameFolder() / "Media" / "SE")) << "build the media target";
    std::filesystem::current_path(GameFolder());
    {
        std::unique_ptr<kit::Kit> k = kit::MakeKit(kit::Backends::Headless);
        k->Init(kit::StartOptions{});
        for (const Effect& e : kEffects) {
            const std::string path = std::string("Media\\SE\\") + e.file;
            const int sound = k->LoadSound(path, e.use != Use::Interface);
            EXPECT_NE(sound, kit::kInvalid) << path;
            k->DeleteSound(sound);
        }
        const char* const music[] = {"Media\\BGM\\紅月～あかつき～.mp3", "Media\\BGM\\荒野を歩む者.mp3",
                                     "Media\\BGM\\繚乱炎武.mp3",         "Media\\BGM\\竜の嘶き.mp3",
                                     "Media\\BGM\\華志の舞.mp3",         "Media\\BGM\\砂塵の城塞.mp3",
                                     "Media\\BGM\\創国の夜明け.mp3",     "Media\\BGM\\1987.wav"};
        for (const char* path : music) {
            const int track = k->LoadSound(path, false, true);
            EXPECT_NE(track, kit::kInvalid) << util::Cp932ToUtf8(path);
            k->DeleteSound(track);
        }
    }
    std::filesystem::current_path(old);
}

}  // namespace
