// The title screen on the headless kit: the intro and the press that completes it, the menus'
// mouse rectangles, keys and buzzer, the choices, the orbiting camera and the new game's reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "app/headless_game.h"
#include "campaign/clear_count.h"
#include "campaign/sea_fixture.h"
#include "battle/battle.h"
#include "campaign/title_screen.h"
#include "campaign/transition.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "support/wav.h"

namespace {

using zvtest::Tap;

// The cases sit on the edges of the rectangles, which are inclusive; -1 means no item. With four
// items the first spans x 315 to 483 and y 295 to 377, while the lower ones still accept x 485.
// Between the second and third a single row is free: y 450 gives 1, 451 gives -1, 452 gives 2.
// With three items the first two touch, 410 giving 0 and 411 giving 1.
TEST(TitleMenu, MouseRectanglesOfBothMenus) {
    struct Case {
        bool four;
        int x, y, item;
    } cases[] = {
        {true, 315, 295, 0},  {true, 483, 377, 0},  {true, 484, 300, -1}, {true, 314, 300, -1},
        {true, 485, 378, 1},  {true, 400, 450, 1},  {true, 400, 451, -1}, {true, 400, 452, 2},
        {true, 400, 524, 2},  {true, 400, 527, -1}, {true, 400, 528, 3},  {true, 485, 596, 3},
        {true, 400, 597, -1}, {true, 400, 294, -1},
        {false, 315, 310, 0}, {false, 490, 410, 0}, {false, 491, 350, -1}, {false, 400, 411, 1},
        {false, 400, 506, 1}, {false, 400, 508, -1}, {false, 400, 510, 2}, {false, 490, 600, 2},
        {false, 400, 309, -1}, {false, 400, 601, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.four ? "four" : "three") + " items at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(zv::TitleItemAt(c.four, c.x, c.y), c.item);
    }
}

// The three-item menu is evenly spaced at 360, 455 and 550. The four-item one is not: its first
// step is 80 and the others are 75, hence the table.
TEST(TitleMenu, MarkerPositions) {
    const int four[] = {335, 415, 490, 565};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zv::TitleMarkerY(true, i), four[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zv::TitleMarkerY(false, i), 360 + 95 * i);
}

// Plays the title from an input script. Start builds a game and installs the hooks, Run plays
// until the title is left, and the tests then read what the hooks collected: a snapshot of each
// shown frame in seen and each question in asked.
class Title : public ::testing::Test {
protected:
    // A save file is what gives the menu its fourth item, so saved also picks the menu. The buzz
    // counters restart here, but seen and asked are kept: a test that calls Start in a loop has to
    // clear seen itself, or At finds frames of the previous case.
    void Start(const std::string& script, bool saved) {
        game.reset();  // its folder goes first, so that the new one stays the working folder
        buzzes = 0;
        lastBuzz = 0;
        game = std::make_unique<zvtest::HeadlessGame>(script);
        if (saved) game->dir.Write("Data/SaveGame.dat", "save");
        // The sounds have to be real files that load, because the hook below learns of a buzz by
        // asking the backend when the refusal chime last started.
        game->dir.Write("buzz.wav", zvtest::MakeWav(0.05));
        game->dir.Write("click.wav", zvtest::MakeWav(0.05));
        game->dir.Write("ok.wav", zvtest::MakeWav(0.05));
        g().assets.refusalChime = g().kit.LoadSound("buzz.wav", false);
        g().assets.clickSound = g().kit.LoadSound("click.wav", false);
        g().assets.confirmSound = g().kit.LoadSound("ok.wav", false);
        g().run.GameState = zv::Sortie;  // neither of the title's outcomes
        zv::TransitionWatch().frameShown = [this](const zv::TransitionFrame& f) {
            Seen s;
            s.kitFrame = static_cast<int>(g().kit.FrameCount());
            s.f = f;
            g().kit.GetMouse(s.mouseX, s.mouseY);
            s.eye = g().kit.CameraEye();
            const auto* buzz = Backend().SoundInfo(g().assets.refusalChime);
            // A buzz is recognised by a start time that differs from the last one seen, so a chime
            // that is still sounding in later frames is counted once. 0 stands for no start seen
            // yet.
            if (buzz && buzz->startMs != lastBuzz) {
                ++buzzes;
                lastBuzz = buzz->startMs;
                s.buzzed = true;
            }
            seen.push_back(s);
        };
        // The quit question is told apart by its text and gets Yes whatever newGameAnswer says, so
        // Escape can end a script even in a test that refuses the new game.
        zv::DialogAutomation().answer = [this](std::string_view text, int, int) {
            asked.emplace_back(text);
            return text == "終了しますか？" ? zv::AnswerYes : newGameAnswer;
        };
    }
    // The hooks capture this and live outside the fixture; left in place they would call into a
    // destroyed object during the next test.
    void TearDown() override {
        zv::TransitionWatch() = zv::TransitionProbe{};
        zv::DialogAutomation() = zv::DialogHooks{};
        zv::TitleScreenHooks() = zv::TitleHooks{};
    }
    // Comes back once the title has been left, so every script needs a key, click or quit that
    // leaves it.
    void Run() { zv::SceneTransition(g(), zv::TransitionFadeIn, 1, 1, 0); }
    zv::Game& g() { return game->g(); }
    // The cast relies on the game having been built on the headless backend, which HeadlessGame
    // does.
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()); }
    int Flips() { return static_cast<int>(game->kit().FrameCount()); }

    // Taken inside the frameShown hook, so the mouse, camera and buzz belong to the same frame as
    // the alphas in f.
    struct Seen {
        int kitFrame = 0;
        zv::TransitionFrame f;
        int mouseX = 0, mouseY = 0;
        kit::Vec3 eye;
        bool buzzed = false;
    };
    // The frame that read the input of script frame `frame`.
    const Seen& At(int frame) const {
        // The first match wins, which is why stale entries in seen would hide the frames of a
        // later run.
        for (const Seen& s : seen)
            if (s.kitFrame == frame) return s;
        // A frame that was not recorded fails the test but still returns a reference, to a static
        // of default values, so the caller's remaining checks can run.
        static const Seen none;
        ADD_FAILURE() << "no frame after " << frame;
        return none;
    }

    std::unique_ptr<zvtest::HeadlessGame> game;
    std::vector<Seen> seen;
    std::vector<std::string> asked;
    int buzzes = 0;
    int lastBuzz = 0;
    int newGameAnswer = zv::AnswerYes;
};

