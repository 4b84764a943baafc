// The world runs on its own clock: a turret's recoil, the effects, the smoke and the wakes advance by
// world frames whether or not anything is drawn, each turret recoils with its own weapon, muzzle lines
// keep 18 units clear, and the kill camera never changes which shell slot a shot takes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/motion.h"
#include "kit/collision.h"
#include "battle/battle_draw.h"
#include "battle/block_pose.h"
#include "battle/effects.h"
#include "battle/shell_camera.h"
#include "gunnery_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kAhead = -kPi / 2.0f;  // A for psi 0: straight along +z

// A turret whose three muzzles hang from a barrel that recoils 10 model units over the first five
// frames of its reload (60 frames, the test cannon's) and runs out again by frame 30.
std::string RecoilTurretMqo() {
    std::string mqo = zvtest::TurretMqo();
    // The barrel, then the muzzles one level below it.
    const std::size_t first = mqo.find("Object \"FirePos0\"");
    std::string barrel = zvtest::BoxMqo({-12, -2, 12}, {12, 2, 18});
    barrel = barrel.substr(barrel.find("Object"), barrel.find("Eof") - barrel.find("Object"));
    barrel.replace(barrel.find("\"box\""), 5, "\"Barrel\"");
    mqo.insert(first, barrel);
    for (const char* name : {"Object \"FirePos0\" {\r\n", "Object \"FirePos1\" {\r\n", "Object \"FirePos2\" {\r\n"}) {
        const std::size_t at = mqo.find(name);
        mqo.insert(at + std::string(name).size(), "\tdepth 1\r\n");
    }
    return mqo;
}

const char* kRecoilAnim =
    "anim recoil 60\n"
    "key Barrel 0\n"
    "key Barrel 5 move 0 0 -10\n"
    "key Barrel 30\n";

class ClockGame : public zvtest::GunGame {
public:
    ClockGame() {
        dir.Write("Media/gun.mqo", RecoilTurretMqo());
        dir.Write("Media/gun.anim", kRecoilAnim);
        std::string blocks = zvtest::BattleBlockList();
        const std::string plain = "gun,2.5,0\r\n";
        blocks.replace(blocks.find(plain), plain.size(), "gun,2.5,3\r\n");  // follows its weapon's reload
        zv::ParseBlockList(blocks, g().tables.blocks, &kit());
        g().gunnery.hooks.startShellCamera = zv::StartShellCamera;
    }

    // A world frame as the battle loop runs it, drawn or not.
    void Frame(bool drawn) {
        zv::StepWorld(g());
        if (drawn) zv::DrawBattle(g());
    }
};

struct Showing {
    const char* name;
    bool drawn;
    int anime;
};

// Fires barrel 0 of the player's gun straight ahead after `frames` world frames of its reload and
// returns where the shell started.
std::array<float, 3> StartAfterReload(const Showing& way, int frames, bool reloading) {
    ClockGame gg;
    gg.g().settings.Anime = way.anime;
    gg.g().settings.KillCam = 0;
    zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}, {0, 0, 1, zvtest::kHull}}, 0.0f, 1000.0f, 0.0f);
    zv::WeaponMount& m = s.mounts[0];
    EXPECT_EQ(m.reloadTime, 60);
    m.def.Spread = 0.0f;
    if (reloading) m.reloadCounter = m.reloadTime;  // as the shot before left it
    for (int f = 0; f < frames; ++f) gg.Frame(way.drawn);
    zv::DrawDispersion(gg.g(), 0.0f);
    zv::FireWeapon(gg.g(), 0, kAhead, 0.0f, 0, m.model, 0);
    for (const zv::Shell& sh : zv::GunneryOf(gg.g()).shells)
        if (sh.lifetime == zv::ShellLifetime) return {sh.start[0], sh.start[1], sh.start[2]};
    ADD_FAILURE() << "no shell left";
    return {};
}

TEST(WorldClock, AShellLeavesTheRecoilingMuzzleWhetherOrNotTheShipIsDrawn) {
    const Showing ways[] = {{"never drawn", false, 1}, {"drawn every frame", true, 1}, {"drawn, animations off", true, 0}};
    const std::array<float, 3> rest = StartAfterReload(ways[0], 4, false);
    const std::array<float, 3> recoiled = StartAfterReload(ways[0], 4, true);
    // Four world frames into the reload the barrel has run three frames of its recoil: 6 model units,
    // 18 world units back (wherever the turret is trained).
    const float back = std::hypot(rest[0] - recoiled[0], rest[1] - recoiled[1], rest[2] - recoiled[2]);
    EXPECT_NEAR(back, 18.0f, 0.05f);
    for (const Showing& way : ways) {
        SCOPED_TRACE(way.name);
        const std::array<float, 3> start = StartAfterReload(way, 4, true);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(start[k], recoiled[k]);
    }
}

