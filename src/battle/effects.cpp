// Battle effects: the nine templates, spawning into the pool, the per-frame update and the drawing
// of the live instances as one batch of cards, farthest first.
#include "battle/effects.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"

namespace zv {
namespace {

// Runs battle effects as records in a fixed pool. The rows below become templates; Take copies one
// into the first free record, StepEffects ages and moves the live ones and frees those whose life
// runs out, and DrawEffects notes them with their distances for Draw to sort and hand over as one
// batch. Frames and cards come from the media catalogue, so that must be loaded before the first
// spawn or reset. A record's active flag decides whether its slot is free, and a record owns its
// copy of the splash sound until FreeInstance deletes it.
struct TemplateRow {
    int model;
    int frameInterval, lastFrame, life;
    float size, offsetY, rise;
    int fadeDelay;
    float fadeRate;
};

// kind: model, frame interval, last frame, life, size, offset y, rise, fade delay, fade rate.
constexpr TemplateRow kTemplates[EffectKindCount] = {
    {0, 1, 110, 110, 2.5f, -212.5f, 0.0f, 100, -0.1f},
    {1, 5, 28, 140, 2.5f, 4.0f, 0.0f, 90, -0.1f},
    {3, 2, 110, 220, 0.5f, 0.0f, 0.0f, 200, -0.1f},
    {3, 2, 110, 220, 1.5f, 0.0f, 0.0f, 200, -0.1f},
    {2, 2, 46, 92, 0.5f, 0.0f, 0.0f, 72, -0.1f},
    {2, 6000, 1, 120, 0.2f, 0.0f, 1.25f, 90, -1.0f / 30.0f},
    {2, 2, 41, 82, 0.5f, 0.0f, 0.0f, 62, -0.1f},
    {2, 4000, 1, 60, 0.15f, 0.0f, 0.5f, 30, -1.0f / 30.0f},
    {1, 5, 28, 140, 1.5f, 4.0f, 0.0f, 90, -0.1f},
};

constexpr float kSplashRadius = 1024.0f;

// Copies at most EffectMaxFrames images and fills the rest with -1, so no index from an earlier
// sequence stays behind. Images past that limit are dropped.
void SetFrames(EffectRecord& e, const std::vector<int>& images) {
    const int n = std::min(static_cast<int>(images.size()), EffectMaxFrames);
    for (int i = 0; i < EffectMaxFrames; ++i) e.frames[i] = i < n ? images[static_cast<std::size_t>(i)] : -1;
    e.frameCount = static_cast<std::int16_t>(n);
}

// For the smoke kinds the result refers to the caller's `single`, which must outlive its use and
// is overwritten by the next such call; the other kinds refer straight into the catalogue.
const std::vector<int>& SequenceOf(const MediaCatalogue& m, int kind, std::vector<int>& single) {
    switch (kind) {
        case SplashColumn: return m.splash;
        case SplashRing:
        case WakeRing: return m.smallSplash;
        case SmallExplosion:
        case LargeExplosion: return m.bigExplosion;
        case MuzzleFlash: return m.explosion;
        case HitFlash: return m.lateExplosion;
        default:
            single.assign(1, m.smoke);
            return single;
    }
}

// The card of each effect model from its shape: 0 stands and 1 lies on the water, both turning
// about the vertical only; 2 and 3 face the eye fully.
void MeasureCards(Game& g, Effects& fx) {
    for (int i = 0; i < 4; ++i) {
        EffectCard& c = fx.cards[i];
        kit::Vec3 lo, hi;
        // Cleared before the bounds are asked for, so a model without bounds leaves an invalid
        // card, which Draw skips.
        c = EffectCard{};
        if (!g.kit.ModelBounds(g.media.effectModels[i], lo, hi)) continue;
        c.facing = i == 0 ? kit::Facing::Upright : i == 1 ? kit::Facing::Flat : kit::Facing::Full;
        c.left = lo.x;
        c.right = hi.x;
        // A card lying on the water has its height along z, since its y extent says nothing of its
        // size.
        c.bottom = i == 1 ? lo.z : lo.y;
        c.top = i == 1 ? hi.z : hi.y;
        c.valid = c.left < c.right && c.bottom < c.top;
        c.additive = g.kit.ModelDrawMode(g.media.effectModels[i]) == 2;
    }
}

void BuildTemplates(Game& g) {
    Effects& fx = g.effects;
    std::vector<int> single;
    for (int k = 0; k < EffectKindCount; ++k) {
        const TemplateRow& row = kTemplates[k];
        // A fresh record for each kind keeps velocity, deceleration and spin at zero unless a
        // spawner sets them on its copy.
        EffectRecord e;
        e.modelIndex = static_cast<std::int16_t>(row.model);
        e.offset[1] = row.offsetY;
        e.rise = row.rise;
        e.fadeMode = 2;
        e.fadeDelay = static_cast<std::int16_t>(row.fadeDelay);
        e.fadeRate = row.fadeRate;
        e.opacity = 1.0f;
        e.life = static_cast<std::int16_t>(row.life);
        e.size = row.size;
        e.frameInterval = static_cast<std::int16_t>(row.frameInterval);
        e.lastFrame = static_cast<std::int16_t>(row.lastFrame);
        SetFrames(e, SequenceOf(g.media, k, single));
        fx.templates[k] = e;
    }
    MeasureCards(g, fx);
    fx.templatesReady = true;
}

// Ends an instance and gives its slot back. Life, position and the rest stay as they were, because
// Take overwrites the whole record when the slot is used again.
void FreeInstance(Game& g, EffectRecord& e) {
    if (e.sound >= 0) g.kit.DeleteSound(e.sound);
    e.sound = -1;
    e.active = 0;
    e.frameTimer = 0;
    e.frame = 0;
    e.model = -1;
}

int FrameImage(const EffectRecord& e, int frame) { return frame >= 0 && frame < e.frameCount ? e.frames[frame] : -1; }

// Gives the instance its own copy of the sound, so several splashes can sound at once from
// different points. If no sound or copy is to be had, e.sound stays -1 and the splash is simply
// silent.
void PlaySplash(Game& g, EffectRecord& e, float x, float y, float z) {
    if (g.media.splashSound < 0) return;
    const int copy = g.kit.DuplicateSound(g.media.splashSound);
    if (copy < 0) return;
    // Scales the setting to the kit's volume and cuts off the fraction: 50 gives 127.
    const int volume = std::clamp(static_cast<int>(g.settings.SeVolume * 2.55), 0, 255);
    g.kit.SetSoundVolume(copy, volume);
    g.kit.SetSoundRadius(copy, kSplashRadius);
    g.kit.SetSoundPosition(copy, x, y, z);
    g.kit.PlaySound(copy, kit::Play::Background, true);
    e.sound = copy;
}

// Fading, motion and the image of one update.
void Advance(EffectRecord& e) {
    e.life = static_cast<std::int16_t>(e.life - 1);
    if (e.fadeMode == 1) {
        e.opacity += e.fadeRate;
    } else if (e.fadeMode == 2) {
        // Counts the delay down first, then fades. Kind 0 has life 110, delay 100 and rate -0.1:
        // it stays opaque for 100 updates and loses its opacity over the last 10.
        if (e.fadeDelay > 0) e.fadeDelay = static_cast<std::int16_t>(e.fadeDelay - 1);
        else e.opacity += e.fadeRate;
    }
    e.opacity = std::clamp(e.opacity, 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) {
        // The position moves before the velocity drops, so a velocity of 10 with deceleration 2
        // moves 10, then 8. `rise` is a separate, constant climb that deceleration does not touch.
        e.origin[k] += e.velocity[k];
        e.velocity[k] -= e.deceleration[k];
    }
    e.origin[1] += e.rise;
    e.angle += e.spin;
    // In the animated templates life equals interval times last frame, as 2 * 46 = 92 for kind 4,
    // so the last frame comes up on the final update and the wrap is not reached. The smoke kinds
    // have intervals of 6000 and 4000, far beyond their lives, and keep their first image.
    if (++e.frameTimer >= e.frameInterval) {
        e.frameTimer = 0;
        e.frame = static_cast<std::int16_t>(e.frame + 1);
        e.image = FrameImage(e, e.frame);
        if (e.frame > e.lastFrame) e.frame = 0;
    }
}

void Draw(Game& g) {
    Effects& fx = g.effects;
    std::stable_sort(fx.noted.begin(), fx.noted.end(),
                     [](const Effects::Noted& a, const Effects::Noted& b) { return a.distance < b.distance; });
    fx.batch.clear();
    // Sorted nearest first and walked backwards, so nearer cards are blended over farther ones. At
    // equal distance the higher slot is drawn first, which keeps the order steady from frame to
    // frame.
    for (auto it = fx.noted.rbegin(); it != fx.noted.rend(); ++it) {
        const EffectRecord& e = fx.pool[static_cast<std::size_t>(it->slot)];
        if (e.life <= 0 || e.modelIndex < 0 || e.modelIndex > 3) continue;
        const EffectCard& c = fx.cards[e.modelIndex];
        if (!c.valid) continue;
        kit::BillboardItem b;
        b.position = {e.origin[0] + e.offset[0], e.origin[1] + e.offset[1], e.origin[2] + e.offset[2]};
        b.left = c.left * e.size;
        b.right = c.right * e.size;
        b.bottom = c.bottom * e.size;
        b.top = c.top * e.size;
        b.roll = c.facing == kit::Facing::Full ? e.angle : 0.0f;
        b.opacity = e.opacity;
        b.image = e.image;
        b.facing = c.facing;
        // Smoke and the flashes share model 2 and so one card, which is why the image has to
        // decide here as well.
        b.additive = c.additive && e.image != g.media.smoke;  // smoke darkens; flashes and fire glow
        fx.batch.push_back(b);
    }
    fx.drawnLastFrame = g.kit.DrawBillboardBatch(fx.batch.data(), static_cast<int>(fx.batch.size()));
}

}  // namespace

// The pool gets its full size once, and the loops index it up to EffectPoolSize. Reserving the
// scratch lists for a full pool spares the drawn frames from reallocating.
Effects::Effects() : pool(EffectPoolSize) {
    noted.reserve(EffectPoolSize);
    batch.reserve(EffectPoolSize);
}

namespace effects_detail {
// The first free instance, taken as a copy of template `kind` at the point; -1 when none is free.
int Take(Game& g, int kind, float x, float y, float z) {
    if (kind < 0 || kind >= EffectKindCount) return -1;
    Effects& fx = g.effects;
    if (!fx.templatesReady) BuildTemplates(g);
    for (int i = 0; i < EffectPoolSize; ++i) {
        EffectRecord& e = fx.pool[static_cast<std::size_t>(i)];
        if (e.active != 0) continue;
        // Copies the template's zero `active` and its empty handles too, so the flag, model and
        // image must be set after this line.
        e = fx.templates[kind];
        e.angle = 0.0f;
        e.spin = 0.0f;
        e.origin[0] = x;
        e.origin[1] = y;
        e.origin[2] = z;
        e.active = 1;
        e.sound = -1;
        e.model = g.media.effectModels[e.modelIndex];
        e.image = FrameImage(e, 0);
        return i;
    }
    return -1;
}
}  // namespace effects_detail

int SpawnEffect(Game& g, int kind, float x, float y, float z) {
    const int slot = effects_detail::Take(g, kind, x, y, z);
    if (slot >= 0 && kind == SplashColumn) PlaySplash(g, g.effects.pool[static_cast<std::size_t>(slot)], x, y, z);
    return slot;
}

int SpawnEffectQuiet(Game& g, int kind, float x, float y, float z) { return effects_detail::Take(g, kind, x, y, z); }

void StepEffects(Game& g) {
    for (EffectRecord& e : g.effects.pool) {
        if (e.active != 1) continue;
        Advance(e);
        // Tested after the update, so an effect of life 110 gets exactly 110 updates.
        if (e.life < 1) FreeInstance(g, e);
    }
}

void DrawEffects(Game& g) {
    Effects& fx = g.effects;
    const float* look = g.battle.camera.lookAt;
    fx.noted.clear();
    for (int i = 0; i < EffectPoolSize; ++i) {
        const EffectRecord& e = fx.pool[static_cast<std::size_t>(i)];
        if (e.active != 1) continue;
        const float dx = e.origin[0] - look[0];
        const float dy = e.origin[1] + std::fabs(e.offset[1]) - look[1];
        const float dz = e.origin[2] - look[2];
        fx.noted.push_back({std::sqrt(dx * dx + dy * dy + dz * dz), i});
    }
    Draw(g);
}

int LiveEffects(const Game& g) {
    int n = 0;
    for (const EffectRecord& e : g.effects.pool) n += e.active == 1;
    return n;
}

namespace {

void FreeAll(Game& g) {
    Effects& fx = g.effects;
    for (EffectRecord& e : fx.pool) {
        // The sound must be deleted before the record is cleared, or its handle would be lost.
        if (e.active) FreeInstance(g, e);
        e = EffectRecord{};
    }
    for (SmokeEmitter& s : fx.emitters) s = SmokeEmitter{};
    fx.noted.clear();
    fx.batch.clear();
    fx.drawnLastFrame = 0;
}

}  // namespace

void ResetEffects(Game& g) {
    FreeAll(g);
    // Rebuilt even when templatesReady is set, so the templates follow the catalogue as it is now.
    BuildTemplates(g);
    for (int k = 0; k < 3; ++k) g.effects.scrollEye[k] = g.battle.camera.eye[k];
}

void ReleaseEffects(Game& g) {
    FreeAll(g);
    Effects& fx = g.effects;
    fx.templatesReady = false;
    // Swapping with an empty vector gives the memory back, which clear() would not; the lists grow
    // again if effects are drawn later.
    std::vector<Effects::Noted>().swap(fx.noted);
    std::vector<kit::BillboardItem>().swap(fx.batch);
}

}  // namespace zv
