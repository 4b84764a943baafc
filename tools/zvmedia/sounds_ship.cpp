// Ship sounds: torpedo and depth charge, catapult and rocket launches, the anchor, hulls grinding and
// bumping, and the general-quarters bell.
#include <algorithm>

#include "sounds_fx.h"

namespace media::audio {

// Builds up layers in one buffer, then sets the length, removes the offset and fades the edges.
// The fades come last because FadeEdges brings the first and last samples to zero, and a filter
// run after it could move them off zero again.
Mono Torpedo(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 2.4;
    Mono out = Sweep(len, [](double t) { return 80.0 + 120.0 * std::exp(-t / 0.02); },
                     [](double t) { return 0.7f * AttackDecay(t, 0.001, 0.03); });
    MixInto(out, ShapedNoise(rng, len, 1, 1.0, [](double) { return 800.0; },
                             [](double t) { return 1.2f * AttackDecay(t, 0.001, 0.04); }),
            0);
    // Compressed air hissing out of the tube.
    MixInto(out, ShapedNoise(rng, len, 2, 0.7, [](double t) { return 2500.0 + 1500.0 * std::exp(-t / 0.2); },
                             [](double t) { return 0.45f * AttackDecay(t, 0.01, 0.25); }),
            0);
    // The splash gets its own seed, not rng, so it takes no draws from the sequence that the noise
    // and bubbles use.
    MixInto(out, Splash(seed + 1, 0.7), Samples(0.3), 0.8f);
    MixInto(out, Bubbles(rng, len, 45, 0.6, 2.0, 300, 900), 0, 0.1f);
    // MixInto lengthens the buffer when a layer runs past its end and never shortens it, so the
    // length is settled here at 2.6 s (114660 samples) before the closing fade is placed.
    out.resize(Samples(len + 0.2));
    DcBlock(out);
    FadeEdges(out, 0.001, 0.3);
    return out;
}

Mono DepthCharge(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 3.6;
    Mono out = Splash(seed + 1, 0.4);
    Scale(out, 0.55f);
    MixInto(out, Sweep(0.08, [](double t) { return 250.0 + 450.0 * t / 0.08; },
                       [](double t) { return 0.25f * AttackDecay(t, 0.002, 0.025); }),
            Samples(0.05));
    // Far below: a muffled thump, then the water heaving up.
    const std::size_t at = Samples(1.2);
    // This layer and the two after it start at 1.2 s and last len - 1.2 s, so they end with the
    // sound. To move the thump, change the offset and all three lengths together.
    MixInto(out, Sweep(len - 1.2, [](double t) { return 38.0 + 10.0 * std::exp(-t / 0.2); },
                       [](double t) { return 1.0f * AttackDecay(t, 0.02, 0.35); }),
            at);
    MixInto(out, ShapedNoise(rng, len - 1.2, 0, 0.8, [](double t) { return 90.0 + 160.0 * std::exp(-t / 0.3); },
                             [](double t) { return 1.4f * AttackDecay(t, 0.02, 0.5); }),
            at);
    // The upheaval is silent for 0.3 s after the thump, then takes 0.25 s to rise, so it peaks at
    // 1.2 + 0.3 + 0.25 = 1.75 s into the sound.
    MixInto(out, ShapedNoise(rng, len - 1.2, 0, 0.7, [](double) { return 1200.0; },
                             [](double t) { return t < 0.3 ? 0.0f : 0.4f * AttackDecay(t - 0.3, 0.25, 0.6); }),
            at);
    MixInto(out, Bubbles(rng, len, 70, 0.3, 3.3, 250, 700), 0, 0.08f);  // the charge sinking, then the upheaval
    out.resize(Samples(len));
    // Rounds off the peaks where layers pile up: the result stays within 1 / 1.2, about 0.83, so a
    // sum of 2.0 comes out near 0.82. Bending an uneven wave can shift its mean, which is why
    // DcBlock follows.
    Saturate(out, 1.2f);
    DcBlock(out);
    FadeEdges(out, 0.001, 0.4);
    return out;
}

// The hiss strengthens from 0.2 to 1.0 over 0.9 s, and Decay starts from 1 at that same moment, so
// the envelope has no jump where the shuttle stops. The 0.9 appears in both curves and must change
// in all places together.
Mono Launch(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 1.9;
    // The catapult's shuttle hisses along, then slams into its stop.
    Mono out = ShapedNoise(rng, len, 1, 1.5, [](double t) { return 400.0 + 2100.0 * std::min(t / 0.9, 1.0); },
                           [](double t) { return t < 0.9 ? static_cast<float>(0.2 + 0.8 * t / 0.9) : Decay(t - 0.9, 0.05); });
    // Mixed in at 0.92 s, just after the hiss peaks at 0.9 s, so the clang has to move with the
    // ramp.
    MixInto(out, Modes({{150, 0.5, 0.12}, {240, 0.35, 0.1}, {390, 0.25, 0.07}, {1210, 0.1, 0.03}}, 0.8), Samples(0.92));
    // The aircraft's engine roaring past.
    Osc saw;
    Biquad lp;
    lp.LowPass(700.0, 0.8);
    Mono engine(Samples(len));
    for (std::size_t i = 0; i < engine.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Half a sine over the whole length: silent at the start, full at 0.95 s and back to
        // nothing at 1.9 s, so the engine needs no fades of its own.
        const float env = static_cast<float>(std::sin(kPi * std::min(t / len, 1.0)));
        // The oscillator keeps its phase between calls, so the pitch can climb from 95 Hz to about
        // 133 Hz sample by sample without clicks.
        engine[i] = lp.Run(saw.Saw(95.0 + 20.0 * t) + 0.3f * rng.Bipolar()) * env * 0.35f;
    }
    MixInto(out, engine, 0);
    // WithRoom returns a longer buffer, here by 0.3 s, so the closing fade must come afterwards to
    // act on the end of the room's tail.
    out = WithRoom(out, 0.4, 0.5, 0.2f, 0.3);
    DcBlock(out);
    FadeEdges(out, 0.005, 0.25);
    return out;
}

Mono Rocket(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 2.2;
    Mono out = ShapedNoise(rng, len, 2, 0.7, [](double) { return 1500.0; },
                           [](double t) { return 1.0f * AttackDecay(t, 0.0005, 0.02); });
    // The motor's roar, dropping in pitch as it flies off.
    MixInto(out, ShapedNoise(rng, len, 1, 0.9, [](double t) { return 700.0 + 1100.0 * std::exp(-t / 0.8); },
                             [](double t) { return 1.2f * AttackDecay(t, 0.05, 0.8); }),
            0);
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [](double) { return 300.0; },
                             [](double t) { return 0.8f * AttackDecay(t, 0.03, 0.5); }),
            0);
    MixInto(out, Crackle(rng, len, 220, 0.05, 0.7, 1500, 4500), 0, 0.25f);
    out = WithRoom(out, 0.45, 0.5, 0.2f, 0.3);
    DcBlock(out);
    // The fade-in is as short as the opening burst's 0.5 ms attack; a longer one would blunt the
    // blast.
    FadeEdges(out, 0.0005, 0.35);
    return out;
}

