// The game's sound effects, each synthesised from a fixed seed: battle sounds and engine loops
// (mono, for positioning) and interface sounds (stereo), plus the shaping helpers they share.
#pragma once

#include <cstdint>
#include <vector>

#include "sounds_synth.h"

namespace media::audio {

// Filtered noise: cutoff(t) in Hz and env(t) as gain, t in seconds; the filter is re-tuned every
// 32 samples. Kind 0 low-pass, 1 band-pass, 2 high-pass.
template <typename Cut, typename Env>
Mono ShapedNoise(Rng& rng, double seconds, int kind, double q, Cut cutoff, Env env) {
    Mono out(Samples(seconds));
    Biquad f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            const double hz = cutoff(t);
            if (kind == 0) f.LowPass(hz, q);
            else if (kind == 1) f.BandPass(hz, q);
            else f.HighPass(hz, q);
        }
        out[i] = f.Run(rng.Bipolar()) * env(t);
    }
    return out;
}

// A sine whose frequency follows hz(t), with gain env(t).
template <typename Hz, typename Env>
Mono Sweep(double seconds, Hz hz, Env env) {
    Mono out(Samples(seconds));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(std::sin(phase)) * env(t);
        phase += kTwoPi * hz(t) / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
    return out;
}

// A struck resonant body: damped sine partials.
struct Mode {
    double hz, gain, tau;
};
Mono Modes(const std::vector<Mode>& modes, double seconds);

// Short crackle grains (band-passed noise blips) scattered from `start`, thinning out with `tau`.
Mono Crackle(Rng& rng, double seconds, int count, double start, double tau, double loHz, double hiHz);
// Rising bubble chirps between `from` and `to` seconds.
Mono Bubbles(Rng& rng, double seconds, int count, double from, double to, double loHz, double hiHz);

// Battle and ship sounds, mono at kRate, not yet normalised.
Mono Splash(std::uint64_t seed, double size);
Mono Explosion(std::uint64_t seed);
Mono SmallExplosion(std::uint64_t seed);
Mono HullHit(std::uint64_t seed);
Mono ShellWhistle(std::uint64_t seed);
Mono Ricochet(std::uint64_t seed);
Mono Gun(std::uint64_t seed, int calibre);  // 0 small .. 3 battleship
Mono GunFar(std::uint64_t seed);
Mono Torpedo(std::uint64_t seed);
Mono DepthCharge(std::uint64_t seed);
Mono Launch(std::uint64_t seed);
Mono Rocket(std::uint64_t seed);
Mono Anchor(std::uint64_t seed);
Mono Grind(std::uint64_t seed);
Mono Collide(std::uint64_t seed);
Mono AlarmBell(std::uint64_t seed);

// Seamless loops: the last sample leads straight into the first.
Mono DieselLoop(std::uint64_t seed);
Mono TurbineLoop(std::uint64_t seed);
Mono PropellerLoop(std::uint64_t seed);
Mono ElectricLoop(std::uint64_t seed);

// Interface sounds, stereo.
Stereo Click(std::uint64_t seed);
Stereo Confirm(std::uint64_t seed);
Stereo Refusal(std::uint64_t seed);
Stereo Removal(std::uint64_t seed);
Stereo Placing(std::uint64_t seed);
Stereo BattleCall(std::uint64_t seed);
Stereo Tally(std::uint64_t seed);

}  // namespace media::audio
