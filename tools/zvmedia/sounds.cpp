// The game's sound effects: every file under "Media/SE", 16-bit PCM at 44.1 kHz. Battle sounds are
// mono so they can be placed in the world; interface sounds are stereo.
#include <cstdio>
#include <functional>
#include <string>

#include "media.h"
#include "sounds_fx.h"
#include "sounds_write.h"

namespace media {
namespace {

using audio::Mono;
using audio::Stereo;

// One row of the table: a file name inside "SE/", the function that renders the sound, and the
// peak it is brought to in decibels. Rendering waits until `make` is called.
struct MonoSound {
    const char* file;
    std::function<Mono()> make;
    double peakDb;
};

// A separate type is needed because `make` returns Stereo here, though the rows are handled in the
// same way.
struct StereoSound {
    const char* file;
    std::function<Stereo()> make;
    double peakDb;
};

}  // namespace

// Renders, levels and writes the sounds one at a time. A failed write is counted and the rest
// still go ahead, so -1 can leave some files written.
int GenerateSounds(const std::filesystem::path& mediaRoot) {
    using namespace audio;
    // Each row has its own fixed seed, so changing one sound leaves the others as they were. The
    // four engine and motor loops peak at -6 or -8 dB, under the one-shot sounds at -1 to -3.
    const MonoSound battle[] = {
        {"ws1.wav", [] { return Splash(101, 1.0); }, -1.0},
        {"exp1.wav", [] { return Explosion(102); }, -1.0},
        {"exp2.wav", [] { return SmallExplosion(103); }, -1.5},
        {"HitShip1.wav", [] { return HullHit(104); }, -1.5},
        {"SE_Han.wav", [] { return ShellWhistle(105); }, -3.0},
        {"Gun_S.wav", [] { return Gun(111, 0); }, -1.5},
        {"Gun_M.wav", [] { return Gun(112, 1); }, -1.0},
        {"Gun_L.wav", [] { return Gun(113, 2); }, -1.0},
        {"Gun_XL.wav", [] { return Gun(114, 3); }, -1.0},
        {"GunFar.wav", [] { return GunFar(115); }, -2.0},
        {"Torpedo1.wav", [] { return Torpedo(121); }, -1.5},
        {"DepthCharge1.wav", [] { return DepthCharge(122); }, -1.0},
        {"Launch1.wav", [] { return Launch(123); }, -1.5},
        {"Rocket1.wav", [] { return Rocket(124); }, -1.5},
        {"Ricochet1.wav", [] { return Ricochet(125); }, -2.0},
        {"Engine1.wav", [] { return DieselLoop(131); }, -6.0},
        {"Engine2.wav", [] { return TurbineLoop(132); }, -6.0},
        {"Propeller1.wav", [] { return PropellerLoop(133); }, -6.0},
        {"SubMotor1.wav", [] { return ElectricLoop(134); }, -8.0},
        {"Anchor1.wav", [] { return Anchor(141); }, -1.5},
        {"Grind1.wav", [] { return Grind(142); }, -2.0},
        {"Collide1.wav", [] { return Collide(143); }, -1.5},
        {"Alarm1.wav", [] { return AlarmBell(144); }, -3.0},
    };
    const StereoSound interface[] = {
        {"Crs1.wav", [] { return Click(151); }, -4.0},
        {"PI1.wav", [] { return Confirm(152); }, -3.0},
        {"Error1.wav", [] { return Refusal(153); }, -3.0},
        {"Del1.wav", [] { return Removal(154); }, -3.0},
        {"Set1.wav", [] { return Placing(155); }, -3.0},
        {"B_SE.wav", [] { return BattleCall(156); }, -1.5},
        {"C_SE.wav", [] { return Tally(157); }, -4.0},
    };
    int failures = 0;
    for (const MonoSound& s : battle) {
        // The makers return unnormalised sound, so levelling has to come between rendering and
        // writing. A peak of -6 dB is about half of full scale.
        Mono sound = s.make();
        NormalizePeak(sound, s.peakDb);
        if (WriteWav(mediaRoot, std::string("SE/") + s.file, sound) != 0) ++failures;
    }
    for (const StereoSound& s : interface) {
        Stereo sound = s.make();
        NormalizePeak(sound, s.peakDb);
        if (WriteWav(mediaRoot, std::string("SE/") + s.file, sound) != 0) ++failures;
    }
    // The count is folded into one status; callers learn that something failed but not how many
    // files.
    return failures == 0 ? 0 : -1;
}

}  // namespace media
