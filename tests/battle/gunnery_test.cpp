// Gunnery: bursts, reload, the player's trigger and selection, shell flight over water, owners and
// anchor turns, the penetration walk and deflection.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/damage.h"
#include "gunnery_fixture.h"

namespace {

// Six hull blocks in a row along z, 500 units up: a target for the penetration walk.
zv::BattleShip& HullLine(zvtest::GunGame& gg) {
    // Neighbouring columns are 30 units apart, so column c is centred at z = 30c, from 0 to 150.
    // Build puts the engine and bridge on layer 5, away from this line.
    return gg.Build(0,
                    {{0, 0, 0, zvtest::kHull},
                     {0, 0, 1, zvtest::kHull},
                     {0, 0, 2, zvtest::kHull},
                     {0, 0, 3, zvtest::kHull},
                     {0, 0, 4, zvtest::kHull},
                     {0, 0, 5, zvtest::kHull}},
                    0.0f, 500.0f, 0.0f);
}

using zvtest::Cell;
using zvtest::GunGame;

constexpr float kPi = 3.14159265f;
// The fire calls take the yaw as A = -(psi + pi/2), where psi is the heading measured from +z. For
// psi 0 that is -pi/2, and for psi 90 degrees it is -pi.
constexpr float kAhead = -kPi / 2.0f;  // A for psi 0: straight along +z

// Starts of the shells fired this frame (lifetime still full).
std::vector<std::array<float, 3>> NewShells(GunGame& gg) {
    // This must run after firing and before StepShells, which ages the shells; later a new shell
    // can no longer be told from an old one.
    std::vector<std::array<float, 3>> out;
    for (const zv::Shell& sh : zv::GunneryOf(gg.g()).shells)
        if (sh.lifetime == zv::ShellLifetime) out.push_back({sh.start[0], sh.start[1], sh.start[2]});
    return out;
}

// A negative barrel count keeps its size but skips the shot on the trigger frame. The muzzles
// stand at x -10, 0 and 10, which scale 3 turns into -30, 0 and 30.
struct BurstCase {
    short barrels;
    int salvo;
    std::vector<int> frames;   // frames on which a shell leaves
    std::vector<float> xs;     // the muzzle each one leaves from (x of FirePos0..2; models at scale 3)
};

TEST(Gunnery, BurstFiresOneBarrelAfterAnotherSalvoValueApart) {
    // With three barrels and a salvo value of 5 the shells leave on frames 0, 5 and 10. With -3
    // the first is left out, so only 5 and 10 remain, from the second and third muzzle.
    const BurstCase cases[] = {
        {3, 5, {0, 5, 10}, {-30.0f, 0.0f, 30.0f}},
        {-3, 5, {5, 10}, {0.0f, 30.0f}},  // the trigger frame fires nothing
        {3, 0, {0}, {-30.0f}},            // no timer: only the first barrel
        {1, 4, {0}, {-30.0f}},
        {12, 2, {0, 2, 4}, {-30.0f, 0.0f, 30.0f}},  // ten barrels; the model has three muzzles
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.barrels);
        GunGame gg;
        // With KillCam on, a player's shell would be offered to the shell camera; switching it off
        // keeps the camera out of the count.
        gg.g().settings.KillCam = 0;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        ASSERT_EQ(s.weaponCount, 1);
        zv::WeaponMount& m = s.mounts[0];
        ASSERT_GE(m.model, 0);
        // The 12 in the table only marks this row; the mount itself gets ten barrels.
        m.def.Barrels = c.barrels > 10 ? 10 : c.barrels;
        m.def.SalvoValue = c.salvo;
        m.def.Spread = 0.0f;
        // The reload outlasts the 40 frames of the run, so the weapon does not come ready again
        // during the burst.
        m.def.ReloadFrames = 200;
        std::vector<int> frames;
        std::vector<float> xs;
        for (int f = 0; f < 40; ++f) {
            // The weapons step before the trigger, so the shot on frame 0 comes from FireWeapon
            // itself and the barrels after it come from this call on later frames.
            zv::StepWeapons(gg.g(), 0);
            if (f == 0) {
                // FireWeapon is called directly here, so the test sets the reload that FirePlayer
                // would otherwise start.
                m.reloadCounter = m.def.ReloadFrames;
                zv::DrawDispersion(gg.g(), m.def.Spread);
                zv::FireWeapon(gg.g(), 0, kAhead, 0.0f, 0, m.model, 0);
            }
            for (const auto& start : NewShells(gg)) {
                frames.push_back(f);
                xs.push_back(start[0]);
            }
            // Stepping the shells takes them off their full lifetime, so the next frame's
            // NewShells does not count them again.
            zv::StepShells(gg.g());
        }
        if (c.barrels == 12) {
            // Ten barrels two frames apart; the first three show the three muzzles.
            ASSERT_EQ(frames.size(), 10u);
            // Ten barrels two frames apart leave on frames 0, 2, 4 and so on up to 18.
            for (int i = 0; i < 10; ++i) EXPECT_EQ(frames[i], 2 * i);
            frames.resize(3);
            xs.resize(3);
        }
        EXPECT_EQ(frames, c.frames);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 0.01f);
    }
}

TEST(Gunnery, ShellLeavesAlongTheAimWithDispersionFromTheWorldGenerator) {
    GunGame gg;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
    zv::WeaponMount& m = s.mounts[0];
    m.def.MuzzleSpeed = 10.0f;
    // psi = 90 degrees (heading +x), theta = 0.
    zv::DrawDispersion(gg.g(), 0.0f);
    zv::FireWeapon(gg.g(), 0, -(kPi / 2.0f + kPi / 2.0f), 0.0f, 0, m.model, 0);
    const zv::Shell& sh = zv::GunneryOf(gg.g()).shells[0];
    EXPECT_NEAR(sh.velocity[0], 10.0f, 1e-4f);
    EXPECT_NEAR(sh.velocity[1], 0.0f, 1e-4f);
    EXPECT_NEAR(sh.velocity[2], 0.0f, 1e-4f);

    // The same seed gives the same dispersion; each component is a multiple of the spread up to 10.
    gg.g().battle.rng.Seed(42);
    zv::DrawDispersion(gg.g(), 0.5f);
    const float* d = zv::GunneryOf(gg.g()).dispersion;
    // The values are copied because `d` points at the gunnery's own array, which the second draw
    // overwrites.
    const float first[3] = {d[0], d[1], d[2]};
    gg.g().battle.rng.Seed(42);
    zv::DrawDispersion(gg.g(), 0.5f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d[k], first[k]);
        EXPECT_LE(std::fabs(d[k]), 5.0f);
        // With a spread of 0.5 each component is a whole number of halves between -5 and 5. Halves
        // are exact in binary, so the remainder can be compared with 0 exactly.
        EXPECT_EQ(std::fmod(std::fabs(d[k]), 0.5f), 0.0f);
    }
}

