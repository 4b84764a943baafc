// The instruments of the generated music.
#include "music_voices.h"

#include <algorithm>

#include "sounds_fx.h"

namespace media::audio {
namespace {

// Envelopes and vibrato are worked out every this many samples.
constexpr std::size_t kControl = 8;

// Vibrato that fades in after `delay` seconds.
double Vibrato(double t, double rate, double depth, double delay) {
    // Vibrato is absent until `delay` and reaches full depth 0.3 s later: with Brass's delay of
    // 0.35 it is complete at 0.65 s.
    const double fade = std::clamp((t - delay) / 0.3, 0.0, 1.0);
    // The result multiplies a frequency. At full fade a depth of 0.004 moves 440 Hz between about
    // 438.2 and 441.8.
    return 1.0 + depth * fade * std::sin(kTwoPi * rate * t);
}

// Two saws tuned 0.23% below and above the note beat against each other over a pulse an octave
// down. Two low-passes in series then shape the sum, their cutoff following an envelope.
Mono Brass(const NotePlay& n) {
    const double len = n.gate + ReleaseOf(Voice::Brass);
    Mono out(Samples(len));
    Osc a, b, c;
    Biquad lp1, lp2;
    double hz = n.hz;
    float level = 0.0f;
    a.Reset(0.0);
    b.Reset(0.33);
    c.Reset(0.71);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kControl == 0) {  // pitch, brightness and level move at control rate
            const double t = static_cast<double>(i) / kRate;
            // The note starts 1% flat and slides up with a 30 ms time constant: 440 Hz begins at
            // 435.6 and is near 438.4 after 30 ms.
            hz = n.hz * Vibrato(t, 5.5, 0.004, 0.35) * (1.0 - 0.01 * std::exp(-t / 0.03));
            const double bright = Adsr(t, 0.04, 0.25, 0.55, n.gate, 0.1);
            // The cutoff is a multiple of the note, so the colour holds across the range. At
            // velocity 0.8, 440 Hz gives 528 Hz when `bright` is 0 and 3168 Hz when it is 1.
            const double cut = n.hz * (1.2 + (2.0 + 5.0 * n.velocity) * bright);
            lp1.LowPass(cut, 0.9);
            lp2.LowPass(cut * 1.3, 0.6);
            level = Adsr(t, 0.03, 0.2, 0.8, n.gate, 0.12) * 0.3f;
        }
        const float raw = a.Saw(hz * 0.9977) + b.Saw(hz * 1.0023) + 0.5f * c.Pulse(hz * 0.5, 0.5);
        out[i] = lp2.Run(lp1.Run(raw)) * level;
    }
    return out;
}

// `voices` must be 1 to 6, because it indexes the six-entry arrays and divides the level. The tail
// is four release times: 2.0 s for Strings, 0.32 s for Staccato.
Mono Bowed(const NotePlay& n, double attack, double release, int voices, double brightness) {
    const double len = n.gate + release * 4.0;
    Mono out(Samples(len));
    Osc osc[6];
    static const double kCents[6] = {0.0, 7.0, -7.0, 12.0, -12.0, 3.0};
    double detune[6];
    for (int v = 0; v < 6; ++v) {
        osc[v].Reset(0.17 * v);
        // Cents become a frequency ratio: 7 cents is about 1.00405, so 440 Hz plays at 441.8.
        detune[v] = std::pow(2.0, kCents[v] / 1200.0);
    }
    Biquad lp1, lp2;
    const double cut = std::min(n.hz * brightness, 6000.0);
    lp1.LowPass(cut, 0.7);
    lp2.LowPass(cut * 1.5, 0.7);
    double vib = 1.0;
    float level = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kControl == 0) {
            const double t = static_cast<double>(i) / kRate;
            vib = Vibrato(t, 5.0, 0.003, 0.2);
            // Dividing by `voices` keeps the summed level steady whatever the count: five saws get
            // 0.1 each, three about 0.167.
            level = Adsr(t, attack, 0.4, 0.85, n.gate, release) * (0.5f / voices);
        }
        float raw = 0.0f;
        for (int v = 0; v < voices; ++v) raw += osc[v].Saw(n.hz * vib * detune[v]);
        out[i] = lp2.Run(lp1.Run(raw)) * level;
    }
    return out;
}

