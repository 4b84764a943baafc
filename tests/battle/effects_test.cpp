// Battle effects: templates, the splash sound, smoke, the full pool, emitters, frame skipping,
// the drawing order, the wake rings and the sea scroll.
#include "battle/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/gunnery.h"
#include "battle/motion_fixture.h"

namespace zvtest {
namespace {

using kit::Vec3;

// A one-sided quad as a model document (corners in the given order).
std::string QuadMqo(const Vec3 (&v)[4]) {
    // The vertices keep the caller's order and the single face names them 0 1 2 3, so the order of
    // the corners in the call alone decides which way the card faces.
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"card\" {\r\n\tvertex 4 {\r\n";
    // Six-digit %g output is at most 12 characters for a float, such as -1.23457e+38, so a row
    // needs about 43 bytes and fits with room to spare.
    char line[96];
    for (const Vec3& p : v) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p.x, p.y, p.z);
        out += line;
    }
    return out + "\t}\r\n\tface 1 {\r\n\t\t4 V(0 1 2 3)\r\n\t}\r\n}\r\nEof\r\n";
}

// A battle with the effect media: the four effect cards shaped like the game's, image sequences of
// the right lengths and a splash sound.
class EffectsGame : public BattleGame {
public:
    // The media go into the catalogue before ResetEffects at the end, because the reset takes the
    // templates from the catalogue. A test that changes media later must call ResetEffects again
    // to see the change.
    EffectsGame() {
        zv::MediaCatalogue& m = g().media;
        // The corners are chosen so the scaled cards give round numbers. This one is 72 wide and
        // spans heights 80 to 180; at size 2.5 it becomes 180 wide, from 200 to 450.
        dir.Write("ef0.mqo", QuadMqo({{-36, 180, 0}, {36, 180, 0}, {36, 80, 0}, {-36, 80, 0}}));
        // This is the only card lying in the xz plane, which is what lets the wake ring be
        // recognised as flat. Its half width of 40 gives 60 at size 1.5.
        dir.Write("ef1.mqo", QuadMqo({{-40, 0, 40}, {40, 0, 40}, {40, 0, -40}, {-40, 0, -40}}));
        dir.Write("ef2.mqo", QuadMqo({{-60, 60, 0}, {60, 60, 0}, {60, -60, 0}, {-60, -60, 0}}));
        dir.Write("ef3.mqo", QuadMqo({{-100, 100, 0}, {100, 100, 0}, {100, -100, 0}, {-100, -100, 0}}));
        for (int i = 0; i < 4; ++i) m.effectModels[i] = kit().LoadModel("ef" + std::to_string(i) + ".mqo");
        // The sequence lengths match the template lives: 110 images at 1 update each, 28 at 5
        // (140), 110 at 2 (220), 46 at 2 (92) and 41 at 2 (82).
        m.splash = Images(110);
        m.smallSplash = Images(28);
        m.bigExplosion = Images(110);
        m.explosion = Images(46);
        m.lateExplosion = Images(41);
        m.smoke = kit().MakeImage(16, 16, true);
        dir.Write("ws1.wav", MakeWav(0.5));
        m.splashSound = kit().LoadSound("ws1.wav", true);
        g().settings.SeVolume = 75;
        zv::BattleCamera& c = camera();
        // The battle camera and the kit's camera get the same eye and target. With the look-at
        // point at the origin, an effect placed on the z axis lies at a distance equal to its z,
        // which the ordering tests build on.
        c.eye[0] = 0, c.eye[1] = 50, c.eye[2] = -500;
        c.lookAt[0] = c.lookAt[1] = c.lookAt[2] = 0;
        kit().SetCamera({0, 50, -500}, {0, 0, 0});
        zv::ResetEffects(g());
    }

    std::vector<int> Images(int n) {
        std::vector<int> out;
        // Each step makes an image of its own, so a test can tell which frame an effect shows by
        // comparing handles.
        for (int i = 0; i < n; ++i) out.push_back(kit().MakeImage(8, 8, true));
        return out;
    }
    // The cast is unchecked: it holds only while the fixture's kit runs on a HeadlessBackend.
    kit::HeadlessBackend& Books() { return static_cast<kit::HeadlessBackend&>(kit().GetBackend()); }
    bool SoundLive(int sound) {
        const auto* s = Books().SoundInfo(sound);
        // A deleted sound may be reported either as no record or as a record no longer in use;
        // both count as not live.
        return s && s->used;
    }
    int AllPlays() {
        int n = 0;
        // Adding up over all handles also catches plays of private copies, whose handles a test
        // may not know.
        for (auto& [sound, plays] : static_cast<CountingBackend&>(kit().GetBackend()).plays) n += plays;
        return n;
    }
    // The reference points into the pool's own storage, so it follows later updates of that slot.
    // A failed spawn's -1 would turn into a huge index here, so check the slot first.
    zv::EffectRecord& At(int slot) { return g().effects.pool[static_cast<std::size_t>(slot)]; }
    // Drawn world frames: the emitters, the effects, then their drawing.
    void Drawn(int n) {
        // Emitters step before the effects, so a puff born in a frame already takes its first
        // update in that frame. Drawing comes last and shows the state after the update.
        for (int i = 0; i < n; ++i) {
            zv::StepSmoke(g());
            zv::StepEffects(g());
            zv::DrawEffects(g());
        }
    }
    void FillPool() {
        // Expecting slot i on the i-th spawn requires an empty pool and holds because a spawn
        // takes the lowest free slot. Nothing is stepped meanwhile, so none of the effects ends
        // while the pool fills.
        for (int i = 0; i < zv::EffectPoolSize; ++i) ASSERT_EQ(zv::SpawnEffectQuiet(g(), 2, 0, 0, 0), i);
    }
};