TEST(Gunnery, ReloadCountsDownOnlyWhileTheWeaponIsUsable) {
    GunGame gg;
    zv::Game& g = gg.g();
    g.settings.KillCam = 0;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
    zv::WeaponMount& m = s.mounts[0];
    // With one barrel a shot is one shell, so counting shells counts shots.
    m.def.Barrels = 1;
    ASSERT_EQ(m.def.ReloadFrames, 60);
    // This is the first shot: it launches a shell and sets the counter to the full reload.
    zv::FirePlayer(g);
    EXPECT_EQ(gg.ActiveShells(), 1);
    EXPECT_EQ(m.reloadCounter, 60);
    int frames = 0;
    while (frames < 100) {
        // The counter drops once per step and the trigger is tried right after it. Shells are
        // never stepped here, so the first one stays and the second marks the moment the weapon
        // was ready.
        zv::StepWeapons(g, 0);
        ++frames;
        zv::FirePlayer(g);
        if (gg.ActiveShells() == 2) break;
    }
    EXPECT_EQ(frames, 60);
    // Firing again starts a full reload, so the counter is back at 60 and not at 0.
    EXPECT_EQ(m.reloadCounter, 60);

    // Unusable (submerged): the counter holds.
    s.weaponLayer[0] = -2;
    // A weapon layer of -2 makes the weapon unusable. Ten steps leave the counter where it was, so
    // the reload is paused and not restarted.
    for (int i = 0; i < 10; ++i) zv::StepWeapons(g, 0);
    EXPECT_EQ(m.reloadCounter, 60);
    s.weaponLayer[0] = 0;
    for (int i = 0; i < 10; ++i) zv::StepWeapons(g, 0);
    // Usable again, the weapon continues from the held value: 60 - 10 = 50.
    EXPECT_EQ(m.reloadCounter, 50);
}

TEST(Gunnery, WheelSelectionStopsAtBothEnds) {
    GunGame gg;
    zv::Game& g = gg.g();
    zv::BattleShip& s =
        gg.Build(0, {{0, 0, 0, zvtest::kGun}, {0, 0, 2, zvtest::kGun}, {0, 0, 4, zvtest::kGun}}, 0, 1000, 0);
    ASSERT_EQ(s.weaponCount, 3);
    // The selected cell starts on weapon 0's column so that it agrees with the selected weapon
    // before the first wheel step.
    g.battle.SelectedCell[2] = s.weaponColumn[0];
    const struct {
        // A positive turn goes to the previous weapon and a negative one to the next. The list
        // walks 0, 1, 2, stays at 2 on further negative turns, and comes back to 0, where it stays
        // too; a turn of 0 changes nothing.
        int wheel;
        int selected;
    } steps[] = {{1, 0}, {-1, 1}, {-1, 2}, {-1, 2}, {-3, 2}, {1, 1}, {1, 0}, {1, 0}, {0, 0}};
    for (const auto& step : steps) {
        zv::SelectWeaponByWheel(g, step.wheel);
        EXPECT_EQ(g.battle.SelectedWeapon, step.selected);
        EXPECT_EQ(g.battle.SelectedCell[2], s.weaponColumn[step.selected]);
    }
}

TEST(Gunnery, OverOpenSeaTheGunsAimFarAheadAlongTheCrosshair) {
    // Nothing under the crosshair and no sea or land met: the aim point lies far ahead of the eye on
    // the crosshair's ray, so the gun turns toward where the player looks, never back past the eye.
    GunGame gg;
    zv::Game& g = gg.g();
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
    zv::BattleCamera& c = g.battle.camera;
    // The eye is above and behind the gun, so an aim point behind the eye or at the gun's own
    // place would clearly fail the checks below.
    c.eye[0] = 0.0f, c.eye[1] = 1100.0f, c.eye[2] = -300.0f;
    c.yaw = 1.5707964f;  // looking along +z
    c.pitch = 0.0f;
    // AimCamera must run first, since the yaw and pitch set above take effect on the crosshair's
    // ray only through it.
    zv::AimCamera(g);
    // -1 says that no ship is under the crosshair, so the aim has to come from the ray.
    g.battle.TargetUnderCrosshair = -1;
    g.battle.SelectedWeapon = 0;
    zv::AimPlayerWeapons(g);
    const float* aim = zv::GunneryOf(g).aimPoint;
    EXPECT_GT(aim[2] - c.eye[2], 1000.0f) << "far ahead";
    EXPECT_NEAR(aim[0], c.eye[0], 1.0f);
    EXPECT_NEAR(aim[1], c.eye[1], 1.0f);
    // The weapon's yaw is 0 toward +z, the same sense as psi in AimAngles.
    EXPECT_NEAR(zv::GunneryOf(g).playerYaw[0], 0.0f, 0.01f) << "the gun turns ahead (+z)";
    (void)s;
}

TEST(Gunnery, SalvoShellsBelongToTheShipSingleShotsToNobody) {
    for (int salvo : {0, 1}) {
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = 0;
        // The two passes differ only in this mode, so the owner can depend on nothing else.
        g.battle.SalvoMode = salvo;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        s.mounts[0].def.Barrels = 1;
        zv::Gunnery& gun = zv::GunneryOf(g);
        // The aim point is set by hand, level with the gun and straight ahead, since no camera
        // aims in this test.
        gun.aimPoint[0] = 0.0f;
        gun.aimPoint[1] = 1000.0f;
        gun.aimPoint[2] = 3000.0f;
        zv::FirePlayer(g);
        ASSERT_EQ(gg.ActiveShells(), 1);
        // An owner of 0 means the shell passes through ship 0, while -1 exempts no ship; the owner
        // table further down tests both.
        EXPECT_EQ(gun.shells[0].owner, salvo ? 0 : -1);
    }
}

