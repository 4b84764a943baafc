// Battle sounds: splashes, explosions, hull hits, the shell whistle, ricochets and gun reports.
#include <algorithm>

#include "sounds_fx.h"

namespace media::audio {

// Sums one decaying sine per mode. Each starts at zero phase, so the sum begins at zero however
// many modes are struck together.
Mono Modes(const std::vector<Mode>& modes, double seconds) {
    Mono out(Samples(seconds), 0.0f);
    for (const Mode& m : modes) {
        // `fall` is the gain factor per sample, chosen so that `tau` seconds of them multiply to
        // 1/e. `tau` must be positive, or the partial would not die away.
        const double w = kTwoPi * m.hz / kRate, fall = std::exp(-1.0 / (m.tau * kRate));
        // Rotating phasor: cheap and exact enough for a few seconds.
        double c = std::cos(w), s = std::sin(w), re = 1.0, im = 0.0, amp = m.gain;
        // A partial is dropped once its level reaches 1e-5, which saves work on long buffers: a
        // gain of 0.3 with a tau of 0.035 s stops after about 0.36 s.
        for (std::size_t i = 0; i < out.size() && amp > 1e-5; ++i) {
            out[i] += static_cast<float>(im * amp);
            // The new real part waits in `nre` because the next line still needs the old one.
            const double nre = re * c - im * s;
            im = re * s + im * c;
            re = nre;
            amp *= fall;
        }
    }
    return out;
}

Mono Crackle(Rng& rng, double seconds, int count, double start, double tau, double loHz, double hiHz) {
    Mono out(Samples(seconds), 0.0f);
    for (int k = 0; k < count; ++k) {
        // Exponentially spread start times crowd the grains near `start`. For Unit up to 1 the
        // 0.98 keeps the logarithm finite and the latest grain within about 3.91 tau: 2.43 s in
        // Explosion.
        const double t = start - tau * std::log(1.0 - rng.Unit() * 0.98);
        const std::size_t at = Samples(t);
        // A skipped grain makes no further draws, so changing `seconds` can alter the random
        // values of the grains after it.
        if (at >= out.size()) continue;
        const double hz = rng.Range(loHz, hiHz), len = rng.Range(0.002, 0.007);
        const float gain = static_cast<float>(rng.Range(0.3, 1.0) * std::exp(-(t - start) / (tau * 2.0)));
        // A fresh filter for each grain keeps the ringing of one out of the next.
        Biquad bp;
        bp.BandPass(hz, 1.5);
        const std::size_t n = Samples(len);
        for (std::size_t i = 0; i < n && at + i < out.size(); ++i)
            out[at + i] += bp.Run(rng.Bipolar()) * gain * Decay(static_cast<double>(i) / kRate, len * 0.4) * 2.0f;
    }
    return out;
}

Mono Bubbles(Rng& rng, double seconds, int count, double from, double to, double loHz, double hiHz) {
    Mono out(Samples(seconds), 0.0f);
    for (int k = 0; k < count; ++k) {
        const double t = rng.Range(from, to), hz = rng.Range(loHz, hiHz), tau = rng.Range(0.006, 0.02);
        // Later bubbles are quieter, down to 0.3 of their drawn gain at `to`. `to` must differ
        // from `from`, since their difference is the divisor.
        const float gain = static_cast<float>(rng.Range(0.2, 1.0) * (1.0 - 0.7 * (t - from) / (to - from)));
        // Pitch climbs as the bubble fades: at the longest tau of 0.02 s it lasts 0.1 s and ends
        // 30% above its start.
        Mono b = Sweep(tau * 5, [&](double u) { return hz * (1.0 + 3.0 * u); },
                       [&](double u) { return AttackDecay(u, 0.001, tau); });
        MixInto(out, b, Samples(t), gain);
    }
    // Bubbles near the end may run past it, so the length is set back to what the caller asked
    // for.
    out.resize(Samples(seconds));
    return out;
}

// `size` stretches the length and the later water layers, while the first thump and burst keep
// their timing. At size 1 the dry sound lasts 2.2 s.
Mono Splash(std::uint64_t seed, double size) {
    Rng rng(seed);
    const double len = 2.2 * size;
    Mono out = Sweep(len, [](double t) { return 48.0 + 30.0 * std::exp(-t / 0.05); },
                     [](double t) { return 0.6f * AttackDecay(t, 0.004, 0.09); });
    MixInto(out, ShapedNoise(rng, len, 0, 0.8, [](double t) { return 700.0 + 5000.0 * std::exp(-t / 0.15); },
                             [](double t) { return 0.9f * AttackDecay(t, 0.006, 0.25); }),
            0);
    // The column of water rising and falling back.
    MixInto(out, ShapedNoise(rng, len, 1, 0.5, [](double t) { return 1400.0 - 500.0 * std::min(t, 1.0); },
                             [&](double t) { return 0.7f * AttackDecay(t, 0.25 * size, 0.55 * size); }),
            0);
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [](double) { return 2600.0; },
                             [&](double t) {
                                 // This layer is the water falling back. It waits until 0.45 s at
                                 // size 1, and the test for negative `u` keeps it silent before
                                 // that.
                                 const double u = t - 0.45 * size;
                                 return u < 0 ? 0.0f : 0.45f * AttackDecay(u, 0.3 * size, 0.45 * size);
                             }),
            0);
    MixInto(out, Bubbles(rng, len, static_cast<int>(120 * size), 0.15 * size, 1.9 * size, 700, 2600), 0, 0.12f);
    // Room comes first, then the DC filter, then the edge fades. Fading last means nothing
    // afterwards can lift the ends off zero again.
    out = WithRoom(out, 0.35, 0.5, 0.25f, 0.4);
    DcBlock(out);
    FadeEdges(out, 0.002, 0.08);
    return out;
}

