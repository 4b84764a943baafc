// The item screens in the real game through ZV_SHOW_SCREEN: the warehouse moves a stack with a
// scripted drag, the acquisition report lists its drops with their icons, the schedule says it has
// no quests, the harbor's block list turns its models in their cells; each checked on the screenshots
// it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using zvtest::Quit;
using zvtest::RunScreen;

using zvtest::RunGame;
using zvtest::Shot;

bool Navy(const Uint8* p) { return p[2] > p[0] + 10 && p[2] < 140 && p[0] < 80; }
bool DiscardRed(const Uint8* p) { return p[0] > 50 && p[0] > p[1] * 2 && p[0] > p[2] * 2; }
bool Gold(const Uint8* p) { return p[0] > 180 && p[1] > 130 && p[2] < 120; }
bool White(const Uint8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST(EndToEndItemScreens, TheWarehouseShowsItsWellsAndADragLeavesTheFirstEntry) {
    zvtest::TempDir dir;
    const std::string before = (dir.Path() / "before.png").string(), after = (dir.Path() / "after.png").string();
    // The first entry (centre 72, 112) dragged to the empty last one of the first row (centre 720, 112):
    // the quantity question offers the whole stack, which Enter takes.
    const std::string drag = "119 mouse 72 112\n120 button left down\n123 mouse 100 120\n125 mouse 720 112\n"
                             "128 button left up\n145 key RETURN down\n146 key RETURN up\n";
    ASSERT_EQ(RunScreen(dir, "warehouse", "110 shot " + before + "\n" + drag + "170 shot " + after + "\n" +
                                        "180 key ESCAPE down\n181 key ESCAPE up\n" + Quit(220)),
              0);
    Shot a(before), b(after);
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    EXPECT_GT(a.Count(616, 392, 752, 456, DiscardRed), 136 * 64 / 3) << "the discard well";
    EXPECT_GT(a.Count(34, 470, 766, 574, Navy), 732 * 104 / 2) << "the information panel";
    // The fresh game folder's starter set puts coins in the first entry; the drag moves them.
    const int coinsBefore = a.Count(40, 80, 104, 144, Gold);
    EXPECT_GT(coinsBefore, 200) << "coins in the first entry";
    EXPECT_LT(b.Count(40, 80, 104, 144, Gold), coinsBefore / 4) << "moved away";
    EXPECT_GT(b.Count(688, 80, 752, 144, Gold), coinsBefore / 2) << "into the last entry of the row";
}

TEST(EndToEndItemScreens, TheReportListsItsDropsAndTheScheduleSaysItHasNone) {
    zvtest::TempDir dir;
    const std::string report = (dir.Path() / "report.png").string();
    ASSERT_EQ(RunScreen(dir, "acquired", "100 shot " + report + "\n110 key ESCAPE down\n111 key ESCAPE up\n"
                                    "150 key LEFT down\n151 key LEFT up\n155 key RETURN down\n156 key RETURN up\n" +
                                    Quit(230)),
              0);
    Shot r(report);
    ASSERT_NE(r.surface, nullptr);
    EXPECT_GT(r.Count(48, 128, 112, 192, Gold), 200) << "the first drop's coins";
    EXPECT_GT(r.Count(120, 140, 380, 180, White), 100) << "its name and count";

    const std::string schedule = (dir.Path() / "schedule.png").string();
    ASSERT_EQ(RunScreen(dir, "schedule", "100 shot " + schedule + "\n110 key ESCAPE down\n111 key ESCAPE up\n" + Quit(200)), 0);
    Shot s(schedule);
    ASSERT_NE(s.surface, nullptr);
    EXPECT_GT(s.Count(300, 205, 500, 235, White), 150) << "予定はありません。";
    EXPECT_LT(s.Count(300, 165, 500, 200, White), 10) << "no titles";
}

TEST(EndToEndItemScreens, TheBlockListTurnsItsModelsAndDescribesTheOneUnderTheMouse) {
    zvtest::TempDir dir;
    const std::string early = (dir.Path() / "early.png").string(), late = (dir.Path() / "late.png").string(),
                      panel = (dir.Path() / "panel.png").string();
    // Two pictures a second apart with the mouse beside the cells, then one with it on the first cell
    // (50, 110, 140 x 80), whose panel opens below right of the pointer.
    ASSERT_EQ(RunScreen(dir, "blocklist", "100 mouse 790 300\n110 shot " + early + "\n170 shot " + late +
                                              "\n180 mouse 70 120\n200 shot " + panel +
                                              "\n210 key ESCAPE down\n211 key ESCAPE up\n" + Quit(260)),
              0);
    Shot a(early), b(late), p(panel);
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    ASSERT_NE(p.surface, nullptr);
    auto changed = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0;
        return n;
    };
    // The first page's few blocks fill the first row of cells; their models turn, the empty cells stay still.
    EXPECT_GT(changed(50, 110, 750, 166), 300) << "the models turn";
    EXPECT_EQ(changed(330, 270, 750, 510), 0) << "empty cells";
    EXPECT_GT(p.Count(100, 140, 420, 410, [](const Uint8* q) { return q[0] > 170 && q[1] > 170 && q[2] > 170; }), 300 * 200)
        << "the white information panel";
    EXPECT_LT(a.Count(100, 140, 420, 410, [](const Uint8* q) { return q[0] > 170 && q[1] > 170 && q[2] > 170; }), 2000)
        << "no panel with the mouse beside the cells";
}

}  // namespace
