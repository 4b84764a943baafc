// Fades into and out of a battle on the headless kit: their lengths and alphas, the press that
// ends them, the banner, and the opening and end scenes each played once in their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "app/headless_game.h"
#include "battle/battle.h"
#include "campaign/sea_fixture.h"
#include "campaign/scene_player.h"
#include "campaign/transition.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

using zvtest::Tap;

// The short form takes 128 steps of 255 / 128 = 1.9921875, so one step of a fade in leaves
// 253.0078125. The long form takes 300 steps of 0.85. Its banner rises on its own scale and then
// stays at 255: over 180 steps going in, so 90 give 127.5, and over 60 going out, at 4.25 a step,
// so 59 give 250.75.
TEST(FadeTimeline, LengthsAndAlphasOfTheFourForms) {
    struct Case {
        const char* what;
        int fade;
        bool long300;
        int frames;
        int stepsTaken;
        double cover, overlay;
    } cases[] = {
        {"fade in, short: first frame", zv::TransitionFadeIn, false, 128, 1, 253.0078125, 0.0},
        {"fade in, short: clear at the end", zv::TransitionFadeIn, false, 128, 128, 0.0, 0.0},
        {"fade out, short: black at the end", zv::TransitionFadeOut, false, 128, 128, 255.0, 0.0},
        {"fade out, short: half way", zv::TransitionFadeOut, false, 128, 64, 127.5, 0.0},
        {"fade in, long: banner half up", zv::TransitionFadeIn, true, 300, 90, 255.0 - 0.85 * 90, 127.5},
        {"fade in, long: banner full after 180", zv::TransitionFadeIn, true, 300, 180, 255.0 - 0.85 * 180, 255.0},
        {"fade in, long: clear at the end", zv::TransitionFadeIn, true, 300, 300, 0.0, 255.0},
        {"fade out, long: banner not yet full", zv::TransitionFadeOut, true, 300, 59, 0.85 * 59, 250.75},
        {"fade out, long: banner full after 60", zv::TransitionFadeOut, true, 300, 60, 51.0, 255.0},
        {"fade out, long: black at the end", zv::TransitionFadeOut, true, 300, 300, 255.0, 255.0},
        {"no fade", zv::TransitionNoFade, true, 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::FadeTimeline t = zv::MakeFade(c.fade, c.long300);
        // The length is known before the first step, since MakeFade fixes it; no fade has length 0
        // even when the long form is asked for.
        EXPECT_EQ(t.frames, c.frames);
        for (int i = 0; i < c.stepsTaken; ++i) t.Step();
        EXPECT_NEAR(t.cover, c.cover, 1e-6);
        EXPECT_NEAR(t.overlay, c.overlay, 1e-6);
    }
}

// Runs transitions from an input script and records each shown frame in frames and each scene in
// played. Start replaces the game but keeps both lists, so a test that loops over cases clears
// frames itself.
class Transition : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        game = std::make_unique<zvtest::HeadlessGame>(script);
        zv::TransitionWatch().frameShown = [this](const zv::TransitionFrame& f) { frames.push_back(f); };
        // The scripts that play a scene here contain no keys, so its pages have to turn by
        // themselves.
        zv::SceneAutomation().advancePages = true;
        zv::SceneAutomation().played = [this](std::string_view file) {
            // The number after "@" is how many fade frames had been shown when the scene played,
            // which places it before, between or after the fades.
            played.push_back(std::string(file) + "@" + std::to_string(frames.size()));
        };
    }
    // The hooks capture this and would outlast the fixture if they were not reset.
    void TearDown() override {
        zv::TransitionWatch() = zv::TransitionProbe{};
        zv::SceneAutomation() = zv::SceneAutomationHooks{};
    }
    zv::Game& g() { return game->g(); }
    std::uint64_t Flips() { return game->kit().FrameCount(); }

    std::unique_ptr<zvtest::HeadlessGame> game;
    std::vector<zv::TransitionFrame> frames;
    std::vector<std::string> played;
};

// A battle without a result gets the short form. The transition flips its own frames, so the kit's
// count and the hook's have to agree.
TEST_F(Transition, AnUntouchedFadeIntoAnUndecidedBattleLasts128Frames) {
    Start("");
    zv::SceneTransition(g(), zv::TransitionFadeIn, 0, 0, 0);
    EXPECT_EQ(Flips(), 128u);
    ASSERT_EQ(frames.size(), 128u);
    EXPECT_NEAR(frames.back().cover, 0.0, 1e-9);
}

// The frame that reads the press is still shown before the fade stops, hence one flip and not
// zero. The game is new for each case, so the flip count starts from zero again.
TEST_F(Transition, AnyPressInTheFirstFrameEndsTheFadeAfterThatFrame) {
    for (const std::string& press : {Tap(0, "Z"), std::string("0 button right down\n1 button right up\n")}) {
        SCOPED_TRACE(press);
        Start(press);
        frames.clear();
        zv::SceneTransition(g(), zv::TransitionFadeOut, 0, 0, 0);
        EXPECT_EQ(Flips(), 1u);
    }
}