// GoogleTest builds a new fixture object for each test, so pool, emitters, media and play counts
// start afresh and tests cannot influence one another.
class EffectsTest : public ::testing::Test {
protected:
    EffectsGame w;
};

// The image list is a pointer to member, so a row can name a list without a game at hand. For
// animated kinds `last` is the number of images; for the two smoke kinds it is 1.
struct TemplateCase {
    int kind, model;
    const std::vector<int> zv::MediaCatalogue::*frames;  // null: the smoke image
    int interval, last, life;
    float size, offsetY, rise;
    int fadeDelay;
    float fadeRate;
};

TEST_F(EffectsTest, SpawnCopiesTheTemplateOfItsKind) {
    using M = zv::MediaCatalogue;
    // The smoke kinds have intervals of 6000 and 4000, far beyond their lives of 120 and 60, so
    // their image never changes. Their fade ends exactly with their life: kind 5 waits 90 updates
    // and then loses 1/30 for 30 more. Kinds 2 and 3 differ only in size, and so do 1 and 8.
    const TemplateCase cases[] = {
        {0, 0, &M::splash, 1, 110, 110, 2.5f, -212.5f, 0.0f, 100, -0.1f},
        {1, 1, &M::smallSplash, 5, 28, 140, 2.5f, 4.0f, 0.0f, 90, -0.1f},
        {2, 3, &M::bigExplosion, 2, 110, 220, 0.5f, 0.0f, 0.0f, 200, -0.1f},
        {3, 3, &M::bigExplosion, 2, 110, 220, 1.5f, 0.0f, 0.0f, 200, -0.1f},
        {4, 2, &M::explosion, 2, 46, 92, 0.5f, 0.0f, 0.0f, 72, -0.1f},
        {5, 2, nullptr, 6000, 1, 120, 0.2f, 0.0f, 1.25f, 90, -1.0f / 30.0f},
        {6, 2, &M::lateExplosion, 2, 41, 82, 0.5f, 0.0f, 0.0f, 62, -0.1f},
        {7, 2, nullptr, 4000, 1, 60, 0.15f, 0.0f, 0.5f, 30, -1.0f / 30.0f},
        {8, 1, &M::smallSplash, 5, 28, 140, 1.5f, 4.0f, 0.0f, 90, -0.1f},
    };
    const zv::MediaCatalogue& m = w.g().media;
    // The effects of earlier rows stay in the pool, since nothing steps them; each row therefore
    // lands in a different slot.
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const int slot = zv::SpawnEffectQuiet(w.g(), c.kind, 10.0f, 20.0f, 30.0f);
        ASSERT_GE(slot, 0);
        const zv::EffectRecord& e = w.At(slot);
        EXPECT_EQ(e.active, 1);
        EXPECT_EQ(e.modelIndex, c.model);
        EXPECT_EQ(e.model, m.effectModels[c.model]);
        EXPECT_EQ(e.frameInterval, c.interval);
        EXPECT_EQ(e.lastFrame, c.last);
        EXPECT_EQ(e.life, c.life);
        EXPECT_FLOAT_EQ(e.size, c.size);
        EXPECT_FLOAT_EQ(e.offset[0], 0.0f);
        EXPECT_FLOAT_EQ(e.offset[1], c.offsetY);
        EXPECT_FLOAT_EQ(e.offset[2], 0.0f);
        EXPECT_FLOAT_EQ(e.rise, c.rise);
        EXPECT_EQ(e.fadeMode, 2);
        EXPECT_EQ(e.fadeDelay, c.fadeDelay);
        EXPECT_FLOAT_EQ(e.fadeRate, c.fadeRate);
        EXPECT_FLOAT_EQ(e.opacity, 1.0f);
        EXPECT_EQ(e.frame, 0);
        EXPECT_EQ(e.frameTimer, 0);
        EXPECT_FLOAT_EQ(e.origin[0], 10.0f);
        EXPECT_FLOAT_EQ(e.origin[1], 20.0f);
        EXPECT_FLOAT_EQ(e.origin[2], 30.0f);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e.velocity[k], 0.0f);
        EXPECT_EQ(e.angle, 0.0f);
        EXPECT_EQ(e.spin, 0.0f);
        // A new effect shows the first image of its sequence, or the shared smoke image where the
        // row has no sequence.
        EXPECT_EQ(e.image, c.frames ? (m.*c.frames)[0] : m.smoke);
        if (c.frames) {
            EXPECT_EQ(e.frameCount, static_cast<int>((m.*c.frames).size()));
        }
        // Animated kinds play their images exactly once.
        if (c.interval < 100) {
            // For example kind 1 has 28 images at 5 updates each, which makes its life of 140.
            EXPECT_EQ(e.life, e.frameCount * e.frameInterval);
        }
    }
    // Kinds run from 0 to 8. One step past either end must give -1 rather than read outside the
    // templates.
    EXPECT_EQ(zv::SpawnEffect(w.g(), 9, 0, 0, 0), -1);
    EXPECT_EQ(zv::SpawnEffect(w.g(), -1, 0, 0, 0), -1);
}