TEST(WorldClock, EachTurretRecoilsWithItsOwnWeaponsReload) {
    for (int reloading = 0; reloading < 3; ++reloading) {
        SCOPED_TRACE(reloading);
        ClockGame gg;
        zv::BattleShip& s = gg.Build(
            0, {{0, 0, 0, zvtest::kGun}, {0, 0, 2, zvtest::kGun}, {0, 0, 4, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        ASSERT_EQ(s.weaponCount, 3);
        s.mounts[reloading].reloadCounter = s.mounts[reloading].reloadTime;
        for (int f = 0; f < 3; ++f) gg.Frame(true);
        for (int w = 0; w < 3; ++w) {
            const zv::ShipCell& cell = s.cells[s.weaponLayer[w]][s.weaponRow[w]][s.weaponColumn[w]];
            EXPECT_EQ(cell.animWeapon, w);
            if (w == reloading) EXPECT_GT(cell.animTime, 0.0f) << "weapon " << w << " recoils";
            else EXPECT_EQ(cell.animTime, 0.0f) << "weapon " << w << " stays run out";
        }
    }
}

// The salvo's muzzle check: a line that passes a block of the own ship closer than 18 units is
// blocked, as the computer ships' check has it.
TEST(WorldClock, APlayersMuzzleLineMustKeepEighteenUnitsClearOfItsOwnBlocks) {
    const struct {
        float distance;
        int blocked;
    } cases[] = {{14.0f, 1}, {16.5f, 1}, {17.9f, 1}, {18.5f, 0}, {25.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        ClockGame gg;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}, {0, 0, 3, zvtest::kHull}}, 0.0f, 1000.0f, 0.0f);
        s.mounts[0].def.Barrels = 1;
        const kit::Vec3 m = zv::MuzzlePoint(gg.g(), 0, 0, 0);
        float p[3];
        zv::CellWorldPosition(gg.g(), 0, 0, 0, 3, p);
        // Aim past the block, the line turned sideways so that it passes it at `distance`.
        const kit::Vec3 v{p[0] - m.x, p[1] - m.y, p[2] - m.z};
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float flat = std::sqrt(v.x * v.x + v.z * v.z);
        const kit::Vec3 n{-v.z / flat, 0.0f, v.x / flat};
        const float t = c.distance;
        const float d = t * len / std::sqrt(len * len - t * t);
        float* aim = zv::GunneryOf(gg.g()).aimPoint;
        aim[0] = m.x + (v.x + n.x * d) * 3.0f;
        aim[1] = m.y + (v.y + n.y * d) * 3.0f;
        aim[2] = m.z + (v.z + n.z * d) * 3.0f;
        ASSERT_NEAR(kit::SegmentPointDistance(m, {aim[0], aim[1], aim[2]}, {p[0], p[1], p[2]}), c.distance, 0.01f);
        EXPECT_EQ(zv::MuzzleBlocked(gg.g(), 0, 0, 0, 0), c.blocked);
    }
}

// Splashes, explosions and smoke live by world frames: a world that never draws still sees them end,
// and a burning block hands its line back to turning when its smoke is over.
TEST(WorldClock, EffectsAndSmokeRunOutInAWorldThatNeverDraws) {
    ClockGame gg;
    zv::BattleShip& s = gg.Build(1, {{0, 0, 0, zvtest::kHull}, {0, 0, 1, zvtest::kHull}}, 0.0f, 1000.0f, 3000.0f, 1);
    zv::ResetEffects(gg.g());
    ASSERT_GE(zv::SpawnEffect(gg.g(), zv::SplashColumn, 0.0f, 0.0f, 500.0f), 0);
    ASSERT_GE(zv::SpawnEffect(gg.g(), zv::LargeExplosion, 0.0f, 0.0f, 600.0f), 0);
    s.lineBlockCount[0][1] = 0;  // the burning block was its line's last
    ASSERT_EQ(zv::StartSmoke(gg.g(), 1, 0, 0, 1), 0);
    int most = 0;
    for (int f = 0; f < zv::SmokeFrames + 130; ++f) {
        gg.Frame(false);
        most = std::max(most, zv::LiveEffects(gg.g()));
    }
    EXPECT_GE(most, 10) << "the smoke puffed while it burned";
    EXPECT_EQ(zv::LiveEffects(gg.g()), 0);
    EXPECT_EQ(gg.g().effects.emitters[0].timer, 0);
    EXPECT_EQ(s.lineTurnCount[0][1], 0);
}

// A moving ship leaves a wake ring every thirteen world frames, drawn or not, near the camera or far.
TEST(WorldClock, MovingShipsLeaveWakesOnEveryWorldFrame) {
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn);
        ClockGame gg;
        gg.g().settings.ViewFar = 100.0f;  // far beyond the drawing distance
        zv::BattleShip& s = gg.Build(1, {{0, 0, 0, zvtest::kHull}}, 0.0f, 0.0f, 20000.0f, 1);
        s.leavesWake = 1;
        zv::ResetEffects(gg.g());
        for (int f = 0; f < 27; ++f) {
            for (int k = 0; k < 3; ++k) s.previousPosition[k] = s.position[k];
            s.position[2] += 1.0f;
            gg.Frame(drawn);
        }
        EXPECT_EQ(zv::LiveEffects(gg.g()), 2);
    }
}

