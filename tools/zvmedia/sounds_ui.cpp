// Interface sounds: a brass navy console's clicks and chimes, the battle bugle and the tally tick.
#include "music_voices.h"
#include "sounds_fx.h"

namespace media::audio {
namespace {

// A short FM chime: carrier `hz`, modulator at `ratio` times it, brightness falling with `tau`.
Mono Chime(double hz, double ratio, double index, double seconds, double tau) {
    Mono out(Samples(seconds));
    double pc = 0.0, pm = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The brightness falls 2.5 times as fast as the loudness, so the strike is bright and the
        // ring mellow. The 0.15 keeps a trace of overtones to the end.
        const double idx = index * std::exp(-t / (tau * 0.4)) + 0.15;
        out[i] = static_cast<float>(std::sin(pc + idx * std::sin(pm))) * AttackDecay(t, 0.002, tau);
        // Both phases advance after the sample is taken, so every chime starts at phase zero.
        pc += kTwoPi * hz / kRate;
        pm += kTwoPi * hz * ratio / kRate;
    }
    return out;
}

// Shared last step of the interface sounds. The reverb is still ringing when its tail is cut, so
// each side gets the same 30 ms fade at the end to avoid a click.
Stereo Room(const Mono& dry, double size, float wet, double tail) {
    Stereo out = WithRoomStereo(dry, size, 0.5, wet, tail);
    FadeEdges(out.l, 0.0005, 0.03);
    FadeEdges(out.r, 0.0005, 0.03);
    return out;
}

}  // namespace

// Three very short layers, 60 ms in all. With the 80 ms room tail the click lasts 0.14 s.
Stereo Click(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 0.06;
    Mono out = Sweep(len, [](double) { return 2400.0; }, [](double t) { return 0.5f * AttackDecay(t, 0.0003, 0.006); });
    MixInto(out, Sweep(len, [](double) { return 820.0; }, [](double t) { return 0.35f * AttackDecay(t, 0.0005, 0.01); }), 0);
    MixInto(out, ShapedNoise(rng, len, 1, 2.0, [](double) { return 3500.0; },
                             [](double t) { return 0.8f * AttackDecay(t, 0.0002, 0.003); }),
            0);
    return Room(out, 0.15, 0.12f, 0.08);
}

Stereo Confirm(std::uint64_t) {
    const double len = 0.45;
    Mono out = Chime(880.0, 1.0, 2.0, len, 0.12);
    // Scaled before the second chime is mixed in, so only the first note is softened and the
    // higher one stands out.
    Scale(out, 0.7f);
    MixInto(out, Chime(1318.5, 1.0, 2.0, len - 0.07, 0.18), Samples(0.07));
    // Offset and length are rounded to samples separately, so the second chime may end a sample
    // late; this restores the exact length.
    out.resize(Samples(len));
    return Room(out, 0.3, 0.2f, 0.25);
}

Stereo Refusal(std::uint64_t) {
    const double notes[2] = {329.6, 261.6};
    Mono out(Samples(0.36), 0.0f);
    for (int k = 0; k < 2; ++k) {
        // Made afresh for each note, so the second starts at phase zero with no ringing left over
        // from the first note's filter.
        Osc osc;
        Biquad lp;
        lp.LowPass(1400.0, 0.8);
        Mono tone(Samples(0.2));
        for (std::size_t i = 0; i < tone.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Each note starts 2 % sharp, 336.2 Hz for the first, and settles within a few
            // hundredths of a second.
            tone[i] = lp.Run(osc.Pulse(notes[k] * (1.0 + 0.02 * std::exp(-t / 0.01)), 0.3)) *
                      Adsr(t, 0.004, 0.08, 0.6, 0.11, 0.025) * 0.5f;
        }
        // The notes start at 0 and 0.14 s and last 0.2 s, so they overlap by 60 ms and end at 0.34
        // s, inside the 0.36 s buffer.
        MixInto(out, tone, Samples(0.14 * k));
    }
    return Room(out, 0.25, 0.15f, 0.2);
}

