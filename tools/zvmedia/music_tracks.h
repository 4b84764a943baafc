// The eight music tracks, each composed on the sequencer and rendered as a seamless stereo loop of
// more than a minute at 44.1 kHz. An empty result means the notation of a track was not understood.
#pragma once

#include "sounds_synth.h"

namespace media::audio {

Stereo TitleMarch();      // 0: heroic, stately march
Stereo HarborWaltz();     // 1: calm, warm, nautical
Stereo BattleDrive();     // 2: driving battle
Stereo BattleDragon();    // 3: dramatic, heavy
Stereo BattleTension();   // 4: tense, pulsing
Stereo BattleFortress();  // 5: exotic, martial
Stereo BattleDawn();      // 6: victorious
Stereo ChipTune();        // 7: square-wave chip music

}  // namespace media::audio
