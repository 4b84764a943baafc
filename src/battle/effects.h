// Battle effects: splashes, explosions, flashes, smoke puffs and wake rings copied from nine templates
// into a fixed pool, the smoke emitters of destroyed blocks, and the sea's texture scroll.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/kit.h"

namespace zv {

struct Game;

constexpr int EffectKindCount = 9;
constexpr int EffectPoolSize = 1150;
constexpr int EffectMaxFrames = 120;
constexpr int SmokeEmitterCount = 20;
constexpr int SmokeFrames = 1200;   // how long a destroyed block smokes
constexpr int SmokePuffEvery = 12;  // frames between its puffs

// Effect kinds (the template index).
enum EffectKind : int {
    SplashColumn = 0,    // water column of a splash, with the splash sound
    SplashRing = 1,
    SmallExplosion = 2,  // land hit, shell hit
    LargeExplosion = 3,  // a block's own explosion
    MuzzleFlash = 4,
    SmokePuff = 5,       // a burning block
    HitFlash = 6,        // flash on a hit block; second muzzle flash
    MuzzleSmoke = 7,
    WakeRing = 8,
};

// One template or one live instance (an effect).
struct EffectRecord {
    // The effect model the instance is drawn as. Instances share the catalogue's models (a batch of
    // cards draws them), so nothing is copied: -1 while the slot is free.
    int model = -1;
    std::int16_t modelIndex = 0;  // 0..3
    float origin[3] = {};
    float offset[3] = {};
    float velocity[3] = {};
    float deceleration[3] = {};
    float angle = 0.0f, spin = 0.0f;  // roll of models 2 and 3 and its change per update
    float rise = 0.0f;
    std::int16_t fadeMode = 2;        // 1 fades from the start, 2 after fadeDelay
    std::int16_t fadeDelay = 0;
    float fadeRate = 0.0f;
    float opacity = 1.0f;
    std::int16_t active = 0;
    std::int16_t life = 0;
    float size = 1.0f;
    int frames[EffectMaxFrames] = {};  // animation images; -1 past frameCount
    std::int16_t frameCount = 0;
    int image = -1;                    // the image shown now (the model's first texture)
    std::int16_t frameTimer = 0, frame = 0, lastFrame = 0, frameInterval = 1;
    int sound = -1;                    // kind 0: its own copy of the splash sound
};

struct SmokeEmitter {
    int layer = 0, row = 0, column = 0;
    int ship = 0;
    std::int16_t puffs = 1;
    std::int16_t timer = 0;  // frames left; 0 or below: free
};

// The card of an effect model: its rectangle in model units and how it turns to the eye.
struct EffectCard {
    bool valid = false;
    float left = 0, bottom = 0, right = 0, top = 0;
    kit::Facing facing = kit::Facing::Full;
    bool additive = false;  // the model is drawn adding its light (its draw mode 2)
};

struct Effects {
    Effects();

    EffectRecord templates[EffectKindCount];
    bool templatesReady = false;
    EffectCard cards[4];
    std::vector<EffectRecord> pool;  // EffectPoolSize instances
    SmokeEmitter emitters[SmokeEmitterCount];
    float seaScroll[4] = {};   // s, t of the sea's layer 0 and p, q of layer 1
    float scrollEye[3] = {};   // the eye the sea scroll saw last frame
    // Scratch of the drawn frame: the noted instances and their cards.
    struct Noted {
        float distance;
        int slot;
    };
    std::vector<Noted> noted;
    std::vector<kit::BillboardItem> batch;
    int drawnLastFrame = 0;  // cards handed to the kit on the last drawn frame
};

// Starts an effect of `kind` at the point (kind 0 also plays the splash sound there). Returns the
// instance's slot, or -1 when the pool is full or the kind unknown (then nothing happens).
int SpawnEffect(Game& g, int kind, float x, float y, float z);
// The same without the sound (the anchor splashes).
int SpawnEffectQuiet(Game& g, int kind, float x, float y, float z);
// Up to `count` smoke puffs of kind 5 (fewer when the pool fills). Returns how many started.
int SpawnSmokePuffs(Game& g, float x, float y, float z, int count, float fx, float fy, float fz, float dx, float dy,
                    float dz, float rise, float spinFactor);
// Eight attempts at a muzzle-smoke puff of kind 7. Returns how many started.
int SpawnMuzzleSmoke(Game& g, float x, float y, float z, float fx, float fy, float fz, float rise, float spinFactor);
// Starts a smoke emitter at the destroyed block (layer, row, column) of ship `slot`. Returns the
// emitter, or -1 when all 20 are busy or the cell is outside the grid.
int StartSmoke(Game& g, int slot, int layer, int row, int column);

// One world frame of the emitters and of the effects (motion, fading, images, the end of their
// life): the world step runs StepSmoke, then StepEffects, after the shells, on every frame, drawn or
// not, so that effects live as many frames whatever frame skipping draws.
void StepSmoke(Game& g);
void StepEffects(Game& g);
// Draws the live effects as cards, farthest from the camera's look-at point first. Changes nothing
// but the drawing scratch.
void DrawEffects(Game& g);
// The wake of ship `slot` for this frame; the world step calls it for every alive ship.
void StepWake(Game& g, int slot);
// Scrolls the sea's two texture layers; once per frame after the shells.
void ScrollSea(Game& g);

// Routes gunnery's effect and muzzle-smoke hooks here.
void ConnectEffectHooks(Game& g);
// A new battle: every instance and emitter freed (sounds deleted), the templates taken afresh.
void ResetEffects(Game& g);
// The game ends: the same, and the scratch memory goes.
void ReleaseEffects(Game& g);

// How many instances are live (tests, the benchmark).
int LiveEffects(const Game& g);

namespace effects_detail {
// The first free instance made a copy of template `kind` at the point (the spawners share it); -1
// when none is free or the kind is unknown.
int Take(Game& g, int kind, float x, float y, float z);
}  // namespace effects_detail

}  // namespace zv