Mono Explosion(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 4.0;
    // The base is a sine sinking from 60 Hz towards 30 Hz. The noise layers and crackle go on top
    // of it before saturation.
    Mono out = Sweep(len, [](double t) { return 30.0 + 30.0 * std::exp(-t / 0.5); },
                     [](double t) { return 1.0f * AttackDecay(t, 0.003, 0.55); });
    MixInto(out, ShapedNoise(rng, len, 0, 0.9, [](double t) { return 150.0 + 2500.0 * std::exp(-t / 0.25); },
                             [](double t) { return 1.3f * AttackDecay(t, 0.002, 0.7); }),
            0);
    // A slow rumble: it swells over about 0.1 s and then fades with a 1.3 s constant, so it
    // outlasts the blast above.
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [](double) { return 180.0; },
                             [](double t) { return static_cast<float>(1.6 * (1.0 - std::exp(-t / 0.1)) * std::exp(-t / 1.3)); }),
            0);
    MixInto(out, Crackle(rng, len, 260, 0.08, 0.6, 1500, 5000), 0, 0.35f);
    // Saturating the finished mix drives the layers together as one blast; doing it before the
    // room keeps the reverberation itself undistorted.
    Saturate(out, 1.5f);
    out = WithRoom(out, 0.6, 0.5, 0.3f, 0.8);
    // Fixes the result at 4.4 s whatever length the room returns; the closing fade then covers the
    // last 0.4 s.
    out.resize(Samples(len + 0.4));
    DcBlock(out);
    FadeEdges(out, 0.001, 0.4);
    return out;
}

// Built like Explosion but within 1 s, higher and without the slow rumble: the sine falls from 95
// Hz towards 50 Hz and 45 grains replace 260.
Mono SmallExplosion(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 1.0;
    Mono out = Sweep(len, [](double t) { return 50.0 + 45.0 * std::exp(-t / 0.08); },
                     [](double t) { return 0.8f * AttackDecay(t, 0.002, 0.12); });
    MixInto(out, ShapedNoise(rng, len, 0, 0.8, [](double t) { return 300.0 + 4000.0 * std::exp(-t / 0.1); },
                             [](double t) { return 1.0f * AttackDecay(t, 0.001, 0.15); }),
            0);
    MixInto(out, Crackle(rng, len, 45, 0.03, 0.2, 1800, 6000), 0, 0.3f);
    Saturate(out, 1.3f);
    out = WithRoom(out, 0.3, 0.5, 0.2f, 0.3);
    DcBlock(out);
    FadeEdges(out, 0.001, 0.15);
    return out;
}