TEST(Gunnery, SalvoSkipsWeaponsWhoseMuzzleLineCrossesTheOwnBlocks) {
    GunGame gg;
    zv::Game& g = gg.g();
    g.settings.KillCam = 0;
    g.battle.SalvoMode = 1;
    // Gun 0 has a hull block straight ahead; gun 1 (two layers over) is clear.
    zv::BattleShip& s = gg.Build(
        0, {{0, 0, 0, zvtest::kGun}, {0, 0, 2, zvtest::kHull}, {2, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
    // Both guns must be mounted, otherwise the digits compared below would not describe two
    // weapons.
    ASSERT_EQ(s.weaponCount, 2);
    zv::Gunnery& gun = zv::GunneryOf(g);
    long long sent = -1;
    // The hook receives the weapons that fired as decimal digits, weapon i in the place of 10 to
    // the i: 1 means weapon 0 and 10 means weapon 1.
    gun.hooks.sendSalvo = [&](zv::Game&, float, float, long long digits) { sent = digits; };
    gun.aimPoint[0] = 0.0f;
    gun.aimPoint[1] = 1000.0f;
    gun.aimPoint[2] = 3000.0f;
    // The models are put at their cells by hand, since no frame is drawn here to place them.
    // Layers go along x and columns along z, 30 units each.
    for (int w = 0; w < 2; ++w)
        g.kit.SetModelPosition(s.mounts[w].model, {s.weaponLayer[w] * 30.0f, 1000.0f, s.weaponColumn[w] * 30.0f});
    // The order in which the guns are mounted is not assumed: the gun on layer 2 is the clear one,
    // whichever index it has.
    const int clear = s.weaponLayer[0] == 2 ? 0 : 1, blocked = 1 - clear;
    ASSERT_EQ(s.weaponLayer[blocked], 0);
    // The last three arguments are the layer, row and column of the weapon's own cell, from which
    // the line to the hull block two columns ahead is looked at.
    EXPECT_EQ(zv::MuzzleLineBlocked(g, blocked, 0, 0, 0), 1);
    EXPECT_EQ(zv::MuzzleLineBlocked(g, clear, 2, 0, 0), 0);
    zv::FirePlayer(g);
    EXPECT_EQ(sent, clear == 0 ? 1 : 10);
    // A skipped weapon starts no reload, so it can fire as soon as its line is clear.
    EXPECT_EQ(s.mounts[blocked].reloadCounter, 0);
    EXPECT_EQ(s.mounts[clear].reloadCounter, s.mounts[clear].def.ReloadFrames);
}

struct WaterCase {
    int kind;
    float height;
    // A shell's vertical velocity counts downward, so a positive value makes it fall.
    float fall;          // downward speed
    int framesToEnd;     // -1: still flying after 20 frames
    int splashes;
};

TEST(Gunnery, WaterEndsShellsButSinkingChargesSplashOnceAndSinkOn) {
    // An ordinary shell at 3 falling 5 is below the surface after one frame. From 50 it reaches
    // exactly 0 on frame 10, which already counts as water.
    const WaterCase cases[] = {
        {0, 3.0f, 5.0f, 1, 1},
        {zv::WeaponDeflected, 3.0f, 5.0f, 1, 1},
        {zv::WeaponDepthCharge, 3.0f, 5.0f, 9, 1},  // 5, 0, -5 ... -30, then -35 ends it
        {zv::WeaponTorpedo, 0.5f, 0.0f, -1, 0},     // runs on the surface
        {0, 50.0f, 5.0f, 10, 1},
    };
    for (const WaterCase& c : cases) {
        SCOPED_TRACE(c.kind);
        GunGame gg;
        const float from[3] = {0.0f, c.height, 0.0f};
        const float v[3] = {1.0f, c.fall, 0.0f};
        // There is no ship in this game, so only the water can end the shell.
        gg.PlaceShell(0, c.kind, from, v, 10, 20.0f, -1);
        int ended = -1;
        // The loop stops at the first frame without a live shell; `ended` stays -1 when the shell
        // is still running after 20 frames, as the torpedo is.
        for (int f = 1; f <= 20 && ended < 0; ++f) {
            zv::StepShells(gg.g());
            if (gg.ActiveShells() == 0) ended = f;
        }
        EXPECT_EQ(ended, c.framesToEnd);
        EXPECT_EQ(gg.EffectCount(0), c.splashes);
        // Both water effects must come the same number of times. For the depth charge this proves
        // that it splashes when it enters and not again while it sinks.
        EXPECT_EQ(gg.EffectCount(1), c.splashes);
        if (ended > 0) {
            // An ended shell gives back its slot and its model, so the slot can carry a new shell.
            EXPECT_EQ(zv::GunneryOf(gg.g()).shells[0].inUse, 0);
            EXPECT_EQ(zv::GunneryOf(gg.g()).shells[0].model, -1);
        }
    }
}

// A line of six hull blocks (durability 10) along z at layer 0, row 0; a shell comes along the line
// from 100 units before it at 200 units a frame.
struct WalkCase {
    // The stop column is the index of the hull block, which the test turns into a z of 30 times
    // the column.
    int penetration;
    int stopColumn;
};

TEST(Gunnery, PenetrationWalkSpendsDurabilityAndStopsInTheRightBlock) {
    // Each block costs 10. A shell of 25 has 15 left after the first block and 5 after the second,
    // so it ends in column 2. A shell of 10 has nothing left after the first, so it stops there
    // and does not pass.
    const WalkCase cases[] = {
        {5, 0}, {10, 0}, {11, 1}, {25, 2}, {45, 4},
        {60, 3},  // passes five blocks in the first frame; the next frame walks 3, 4, 5 again
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.penetration);
        GunGame gg;
        zv::BattleShip& s = HullLine(gg);
        // The stop columns in the table are worked out for this durability, so a change in the
        // block list fails here first.
        ASSERT_EQ(s.cells[0][0][0].durability, 10);
        const float from[3] = {0.0f, 500.0f, -100.0f};
        const float v[3] = {0.0f, 0.0f, 200.0f};
        gg.PlaceShell(0, 0, from, v, c.penetration, 20.0f, -1);
        // Three frames cover 600 units, far more than the 250 from the start to the last block, so
        // a shell that failed to stop would have left the line.
        for (int f = 0; f < 3; ++f) zv::StepShells(gg.g());
        EXPECT_EQ(gg.ActiveShells(), 0);
        // The impact's flash marks the block it stopped in; the blast is the damage model's.
        ASSERT_EQ(gg.EffectCount(2), 1);
        // Effect 2 is shown at the centre of the block and not where the shell touched it, so the
        // z is an exact multiple of 30.
        for (const zvtest::EffectCall& e : gg.effects)
            if (e.effect == 2) EXPECT_NEAR(e.at[2], c.stopColumn * 30.0f, 0.01f);
        EXPECT_GE(s.shake.framesLeft, 1);
    }
}

TEST(Gunnery, SmallChargeStopsWithoutDentingWeakBlocks) {
    // A charge below 10 dents only blocks whose type has a durability above 9; the hit shows effect 6.
    GunGame gg;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kHull}}, 0.0f, 500.0f, 0.0f);
    // A durability above the shell's penetration of 20 stops the shell here and leaves the block
    // standing, so the loss can be read off.
    s.cells[0][0][0].durability = 30;  // more than the shell's penetration, so it stops here
    const float from[3] = {0.0f, 500.0f, -100.0f};
    const float v[3] = {0.0f, 0.0f, 200.0f};
    gg.PlaceShell(0, 0, from, v, 20, 4.0f, -1);
    zv::StepShells(gg.g());
    EXPECT_EQ(gg.ActiveShells(), 0);
    // Only the charge comes off the durability: 30 - 4 = 26. The penetration of 20 decides where
    // the shell stops and is not subtracted as well.
    EXPECT_EQ(s.cells[0][0][0].durability, 26);
    // The small charge shows effect 6 in place of effect 2, which the larger charges in the other
    // tests show.
    EXPECT_EQ(gg.EffectCount(6), 1);
    EXPECT_EQ(gg.EffectCount(2), 0);
}

TEST(Gunnery, ImpactPointDoesNotDependOnWhereTheDrawingLeftTheBlockModels) {
    // The blast of a stopped shell starts where the shell entered the block, worked out from the
    // world alone: placing the block models where the drawing puts them changes nothing.
    std::vector<int> durabilities[2];
    // The first pass leaves the models where building put them; the second moves each one to its
    // cell's place in the world before the same shell is fired.
    for (int drawn = 0; drawn < 2; ++drawn) {
        GunGame gg;
        zv::BattleShip& s = HullLine(gg);
        if (drawn) {
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const zv::ShipCell& cell = s.cells[0][0][c];
                // Cells without a block or without a model have nothing to place.
                if (cell.present != 1 || cell.model < 0) continue;
                float at[3];
                zv::CellWorldPosition(gg.g(), 0, 0, 0, c, at);
                gg.g().kit.SetModelPosition(cell.model, {at[0], at[1], at[2]});
            }
        }
        const float from[3] = {0.0f, 500.0f, -100.0f};
        const float v[3] = {0.0f, 0.0f, 200.0f};
        gg.PlaceShell(0, 0, from, v, 5, 40.0f, -1);
        zv::StepShells(gg.g());
        // The whole row is compared, so a blast starting from another point would show through the
        // neighbours as well as through the block that was hit.
        for (int c = 0; c < zv::ShipGrid; ++c) durabilities[drawn].push_back(s.cells[0][0][c].durability);
    }
    EXPECT_EQ(durabilities[0], durabilities[1]);
}

