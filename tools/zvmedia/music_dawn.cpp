// The victorious dawn and the square-wave chip tune.
#include "music_seq.h"
#include "music_tracks.h"

namespace media::audio {

// Two scores are queued into a Song and rendered to stereo loops. Both functions fix tempo, metre
// and bar count, describe the instruments as Parts, lay melody, chords and drums at bar positions,
// and render once at the end if the notation parsed. The layers are only queued until then, so
// they may start at any bar and overlap. The joined chord strings have to fill the song's bars,
// since the accompaniment stops where its chords run out.
Stereo BattleDawn() {
    Song s(112, 4, 32, 7007);
    // The notation is written in C and moved when a note is queued, so written C5 (72) sounds as
    // 74. Parts left at transposition 0, such as the snare, ignore the key.
    const int key = 2;  // D major
    const Part brass(Voice::Brass, 0.9f, 0.1f, 0.25f, key), horns(Voice::Brass, 0.5f, -0.3f, 0.3f, key - 12),
        strings(Voice::Strings, 0.5f, -0.2f, 0.35f, key), run(Voice::Staccato, 0.45f, 0.4f, 0.2f, key),
        bell(Voice::Bell, 0.35f, 0.3f, 0.4f, key + 12), bass(Voice::Bass, 0.7f, 0.0f, 0.1f, key),
        timpani(Voice::Timpani, 0.75f, -0.1f, 0.3f, key), snare(Voice::Snare, 0.3f, 0.15f, 0.15f),
        drum(Voice::Kick, 0.6f, 0.0f, 0.1f), crash(Voice::Crash, 0.4f, 0.3f, 0.35f);
    // The trailing blank keeps joined sections apart; without it the last "G" and the next "C"
    // would read as one unknown chord "GC".
    const std::string intro = "C C F C G G G G ";
    const std::string a = "C Em F C Dm G C G Am Em F C Dm G C C ";
    const std::string b = "F G Em Am Dm G C C F G Em A Dm G G G ";
    const std::string coda = "F G Em Am Dm G G G";
    // At two beats a chord, 8 + 16 + 16 + 16 + 8 = 64 chords give 128 beats, exactly 32 bars.
    const std::string all = intro + a + b + a + coda;
    const std::string melodyA = "C5:1 E5:1 G5:1.5 F5:0.5 | A5:1 G5:1 E5:1 C5:1 | D5:1.5 E5:0.5 F5:1 D5:1 | E5:2 D5:2 |"
                                "C5:1 E5:1 B4:1 G4:1 | A4:1 C5:1 G5:1 E5:1 | F5:1 E5:1 D5:1 B4:1 | C5:4";
    // A bright fanfare, the tune, a soaring middle, the tune with bells, and a rise back to the fanfare.
    s.Line(brass, 0,
           ">C5+E5+G5:1.5 C5+E5+G5:0.5 C5+E5+G5:1 E5+G5+C6:1 | >F5+A5+C6:2 E5+G5+C6:2 |"
           ">D5+G5+B5:1.5 D5+G5+B5:0.5 D5+F5+B5:2 | D5+G5+B5:4");
    s.Line(brass, s.Bar(4), melodyA);
    s.Line(Part(Voice::Strings, 0.85f, 0.2f, 0.35f, key), s.Bar(12),
           "A5:2 G5:2 | G5:1 E5:1 E5:2 | F5:1 E5:1 D5:1 F5:1 | E5:4 | A5:2 B5:2 | G5:1.5 E5:0.5 C#5:1 E5:1 |"
           "F5:1 A5:1 G5:1 F5:1 | D5:2 G4:1 B4:1");
    s.Line(horns, s.Bar(12), "C5:4 | B4:2 C5:2 | A4:4 | G4:4 | C5:4 | B4:2 A4:2 | A4:2 B4:2 | B4:4");
    s.Line(brass, s.Bar(20), melodyA);
    s.Line(horns, s.Bar(20), melodyA);
    s.Line(bell, s.Bar(20), melodyA);
    s.Line(brass, s.Bar(28), "A5:2 B5:2 | G5:2 E5:2 | F5:2 D5:2 | G5:4");
    s.Pad(strings, 0, all, 2, 4);
    // Over C the digits give written C4, E4, G4 and E5: 4 runs past a triad's three tones to the
    // third an octave up.
    s.Arp(run, s.Bar(4), a + b + a + coda, 2, 4, "0124", 0.5);
    s.BassLine(bass, 0, all, 2, 2, "R5", 1);
    s.BassLine(timpani, s.Bar(4), a + b + a, 2, 2, "R", 2);
    s.Drum(drum, s.Bar(4), 28, "X.x.", 1.0);
    s.Drum(snare, s.Bar(4), 28, "....X..x....X.x.", 0.25);
    // Note 43 is G2, and the part's key raises it to 45, the fifth of D. The timpani's chord
    // strokes end at bar 28, so this roll stands alone.
    s.Drum(timpani, s.Bar(31), 1, "ooooooooxxxxXXXX", 0.25, 43);
    for (int bar : {0, 4, 12, 20, 28}) s.Add(crash, s.Bar(bar), 4, 60);
    // Render does not look at the flag itself, so a misread score has to stop here or it would
    // play with gaps.
    if (!s.Ok()) return {};
    return s.Render(0.75, 0.4, 0.9f);
}

Stereo ChipTune() {
    Song s(144, 4, 40, 7008);
    // The last argument is the voice parameter; the transposition before it must be written out as
    // 0 to reach it.
    const Part lead(Voice::ChipPulse, 0.9f, 0.1f, 0.08f, 0, 0.25), echo(Voice::ChipPulse, 0.35f, -0.5f, 0.05f, 0, 0.25),
        harmony(Voice::ChipPulse, 0.45f, -0.3f, 0.05f, 0, 0.125), bass(Voice::ChipTriangle, 0.9f, 0.0f, 0.0f),
        noise(Voice::ChipNoise, 0.8f, 0.1f, 0.03f), crash(Voice::ChipNoise, 0.6f, 0.1f, 0.05f, 0, 1.0);
    const std::string intro = "Am F G E ";
    const std::string a = "Am F C G Am F G E ";
    const std::string b = "F G C Am F G E E ";
    const std::string c = "Dm G C Am Dm E Am E ";
    const std::string turn = "F G E E";
    // One chord a bar here: 4 + 8 + 8 + 8 + 8 + 4 = 40.
    const std::string all = intro + a + a + b + c + turn;
    const std::string melodyA =
        "A4:0.5 C5:0.5 E5:1 D5:0.5 C5:0.5 B4:0.5 C5:0.5 | A4:1.5 C5:0.5 F5:1 E5:1 |"
        "E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1 | D5:3 r:1 | A4:0.5 C5:0.5 E5:1 A5:1 G5:0.5 E5:0.5 |"
        "F5:1 A5:1 C6:1 A5:1 | B5:1 G5:1 D5:1 B4:1 | G#4:2 B4:1 E5:1";
    const std::string melodyA2 =
        "E5:0.5 D5:0.5 C5:0.5 E5:0.5 A5:2 | F5:0.5 E5:0.5 C5:0.5 F5:0.5 A5:2 | G5:0.5 E5:0.5 C5:0.5 G5:0.5 C6:1 B5:1 |"
        "A5:1 G5:1 D5:2 | A5:0.75 A5:0.25 G5:0.5 A5:0.5 C6:1 A5:1 | F5:1 G5:1 A5:1 C6:1 | B5:1 A5:1 G5:1 B5:1 | E5:4";
    const std::string melodyB = "C5:1 D5:1 E5:1 F5:1 | G5:1.5 F5:0.5 E5:1 D5:1 | E5:1 G5:1 C6:2 | A5:3 r:1 |"
                                "F5:1 E5:1 D5:1 C5:1 | D5:1 E5:1 F5:1 G5:1 | G#5:2 E5:1 B4:1 | E5:2 G#5:2";
    const std::string melodyC = "D5:1.5 F5:0.5 A5:2 | G5:1.5 F5:0.5 D5:2 | E5:1 G5:1 C6:1 E5:1 | A5:4 |"
                                "F5:1 E5:1 D5:1 F5:1 | E5:1 G#5:1 B5:2 | A5:1 E5:1 C5:1 A4:1 | B4:2 G#4:2";
    // Arpeggios and drums, the tune, its variation, a bright verse, a bridge, and a fill back round.
    struct Section {
        int bar;
        const std::string* melody;
    };
    for (const Section& sec : {Section{4, &melodyA}, Section{12, &melodyA2}, Section{20, &melodyB}, Section{28, &melodyC}}) {
        s.Line(lead, s.Bar(sec.bar), *sec.melody);
        // The same notes 0.75 beat later, about 0.31 s at this tempo, softer and further left.
        s.Line(echo, s.Bar(sec.bar) + 0.75, *sec.melody);
    }
    s.Arp(harmony, 0, all, 4, 4, "0124", 0.25);
    s.BassLine(bass, 0, all, 4, 2, "R8R8R8R8", 0.5);
    // One noise part plays three drum lines, told apart by note number alone. The number just sets
    // a frequency, so it may exceed 127.
    s.Drum(noise, s.Bar(4), 36, "X.......X.x.....", 0.25, 102);
    s.Drum(noise, s.Bar(4), 36, "....X.......X...", 0.25, 121);
    s.Drum(noise, 0, 40, "..x...x...x...x.", 0.25, 135);
    // Laid over the running patterns: two silent beats, then a hit on each quarter beat up to the
    // restart.
    s.Drum(noise, s.Bar(39), 1, "........XxXxXXXX", 0.25, 121);
    for (int bar : {4, 12, 20, 28}) s.Add(crash, s.Bar(bar), 2, 130);
    if (!s.Ok()) return {};
    return s.Render(0.4, 0.6, 0.5f);
}

}  // namespace media::audio