TEST_F(EffectsTest, SplashPlaysItsOwnSoundOnceAndDeletesItWhenItEnds) {
    const int slot = zv::SpawnEffect(w.g(), zv::SplashColumn, 100.0f, 0.0f, 200.0f);
    ASSERT_GE(slot, 0);
    const int copy = w.At(slot).sound;
    ASSERT_GE(copy, 0);
    // The column needs a copy because position, radius and volume belong to one sound, and because
    // it deletes that sound at its end. Doing so to the catalogue's handle would silence later
    // splashes.
    EXPECT_NE(copy, w.g().media.splashSound);
    EXPECT_EQ(w.Plays(copy), 1);
    EXPECT_EQ(w.Plays(w.g().media.splashSound), 0);
    const auto* s = w.Books().SoundInfo(copy);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->volume, 191);  // SeVolume 75 x 2.55
    EXPECT_FLOAT_EQ(s->radius, 1024.0f);
    EXPECT_FLOAT_EQ(s->x, 100.0f);
    EXPECT_FLOAT_EQ(s->z, 200.0f);
    // The image steps every update and the column is drawn until its last one.
    w.Drawn(109);
    // After 109 of 110 updates one is left: the column is still active and shows index 109, the
    // last image.
    EXPECT_EQ(w.At(slot).active, 1);
    EXPECT_EQ(w.At(slot).image, w.g().media.splash[109]);
    EXPECT_TRUE(w.SoundLive(copy));
    EXPECT_EQ(w.Plays(copy), 1);
    w.Drawn(1);
    // The 110th update ends the effect and clears its handles to -1, so the slot keeps no
    // reference to a sound that is gone.
    EXPECT_EQ(w.At(slot).active, 0);
    EXPECT_EQ(w.At(slot).sound, -1);
    EXPECT_EQ(w.At(slot).model, -1);
    EXPECT_FALSE(w.SoundLive(copy));
    EXPECT_EQ(w.g().effects.drawnLastFrame, 0);  // the ended column is not drawn
    // The anchor's quiet splash has no sound.
    const int quiet = zv::SpawnEffectQuiet(w.g(), zv::SplashColumn, 0, 0, 0);
    EXPECT_EQ(w.At(quiet).sound, -1);
    // The total is still the first column's single play, so the quiet spawn started no sound under
    // any handle.
    EXPECT_EQ(w.AllPlays(), 1);
}

TEST_F(EffectsTest, SmokePuffRisesKeepsItsImageAndFadesAfterNinetyUpdates) {
    // One puff is asked for, with zeros for the arguments that would scatter or push it, so its
    // path is exact: x stays at 5 and y gains 1.1 per update.
    ASSERT_EQ(zv::SpawnSmokePuffs(w.g(), 5.0f, 10.0f, 15.0f, 1, 0, 0, 0, 0, 0, 0, 1.1f, 0.0f), 1);
    zv::EffectRecord& e = w.At(0);
    // The size is random, so only its range is tested. The upper end, 0.4, is twice the 0.2 in the
    // smoke template.
    EXPECT_GE(e.size, 0.01f - 1e-6f);
    EXPECT_LE(e.size, 0.4f + 1e-6f);
    for (int n = 1; n <= 120; ++n) {
        w.Drawn(1);
        SCOPED_TRACE("update " + std::to_string(n));
        // Full opacity lasts through update 90, then falls by 1/30 each time: 0.5 at update 105
        // and 0 at 120. The max keeps rounding from giving a negative expectation.
        const float expected = n <= 90 ? 1.0f : std::max(0.0f, 1.0f - static_cast<float>(n - 90) / 30.0f);
        // Update 120 ends the puff, so its values are checked only up to 119; the check after the
        // loop covers the end.
        if (n < 120) {
            ASSERT_EQ(e.active, 1);
            EXPECT_NEAR(e.origin[1], 10.0f + 1.1f * static_cast<float>(n), 1e-3f);
            EXPECT_NEAR(e.origin[0], 5.0f, 1e-6f);
            EXPECT_NEAR(e.opacity, expected, 1e-5f);
            EXPECT_EQ(e.image, w.g().media.smoke);
            ASSERT_EQ(w.Books().lastBatch.size(), 1u);
            EXPECT_NEAR(w.Books().lastBatch[0].opacity, expected, 1e-5f);
        }
    }
    EXPECT_EQ(e.active, 0);
}

