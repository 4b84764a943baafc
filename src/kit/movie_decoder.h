// Reads an Ogg file holding a Theora picture stream and, optionally, a Vorbis sound stream: the
// pictures one by one as 0x00RRGGBB pixels, the sound as 16-bit stereo. Every byte of the file is
// untrusted: sizes, rates and packets are bounded and checked, and anything wrong ends the stream
// (Open fails, or NextFrame returns false) instead of crashing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class MovieDecoder {
public:
    // Bounds on what a file may ask for.
    static constexpr int kMaxPictureWidth = 1920;
    static constexpr int kMaxPictureHeight = 1200;
    static constexpr int kMaxFrameSide = 2048;          // the coded frame, padded to whole blocks
    static constexpr int kMaxFramesPerSecond = 120;
    static constexpr int kMaxSoundRate = 192000;
    static constexpr int kMinSoundRate = 4000;
    static constexpr int kMaxSoundChannels = 8;
    static constexpr std::size_t kMaxFileBytes = 512u << 20;
    static constexpr int kMaxPendingSoundSeconds = 20;  // decoded sound not yet taken, beyond this is dropped
    static constexpr int kMaxBadPackets = 64;           // picture packets in a row that would not decode

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Takes the whole file. True when a Theora stream with sound or without was found and its
    // headers are sane; the first picture is not decoded yet.
    bool Open(std::vector<std::uint8_t> bytes);

    int Width() const { return width_; }    // the visible picture
    int Height() const { return height_; }
    int FpsNumerator() const { return fpsNum_; }
    int FpsDenominator() const { return fpsDen_; }
    // When picture `index` (0 the first) is due, in milliseconds from the start.
    double FrameTimeMs(long long index) const;
    bool HasSound() const { return soundRate_ > 0; }
    int SoundRate() const { return soundRate_; }  // 0 without sound

    // Decodes the next picture into `rgb` (Width() x Height(), top row first) unless `convert` is
    // false (a picture that will not be shown still has to be decoded). False at the end of the
    // picture stream or when it broke off.
    bool NextFrame(std::vector<std::uint32_t>& rgb, bool convert = true);
    bool Ended() const { return pictureEnded_; }
    // The last decoded picture again (left alone before the first one).
    void CurrentFrame(std::vector<std::uint32_t>& rgb) const;
    long long FramesDecoded() const { return frames_; }
    // Moves the stereo sound decoded so far (left, right, ...) to the end of `out`. Returns the
    // number of sample frames moved.
    int TakeSound(std::vector<std::int16_t>& out);
    // Reads on (keeping the pictures for NextFrame) until `frames` sample frames of sound wait to be
    // taken, or the file ends.
    void ReadSoundAhead(std::size_t frames);
    // Reads on until the end of the file, decoding only the sound. For callers that want all of it.
    void DrainSound();

private:
    struct State;
    bool ReadPage();
    bool FeedPage();
    void DecodeSoundPackets();
    void ToRgb(std::vector<std::uint32_t>& rgb) const;

    std::unique_ptr<State> s_;
    std::vector<std::uint8_t> bytes_;
    std::size_t read_ = 0;
    int width_ = 0, height_ = 0;
    int fpsNum_ = 0, fpsDen_ = 1;
    int soundRate_ = 0;
    long long frames_ = 0;
    bool pictureEnded_ = false;
    std::vector<std::int16_t> sound_;  // stereo, not yet taken
};

}  // namespace kit
