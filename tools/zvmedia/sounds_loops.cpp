// Engine loops: diesel, steam turbine, aircraft propeller and electric motor. Every part repeats a
// whole number of times in the loop and every filter runs as if the loop went on forever, so the
// last sample leads straight into the first.
#include <algorithm>

#include "sounds_fx.h"

namespace media::audio {
namespace {

// Adds `sound` at `at`, wrapping what runs past the end back to the start.
void AddWrapped(Mono& loop, const Mono& sound, std::size_t at, float gain) {
    for (std::size_t i = 0; i < sound.size(); ++i) loop[(at + i) % loop.size()] += sound[i] * gain;
}

// A sine that fits the loop exactly: its frequency is rounded to whole cycles in the loop.
void AddTone(Mono& loop, double hz, float gain, double phase, int amCycles = 0, double amDepth = 0.0) {
    const double n = static_cast<double>(loop.size());
    const double cycles = std::max(1.0, std::round(hz * n / kRate));
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const double u = static_cast<double>(i) / n;
        const double am = 1.0 + amDepth * std::sin(kTwoPi * amCycles * u);
        loop[i] += static_cast<float>(gain * am * std::sin(kTwoPi * cycles * u + phase));
    }
}

// Noise filtered as an endless loop.
Mono LoopNoise(Rng& rng, std::size_t n, int kind, double hz, double q) {
    Mono noise(n);
    for (float& x : noise) x = rng.Bipolar();
    Biquad f;
    if (kind == 0) f.LowPass(hz, q);
    else if (kind == 1) f.BandPass(hz, q);
    else f.HighPass(hz, q);
    FilterCircular(noise, f);
    return noise;
}

// A slow swell that fits the loop.
void Swell(Mono& loop, int cycles, double depth) {
    const double n = static_cast<double>(loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] *= static_cast<float>(1.0 + depth * std::sin(kTwoPi * cycles * static_cast<double>(i) / n));
}

void Finish(Mono& loop, double lowPassHz) {
    Biquad lp, hp;
    lp.LowPass(lowPassHz, 0.707);
    hp.HighPass(25.0, 0.707);
    FilterCircular(loop, lp);
    FilterCircular(loop, hp);
}

}  // namespace

Mono DieselLoop(std::uint64_t seed) {
    Rng rng(seed);
    Mono loop(Samples(2.0), 0.0f);
    const int pulses = 50;  // 25 firings a second
    static const float kAccent[] = {1.0f, 0.72f, 0.9f, 0.68f};
    for (int p = 0; p < pulses; ++p) {
        const std::size_t at = loop.size() * p / pulses;
        Mono bang = Modes({{62.0 * rng.Range(0.97, 1.03), 0.6, 0.035}, {124, 0.3, 0.025}, {410, 0.1, 0.01}}, 0.3);
        MixInto(bang, ShapedNoise(rng, 0.1, 1, 1.0, [](double) { return 350.0; },
                                  [](double t) { return 0.8f * AttackDecay(t, 0.001, 0.02); }),
                0);
        AddWrapped(loop, bang, at, kAccent[p % 4] * static_cast<float>(rng.Range(0.85, 1.0)));
        // Valve gear ticking between the firings.
        Mono tick = ShapedNoise(rng, 0.03, 2, 0.7, [](double) { return 3000.0; },
                                [](double t) { return 0.25f * AttackDecay(t, 0.0003, 0.003); });
        AddWrapped(loop, tick, at + loop.size() / pulses / 2, static_cast<float>(rng.Range(0.5, 1.0)));
    }
    Mono rumble = LoopNoise(rng, loop.size(), 0, 120.0, 0.7);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += rumble[i] * 2.5f;
    Finish(loop, 3500.0);
    return loop;
}

Mono TurbineLoop(std::uint64_t seed) {
    Rng rng(seed);
    Mono loop(Samples(2.0), 0.0f);
    AddTone(loop, 120, 0.35f, 0.0);
    AddTone(loop, 240, 0.2f, 1.0);
    AddTone(loop, 360, 0.1f, 2.0);
    AddTone(loop, 1210, 0.12f, 0.5, 3, 0.3);  // the blades' whine
    AddTone(loop, 2420, 0.04f, 1.5, 3, 0.3);
    Mono steam = LoopNoise(rng, loop.size(), 1, 3000.0, 0.6);
    Mono rumble = LoopNoise(rng, loop.size(), 0, 150.0, 0.7);
    Swell(rumble, 1, 0.3);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += steam[i] * 0.5f + rumble[i] * 3.0f;
    Finish(loop, 6000.0);
    return loop;
}

Mono PropellerLoop(std::uint64_t seed) {
    Rng rng(seed);
    Mono loop(Samples(1.5), 0.0f);
    for (int h = 1; h <= 40; ++h)  // the blades' buzz at 80 Hz, rich in harmonics
        AddTone(loop, 80.0 * h, static_cast<float>(0.3 / std::pow(h, 0.9)), rng.Range(0, kTwoPi));
    for (int h = 1; h <= 12; h += 2)  // the engine firing at half that
        AddTone(loop, 40.0 * h, static_cast<float>(0.08 / h), rng.Range(0, kTwoPi));
    Swell(loop, 1, 0.15);
    Mono air = LoopNoise(rng, loop.size(), 0, 1200.0, 0.7);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += air[i] * 0.6f;
    Finish(loop, 2500.0);
    return loop;
}

Mono ElectricLoop(std::uint64_t seed) {
    Rng rng(seed);
    Mono loop(Samples(2.0), 0.0f);
    AddTone(loop, 100, 0.3f, 0.0);
    AddTone(loop, 200, 0.2f, 0.7);
    AddTone(loop, 300, 0.08f, 1.3);
    AddTone(loop, 1600, 0.07f, 0.0);
    AddTone(loop, 1601, 0.05f, 0.4);  // beats against the one above once a second
    AddTone(loop, 3200, 0.02f, 0.9);
    Mono water = LoopNoise(rng, loop.size(), 0, 400.0, 0.7);
    Swell(water, 1, 0.4);
    for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += water[i] * 1.2f;
    Finish(loop, 5000.0);
    return loop;
}

}  // namespace media::audio