TEST_F(EffectsTest, MuzzleSmokeSpawnsEightPuffsThatSlowDown) {
    // The velocity of 100 along x is scaled down at random for each puff to between 0 and 10,
    // while y and z stay 0 and need no check.
    ASSERT_EQ(zv::SpawnMuzzleSmoke(w.g(), 0, 0, 0, 100.0f, 0, 0, 0.5f, 0.01f), 8);
    for (int i = 0; i < 8; ++i) {
        const zv::EffectRecord& e = w.At(i);
        EXPECT_EQ(e.life, 60);
        EXPECT_GE(e.velocity[0], 0.0f);  // no sign changes
        EXPECT_LE(e.velocity[0], 10.0f);
        // The deceleration comes from the puff's own velocity: a puff at 10 per update loses 0.25
        // each update.
        EXPECT_FLOAT_EQ(e.deceleration[0], e.velocity[0] * 0.025f);
        // A puff starts one update's travel ahead of the muzzle. With the muzzle at 0 its origin
        // therefore equals its velocity.
        EXPECT_FLOAT_EQ(e.origin[0], e.velocity[0]);
        EXPECT_FLOAT_EQ(e.rise, 0.5f);
        EXPECT_LE(e.size, 0.3f + 1e-6f);
        EXPECT_GT(e.size, 0.0f);
    }
}

TEST_F(EffectsTest, FullPoolDropsNewEffectsSilently) {
    w.FillPool();
    // The count is taken first to show that a column refused for want of a slot neither copies nor
    // plays its sound.
    const int plays = w.AllPlays();
    EXPECT_EQ(zv::SpawnEffect(w.g(), zv::SplashColumn, 0, 0, 0), -1);
    EXPECT_EQ(w.AllPlays(), plays);
    // The smoke spawners return how many puffs they really placed, so a full pool gives 0 and not
    // an error value.
    EXPECT_EQ(zv::SpawnMuzzleSmoke(w.g(), 0, 0, 0, 1, 1, 1, 0.5f, 0.01f), 0);
    EXPECT_EQ(zv::SpawnSmokePuffs(w.g(), 0, 0, 0, 5, 1, 1, 1, 0, 0, 0, 1.1f, 1.1f), 0);
    EXPECT_EQ(zv::LiveEffects(w.g()), zv::EffectPoolSize);
    // Puffs stop at the last free slot.
    w.At(7).active = 0;
    w.At(900).active = 0;
    // Five puffs are asked for but only slots 7 and 900 are free, so two are made and the rest are
    // dropped.
    EXPECT_EQ(zv::SpawnSmokePuffs(w.g(), 0, 0, 0, 5, 1, 1, 1, 0, 0, 0, 1.1f, 1.1f), 2);
    // Twenty emitters at most.
    for (int i = 0; i < zv::SmokeEmitterCount; ++i) EXPECT_EQ(zv::StartSmoke(w.g(), 0, 0, 0, i % 16), i);
    // Emitters have their own table: the pool is full again here, and they still start. The `i %
    // 16` above keeps the column inside the grid, since there are more emitters than columns.
    EXPECT_EQ(zv::StartSmoke(w.g(), 0, 0, 0, 0), -1);
}

TEST_F(EffectsTest, StartSmokeRefusesCellsOutsideTheGrid) {
    // The arguments are ship slot, layer, row and column. Ships run from 0 to 40 and each cell
    // index from 0 to 15, and the refusals try values just outside.
    EXPECT_EQ(zv::StartSmoke(w.g(), -1, 0, 0, 0), -1);
    EXPECT_EQ(zv::StartSmoke(w.g(), 41, 0, 0, 0), -1);
    EXPECT_EQ(zv::StartSmoke(w.g(), 0, 16, 0, 0), -1);
    EXPECT_EQ(zv::StartSmoke(w.g(), 0, 0, -1, 0), -1);
    EXPECT_EQ(zv::StartSmoke(w.g(), 0, 0, 0, 16), -1);
    // The far corner of the grid is valid, and getting emitter 0 shows that the refused calls used
    // up none.
    EXPECT_EQ(zv::StartSmoke(w.g(), 40, 15, 15, 15), 0);
}