Mono HullHit(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 1.5;
    static const double kRatio[] = {1.0, 1.58, 2.31, 2.97, 4.13, 5.38, 7.02};
    static const double kTau[] = {0.9, 0.6, 0.5, 0.35, 0.25, 0.18, 0.12};
    static const double kGain[] = {1.0, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25};
    std::vector<Mode> modes;
    // Uneven ratios make the plate sound like metal and not like a note. The seed shifts each
    // partial by up to 2%.
    for (int i = 0; i < 7; ++i) modes.push_back({190.0 * kRatio[i] * rng.Range(0.98, 1.02), kGain[i] * 0.3, kTau[i]});
    // A second, higher set borrows from the same tables at shifted places. The first lies near 885
    // Hz with a tau of 0.25 s, and the highest index used is 5, inside the seven entries.
    for (int i = 0; i < 4; ++i) modes.push_back({560.0 * kRatio[i + 1] * rng.Range(0.97, 1.03), 0.12, kTau[i + 2] * 0.5});
    Mono out = Modes(modes, len);
    MixInto(out, ShapedNoise(rng, len, 1, 0.8, [](double) { return 2500.0; },
                             [](double t) { return 1.4f * AttackDecay(t, 0.0005, 0.012); }),
            0);
    MixInto(out, Sweep(len, [](double t) { return 70.0 + 40.0 * std::exp(-t / 0.03); },
                       [](double t) { return 0.7f * AttackDecay(t, 0.001, 0.06); }),
            0);
    out = WithRoom(out, 0.4, 0.4, 0.25f, 0.3);
    DcBlock(out);
    FadeEdges(out, 0.0005, 0.2);
    return out;
}

Mono ShellWhistle(std::uint64_t seed) {
    // A shell glancing off and whistling away: a sharp strike, then a whine that drops in pitch and
    // fades as it flies off.
    Rng rng(seed);
    const double len = 1.6;
    // One pitch curve drives the whine, its octave and the band-passed hiss, so they glide
    // together. It falls from 2600 Hz towards 1150 Hz, wavering by 18 Hz seven times a second.
    auto hz = [](double t) { return 1150.0 + 1450.0 * std::exp(-t / 0.45) + 18.0 * std::sin(kTwoPi * 7.0 * t); };
    auto env = [](double t) { return AttackDecay(t - 0.01, 0.03, 0.42); };
    Mono out = Modes({{1830, 0.35, 0.035}, {2910, 0.25, 0.025}, {4170, 0.15, 0.018}}, len);
    MixInto(out, ShapedNoise(rng, len, 2, 0.7, [](double) { return 2000.0; },
                             [](double t) { return 0.7f * AttackDecay(t, 0.0004, 0.006); }),
            0);
    MixInto(out, Sweep(len, hz, [&](double t) { return 0.45f * env(t); }), 0);
    MixInto(out, Sweep(len, [&](double t) { return 2.0 * hz(t); }, [&](double t) { return 0.05f * env(t); }), 0);
    MixInto(out, ShapedNoise(rng, len, 1, 6.0, hz, [&](double t) { return 1.1f * env(t); }), 0);
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [](double) { return 900.0; }, [&](double t) { return 0.25f * env(t); }), 0);
    out = WithRoom(out, 0.3, 0.5, 0.15f, 0.25);
    DcBlock(out);
    FadeEdges(out, 0.0005, 0.1);
    return out;
}

// Same plan as ShellWhistle but shorter and higher: the whine falls from 3400 Hz towards 1500 Hz,
// with a faster flutter of 23 cycles a second.
Mono Ricochet(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 0.9;
    Mono out = Modes({{1210, 0.4, 0.03}, {1930, 0.3, 0.025}, {3150, 0.2, 0.02}}, len);
    auto hz = [](double t) { return 1500.0 + 1900.0 * std::exp(-t / 0.25) + 40.0 * std::sin(kTwoPi * 23.0 * t); };
    auto env = [](double t) { return AttackDecay(t - 0.015, 0.01, 0.3); };
    MixInto(out, Sweep(len, hz, [&](double t) { return 0.6f * env(t); }), 0);
    MixInto(out, ShapedNoise(rng, len, 1, 8.0, hz, [&](double t) { return 0.9f * env(t); }), 0);
    MixInto(out, ShapedNoise(rng, len, 2, 0.7, [](double) { return 2500.0; },
                             [](double t) { return 0.8f * AttackDecay(t, 0.0005, 0.008); }),
            0);
    out = WithRoom(out, 0.35, 0.4, 0.2f, 0.25);
    DcBlock(out);
    FadeEdges(out, 0.0005, 0.15);
    return out;
}

