// Loading the fixed battle and harbor media.
#include "app/media_catalogue.h"

#include <cstdio>
#include <string>

#include "app/game.h"

namespace zv {
namespace {

// Loads the fixed models, images and sounds into g.media, plays sounds from there and frees
// everything again. LoadEffectModels and LoadMediaCatalogue fill different fields of the same
// catalogue, through small helpers that build paths and return kit handles; ReleaseMediaCatalogue
// deletes the handles of both. Loading ends by applying the volumes, so g.settings has to be
// filled in before. PlayMusic and StopMusic share playingTrack, which is -1 while no track is
// chosen.
const char* const kMusicFiles[8] = {
    "Media\\BGM\\紅月～あかつき～.mp3", "Media\\BGM\\荒野を歩む者.mp3", "Media\\BGM\\繚乱炎武.mp3",
    "Media\\BGM\\竜の嘶き.mp3",       "Media\\BGM\\華志の舞.mp3",     "Media\\BGM\\砂塵の城塞.mp3",
    "Media\\BGM\\創国の夜明け.mp3",   "Media\\BGM\\1987.wav",
};

// Both ends are included: 11 to 120 gives 110 handles, and number n sits at index n - first. Each
// number adds one entry whatever LoadImage returns, so the length depends on the range alone.
std::vector<int> LoadSequence(Game& g, const char* format, int first, int last) {
    std::vector<int> frames;
    frames.reserve(static_cast<std::size_t>(last - first + 1));
    char path[128];
    for (int i = first; i <= last; ++i) {
        std::snprintf(path, sizeof path, format, i);
        frames.push_back(g.kit.LoadImage(path));
    }
    return frames;
}

int Menu(Game& g, const char* name) { return g.kit.LoadImage(std::string("Media\\Img\\Menu\\") + name); }

int Sound3D(Game& g, const char* name, float radius) {
    const int s = g.kit.LoadSound(std::string("Media\\SE\\") + name, true);
    g.kit.SetSoundRadius(s, radius);
    return s;
}

int Sound2D(Game& g, const char* name) { return g.kit.LoadSound(std::string("Media\\SE\\") + name, false); }

}  // namespace

void LoadEffectModels(Game& g) {
    MediaCatalogue& m = g.media;
    const char* const files[4] = {"Media\\Model\\EF_0.mqo", "Media\\Model\\EF_1.mqo", "Media\\Model\\EF_2.mqo",
                                  "Media\\Model\\EF_3a.mqo"};
    for (int i = 0; i < 4; ++i) {
        m.effectModels[i] = g.kit.LoadModel(files[i]);
        if (i >= 2) g.kit.SetModelDrawMode(m.effectModels[i], 2);
    }
}

void LoadMediaCatalogue(Game& g) {
    MediaCatalogue& m = g.media;
    m.cursorCube = g.kit.LoadModel("Media\\Model\\AllowCube.mqo");
    m.pickCube = g.kit.LoadModel("Media\\Model\\Cube.mqo");
    for (int cube : {m.cursorCube, m.pickCube}) g.kit.SetModelScale(cube, {3.0f, 3.0f, 3.0f});
    // The scale is set before this call because a collision grid is built from the model's world
    // triangles at setup; the other order would build it for the unscaled cube.
    g.kit.SetupCollision(m.pickCube, 32, 8, 32);

    m.splash = LoadSequence(g, "Media\\Img\\EF_ws\\Ef_ws%04d.png", 11, 120);
    m.smallSplash = LoadSequence(g, "Media\\Img\\EF_ws2\\Ef_ws%04d.png", 3, 30);
    m.bigExplosion = LoadSequence(g, "Media\\Img\\EXP4\\EF_EXP%04d.png", 1, 110);
    m.explosion = LoadSequence(g, "Media\\Img\\EXP2\\EF_EXP%04d.png", 3, 48);
    // These are the same handles as in explosion, not new images. Index 5 holds number 3 + 5 = 8,
    // which leaves 41 of the 46 frames.
    m.lateExplosion.assign(m.explosion.begin() + 5, m.explosion.end());  // numbers 8..48
    m.smoke = g.kit.LoadImage("Media\\Img\\EF_SM\\bsmoke.png");

    m.splashSound = Sound3D(g, "ws1.wav", 4024.0f);
    m.explosionSound = Sound3D(g, "exp1.wav", 6024.0f);
    m.smallBlastSound = Sound3D(g, "exp2.wav", 512.0f);
    m.hullHitSound = Sound3D(g, "HitShip1.wav", 1024.0f);
    m.shellSounds[0] = Sound3D(g, "SE_Han.wav", 3048.0f);
    // Entries 1 and 2 are duplicates of entry 0, so that one has to be loaded first.
    for (int i = 1; i < 3; ++i) {
        m.shellSounds[i] = g.kit.DuplicateSound(m.shellSounds[0]);
        g.kit.SetSoundRadius(m.shellSounds[i], 3048.0f);
    }
    m.anchorSound = Sound2D(g, "Anchor1.wav");  // heard wherever the camera is
    m.grindSound = Sound3D(g, "Grind1.wav", 2048.0f);
    m.collideSound = Sound3D(g, "Collide1.wav", 2048.0f);
    m.battleSound = Sound2D(g, "B_SE.wav");
    m.resultSound = Sound2D(g, "C_SE.wav");
    // Only 8 of the MusicTracks slots have a file; slots 8 and 9 keep their default of -1.
    for (int i = 0; i < 8; ++i) m.music[i] = g.kit.LoadSound(kMusicFiles[i], false, true);

    for (int i = 0; i < 8; ++i) m.menus[i] = Menu(g, ("menu" + std::to_string(i + 1) + ".png").c_str());
    m.crosshair[0] = Menu(g, "Crs1.png");
    m.crosshair[1] = Menu(g, "Crs2.png");
    m.anchorIcon = Menu(g, "錨.png");
    m.reload[0] = Menu(g, "装填1.png");
    m.reload[1] = Menu(g, "装填2.png");
    m.gr1 = Menu(g, "Gr1.png");
    m.craft1 = Menu(g, "Craft1.png");
    m.text1 = Menu(g, "text1.png");
    m.text2 = Menu(g, "text2.png");
    m.salvo = Menu(g, "一斉射.png");
    m.weaponReady = Menu(g, "兵装.png");
    m.weaponBroken = Menu(g, "兵装大破.png");
    m.weaponUnusable = Menu(g, "兵装使用不可.png");
    m.compass = Menu(g, "方位1.png");
    m.balloon = Menu(g, "噴出し1.png");
    m.bar2 = Menu(g, "Bar2.png");
    m.subMenu = Menu(g, "SubMenu1a.png");
    m.netLoad = g.kit.LoadImageFrames("Media\\Img\\Menu\\NetLoad.png", 12, 4, 128, 128);
    // Has to come after the loads, because it sets the volume on the handles stored above.
    ApplyMediaVolumes(g);
}

void ReleaseMediaCatalogue(Game& g) {
    MediaCatalogue& m = g.media;
    for (int& model : m.effectModels) g.kit.DeleteModel(model);
    g.kit.DeleteModel(m.cursorCube);
    g.kit.DeleteModel(m.pickCube);
    // lateExplosion is not in this list because its handles belong to explosion; adding it would
    // delete 41 images a second time.
    for (auto* seq : {&m.splash, &m.smallSplash, &m.bigExplosion, &m.explosion, &m.netLoad})
        for (int image : *seq) g.kit.DeleteImage(image);
    for (int image : {m.smoke, m.anchorIcon, m.reload[0], m.reload[1], m.gr1, m.craft1, m.text1, m.text2, m.salvo,
                      m.weaponReady, m.weaponBroken, m.weaponUnusable, m.compass, m.balloon, m.bar2, m.subMenu,
                      m.crosshair[0], m.crosshair[1]})
        g.kit.DeleteImage(image);
    for (int image : m.menus) g.kit.DeleteImage(image);
    for (int sound : {m.splashSound, m.explosionSound, m.smallBlastSound, m.hullHitSound, m.shellSounds[0],
                      m.shellSounds[1], m.shellSounds[2], m.anchorSound, m.grindSound, m.collideSound,
                      m.battleSound, m.resultSound})
        g.kit.DeleteSound(sound);
    for (int track : m.music) g.kit.DeleteSound(track);
    // Puts the handles back to -1 and empties the sequences, so no deleted handle, lateExplosion's
    // included, can be reached through the catalogue.
    m = MediaCatalogue{};
}

void ApplyMediaVolumes(Game& g) {
    const MediaCatalogue& m = g.media;
    // The cast cuts off the fraction: a setting of 50 gives 127.5 and becomes 127. A sound added
    // to the catalogue must also join the list below, or it misses later volume changes.
    const int se = static_cast<int>(g.settings.SeVolume * 2.55);
    for (int sound : {m.splashSound, m.explosionSound, m.smallBlastSound, m.hullHitSound, m.shellSounds[0],
                      m.shellSounds[1], m.shellSounds[2], m.anchorSound, m.grindSound, m.collideSound,
                      m.battleSound, m.resultSound})
        g.kit.SetSoundVolume(sound, se);
    const int bgm = static_cast<int>(g.settings.BgmVolume * 2.55);
    for (int track : m.music) g.kit.SetSoundVolume(track, bgm);
}

void PlayAt(Game& g, int sound, float x, float y, float z) {
    // A negative handle is a catalogue entry that holds no sound.
    if (sound < 0) return;
    // The position is set first so that the sound starts at its new place.
    g.kit.SetSoundPosition(sound, x, y, z);
    g.kit.PlaySound(sound, kit::Play::Background, true);
}

void StopMusic(Game& g) {
    for (int track : g.media.music) g.kit.StopSound(track);
    g.media.playingTrack = -1;
}

void PlayMusic(Game& g, int index) {
    // Stopping comes before the range check, so an index such as -1 silences the music and leaves
    // playingTrack at -1.
    StopMusic(g);
    if (index < 0 || index >= MusicTracks) return;
    g.kit.PlaySound(g.media.music[index], kit::Play::Loop, true);
    g.media.playingTrack = index;
}

}  // namespace zv
