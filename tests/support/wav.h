// Writes small PCM WAV files for tests that need real sound files.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace zvtest {

// A mono 16-bit 22050 Hz tone of the given length, as WAV bytes.
inline std::string MakeWav(double seconds, int channels = 1) {
    const int rate = 22050;
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = frames * channels * 2;
    std::string out;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 255); };
    auto u16 = [&](std::uint16_t v) { out += static_cast<char>(v & 255); out += static_cast<char>(v >> 8); };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(s));
    }
    return out;
}

}  // namespace zvtest
