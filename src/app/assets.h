// The fixed interface media every screen shares (dialog panels, selection bars, interface sounds),
// loaded once at start-up and held as kit handles. A missing file leaves an invalid handle.
#pragma once

#include "kit/kit.h"

namespace zv {

struct Game;

struct Assets {
    // Interface images under "Media\Img\Menu".
    int dialogPanel = kit::kInvalid;     // "Dialog.png"
    int dialogOk = kit::kInvalid;        // "DialogA.png"
    int dialogYesNo = kit::kInvalid;     // "DialogB.png"
    int barLit = kit::kInvalid;          // "Bar.png", first half
    int barPlain = kit::kInvalid;        // "Bar.png", second half
    int loadingBack = kit::kInvalid;     // "Back.png"
    // Interface sounds under "Media\SE".
    int confirmSound = kit::kInvalid;    // "PI1.wav"
    int refusalChime = kit::kInvalid;    // "Error1.wav"
    int clickSound = kit::kInvalid;      // "Crs1.wav"
    int removeSound = kit::kInvalid;     // "Del1.wav"
    int placeSound = kit::kInvalid;      // "Set1.wav"
};

void LoadInterfaceAssets(Game& g);
void ReleaseInterfaceAssets(Game& g);
// Interface sounds at the effect volume (the refusal chime without the 2.55 factor).
void ApplyInterfaceVolumes(Game& g);
void PlayInterfaceSound(Game& g, int sound);

}  // namespace zv