TEST_F(Title, UntouchedTheLogosRiseOneAfterTheOtherAndTheMenuAnswers) {
    // A press at frame 440 starts the game; the quit at 600 is only there to end a title that
    // never answered.
    Start(Tap(440, "RETURN") + "600 quit\n", false);
    Run();
    EXPECT_EQ(g().run.GameState, zv::HarborEntry);
    // Frames 0 to 439 make 440 flips, and the loading screen adds one.
    EXPECT_EQ(Flips(), 441) << "the frame of the press is not shown; the loading screen is";
    // The two logos and the menu fade in one after the other as a, b and m. At frame 100 about 200
    // of the 300 intro frames are left, so a has not begun; at 150 about 150 are left and it has.
    EXPECT_DOUBLE_EQ(At(100).f.a, 0.0) << "the first logo waits while more than 179 frames are left";
    EXPECT_GT(At(150).f.a, 0.0);
    EXPECT_DOUBLE_EQ(At(150).f.b, 0.0) << "the second waits for the first";
    EXPECT_GT(At(298).f.cover, 0.0);
    EXPECT_NEAR(At(299).f.cover, 0.0, 1e-6) << "the cover has lifted by the end of the 300 frames";
    // The intro's 300 frames are over here, yet b is still rising and m has not started; the fades
    // of b and m go on behind the lifted cover.
    EXPECT_DOUBLE_EQ(At(330).f.a, 255.0);
    EXPECT_GT(At(330).f.b, 0.0);
    EXPECT_DOUBLE_EQ(At(330).f.m, 0.0);
    EXPECT_GT(At(439).f.m, 250.0);
}