struct OwnerCase {
    int owner;
    int anchorTimer;
    int muzzleGuard;
    bool hits;
};

TEST(Gunnery, ShellsPassTheirOwnerTheMuzzleAndAnAnchoredPlayer) {
    // The rows change one condition at a time against the first: the same ship as owner, another
    // owner, an anchor turn, and a shell still close to its muzzle.
    const OwnerCase cases[] = {
        {-1, 0, 0, true},
        {0, 0, 0, false},   // the owner is never hit
        {3, 0, 0, true},
        {-1, 1, 0, false},  // the player's ship during an anchor turn
        {-1, 0, 1, false},  // within 99 units of its muzzle
    };
    for (const OwnerCase& c : cases) {
        // The trace packs the three values into one number: owner 3 gives 300, and owner -1 with
        // an anchor turn gives -90.
        SCOPED_TRACE(c.owner * 100 + c.anchorTimer * 10 + c.muzzleGuard);
        GunGame gg;
        gg.g().battle.AnchorTimer = c.anchorTimer;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kHull}}, 0.0f, 500.0f, 0.0f);
        // From -50 the shell moves 40 to -10, inside the block that spans -15 to 15, so a single
        // step decides between a hit and a pass.
        const float from[3] = {0.0f, 500.0f, -50.0f};
        const float v[3] = {0.0f, 0.0f, 40.0f};
        zv::Shell& sh = gg.PlaceShell(0, 0, from, v, 1, 20.0f, c.owner);
        sh.muzzleGuard = c.muzzleGuard;
        zv::StepShells(gg.g());
        EXPECT_EQ(gg.EffectCount(2), c.hits ? 1 : 0);
        if (!c.hits) EXPECT_EQ(s.cells[0][0][0].durability, 10);
        // A shell that may not hit must fly on; it is neither stopped nor removed.
        EXPECT_EQ(gg.ActiveShells(), c.hits ? 0 : 1);
    }
}

TEST(Gunnery, DeflectedShellFliesOnAndMayTurnToAnEnemyExplosiveBlock) {
    int turned = 0, unchanged = 0;
    // Whether the shell turns is left to the world's generator, so many seeds are tried and both
    // outcomes have to turn up.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        GunGame gg;
        zv::Game& g = gg.g();
        g.battle.rng.Seed(seed);
        // The firing ship stands far away from the flight path. It is on side 0, so the two ships
        // on side 1 are its enemies.
        gg.Build(0, {{0, 0, 0, zvtest::kHull}}, -3000.0f, 500.0f, 0.0f, 0);
        zv::BattleShip& armoured = gg.Build(1, {{0, 0, 0, zvtest::kArmour}}, 0.0f, 500.0f, 0.0f, 1);
        gg.Build(2, {{0, 0, 0, zvtest::kMagazine}}, 1000.0f, 500.0f, 1000.0f, 1);
        const float from[3] = {0.0f, 500.0f, -50.0f};
        const float v[3] = {0.0f, 0.0f, 40.0f};
        // The penetration of 1 could not pass a block of 10, so a shell still alive after the step
        // was deflected and did not break through.
        zv::Shell& sh = gg.PlaceShell(0, zv::WeaponDeflected, from, v, 1, 20.0f, 0);
        zv::StepShells(g);
        ASSERT_EQ(gg.ActiveShells(), 1);
        // A deflection costs the armour nothing.
        EXPECT_EQ(armoured.cells[0][0][0].durability, 10);
        // Exact comparison is right here: with a drag of 1 and no gravity, an unturned shell keeps
        // its velocity bit for bit.
        if (sh.velocity[2] == 40.0f && sh.velocity[0] == 0.0f) {
            ++unchanged;
            continue;
        }
        ++turned;
        // Horizontal speed `speed` toward the magazine at (1000, 500, 1000).
        const float dx = 1000.0f - sh.position[0], dz = 1000.0f - sh.position[2];
        // The direction is taken from where the shell is after the step. It gets the 100 of its
        // `speed` field along this line, not the 40 it was flying at.
        const float flat = std::sqrt(dx * dx + dz * dz);
        EXPECT_NEAR(sh.velocity[0], 100.0f * dx / flat, 1e-3f);
        EXPECT_NEAR(sh.velocity[2], 100.0f * dz / flat, 1e-3f);
        EXPECT_NEAR(sh.velocity[1], 0.0f, 1e-3f);
    }
    EXPECT_GT(turned, 0);
    EXPECT_GT(unchanged, 0);
}

TEST(Gunnery, OtherShellsAreNotDeflected) {
    GunGame gg;
    zv::BattleShip& armoured = gg.Build(1, {{0, 0, 0, zvtest::kArmour}}, 0.0f, 500.0f, 0.0f, 1);
    const float from[3] = {0.0f, 500.0f, -50.0f};
    const float v[3] = {0.0f, 0.0f, 40.0f};
    // This shell meets the same armour as in the test above and differs in its kind, 0, so it
    // stops and does damage.
    gg.PlaceShell(0, 0, from, v, 1, 20.0f, 0);
    zv::StepShells(gg.g());
    EXPECT_EQ(gg.ActiveShells(), 0);
    EXPECT_EQ(gg.EffectCount(2), 1);
    EXPECT_LT(armoured.cells[0][0][0].durability, 10);
}

TEST(Gunnery, ShellSlotsRunOutSilently) {
    GunGame gg;
    zv::Game& g = gg.g();
    g.settings.KillCam = 0;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
    s.mounts[0].def.Barrels = 1;
    // Shells are never stepped here, so no slot comes free and the last five shots find none.
    for (int i = 0; i < zv::ShellSlotCount + 5; ++i) {
        // Clearing the burst lets each call start as a new shot instead of joining one that is
        // still running.
        s.mounts[0].burstLeft = 0;
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, s.mounts[0].model, 0);
    }
    EXPECT_EQ(gg.ActiveShells(), zv::ShellSlotCount);
    // A turret without a model fires nothing.
    zv::ResetGunnery(g);
    // The slots are empty after the reset, so a count of 0 can only come from the model handle of
    // -1: without a model there is no muzzle to fire from.
    zv::FireWeapon(g, 0, kAhead, 0.0f, 0, -1, 0);
    EXPECT_EQ(gg.ActiveShells(), 0);
}