Mono Anchor(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 3.3, runOut = 2.1;
    Mono out(Samples(len), 0.0f);
    // The chain runs out faster and faster: one clink per link.
    for (double t = 0.0; t < runOut;) {
        // One factor shifts all four partials of a link, so links differ in pitch but keep the
        // same ratios between partials.
        const double k = rng.Range(0.85, 1.15);
        // Braced lists are evaluated from left to right, so the random decay times are drawn in a
        // fixed order. Reordering the rows changes the sound made from a given seed.
        Mono link = Modes({{2100 * k, 0.5, rng.Range(0.015, 0.04)},
                           {3300 * k, 0.35, rng.Range(0.012, 0.03)},
                           {4700 * k, 0.25, rng.Range(0.01, 0.02)},
                           {900 * k, 0.2, 0.02}},
                          0.15);
        MixInto(out, link, Samples(t), static_cast<float>(rng.Range(0.3, 0.6)));
        // The gap shrinks from 90 ms at the start towards 35 ms at runOut, each varied by up to 20
        // %. Halfway, at 1.05 s, it is 62.5 ms before variation. It stays positive while t is
        // below runOut, so the loop ends.
        t += (0.09 - 0.055 * t / runOut) * rng.Range(0.8, 1.2);
    }
    // The rattle fades out in a straight line over the last 0.1 s of the run: at 2.05 s the factor
    // is 0.5.
    MixInto(out, ShapedNoise(rng, runOut, 1, 0.7, [](double) { return 1500.0; },
                             [&](double t) { return 0.2f * std::min(1.0f, static_cast<float>((runOut - t) / 0.1)); }),
            0);
    out.resize(Samples(len));
    MixInto(out, Splash(seed + 1, 0.8), Samples(runOut - 0.05), 0.9f);
    // Cuts off whatever the splash added past 3.3 s. This has to precede WithRoom, which fades the
    // end of the dry sound it is given.
    out.resize(Samples(len));
    out = WithRoom(out, 0.4, 0.5, 0.2f, 0.3);
    DcBlock(out);
    FadeEdges(out, 0.001, 0.3);
    return out;
}