// The first press is spent on the intro and chooses nothing. The flips show it: Escape at 30
// leaves frames 0 to 29, which is 30, while a choice at 6 leaves six frames plus the loading
// screen, 7, and one at 9 leaves 10.
TEST_F(Title, APressDuringTheIntroOnlyCompletesIt) {
    struct Case {
        const char* what;
        std::string script;
        int state, flips;
    } cases[] = {
        {"one press: the menu waits (Escape ends it)", Tap(2, "Z") + Tap(30, "ESCAPE"), zv::Quit, 30},
        {"a second press chooses (then the loading screen)", Tap(2, "Z") + Tap(6, "Z"), zv::HarborEntry, 7},
        {"a click completes the intro too", "2 button left down\n3 button left up\n" + Tap(9, "RETURN"), zv::HarborEntry, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        Start(c.script, false);
        Run();
        EXPECT_EQ(g().run.GameState, c.state);
        EXPECT_EQ(Flips(), c.flips);
        // Frame 2 is the one that reads the press, so the jump to full logos, full menu and no
        // cover has to happen within that same frame.
        const Seen& completed = At(2);
        EXPECT_DOUBLE_EQ(completed.f.a, 255.0);
        EXPECT_DOUBLE_EQ(completed.f.b, 255.0);
        EXPECT_DOUBLE_EQ(completed.f.m, 255.0);
        EXPECT_DOUBLE_EQ(completed.f.cover, 0.0);
    }
}

// A step moves the selection and puts the mouse on the new item; a step past either end keeps the
// selection and buzzes. The heights depend on the direction with three items, 452 going down to
// the second and 458 going up to it, but each lies inside the rectangle of the selected item, so
// pointer and keys agree.
TEST_F(Title, UpAndDownWalkTheMenuMoveTheMouseAndBuzzAtTheEnds) {
    struct Step {
        int frame;
        const char* key;
        int selection;
        int mouseY;  // 0: the mouse stays
        bool buzz;
    };
    struct Case {
        bool four;
        std::vector<Step> steps;
    } cases[] = {
        {true,
         {{5, "DOWN", 1, 414, false}, {8, "DOWN", 2, 488, false}, {11, "DOWN", 3, 564, false}, {14, "DOWN", 3, 0, true},
          {17, "UP", 2, 488, false}, {20, "UP", 1, 414, false}, {23, "UP", 0, 336, false}, {26, "UP", 0, 0, true}}},
        {false,
         {{5, "DOWN", 1, 452, false}, {8, "DOWN", 2, 555, false}, {11, "DOWN", 2, 0, true}, {14, "UP", 1, 458, false},
          {17, "UP", 0, 360, false}, {20, "UP", 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.four ? "four items" : "three items");
        // The mouse starts outside every rectangle, so it selects nothing before the first key.
        // The press at 2 completes the intro, and Escape at 40 comes after the last step of both
        // cases.
        std::string script = "0 mouse 10 10\n" + Tap(2, "Z");
        for (const Step& s : c.steps) script += Tap(s.frame, s.key);
        script += Tap(40, "ESCAPE");
        seen.clear();
        Start(script, c.four);
        Run();
        int expectedBuzzes = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::string(s.key) + " at " + std::to_string(s.frame));
            const Seen& after = At(s.frame);
            EXPECT_EQ(after.f.selection, s.selection);
            EXPECT_EQ(after.buzzed, s.buzz);
            if (s.mouseY) {
                EXPECT_EQ(after.mouseX, 402);
                EXPECT_EQ(after.mouseY, s.mouseY);
            }
            if (s.buzz) ++expectedBuzzes;
        }
        // The total catches a chime in a frame between the steps, which the checks above do not
        // look at.
        EXPECT_EQ(buzzes, expectedBuzzes);
        EXPECT_EQ(g().run.GameState, zv::Quit) << "Escape's question answered yes";
    }
}

// With the intro completed at 2, the mouse moves at 5 and clicks at 8. Frames 0 to 7 give 8 flips
// for quit, and the loading screen makes it 9 for a start or continue. Height 508 lies in the gap
// between the second and third of three items, so the click is ignored and the title runs on to
// Escape at 20.
TEST_F(Title, TheMouseSelectsAndAClickChoosesOnlyOverAnItem) {
    struct Case {
        const char* what;
        bool four;
        int x, y;
        int state, flips;
    } cases[] = {
        {"four items: continue (then the loading screen)", true, 400, 420, zv::HarborEntry, 9},
        {"four items: quit", true, 400, 560, zv::Quit, 8},
        {"three items: start (then the loading screen)", false, 400, 350, zv::HarborEntry, 9},
        {"three items: quit", false, 400, 550, zv::Quit, 8},
        {"between two items nothing is chosen", false, 400, 508, zv::Quit, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        Start(Tap(2, "Z") + "5 mouse " + std::to_string(c.x) + " " + std::to_string(c.y) +
                  "\n8 button left down\n9 button left up\n" + Tap(20, "ESCAPE"),
              c.four);
        Run();
        EXPECT_EQ(g().run.GameState, c.state);
        EXPECT_EQ(Flips(), c.flips);
    }
}

// Without a save the second item is the settings, reached by one Down. The hook takes the place of
// the settings screen and records the two values it is given, so the test can see that it opened
// exactly once.
TEST_F(Title, SettingsOpenThroughTheHookAndTheMenuComesBack) {
    Start(Tap(2, "Z") + Tap(5, "DOWN") + Tap(8, "RETURN") + Tap(15, "ESCAPE"), false);
    std::vector<std::pair<int, int>> opened;
    zv::TitleScreenHooks().showSettings = [&](zv::Game&, int liveWorld, int online) { opened.emplace_back(liveWorld, online); };
    Run();
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, -1}}));
    EXPECT_EQ(g().run.GameState, zv::Quit) << "the title went on to Escape";
    // Frames 0 to 14 are shown; the frame that reads Escape is not.
    EXPECT_EQ(Flips(), 15);
}

