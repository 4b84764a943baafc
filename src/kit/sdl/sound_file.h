// Sound files for the SDL kit: libsndfile decoding to 16-bit PCM, whole or a piece at a time for
// streamed music, with the downmix to mono that positioned sounds need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace kit {

class SoundFile {
public:
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { Close(); }

    // Opens a file; `mono` downmixes every frame to one channel. False (with a message) when unreadable.
    bool Open(const std::string& diskPath, bool mono);
    void Close();

    int Channels() const { return outChannels_; }  // 1 or 2 after downmixing
    int Rate() const { return rate_; }
    std::int64_t Frames() const { return frames_; }

    // Reads up to `maxFrames` frames into `out` (replacing it). Returns the frames read; 0 at the end.
    std::size_t Read(std::vector<std::int16_t>& out, std::size_t maxFrames);
    bool Rewind();
    bool Seek(std::int64_t frame);

private:
    SNDFILE* file_ = nullptr;
    int fileChannels_ = 0, outChannels_ = 0, rate_ = 0;
    std::int64_t frames_ = 0;
    std::vector<std::int16_t> scratch_;
};

// Decodes a whole file. False when unreadable or longer than `maxFrames`.
bool DecodeWhole(const std::string& diskPath, bool mono, std::vector<std::int16_t>& pcm, int& channels,
                 int& rate, std::int64_t maxFrames);

}  // namespace kit
