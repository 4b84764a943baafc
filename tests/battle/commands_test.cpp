// The player's commands that belong to the battle loop: focus-fire orders with the right button,
// the camera-mode keys and the salvo switch, run through the world step with an input script.
#include <gtest/gtest.h>

#include <string>

#include "app/screen.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "campaign/sea_fixture.h"

namespace {

using zvtest::Lines;
using zvtest::SeaGame;
using zvtest::ShipBlock;

constexpr int kEnemy = 2, kAlly = 1;

// The player far to the side, an ally with a computer record, an enemy straight ahead of the camera.
std::vector<std::string> Mission() {
    std::vector<std::string> lines = {"@SetCam,0,20,-600,90,0"};
    for (auto part : {ShipBlock("Data\\Ship\\Big.dat", 0, {"@PosShip16,3000,0,0"}),
                      ShipBlock("Data\\Ship\\Big.dat", 0, {"@PosShip16,-3000,0,0", "@SetAI,0,0,1000"}),
                      ShipBlock("Data\\Ship\\Small.dat", 1, {"@PosShip16,-15,0,900"})})
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

class Commands : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        sea = std::make_unique<SeaGame>(script);
        sea->hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(Mission()));
        ASSERT_EQ(zv::StartMissionFromEnvironment(g(), "Data\\Sea\\t.txt"), 0);
        zv::EnterBattle(g());
    }
    // Runs frames up to (not including) script frame `until`.
    void RunTo(int until) {
        while (static_cast<int>(g().kit.FrameCount()) < until) {
            g().kit.ProcessMessages();
            zv::ReadKeys(g(), g().keys);
            zv::StepWorld(g());
            g().kit.Flip();
        }
    }
    zv::Game& g() { return sea->g(); }
    zv::ShipAi& ally() { return g().mission.ai[kAlly]; }

    std::unique_ptr<SeaGame> sea;
};

TEST_F(Commands, TheSortieKeepsTheReportsOpeningCounts) {
    Start("");
    EXPECT_EQ(g().battle.Report.sortiedA, 2);  // the player and the ally
    EXPECT_EQ(g().battle.Report.metB, 1);
    EXPECT_EQ(g().battle.Report.lostA, 0);
}

TEST_F(Commands, TheEnemyAheadIsUnderTheCrosshair) {
    Start("");
    RunTo(3);
    EXPECT_EQ(g().battle.TargetUnderCrosshair, kEnemy);
}

TEST_F(Commands, AShortClickOrdersFocusFireOnce) {
    Start("10 button right down\n15 button right up\n");
    RunTo(17);
    EXPECT_EQ(ally().action, zv::FocusFireShort);
    EXPECT_EQ(ally().target, kEnemy);
    EXPECT_EQ(g().battle.FocusTarget, kEnemy);
    EXPECT_EQ(g().battle.FocusOrdered, 1);
    EXPECT_EQ(g().battle.messagesPosted, 1);
    // The ally waits out the order's ten frames, takes its shot and the order is spent.
    RunTo(40);
    EXPECT_EQ(g().battle.FocusOrdered, 0);
    EXPECT_EQ(g().battle.FocusTarget, -1);
    EXPECT_EQ(g().battle.messagesPosted, 1);
}

TEST_F(Commands, HoldingThirtyFramesOrdersUntilDestroyedEveryFrameAndTheReleaseAddsNothing) {
    Start("10 button right down\n45 button right up\n");
    RunTo(39);
    EXPECT_NE(ally().action, zv::FocusFireUntilSunk) << "29 frames held: no order yet";
    EXPECT_EQ(g().battle.FocusTarget, -1);
    RunTo(40);
    EXPECT_EQ(ally().action, zv::FocusFireUntilSunk);
    RunTo(45);
    const int posted = g().battle.messagesPosted;
    EXPECT_GE(posted, 1);
    RunTo(48);
    EXPECT_EQ(ally().action, zv::FocusFireUntilSunk) << "a release after 30 frames gives no order 100";
    EXPECT_EQ(g().battle.messagesPosted, posted);
    // Unlike the short order, firing on it does not spend it: the target stays until it sinks.
    RunTo(90);
    EXPECT_EQ(g().battle.FocusTarget, kEnemy);
}

TEST_F(Commands, RightButtonOverOpenSeaClearsTheFocusTarget) {
    // The held order fills the three message slots for 180 frames; the sea is clicked after that.
    Start("10 button right down\n45 button right up\n240 mouse 400 100\n245 button right down\n"
          "247 button right up\n");
    RunTo(245);
    ASSERT_EQ(g().battle.FocusTarget, kEnemy);
    ASSERT_EQ(g().battle.TargetUnderCrosshair, -1);
    const int posted = g().battle.messagesPosted;
    RunTo(246);
    EXPECT_EQ(g().battle.FocusTarget, -1);
    EXPECT_EQ(g().battle.messagesPosted, posted + 1);
    EXPECT_STREQ(g().battle.lastMessage, "全艦、集中砲火目標|解除");
}

TEST_F(Commands, CameraModeKeysAndSalvoSwitch) {
    Start("10 key M down\n11 key M up\n20 key 3 down\n21 key 3 up\n"
          "30 key LCONTROL down\n32 key A down\n40 key A up\n41 key LCONTROL up\n");
    RunTo(12);
    EXPECT_EQ(g().battle.CameraMode, 0) << "M cycles from the ship camera to mode 0";
    EXPECT_TRUE(g().battle.LabelY < 0 && g().battle.LabelY > -100) << "the mode label slides in";
    RunTo(22);
    EXPECT_EQ(g().battle.CameraMode, 2);
    RunTo(45);
    EXPECT_EQ(g().battle.SalvoMode, 1) << "toggled once on the frame Ctrl+A was completed";
}

}  // namespace
