// Sound synthesis building blocks for the generated effects and music: oscillators, seeded noise,
// envelopes, filters, a small room reverb and buffer helpers. Everything is deterministic.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media::audio {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono l, r;
    Stereo() = default;
    explicit Stereo(std::size_t n) : l(n, 0.0f), r(n, 0.0f) {}
    std::size_t size() const { return l.size(); }
};

inline std::size_t Samples(double seconds, int rate = kRate) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(seconds * rate + 0.5);
}
inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline float DbGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// xorshift64*: the same numbers on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
        if (state_ == 0) state_ = 1;
    }
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    float Bipolar() { return static_cast<float>(Unit() * 2.0 - 1.0); }                        // [-1, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t state_;
};

// A band-limited oscillator (polyBLEP edges) with its own phase, for saw, square and pulse waves.
class Osc {
public:
    float Sine(double hz) { return static_cast<float>(std::sin(kTwoPi * Step(hz))); }
    float Saw(double hz);
    float Pulse(double hz, double width);
    float Triangle(double hz);
    void Reset(double phase = 0.0) { phase_ = phase; }

private:
    double Step(double hz);  // returns the phase before advancing
    double phase_ = 0.0, inc_ = 0.0;
    float triState_ = 0.0f;
};

// A biquad (RBJ cookbook) in direct form I; coefficients can change between samples.
class Biquad {
public:
    void LowPass(double hz, double q, int rate = kRate);
    void HighPass(double hz, double q, int rate = kRate);
    void BandPass(double hz, double q, int rate = kRate);  // unit gain at the centre
    float Run(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    void Clear() { x1_ = x2_ = y1_ = y2_ = 0.0f; }

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole smoothing low-pass.
class OnePole {
public:
    void LowPass(double hz, int rate = kRate) { a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / rate)); }
    float Run(float x) { return y_ += a_ * (x - y_); }

private:
    float a_ = 1.0f, y_ = 0.0f;
};

// Envelopes, t in seconds.
inline float Decay(double t, double tau) { return t < 0 ? 0.0f : static_cast<float>(std::exp(-t / tau)); }
// Linear attack to 1, then exponential decay.
inline float AttackDecay(double t, double attack, double tau) {
    if (t < 0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return Decay(t - attack, tau);
}
// Attack, decay to sustain, hold until `gate`, exponential release.
float Adsr(double t, double attack, double decay, double sustain, double gate, double release);

// A stereo room: parallel damped combs and series all-passes per side (tuned apart for width).
class Reverb {
public:
    // size 0..1 (room length), damping 0..1 (how dull the tail is).
    Reverb(double size, double damping, int rate = kRate);
    // Adds the reverberated `in` to out (wet gain applied).
    void Process(const float* in, float* outL, float* outR, std::size_t n, float wet);

private:
    struct Comb {
        std::vector<float> line;
        std::size_t pos = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> line;
        std::size_t pos = 0;
    };
    Comb combs_[2][6];
    AllPass passes_[2][3];
    float feedback_, damp_;
};

// Buffer helpers.
void MixInto(Mono& dst, const Mono& src, std::size_t at, float gain = 1.0f);
void FadeEdges(Mono& buf, double fadeIn, double fadeOut, int rate = kRate);
float Peak(const Mono& buf);
float Peak(const Stereo& buf);
void Scale(Mono& buf, float gain);
void Scale(Stereo& buf, float gain);
// Scales so the highest sample sits at `peakDb` dBFS (silence stays silent).
void NormalizePeak(Mono& buf, double peakDb);
void NormalizePeak(Stereo& buf, double peakDb);
// Gentle tanh saturation with unity slope at zero.
void Saturate(Mono& buf, float drive);
// Removes a DC offset with a high-pass at `hz`.
void DcBlock(Mono& buf, double hz = 20.0);
// The sound with a room around it, mono or spread to stereo: the dry sound fades out over its last
// fifth (at most 0.3 s) and the room's tail of `tail` seconds is added.
Mono WithRoom(const Mono& dry, double size, double damping, float wet, double tail);
Stereo WithRoomStereo(const Mono& dry, double size, double damping, float wet, double tail);
// Filters `buf` as if it repeated forever (the filter runs one lap to settle first), so a loop
// stays seamless after filtering. `filter` is any object with float Run(float).
template <typename F>
void FilterCircular(Mono& buf, F& filter) {
    for (float x : buf) filter.Run(x);
    for (float& x : buf) x = filter.Run(x);
}

}  // namespace media::audio