TEST_F(EffectsTest, EmitterPuffsEveryTwelveFramesForTwelveHundredFrames) {
    zv::BattleShip& ship = w.ship(3);
    ship.position[0] = 100, ship.position[1] = 0, ship.position[2] = 50;
    float* off = ship.cells[2][1][3].offset;
    // The ship stands at (100, 0, 50) with no turn, so this offset puts the burning cell at (160,
    // 30, 140), the centre the puffs are compared with.
    off[0] = 60, off[1] = 30, off[2] = 90;
    ASSERT_EQ(zv::StartSmoke(w.g(), 3, 2, 1, 3), 0);
    std::vector<int> puffFrames;
    // The run goes 100 frames past the emitter's 1200, so a puff that came too late would be
    // recorded and fail the size check.
    for (int f = 1; f <= 1300; ++f) {
        // The count is compared across StepSmoke alone. StepEffects can end old puffs, which would
        // hide a new one if it ran in between.
        const int before = zv::LiveEffects(w.g());
        zv::StepSmoke(w.g());
        if (zv::LiveEffects(w.g()) > before) {
            puffFrames.push_back(f);
            // The newest puff is the fresh one of kind 5 at the burning cell.
            for (const zv::EffectRecord& e : w.g().effects.pool) {
                // A puff still at its full life of 120 has not been stepped yet, so it must be the
                // one spawned just now.
                if (e.active != 1 || e.life != 120) continue;
                EXPECT_NEAR(e.origin[0], 160.0f, 0.2f);
                EXPECT_NEAR(e.origin[1], 30.0f, 1.1f);
                EXPECT_NEAR(e.origin[2], 140.0f, 0.2f);
                EXPECT_FLOAT_EQ(e.rise, 1.1f);
            }
        }
        zv::StepEffects(w.g());
    }
    // 1200 frames with one puff in 12 make 100 puffs, the last of them on frame 1200 itself.
    ASSERT_EQ(puffFrames.size(), 100u);
    for (std::size_t i = 0; i < puffFrames.size(); ++i) EXPECT_EQ(puffFrames[i], 12 * static_cast<int>(i + 1));
    // A timer of 0 marks the emitter as free to be started again.
    EXPECT_EQ(w.g().effects.emitters[0].timer, 0);
}

TEST_F(EffectsTest, ExpiredEmitterHandsItsLineToTurning) {
    zv::BattleShip& ship = w.ship(3);
    ship.lineBlockCount[2][3] = 0;  // the burning block was the line's last
    // The line is indexed by layer and column, matching the emitter started at layer 2, row 1,
    // column 3. The 4 is just a value other than 0, so the hand-over can be seen.
    ship.lineTurnCount[2][3] = 4;
    ASSERT_EQ(zv::StartSmoke(w.g(), 3, 2, 1, 3), 0);
    w.Drawn(1200);
    EXPECT_EQ(ship.lineTurnCount[2][3], 4);  // the last puff came on this frame
    w.Drawn(1);
    // The hand-over comes one frame after the last puff, on update 1201, when the emitter has run
    // out.
    EXPECT_EQ(ship.lineTurnCount[2][3], 0);
}

// Effects run by world frames: frame skipping draws fewer of them, but a splash column lasts its 110
// frames whether every frame, one in three or none is drawn.
TEST_F(EffectsTest, EffectsLiveTheSameFramesWhateverIsDrawn) {
    for (int drawEvery : {1, 3, 0}) {
        SCOPED_TRACE(drawEvery);
        // The reset removes what the previous pass left, so each pass begins with an empty pool.
        zv::ResetEffects(w.g());
        const int slot = zv::SpawnEffectQuiet(w.g(), zv::SplashColumn, 0, 0, 0);
        int frames = 0, drawn = 0;
        // The bound of 1000 lets the test fail with a wrong count instead of hanging if the column
        // never ended.
        while (w.At(slot).active == 1 && frames < 1000) {
            zv::StepSmoke(w.g());
            zv::StepEffects(w.g());
            if (drawEvery > 0 && frames % drawEvery == 0) {
                zv::DrawEffects(w.g());
                ++drawn;
            }
            ++frames;
        }
        EXPECT_EQ(frames, 110);
        // Frames are drawn at 0, 3, 6 and so on, so the count is 110 / 3 rounded up: (110 + 2) / 3
        // = 37. The test for 0 also avoids dividing by it.
        EXPECT_EQ(drawn, drawEvery == 0 ? 0 : (110 + drawEvery - 1) / drawEvery);
    }
}

