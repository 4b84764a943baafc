// The title march and the harbor waltz.
#include "music_seq.h"
#include "music_tracks.h"

namespace media::audio {
// A march in four and a waltz in three are built up in a Song and rendered as stereo loops. Each
// function sets up its parts, joins section strings into one chord plan, and hangs melodies and
// patterns on bar numbers that must match the section lengths. Finish renders the queued notes, or
// returns nothing if any notation failed.
Stereo TitleMarch() {
    Song s(108, 4, 32, 7001);
    // The notation is in C and sinks two semitones, so written C5 (72) sounds as 70. The low horns
    // drop a further octave, 14 in all.
    const int key = -2;  // B flat
    const Part brass(Voice::Brass, 0.9f, 0.1f, 0.25f, key), horns(Voice::Brass, 0.5f, -0.3f, 0.3f, key - 12),
        hornMid(Voice::Brass, 0.4f, -0.35f, 0.3f, key), pad(Voice::Strings, 0.55f, -0.2f, 0.35f, key),
        strings(Voice::Strings, 0.9f, 0.2f, 0.3f, key), bass(Voice::Bass, 0.7f, 0.0f, 0.1f, key),
        offbeat(Voice::Staccato, 0.45f, -0.45f, 0.2f, key), snare(Voice::Snare, 0.32f, 0.15f, 0.15f),
        drum(Voice::Kick, 0.6f, 0.0f, 0.1f), timpani(Voice::Timpani, 0.7f, -0.1f, 0.3f, key),
        crash(Voice::Crash, 0.35f, 0.3f, 0.3f);
    const std::string intro = "C C F F G G G G ";
    const std::string a = "C C C G C F C G F C Dm G C G7 C C ";
    const std::string b = "Am Am Em Em F G C C Dm Dm Am Am Dm G G G7 ";
    const std::string outro = "Ab Bb C C Ab Bb C G";
    // 8 + 16 + 16 + 16 + 8 = 64 chords of two beats fill the 32 bars.
    const std::string all = intro + a + b + a + outro;
    // Bar lines are skipped, not checked, so the lengths in each bar must add up to four. The rest
    // in "G5:3 r:1" keeps the next bar on its beat.
    const std::string melodyA =
        "G4:0.75 G4:0.25 C5:1.5 D5:0.5 | E5:1 D5:0.5 C5:0.5 D5:2 | E5:0.75 E5:0.25 F5:1 G5:1 A5:1 | G5:3 r:1 |"
        "A5:0.75 A5:0.25 G5:1 F5:1 E5:1 | D5:0.75 E5:0.25 F5:1 E5:1 D5:1 | C5:1 E5:1 D5:1.5 B4:0.5 | C5:3 r:1";
    const std::string melodyB =
        "E5:2 D5:1 C5:1 | B4:1.5 A4:0.5 G4:2 | A4:1 B4:1 C5:1 D5:1 | E5:3 r:1 |"
        "F5:2 E5:1 D5:1 | C5:1.5 B4:0.5 A4:2 | D5:1 C5:1 B4:1 A4:1 | G4:3 r:1";
    // Fanfare in, stately tune, a singing middle, the tune again in full, and a climb back to the top.
    s.Line(brass, 0,
           ">G4+C5+E5:0.75 G4+C5+E5:0.25 G4+C5+E5:3 | >A4+C5+F5:0.75 A4+C5+F5:0.25 A4+C5+F5:3 |"
           ">B4+D5+G5:0.75 B4+D5+G5:0.25 B4+D5+G5:1 G4+C5+E5:1 A4+C5+F5:1 | G4+B4+D5:4");
    s.Line(brass, s.Bar(4), melodyA);
    s.Line(strings, s.Bar(12), melodyB);
    s.Line(hornMid, s.Bar(12), "E4:4 | B3:4 | C4:2 D4:2 | E4:4 | F4:4 | E4:4 | F4:2 D4:2 | D4:4");
    s.Line(brass, s.Bar(20), melodyA);
    s.Line(horns, s.Bar(20), melodyA);
    // Spells out the same chords as the outro string, so a change to one needs the other.
    s.Line(brass, s.Bar(28),
           "Ab4+C5+Eb5:2 Bb4+D5+F5:2 | >C5+E5+G5:4 | Ab4+C5+Eb5:2 Bb4+D5+F5:2 | C5+E5+G5:2 B4+D5+G5:2");
    s.Pad(pad, 0, all, 2, 4);
    s.BassLine(bass, 0, all, 2, 2, "R5", 1);
    // The dots leave out the whole beats: each chord gets its root after half a beat and its third
    // after one and a half.
    s.Arp(offbeat, s.Bar(4), a + b + a + outro, 2, 4, ".0.1", 0.5);
    s.Drum(snare, s.Bar(4), 24, "X..xx.x.X..xxxx.", 0.25);
    s.Drum(snare, s.Bar(31), 1, "ooooooooxxxxxxXX", 0.25);
    s.Drum(drum, s.Bar(4), 28, "X.x.", 1.0);
    // A roll into the tune at bar 4. The key lowers 43 to 41, the fifth of B flat, over the
    // intro's closing G chords.
    s.Drum(timpani, s.Bar(3), 1, "ooooxxxxxxxxXXXX", 0.25, 43);
    // The two passes of the tune get a stroke per chord; the middle section between them has no
    // timpani.
    s.BassLine(timpani, s.Bar(4), a, 2, 2, "R", 2);
    s.BassLine(timpani, s.Bar(20), a, 2, 2, "R", 2);
    for (int bar : {0, 4, 12, 20, 28}) s.Add(crash, s.Bar(bar), 4, 60);
    return Finish(s, 0.75, 0.4, 0.9f);
}

Stereo HarborWaltz() {
    Song s(88, 3, 36, 7002);
    const int key = 3;  // E flat
    const Part harp(Voice::Pluck, 0.65f, -0.35f, 0.35f, key), flute(Voice::Flute, 0.75f, 0.15f, 0.35f, key),
        piano(Voice::EPiano, 0.4f, 0.35f, 0.3f, key), pad(Voice::Strings, 0.3f, 0.0f, 0.45f, key),
        strings(Voice::Strings, 0.7f, -0.1f, 0.4f, key), bass(Voice::Bass, 0.4f, 0.0f, 0.15f, key),
        hat(Voice::HiHat, 0.12f, 0.4f, 0.2f);
    const std::string intro = "C F C G ";
    const std::string a = "C Am F G C Em F G ";
    const std::string b = "Am Em F C Dm Am F G ";
    // One chord a bar: 4 + 4 x 8 = 36 chords of three beats.
    const std::string all = intro + a + a + b + a;
    const std::string melodyA = "E5:2 G5:1 | C5:2 E5:1 | A4:1.5 C5:0.5 F5:1 | D5:3 | E5:2 G5:1 | B4:1.5 D5:0.5 G5:1 |"
                                "A5:1 G5:1 F5:1 | D5:3";
    // Harp alone, the flute's tune, its answer over the piano, the strings' minor verse, the tune again.
    s.Arp(harp, 0, all, 3, 4, "012321", 0.5);
    s.BassLine(bass, 0, all, 3, 2, "R-5", 1);
    s.Pad(pad, s.Bar(4), a + a + b + a, 3, 4);
    s.Line(flute, s.Bar(4), melodyA);
    s.Line(flute, s.Bar(12),
           "G5:2 E5:1 | C5:2 A4:1 | C5:1 D5:1 F5:1 | E5:2 D5:1 | E5:1 G5:1 C6:1 | B5:2 G5:1 | A5:1.5 F5:0.5 D5:1 | G5:3");
    // Arp plays one tone per step, so three passes stack third, fifth and root into full chords on
    // beats two and three.
    for (const char* comp : {".11", ".22", ".00"}) s.Arp(piano, s.Bar(12), a + b + a, 3, 4, comp, 1);
    s.Line(strings, s.Bar(20),
           "A4:2 B4:1 | G4:3 | A4:1 C5:1 F5:1 | E5:3 | D5:2 F5:1 | E5:1.5 D5:0.5 C5:1 | A4:1 C5:1 F5:1 | D5:3");
    s.Line(flute, s.Bar(28), melodyA);
    // Falls on beats two and three with the piano chords, over the same 24 bars.
    s.Drum(hat, s.Bar(12), 24, ".xx", 1);
    return Finish(s, 0.8, 0.5, 1.0f);
}

}  // namespace media::audio
