// Battle music: driving, dramatic, tense and the desert fortress.
#include "music_seq.h"
#include "music_tracks.h"

namespace media::audio {
// Composes four battle tracks, which GenerateMusic calls through its table. Each function builds
// its own Song, sets up the voices as Parts, then lays lines, chords and drums over a common grid
// of four-beat bars, and Finish turns the result into the returned Stereo. The chord strings set
// the form: one chord fills a bar, so their total must equal the bar count given to Song, and the
// s.Bar offsets must match where the sections begin. The functions share no state of their own.
Stereo BattleDrive() {
    Song s(152, 4, 44, 7003);
    // Tune and chords are written in A minor; -2 moves them two semitones down. Parts with key -
    // 12 or key + 12 sound an octave below or above.
    const int key = -2;  // G minor
    const Part brass(Voice::Brass, 0.9f, 0.15f, 0.2f, key), horns(Voice::Brass, 0.5f, -0.3f, 0.25f, key - 12),
        strings(Voice::Strings, 0.8f, -0.2f, 0.3f, key), ostinato(Voice::Staccato, 0.5f, 0.35f, 0.15f, key),
        bass(Voice::Bass, 0.75f, 0.0f, 0.05f, key), choir(Voice::Choir, 0.6f, 0.0f, 0.45f, key),
        kick(Voice::Kick, 0.75f, 0.0f, 0.05f), snare(Voice::Snare, 0.4f, 0.1f, 0.15f),
        hat(Voice::HiHat, 0.22f, 0.35f, 0.1f), timpani(Voice::Timpani, 0.8f, -0.15f, 0.3f, key),
        crash(Voice::Crash, 0.35f, -0.3f, 0.3f);
    // The trailing space keeps chord names apart when the sections are joined.
    const std::string intro = "Am F G E ";
    const std::string a = "Am G F G C Dm E E ";
    const std::string b = "F G Em Am Dm Em F E ";
    const std::string c = "Am Am F F Dm Dm E E ";
    // 4 + 8 + 8 + 8 + 8 + 8 chords make the 44 bars, so the sections start at bars 0, 4, 12, 20,
    // 28 and 36. Changing the length of one moves all the offsets after it.
    const std::string all = intro + a + b + c + a + a;
    // Entries are note:beats, and the beats between two strokes add up to 4, as in 1.5 + 0.5 + 2.
    // Eight such bars match the chords of a.
    const std::string melodyA = "A4:1.5 C5:0.5 E5:2 | D5:1 C5:1 B4:1 G4:1 | A4:1.5 C5:0.5 F5:1 E5:1 | D5:4 |"
                                "E5:1.5 F5:0.5 G5:2 | F5:1 E5:1 D5:1 C5:1 | B4:1 C5:1 D5:1 E5:1 | E5:4";
    // Ostinato and drums everywhere; brass tune, string verse, a dark break, the tune twice.
    s.BassLine(bass, 0, all, 4, 2, "RRRRRR8R", 0.5);
    // Four steps of a quarter beat fill one beat, so the figure runs four times over each chord.
    s.Arp(ostinato, s.Bar(4), a + b + c + a + a, 4, 4, "0120", 0.25);
    s.Arp(ostinato, 0, intro, 4, 3, "0102", 0.5);
    s.Line(brass, s.Bar(4), melodyA);
    s.Line(strings, s.Bar(12), "C5:2 A4:2 | B4:2 D5:2 | E5:3 G5:1 | E5:4 | F5:2 D5:2 | E5:2 B4:2 | C5:2 A4:1 C5:1 | B4:4");
    s.Pad(Part(Voice::Strings, 0.35f, 0.3f, 0.4f, key), s.Bar(12), b, 4, 4);
    s.Pad(choir, s.Bar(20), c, 4, 4);
    s.Line(horns, s.Bar(20), "E5:4 | F5:2 E5:2 | F5:4 | A5:4 | F5:4 | D5:2 F5:2 | E5:4 | G#5:4");
    s.Line(brass, s.Bar(28), melodyA);
    // The last round has the tune in three octaves at once: brass as written, horns below, strings
    // above.
    s.Line(brass, s.Bar(36), melodyA);
    s.Line(horns, s.Bar(36), melodyA);
    s.Line(Part(Voice::Strings, 0.5f, -0.4f, 0.3f, key + 12), s.Bar(36), melodyA);
    s.Drum(kick, 0, 20, "X.....x.X.......", 0.25);
    s.Drum(snare, s.Bar(4), 16, "....X.......X..x", 0.25);
    s.Drum(hat, 0, 20, "x.x.x.x.", 0.5);
    // Kick, snare and hat stop after bar 19, which leaves the timpani alone under the break in
    // bars 20 to 27.
    s.Drum(timpani, s.Bar(20), 8, "X..x..x.X.......", 0.25, 33);
    s.Drum(kick, s.Bar(28), 16, "X.....x.X.x.....", 0.25);
    s.Drum(snare, s.Bar(28), 16, "....X.......X.xx", 0.25);
    s.Drum(hat, s.Bar(28), 16, "xxXxxxXx", 0.5);
    // A snare roll in bar 43, the last one, drives back into the start of the loop.
    s.Drum(snare, s.Bar(43), 1, "xoxoxoxoxxxxXXXX", 0.25);
    for (int bar : {4, 12, 20, 28, 36}) s.Add(crash, s.Bar(bar), 4, 60);
    return Finish(s, 0.6, 0.5, 0.7f);
}

// The form is 4 + 8 + 8 + 8 = 28 bars, with sections at bars 4, 12 and 20. The last section
// repeats the chords of the first, so the same melodyA fits both.
Stereo BattleDragon() {
    Song s(96, 4, 28, 7004);
    const int key = 0;  // D minor, written as it sounds
    const Part horn(Voice::Brass, 0.85f, -0.1f, 0.35f, key), brassLow(Voice::Brass, 0.6f, 0.2f, 0.35f, key - 12),
        tremolo(Voice::Staccato, 0.45f, 0.4f, 0.25f, key), low(Voice::Staccato, 0.55f, -0.4f, 0.2f, key),
        choir(Voice::Choir, 0.75f, 0.0f, 0.5f, key), pad(Voice::Strings, 0.45f, -0.2f, 0.45f, key),
        bass(Voice::Bass, 0.6f, 0.0f, 0.1f, key), timpani(Voice::Timpani, 0.9f, -0.1f, 0.35f, key),
        drum(Voice::Kick, 0.7f, 0.0f, 0.2f), snare(Voice::Snare, 0.35f, 0.2f, 0.25f), crash(Voice::Crash, 0.45f, 0.3f, 0.4f);
    const std::string intro = "Dm Dm Bb A ";
    const std::string a = "Dm Bb Gm A Dm Bb C A ";
    const std::string b = "Bb F Gm Dm Bb C Dm A ";
    const std::string all = intro + a + b + a;
    const std::string melodyA = "D4:3 A4:1 | F4:2 D4:2 | G4:3 Bb4:1 | A4:4 | D5:3 C5:1 | Bb4:2 A4:1 G4:1 | E4:2 F4:1 G4:1 | A4:4";
    // Drums and low strings stir, the horn calls, the choir rises, and everyone takes the call up.
    s.Arp(low, 0, all, 4, 2, "0010", 0.25);
    s.Arp(tremolo, s.Bar(4), a + b + a, 4, 4, "0202", 0.25);
    s.BassLine(bass, 0, all, 4, 1, "R-------", 0.5);
    s.BassLine(timpani, 0, all, 4, 1, "R.RR5.R.", 0.5);
    s.Line(horn, s.Bar(4), melodyA);
    s.Pad(pad, s.Bar(4), a, 4, 4);
    s.Pad(choir, s.Bar(12), b, 4, 4);
    s.Line(horn, s.Bar(12), "F4:4 | A4:2 C5:2 | Bb4:3 D5:1 | A4:4 | D5:2 Bb4:2 | C5:2 E5:2 | F5:3 E5:1 | E5:4");
    // The same notes as the horn line; the part's key - 12 puts them an octave lower.
    s.Line(brassLow, s.Bar(12), "F4:4 | A4:2 C5:2 | Bb4:3 D5:1 | A4:4 | D5:2 Bb4:2 | C5:2 E5:2 | F5:3 E5:1 | E5:4");
    s.Line(horn, s.Bar(20), melodyA);
    s.Line(brassLow, s.Bar(20), melodyA);
    s.Line(Part(Voice::Strings, 0.75f, 0.3f, 0.4f, key + 12), s.Bar(20), melodyA);
    s.Pad(choir, s.Bar(20), a, 4, 4);
    s.Drum(drum, 0, 28, "X.......x.x.....", 0.25);
    // The three rolls sit in the last bar of a section, 11, 19 and 27: two lead to the crashes at
    // 12 and 20, the third back to the loop's start.
    s.Drum(snare, s.Bar(11), 1, "ooooooooxxxxxxXX", 0.25);
    s.Drum(snare, s.Bar(19), 1, "ooooooooxxxxxxXX", 0.25);
    s.Drum(snare, s.Bar(27), 1, "oooooooooooxxxXX", 0.25);
    for (int bar : {4, 12, 20}) s.Add(crash, s.Bar(bar), 4, 60);
    return Finish(s, 0.85, 0.45, 1.0f);
}

// 36 bars with sections at 4, 12, 20 and 28. The percussion builds by section: hat from bar 4,
// timpani from 12, kick and snare from 20.
Stereo BattleTension() {
    Song s(126, 4, 36, 7005);
    const int key = 0;  // E minor
    const Part pulse(Voice::Staccato, 0.7f, -0.3f, 0.15f, key), bell(Voice::Bell, 0.55f, 0.35f, 0.4f, key),
        strings(Voice::Strings, 0.75f, -0.15f, 0.4f, key), brass(Voice::Brass, 0.7f, 0.1f, 0.25f, key),
        bass(Voice::Bass, 0.65f, 0.0f, 0.05f, key), hat(Voice::HiHat, 0.18f, 0.4f, 0.1f),
        kick(Voice::Kick, 0.7f, 0.0f, 0.05f), snare(Voice::Snare, 0.35f, 0.15f, 0.2f),
        timpani(Voice::Timpani, 0.7f, -0.2f, 0.3f, key);
    const std::string intro = "Em Em Em B ";
    const std::string a = "Em Em F Em Em Em C B ";
    const std::string b = "Am Am Em Em F F B B ";
    const std::string c = "Em C Am B Em C F B ";
    const std::string all = intro + a + b + c + a;
    // r is a rest. Four half-beat notes and r:2 fill a bar, leaving gaps in which the pulse is
    // heard.
    const std::string motif = "B4:0.5 C5:0.5 B4:0.5 E5:0.5 r:2 | B4:0.5 C5:0.5 B4:0.5 G5:0.5 r:2 |"
                              "A4:0.5 C5:0.5 A4:0.5 F5:0.5 r:2 | B4:0.5 C5:0.5 B4:0.5 E5:0.5 F#5:1 G5:1 |"
                              "B4:0.5 C5:0.5 B4:0.5 E5:0.5 r:2 | B4:0.5 C5:0.5 B4:0.5 G5:0.5 r:2 |"
                              "C5:0.5 E5:0.5 G5:0.5 C6:0.5 r:2 | B5:1 A5:1 F#5:1 D#5:1";
    // A pulse alone, the ticking motif, strings that swell and climb, brass hits, the motif again.
    s.BassLine(pulse, 0, all, 4, 2, "RRRRRRRR", 0.5);
    s.BassLine(bass, s.Bar(4), a + b + c + a, 4, 1, "R--R--R-", 0.5);
    s.Line(bell, s.Bar(4), motif);
    // The closing D#5 is the third of the B chord and pulls up to E, the chord of bar 20.
    s.Line(strings, s.Bar(12), "E4:4 | F4:2 G4:2 | B4:4 | A4:2 G4:2 | A4:4 | C5:4 | B4:4 | D#5:4");
    s.Pad(Part(Voice::Strings, 0.35f, 0.3f, 0.45f, key), s.Bar(12), b, 4, 4);
    // Three passes with the same rhythm, one chord note each, so the brass strikes whole chords
    // instead of broken ones.
    for (const char* hit : {"0..0..0.", "1..1..1.", "2..2..2."}) s.Arp(brass, s.Bar(20), c, 4, 4, hit, 0.5);
    s.Line(bell, s.Bar(28), motif);
    s.Line(Part(Voice::Pluck, 0.5f, -0.4f, 0.3f, key), s.Bar(28), motif);
    // Eight quarter-beat steps last two beats, so this pattern runs twice in a bar.
    s.Drum(hat, s.Bar(4), 32, "xoxoXoxo", 0.25);
    s.Drum(kick, s.Bar(20), 8, "X..x..X.X..x..x.", 0.25);
    s.Drum(snare, s.Bar(20), 8, "....X.......X...", 0.25);
    s.Drum(timpani, s.Bar(12), 8, "X...............", 0.25, 40);
    s.Drum(kick, s.Bar(28), 8, "X.......X.......", 0.25);
    // Eight silent steps first, so the roll takes just the second half of the last bar.
    s.Drum(snare, s.Bar(35), 1, "........xxxxXXXX", 0.25);
    return Finish(s, 0.65, 0.5, 0.8f);
}

// 4 + 8 + 8 + 8 + 4 = 32 bars, with sections at 4, 12, 20 and 28. The outro alternates F and E,
// the minor second that colours the piece, and ends on E, where the loop begins again.
Stereo BattleFortress() {
    Song s(100, 4, 32, 7006);
    const int key = 0;  // E, with the minor second and the raised third of the desert modes
    const Part brass(Voice::Brass, 0.85f, 0.1f, 0.3f, key), horns(Voice::Brass, 0.5f, -0.3f, 0.3f, key - 12),
        strings(Voice::Strings, 0.8f, -0.15f, 0.4f, key), choir(Voice::Choir, 0.6f, 0.0f, 0.5f, key),
        drone(Voice::Strings, 0.45f, 0.0f, 0.35f, key), bass(Voice::Bass, 0.65f, 0.0f, 0.1f, key),
        pluck(Voice::Pluck, 0.55f, 0.4f, 0.3f, key), dum(Voice::Timpani, 0.85f, -0.1f, 0.25f, key),
        tek(Voice::Snare, 0.3f, 0.25f, 0.2f), kick(Voice::Kick, 0.65f, 0.0f, 0.1f), crash(Voice::Crash, 0.35f, 0.3f, 0.35f);
    const std::string intro = "E E F E ";
    const std::string a = "E E F E Dm Dm F E ";
    const std::string b = "Am G F E Dm F E E ";
    const std::string outro = "F E F E";
    const std::string all = intro + a + b + a + outro;
    const std::string melodyA = "E4:1 F4:1 G#4:1 A4:1 | B4:3 A4:1 | C5:1.5 B4:0.5 A4:1 G#4:1 | A4:1 G#4:1 F4:1 E4:1 |"
                                "D4:1 F4:1 A4:1 D5:1 | C5:2 B4:1 A4:1 | A4:1 C5:1 B4:1 A4:1 | G#4:4";
    // Drums under a drone, the brass tune, the choir's verse, the tune doubled, and a turn back.
    s.Line(drone, 0, "E3+B3:16 | E3+B3:16 | E3+B3:16 | E3+B3:16 | E3+B3:16 | E3+B3:16 | E3+B3:16 | F3+C4:8 E3+B3:8");
    s.BassLine(bass, 0, all, 4, 1, "R--R--R-", 0.5);
    s.Arp(pluck, 0, all, 4, 4, "0.1.2.1.0.1.2.3.", 0.25);
    s.Line(brass, s.Bar(4), melodyA);
    s.Pad(choir, s.Bar(12), b, 4, 4);
    s.Line(strings, s.Bar(12),
           "A4:2 C5:2 | B4:2 D5:2 | C5:2 B4:1 A4:1 | G#4:4 | F4:2 A4:2 | A4:1 C5:1 D5:1 C5:1 | B4:2 G#4:1 F4:1 | E4:4");
    s.Line(brass, s.Bar(20), melodyA);
    s.Line(horns, s.Bar(20), melodyA);
    s.Line(Part(Voice::Strings, 0.55f, 0.35f, 0.4f, key + 12), s.Bar(20), melodyA);
    // Two chords of two beats, then a bar of rest, twice over: four bars for the outro, with drums
    // and pluck filling the gaps.
    s.Line(brass, s.Bar(28), "F4+A4+C5:2 G#4+B4+E5:2 | r:4 | F4+A4+C5:2 G#4+B4+E5:2 | r:4");
    s.Drum(dum, 0, 32, "X..x..X.x..x....", 0.25, 40);
    s.Drum(tek, s.Bar(4), 28, "....x.o.....x.xo", 0.25);
    s.Drum(kick, s.Bar(4), 28, "X.......X.......", 0.25);
    // Laid over the regular pattern in bar 31 as the run-up to the repeat.
    s.Drum(tek, s.Bar(31), 1, "xxxxxxxxxxxxXXXX", 0.25);
    for (int bar : {4, 12, 20, 28}) s.Add(crash, s.Bar(bar), 4, 60);
    return Finish(s, 0.7, 0.5, 0.85f);
}

}  // namespace media::audio
