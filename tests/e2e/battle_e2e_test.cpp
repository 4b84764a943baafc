// The game straight into a battle through ZV_START_MISSION: the duel is drawn with its sky, sea,
// ships and name plates, the ship camera follows the player's ship as it drives, and a gunfight
// shows on the HUD and in the message balloon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using zvtest::RunGame;
using zvtest::Shot;

bool SkyLike(const Uint8* p) { return p[2] > 150 && p[2] >= p[0]; }       // blue to white
bool SeaLike(const Uint8* p) { return p[2] > 60 && p[2] > p[0] + 30; }     // deep blue
bool PlateNavy(const Uint8* p) { return p[0] < 60 && p[1] < 70 && p[2] > 50 && p[2] < 130; }
bool HullGrey(const Uint8* p) {
    const int r = p[0], g = p[1], b = p[2];
    return r > 70 && r < 200 && std::abs(r - g) < 14 && std::abs(r - b) < 24;
}

TEST(EndToEndBattle, TheDuelShowsSkySeaShipsAndNamePlates) {
    zvtest::TempDir dir;
    const std::string start = (dir.Path() / "start.png").string();
    const std::string driven = (dir.Path() / "driven.png").string();
    dir.Write("script.txt",
              "330 shot " + start + "\n"
              "340 key W down\n"
              "700 shot " + driven + "\n"
              "710 quit\n"
              "760 key LEFT down\n762 key LEFT up\n"
              "770 key RETURN down\n772 key RETURN up\n");
    setenv("ZV_START_MISSION", "Data\\Sea\\01_duel.txt", 1);
    const int code = RunGame((dir.Path() / "script.txt").string(), 240);
    unsetenv("ZV_START_MISSION");
    ASSERT_EQ(code, 0);

    for (const std::string& path : {start, driven}) {
        Shot shot(path);
        ASSERT_NE(shot.surface, nullptr) << path;
        // Beside the compass and below the camera-mode label.
        EXPECT_GT(shot.Count(150, 70, 800, 150, SkyLike), 650 * 80 * 9 / 10) << path << ": sky on top";
        // Either side of the player's own ship, which the camera looks along.
        EXPECT_GT(shot.Count(0, 500, 300, 600, SeaLike), 300 * 100 * 9 / 10) << path << ": sea below, left";
        EXPECT_GT(shot.Count(500, 500, 800, 600, SeaLike), 300 * 100 * 9 / 10) << path << ": sea below, right";
        EXPECT_GT(shot.Count(0, 0, 800, 600, PlateNavy), 2000) << path << ": a name plate";
        EXPECT_GT(shot.Count(200, 150, 600, 450, HullGrey), 150) << path << ": grey hulls in view";
    }
}

bool BalloonNavy(const Uint8* p) { return p[0] < 70 && p[1] < 80 && p[2] > 60 && p[2] < 140; }
bool HeadingGold(const Uint8* p) { return p[0] > 200 && p[1] > 170 && p[2] < 170; }
bool ReloadingAmber(const Uint8* p) { return p[0] > 200 && p[1] > 120 && p[1] < 220 && p[2] < 110; }

// The player fires at the destroyer closing in; at a fixed seed its first hit on the player's ship
// lands on world frame 699, which the script sees about 157 frames later (the logo comes first).
TEST(EndToEndBattle, GunfireShowsTheHudAShellInFlightAndADamageMessage) {
    zvtest::TempDir dir;
    const std::string fired = (dir.Path() / "fired.png").string();
    const std::string hit = (dir.Path() / "hit.png").string();
    dir.Write("script.txt",
              "300 mouse 400 300\n"
              "340 button left down\n342 button left up\n"
              "344 shot " + fired + "\n"
              "500 button left down\n502 button left up\n"
              "660 button left down\n662 button left up\n"
              "820 button left down\n822 button left up\n"
              "900 shot " + hit + "\n"
              "910 quit\n"
              "960 key LEFT down\n962 key LEFT up\n"
              "970 key RETURN down\n972 key RETURN up\n");
    setenv("ZV_START_MISSION", "Data\\Sea\\01_duel.txt", 1);
    setenv("ZV_SEED", "7", 1);
    const int code = RunGame((dir.Path() / "script.txt").string(), 240);
    unsetenv("ZV_START_MISSION");
    unsetenv("ZV_SEED");
    ASSERT_EQ(code, 0);

    Shot first(fired);
    ASSERT_NE(first.surface, nullptr);
    EXPECT_GT(first.Count(330, 360, 420, 385, ReloadingAmber), 20) << "the gun reloads after the shot";
    EXPECT_GT(first.Count(0, 0, 800, 600, PlateNavy), 2000) << "name plates and HUD";

    Shot later(hit);
    ASSERT_NE(later.surface, nullptr);
    EXPECT_GT(later.Count(10, 360, 245, 440, BalloonNavy), 5000) << "the message balloon";
    EXPECT_GT(later.Count(20, 362, 240, 392, HeadingGold), 30) << "the damage message's first line";
    EXPECT_GT(later.Count(0, 500, 800, 600, SeaLike), 800 * 100 / 2) << "still at sea";
}

}  // namespace
