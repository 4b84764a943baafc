// A small sequencer for the generated music.
#include "music_seq.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace media::audio {
namespace {

// Short music notation is parsed into a list of timed notes, which is then mixed into a stereo
// loop. Line, Pad, Arp, BassLine and Drum walk a beat position forward and hand single notes to
// Add, the one place that fills events_. The chord methods share ParseChords, and a misread token
// goes through Fail, which clears ok_ for good. Render reads the events without changing the song
// and does not check ok_, so a caller has to ask Ok() first.
struct Quality {
    const char* name;
    // Arp and BassLine index into this and take remainders by its size, so it may not be empty.
    std::vector<int> tones;
};

// Longer names first, so "maj7" is not read as "m".
const Quality kQualities[] = {
    {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"m6", {0, 3, 7, 9}},   {"dim", {0, 3, 6}},
    {"aug", {0, 4, 8}},      {"sus4", {0, 5, 7}},   {"sus2", {0, 2, 7}},    {"add9", {0, 4, 7, 14}},
    {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},  {"6", {0, 4, 7, 9}},    {"5", {0, 7}},
    {"", {0, 4, 7}},
};

// Pitch class of a note letter with its sign ("C", "F#", "Bb"); `used` gets the characters read.
int PitchClass(const std::string& s, std::size_t& used) {
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    used = 0;
    if (s.empty() || s[0] < 'A' || s[0] > 'G') return -1;
    int pc = kLetters[s[0] - 'A'];
    used = 1;
    if (s.size() > 1 && (s[1] == '#' || s[1] == 'b')) {
        pc += s[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Wraps both ways: Cb is -1 and becomes 11, B# is 12 and becomes 0.
    return (pc + 12) % 12;
}

// A new generator per call ties the offset to the seed and range, not to how many notes came
// before.
float Jitter(std::uint64_t seed, double range) {
    Rng rng(seed);
    return static_cast<float>(rng.Range(-range, range));
}

}  // namespace

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '|') {
            // Runs of separators add no empty words, so Line may read a token's first character
            // unchecked.
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

int NoteNumber(const std::string& name) {
    std::size_t used = 0;
    const int pc = PitchClass(name, used);
    if (pc < 0 || used >= name.size()) return -1;
    const std::string octave = name.substr(used);
    if (octave.size() != 1 || octave[0] < '0' || octave[0] > '8') return -1;
    // "Cb4" and "B#3" cross the octave line.
    int number = (octave[0] - '0' + 1) * 12 + pc;
    if (name[0] == 'C' && used == 2 && name[1] == 'b') number += 12;
    if (name[0] == 'B' && used == 2 && name[1] == '#') number -= 12;
    return number;
}

Song::Song(double bpm, int beatsPerBar, int bars, std::uint64_t seed)
    : bpm_(bpm), beatsPerBar_(beatsPerBar), bars_(bars), seed_(seed) {}

void Song::Fail(const std::string& what) {
    std::fprintf(stderr, "zvmedia: music notation not understood: %s\n", what.c_str());
    ok_ = false;
}

// Drops notes without length or starting outside the song, but keeps one that starts inside and
// runs past the end. The part's settings are copied, so a temporary Part will do. An accent can
// exceed full velocity: 0.9 x 1.2 = 1.08 is cut to 1.
void Song::Add(const Part& part, double beat, double beats, double midi, float velocity) {
    if (beats <= 0.0 || beat < 0.0 || beat >= Beats()) return;
    events_.push_back({part.voice, beat, beats, midi + part.transpose, part.param,
                       std::clamp(part.velocity * velocity, 0.0f, 1.0f), part.pan, part.send});
}

double Song::Line(const Part& part, double beat, const std::string& text) {
    // Carried from token to token: in "C5:2 D5" both notes take two beats.
    double length = 1.0;
    for (std::string token : Words(text)) {
        float velocity = 1.0f;
        if (token[0] == '>') {
            velocity = 1.2f;
            token.erase(0, 1);
        }
        // Share of the length that sounds; the beat still advances by the full length, which
        // leaves a gap before the next note.
        double articulation = 0.92;
        const std::size_t colon = token.find(':');
        if (colon != std::string::npos) {
            std::string len = token.substr(colon + 1);
            // Only a final dot counts: "0.5" is a half beat, "0.5." the same half beat played
            // short.
            if (!len.empty() && len.back() == '.') {
                articulation = 0.45;
                len.pop_back();
            }
            char* end = nullptr;
            length = std::strtod(len.c_str(), &end);
            // The negated range also turns away NaN, which strtod accepts.
            if (len.empty() || *end != '\0' || !(length > 0.0 && length <= 64.0)) {
                Fail(token);
                return beat;
            }
            token.erase(colon);
        }
        if (token != "r") {
            std::size_t from = 0;
            // With <= a trailing '+' yields an empty name and fails instead of passing unnoticed.
            while (from <= token.size()) {
                std::size_t plus = token.find('+', from);
                if (plus == std::string::npos) plus = token.size();
                const int note = NoteNumber(token.substr(from, plus - from));
                if (note < 0) {
                    // Notes queued before the mistake stay in the list.
                    Fail(token);
                    return beat;
                }
                Add(part, beat, length * articulation, note, velocity);
                from = plus + 1;
            }
        }
        beat += length;
    }
    return beat;
}

bool Song::ParseChord(const std::string& symbol, Chord& chord) {
    chord = Chord{};
    if (symbol == "r") return chord.rest = true;
    if (symbol == "-") return chord.hold = true;
    std::string body = symbol;
    int bass = -1;
    const std::size_t slash = body.find('/');
    if (slash != std::string::npos) {
        std::size_t used = 0;
        bass = PitchClass(body.substr(slash + 1), used);
        // Everything after the slash must be one pitch: "C/E" passes, "C/E4" does not.
        if (bass < 0 || used != body.size() - slash - 1) return false;
        body.erase(slash);
    }
    std::size_t used = 0;
    const int root = PitchClass(body, used);
    if (root < 0) return false;
    const std::string quality = body.substr(used);
    for (const Quality& q : kQualities) {
        // The rest of the symbol must equal a name in full; nothing left over means a major triad.
        if (quality == q.name) {
            chord.root = root;
            chord.bass = bass < 0 ? root : bass;
            chord.tones = q.tones;
            return true;
        }
    }
    return false;
}

// One bad symbol empties the whole list, so the calling method queues nothing and returns its
// starting beat.
std::vector<Song::Chord> Song::ParseChords(const std::string& text) {
    std::vector<Chord> out;
    for (const std::string& symbol : Words(text)) {
        Chord c;
        if (!ParseChord(symbol, c)) {
            Fail(symbol);
            return {};
        }
        out.push_back(c);
    }
    return out;
}

double Song::Pad(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave) {
    const std::vector<Chord> list = ParseChords(chords);
    // For octave 4 the window is 59 to 70. G major gives 67, 71 and 62; 71 drops to 59, so the
    // chord sounds as B, D, G.
    const int centre = (octave + 1) * 12 + 5;  // tones fall in the octave around it: close voicing
    for (std::size_t i = 0; i < list.size(); ++i, beat += beatsPerChord) {
        const Chord& c = list[i];
        // A hold's time is already added to the chord before it; after a rest or at the start it
        // stays silent.
        if (c.rest || c.hold) continue;
        double beats = beatsPerChord;
        for (std::size_t j = i + 1; j < list.size() && list[j].hold; ++j) beats += beatsPerChord;
        for (int tone : c.tones) {
            int note = (octave + 1) * 12 + (c.root + tone) % 12;
            while (note < centre - 6) note += 12;
            while (note >= centre + 6) note -= 12;
            Add(part, beat, beats * 0.98, note);
        }
    }
    return beat;
}

double Song::Arp(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave,
                 const std::string& pattern, double step) {
    const std::vector<Chord> list = ParseChords(chords);
    const Chord* current = nullptr;
    for (const Chord& c : list) {
        // A hold keeps the chord and plays the pattern again from its first step; a rest clears
        // it, so a hold after a rest is silent.
        if (!c.hold) current = c.rest ? nullptr : &c;
        if (current && !pattern.empty()) {
            // Rounded, as the division may land just under a whole number; step must be above
            // zero.
            const int steps = static_cast<int>(beatsPerChord / step + 0.5);
            for (int s = 0; s < steps; ++s) {
                const char p = pattern[static_cast<std::size_t>(s) % pattern.size()];
                if (p < '0' || p > '9') continue;
                const int d = p - '0', size = static_cast<int>(current->tones.size());
                const int note = (octave + 1) * 12 + current->root + current->tones[d % size] + 12 * (d / size);
                Add(part, beat + s * step, step * 0.95, note);
            }
        }
        beat += beatsPerChord;
    }
    return beat;
}

double Song::BassLine(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave,
                      const std::string& pattern, double step) {
    const std::vector<Chord> list = ParseChords(chords);
    const Chord* current = nullptr;
    for (const Chord& c : list) {
        if (!c.hold) current = c.rest ? nullptr : &c;
        if (current && !pattern.empty()) {
            const int steps = static_cast<int>(beatsPerChord / step + 0.5);
            // A slash bass serves 'R' and '8', while '5' and '3' count from the chord's root:
            // "C/E" in octave 2 gives 40 for 'R' and 43 for '5'.
            const int root = (octave + 1) * 12 + current->bass;
            for (int s = 0; s < steps; ++s) {
                const char p = pattern[static_cast<std::size_t>(s) % pattern.size()];
                int note = -1;
                if (p == 'R') note = root;
                else if (p == '5') note = (octave + 1) * 12 + current->root + 7;
                else if (p == '8') note = root + 12;
                else if (p == '3') note = (octave + 1) * 12 + current->root + current->tones[1 % current->tones.size()];
                if (note < 0) continue;
                // Looks ahead for '-' but stops at the chord's last step, so no note is held into
                // the next chord. In "R-5" with one-beat steps the root sounds for 2 x 0.9 = 1.8
                // beats.
                int held = 1;
                while (s + held < steps && pattern[static_cast<std::size_t>(s + held) % pattern.size()] == '-') ++held;
                Add(part, beat + s * step, held * step * 0.9, note);
            }
        }
        beat += beatsPerChord;
    }
    return beat;
}

void Song::Drum(const Part& part, double beat, int bars, const std::string& pattern, double step, double midi) {
    if (pattern.empty()) return;
    // The pattern runs on across bar lines, so accents stay in place only if its length fits the
    // bar.
    const int steps = static_cast<int>(bars * beatsPerBar_ / step + 0.5);
    for (int s = 0; s < steps; ++s) {
        const char p = pattern[static_cast<std::size_t>(s) % pattern.size()];
        const float v = p == 'X' ? 1.0f : p == 'x' ? 0.75f : p == 'o' ? 0.45f : 0.0f;
        if (v > 0.0f) Add(part, beat + s * step, step, midi, v);
    }
}

Stereo Song::Render(double reverbSize, double damping, float wet) const {
    const double secondsPerBeat = 60.0 / bpm_;
    const std::size_t length = Samples(Seconds());
    Stereo mix(length);
    Mono send(length, 0.0f);
    // An empty loop has to leave here, as the wrap below divides by the length.
    if (length == 0) return mix;
    for (std::size_t e = 0; e < events_.size(); ++e) {
        const Event& ev = events_[e];
        NotePlay play;
        play.hz = MidiHz(ev.midi);
        play.gate = ev.beats * secondsPerBeat;
        play.velocity = ev.velocity;
        play.param = ev.param;
        // The seed follows the event's index, so queuing a part earlier shifts the small
        // variations of the notes after it.
        play.seed = seed_ * 1000003ull + e;
        // A player's hands are never exactly on the grid.
        const bool chip = ev.voice == Voice::ChipPulse || ev.voice == Voice::ChipTriangle || ev.voice == Voice::ChipNoise;
        const double start = ev.beat * secondsPerBeat + (chip ? 0.0 : Jitter(play.seed, 0.003));
        play.velocity = std::clamp(play.velocity * (1.0f + (chip ? 0.0f : Jitter(play.seed + 7, 0.05))), 0.0f, 1.0f);
        const Mono note = RenderVoice(ev.voice, play);
        // Equal-power panning: centre gives about 0.707 on both sides, -1 gives 1 and 0.
        const double angle = (std::clamp(ev.pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
        const float gl = static_cast<float>(std::cos(angle)), gr = static_cast<float>(std::sin(angle));
        const long long at = std::llround(start * kRate);
        // Jitter can put a note on beat 0 before the start. Its remainder is then negative, so the
        // length is added first: -100 lands at length - 100.
        const std::size_t first = static_cast<std::size_t>((at % static_cast<long long>(length) + length) % length);
        for (std::size_t i = 0, k = first; i < note.size(); ++i) {
            mix.l[k] += note[i] * gl;
            mix.r[k] += note[i] * gr;
            send[k] += note[i] * ev.send;
            // A note that rings past the end is added onto the start, for as many laps as it
            // needs.
            if (++k == length) k = 0;
        }
    }
    // The room runs one lap to fill up, so its tail at the end rings on into the start.
    Reverb room(reverbSize, damping);
    // Takes the first lap's output and is dropped; both laps need the same Reverb, since its state
    // carries over.
    Stereo warm(length);
    room.Process(send.data(), warm.l.data(), warm.r.data(), length, wet);
    room.Process(send.data(), mix.l.data(), mix.r.data(), length, wet);
    // One filter per channel keeps left and right memory apart; running last, they cover notes and
    // reverb alike.
    Biquad hl, hr;
    hl.HighPass(28.0, 0.707);
    hr.HighPass(28.0, 0.707);
    FilterCircular(mix.l, hl);
    FilterCircular(mix.r, hr);
    return mix;
}

}  // namespace media::audio