// A full circle in 2400 frames is 0.15 degrees a frame, and seen[n - 1] is the view after n steps:
// seen[599] is 600 steps, or 90 degrees. Escape at 2400 leaves just the 2400 frames needed. The
// circle begins with the first frame, so the intro counts towards it.
TEST_F(Title, TheCameraCirclesTheOriginOnceEvery2400Frames) {
    Start(Tap(2400, "ESCAPE"), false);
    Run();
    ASSERT_GE(seen.size(), 2400u);
    // One step along a circle of radius 1000 is about 2.6 units, so a tolerance of 0.5 absorbs
    // rounding but still notices a turn that is a single frame off.
    auto near = [](kit::Vec3 a, kit::Vec3 b) {
        return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.z - b.z) < 0.5f;
    };
    const kit::Vec3 start = zv::TitleCameraEye(zv::TitleCameraStart);
    EXPECT_TRUE(near(start, {1000.0f, 500.0f, 0.0f}));
    EXPECT_TRUE(near(seen[599].eye, {0.0f, 500.0f, 1000.0f})) << "a quarter turn";
    EXPECT_TRUE(near(seen[1199].eye, {-1000.0f, 500.0f, 0.0f})) << "half a turn";
    EXPECT_TRUE(near(seen[2399].eye, start)) << "back where it started";
    EXPECT_NEAR(Backend().listener.x, seen.back().eye.x, 0.5f) << "the listener follows the camera";
}

class TitleNewGame : public Title {
protected:
    // Writes into the folder of the current game, so it goes between Start and Run. Both notices
    // begin under the name with the 1, which a new game has to rename. One mission lies a folder
    // deeper, so resetting the counts has to reach subfolders, and its -1 differs from a count
    // that can be reset.
    void Files() {
        auto& d = game->dir;
        d.Write("Data/qustsav.dat", "@Title,a,b,0,0\n");
        d.Write(zvtest::U8(u8"Data/ADV/系統説明1.txt"), "@TXT,systems\n");
        d.Write(zvtest::U8(u8"Data/ADV/装備説明1.txt"), "@TXT,equipment\n");
        d.Write("Data/Sea/a.txt", "zvSea\r\n@Title,A\r\n@ClerFlag,3\r\n");
        d.Write("Data/Sea/deep/b.txt", "zvSea\r\n@Title,B\r\n@ClerFlag,-1\r\n");
        d.Write("Data/Ship/mine.dat", "ship");
    }
};