Mono Grind(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 2.5;
    // Shared by all three layers so that they swell and die together: up over 0.15 s, level until
    // 1.8 s, then decaying to about 0.37 at 2.0 s.
    auto env = [](double t) {
        const double in = std::min(t / 0.15, 1.0);
        return static_cast<float>(t < 1.8 ? in : std::exp(-(t - 1.8) / 0.2));
    };
    Mono out = ShapedNoise(rng, len, 0, 0.8, [](double) { return 220.0; }, [&](double t) { return 1.2f * env(t); });
    // The scrape wanders in pitch and judders in strength.
    double centre = 900.0, drift = 0.0;
    Biquad bp, jitterLp;
    jitterLp.LowPass(14.0, 0.7);
    Mono scrape(Samples(len));
    for (std::size_t i = 0; i < scrape.size(); ++i) {
        // Retunes every 32 samples, about 0.7 ms. It also runs at sample 0, so the band-pass is
        // set before its first use. The drift is a damped random walk added to the centre, and the
        // clamp keeps the pitch between 500 and 1600 Hz.
        if (i % 32 == 0) {
            drift = 0.995 * drift + rng.Bipolar() * 6.0;
            centre = std::clamp(centre + drift, 500.0, 1600.0);
            bp.BandPass(centre, 4.0);
        }
        // Noise filtered down to 14 Hz is very weak, hence the factor of 12. The 0.3 added below
        // keeps the scrape audible when the judder passes through zero.
        const float judder = std::fabs(jitterLp.Run(rng.Bipolar())) * 12.0f;
        scrape[i] = bp.Run(rng.Bipolar()) * (0.3f + judder) * env(static_cast<double>(i) / kRate);
    }
    MixInto(out, scrape, 0, 0.9f);
    // Plates creaking under the strain.
    Osc saw;
    Biquad lp;
    lp.LowPass(900.0, 2.0);
    Mono creak(Samples(len));
    for (std::size_t i = 0; i < creak.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float trem = static_cast<float>(0.5 + 0.5 * std::sin(kTwoPi * 9.0 * t));
        creak[i] = lp.Run(saw.Saw(140.0 + 40.0 * std::sin(kTwoPi * 0.7 * t))) * trem * env(t) * 0.25f;
    }
    MixInto(out, creak, 0);
    DcBlock(out);
    FadeEdges(out, 0.05, 0.2);
    return out;
}

Mono Collide(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 1.7;
    Mono out = Sweep(len, [](double t) { return 45.0 + 20.0 * std::exp(-t / 0.05); },
                     [](double t) { return 0.9f * AttackDecay(t, 0.004, 0.2); });
    MixInto(out, ShapedNoise(rng, len, 0, 0.8, [](double) { return 300.0; },
                             [](double t) { return 1.2f * AttackDecay(t, 0.003, 0.1); }),
            0);
    // The hollow hulls booming, and a groan of bent plating.
    MixInto(out, Modes({{85, 0.35, 0.6}, {131, 0.3, 0.45}, {197, 0.25, 0.35}, {262, 0.2, 0.25}, {350, 0.15, 0.2}}, len), 0);
    // AttackDecay returns 0 for negative time, so subtracting 0.05 delays the groan until 50 ms
    // after the impact.
    MixInto(out, Sweep(len, [](double t) { return 210.0 - 30.0 * std::min(t / 1.2, 1.0); },
                       [](double t) { return 0.12f * AttackDecay(t - 0.05, 0.1, 0.5); }),
            0);
    out = WithRoom(out, 0.5, 0.5, 0.25f, 0.3);
    DcBlock(out);
    FadeEdges(out, 0.002, 0.25);
    return out;
}

Mono AlarmBell(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 4.2, ringing = 2.4, rate = 16.0;
    static const double kRatio[] = {1.0, 1.51, 2.0, 2.74, 3.76};
    static const double kTau[] = {0.5, 0.3, 0.25, 0.15, 0.1};
    static const double kGain[] = {1.0, 0.6, 0.45, 0.3, 0.2};
    double amp[5] = {}, phase[5] = {};
    Mono out(Samples(len));
    // Rounded to 2756 whole samples, so that the remainder test in the loop hits exactly one
    // sample per strike.
    const std::size_t strikeEvery = Samples(1.0 / rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const bool strike = t < ringing && i % strikeEvery == 0;
        // Every second strike is weaker, at 0.8. A random number is drawn only on a strike, so the
        // sequence does not depend on the samples between.
        const double hit = strike ? ((i / strikeEvery) % 2 ? 0.8 : 1.0) * rng.Range(0.9, 1.0) : 0.0;
        float v = 0.0f;
        for (int m = 0; m < 5; ++m) {
            // Each strike adds to what still rings instead of restarting it. Between strikes the
            // lowest partial keeps about 88 % of its strength and the highest about 54 %, so the
            // bell hums on under the hammering.
            amp[m] = amp[m] * std::exp(-1.0 / (kTau[m] * kRate)) + hit * kGain[m] * 0.25;
            phase[m] += kTwoPi * 1020.0 * kRatio[m] / kRate;
            // One subtraction is enough, as even the highest partial advances by less than a tenth
            // of a turn per sample.
            if (phase[m] > kTwoPi) phase[m] -= kTwoPi;
            v += static_cast<float>(amp[m] * std::sin(phase[m]));
        }
        out[i] = v;
    }
    out = WithRoom(out, 0.5, 0.4, 0.25f, 0.4);
    DcBlock(out);
    FadeEdges(out, 0.001, 0.3);
    return out;
}

}  // namespace media::audio