Mono Pluck(const NotePlay& n) {
    const double len = std::min(n.gate + 1.2, 3.0);
    std::vector<Mode> partials;
    // A 2000 Hz note gets five partials, a 440 Hz note all twelve. From 12 kHz up the list stays
    // empty and Modes returns silence.
    for (int h = 1; h <= 12 && n.hz * h < 12000.0; ++h) {
        // Higher partials and higher notes die sooner. At 220 Hz the first partial has a tau of
        // 1.4 s and the second 0.875 s; at 440 Hz the first has 0.7 s.
        const double tau = 1.4 / (1.0 + 0.6 * (h - 1)) * (220.0 / std::max(n.hz, 110.0));
        const double gain = (1.0 / h) * (h == 1 ? 1.0 : 0.8) * (0.6 + 0.4 * n.velocity);
        // Partials are stretched sharp, as on a stiff string: the tenth sits 4% above ten times
        // the note.
        partials.push_back({n.hz * h * (1.0 + 0.0004 * h * h), gain, tau});
    }
    Mono out = Modes(partials, len);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A 2 ms ramp softens the start, and damping sets in 0.8 s after the gate. With gates of
        // 2.2 s or more the 3 s cap comes first, so RenderVoice's closing fade ends the note.
        out[i] *= 0.25f * std::min(1.0f, static_cast<float>(t / 0.002)) *
                  (t < n.gate + 0.8 ? 1.0f : Decay(t - n.gate - 0.8, 0.08));
    }
    return out;
}

// EPiano and Bell both take EPiano's release here, which works because ReleaseOf gives the two the
// same 0.8 s.
Mono Fm(const NotePlay& n, double ratio, double index, double indexTau, double tau) {
    const double len = n.gate + ReleaseOf(Voice::EPiano);
    Mono out(Samples(len));
    double pc = 0.0, pm = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // EPiano at velocity 0.8 starts with an index of 1.8 and settles towards 0.18, so the
        // strike is bright and the ring close to a plain sine.
        const double idx = (index * std::exp(-t / indexTau) + 0.2) * (0.5 + 0.5 * n.velocity);
        const double env = AttackDecay(t, 0.003, tau) * (t < n.gate ? 1.0 : std::exp(-(t - n.gate) / 0.15));
        out[i] = static_cast<float>(std::sin(pc + idx * std::sin(pm)) * env * 0.3);
        pc += kTwoPi * n.hz / kRate;
        pm += kTwoPi * n.hz * ratio / kRate;
        // Taking off a whole turn leaves the sine unchanged and keeps the phase small. Once per
        // sample is enough while the step is under a turn.
        if (pc > kTwoPi) pc -= kTwoPi;
        if (pm > kTwoPi) pm -= kTwoPi;
    }
    return out;
}

Mono Flute(const NotePlay& n) {
    Rng rng(n.seed);
    const double len = n.gate + ReleaseOf(Voice::Flute);
    Mono out(Samples(len));
    double phase = 0.0;
    Biquad breath;
    breath.BandPass(n.hz * 2.0, 3.0);
    double env = 0.0, step = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kControl == 0) {
            const double t = static_cast<double>(i) / kRate;
            env = Adsr(t, 0.06, 0.2, 0.85, n.gate, 0.1);
            // Vibrato changes the step and not the phase itself, so the pitch bends without a jump
            // in the wave.
            step = kTwoPi * n.hz * Vibrato(t, 5.0, 0.005, 0.25) / kRate;
        }
        const double s = std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase);
        out[i] = static_cast<float>((s + 0.6 * breath.Run(rng.Bipolar())) * env * 0.3);
        phase += step;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
    return out;
}

Mono Bass(const NotePlay& n) {
    const double len = n.gate + ReleaseOf(Voice::Bass);
    Mono out(Samples(len));
    Osc saw, sub;
    Biquad lp;
    float level = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kControl == 0) {
            const double t = static_cast<double>(i) / kRate;
            // For 55 Hz at velocity 0.8 the cutoff falls from 286 Hz towards 110 Hz, which makes
            // the start of the note the brightest part.
            lp.LowPass(n.hz * (2.0 + 4.0 * n.velocity * std::exp(-t / 0.12)), 1.0);
            level = Adsr(t, 0.005, 0.3, 0.6, n.gate, 0.06) * 0.45f;
        }
        const float raw = 0.6f * saw.Saw(n.hz) + sub.Sine(n.hz);
        out[i] = lp.Run(raw) * level;
    }
    return out;
}