Stereo Removal(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 0.3;
    Mono out = Sweep(len, [](double t) { return 180.0 + 340.0 * std::exp(-t / 0.04); },
                     [](double t) { return 0.8f * AttackDecay(t, 0.001, 0.07); });
    // Follows the curve above at three times its value, from 1560 down towards 540. Change both
    // together or the overtone drifts away from its base.
    MixInto(out, Sweep(len, [](double t) { return 3.0 * (180.0 + 340.0 * std::exp(-t / 0.04)); },
                       [](double t) { return 0.12f * AttackDecay(t, 0.001, 0.03); }),
            0);
    MixInto(out, ShapedNoise(rng, len, 0, 0.7, [](double) { return 1500.0; },
                             [](double t) { return 0.5f * AttackDecay(t, 0.001, 0.03); }),
            0);
    return Room(out, 0.25, 0.15f, 0.2);
}

Stereo Placing(std::uint64_t seed) {
    Rng rng(seed);
    const double len = 0.3;
    Mono out = Modes({{310, 0.5, 0.09}, {820, 0.35, 0.05}, {1520, 0.25, 0.03}, {2650, 0.15, 0.02}}, len);
    MixInto(out, Sweep(len, [](double) { return 140.0; }, [](double t) { return 0.6f * AttackDecay(t, 0.001, 0.03); }), 0);
    MixInto(out, ShapedNoise(rng, len, 1, 1.5, [](double) { return 4000.0; },
                             [](double t) { return 0.6f * AttackDecay(t, 0.0002, 0.004); }),
            0);
    return Room(out, 0.25, 0.15f, 0.2);
}

// Renders each note into one buffer at its place in the beat, lays the drum under them and adds
// the room last, so that all share the same tail.
Stereo BattleCall(std::uint64_t seed) {
    // "To quarters" on a bugle (only the horn's natural notes), over a timpani stroke.
    struct Call {
        double beat, beats;
        int midi;
    };
    static const Call kCall[] = {{0, 0.5, 67}, {0.5, 0.5, 72}, {1, 1, 76}, {2, 0.5, 72}, {2.5, 0.5, 76}, {3, 2.5, 79}};
    const double beat = 0.19;
    // Six beats of 0.19 s and 0.6 s for the last note to ring: 1.74 s, which MixInto extends if a
    // voice runs longer.
    Mono out(Samples(6 * beat + 0.6), 0.0f);
    for (const Call& c : kCall) {
        NotePlay n;
        n.hz = MidiHz(c.midi);
        // Held for 85 % of its written length, so repeated notes stay apart: half a beat is 95 ms
        // and the gate closes after about 81 ms.
        n.gate = c.beats * beat * 0.85;
        n.velocity = 0.9f;
        n.seed = seed;
        MixInto(out, RenderVoice(Voice::Brass, n), Samples(c.beat * beat));
    }
    NotePlay drum;
    drum.hz = MidiHz(43);
    drum.velocity = 0.8f;
    Mono timpani = RenderVoice(Voice::Timpani, drum);
    // Comes after the bugle loop, which may have lengthened the buffer. Matching its size keeps
    // the drum from extending the call.
    timpani.resize(out.size());
    MixInto(out, timpani, 0, 0.8f);
    FadeEdges(out, 0.0, 0.15);
    return Room(out, 0.7, 0.3f, 0.9);
}

Stereo Tally(std::uint64_t) {
    // The coin counter's tick: two small bright strikes.
    const double len = 0.26;
    Mono out = Chime(2093.0, 3.5, 1.2, len, 0.05);
    Scale(out, 0.6f);
    // The second strike comes 45 ms later at full strength against 0.6 for the first, so the tick
    // rises in both pitch and loudness.
    MixInto(out, Chime(2637.0, 3.5, 1.2, len - 0.045, 0.07), Samples(0.045));
    out.resize(Samples(len));
    return Room(out, 0.2, 0.15f, 0.12);
}

}  // namespace media::audio
