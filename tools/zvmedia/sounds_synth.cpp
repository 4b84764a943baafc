// Sound synthesis building blocks.
#include "sounds_synth.h"

#include <algorithm>

namespace media::audio {
namespace {

// The polyBLEP correction around a wave's jump at phase 0.
double Blep(double t, double dt) {
    // A phase that does not move has no edge to smooth, and dividing by dt would fail.
    if (dt <= 0.0) return 0.0;
    // Just after the jump the correction runs from -1 up to 0, and just before it from 0 up to 1.
    // With dt = 0.01, a phase of 0.005 gives -0.25 and 0.995 gives 0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

// Also stores the increment that Blep needs, so Saw and Pulse must call this before they correct
// their edges. The clamp holds the pitch to half the sample rate, and a negative pitch stops the
// phase.
double Osc::Step(double hz) {
    inc_ = std::clamp(hz / kRate, 0.0, 0.5);
    const double p = phase_;
    phase_ += inc_;
    if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    return p;
}

float Osc::Saw(double hz) {
    const double p = Step(hz);
    // At phase 0 the bare wave is -1 and Blep is -1, so the output is 0, the middle of the fall
    // from 1 to -1.
    return static_cast<float>(2.0 * p - 1.0 - Blep(p, inc_));
}

float Osc::Pulse(double hz, double width) {
    const double p = Step(hz);
    width = std::clamp(width, 0.02, 0.98);
    double v = p < width ? 1.0 : -1.0;
    v += Blep(p, inc_);
    // The phase measured from the falling edge, so the same correction serves there with its sign
    // reversed. With width 0.3, a phase of 0.1 becomes 0.8 and a phase of 0.3 wraps to 0.
    double q = p + 1.0 - width;
    q -= std::floor(q);
    v -= Blep(q, inc_);
    return static_cast<float>(v);
}

float Osc::Triangle(double hz) {
    const double p = Step(hz);
    // Runs from 1 at phase 0 to -1 at 0.5 and back. Only the slope breaks, not the value, so no
    // Blep is applied.
    return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
}

// Dividing by a0 lets Run leave that term out. The filter's past samples are kept, so a running
// filter can be retuned without restarting.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(a1 / a0);
    a2_ = static_cast<float>(a2 / a0);
}

void Biquad::LowPass(double hz, double q, int rate) {
    // Keeps the angle w below half a turn, so alpha stays positive for any positive q. At 44100 Hz
    // the upper limit is 19845 Hz.
    hz = std::clamp(hz, 10.0, rate * 0.45);
    const double w = kTwoPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double hz, double q, int rate) {
    hz = std::clamp(hz, 10.0, rate * 0.45);
    const double w = kTwoPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    // The three input coefficients add up to zero, so a constant input dies away to nothing, which
    // DcBlock relies on.
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q, int rate) {
    hz = std::clamp(hz, 10.0, rate * 0.45);
    const double w = kTwoPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Adsr(double t, double attack, double decay, double sustain, double gate, double release) {
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < 0) return 0.0f;
    if (t < gate) return static_cast<float>(held(t));
    // The release starts from the level reached at the gate, even in mid-attack: with attack 0.1
    // and gate 0.05 it falls from 0.5, without a jump. It never quite reaches zero, so the caller
    // has to end the note.
    return static_cast<float>(held(gate) * std::exp(-(t - gate) / release));
}

Reverb::Reverb(double size, double damping, int rate) {
    static const int kCombs[6] = {1116, 1188, 1277, 1356, 1422, 1491};
    static const int kPasses[3] = {556, 441, 341};
    // For size 0.5 at 44100 Hz the factor is 0.925, so the first comb holds 1033 samples. The
    // extra sample keeps a line from being empty, and the 23 added for the second side sets the
    // two tails apart.
    const double stretch = (0.55 + 0.75 * size) * rate / 44100.0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 6; ++i)
            combs_[side][i].line.assign(static_cast<std::size_t>((kCombs[i] + 23 * side) * stretch) + 1, 0.0f);
        for (int i = 0; i < 3; ++i)
            passes_[side][i].line.assign(static_cast<std::size_t>((kPasses[i] + 23 * side) * rate / 44100.0) + 1, 0.0f);
    }
    // Stays between 0.70 and 0.97. At 1 or above the combs would never die away.
    feedback_ = static_cast<float>(0.70 + 0.27 * std::clamp(size, 0.0, 1.0));
    damp_ = static_cast<float>(0.05 + 0.6 * std::clamp(damping, 0.0, 1.0));
}