Mono Choir(const NotePlay& n) {
    Rng rng(n.seed);
    const double len = n.gate + ReleaseOf(Voice::Choir);
    Mono out(Samples(len));
    Osc osc[3];
    Biquad f1, f2, lp;
    // These centres ignore the note's pitch. Fixed resonances give the vowel colour while the saws
    // move beneath them.
    f1.BandPass(650.0, 3.0);
    f2.BandPass(1100.0, 4.0);
    lp.LowPass(3000.0, 0.7);
    double vib = 1.0;
    float level = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kControl == 0) {
            const double t = static_cast<double>(i) / kRate;
            vib = Vibrato(t, 4.6, 0.004, 0.1);
            level = Adsr(t, 0.3, 0.5, 0.9, n.gate, 0.5) * 0.22f;
        }
        const float raw = osc[0].Saw(n.hz * vib) + osc[1].Saw(n.hz * vib * 1.005) + osc[2].Saw(n.hz * vib * 0.995) +
                          0.2f * rng.Bipolar();
        const float voiced = f1.Run(raw) * 1.6f + f2.Run(raw) * 0.9f + lp.Run(raw) * 0.12f;
        out[i] = voiced * level;
    }
    return out;
}

Mono RenderRaw(Voice voice, const NotePlay& n);

}  // namespace

// Most renderers size their buffers with this. Bowed works out its own tail, so a new value for
// Strings or Staccato here does not change its length.
double ReleaseOf(Voice voice) {
    switch (voice) {
    case Voice::Brass: return 0.5;
    case Voice::Strings: return 2.0;
    case Voice::Staccato: return 0.4;
    case Voice::EPiano:
    case Voice::Bell: return 0.8;
    case Voice::Flute: return 0.5;
    case Voice::Bass: return 0.4;
    case Voice::Choir: return 2.0;
    case Voice::ChipPulse:
    case Voice::ChipTriangle: return 0.02;
    default: return 0.0;
    }
}

Mono RenderVoice(Voice voice, const NotePlay& n) {
    Mono out = RenderRaw(voice, n);
    // Drums and chip voices scale their own strokes; the others play as loud as they are struck.
    const bool ownLevel = voice == Voice::Timpani || voice == Voice::Snare || voice == Voice::Kick ||
                          voice == Voice::HiHat || voice == Voice::Crash || voice == Voice::ChipPulse ||
                          voice == Voice::ChipTriangle || voice == Voice::ChipNoise;
    // Scaling the listed voices again would square their velocity: 0.5 would play at 0.25.
    if (!ownLevel) Scale(out, n.velocity);
    FadeEdges(out, 0.0, 0.02);  // whatever is left of the release ends without a click
    return out;
}