TEST_F(Transition, AButtonHeldWhenTheFadeBeginsDoesNotEndIt) {
    Start("0 button left down\n200 button left up\n");
    // Reads the button before the fade starts, so the fade finds it already down; a fade ends on a
    // new press, not on a held one. The release at 200 lies beyond the 128 frames and cannot
    // interfere.
    g().kit.ProcessMessages();
    zv::SceneTransition(g(), zv::TransitionFadeIn, 0, 0, 0);
    EXPECT_EQ(Flips(), 128u);
}

// The close request arrives at frame 20, inside the fade. No must let all 128 frames run, and Yes
// must leave through the exit, which the harness reports as an ExitCalled exception.
TEST_F(Transition, ClosingTheWindowDuringAFadeAsksWhetherToQuit) {
    std::vector<std::string> asked;
    for (int answer : {zv::AnswerNo, zv::AnswerYes}) {
        SCOPED_TRACE(answer == zv::AnswerNo ? "no: the fade goes on" : "yes: the game ends");
        Start("20 quit\n");
        frames.clear();
        asked.clear();
        zv::DialogAutomation().answer = [&](std::string_view text, int, int) {
            asked.emplace_back(text);
            return answer;
        };
        bool exited = false;
        // The exception unwinds straight out of the fade, so it is caught here to let the hooks be
        // reset on both paths; they refer to locals of this test.
        try {
            zv::SceneTransition(g(), zv::TransitionFadeIn, 0, 0, 0);
        } catch (const zvtest::ExitCalled&) {
            exited = true;
        }
        zv::DialogAutomation() = zv::DialogHooks{};
        EXPECT_EQ(asked, std::vector<std::string>{"終了しますか？"});
        EXPECT_EQ(exited, answer == zv::AnswerYes);
        if (answer == zv::AnswerNo) EXPECT_EQ(Flips(), 128u);
    }
}

TEST_F(Transition, TheFadeOutOfAWonBattleShowsItsBannerFullyAfter60Frames) {
    Start("");
    // A result that is set before the call makes the battle decided, which picks the 300-frame
    // form with a banner.
    g().battle.Result = 2;
    g().battle.ResultImage = g().kit.MakeImage(800, 600, true);
    zv::SceneTransition(g(), zv::TransitionFadeOut, 0, 0, 0);
    EXPECT_EQ(Flips(), 300u);
    ASSERT_EQ(frames.size(), 300u);
    // frames[58] is the state after 59 steps, 59 * 4.25 = 250.75, and frames[59] the one after 60,
    // a full 255.
    EXPECT_LT(frames[58].a, 255.0);
    EXPECT_DOUBLE_EQ(frames[59].a, 255.0);
    EXPECT_NEAR(frames.back().cover, 255.0, 1e-9);
}

TEST_F(Transition, TheOpeningScenePlaysOnceAfterTheFadeInAndTheEndSceneBeforeTheFadeOut) {
    Start("");
    game->dir.Write("op.txt", "@TXT,open\n");
    game->dir.Write("end.txt", "@TXT,end\n");
    util::CopyText(g().mission.setup.openingScene, "op.txt");
    g().run.SceneTransitionFlag = 1;
    // Takes the place of the battle and decides it at once. The result is set in here so that the
    // fade in still sees an undecided battle and the fade out a decided one.
    g().screens.battle = [](zv::Game& game) {
        game.battle.Result = 2;
        util::CopyText(game.battle.EndScene, "end.txt");
    };
    zv::RunBattleWithTransitions(g());
    // 128 frames in (undecided), 300 out (decided): the scenes at the end of the first and before
    // the second.
    EXPECT_EQ(played, (std::vector<std::string>{"op.txt@128", "end.txt@128"}));
    EXPECT_EQ(frames.size(), 428u);
    // Emptying the name after playing is what keeps the battle from playing the opening a second
    // time.
    EXPECT_STREQ(g().mission.setup.openingScene, "");
}

// The flag keeps the value it has in a new game. The battle must still run, exactly once, and with
// no frame shown around it.
TEST_F(Transition, WithoutTheFlagTheBattleRunsWithoutFades) {
    Start("");
    int battles = 0;
    g().screens.battle = [&](zv::Game&) { ++battles; };
    zv::RunBattleWithTransitions(g());
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(Flips(), 0u);
}

// With 1 as the last argument the call advances the world by a single frame and returns. It does
// not flip, because the caller still has its own picture to draw on top.
TEST_F(Transition, TheSingleFrameFormRunsOneWorldFrameAndLeavesTheFlipToItsCaller) {
    Start("");
    const auto before = g().battle.frame;
    zv::SceneTransition(g(), zv::TransitionNoFade, 0, 0, 1);
    EXPECT_EQ(g().battle.frame, before + 1);
    EXPECT_EQ(Flips(), 0u);
}