// Drawing shows the effects and changes nothing about them.
TEST_F(EffectsTest, DrawingLeavesTheEffectsAsTheyAre) {
    zv::SpawnEffectQuiet(w.g(), zv::SmallExplosion, 0, 0, 100);
    ASSERT_EQ(zv::SpawnSmokePuffs(w.g(), 5.0f, 10.0f, 15.0f, 1, 1, 1, 1, 0, 0, 0, 1.1f, 1.1f), 1);
    // Three updates bring the effects away from their starting values, so a draw that reset or
    // advanced them would show.
    w.Drawn(3);
    // This copies the whole pool; a reference would follow the changes it is meant to detect.
    const std::vector<zv::EffectRecord> before = w.g().effects.pool;
    for (int i = 0; i < 5; ++i) zv::DrawEffects(w.g());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].life, w.g().effects.pool[i].life) << i;
        EXPECT_EQ(before[i].origin[1], w.g().effects.pool[i].origin[1]) << i;
        EXPECT_EQ(before[i].opacity, w.g().effects.pool[i].opacity) << i;
    }
    EXPECT_EQ(w.Books().lastBatch.size(), 2u);
}

TEST_F(EffectsTest, DrawsFarthestFirstMeasuredFromTheLookAtPoint) {
    zv::SpawnEffectQuiet(w.g(), zv::SmallExplosion, 0, 0, 100);
    zv::SpawnEffectQuiet(w.g(), zv::SmallExplosion, 0, 0, 300);
    zv::SpawnEffectQuiet(w.g(), zv::SmallExplosion, 0, 0, 200);
    // A column is measured from its origin raised by its offset's size: 212.5 up, so about 328 away.
    zv::SpawnEffectQuiet(w.g(), zv::SplashColumn, 0, 0, 250);
    w.Drawn(1);
    const auto& batch = w.Books().lastBatch;
    ASSERT_EQ(batch.size(), 4u);
    // The distance can only be from the look-at point. From the eye at (0, 50, -500) the column
    // would be about 767 away and the explosion at z 300 about 802, and the column would come
    // second.
    EXPECT_FLOAT_EQ(batch[0].position.z, 250.0f);
    EXPECT_FLOAT_EQ(batch[0].position.y, -212.5f);  // drawn at origin + offset
    EXPECT_FLOAT_EQ(batch[1].position.z, 300.0f);
    EXPECT_FLOAT_EQ(batch[2].position.z, 200.0f);
    EXPECT_FLOAT_EQ(batch[3].position.z, 100.0f);
    // The four cards go to the backend in one call, so the order inside the batch is the drawing
    // order.
    EXPECT_EQ(w.Books().billboardBatches, 1);
    EXPECT_EQ(w.g().effects.drawnLastFrame, 4);
}

TEST_F(EffectsTest, CardsAddTheirLightWhenTheirModelIsDrawnAdding) {
    w.kit().SetModelDrawMode(w.g().media.effectModels[3], 2);
    // The draw mode is set before this reset, which takes the templates from the media again; the
    // fixture's own reset ran before the mode was changed.
    zv::ResetEffects(w.g());
    zv::SpawnEffectQuiet(w.g(), zv::SplashColumn, 0, 0, 200);
    zv::SpawnEffectQuiet(w.g(), zv::SmallExplosion, 0, 0, 100);
    w.Drawn(1);
    const auto& b = w.Books().lastBatch;
    ASSERT_EQ(b.size(), 2u);
    // The column is farther away, so it comes first in the batch. It uses another model and must
    // keep normal blending.
    EXPECT_FALSE(b[0].additive);
    EXPECT_TRUE(b[1].additive);
}

TEST_F(EffectsTest, CardsTakeTheModelsShapeSizeAndFacing) {
    zv::SpawnEffectQuiet(w.g(), zv::SplashColumn, 0, 0, 400);
    zv::SpawnEffectQuiet(w.g(), zv::WakeRing, 0, 0, 300);
    // The four effects are spawned from far to near, so the batch keeps the spawn order and the
    // indices below match it.
    const int flash = zv::SpawnEffectQuiet(w.g(), zv::MuzzleFlash, 0, 0, 200);
    zv::SpawnEffectQuiet(w.g(), zv::LargeExplosion, 0, 0, 100);
    // The spin is added to the angle at each update, so the single update below turns the angle
    // from 0 to 0.25.
    w.At(flash).spin = 0.25f;
    w.Drawn(1);
    const auto& b = w.Books().lastBatch;
    ASSERT_EQ(b.size(), 4u);
    // The column stands 2.5 times the card: 180 wide, from 200 to 450 above its place.
    EXPECT_EQ(b[0].facing, kit::Facing::Upright);
    EXPECT_FLOAT_EQ(b[0].left, -90.0f);
    EXPECT_FLOAT_EQ(b[0].right, 90.0f);
    EXPECT_FLOAT_EQ(b[0].bottom, 200.0f);
    EXPECT_FLOAT_EQ(b[0].top, 450.0f);
    EXPECT_FLOAT_EQ(b[0].roll, 0.0f);
    // The wake ring lies on the water, 120 across, 4 above its place.
    EXPECT_EQ(b[1].facing, kit::Facing::Flat);
    EXPECT_FLOAT_EQ(b[1].left, -60.0f);
    EXPECT_FLOAT_EQ(b[1].top, 60.0f);
    EXPECT_FLOAT_EQ(b[1].position.y, 4.0f);
    // Flashes and explosions face the eye and roll by their angle.
    EXPECT_EQ(b[2].facing, kit::Facing::Full);
    // The flash card's half width of 60 at size 0.5 gives 30.
    EXPECT_FLOAT_EQ(b[2].right, 30.0f);
    EXPECT_FLOAT_EQ(b[2].roll, 0.25f);
    EXPECT_EQ(b[3].facing, kit::Facing::Full);
    // The large explosion uses the card with a half height of 100 at size 1.5, which gives 150.
    EXPECT_FLOAT_EQ(b[3].top, 150.0f);
}

