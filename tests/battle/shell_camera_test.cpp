// The shell camera: the look-ahead that decides whether a shot is followed, the start, the following
// step, the linger after an impact and the hand-back, and a battle that is the same with it on or off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/camera.h"
#include "battle/gunnery.h"
#include "battle/shell_camera.h"
#include "gunnery_fixture.h"

namespace {

using zvtest::GunGame;

constexpr float kPi = 3.14159265f;
constexpr float kAhead = -kPi / 2.0f;  // A for psi 0: straight along +z
constexpr int kTarget = 1;

// A target in slot 1 of side 1: one block per type along z at layer 0, row 0, the first at z = 300,
// 500 units up (out of the water), with an engine and a bridge out of the way at layer 5.
zv::BattleShip& Target(GunGame& gg, const std::vector<int>& types, float x = 0.0f) {
    zv::ShipDesign& design = *gg.g().ships.working;
    design = zv::ShipDesign{};
    int column = 0;
    for (int type : types) design.cells[0][0][column++] = {1, type, {}};
    design.cells[5][0][0] = {1, zvtest::kEngine, {}};
    design.cells[5][0][1] = {1, zvtest::kBridge, {}};
    zv::BuildFromEditor(gg.g(), kTarget, 0.0f);
    zv::BattleShip& s = gg.g().ships[kTarget];
    const float at[3] = {x, 500.0f, 300.0f};
    for (int k = 0; k < 3; ++k) s.position[k] = s.previousPosition[k] = at[k];
    s.side = 1;
    return s;
}

// A shell flying along +z at layer 0's height from z = `fromZ`.
zv::Shell& ShellAlong(GunGame& gg, float fromZ, float speed, int penetration, float charge, int kind = 0) {
    const float from[3] = {0.0f, 500.0f, fromZ};
    const float v[3] = {0.0f, 0.0f, speed};
    return gg.PlaceShell(3, kind, from, v, penetration, charge, -1);
}

struct ForecastCase {
    const char* name;
    std::vector<int> types;  // the target's blocks along z
    int penetration;
    float charge;
    int kind;
    int follow;
    int column;              // the deciding block, -1 none
};

TEST(ShellForecast, FollowsOnlyShotsThatReachABlockWithExplosivePower) {
    using namespace zvtest;
    const ForecastCase cases[] = {
        {"magazine first", {kMagazine, kHull}, 30, 20.0f, 0, 1, 0},
        {"through a hull into the magazine", {kHull, kMagazine}, 15, 20.0f, 0, 1, 1},
        {"spent in the hull", {kHull, kHull, kMagazine}, 15, 20.0f, 0, 0, 1},
        {"only hulls", {kHull, kHull}, 200, 20.0f, 0, 0, -1},
        {"a small charge clears the hull first", {kHull, kMagazine}, 25, 5.0f, 0, 0, 0},
        {"deflected by armour", {kArmour, kMagazine}, 30, 20.0f, zv::WeaponDeflected, 0, 0},
        {"armour does not turn other shells", {kArmour, kMagazine}, 30, 20.0f, 0, 1, 1},
    };
    for (const ForecastCase& c : cases) {
        SCOPED_TRACE(c.name);
        GunGame gg;
        Target(gg, c.types);
        // At 200 a frame the frame that reaches the ship touches its first two blocks at once.
        ShellAlong(gg, -50.0f, 200.0f, c.penetration, c.charge, c.kind);
        const zv::ShellForecast f = zv::ForecastShell(gg.g(), 3);
        EXPECT_EQ(f.follow, c.follow);
        if (c.column >= 0) {
            EXPECT_EQ(f.ship, kTarget);
            EXPECT_EQ(f.column, c.column);
        } else {
            EXPECT_EQ(f.ship, -1);
        }
    }
}

TEST(ShellForecast, ASplashOrAShipOutOfReachIsNotFollowed) {
    GunGame gg;
    Target(gg, {zvtest::kMagazine});
    // Falling 5 a frame from 50 up: the sea, long before the ship.
    const float from[3] = {0.0f, 50.0f, 0.0f};
    const float v[3] = {0.0f, 5.0f, 20.0f};
    gg.PlaceShell(3, 0, from, v, 30, 20.0f, -1);
    zv::ShellForecast f = zv::ForecastShell(gg.g(), 3);
    EXPECT_EQ(f.follow, 0);
    EXPECT_EQ(f.frames, 10);
    // Passing the magazine 40 to the side: no block is touched.
    const float beside[3] = {40.0f, 500.0f, 0.0f};
    const float along[3] = {0.0f, 0.0f, 20.0f};
    gg.PlaceShell(3, 0, beside, along, 30, 20.0f, -1);
    EXPECT_EQ(zv::ForecastShell(gg.g(), 3).follow, 0);
    // A shell the ship owns never hits it.
    zv::Shell& own = ShellAlong(gg, 0.0f, 20.0f, 30, 20.0f);
    own.owner = kTarget;
    EXPECT_EQ(zv::ForecastShell(gg.g(), 3).follow, 0);
}

TEST(ShellForecast, LooksAheadFiveHundredFortyFrames) {
    // One unit a frame; the sphere around the magazine (z = 300) is touched once the shell is at 270.
    for (int frames : {535, 540, 545}) {
        SCOPED_TRACE(frames);
        GunGame gg;
        Target(gg, {zvtest::kMagazine});
        ShellAlong(gg, 270.0f - static_cast<float>(frames), 1.0f, 30, 20.0f);
        const zv::ShellForecast f = zv::ForecastShell(gg.g(), 3);
        EXPECT_EQ(f.follow, frames <= zv::ShellLookAheadFrames ? 1 : 0);
        EXPECT_EQ(f.frames, frames <= zv::ShellLookAheadFrames ? frames : zv::ShellLookAheadFrames);
    }
}

TEST(ShellForecast, ComputerShipsCoastIntoThePath) {
    // The target starts 300 to the side, drifting towards the shell's line: velocity 300 / 49 runs out
    // at the line (damping 0.98). Only a computer ship moves in the look-ahead.
    for (bool computer : {true, false}) {
        SCOPED_TRACE(computer);
        GunGame gg;
        zv::BattleShip& t = Target(gg, {zvtest::kMagazine}, -300.0f);
        t.velocity[0] = 300.0f / 49.0f;
        if (computer) gg.g().mission.ai[kTarget].slot = kTarget;
        ShellAlong(gg, -1700.0f, 10.0f, 30, 20.0f);
        const zv::ShellForecast f = zv::ForecastShell(gg.g(), 3);
        EXPECT_EQ(f.follow, computer ? 1 : 0);
        EXPECT_EQ(t.position[0], -300.0f);  // the live ship stays where it is
    }
}

TEST(ShellForecast, TheAnchorTurnKeepsThePlayersShipOutOfReach) {
    // The player's ship (slot 0) with a magazine in the shell's path, 100 frames away.
    for (int anchor : {0, 50, 150}) {
        SCOPED_TRACE(anchor);
        GunGame gg;
        gg.Build(0, {{0, 0, 0, zvtest::kMagazine}}, 0.0f, 500.0f, 300.0f);
        gg.g().battle.AnchorTimer = anchor;
        ShellAlong(gg, 270.0f - 1000.0f, 10.0f, 30, 20.0f);
        EXPECT_EQ(zv::ForecastShell(gg.g(), 3).follow, anchor < 100 ? 1 : 0);
    }
}

// The values of the world that a look-ahead must not touch.
struct WorldPrint {
    std::vector<float> numbers;
    std::vector<int> counts;
};

WorldPrint Print(GunGame& gg, const std::vector<int>& sounds) {
    zv::Game& g = gg.g();
    WorldPrint p;
    for (const zv::Shell& sh : zv::GunneryOf(g).shells) {
        for (int k = 0; k < 3; ++k) p.numbers.insert(p.numbers.end(), {sh.position[k], sh.velocity[k]});
        p.counts.insert(p.counts.end(), {sh.penetration, sh.lifetime, sh.inUse, sh.splashed, sh.muzzleGuard});
    }
    for (int i = 0; i < zv::ShipSlotTotal; ++i) {
        const zv::BattleShip& s = g.ships[i];
        for (int k = 0; k < 3; ++k) p.numbers.insert(p.numbers.end(), {s.position[k], s.velocity[k], s.thrust[k]});
        p.numbers.push_back(s.weight);
        p.counts.push_back(s.liveBlocks);
        for (int l = 0; l < zv::ShipGrid; ++l)
            for (int r = 0; r < zv::ShipGrid; ++r)
                for (int c = 0; c < zv::ShipGrid; ++c)
                    p.counts.insert(p.counts.end(), {s.cells[l][r][c].present, s.cells[l][r][c].durability});
    }
    zv::BattleState& b = g.battle;
    util::Rng world = b.rng, cosmetic = b.cosmetic;
    p.counts.insert(p.counts.end(), {static_cast<int>(world.Next()), static_cast<int>(cosmetic.Next()), b.ShellCam,
                                     b.camera.shellSlot, b.AnchorTimer});
    for (int sound : sounds) p.counts.push_back(gg.Plays(sound));
    p.counts.push_back(static_cast<int>(gg.effects.size()));
    return p;
}

TEST(ShellForecast, LeavesTheWorldAsItWas) {
    GunGame gg;
    zv::Game& g = gg.g();
    gg.dir.Write("ding.wav", zvtest::MakeWav(0.1));
    std::vector<int> sounds;
    for (int* sound : {&g.media.hullHitSound, &g.media.splashSound, &g.media.explosionSound,
                       &g.media.shellSounds[0], &g.media.shellSounds[1], &g.media.shellSounds[2]}) {
        *sound = gg.kit().LoadSound("ding.wav", true);
        sounds.push_back(*sound);
    }
    // A drifting computer ship whose hull a small charge clears on its way to the magazine, and a second
    // shell already falling towards the sea.
    zv::BattleShip& t = Target(gg, {zvtest::kHull, zvtest::kHull, zvtest::kMagazine});
    g.mission.ai[kTarget].slot = kTarget;
    t.velocity[0] = 0.5f;
    t.thrust[2] = 0.2f;
    zv::Shell& sh = ShellAlong(gg, 0.0f, 20.0f, 100, 5.0f);
    sh.impactSound = sounds[0];
    const float high[3] = {500.0f, 300.0f, 0.0f};
    const float falling[3] = {0.0f, 10.0f, 0.0f};
    gg.PlaceShell(7, 0, high, falling, 10, 20.0f, -1);
    g.battle.AnchorTimer = 5;
    const WorldPrint before = Print(gg, sounds);
    zv::ForecastShell(g, 3);
    zv::ForecastShell(g, 7);
    const WorldPrint after = Print(gg, sounds);
    EXPECT_EQ(before.numbers, after.numbers);
    EXPECT_EQ(before.counts, after.counts);
}

TEST(ShellCamera, OffsetIsBehindTheShellTurnedByItsYaw) {
    const float views[6][3] = {{300, 55, 0}, {300, 0, 0}, {300, 0, 160}, {300, 0, -160}, {300, 55, 160}, {300, 55, -160}};
    for (int pick = 0; pick < 6; ++pick) {
        float at[3];
        zv::ShellCameraOffset(0, pick, 0.0f, at);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(at[k], views[pick][k]) << pick;
        // Turned: 300 back along the flight, the side part across it, the height kept.
        for (float yaw : {0.7f, -2.0f}) {
            zv::ShellCameraOffset(0, pick, yaw, at);
            const float dir[2] = {-std::cos(yaw), std::sin(yaw)};   // the way the shell flies
            const float side[2] = {std::sin(yaw), std::cos(yaw)};
            EXPECT_NEAR(at[0] * dir[0] + at[2] * dir[1], -300.0f, 1e-3f);
            EXPECT_NEAR(at[0] * side[0] + at[2] * side[1], views[pick][2], 1e-3f);
            EXPECT_FLOAT_EQ(at[1], views[pick][1]);
        }
    }
    float torpedo[3];
    zv::ShellCameraOffset(1, 3, kPi / 2.0f, torpedo);  // flying along +z: 300 ahead is +z
    EXPECT_NEAR(torpedo[0], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(torpedo[1], 55.0f);
    EXPECT_NEAR(torpedo[2], 300.0f, 1e-3f);
}

TEST(ShellCamera, StartsOnlyOnAShotWorthFollowingAndSavesTheView) {
    struct Case {
        int type;       // the target's block
        int shellCam;   // already on
        bool starts;
    } cases[] = {{zvtest::kMagazine, 0, true}, {zvtest::kHull, 0, false}, {zvtest::kMagazine, 1, false}};
    for (const Case& c : cases) {
        GunGame gg;
        zv::Game& g = gg.g();
        Target(gg, {c.type});
        zv::Shell& sh = ShellAlong(gg, 0.0f, 20.0f, 30, 20.0f);
        sh.yaw = 0.3f;
        g.battle.ShellCam = c.shellCam;
        g.battle.camera.eye[0] = 11.0f;
        g.battle.camera.yaw = 0.25f;
        g.battle.LabelY = 0;
        const util::Rng world = g.battle.rng;
        zv::StartShellCamera(g, 3);
        const zv::BattleCamera& cam = g.battle.camera;
        EXPECT_EQ(g.battle.ShellCam, c.starts ? 1 : c.shellCam);
        EXPECT_EQ(cam.shellSlot, c.starts ? 3 : -1);
        EXPECT_EQ(g.battle.LabelY, c.starts ? -100 : 0);
        util::Rng a = world, b = g.battle.rng;
        EXPECT_EQ(a.Next(), b.Next());  // the view's draw is the drawing generator's
        if (!c.starts) continue;
        EXPECT_EQ(cam.savedEye[0], 11.0f);
        EXPECT_EQ(cam.savedYaw, 0.25f);
        EXPECT_EQ(cam.lingerFrames, 0);
        EXPECT_NEAR(std::hypot(cam.shellOffset[0], cam.shellOffset[2]), 300.0f, 50.0f);
    }
}

TEST(ShellCamera, FollowsTheShellLingersSixtyFramesAfterTheImpactAndHandsBack) {
    GunGame gg;
    zv::Game& g = gg.g();
    Target(gg, {zvtest::kMagazine});
    zv::Shell& sh = ShellAlong(gg, 0.0f, 20.0f, 5, 20.0f);
    sh.yaw = 0.5f;
    zv::BattleCamera& cam = g.battle.camera;
    cam.eye[0] = 1.0f;
    cam.eye[1] = 2.0f;
    cam.eye[2] = 3.0f;
    cam.yaw = -1.0f;
    zv::StartShellCamera(g, 3);
    ASSERT_EQ(g.battle.ShellCam, 1);
    int frames = 0;
    while (g.battle.ShellCam == 1 && frames < 100) {
        const float was[3] = {sh.position[0], sh.position[1], sh.position[2]};
        zv::StepShells(g);
        // The menu open or not, the camera rides with the shell, one move behind it.
        g.battle.MenuOpen = frames % 2;
        zv::UpdateCamera(g, 2);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(cam.eye[k], was[k] + cam.shellOffset[k], 1e-3f);
        EXPECT_EQ(cam.yaw, 0.5f);
        ++frames;
    }
    // 300 - 30 (the sphere) from 0 at 20 a frame.
    EXPECT_EQ(frames, 14);
    ASSERT_EQ(g.battle.ShellCam, 2);
    EXPECT_EQ(gg.ActiveShells(), 0);
    int linger = 0;
    while (g.battle.ShellCam == 2 && linger < 100) {
        zv::StepShellCameraLinger(g);
        ++linger;
    }
    EXPECT_EQ(linger, zv::ShellLingerFrames);
    EXPECT_EQ(g.battle.ShellCam, 0);
    EXPECT_EQ(cam.eye[0], 1.0f);
    EXPECT_EQ(cam.eye[1], 2.0f);
    EXPECT_EQ(cam.eye[2], 3.0f);
    EXPECT_EQ(cam.yaw, -1.0f);
    EXPECT_EQ(cam.shellSlot, -1);
    // Off, the linger step does nothing.
    cam.eye[0] = 9.0f;
    zv::StepShellCameraLinger(g);
    EXPECT_EQ(cam.eye[0], 9.0f);
}

TEST(ShellCamera, AShellThatEndsWithoutAnImpactHandsTheViewBack) {
    enum { kSinks, kRunsOut } const ends[] = {kSinks, kRunsOut};
    for (auto end : ends) {
        SCOPED_TRACE(end);
        GunGame gg;
        zv::Game& g = gg.g();
        zv::BattleShip& t = Target(gg, {zvtest::kMagazine});
        zv::Shell& sh = ShellAlong(gg, 0.0f, 20.0f, 30, 20.0f);
        g.battle.camera.eye[0] = 4.0f;
        g.battle.camera.yaw = 0.75f;
        zv::StartShellCamera(g, 3);
        ASSERT_EQ(g.battle.ShellCam, 1);
        if (end == kSinks) {
            t.weight = 0.0f;        // the target is gone before the shell gets there
            sh.velocity[1] = 60.0f; // and the shell drops into the sea
        } else {
            sh.lifetime = 3;
        }
        for (int f = 0; f < 20 && g.battle.ShellCam != 0; ++f) {
            zv::StepShells(g);
            zv::UpdateCamera(g, 2);
        }
        EXPECT_EQ(g.battle.ShellCam, 0);
        EXPECT_EQ(g.battle.camera.eye[0], 4.0f);
        EXPECT_EQ(g.battle.camera.yaw, 0.75f);
    }
}

// The ship states a shot leaves behind: every block and the world generator.
std::vector<int> Outcome(zv::Game& g) {
    std::vector<int> out;
    for (int i = 0; i < 2; ++i) {
        const zv::BattleShip& s = g.ships[i];
        out.insert(out.end(), {static_cast<int>(s.weight), s.liveBlocks, s.pendingExplosions});
        for (int c = 0; c < zv::ShipGrid; ++c)
            out.insert(out.end(), {s.cells[0][0][c].present, s.cells[0][0][c].durability});
    }
    out.push_back(static_cast<int>(g.battle.rng.Next()));
    return out;
}

TEST(ShellCamera, TheKillCameraNeverChangesTheBattle) {
    std::vector<int> results[2];
    for (int killCam : {1, 0}) {
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = killCam;
        zv::GunneryOf(g).hooks.startShellCamera = zv::StartShellCamera;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 500.0f, 0.0f);
        zv::WeaponMount& m = s.mounts[0];
        m.def.Barrels = 1;
        m.def.Spread = 0.0f;
        m.def.ShellFactor = 0.0f;
        m.def.ShellDrag = 1.0f;
        m.def.MuzzleSpeed = 100.0f;
        m.def.Penetration = 15;
        m.def.Charge = 20.0f;
        // Barrel 0 leaves at x = -30: the target's line.
        Target(gg, {zvtest::kHull, zvtest::kMagazine, zvtest::kHull}, -30.0f);
        int followed = 0;
        for (int f = 0; f < 120; ++f) {
            if (f == 0) zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
            zv::StepShellCameraLinger(g);
            zv::StepShells(g);
            zv::UpdateCamera(g, 2);
            followed += g.battle.ShellCam != 0 ? 1 : 0;
        }
        EXPECT_EQ(followed > 60, killCam == 1);
        EXPECT_EQ(g.battle.ShellCam, 0);
        EXPECT_EQ(gg.g().ships[kTarget].cells[0][0][1].present, 0);  // the magazine went
        results[killCam] = Outcome(g);
    }
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
