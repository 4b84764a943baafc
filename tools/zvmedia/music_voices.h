// The instruments of the generated music: brass, strings, harp, electric piano, flute, bass, choir,
// drums and the square-wave chip voices. Each renders one note, release tail included.
#pragma once

#include <cstdint>

#include "sounds_synth.h"

namespace media::audio {

enum class Voice {
    Brass,
    Strings,      // slow bowed pad
    Staccato,     // short bowed notes
    Pluck,        // harp-like
    EPiano,       // warm FM piano
    Bell,         // FM bell
    Flute,
    Bass,
    Choir,
    Timpani,
    Snare,
    Kick,
    HiHat,        // param > 0: open
    Crash,
    ChipPulse,    // param: duty (0.125, 0.25, 0.5)
    ChipTriangle,
    ChipNoise,    // param > 0: long
};

struct NotePlay {
    double hz = 440.0;
    double gate = 0.5;     // seconds held
    float velocity = 0.8f; // 0..1: loudness, and brightness for some
    double param = 0.0;
    std::uint64_t seed = 1;
};

Mono RenderVoice(Voice voice, const NotePlay& note);
// How long a voice may ring after its gate ends, in seconds.
double ReleaseOf(Voice voice);

}  // namespace media::audio