struct WakeCase {
    const char* name;
    int bridge;
    int zizido;  // 1: an aircraft with blocks in its bottom row leaves rings too
    float step;  // distance moved each frame
    bool alive;
    std::vector<int> rings;  // frames with a new ring
};

TEST_F(EffectsTest, MovingShipsLeaveWakeRingsEveryThirteenFrames) {
    // The speed limit lies between 0.0625, which leaves nothing, and 0.125, which still leaves
    // rings. Both steps are exact in binary, so adding them up brings no rounding into the
    // positions.
    const WakeCase cases[] = {
        {"moving ship", kBridge, 1, 1.0f, true, {13, 26, 39}},
        {"slow ship", kBridge, 0, 0.125f, true, {13, 26, 39}},
        {"drifting", kBridge, 1, 0.0625f, true, {}},
        {"aircraft", kCockpit, 0, 1.0f, true, {}},
        {"sunk", kBridge, 1, 1.0f, false, {}},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        zv::ResetEffects(w.g());
        w.g().settings.Zizido = c.zizido;
        zv::BattleShip& s = w.BuildHull(5, c.bridge, 3, 0, 0, 0);
        // The timer starts from 0 so the first ring falls on frame 13 whatever the ship's earlier
        // state was.
        s.wakeTimer = 0;
        if (!c.alive) s.weight = 0.0f;
        std::vector<int> rings;
        for (int f = 1; f <= 40; ++f) {
            // The previous position must be taken before the move, since the difference between
            // the two is the ship's movement in this frame.
            for (int k = 0; k < 3; ++k) s.previousPosition[k] = s.position[k];
            s.position[0] += c.step;
            // Effects are never stepped in this loop, so the count can only grow and a rise means
            // a new ring.
            const int before = zv::LiveEffects(w.g());
            zv::StepWake(w.g(), 5);
            if (zv::LiveEffects(w.g()) > before) rings.push_back(f);
        }
        EXPECT_EQ(rings, c.rings);
        if (!rings.empty()) {
            const zv::EffectRecord& e = w.At(0);
            EXPECT_EQ(e.lastFrame, 28);
            EXPECT_FLOAT_EQ(e.size, 1.5f);
            // Slot 0 holds the first ring, left on frame 13, so it lies 13 steps along x from the
            // start, under the ship's centre.
            EXPECT_FLOAT_EQ(e.origin[0], 13.0f * c.step + s.centre[0]);
            EXPECT_FLOAT_EQ(e.origin[1], -1.0f);
            EXPECT_FLOAT_EQ(e.origin[2], s.centre[2]);
            EXPECT_EQ(e.sound, -1);
        }
    }
}

TEST_F(EffectsTest, SeaScrollDriftsAndFollowsTheEyesLastStep) {
    zv::BattleCamera& c = w.camera();
    float* last = w.g().effects.scrollEye;
    last[0] = 10.0f, c.eye[0] = 0.0f;  // the eye went 10 along -x and 20 along +z
    last[2] = 0.0f, c.eye[2] = 20.0f;
    // The listener takes previousEye over before the scroll runs; the scroll keeps its own.
    c.previousEye[0] = c.eye[0], c.previousEye[2] = c.eye[2];
    zv::ScrollSea(w.g());
    const float* s = w.g().effects.seaScroll;
    // The first pair adds a constant drift to the eye's movement: 0.00025 - 10 x 0.0005 =
    // -0.00475, and below it -0.0002 - 20 x 0.0005 = -0.0102. The second pair follows the eye
    // alone, with a factor of 0.0015.
    EXPECT_FLOAT_EQ(s[0], 0.00025f - 10.0f * 0.0005f);
    EXPECT_FLOAT_EQ(s[1], -0.0002f - 20.0f * 0.0005f);
    EXPECT_FLOAT_EQ(s[2], -10.0f * 0.0015f);
    EXPECT_FLOAT_EQ(s[3], -20.0f * 0.0015f);
    // A still eye adds the drift alone; the drift wraps to 0 at 1 or beyond.
    w.g().effects.seaScroll[0] = 0.99990f;
    zv::ScrollSea(w.g());
    // 0.9999 + 0.00025 passes 1 and the value restarts at exactly 0; the excess of 0.00015 is
    // dropped.
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    // The unchanged value shows that the first call stored the eye: otherwise the same movement
    // would be added a second time.
    EXPECT_FLOAT_EQ(s[3], -20.0f * 0.0015f);
}