// A real battle with the transitions on: the opening scene plays at the end of the fade in, not
// again when the battle starts, and the end scene before the fade out, not when the loop ends.
TEST(TransitionBattle, EachSceneOfTheMissionPlaysOnceInItsPlace) {
    zvtest::SeaGame sea;
    zv::Game& g = sea.g();
    sea.hg.dir.Write("Data/Adv/op.txt", "@TXT,opening\n");
    sea.hg.dir.Write("Data/Adv/late.txt", "@TXT,too late\n");
    // Nothing steers this battle, so the time limit is what ends it, with result 1 and late.txt as
    // its end scene.
    std::vector<std::string> lines = {"@SeaOPAdv,Data\\Adv\\op.txt", "@SeaSetTimeLimit,2,-100,Data\\Adv\\late.txt"};
    for (const auto& l : zvtest::ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + zvtest::Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    std::vector<std::string> played;
    int fadeFrames = 0;
    // True just while the real battle loop runs, so each recorded scene tells whether a fade or
    // the battle played it.
    bool inBattle = false;
    zv::SceneAutomation().advancePages = true;
    zv::SceneAutomation().played = [&](std::string_view file) {
        played.push_back(std::string(file) + (inBattle ? " in the battle" : " in a fade") + "@" + std::to_string(fadeFrames));
    };
    zv::TransitionWatch().frameShown = [&](const zv::TransitionFrame&) { ++fadeFrames; };
    g.run.SceneTransitionFlag = 1;
    g.screens.battle = [&](zv::Game& game) {
        inBattle = true;
        zv::RunBattle(game);
        inBattle = false;
    };
    zv::RunBattleWithTransitions(g);
    // A plain TEST has no TearDown, and the hooks refer to locals of this function, so they are
    // reset here.
    zv::SceneAutomation() = zv::SceneAutomationHooks{};
    zv::TransitionWatch() = zv::TransitionProbe{};
    EXPECT_EQ(g.battle.Result, 1);
    // The second scene also stands at 128: the battle loop adds no fade frames, and the fade out
    // has not begun.
    EXPECT_EQ(played, (std::vector<std::string>{"Data\\Adv\\op.txt in a fade@128", "Data\\Adv\\late.txt in a fade@128"}));
    EXPECT_EQ(fadeFrames, 128 + 300) << "undecided going in, decided coming out";
}

// Behind a modal panel the world runs on, but the keys the panel reads do not drive the ship: it
// coasts with its damping.
TEST(TransitionBattle, TheSingleFramePlayersShipCoastsWhateverKeysAreHeld) {
    for (bool commands : {false, true}) {
        SCOPED_TRACE(commands ? "the battle frame, for contrast" : "the transition's frame");
        zvtest::SeaGame sea;
        zv::Game& g = sea.g();
        std::vector<std::string> lines;
        for (const auto& l : zvtest::ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
        sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + zvtest::Lines(lines));
        ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
        zv::BattleShip& p = g.ships[0];
        ASSERT_GT(p.weight, 0.0f);
        g.battle.CameraMode = 2;
        p.velocity[0] = 10.0f;
        p.rotation[1] = 0.0f;
        const float x = p.position[0];
        // Written straight into the key table as a key already held. The transition has to hide it
        // from the ship and then restore this very value.
        g.keys.key[kit::key::W] = 5;
        if (commands) {
            zv::StepWorld(g);
        } else {
            zv::SceneTransition(g, zv::TransitionNoFade, 0, 0, 1);
        }
        if (commands) {
            EXPECT_GT(g.battle.drive.forwardLevel, 0) << "W drives the ship in the battle frame";
        } else {
            EXPECT_EQ(g.battle.drive.forwardLevel, 0);
            // One frame of damping takes 2 percent, from 10 to 9.8, and the ship then moves by the
            // damped speed: the position grows by 9.8, not by 10.
            EXPECT_NEAR(p.velocity[0], 9.8f, 1e-4f);
            EXPECT_NEAR(p.position[0], x + 9.8f, 1e-3f);
            EXPECT_EQ(g.keys.key[kit::key::W], 5) << "the panel's keys are given back";
        }
    }
}

// The outcome rules keep running under a fade: a time limit that runs out decides the mission.
TEST(TransitionBattle, AMissionCanBeDecidedDuringAFade) {
    zvtest::SeaGame sea;
    zv::Game& g = sea.g();
    // A limit of 1 runs out within the 128 frames of the short fade.
    std::vector<std::string> lines = {"@SeaSetTimeLimit,1,-100,Data\\Adv\\late.txt"};
    for (const auto& l : zvtest::ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + zvtest::Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    // The mission has to be undecided at this point, or the result below would not prove that the
    // fade decided it.
    ASSERT_EQ(g.battle.Result, 0);
    zv::SceneTransition(g, zv::TransitionFadeIn, 0, 0, 0);
    EXPECT_EQ(g.battle.Result, 1);
    EXPECT_EQ(g.run.GameState, zv::HarborEntry);
    // A decided battle would get 300 frames, but the result arrives after the length was chosen,
    // so the world has run exactly 128.
    EXPECT_EQ(g.battle.frame, 128u) << "the fade's length was fixed when it began";
}

}  // namespace
