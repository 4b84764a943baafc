// The game's eight music tracks under "Media/BGM": seven MP3 files at 44.1 kHz stereo and the chip
// tune as a 22.05 kHz stereo WAV. Every track loops: its last sample leads into its first.
#include <cstdio>
#include <string>

#include "media.h"
#include "music_tracks.h"
#include "sounds_write.h"

namespace media {
namespace {

using audio::Stereo;

// Halves the sample rate of a loop: a steep low-pass run as if the loop repeated, then every other
// sample. The loop must have an even length.
Stereo HalfRate(const Stereo& in) {
    Stereo out(in.size() / 2);
    for (int side = 0; side < 2; ++side) {
        audio::Mono channel = side == 0 ? in.l : in.r;
        for (int pass = 0; pass < 3; ++pass) {
            audio::Biquad lp;
            lp.LowPass(9000.0, 0.707);
            audio::FilterCircular(channel, lp);
        }
        audio::Mono& half = side == 0 ? out.l : out.r;
        for (std::size_t i = 0; i < half.size(); ++i) half[i] = channel[2 * i];
    }
    return out;
}

}  // namespace

int GenerateMusic(const std::filesystem::path& mediaRoot) {
    if (!audio::CanWriteMp3()) {
        std::fprintf(stderr, "zvmedia: this libsndfile cannot write MP3 files; no music written\n");
        return -1;
    }
    struct Track {
        const char* file;
        Stereo (*compose)();
    };
    const Track tracks[] = {
        {"紅月～あかつき～.mp3", audio::TitleMarch},  {"荒野を歩む者.mp3", audio::HarborWaltz},
        {"繚乱炎武.mp3", audio::BattleDrive},          {"竜の嘶き.mp3", audio::BattleDragon},
        {"華志の舞.mp3", audio::BattleTension},        {"砂塵の城塞.mp3", audio::BattleFortress},
        {"創国の夜明け.mp3", audio::BattleDawn},
    };
    int failures = 0;
    for (const Track& t : tracks) {
        Stereo song = t.compose();
        const std::string file = std::string("BGM/") + t.file;
        if (song.size() == 0) {
            std::fprintf(stderr, "zvmedia: %s could not be composed\n", file.c_str());
            ++failures;
            continue;
        }
        // Headroom for the encoder, whose output can peak a little above its input.
        audio::NormalizePeak(song, -2.0);
        if (audio::WriteMp3(mediaRoot, file, song) != 0) ++failures;
    }
    Stereo chip = audio::ChipTune();
    if (chip.size() == 0 || chip.size() % 2 != 0) {
        std::fprintf(stderr, "zvmedia: BGM/1987.wav could not be composed\n");
        ++failures;
    } else {
        Stereo half = HalfRate(chip);
        audio::NormalizePeak(half, -1.0);
        if (audio::WriteWav(mediaRoot, "BGM/1987.wav", half, audio::kRate / 2) != 0) ++failures;
    }
    return failures == 0 ? 0 : -1;
}

}  // namespace media