TEST(Gunnery, KillCamIsOfferedThePlayersShellsOnlyWhenOn) {
    struct Case {
        // The shell is offered only if the setting is on, the ship is the player's slot 0 and no
        // shell camera is already running; each later row breaks one of these.
        int killCam, slot, shellCam;
        bool offered;
    } cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, false}};
    for (const Case& c : cases) {
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = c.killCam;
        g.battle.ShellCam = c.shellCam;
        int offered = -1;
        // The hook is given the shell's slot, which is 0 for the first shell; -1 left over means
        // that it was not called.
        zv::GunneryOf(g).hooks.startShellCamera = [&](zv::Game&, int shell) { offered = shell; };
        zv::BattleShip& s = gg.Build(c.slot, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        s.mounts[0].def.Barrels = 1;
        zv::FireWeapon(g, c.slot, kAhead, 0.0f, 0, s.mounts[0].model, 0);
        EXPECT_EQ(offered, c.offered ? 0 : -1);
    }
}

TEST(Gunnery, ShellCameraLingersOnAnImpactAndEndsWhenItsShellSplashes) {
    for (bool impact : {true, false}) {
        GunGame gg;
        zv::Game& g = gg.g();
        gg.Build(1, {{0, 0, 0, zvtest::kHull}}, 0.0f, 500.0f, 0.0f, 1);
        // The ship is at height 500, so the level shell at that height hits it, while the other
        // starts at 3, falls 5 and meets the water below the ship.
        const float from[3] = {0.0f, impact ? 500.0f : 3.0f, -50.0f};
        const float v[3] = {0.0f, impact ? 0.0f : 5.0f, 40.0f};
        // Slot 4 is the one the camera follows; a shell in another slot would not tell whether the
        // slot is compared.
        gg.PlaceShell(4, 0, from, v, 1, 20.0f, 0);
        g.battle.camera.eye[0] = 7.0f;
        // The live and the saved eye get different values, so the result shows whether the saved
        // view was put back.
        g.battle.camera.savedEye[0] = 3.0f;
        g.battle.camera.shellSlot = 4;
        g.battle.ShellCam = 1;
        zv::StepShells(g);
        EXPECT_EQ(gg.ActiveShells(), 0);
        // State 2 keeps the view on the impact for 60 frames with the eye unmoved. After a splash
        // the state goes straight to 0 and the eye returns to the saved 3.
        EXPECT_EQ(g.battle.ShellCam, impact ? 2 : 0);
        EXPECT_EQ(g.battle.camera.lingerFrames, impact ? 60 : 0);
        EXPECT_EQ(g.battle.camera.eye[0], impact ? 7.0f : 3.0f);
    }
}

TEST(Gunnery, TorpedoRunsAtTheSurfaceAndBelongsToThePlayer) {
    GunGame gg;
    zv::Game& g = gg.g();
    g.settings.KillCam = 0;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 20.0f, 0.0f);
    zv::WeaponMount& m = s.mounts[0];
    m.def.Barrels = 1;
    m.def.WeaponType = zv::WeaponTorpedo;
    // The shot is aimed upward, as a negative pitch means up, and passes -1 as its owner. The
    // torpedo ignores both: it runs level and belongs to ship 0.
    zv::FireWeapon(g, 0, kAhead, -0.5f, 0, m.model, -1);
    const zv::Shell& sh = zv::GunneryOf(g).shells[0];
    EXPECT_EQ(sh.owner, 0);
    // The ship is at 20, but the torpedo starts at 0.5, the height at which the water table lets
    // it keep running.
    EXPECT_EQ(sh.position[1], 0.5f);
    EXPECT_EQ(sh.velocity[1], 0.0f);
    EXPECT_EQ(sh.gravity, 0.0f);
    // Thirty steps show that neither the water check nor gravity changes the height as it runs.
    for (int i = 0; i < 30; ++i) zv::StepShells(g);
    EXPECT_EQ(gg.ActiveShells(), 1);
    EXPECT_EQ(sh.position[1], 0.5f);
}

TEST(Gunnery, RecoilPushesTheShipBackOnlyWithModeB) {
    for (int modeB : {0, 1}) {
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = 0;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        zv::WeaponMount& m = s.mounts[0];
        m.def.Barrels = 1;
        m.def.ModeB = static_cast<short>(modeB);
        m.def.MuzzleSpeed = 10.0f;
        m.def.Spread = 0.0f;
        // Without dispersion the recoil acts along z alone, so one component is enough to compare.
        zv::DrawDispersion(g, 0.0f);
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, 0);
        EXPECT_EQ(s.shake.active != 0, modeB == 1);
        // The push is opposite to the shot and shrinks with the ship's weight: at a muzzle speed
        // of 10 it is 10 / (0.9 x weight) toward -z.
        EXPECT_NEAR(s.thrust[2], modeB ? -10.0f / (0.9f * s.weight) : 0.0f, 1e-6f);
    }
}

}  // namespace

namespace {

TEST(Gunnery, SmallChargeClearsAndDestroysBlocksOneAfterAnotherUntilPenetrationIsSpent) {
    GunGame gg;
    zv::BattleShip& s = HullLine(gg);
    const float from[3] = {0.0f, 500.0f, -45.0f};
    // At 20 units a frame the shell spends more than one step in a block 30 deep, unlike the fast
    // shell of the walk test, so penetration must carry over from step to step.
    const float v[3] = {0.0f, 0.0f, 20.0f};
    gg.PlaceShell(0, 0, from, v, 25, 5.0f, -1);
    int frames = 0;
    // The limit of 20 frames allows 400 units of flight, well past the line's end, and keeps a
    // shell that never stops from hanging the test.
    while (gg.ActiveShells() == 1 && frames < 20) {
        zv::StepShells(gg.g());
        ++frames;
    }
    EXPECT_EQ(gg.ActiveShells(), 0);
    // 25 goes through two blocks of 10 and ends in the third.
    EXPECT_EQ(s.cells[0][0][0].present, 0);
    // The first two blocks cost 10 each and leave a penetration of 5, which the third block uses
    // up.
    EXPECT_EQ(s.cells[0][0][1].present, 0);
    for (int col = 3; col < 6; ++col) EXPECT_EQ(s.cells[0][0][col].present, 1) << col;
    int flashesAtThird = 0;
    for (const zvtest::EffectCall& e : gg.effects) flashesAtThird += e.effect == 6 && e.at[2] == 60.0f ? 1 : 0;
    // The flash is at z 60, the centre of column 2, and must come once even though the shell
    // reaches that block over several frames.
    EXPECT_EQ(flashesAtThird, 1);
}

TEST(Gunnery, LaunchBuildsTheCarriedShipIntoTheFirstDeadSlot) {
    for (bool roomLeft : {true, false}) {
        GunGame gg;
        zv::Game& g = gg.g();
        zv::BattleShip& s = gg.Build(0, {{0, 0, 2, zvtest::kGun}}, 100.0f, 0.0f, 200.0f, 3);
        // The carrier is turned so that a craft built with heading 0 would fail the rotation
        // check.
        zv::TurnShip(g, 0, 0.5f);
        auto craft = std::make_unique<zv::CarriedShip>();
        craft->design.cells[0][0][0].present = 1;
        craft->design.cells[0][0][0].blockType = zvtest::kHull;
        craft->design.cells[0][0][1].present = 1;
        craft->design.cells[0][0][1].blockType = zvtest::kCockpit;
        g.ships.carried.push_back(std::move(craft));
        zv::WeaponMount& m = s.mounts[0];
        m.def.WeaponType = zv::WeaponCarriedShip;
        // For a carried ship the penetration is the index into the carried list, so 0 takes the
        // design added above.
        m.def.Penetration = 0;
        // The launcher's numbers take on new meanings: the muzzle speed of 7 becomes the craft's
        // behaviour and the charge of 2.5 its parameter.
        m.def.MuzzleSpeed = 7.0f;
        m.def.Charge = 2.5f;
        m.def.Barrels = 1;
        // A slot counts as taken while its ship has weight, so giving weight to the slots from 1
        // on leaves no place for the craft.
        if (!roomLeft)
            for (int i = 1; i < zv::ShipSlotTotal; ++i) g.ships[i].weight = 1.0f;
        float deck[3];
        // The deck position is read before firing, because the launch removes the weapon's block
        // and sets its layer to -2.
        zv::CellWorldPosition(g, 0, s.weaponLayer[0], s.weaponRow[0], s.weaponColumn[0], deck);
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
        EXPECT_EQ(gg.ActiveShells(), 0);
        if (!roomLeft) {
            // Without a free slot the launcher is not used up; it stays mounted on layer 0.
            EXPECT_EQ(s.weaponLayer[0], 0);
            continue;
        }
        // Slot 0 is the carrier, so slot 1 is the first one without weight.
        const zv::BattleShip& c = g.ships[1];
        EXPECT_GT(c.weight, 0.0f);
        EXPECT_EQ(c.slotRole, -3);
        // The craft takes the side of its carrier.
        EXPECT_EQ(c.side, 3);
        EXPECT_NEAR(c.rotation[1], s.rotation[1], 1e-5f);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.position[k], deck[k], 1e-3f);
        EXPECT_EQ(g.mission.ai[1].slot, 1);
        EXPECT_EQ(g.mission.ai[1].startDelay, 0) << "a craft acts as soon as it is launched";
        EXPECT_EQ(g.mission.ai[1].behaviour, 7);
        EXPECT_EQ(g.mission.ai[1].behaviourParam, 2.5f);
        EXPECT_EQ(s.weaponLayer[0], -2);
        // The launcher's block leaves with the craft, so it can launch just once.
        EXPECT_EQ(s.cells[0][0][2].present, 0);
    }
}

