// The title and the result screen in the real game through ZV_SHOW_SCREEN, checked on the
// screenshots they leave: the logo and the menu over the sea, the report written on its sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using zvtest::Quit;
using zvtest::RunScreen;

using zvtest::RunGame;
using zvtest::Shot;

bool Gold(const Uint8* p) { return p[0] > 180 && p[1] > 130 && p[2] < 120; }
bool Navy(const Uint8* p) { return p[2] > p[0] + 10 && p[2] < 140 && p[0] < 80; }
// Pure white passes this test too, so a count of Paper alone does not tell the sheet from white
// letters; White below, with its floor of 245 per channel, makes that difference.
bool Paper(const Uint8* p) { return p[0] > 190 && p[1] > 180 && p[2] > 140; }
// Looser than Black: a channel may reach 99, which lets in the softened edges of letters as well
// as their dark cores.
bool Ink(const Uint8* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }
bool Black(const Uint8* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
bool White(const Uint8* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }

TEST(EndToEndTitle, TheIntroBeginsInBlackAndAKeyBringsTheMenuOverTheSea) {
    zvtest::TempDir dir;
    // The first picture is taken at frame 40, before the key at 45, so it must still show the
    // intro; the second comes 15 frames after the key.
    const std::string early = (dir.Path() / "early.png").string(), menu = (dir.Path() / "menu.png").string();
    // A key completes the intro at once.
    ASSERT_EQ(RunScreen(dir, "title", "40 shot " + early + "\n45 key Z down\n46 key Z up\n60 shot " + menu + "\n" + Quit(70)),
              0);
    Shot a(early), b(menu);
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    // At least nine tenths of the 480000 pixels, more than 432000, must be near black.
    EXPECT_GT(a.Count(0, 0, 800, 600, Black), 800 * 600 * 9 / 10) << "the intro begins under the black cover";
    EXPECT_GT(b.Count(120, 40, 680, 160, Gold), 560 * 120 / 10) << "the logo";
    EXPECT_GT(b.Count(330, 340, 470, 380, Navy), 140 * 40 / 3) << "the first menu item";
    EXPECT_GT(b.Count(330, 535, 470, 575, Navy), 140 * 40 / 3) << "the last menu item";
    EXPECT_LT(b.Count(0, 0, 800, 600, Black), 800 * 600 / 4) << "the sea shows behind the menu";
}

TEST(EndToEndTitle, TheResultScreenWritesItsReportOnTheSheet) {
    zvtest::TempDir dir;
    const std::string shot = (dir.Path() / "results.png").string();
    ASSERT_EQ(RunScreen(dir, "results", "60 key Z down\n61 key Z up\n200 shot " + shot + "\n" + Quit(210)), 0);
    Shot s(shot);
    ASSERT_NE(s.surface, nullptr);
    EXPECT_GT(s.Count(400, 140, 700, 200, Paper), 300 * 60 / 2) << "the sheet";
    EXPECT_GT(s.Count(445, 505, 620, 528, Ink), 40) << "the money line";
    // The box runs from the top of the first report line to the bottom of the money line, so white
    // letters on lines between them would be counted too.
    EXPECT_LT(s.Count(385, 205, 640, 528, White), 20) << "dark ink, not white letters, on the light paper";
    EXPECT_GT(s.Count(385, 205, 640, 228, Ink), 80) << "the first report line";
}

}  // namespace
