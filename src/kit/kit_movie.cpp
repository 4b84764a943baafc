// Movie playback: the pictures go into one image drawn letterboxed on the screen each flip, the
// sound into a raw sound queue of the backend. The kit's clock leads; the sound is fed a little
// ahead of it and cut when it falls behind, so that it stays with the pictures.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/movie_decoder.h"
#include "util/path.h"

namespace kit {
namespace {

constexpr int kSoundLeadMs = 250;

// The whole file, or nothing when it cannot be read or is larger than any movie may be.
bool ReadWhole(const std::string& diskPath, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(diskPath.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && static_cast<unsigned long>(size) <= MovieDecoder::kMaxFileBytes &&
         std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// Sound decoded but not yet queued, taken from the front.
struct PendingSound {
    std::vector<std::int16_t> samples;  // stereo
    std::size_t head = 0;               // in samples
    long long Frames() const { return static_cast<long long>((samples.size() - head) / 2); }
    const std::int16_t* Front() const { return samples.data() + head; }
    void Drop(long long frames) {
        head += static_cast<std::size_t>(std::min(frames, Frames())) * 2;
        if (head > samples.size() / 2) {
            samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    }
};

}  // namespace

int Kit::PlayMovie(std::string_view path) {
    if (!initialised_ || !util::FileExists(path)) return kMovieUnplayable;
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(util::DiskPath(path), bytes)) return kMovieUnplayable;
    MovieDecoder movie;
    if (!movie.Open(std::move(bytes))) return kMovieUnplayable;
    std::vector<std::uint32_t> rgb;
    if (!movie.NextFrame(rgb)) return kMovieUnplayable;

    const int w = movie.Width(), h = movie.Height();
    const int image = backend_->MakeImage(w, h, false);
    if (image == kInvalid) return kMovieUnplayable;
    backend_->WriteImagePixels(image, rgb.data(), w, h);

    // Fitted to the screen with the movie's proportions; black bars fill the rest.
    const double scale = std::min(double(kScreenWidth) / w, double(kScreenHeight) / h);
    const int shownW = std::max(1, static_cast<int>(w * scale + 0.5));
    const int shownH = std::max(1, static_cast<int>(h * scale + 0.5));
    const int left = (kScreenWidth - shownW) / 2, top = (kScreenHeight - shownH) / 2;

    const int rate = movie.SoundRate();
    const int queue = movie.HasSound() ? backend_->OpenSoundQueue(rate) : kInvalid;
    PendingSound pending;
    long long soundSent = 0;  // sample frames queued or dropped

    // Only a press that comes during the movie skips it: a button or key still held from the
    // screen before does not. Presses are counted, so a quick click between two frames counts too.
    auto skipPresses = [this] {
        return std::uint64_t(buttonPresses_) + keyPresses_[key::ESCAPE] + keyPresses_[key::RETURN] +
               keyPresses_[key::NUMPADENTER];
    };
    const std::uint64_t pressesBefore = skipPresses();

    const int start = NowMs();
    long long shown = 0;  // the picture in the image
    int result = kMovieEnded;
    for (;;) {
        ProcessMessages();
        if (closeRequested_) {
            result = kMovieClosed;
            break;
        }
        if (skipPresses() != pressesBefore) {
            result = kMovieSkipped;
            break;
        }

        const int clock = NowMs() - start;
        if (queue != kInvalid) {
            const long long due = static_cast<long long>(clock) * rate / 1000;
            const long long wanted = static_cast<long long>(clock + kSoundLeadMs) * rate / 1000;
            movie.ReadSoundAhead(static_cast<std::size_t>(std::max(0LL, wanted - soundSent)));
            movie.TakeSound(pending.samples);
            if (soundSent < due) {  // late (a slow start, a stall): what should already have been heard goes
                const long long dropped = std::min(due - soundSent, pending.Frames());
                pending.Drop(dropped);
                soundSent += dropped;
            }
            // A device that plays slower than the clock must not pile sound up ahead of the pictures.
            const long long heard = backend_->SoundQueuePlayed(queue);
            const long long lead = static_cast<long long>(kSoundLeadMs) * rate / 1000;
            const bool backedUp = heard >= 0 && soundSent - heard > 2 * lead;
            const long long send = backedUp ? 0 : std::min(wanted - soundSent, pending.Frames());
            if (send > 0) {
                backend_->QueueSound(queue, pending.Front(), static_cast<int>(send));
                pending.Drop(send);
                soundSent += send;
            }
        }

        bool advanced = false;
        while (!movie.Ended() && movie.FrameTimeMs(shown + 1) <= clock) {
            if (!movie.NextFrame(rgb, false)) break;
            ++shown;
            advanced = true;
        }
        if (advanced) {
            movie.CurrentFrame(rgb);
            backend_->WriteImagePixels(image, rgb.data(), w, h);
        }
        if (movie.Ended() && clock >= movie.FrameTimeMs(shown + 1)) break;

        SetDrawTarget(kScreen);
        SetBlend(Blend::None, 255);
        SetBright(255, 255, 255);
        Clear();
        DrawStretched(left, top, left + shownW, top + shownH, image, false);
        Flip();
    }
    if (queue != kInvalid) backend_->CloseSoundQueue(queue);
    backend_->DeleteImage(image);
    return result;
}

}  // namespace kit
