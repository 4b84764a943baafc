// Writing generated sounds and music through libsndfile.
#include "sounds_write.h"

#include <sndfile.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace media::audio {
namespace {

// The writers call this before touching the disk, so a refused sound creates no directory and
// leaves an existing file as it was.
bool CheckLevel(const std::string& relative, float peak, std::size_t frames) {
    if (frames == 0) {
        std::fprintf(stderr, "zvmedia: %s: no sound to write\n", relative.c_str());
        return false;
    }
    if (!(peak <= kMaxPeak)) {  // also catches NaN
        std::fprintf(stderr, "zvmedia: %s: peak %.3f would clip\n", relative.c_str(), static_cast<double>(peak));
        return false;
    }
    return true;
}

// Shared by the WAV and MP3 writers. Returns 0 on success and -1 after printing the reason. A
// negative `compression` means the format takes no such setting.
int WriteInterleaved(const std::filesystem::path& root, const std::string& relative, const std::vector<float>& data,
                     int channels, int rate, int format, double compression) {
    const std::filesystem::path file = root / relative;
    std::error_code ec;
    // With an error code passed in, a file system failure is reported through it rather than
    // thrown. A directory that already exists is not an error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "zvmedia: cannot make %s: %s\n", file.parent_path().c_str(), ec.message().c_str());
        return -1;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // Asked before opening, because opening for writing creates the file or empties the old one.
    if (!sf_format_check(&info)) {
        std::fprintf(stderr, "zvmedia: %s: this libsndfile cannot write the format\n", relative.c_str());
        return -1;
    }
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out) {
        // There is no handle after a failed open, so the null argument asks the library for its
        // general error.
        std::fprintf(stderr, "zvmedia: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
        return -1;
    }
    // These settings must reach the encoder before the first samples do.
    if (compression >= 0.0) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(out, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    }
    // The library counts frames, one sample per channel: 4410 floats in stereo make 2205 frames.
    const sf_count_t frames = static_cast<sf_count_t>(data.size() / channels);
    const sf_count_t wrote = sf_writef_float(out, data.data(), frames);
    // Closing writes out what is still buffered, so its result counts as well as the frame total.
    // It runs even after a short write, which frees the handle either way.
    const int closed = sf_close(out);
    if (wrote != frames || closed != 0) {
        std::fprintf(stderr, "zvmedia: cannot write %s completely\n", file.c_str());
        return -1;
    }
    return 0;
}

// Orders the samples left, right, left, right. Both sides must be equally long, which the callers
// check first.
std::vector<float> Interleave(const Stereo& sound) {
    std::vector<float> data(sound.size() * 2);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        data[2 * i] = sound.l[i];
        data[2 * i + 1] = sound.r[i];
    }
    return data;
}

}  // namespace

int WriteWav(const std::filesystem::path& root, const std::string& relative, const Mono& sound, int rate) {
    if (!CheckLevel(relative, Peak(sound), sound.size())) return -1;
    return WriteInterleaved(root, relative, sound, 1, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1.0);
}

int WriteWav(const std::filesystem::path& root, const std::string& relative, const Stereo& sound, int rate) {
    // The lengths are compared first, since size() looks only at the left side.
    if (sound.l.size() != sound.r.size() || !CheckLevel(relative, Peak(sound), sound.size())) return -1;
    return WriteInterleaved(root, relative, Interleave(sound), 2, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1.0);
}

int WriteMp3(const std::filesystem::path& root, const std::string& relative, const Stereo& sound, int rate) {
    if (sound.l.size() != sound.r.size() || !CheckLevel(relative, Peak(sound), sound.size())) return -1;
    // Level 0.5 gives about 160 kbit/s at 44.1 kHz stereo.
    return WriteInterleaved(root, relative, Interleave(sound), 2, rate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                            0.5);
}

// Runs the same format check as WriteInterleaved, for stereo at kRate, without creating a file, so
// a caller can find out in advance.
bool CanWriteMp3() {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    return sf_format_check(&info) != 0;
}

}  // namespace media::audio