namespace {

Mono RenderRaw(Voice voice, const NotePlay& n) {
    Rng rng(n.seed);
    const float v = n.velocity;
    switch (voice) {
    case Voice::Brass: return Brass(n);
    case Voice::Strings: return Bowed(n, 0.25, 0.5, 5, 5.0);
    case Voice::Staccato: return Bowed(n, 0.008, 0.08, 3, 7.0);
    case Voice::Pluck: return Pluck(n);
    case Voice::EPiano: return Fm(n, 1.0, 1.8, 0.25, 1.4);
    // A modulator at 3.5 times the note puts sidebands off the harmonic series, hence the bell;
    // EPiano's ratio of 1.0 keeps them on it.
    case Voice::Bell: return Fm(n, 3.5, 2.5, 0.5, 1.2);
    case Voice::Flute: return Flute(n);
    case Voice::Bass: return Bass(n);
    case Voice::Choir: return Choir(n);
    case Voice::Timpani: {
        const double hz = n.hz;
        // The gate plays no part: a stroke lasts 2.2 s. For 100 Hz the upper partials lie at
        // 150.4, 174.2, 200 and 224.5 Hz, each dying sooner than the one below.
        Mono out = Modes({{hz, 0.5 * v, 0.9}, {hz * 1.504, 0.3 * v, 0.55}, {hz * 1.742, 0.2 * v, 0.4},
                          {hz * 2.0, 0.15 * v, 0.35}, {hz * 2.245, 0.1 * v, 0.25}},
                         2.2);
        MixInto(out, ShapedNoise(rng, 0.2, 0, 0.8, [](double) { return 500.0; },
                                 [&](double t) { return 0.8f * v * AttackDecay(t, 0.001, 0.02); }),
                0);
        return out;
    }
    case Voice::Snare: {
        Mono out = Sweep(0.4, [](double t) { return 175.0 + 40.0 * std::exp(-t / 0.01); },
                         [&](double t) { return 0.5f * v * AttackDecay(t, 0.001, 0.05); });
        MixInto(out, ShapedNoise(rng, 0.4, 1, 0.5, [](double) { return 3500.0; },
                                 [&](double t) { return 1.6f * v * AttackDecay(t, 0.001, 0.09); }),
                0);
        return out;
    }
    case Voice::Kick:
        // The pitch drops from 120 Hz towards 45 Hz and passes about 73 Hz after 35 ms. The note's
        // own `hz` is not used.
        return Sweep(0.5, [](double t) { return 45.0 + 75.0 * std::exp(-t / 0.035); },
                     [&](double t) { return 0.9f * v * AttackDecay(t, 0.001, 0.22); });
    case Voice::HiHat:
        // Opening the hat lengthens both the buffer and the decay; changing one alone would cut
        // the ring short or leave silence.
        return ShapedNoise(rng, n.param > 0 ? 0.6 : 0.15, 2, 0.7, [](double) { return 7000.0; },
                           [&](double t) { return 0.5f * v * AttackDecay(t, 0.0005, n.param > 0 ? 0.15 : 0.03); });
    case Voice::Crash: {
        Mono out = ShapedNoise(rng, 3.0, 2, 0.7, [](double) { return 4000.0; },
                               [&](double t) { return 0.5f * v * AttackDecay(t, 0.001, 0.9); });
        MixInto(out, ShapedNoise(rng, 3.0, 1, 1.0, [](double) { return 6500.0; },
                                 [&](double t) { return 0.6f * v * AttackDecay(t, 0.001, 0.6); }),
                0);
        return out;
    }
    case Voice::ChipPulse:
    case Voice::ChipTriangle: {
        Mono out(Samples(n.gate + ReleaseOf(voice)));
        Osc osc;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double hz = n.hz * (n.gate > 0.3 ? Vibrato(t, 6.0, 0.006, 0.2) : 1.0);
            float s;
            if (voice == Voice::ChipPulse) {
                // Volume falls in steps, the way an old sound chip's envelope does.
                const double level = std::max(0.45, 1.0 - std::floor(t / 0.05) * 0.06);
                // The level loses 0.06 every 50 ms and holds at 0.45 from 0.5 s on. A `param` of
                // zero or less falls back to a duty of 0.5.
                s = osc.Pulse(hz, n.param > 0 ? n.param : 0.5) * static_cast<float>(level) * 0.2f * v;
            } else {
                // Rounding turns the triangle into a staircase in steps of 1/7.5: a value of 0.5
                // becomes 3.75, rounds to 4 and comes out at about 0.533.
                s = std::round(osc.Triangle(hz) * 7.5f) / 7.5f * 0.35f * v;
            }
            // This 20 ms ramp matches ReleaseOf for both voices, so the tone reaches zero as the
            // buffer ends. Change the two together.
            out[i] = s * (t < n.gate ? 1.0f : std::max(0.0f, 1.0f - static_cast<float>((t - n.gate) / 0.02)));
        }
        FadeEdges(out, 0.001, 0.0);
        return out;
    }
    case Voice::ChipNoise: {
        // A 15-bit shift register clocked like an old chip's noise channel.
        const double len = n.param > 0 ? 0.35 : 0.09;
        Mono out(Samples(len));
        // The register must not start at zero: the feedback would then be zero for ever and the
        // output would never change.
        unsigned reg = 1;
        const double clock = n.hz;
        double acc = 0.0;
        float bit = 1.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            acc += clock / kRate;
            // Here `hz` is the shift rate and not a pitch. A loop is needed because a clock above
            // kRate shifts more than once per sample.
            while (acc >= 1.0) {
                acc -= 1.0;
                const unsigned fb = (reg ^ (reg >> 1)) & 1u;
                reg = (reg >> 1) | (fb << 14);
                bit = (reg & 1u) ? 1.0f : -1.0f;
            }
            const double t = static_cast<double>(i) / kRate;
            // Volume falls in eight equal steps across the note, from 1 down to 0.125; the fade
            // below takes away that last step.
            out[i] = bit * 0.18f * v * static_cast<float>(std::max(0.0, 1.0 - std::floor(t / (len / 8.0)) / 8.0));
        }
        FadeEdges(out, 0.0005, 0.003);
        return out;
    }
    }
    // Each listed voice returns from the switch, so this is reached only by a value outside the
    // enum and gives an empty sound.
    return {};
}

}  // namespace

}  // namespace media::audio