// With a save present the first item starts a new game, and it asks before it deletes. The quit at
// 300 merely ends a title that failed to answer.
TEST_F(TitleNewGame, YesDeletesTheCampaignRearmsTheNoticesAndResetsTheClearCounts) {
    Start(Tap(2, "Z") + Tap(5, "RETURN") + "300 quit\n", true);
    Files();
    Run();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "新規で始めると今までの|セーブデータが削除されます。|よろしいですか？|保存した艦のデータは保持されます。");
    EXPECT_EQ(g().run.GameState, zv::HarborEntry);
    // A new game must begin undecided, because the result of a battle also picks the length of the
    // fades around it.
    EXPECT_EQ(g().battle.Result, 0);
    auto& d = game->dir;
    EXPECT_FALSE(d.Exists("Data/SaveGame.dat"));
    EXPECT_FALSE(d.Exists("Data/qustsav.dat"));
    EXPECT_TRUE(d.Exists(zvtest::U8(u8"Data/ADV/系統説明.txt")));
    EXPECT_FALSE(d.Exists(zvtest::U8(u8"Data/ADV/系統説明1.txt")));
    EXPECT_TRUE(d.Exists(zvtest::U8(u8"Data/ADV/装備説明.txt")));
    EXPECT_EQ(zv::GetClearCount("Data\\Sea\\a.txt"), 0);
    EXPECT_EQ(zv::GetClearCount("Data\\Sea\\deep\\b.txt"), -1) << "an uncounted mission stays uncounted";
    EXPECT_TRUE(d.Exists("Data/Ship/mine.dat")) << "ship files stay";
}

TEST_F(TitleNewGame, NoKeepsEverythingAndTheMenuGoesOn) {
    // The hook reads this member when the question comes, so it may be set before Start.
    newGameAnswer = zv::AnswerNo;
    Start(Tap(2, "Z") + Tap(5, "RETURN") + Tap(12, "ESCAPE"), true);
    Files();
    Run();
    // Neither question is skipped: the refused new game returns to the menu, where Escape at 12
    // asks its own.
    EXPECT_EQ(asked.size(), 2u) << "the new game's question, then Escape's";
    EXPECT_EQ(g().run.GameState, zv::Quit);
    EXPECT_EQ(Flips(), 12);
    auto& d = game->dir;
    EXPECT_TRUE(d.Exists("Data/SaveGame.dat"));
    EXPECT_TRUE(d.Exists("Data/qustsav.dat"));
    EXPECT_TRUE(d.Exists(zvtest::U8(u8"Data/ADV/系統説明1.txt")));
    EXPECT_EQ(zv::GetClearCount("Data\\Sea\\a.txt"), 3);
}

// The world behind the title may draw random numbers (here a chain explosion does); the battles
// after the title draw the same ones however long the title ran.
TEST(TitleWorld, TheWorldsRandomNumbersAreLeftAsTheTitleFoundThem) {
    // A sea game is used here because the title needs a mission with a ship running behind it,
    // which the fixture above does not set up.
    zvtest::SeaGame sea(Tap(2, "Z") + Tap(40, "ESCAPE"));
    zv::Game& g = sea.g();
    std::vector<std::string> lines;
    for (const auto& l : zvtest::ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + zvtest::Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    zv::BattleShip& ship = g.ships[0];
    // Three present blocks are armed and the ship's pending count is set to the same three, so
    // that the chain has a block for each explosion it still owes.
    int armed = 0;
    for (auto& layer : ship.cells)
        for (auto& row : layer)
            for (auto& cell : row)
                if (cell.present && armed < 3) {
                    cell.state = -2;
                    ++armed;
                }
    ASSERT_EQ(armed, 3);
    ship.pendingExplosions = 3;
    ship.explosionDelay = 0;
    zv::DialogAutomation().answer = [](std::string_view, int, int) { return zv::AnswerYes; };
    // A copy, not a reference: it keeps the generator's state from before the title while the
    // world goes on drawing from the original.
    util::Rng before = g.battle.rng;
    zv::SceneTransition(g, zv::TransitionFadeIn, 1, 1, 0);
    zv::DialogAutomation() = zv::DialogHooks{};
    // Without this check the comparison below would also pass if the world had stood still and
    // drawn nothing.
    EXPECT_LT(ship.pendingExplosions, 3) << "the world ran behind the title";
    // Both generators advance together, so eight equal draws in a row mean that the state was put
    // back, not that one value happened to match.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g.battle.rng.Next(), before.Next());
}

}  // namespace