Mono Gun(std::uint64_t seed, int calibre) {
    Rng rng(seed);
    // The result indexes every table below, each with four entries, so a calibre of -1 plays as 0
    // and 7 as 3.
    const int c = std::clamp(calibre, 0, 3);
    // Each table holds one value per calibre, small to large. Bigger guns last longer and sound
    // lower, so a new calibre needs an entry in all of them and a wider clamp.
    static const double kLen[] = {0.8, 1.3, 2.0, 3.0};
    static const double kCrackTau[] = {0.018, 0.025, 0.035, 0.05};
    static const double kCrackHp[] = {1800, 1300, 900, 600};
    static const double kBodyFrom[] = {6000, 4000, 2500, 1500};
    static const double kBodyTo[] = {400, 250, 150, 90};
    static const double kBodyTau[] = {0.08, 0.15, 0.25, 0.4};
    static const double kBoomHz[] = {140, 95, 65, 45};
    static const double kBoomTau[] = {0.06, 0.12, 0.2, 0.35};
    static const double kBoomGain[] = {0.6, 0.8, 1.0, 1.1};
    static const double kTailHz[] = {600, 400, 250, 160};
    static const double kTailTau[] = {0.25, 0.5, 0.8, 1.3};
    static const double kTailGain[] = {0.25, 0.4, 0.55, 0.7};
    const double len = kLen[c];
    Mono out = ShapedNoise(rng, len, 2, 0.7, [&](double) { return kCrackHp[c]; },
                           [&](double t) { return 1.2f * AttackDecay(t, 0.0004, kCrackTau[c]); });
    // The cutoff closes faster than the layer fades, so the body dulls before it dies. For calibre
    // 0 it runs from 6000 Hz towards 400 Hz with a 48 ms constant.
    MixInto(out, ShapedNoise(rng, len, 0, 0.9,
                             [&](double t) { return kBodyTo[c] + (kBodyFrom[c] - kBodyTo[c]) * std::exp(-t / (kBodyTau[c] * 0.6)); },
                             [&](double t) { return 1.0f * AttackDecay(t, 0.001, kBodyTau[c]); }),
            0);
    // The boom starts at the table's pitch and sinks to 60% of it: 45 Hz becomes 27 Hz for calibre
    // 3.
    MixInto(out, Sweep(len, [&](double t) { return kBoomHz[c] * (0.6 + 0.4 * std::exp(-t / kBoomTau[c])); },
                       [&](double t) { return static_cast<float>(kBoomGain[c]) * AttackDecay(t, 0.002, kBoomTau[c]); }),
            0);
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [&](double) { return kTailHz[c]; },
                             [&](double t) {
                                 return static_cast<float>(kTailGain[c] * 2.0 * (1.0 - std::exp(-t / 0.05)) *
                                                           std::exp(-t / kTailTau[c]));
                             }),
            0);
    Saturate(out, 2.0f);
    // Room and closing fade grow with the gun: calibre 0 uses 0.3 and 0.4 here with a 0.15 s fade,
    // calibre 3 uses 0.69 and 1.0 with 0.45 s.
    out = WithRoom(out, 0.3 + 0.13 * c, 0.5, 0.25f, 0.4 + 0.2 * c);
    DcBlock(out);
    FadeEdges(out, 0.0003, 0.15 + 0.1 * c);
    return out;
}

Mono GunFar(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 1.2;
    Mono report = ShapedNoise(rng, len, 0, 0.8, [](double) { return 320.0; },
                              [](double t) { return 1.6f * AttackDecay(t, 0.012, 0.3); });
    MixInto(report, Sweep(len, [](double) { return 48.0; }, [](double t) { return 0.9f * AttackDecay(t, 0.01, 0.3); }), 0);
    // Echoes off the sea and distant shores, each duller than the last.
    Mono out = report;
    const double delays[] = {0.38, 0.85, 1.4};
    const float gains[] = {0.4f, 0.22f, 0.12f};
    for (int e = 0; e < 3; ++e) {
        // Each echo starts from the dry report and not from the echo before it, so one echo can be
        // retuned without changing the others.
        Mono echo = report;
        Biquad lp;
        // The cutoff steps down through 220, 170 and 120 Hz. More than five echoes would need
        // another formula, as the sixth would get -30 Hz.
        lp.LowPass(220.0 - 50.0 * e, 0.7);
        for (float& x : echo) x = lp.Run(x);
        MixInto(out, echo, Samples(delays[e]), gains[e]);
    }
    out = WithRoom(out, 0.8, 0.7, 0.3f, 0.6);
    DcBlock(out);
    FadeEdges(out, 0.005, 0.4);
    return out;
}

}  // namespace media::audio
