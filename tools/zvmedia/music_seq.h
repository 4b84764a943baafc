// A small sequencer for the generated music: notes, chords and accompaniment patterns on a beat grid,
// rendered to a stereo loop whose end leads back into its start (what rings past the end wraps round).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music_voices.h"
#include "sounds_synth.h"

namespace media::audio {

// How a part sounds: instrument, loudness, place in the stereo field, reverb send, transposition.
struct Part {
    Part() = default;
    Part(Voice v, float vel, float p, float s, int semitones = 0, double prm = 0.0)
        : voice(v), velocity(vel), pan(p), send(s), param(prm), transpose(semitones) {}
    Voice voice = Voice::Pluck;
    float velocity = 0.8f;
    float pan = 0.0f;   // -1 left .. 1 right
    float send = 0.2f;  // reverb amount
    double param = 0.0;
    int transpose = 0;  // semitones
};

class Song {
public:
    Song(double bpm, int beatsPerBar, int bars, std::uint64_t seed);

    double Beats() const { return beatsPerBar_ * bars_; }
    double Seconds() const { return Beats() * 60.0 / bpm_; }
    int BeatsPerBar() const { return beatsPerBar_; }
    double Bar(int bar) const { return static_cast<double>(bar) * beatsPerBar_; }  // first beat of a bar
    // Whether every piece of notation so far was understood.
    bool Ok() const { return ok_; }

    void Add(const Part& part, double beat, double beats, double midi, float velocity = 1.0f);
    // Notation, tokens split by blanks: "C5:1" (pitch, octave, beats), "F#4" or "Bb3" (the last
    // length again), "C4+E4+G4:2" (a chord), "r:1" (rest), "|" (bar line, ignored). A '>' before a
    // token accents it, a '.' after the length plays it short (staccato). Returns the beat after
    // the last token.
    double Line(const Part& part, double beat, const std::string& text);
    // Chord symbols, one per `beatsPerChord`: "C", "Am", "G7", "Fmaj7", "Dm7", "Bdim", "Esus4",
    // "Bb/F" (bass note), "-" (hold the last), "r" (nothing).
    // Sustained chords with the root in `octave`.
    double Pad(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave);
    // Broken chords: `pattern` picks chord tones by digit (0 root, 1 third, 2 fifth, 3 seventh or
    // octave, 4.. the next octave up), '.' rests; one step each `step` beats.
    double Arp(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave,
               const std::string& pattern, double step);
    // A bass line: 'R' root, '5' fifth, '8' octave up, '3' third, '.' rest, '-' holds the note on.
    double BassLine(const Part& part, double beat, const std::string& chords, double beatsPerChord, int octave,
                    const std::string& pattern, double step);
    // A drum pattern for `bars` bars: 'X' accent, 'x' hit, 'o' soft, '.' rest, one step each `step`
    // beats, repeated from `beat` on.
    void Drum(const Part& part, double beat, int bars, const std::string& pattern, double step, double midi = 60);

    // Renders the whole loop: reverb of the given size and damping, `wet` its level.
    Stereo Render(double reverbSize, double damping, float wet) const;
    std::size_t Notes() const { return events_.size(); }

private:
    struct Chord {
        bool rest = false, hold = false;
        int root = 0, bass = 0;
        std::vector<int> tones;  // semitones above the root, ascending
    };
    struct Event {
        Voice voice;
        double beat, beats, midi, param;
        float velocity, pan, send;
    };
    bool ParseChord(const std::string& symbol, Chord& chord);
    std::vector<Chord> ParseChords(const std::string& text);
    void Fail(const std::string& what);

    double bpm_;
    int beatsPerBar_, bars_;
    std::uint64_t seed_;
    bool ok_ = true;
    std::vector<Event> events_;
};

// Splits a text by blanks and bar lines ('|').
std::vector<std::string> Words(const std::string& text);
// "C4" -> 60, "F#3" -> 54, "Bb5" -> 82; -1 when not a note.
int NoteNumber(const std::string& name);

// The finished track with its room, or nothing when the score had a mistake.
inline Stereo Finish(const Song& song, double size, double damping, float wet) {
    if (!song.Ok()) return {};
    return song.Render(size, damping, wet);
}

}  // namespace media::audio
