// Sound files for the SDL kit: libsndfile decoding and downmixing.
#include "kit/sdl/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace kit {

// Can be called again on the same object, since it closes the earlier file first. After a failure
// the object is closed, and Read and Seek then do nothing.
bool SoundFile::Open(const std::string& diskPath, bool mono) {
    Close();
    SF_INFO info{};
    file_ = sf_open(diskPath.c_str(), SFM_READ, &info);
    if (!file_) {
        // There is no handle after a failed open, so the null argument asks libsndfile for the
        // error of the last open.
        std::fprintf(stderr, "kit: cannot read sound %s: %s\n", diskPath.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The limit of 64 channels also bounds the downmix in Read: 64 * 32768 is about two million,
    // well within an int.
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1000 || info.samplerate > 384000 ||
        info.frames <= 0) {
        std::fprintf(stderr, "kit: sound %s has an unusable format\n", diskPath.c_str());
        Close();
        return false;
    }
    // Float files are scaled to the full 16-bit range rather than clipped.
    sf_command(file_, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    fileChannels_ = info.channels;
    // Two channels stay stereo unless positioned; anything wider becomes mono.
    outChannels_ = (mono || info.channels != 2) ? 1 : 2;
    rate_ = info.samplerate;
    frames_ = info.frames;
    return true;
}

// May be called repeatedly; scratch_ keeps its memory for the next file.
void SoundFile::Close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    fileChannels_ = outChannels_ = rate_ = 0;
    frames_ = 0;
}

std::size_t SoundFile::Read(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    out.clear();
    if (!file_ || maxFrames == 0) return 0;
    scratch_.resize(maxFrames * static_cast<std::size_t>(fileChannels_));
    sf_count_t got = sf_readf_short(file_, scratch_.data(), static_cast<sf_count_t>(maxFrames));
    // The end of the file and a read error look the same to the caller: 0 frames and an empty
    // `out`.
    if (got <= 0) return 0;
    const std::size_t frames = static_cast<std::size_t>(got);
    if (outChannels_ == fileChannels_) {
        out.assign(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(frames * fileChannels_));
        return frames;
    }
    // Averages the interleaved channels of each frame: 100, 200, 300, 400 sum to 1000 and give
    // 250.
    out.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < fileChannels_; ++c) sum += scratch_[f * fileChannels_ + c];
        out[f] = static_cast<std::int16_t>(sum / fileChannels_);
    }
    return frames;
}

bool SoundFile::Rewind() { return Seek(0); }

// Positions outside the file are clamped; seeking to frames_ itself is allowed and makes the next
// Read return 0.
bool SoundFile::Seek(std::int64_t frame) {
    if (!file_) return false;
    frame = std::clamp<std::int64_t>(frame, 0, frames_);
    return sf_seek(file_, frame, SEEK_SET) >= 0;
}

bool DecodeWhole(const std::string& diskPath, bool mono, std::vector<std::int16_t>& pcm, int& channels,
                 int& rate, std::int64_t maxFrames) {
    SoundFile file;
    if (!file.Open(diskPath, mono)) return false;
    // Uses the length from the file's header, so an overlong file is refused before anything is
    // decoded or any output is changed.
    if (file.Frames() > maxFrames) {
        std::fprintf(stderr, "kit: sound %s is too long to load whole\n", diskPath.c_str());
        return false;
    }
    channels = file.Channels();
    rate = file.Rate();
    pcm.clear();
    pcm.reserve(static_cast<std::size_t>(file.Frames()) * channels);
    std::vector<std::int16_t> piece;
    while (file.Read(piece, 65536) > 0) pcm.insert(pcm.end(), piece.begin(), piece.end());
    // A header may promise frames that do not decode. By now channels and rate are already set, so
    // callers must go by the return value.
    if (pcm.empty()) {
        std::fprintf(stderr, "kit: sound %s holds no samples\n", diskPath.c_str());
        return false;
    }
    return true;
}

}  // namespace kit
