// Fuzz target: arbitrary bytes as a movie file through the Ogg, Theora and Vorbis reading of the
// kit's movie decoder, and checks what comes out against the bounds the decoder promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/movie_decoder.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_movie: %s\n", what);
        std::abort();
    }
}

constexpr int kMaxFrames = 120;  // enough to reach past the key pictures of any seed

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::MovieDecoder movie;
    if (!movie.Open(std::vector<std::uint8_t>(data, data + size))) return 0;
    Check(movie.Width() > 0 && movie.Width() <= kit::MovieDecoder::kMaxPictureWidth, "picture width");
    Check(movie.Height() > 0 && movie.Height() <= kit::MovieDecoder::kMaxPictureHeight, "picture height");
    Check(movie.FpsNumerator() >= movie.FpsDenominator() && movie.FpsDenominator() > 0, "frame rate");
    Check(!movie.HasSound() || (movie.SoundRate() >= kit::MovieDecoder::kMinSoundRate &&
                                movie.SoundRate() <= kit::MovieDecoder::kMaxSoundRate),
          "sound rate");
    std::vector<std::uint32_t> rgb;
    std::vector<std::int16_t> sound;
    double last = -1.0;
    for (int i = 0; i < kMaxFrames; ++i) {
        // Every other picture is only decoded, as a player that falls behind does.
        const bool convert = i % 2 == 0;
        if (!movie.NextFrame(rgb, convert)) break;
        if (!convert) movie.CurrentFrame(rgb);
        Check(rgb.size() == static_cast<std::size_t>(movie.Width()) * movie.Height(), "picture size");
        for (std::uint32_t p : rgb) Check(p <= 0xffffffu, "pixel beyond RGB");
        const double t = movie.FrameTimeMs(movie.FramesDecoded());
        Check(t > last, "picture times go back");
        last = t;
        movie.ReadSoundAhead(4096);
        movie.TakeSound(sound);
        Check(sound.size() % 2 == 0, "sound not in stereo pairs");
        Check(sound.size() <= static_cast<std::size_t>(kit::MovieDecoder::kMaxPendingSoundSeconds) *
                                   kit::MovieDecoder::kMaxSoundRate * 2 * (i + 1),
              "more sound than bounded");
        sound.clear();
    }
    movie.DrainSound();
    movie.TakeSound(sound);
    return 0;
}