TEST(Gunnery, TransformationRunsTheMovingPartsForwardOrBack) {
    struct Case {
        float muzzleSpeed;
        int framesLeft, step;
        int calls, backward, calledStep, newStep, direction;
    } cases[] = {
        {1.0f, 0, 4, 1, 0, 0, 0, 0},
        {0.0f, 0, 3, 1, 1, 2, 2, 1},
        {-1.0f, 0, 1, 1, 1, 0, 0, 1},
        {1.0f, 5, 4, 0, -1, -1, 4, 0},  // the motion still runs: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.muzzleSpeed * 10 + c.step);
        GunGame gg;
        zv::Game& g = gg.g();
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 0.0f, 0.0f);
        int calls = 0, backward = -1, calledStep = -1;
        // The defaults of -1 for direction and step stay in place when the hook is not called,
        // which the last row relies on.
        zv::GunneryOf(g).hooks.startMechanism = [&](zv::Game&, int, int back, int step) {
            ++calls;
            backward = back;
            calledStep = step;
        };
        s.mechanism.framesLeft = static_cast<std::int16_t>(c.framesLeft);
        s.mechanism.step = static_cast<std::int16_t>(c.step);
        zv::WeaponMount& m = s.mounts[0];
        m.def.WeaponType = zv::WeaponTransform;
        m.def.MuzzleSpeed = c.muzzleSpeed;
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
        EXPECT_EQ(gg.ActiveShells(), 0);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(backward, c.backward);
        EXPECT_EQ(calledStep, c.calledStep);
        // The ship's own step and direction must agree with what the hook was told, or stay as
        // they were when the call was refused.
        EXPECT_EQ(s.mechanism.step, c.newStep);
        EXPECT_EQ(s.mechanism.direction, c.direction);
    }
}

}  // namespace

namespace {

TEST(Gunnery, AimAnglesPointFromTheWeaponsBlockToTheTarget) {
    struct Case {
        float target[3];
        int extra;
        float psi, theta;
    } cases[] = {
        {{0.0f, 1000.0f, 500.0f}, 0, 0.0f, 0.0f},
        {{500.0f, 1000.0f, 500.0f}, 0, kPi / 4.0f, 0.0f},
        {{-500.0f, 1000.0f, 0.0f}, 0, -kPi / 2.0f, 0.0f},
        {{0.0f, 500.0f, 500.0f}, 0, 0.0f, kPi / 4.0f},    // below: positive
        {{0.0f, 1500.0f, 500.0f}, 0, 0.0f, -kPi / 4.0f},
        {{500.0f, 500.0f, 500.0f}, 1, 0.3f, 0.6154797f},  // fixed yaw: the block's own facing
    };
    for (const Case& c : cases) {
        GunGame gg;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        // Both turns are set in each case, so the first five rows also prove that the free angles
        // ignore them. The fixed row adds them: 0.2 + 0.1 = 0.3.
        s.rotation[1] = 0.2f;
        s.cells[0][0][0].rotation[1] = 0.1f;
        s.mounts[0].def.ExtraValue = c.extra;
        float psi = 0.0f, theta = 0.0f;
        zv::AimAngles(gg.g(), 0, 0, c.target, psi, theta);
        EXPECT_NEAR(psi, c.psi, 1e-4f);
        EXPECT_NEAR(theta, c.theta, 1e-4f);
    }
}

}  // namespace

namespace {

TEST(Gunnery, FireSoundPerBarrelOrOncePerBurst) {
    struct Case {
        int modeA;
        int plays;
    } cases[] = {{0, 3}, {1, 1}, {2, 3}};  // mode 2 never counts its shots
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeA);
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = 0;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        zv::WeaponMount& m = s.mounts[0];
        ASSERT_GE(m.fireSounds[2], 0);
        m.def.ModeA = c.modeA;
        // As with the burst test, the reload is set by hand because FireWeapon is called directly.
        m.reloadCounter = m.def.ReloadFrames;
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, 0);
        // Twelve steps let the rest of the burst leave. Shells are not stepped, so all three
        // remain in their slots for the check at the end.
        for (int f = 0; f < 12; ++f) zv::StepWeapons(g, 0);
        int plays = 0;
        // The plays are added up over the barrels' own sound copies, since a burst can sound
        // through different handles.
        for (int b = 0; b < 3; ++b) plays += gg.Plays(m.fireSounds[b]);
        EXPECT_EQ(plays, c.plays);
        if (c.modeA == 0)
            for (int b = 0; b < 3; ++b) EXPECT_EQ(gg.Plays(m.fireSounds[b]), 1) << b;
        // Each shell carries its barrel's impact sound.
        EXPECT_EQ(zv::GunneryOf(g).shells[2].impactSound, m.secondSounds[2]);
    }
}

