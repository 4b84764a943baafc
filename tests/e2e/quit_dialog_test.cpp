// Whole-program runs: the real binary with the SDL backend under a display, driven by an input script.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using zvtest::RunGame;
using zvtest::Shot;
using zvtest::White;
using zvtest::NotBlack;

TEST(EndToEnd, ClosingTheWindowAsksInJapaneseAndYesEndsTheGame) {
    zvtest::TempDir dir;
    const std::string before = (dir.Path() / "before.png").string();
    const std::string asked = (dir.Path() / "asked.png").string();
    dir.Write("script.txt",
              "190 shot " + before + "\n"
              "200 quit\n"
              "250 shot " + asked + "\n"
              "260 key LEFT down\n262 key LEFT up\n"
              "270 key RETURN down\n272 key RETURN up\n");
    ASSERT_EQ(RunGame((dir.Path() / "script.txt").string()), 0);

    Shot idle(before);
    ASSERT_NE(idle.surface, nullptr) << IMG_GetError();
    Shot shot(asked);
    ASSERT_NE(shot.surface, nullptr) << IMG_GetError();
    EXPECT_EQ(shot.surface->w, 800);
    EXPECT_EQ(shot.surface->h, 600);

    // The title stands behind the dialog (still fading in); the dialog panel fills the middle.
    EXPECT_GT(idle.Count(0, 0, 800, 600, NotBlack), 800 * 600 / 4);
    EXPECT_GT(shot.Count(250, 230, 550, 370, NotBlack), 300 * 140 / 2);
    // The question's glyphs: white text on the line where the first line of text sits.
    EXPECT_GT(shot.Count(255, 242, 400, 264, White), 60);
    // The two buttons carry their labels.
    EXPECT_GT(shot.Count(300, 300, 500, 372, White), 40);
}

TEST(EndToEnd, NoKeepsTheGameRunning) {
    zvtest::TempDir dir;
    const std::string after = (dir.Path() / "after.png").string();
    dir.Write("script.txt",
              "200 quit\n"
              "260 key RETURN down\n262 key RETURN up\n"  // the question starts on No
              "330 shot " + after + "\n"
              "340 quit\n"
              "400 key LEFT down\n402 key LEFT up\n"
              "410 key RETURN down\n412 key RETURN up\n");
    ASSERT_EQ(RunGame((dir.Path() / "script.txt").string()), 0);
    // The title goes on (the second question, answered Yes, ends the game with 0).
    Shot shot(after);
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_GT(shot.Count(0, 0, 800, 600, NotBlack), 800 * 600 / 4);
}

}  // namespace
