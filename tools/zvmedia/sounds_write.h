// Writing generated sounds and music: 16-bit PCM WAV and MP3 through libsndfile, with a guard
// against clipped output.
#pragma once

#include <filesystem>
#include <string>

#include "sounds_synth.h"

namespace media::audio {

// The highest sample a written file may hold: -0.5 dBFS.
constexpr float kMaxPeak = 0.944f;

// Each writes root / relative (relative uses '/' and UTF-8; folders are made) and returns 0, or -1
// after saying on stderr what went wrong. A buffer louder than kMaxPeak or holding no sample is
// refused rather than written clipped.
int WriteWav(const std::filesystem::path& root, const std::string& relative, const Mono& sound, int rate = kRate);
int WriteWav(const std::filesystem::path& root, const std::string& relative, const Stereo& sound, int rate = kRate);
// Stereo MP3 (MPEG layer III, constant bit rate near 160 kbit/s).
int WriteMp3(const std::filesystem::path& root, const std::string& relative, const Stereo& sound, int rate = kRate);
// Whether this libsndfile can write MP3 at all.
bool CanWriteMp3();

}  // namespace media::audio