// The shell camera lingers on its own copy of the shell it followed; the next shot takes the first
// free slot as it would with the kill camera off.
TEST(WorldClock, TheKillCameraNeverChangesWhichSlotAShellTakes) {
    std::vector<int> slots[2];
    for (int killCam : {0, 1}) {
        SCOPED_TRACE(killCam);
        ClockGame gg;
        gg.g().settings.KillCam = killCam;
        zv::BattleShip& s = gg.Build(0, {{0, 0, 0, zvtest::kGun}}, 0.0f, 1000.0f, 0.0f);
        gg.Build(1, {{0, 0, 0, zvtest::kMagazine}, {1, 0, 0, zvtest::kMagazine}}, -30.0f, 1000.0f, 400.0f, 1);
        zv::WeaponMount& m = s.mounts[0];
        m.def.Barrels = 1;
        m.def.Spread = 0.0f;
        m.def.Penetration = 5;  // stops in the first magazine
        m.def.ShellFactor = 0.0f;
        m.def.ShellDrag = 1.0f;
        float lingerEye[3] = {};
        for (int f = 0; f < 120; ++f) {
            if (f == 0 || f == 50) {
                m.burstLeft = 0;
                zv::DrawDispersion(gg.g(), 0.0f);
                zv::FireWeapon(gg.g(), 0, kAhead, 0.0f, 0, m.model, -1);
                for (int i = 0; i < zv::ShellSlotCount; ++i)
                    if (zv::GunneryOf(gg.g()).shells[i].lifetime == zv::ShellLifetime) slots[killCam].push_back(i);
            }
            zv::StepShells(gg.g());
            zv::UpdateCamera(gg.g(), gg.g().battle.CameraMode);
            if (f == 50) {
                for (int k = 0; k < 3; ++k) lingerEye[k] = gg.g().battle.camera.eye[k];
            }
            if (killCam && f == 50) {
                ASSERT_EQ(gg.g().battle.ShellCam, 2) << "the camera lingers on the first shell's impact";
            }
            if (killCam && f == 52) {
                // The second shell flies in the same slot; the lingering view stays on the impact.
                for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(gg.g().battle.camera.eye[k], lingerEye[k]);
            }
        }
    }
    EXPECT_EQ(slots[0], (std::vector<int>{0, 0}));
    EXPECT_EQ(slots[1], slots[0]);
}

// While the shell camera shows a shell far away, the player still picks and aims from the ship's view.
TEST(WorldClock, ThePlayerPicksTargetsFromTheShipsViewWhileTheShellCameraRuns) {
    for (int shellCam : {0, 1}) {
        SCOPED_TRACE(shellCam);
        ClockGame gg;
        gg.Build(0, {{0, 0, 0, zvtest::kHull}}, 0.0f, 0.0f, -400.0f);
        gg.Build(1, {{0, 0, 0, zvtest::kHull}, {0, 0, 1, zvtest::kHull}}, 0.0f, 0.0f, 800.0f, 1);
        zv::BattleCamera& c = gg.g().battle.camera;
        c.eye[0] = 0.0f, c.eye[1] = 20.0f, c.eye[2] = -300.0f;
        c.yaw = kPi / 2.0f;  // along +z, at the enemy
        c.pitch = 0.0f;
        zv::ApplyView(gg.g());
        if (shellCam) {
            const float from[3] = {4000.0f, 500.0f, 0.0f}, velocity[3] = {5.0f, 0.0f, 0.0f};
            gg.PlaceShell(0, 0, from, velocity, 10, 5.0f, 0);
            for (int k = 0; k < 3; ++k) c.savedEye[k] = c.eye[k];
            c.savedYaw = c.yaw;
            gg.g().battle.ShellCam = 1;
            c.shellSlot = 0;
            c.eye[0] = 4300.0f;  // the shell's view, looking away from every ship
            c.yaw = 0.0f;
            zv::ApplyView(gg.g());
        }
        zv::StepWorld(gg.g());
        EXPECT_EQ(gg.g().battle.TargetUnderCrosshair, 1);
    }
}

}  // namespace