TEST_F(EffectsTest, GunneryHooksStartEffectsAndMuzzleSmoke) {
    zv::ConnectEffectHooks(w.g());
    const float at[3] = {1, 2, 3};
    const float v[3] = {20, 0, 0};
    w.g().gunnery.hooks.effect(w.g(), 0, at);
    EXPECT_EQ(w.At(0).lastFrame, 110);
    // The hook goes through the spawn with sound, so the column owns a sound copy.
    EXPECT_GE(w.At(0).sound, 0);
    w.g().gunnery.hooks.smoke(w.g(), at, v);
    // The splash column takes slot 0 and the muzzle smoke adds eight puffs behind it, nine in all.
    EXPECT_EQ(zv::LiveEffects(w.g()), 9);
    EXPECT_EQ(w.At(1).life, 60);
    EXPECT_FLOAT_EQ(w.At(1).rise, 0.5f);
}

TEST_F(EffectsTest, EffectsNeverDrawFromTheWorldsGenerator) {
    // This is a copy of the generator's state. If spawning or drawing took even one number from
    // the world's generator, the next numbers of the two would differ.
    util::Rng before = w.g().battle.rng;
    zv::SpawnMuzzleSmoke(w.g(), 0, 0, 0, 1, 1, 1, 0.5f, 0.01f);
    zv::SpawnSmokePuffs(w.g(), 0, 0, 0, 4, 1, 1, 1, 0, 0, 0, 1.1f, 1.1f);
    w.Drawn(5);
    EXPECT_EQ(w.g().battle.rng.Next(), before.Next());
}

TEST_F(EffectsTest, ResetFreesInstancesSoundsAndEmitters) {
    const int slot = zv::SpawnEffect(w.g(), zv::SplashColumn, 0, 0, 0);
    const int copy = w.At(slot).sound;
    zv::StartSmoke(w.g(), 1, 1, 1, 1);
    zv::ResetEffects(w.g());
    EXPECT_EQ(zv::LiveEffects(w.g()), 0);
    EXPECT_FALSE(w.SoundLive(copy));
    for (const zv::SmokeEmitter& e : w.g().effects.emitters) EXPECT_EQ(e.timer, 0);
    // A frame after the reset must find nothing to step or draw, neither an old effect nor a puff
    // from the old emitter.
    w.Drawn(1);
    EXPECT_EQ(w.g().effects.drawnLastFrame, 0);
}

TEST_F(EffectsTest, ReleaseAtGameEndFreesEverythingAndTakesTheTemplatesAfreshLater) {
    const int copy = w.At(zv::SpawnEffect(w.g(), zv::SplashColumn, 0, 0, 0)).sound;
    zv::StartSmoke(w.g(), 1, 1, 1, 1);
    zv::ReleaseEffects(w.g());
    EXPECT_EQ(zv::LiveEffects(w.g()), 0);
    EXPECT_FALSE(w.SoundLive(copy));
    EXPECT_EQ(w.g().effects.emitters[0].timer, 0);
    EXPECT_FALSE(w.g().effects.templatesReady);
    // A later spawn takes the templates from the catalogue again.
    const int slot = zv::SpawnEffectQuiet(w.g(), zv::WakeRing, 0, 0, 0);
    ASSERT_GE(slot, 0);
    // Getting the catalogue's first image shows that the templates were filled on demand, without
    // a reset in between.
    EXPECT_EQ(w.At(slot).image, w.g().media.smallSplash[0]);
}

TEST_F(EffectsTest, MissingMediaDrawNothingButEffectsStillRun) {
    w.g().media.effectModels[3] = -1;
    w.g().media.bigExplosion.clear();
    // The reset makes the templates take over the missing model and the emptied image list.
    zv::ResetEffects(w.g());
    const int slot = zv::SpawnEffect(w.g(), zv::LargeExplosion, 0, 0, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(w.At(slot).image, -1);
    // The life of 220 belongs to the template and not to the number of images, so the effect ends
    // on time even with no image to show.
    w.Drawn(220);
    EXPECT_EQ(w.At(slot).active, 0);
    EXPECT_EQ(w.Books().billboardCards, 0);
}

}  // namespace
}  // namespace zvtest
