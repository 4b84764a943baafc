// The fixed battle and harbor media loaded once at start-up: effect models and image sequences,
// effect and battle sounds, the HUD and menu images, the name plates and the ten music tracks.
#pragma once

#include <vector>

#include "kit/kit.h"

namespace zv {

struct Game;

constexpr int MusicTracks = 10;

struct MediaCatalogue {
    // Effect models ("Media\Model\EF_0.mqo" ...), the editor's cursor cube and the picking cube.
    int effectModels[4] = {-1, -1, -1, -1};
    int cursorCube = -1;
    int pickCube = -1;
    // Effect image sequences.
    std::vector<int> splash;        // EF_ws 11..120
    std::vector<int> smallSplash;   // EF_ws2 3..30
    std::vector<int> bigExplosion;  // EXP4 1..110
    std::vector<int> explosion;     // EXP2 3..48
    std::vector<int> lateExplosion; // EXP2 8..48
    int smoke = -1;                 // EF_SM bsmoke
    // 3D effect sounds (position set at play time).
    int splashSound = -1;      // ws1, radius 4024
    int explosionSound = -1;   // exp1, radius 6024
    int smallBlastSound = -1;  // exp2, radius 512
    int hullHitSound = -1;     // HitShip1, radius 1024
    int shellSounds[3] = {-1, -1, -1};  // SE_Han, radius 3048
    int anchorSound = -1;      // Anchor1
    int grindSound = -1;       // Grind1
    int collideSound = -1;     // Collide1
    int battleSound = -1;      // B_SE (interface)
    int resultSound = -1;      // C_SE (interface)
    // Interface images under "Media\Img\Menu".
    int menus[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int crosshair[2] = {-1, -1};
    int anchorIcon = -1;
    int reload[2] = {-1, -1};
    int gr1 = -1, craft1 = -1, text1 = -1, text2 = -1;
    int salvo = -1;
    int weaponReady = -1, weaponBroken = -1, weaponUnusable = -1;
    int compass = -1;
    int balloon = -1;          // speech balloon behind battle messages
    int bar2 = -1, subMenu = -1;
    std::vector<int> netLoad;  // 12 frames
    // Music by index; 8 and 9 hold nothing.
    int music[MusicTracks] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int playingTrack = -1;
};

// Loads everything above (the effect models first, the rest after the tables).
void LoadEffectModels(Game& g);
void LoadMediaCatalogue(Game& g);
void ReleaseMediaCatalogue(Game& g);
// Effect sounds at SeVolume x 2.55, music at BgmVolume x 2.55.
void ApplyMediaVolumes(Game& g);
// Plays a 3D effect sound once at a world position.
void PlayAt(Game& g, int sound, float x, float y, float z);
// Stops every track, then loops track `index` (0..9; 8, 9 and missing files play nothing).
void PlayMusic(Game& g, int index);
void StopMusic(Game& g);

}  // namespace zv