TEST(Gunnery, WithoutEffectsTheSplashSoundStillPlays) {
    GunGame gg;
    zv::Game& g = gg.g();
    // Without an effect hook there is no splash column to bring its own sound, so gunnery must
    // play the catalogue's sound itself.
    zv::GunneryOf(g).hooks.effect = nullptr;
    g.media.splashSound = g.kit.LoadSound("Media/hit.wav", true);
    const float from[3] = {0.0f, 3.0f, 0.0f};
    const float v[3] = {0.0f, 5.0f, 0.0f};
    gg.PlaceShell(0, 0, from, v, 10, 20.0f, -1);
    zv::StepShells(g);
    EXPECT_EQ(gg.ActiveShells(), 0);
    EXPECT_EQ(gg.Plays(g.media.splashSound), 1);
}

}  // namespace

namespace {

// Over open sea the crosshair's ray ends where it meets the surface; a ray that stays above the sea
// as far as the aim reaches ends far along it, never under the water.
TEST(Gunnery, OverOpenSeaTheAimPointIsWhereTheCrosshairMeetsTheSurface) {
    struct Case {
        float pitch;   // positive looks down
        bool meets;    // the ray meets the sea before the far aim point
    };
    // From a height of 300 a pitch of 0.3 meets the sea about 970 ahead, at z 670. A pitch of 0.01
    // would meet it only some 30000 ahead, beyond the aim's reach, so it counts as not meeting.
    for (const Case c : {Case{0.3f, true}, Case{1.2f, true}, Case{0.0f, false}, Case{-0.2f, false},
                         Case{0.01f, false}}) {
        SCOPED_TRACE(c.pitch);
        GunGame gg;
        zv::Game& g = gg.g();
        gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 60.0f, 0.0f);  // the gun stands above the water
        zv::BattleCamera& cam = g.battle.camera;
        cam.eye[0] = 0.0f, cam.eye[1] = 300.0f, cam.eye[2] = -300.0f;
        cam.yaw = 1.5707964f;  // looking along +z
        cam.pitch = c.pitch;
        // The ray must be built from the yaw and pitch before the weapons are aimed along it.
        zv::AimCamera(g);
        g.battle.TargetUnderCrosshair = -1;
        g.battle.SelectedWeapon = 0;
        zv::AimPlayerWeapons(g);
        const float* aim = zv::GunneryOf(g).aimPoint;
        EXPECT_GE(aim[1], -0.01f) << "never under the sea";
        EXPECT_NEAR(aim[0], 0.0f, 0.5f);
        if (c.meets) {
            EXPECT_NEAR(aim[1], 0.0f, 0.01f);
            // The level distance to the water is the eye's height divided by the tangent of the
            // pitch, counted from the eye at z -300.
            EXPECT_NEAR(aim[2], -300.0f + 300.0f / std::tan(c.pitch), 0.5f) << "on the crosshair's ray";
            // Positive pitch points down. The gun stands at 60, lower than the eye, but still
            // above the water it aims at.
            EXPECT_GT(zv::GunneryOf(g).playerPitch[0], 0.0f) << "the gun looks down at the water";
        } else {
            // These rays are cut off far ahead; at pitch -0.2 the end point lies above the eye and
            // at 0.01 a little below it.
            EXPECT_GT(aim[2], 1000.0f) << "far ahead";
            // Still on the ray: the height falls with the distance by the camera's pitch.
            EXPECT_NEAR(300.0f - aim[1], (aim[2] + 300.0f) * std::tan(c.pitch), 1.0f);
        }
    }
}

// A launched craft is a new ship in an old slot: it takes nothing of the sunk ship's outcome values,
// and that ship stays counted for its own side.
TEST(Gunnery, ALaunchedCraftTakesNoPartInTheOutcomeOfTheSlotsEarlierShip) {
    GunGame gg;
    zv::Game& g = gg.g();
    g.run.GameState = zv::Sortie;
    zv::BattleShip& carrier = gg.Build(0, {{0, 0, 2, zvtest::kGun}}, 0.0f, 0.0f, 0.0f, 0);
    zv::BattleShip& first = gg.Build(1, {{0, 0, 0, zvtest::kHull}}, 3000.0f, 0.0f, 0.0f, 1);
    zv::BattleShip& second = gg.Build(2, {{0, 0, 0, zvtest::kHull}}, -3000.0f, 0.0f, 0.0f, 1);
    zv::BattleShip& escort = gg.Build(3, {{0, 0, 0, zvtest::kHull}}, 0.0f, 0.0f, 3000.0f, 0);
    // The enemy's shares of 60 and 40 add up to the full 100, so the side is beaten only when both
    // ships are counted.
    first.sinkShare = 60;
    first.disableShare = 100;
    first.captureRate = 100;
    second.sinkShare = 40;
    escort.sinkShare = 40;
    zv::MissionSetup& s = g.mission.setup;
    s.winTable[1].sink = 100;   // sinking the enemy side wins
    s.winTable[0].sink = -100;  // losing the player's side fails
    // A ship without weight is sunk, and its slot becomes the one the launch will use. The weight
    // is cleared before the outcome is told of the loss.
    first.weight = 0;
    zv::OnShipSunk(g, 1);
    // Only 60 of the enemy's 100 are gone, so the battle is not decided yet.
    ASSERT_EQ(g.battle.Result, 0);

    auto plane = std::make_unique<zv::CarriedShip>();
    plane->design.cells[0][0][0].present = 1;
    plane->design.cells[0][0][0].blockType = zvtest::kCockpit;
    g.ships.carried.push_back(std::move(plane));
    zv::WeaponMount& m = carrier.mounts[0];
    m.def.WeaponType = zv::WeaponCarriedShip;
    m.def.Penetration = 0;
    // The craft is built over the sunk ship in slot 1, so anything the launch failed to clear
    // would be inherited here.
    zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
    const zv::BattleShip& craft = g.ships[1];
    ASSERT_GT(craft.weight, 0.0f) << "the craft took the sunk ship's slot";
    EXPECT_EQ(craft.sinkShare, 0.0);
    EXPECT_EQ(craft.disableShare, 0.0);
    EXPECT_EQ(craft.captureRate, 0.0);
    // The slot's mark is cleared so the slot now speaks for the craft; the sunk ship's share has
    // to be remembered elsewhere, as the last check shows.
    EXPECT_EQ(g.battle.sunkCounted[1], 0);

    // An unarmed craft over the capture point of the enemy's side takes nothing.
    s.capture.enabled = 1;
    s.capture.side = 0;
    s.capture.radius = 500;
    s.capture.points = -100;
    // The point is put on the craft itself, so it is certainly within the radius and distance
    // cannot be why nothing is captured.
    for (int k = 0; k < 3; ++k) s.capture.position[k] = craft.position[k];
    zv::StepCapturePoint(g);
    // An inherited capture rate of 100 would have moved the progress.
    EXPECT_EQ(s.CaptureProgress, 0.0);

    // The craft is lost after an escort: it adds nothing to the player's side's sunk shares.
    escort.weight = 0;
    zv::OnShipSunk(g, 3);
    g.ships[1].weight = 0;
    zv::OnShipSunk(g, 1);
    // With an inherited share of 60 the craft and the escort's 40 would make 100 and lose the
    // battle for the player's side.
    EXPECT_EQ(s.DefeatGauge, 0.0);
    // The enemy's second ship goes: with the first one still counted, the side is beaten.
    second.weight = 0;
    zv::OnShipSunk(g, 2);
    // The second ship's 40 joins the 60 counted before the slot was reused, which decides the
    // battle.
    EXPECT_EQ(g.battle.Result, 2);
}

