// The game straight into a battle through ZV_START_MISSION: the duel is drawn with its sky, sea,
// ships and name plates, the ship camera follows the player's ship as it drives, and a gunfight
// shows on the HUD and in the message balloon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    // Control held skips the duel's opening scene, a page a frame, before the battle's first frame.
    dir.Write("script.txt",
              "1 key LCONTROL down\n"
              "320 key LCONTROL up\n"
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

bool HeadingGold(const Uint8* p) { return p[0] > 200 && p[1] > 170 && p[2] < 170; }
bool ReloadingAmber(const Uint8* p) { return p[0] > 200 && p[1] > 120 && p[1] < 220 && p[2] < 110; }

// The player fires at the destroyer closing in, every 160 frames; sooner or later the destroyer hits
// back, and the damage message shows its first line in gold over the speech balloon.
TEST(EndToEndBattle, GunfireShowsTheHudAShellInFlightAndADamageMessage) {
    zvtest::TempDir dir;
    const std::string fired = (dir.Path() / "fired.png").string();
    std::string script = "1 key LCONTROL down\n290 key LCONTROL up\n300 mouse 400 300\n344 shot " + fired + "\n";
    for (int f = 340; f < 1900; f += 160)
        script += std::to_string(f) + " button left down\n" + std::to_string(f + 2) + " button left up\n";
    std::vector<std::string> later;
    for (int f = 1000; f <= 1900; f += 50) {
        later.push_back((dir.Path() / ("later" + std::to_string(f) + ".png")).string());
        script += std::to_string(f + 5) + " shot " + later.back() + "\n";
    }
    script += "1910 quit\n1960 key LEFT down\n1962 key LEFT up\n1970 key RETURN down\n1972 key RETURN up\n";
    dir.Write("script.txt", script);
    setenv("ZV_START_MISSION", "Data\\Sea\\01_duel.txt", 1);
    setenv("ZV_SEED", "7", 1);
    const int code = RunGame((dir.Path() / "script.txt").string(), 300);
    unsetenv("ZV_START_MISSION");
    unsetenv("ZV_SEED");
    ASSERT_EQ(code, 0);

    Shot first(fired);
    ASSERT_NE(first.surface, nullptr);
    EXPECT_GT(first.Count(330, 360, 420, 385, ReloadingAmber), 20) << "the gun reloads after the shot";
    EXPECT_GT(first.Count(0, 0, 800, 600, PlateNavy), 2000) << "name plates and HUD";

    int withMessage = 0, atSea = 0;
    for (const std::string& path : later) {
        Shot shot(path);
        ASSERT_NE(shot.surface, nullptr) << path;
        if (shot.Count(0, 500, 300, 600, SeaLike) > 300 * 100 / 2) ++atSea;
        if (shot.Count(20, 362, 240, 392, HeadingGold) > 30) ++withMessage;
    }
    // Still at sea, but for the moments the kill camera rides one of the player's shells that will hit.
    EXPECT_GE(atSea, static_cast<int>(later.size()) * 3 / 4) << "the battle goes on at sea";
    EXPECT_GE(withMessage, 1) << "a damage message in the balloon";
}

}  // namespace
