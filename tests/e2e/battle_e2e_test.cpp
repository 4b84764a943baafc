// The game straight into a battle through ZV_START_MISSION: the duel is drawn with its sky, sea,
// ships and name plates, and the ship camera follows the player's ship as it drives.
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
        EXPECT_GT(shot.Count(0, 500, 800, 600, SeaLike), 800 * 100 * 9 / 10) << path << ": sea below";
        EXPECT_GT(shot.Count(0, 0, 800, 600, PlateNavy), 2000) << path << ": a name plate";
        EXPECT_GT(shot.Count(200, 150, 600, 450, HullGrey), 150) << path << ": grey hulls in view";
    }
}

}  // namespace