// The craft's behaviour comes from the launcher's muzzle speed, held inside int's range.
TEST(Gunnery, ALaunchedCraftsBehaviourIsTheMuzzleSpeedHeldToAnInt) {
    struct Case {
        float speed;
        int behaviour;
    };
    // The fraction is cut off, so 7.9 gives 7. Converting a float outside int's range is undefined
    // in C++, so 3e9 and -1e30 have to be held to the limits before the conversion.
    for (const Case c : {Case{7.9f, 7}, Case{-900.0f, -900}, Case{3e9f, INT_MAX}, Case{-1e30f, INT_MIN}}) {
        SCOPED_TRACE(c.speed);
        GunGame gg;
        zv::Game& g = gg.g();
        zv::BattleShip& s = gg.Build(0, {{0, 0, 2, zvtest::kGun}}, 0.0f, 0.0f, 0.0f);
        auto craft = std::make_unique<zv::CarriedShip>();
        craft->design.cells[0][0][0].present = 1;
        craft->design.cells[0][0][0].blockType = zvtest::kCockpit;
        g.ships.carried.push_back(std::move(craft));
        zv::WeaponMount& m = s.mounts[0];
        m.def.WeaponType = zv::WeaponCarriedShip;
        // Index 0 in the carried list, the craft just added.
        m.def.Penetration = 0;
        m.def.MuzzleSpeed = c.speed;
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
        EXPECT_EQ(g.mission.ai[1].behaviour, c.behaviour);
    }
}

// A shell carries its barrel's impact sound only while the turret still holds it: once the turret is
// destroyed its copies are freed, and a sound that takes over a freed handle is not the shell's.
TEST(Gunnery, AShellWhoseTurretIsGoneMakesNoImpactSound) {
    // The first pass, with the turret intact, proves that the impact sound does play, so silence
    // in the second pass means something.
    for (bool turretLost : {false, true}) {
        SCOPED_TRACE(turretLost);
        GunGame gg;
        zv::Game& g = gg.g();
        g.settings.KillCam = 0;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 500.0f, 0.0f);
        gg.Build(1, {{0, 0, 0, zvtest::kHull}}, 0.0f, 500.0f, 600.0f, 1);
        zv::WeaponMount& m = s.mounts[0];
        zv::FireWeapon(g, 0, kAhead, 0.0f, 0, m.model, -1);
        zv::Shell& sh = zv::GunneryOf(g).shells[0];
        ASSERT_EQ(sh.lifetime, zv::ShellLifetime);
        // The handle is kept because the shell still names it after the turret and its copies are
        // gone.
        const int sound = sh.impactSound;
        ASSERT_EQ(sound, m.secondSounds[0]);
        if (turretLost) {
            // Destroying the turret's block frees the mount's sound copies, which the next line
            // confirms.
            zv::DestroyBlock(g, 0, 0, 0, 0, 1, 1, zv::CauseCharge, 0);
            ASSERT_EQ(m.secondSounds[0], kit::kInvalid);
            int reused = kit::kInvalid;
            // Sounds are loaded until one receives the freed handle, 40 at most. A shell trusting
            // the bare number would now play this unrelated sound.
            for (int i = 0; i < 40 && reused != sound; ++i) reused = g.kit.LoadSound("Media/hit.wav", true);
            ASSERT_EQ(reused, sound) << "another sound takes the freed handle";
        }
        // Straight into the other ship's hull, stopping there.
        const float from[3] = {0.0f, 500.0f, 500.0f};
        // From z 500 the step of 200 reaches across the other ship's hull at 600.
        const float v[3] = {0.0f, 0.0f, 200.0f};
        for (int k = 0; k < 3; ++k) {
            sh.position[k] = from[k];
            sh.velocity[k] = v[k];
        }
        sh.drag = 1.0f;
        sh.gravity = 0.0f;
        // The shell was fired 500 units back and moved by hand, so its guard must be cleared or it
        // would pass through the hull.
        sh.muzzleGuard = 0;
        sh.penetration = 1;
        sh.charge = 20.0f;
        zv::StepShells(g);
        ASSERT_EQ(gg.EffectCount(2), 1) << "the shell stopped in the hull";
        // In the second pass the count belongs to the sound that took over the handle, and it must
        // stay at 0.
        EXPECT_EQ(gg.Plays(sound), turretLost ? 0 : 1);
    }
}

// A block that has left its cell in all but name (gone, yet still marked present) lets shells through.
TEST(Gunnery, ShellsPassACellWhoseBlockIsGone) {
    GunGame gg;
    zv::BattleShip& s = HullLine(gg);
    // The cell keeps `present` at 1, so the shell can be let through only by looking at the state
    // as well.
    s.cells[0][0][0].state = -3;
    const float from[3] = {0.0f, 500.0f, -100.0f};
    const float v[3] = {0.0f, 0.0f, 200.0f};
    // A penetration of 5 would stop in the first block if it counted, as the walk table shows, so
    // a stop at column 1 means the first cost nothing.
    gg.PlaceShell(0, 0, from, v, 5, 20.0f, -1);
    for (int f = 0; f < 3; ++f) zv::StepShells(gg.g());
    ASSERT_EQ(gg.EffectCount(2), 1);
    for (const zvtest::EffectCall& e : gg.effects)
        if (e.effect == 2) EXPECT_NEAR(e.at[2], 30.0f, 0.01f) << "stopped in the second block";
}

// A charge off the table's scale takes the durability to the end of its 16-bit range, never round it.
TEST(Gunnery, ChargesOffTheScaleSaturateTheHitBlocksDurability) {
    struct Case {
        float charge;
        int durability;
        int penetration;  // enough to stop in the block (16-bit, wrapping)
        int expected;
    };
    // The charge is subtracted: 10 + 40000 is held to 32767, and -32766 - 5 to -32768. In the
    // second row the penetration also wraps: 10 + 32766 = 32776 becomes -32760 in 16 bits, which
    // is below 0 and stops the shell.
    for (const Case c : {Case{-40000.0f, 10, 5, 32767}, Case{5.0f, -32766, 10, -32768}}) {
        SCOPED_TRACE(c.charge);
        GunGame gg;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kHull}}, 0.0f, 500.0f, 0.0f);
        s.cells[0][0][0].durability = static_cast<std::int16_t>(c.durability);
        const float from[3] = {0.0f, 500.0f, -100.0f};
        const float v[3] = {0.0f, 0.0f, 200.0f};
        gg.PlaceShell(0, 0, from, v, c.penetration, c.charge, -1);
        zv::StepShells(gg.g());
        EXPECT_EQ(gg.ActiveShells(), 0) << "stopped in the block";
        EXPECT_EQ(s.cells[0][0][0].durability, c.expected);
    }
}

}  // namespace