void Reverb::Process(const float* in, float* outL, float* outR, std::size_t n, float wet) {
    float* outs[2] = {outL, outR};
    for (std::size_t k = 0; k < n; ++k) {
        const float x = in[k] * 0.05f;
        for (int side = 0; side < 2; ++side) {
            float acc = 0.0f;
            for (Comb& c : combs_[side]) {
                const float y = c.line[c.pos];
                // Low-passes the signal on each trip round the comb, so high tones fade sooner
                // than low ones.
                c.store = y * (1.0f - damp_) + c.store * damp_;
                c.line[c.pos] = x + c.store * feedback_;
                if (++c.pos == c.line.size()) c.pos = 0;
                acc += y;
            }
            for (AllPass& a : passes_[side]) {
                const float b = a.line[a.pos];
                a.line[a.pos] = acc + b * 0.5f;
                if (++a.pos == a.line.size()) a.pos = 0;
                acc = b - acc;
            }
            // Adds to the output, so the caller must fill it first. A null side is skipped, but
            // its lines still advance.
            if (outs[side]) outs[side][k] += acc * wet;
        }
    }
}

void MixInto(Mono& dst, const Mono& src, std::size_t at, float gain) {
    // Grows the target with silence to fit. Even an empty source lengthens it if `at` lies past
    // the end.
    if (at + src.size() > dst.size()) dst.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void FadeEdges(Mono& buf, double fadeIn, double fadeOut, int rate) {
    const std::size_t n = buf.size();
    const std::size_t in = std::min(n, Samples(fadeIn, rate)), out = std::min(n, Samples(fadeOut, rate));
    // A zero fade skips the loop, so nothing is divided by zero. In a short buffer the two fades
    // may overlap and multiply.
    for (std::size_t i = 0; i < in; ++i) buf[i] *= static_cast<float>(i) / in;
    for (std::size_t i = 0; i < out; ++i) buf[n - 1 - i] *= static_cast<float>(i) / out;
}

float Peak(const Mono& buf) {
    float p = 0.0f;
    for (float x : buf) p = std::max(p, std::fabs(x));
    return p;
}

float Peak(const Stereo& buf) { return std::max(Peak(buf.l), Peak(buf.r)); }

void Scale(Mono& buf, float gain) {
    for (float& x : buf) x *= gain;
}

void Scale(Stereo& buf, float gain) {
    Scale(buf.l, gain);
    Scale(buf.r, gain);
}

void NormalizePeak(Mono& buf, double peakDb) {
    const float p = Peak(buf);
    if (p > 0.0f) Scale(buf, DbGain(peakDb) / p);
}

void NormalizePeak(Stereo& buf, double peakDb) {
    const float p = Peak(buf);
    // One factor from the louder side serves both, which keeps the balance between left and right.
    if (p > 0.0f) Scale(buf, DbGain(peakDb) / p);
}

void Saturate(Mono& buf, float drive) {
    if (drive <= 0.0f) return;
    for (float& x : buf) x = std::tanh(x * drive) / drive;
}

void DcBlock(Mono& buf, double hz) {
    // The filter starts from rest, so an offset at the very start passes through at first and dies
    // away afterwards.
    Biquad hp;
    hp.HighPass(hz, 0.707);
    for (float& x : buf) x = hp.Run(x);
}

Mono WithRoom(const Mono& dry, double size, double damping, float wet, double tail) {
    Stereo s = WithRoomStereo(dry, size, damping, wet, tail);
    Mono out(s.size());
    // The dry sound is the same on both sides, so averaging leaves its level unchanged and blends
    // only the two tails.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (s.l[i] + s.r[i]);
    return out;
}

Stereo WithRoomStereo(const Mono& dry, double size, double damping, float wet, double tail) {
    // The dry sound dies away smoothly before the room's tail takes over.
    Mono in = dry;
    // A 1 s sound fades over its last 0.2 s; from 1.5 s upwards the fade stays at 0.3 s.
    FadeEdges(in, 0.0, std::min(0.3, 0.2 * static_cast<double>(dry.size()) / kRate));
    const std::size_t drySize = in.size();
    // The added silence gives the reverb time to ring on after the dry sound has ended.
    in.resize(drySize + Samples(tail), 0.0f);
    Stereo out(in.size());
    for (std::size_t i = 0; i < drySize; ++i) out.l[i] = out.r[i] = in[i];
    Reverb room(size, damping);
    room.Process(in.data(), out.l.data(), out.r.data(), in.size(), wet);
    return out;
}

}  // namespace media::audio
