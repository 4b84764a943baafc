// The mission list and the starting-ship choice in the real game through ZV_SHOW_SCREEN, checked on
// their screenshots: titles, the highlight following the Down key and the reward line; the ship on
// the sea with its caption and the funds line. Neither run writes a save into the game folder.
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

// The highlight box adds at least 32 to each channel of the navy panel.
bool Lit(const Uint8* p) { return p[0] + p[1] + p[2] > 180; }

TEST(EndToEndMissionScreens, TheListHighlightsItsRowsAndShowsTheReward) {
    zvtest::TempDir dir;
    const std::string first = (dir.Path() / "first.png").string(), second = (dir.Path() / "second.png").string();
    ASSERT_EQ(RunScreen(dir, "missions", "140 shot " + first + "\n150 key DOWN down\n151 key DOWN up\n190 shot " + second +
                                             "\n200 key ESCAPE down\n201 key ESCAPE up\n" + Quit(240)),
              0);
    Shot a(first), b(second);
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    for (const Shot* s : {&a, &b}) {
        EXPECT_GT(s->Count(250, 175, 550, 200, zvtest::White), 80) << "the first title";
        EXPECT_GT(s->Count(250, 215, 550, 240, zvtest::White), 80) << "the second title";
        EXPECT_GT(s->Count(45, 403, 250, 428, zvtest::White), 80) << "the reward line";
        EXPECT_GT(s->Count(600, 90, 650, 115, zvtest::White), 40) << "戻る";
    }
    // Left of the centred titles only the highlight box is bright: on row 0 first, then on row 1.
    const int rowA0 = a.Count(60, 170, 250, 200, Lit), rowA1 = a.Count(60, 210, 250, 240, Lit);
    const int rowB0 = b.Count(60, 170, 250, 200, Lit), rowB1 = b.Count(60, 210, 250, 240, Lit);
    EXPECT_GT(rowA0, rowA1 + 1000) << "the first row highlighted";
    EXPECT_GT(rowB1, rowB0 + 1000) << "the Down key moved the highlight";
}

TEST(EndToEndMissionScreens, TheStartingShipStandsOnTheSeaWithItsFigures) {
    zvtest::TempDir dir;
    const std::string shot = (dir.Path() / "ship.png").string();
    ASSERT_EQ(RunScreen(dir, "startship", "150 key RETURN down\n151 key RETURN up\n230 shot " + shot +
                                              "\n240 key ESCAPE down\n241 key ESCAPE up\n"
                                              "300 key RETURN down\n301 key RETURN up\n"),
              0);
    Shot s(shot);
    ASSERT_NE(s.surface, nullptr);
    EXPECT_GT(s.Count(340, 20, 460, 45, zvtest::White), 60) << "初期艦選択";
    EXPECT_GT(s.Count(160, 540, 330, 565, zvtest::White), 60) << "残存資金";
    EXPECT_GT(s.Count(5, 130, 200, 310, zvtest::White), 300) << "the figures";
    EXPECT_GT(s.Count(300, 250, 500, 450, zvtest::NotBlack), 200 * 200 * 9 / 10) << "the sea and the ship";
}

}  // namespace
