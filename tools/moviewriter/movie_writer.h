// Writes Ogg files with a Theora picture stream and, optionally, a Vorbis sound stream: the media
// generator's opening movie and the small movies the tests make. Output depends only on the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace movie {

struct WriterOptions {
    int width = 0, height = 0;    // the picture; the coded frame is padded to whole 16-pixel blocks
    int fpsNumerator = 24, fpsDenominator = 1;
    int quality = 32;             // Theora quality, 0..63
    int keyframeEvery = 64;       // at most this many pictures between key pictures
    int soundRate = 0;            // stereo sample frames a second; 0 writes no sound stream
    float soundQuality = 0.1f;    // Vorbis quality, -0.1..1
};

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates the file and writes the stream headers. False (see Error) when it cannot.
    bool Open(const std::string& path, const WriterOptions& options);
    // One picture of width x height 0x00RRGGBB values, top row first.
    bool AddFrame(const std::uint32_t* rgb);
    // Stereo 16-bit sound (left, right, ...), laid under the pictures from the start in order.
    bool AddSound(const std::int16_t* stereo, int frames);
    // Writes what is held back and the end of both streams, and closes the file.
    bool Close();
    const std::string& Error() const { return error_; }

private:
    struct State;
    bool Submit(const std::vector<std::uint32_t>& rgb, bool last);
    void FeedSound(long long upTo, bool end);
    bool WritePages(bool flush);
    bool Fail(const std::string& why);

    std::unique_ptr<State> s_;
    WriterOptions options_;
    std::FILE* file_ = nullptr;
    std::vector<std::uint32_t> held_;  // the picture not yet encoded (the last one carries the end mark)
    bool holding_ = false;
    long long submitted_ = 0;          // pictures encoded
    std::vector<std::int16_t> sound_;  // stereo sound not yet encoded
    long long soundFed_ = 0;           // sample frames encoded
    std::string error_;
};

}  // namespace movie
