// The settings screens in the real game through ZV_SHOW_SCREEN: page 1 with its rows, arrows and
// help, page 2 reached with a pad's D-pad and A, a change written to "Data\Data.txt"; each checked
// on the screenshots it leaves. The game folder's settings file is put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using zvtest::RunGame;
using zvtest::Shot;

bool Navy(const Uint8* p) { return p[2] > p[0] + 10 && p[2] < 140 && p[0] < 80; }
bool White(const Uint8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool Pale(const Uint8* p) { return p[0] > 180 && p[1] > 180 && p[2] > 140; }
bool ArrowBlue(const Uint8* p) { return p[0] < 80 && p[1] > 150 && p[2] > 200; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Puts the game folder's settings file back as it was.
struct KeepSettings {
    std::string path = std::string(ZV_GAME_DIR) + "/Data/Data.txt";
    std::string kept = ReadAll(path);
    bool existed = std::ifstream(path).good();
    ~KeepSettings() {
        if (existed) std::ofstream(path, std::ios::binary) << kept;
        else std::remove(path.c_str());
    }
};

TEST(EndToEndSettings, BothPagesShowTheirRowsAndAPadChangesAnOption) {
    zvtest::TempDir dir;
    KeepSettings keep;
    const std::string one = (dir.Path() / "one.png").string(), two = (dir.Path() / "two.png").string();
    // The logo skipped with a click; the mouse over the view distance's increase button; then with the
    // pad: down two rows (from the view distance the mouse chose), A for page 2, Right on the kill camera, B to close; then the quit question.
    dir.Write("script.txt", "10 button left down\n11 button left up\n104 mouse 600 284\n110 shot " + one +
                                "\n112 mouse 790 590\n"
                                "120 pad DOWN down\n121 pad DOWN up\n124 pad DOWN down\n125 pad DOWN up\n"
                                "136 pad A down\n137 pad A up\n140 pad RIGHT down\n141 pad RIGHT up\n150 shot " +
                                two +
                                "\n160 pad B down\n161 pad B up\n200 quit\n240 key LEFT down\n242 key LEFT up\n"
                                "250 key RETURN down\n252 key RETURN up\n");
    setenv("ZV_SHOW_SCREEN", "settings", 1);
    const int code = RunGame((dir.Path() / "script.txt").string(), 120);
    unsetenv("ZV_SHOW_SCREEN");
    ASSERT_EQ(code, 0);
    Shot a(one), b(two);
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    EXPECT_GT(a.Count(110, 70, 690, 530, Navy), 580 * 460 / 3) << "the panel";
    for (int row = 0; row < 6; ++row) EXPECT_GT(a.Count(160, 160 + 56 * row, 340, 186 + 56 * row, White), 80) << row;
    EXPECT_GT(a.Count(588, 270, 632, 298, ArrowBlue), 60) << "the view distance's arrows";
    EXPECT_GT(a.Count(150, 490, 600, 508, Pale), 100) << "the help's first line";
    EXPECT_GT(a.Count(150, 508, 600, 526, Pale), 100) << "and its second";
    EXPECT_LT(b.Count(588, 160, 632, 360, ArrowBlue), 10) << "page 2 has no arrows";
    EXPECT_NE(ReadAll(keep.path).find("KillCam:0\r\n"), std::string::npos) << "the pad turned the kill camera off";
}

}  // namespace
