// Loading the shared interface media.
#include "app/assets.h"

#include <vector>

#include "app/game.h"

namespace zv {
namespace {

// Loads the shared pictures and sounds through the kit and keeps their handles in g.assets.
// Loading ends by setting the volumes, since a volume belongs to a loaded sound. Releasing deletes
// each handle and resets it to kInvalid, the value drawing code tests before using a picture.
int LoadMenuImage(Game& g, const char* name) {
    return g.kit.LoadImage(std::string("Media\\Img\\Menu\\") + name);
}

int LoadInterfaceSound(Game& g, const char* name) {
    return g.kit.LoadSound(std::string("Media\\SE\\") + name, false);
}

}  // namespace

void LoadInterfaceAssets(Game& g) {
    Assets& a = g.assets;
    a.dialogPanel = LoadMenuImage(g, "Dialog.png");
    a.dialogOk = LoadMenuImage(g, "DialogA.png");
    a.dialogYesNo = LoadMenuImage(g, "DialogB.png");
    a.loadingBack = LoadMenuImage(g, "Back.png");
    // The strip holds two frames of 128 by 32 side by side, the lit one first.
    const std::vector<int> bars = g.kit.LoadImageFrames("Media\\Img\\Menu\\Bar.png", 2, 1, 128, 32);
    a.barLit = bars[0];
    a.barPlain = bars[1];
    a.confirmSound = LoadInterfaceSound(g, "PI1.wav");
    a.refusalChime = LoadInterfaceSound(g, "Error1.wav");
    a.clickSound = LoadInterfaceSound(g, "Crs1.wav");
    a.removeSound = LoadInterfaceSound(g, "Del1.wav");
    a.placeSound = LoadInterfaceSound(g, "Set1.wav");
    ApplyInterfaceVolumes(g);
}

void ReleaseInterfaceAssets(Game& g) {
    Assets& a = g.assets;
    // The loop goes over pointers so that the reset reaches the fields themselves and not copies.
    for (int* image : {&a.dialogPanel, &a.dialogOk, &a.dialogYesNo, &a.loadingBack, &a.barLit, &a.barPlain}) {
        g.kit.DeleteImage(*image);
        *image = kit::kInvalid;
    }
    for (int* sound : {&a.confirmSound, &a.refusalChime, &a.clickSound, &a.removeSound, &a.placeSound}) {
        g.kit.DeleteSound(*sound);
        *sound = kit::kInvalid;
    }
}

void ApplyInterfaceVolumes(Game& g) {
    const Assets& a = g.assets;
    // Scales the setting and drops the fraction: 50 gives 127, while the refusal chime gets the
    // plain 50.
    const int volume = static_cast<int>(g.settings.SeVolume * 2.55);
    for (int sound : {a.confirmSound, a.clickSound, a.removeSound, a.placeSound}) g.kit.SetSoundVolume(sound, volume);
    g.kit.SetSoundVolume(a.refusalChime, g.settings.SeVolume);
}

void PlayInterfaceSound(Game& g, int sound) { g.kit.PlaySound(sound, kit::Play::Background, true); }

}  // namespace zv
