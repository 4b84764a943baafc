// A whole battle on the headless kit: a mission file loaded through ZV_START_MISSION's door and
// 3,600 frames driven by an input script, the same way the game's loop runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/screen.h"
#include "battle/battle.h"
#include "battle/battle_draw.h"
#include "battle/hud.h"
#include "battle/simulate.h"
#include "campaign/clear_count.h"
#include "campaign/sea_fixture.h"

namespace {

using zvtest::Lines;
using zvtest::SeaGame;
using zvtest::ShipBlock;

// Each line gives a frame and the event that happens on it. W is down from frame 5 to 2400, and
// both turns fall inside that span so that the ship steers while under way. A is held for 300
// frames and D for 200, so equal and opposite turns do not cancel out and leave the heading at 0.
// S follows two frames after W is released, and the last 600 frames run without input.
const char* kDriveScript =
    "5 key W down\n"
    "600 key A down\n"
    "900 key A up\n"
    "1500 key D down\n"
    "1700 key D up\n"
    "2400 key W up\n"
    "2402 key S down\n"
    "3000 key S up\n";

// Plain copies of the values the tests compare, because the game they come from is destroyed when
// Drive returns.
struct RunResult {
    float position[3];
    float heading;
    int state;
    int posted;
};

// Plays the mission for 3,600 frames in a SeaGame of its own, so two calls share no game object.
// The frame loop is written out here instead of calling RunBattle, which fixes the number of
// frames whatever happens in the battle.
RunResult Drive(const std::vector<std::string>& mission) {
    SeaGame sea(kDriveScript);
    zv::Game& g = sea.g();
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(mission));
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns a result.
    EXPECT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    EXPECT_EQ(g.run.GameState, zv::Sortie);
    zv::EnterBattle(g);
    for (int frame = 0; frame < 3600; ++frame) {
        // The order matters: messages are pumped first, then the keys are sampled into g.keys, so
        // the step that follows works on this frame's input and the drawing shows the world after
        // it.
        g.kit.ProcessMessages();
        zv::ReadKeys(g, g.keys);
        zv::StepWorld(g);
        zv::DrawBattle(g);
        g.kit.Flip();
    }
    const zv::BattleShip& p = g.ships[0];
    return {{p.position[0], p.position[1], p.position[2]}, p.rotation[1], g.run.GameState, g.battle.messagesPosted};
}

// The limit of 600 seconds is 36,000 frames at 60 a second, ten times what Drive runs, so the
// clock cannot decide this battle. The ships start about 4,243 units apart (3000 along x and 3000
// along z).
std::vector<std::string> Duel() {
    std::vector<std::string> lines = {"@CampNameA,味方", "@SeaSetTimeLimit,600,-100,Data\\Adv\\late.txt"};
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0, {"@PosShip16,0,0,0"})) lines.push_back(l);
    for (const auto& l : ShipBlock("Data\\Ship\\Small.dat", 1, {"@PosShip16,3000,0,3000", "@SetAI,0,0,1000"}))
        lines.push_back(l);
    return lines;
}

TEST(BattleRun, TheScriptDrivesThePlayersShipThroughThreeThousandSixHundredFrames) {
    const RunResult r = Drive(Duel());
    EXPECT_EQ(r.state, zv::Sortie) << "ten minutes of time limit have not run out";
    // The player starts at the origin, so this is the straight distance from start to finish over
    // the water, not the length of the path sailed.
    const float moved = std::hypot(r.position[0], r.position[2]);
    EXPECT_GT(moved, 30.0f) << "W held for 40 seconds moves the ship";
    EXPECT_NE(r.heading, 0.0f) << "A and D turned it while it moved";
    EXPECT_FLOAT_EQ(r.position[1], 0.0f) << "a surface ship keeps its height";
}

TEST(BattleRun, TheSameScriptAndMissionGiveTheSameBattle) {
    const RunResult a = Drive(Duel());
    const RunResult b = Drive(Duel());
    // The comparison is exact, without a float tolerance, because the same input must give the
    // same bits; even a tiny difference in one frame counts as a failure.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.position[k], b.position[k]);
    EXPECT_EQ(a.heading, b.heading);
}

TEST(BattleRun, ATimeLimitEndsTheBattleWithItsScene) {
    SeaGame sea;
    zv::Game& g = sea.g();
    // One second of limit with -100 points: the negative score makes running out of time a loss,
    // which is Result 1 below.
    std::vector<std::string> lines = {"@SeaSetTimeLimit,1,-100,Data\\Adv\\late.txt"};
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    zv::RunBattle(g);  // returns once the end countdown has run
    EXPECT_EQ(g.battle.Result, 1);
    EXPECT_STREQ(g.battle.EndScene, "Data\\Adv\\late.txt");
    EXPECT_EQ(g.run.GameState, zv::HarborEntry);
    // One second is 60 frames and the countdown adds at least 61, so the loop may not return
    // before frame 121.
    EXPECT_GE(g.battle.frame, 60u + 61u) << "the end countdown ran before the loop returned";
}

// The opening scene plays once, over the running world, before the battle's first frame; the scene a
// lost battle names plays when the loop ends. Each scene leaves its mark by moving a file.
TEST(BattleRun, TheOpeningAndTheEndingScenesPlayAroundTheBattle) {
    std::string script;
    // Taps RETURN every 5 frames from 5 to 595, so a press is always near whenever a scene's text
    // is waiting for one. The key comes up one frame later so that each tap counts as a new press.
    for (int f = 5; f < 600; f += 5) script += std::to_string(f) + " key RETURN down\n" + std::to_string(f + 1) + " key RETURN up\n";
    SeaGame sea(script);
    zv::Game& g = sea.g();
    sea.hg.dir.Write("Data/Adv/op.txt", "@MoveFile,op_mark.txt,op_done.txt\n@TXT,opening\n");
    sea.hg.dir.Write("Data/Adv/late.txt", "@MoveFile,end_mark.txt,end_done.txt\n@TXT,too late\n");
    // The mark files must exist beforehand: a scene proves it played by renaming its own mark, and
    // op_done.txt and end_done.txt are looked for at the end.
    sea.hg.dir.Write("op_mark.txt", "x");
    sea.hg.dir.Write("end_mark.txt", "x");
    std::vector<std::string> lines = {"@SeaOPAdv,Data\\Adv\\op.txt", "@SeaSetTimeLimit,2,-100,Data\\Adv\\late.txt"};
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    // Checked before the battle so that the empty string expected afterwards shows the scene was
    // used up, not that it was never read.
    ASSERT_STREQ(g.mission.setup.openingScene, "Data\\Adv\\op.txt");
    zv::RunBattle(g);
    EXPECT_EQ(g.battle.Result, 1);
    EXPECT_TRUE(sea.hg.dir.Exists("op_done.txt")) << "the opening scene played";
    EXPECT_TRUE(sea.hg.dir.Exists("end_done.txt")) << "the ending scene played";
    EXPECT_STREQ(g.mission.setup.openingScene, "") << "played once";
    EXPECT_FALSE(zv::Hooks().liveWorldFrame) << "the live world stands behind modal screens only in battle";
    EXPECT_EQ(g.run.GameState, zv::HarborEntry);
}

TEST(BattleRun, QuittingFromTheBattleTakesTheLiveWorldAwayFromModalScreens) {
    // The quit request comes at frame 20. LEFT at frame 60 moves the choice from No to Yes and
    // RETURN at frame 70 confirms it; the gap gives the question time to open.
    SeaGame sea("20 quit\n60 key LEFT down\n61 key LEFT up\n70 key RETURN down\n71 key RETURN up\n");
    zv::Game& g = sea.g();
    std::vector<std::string> lines;
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(lines));
    ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
    bool exited = false;
    // The test kit turns the program's exit into an exception, which leaves RunBattle without
    // passing through its normal return. The hook is reached through Hooks() and not through this
    // game, so it has to be cleared on this way out as well.
    try {
        zv::RunBattle(g);
    } catch (const zvtest::ExitCalled&) {
        exited = true;
    }
    EXPECT_TRUE(exited) << "the quit question was answered yes";
    EXPECT_FALSE(zv::Hooks().liveWorldFrame);
}

TEST(BattleRun, WithoutASetCameraTheViewLooksAlongThePlayersHeading) {
    // Covers straight ahead, a quarter turn and a negative angle past a right angle, so a swapped
    // sine and cosine or a lost sign shows up in at least one case.
    for (const char* heading : {"0", "90", "-135"}) {
        SeaGame sea;
        zv::Game& g = sea.g();
        std::vector<std::string> lines;
        for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0, {std::string("@RotShip16,0,") + heading + ",0"}))
            lines.push_back(l);
        sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n" + Lines(lines));
        ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
        zv::EnterBattle(g);  // centres the mouse
        zv::StepWorld(g);
        const zv::BattleShip& p = g.ships[0];
        const float h = p.rotation[1];
        const kit::Vec3 eye = g.kit.CameraEye(), at = g.kit.CameraTarget();
        // Only the horizontal part of the view is compared, so the camera's downward tilt does not
        // matter. Dividing by len gives a unit direction, and the assertion below keeps that from
        // dividing by zero. A heading of pi/2 should give (1, 0), which is +x.
        const float dx = at.x - eye.x, dz = at.z - eye.z, len = std::hypot(dx, dz);
        ASSERT_GT(len, 0.0f);
        EXPECT_NEAR(dx / len, std::sin(h), 0.01f) << heading;
        EXPECT_NEAR(dz / len, std::cos(h), 0.01f) << heading;
    }
}

TEST(BattleRun, AFileWithoutShipsIsRefused) {
    // The RETURN taps dismiss the messages that a refused mission puts up, which would otherwise
    // keep waiting for a key.
    SeaGame sea("40 key RETURN down\n41 key RETURN up\n80 key RETURN down\n81 key RETURN up\n");
    zv::Game& g = sea.g();
    // The header and the setting are well formed, so the lack of a ship block is the only reason
    // left for refusing the file.
    sea.hg.dir.Write("Data/Sea/t.txt", "zvSea,1,0\r\n@SeaTime,12\r\n");
    EXPECT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), -1);
    EXPECT_NE(g.run.GameState, zv::Sortie);
}

TEST(BattleRun, AShipFileOrAPathOutsideTheGameIsNoMission) {
    // The first path lies inside the game folder but names a ship design; the second climbs out of
    // the folder. Each gets a fresh game so that the script's tap starts from frame 0 again.
    for (const char* path : {"Data\\Ship\\Big.dat", "..\\elsewhere.txt"}) {
        SeaGame sea("40 key RETURN down\n41 key RETURN up\n");
        EXPECT_EQ(zv::StartMissionFromEnvironment(sea.g(), path), -1) << path;
        EXPECT_NE(sea.g().run.GameState, zv::Sortie);
    }
}

// A whole battle decided by its time limit, started as the mission list starts it (the mission loaded
// for battle, its clear count read as the list reads it): a win counts in the mission file, a loss
// leaves the file as it was. The same battle through ZV_START_MISSION is a trial and counts nothing.
TEST(BattleRun, ATimeLimitWinCountsInTheMissionFileAndALossOrATrialDoesNot) {
    // The sign of points picks the outcome: 100 wins when the time runs out and -100 loses.
    struct Case {
        const char* clearLine;  // "" for none
        int points;
        bool trial;             // left as ZV_START_MISSION starts it
        const char* after;      // the clear line afterwards ("" for none)
    } cases[] = {
        {"@ClerFlag,2", 100, false, "@ClerFlag,3"},
        {"", 100, false, "@ClerFlag,1"},
        {"@ClerFlag,-1", 100, false, "@ClerFlag,-1"},  // not counted
        {"@ClerFlag,2", -100, false, "@ClerFlag,2"},
        {"@ClerFlag,2", 100, true, "@ClerFlag,2"},
        {"", 100, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clearLine) + " " + std::to_string(c.points) + (c.trial ? " trial" : ""));
        SeaGame sea;
        zv::Game& g = sea.g();
        std::vector<std::string> lines = {"@SeaSetTimeLimit,1," + std::to_string(c.points) + ",Data\\Adv\\end.txt"};
        for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
        if (c.clearLine[0]) lines.push_back(c.clearLine);
        // Kept whole so that the cases without a clear line can require the file to be unchanged
        // byte for byte.
        const std::string before = "zvSea,1,0\r\n" + Lines(lines);
        sea.hg.dir.Write("Data/Sea/t.txt", before);
        ASSERT_EQ(zv::StartMissionFromEnvironment(g, "Data\\Sea\\t.txt"), 0);
        EXPECT_EQ(g.mission.recordsProgress, 0) << "ZV_START_MISSION is a trial";
        // Sets what a start from the mission list would have set: progress is recorded, and the
        // clear count is the one read from the file, so a win on 2 writes 3.
        if (!c.trial) {
            g.mission.recordsProgress = 1;
            g.mission.info.clearFlag = zv::SummaryClearCount("Data\\Sea\\t.txt");
        }
        zv::EnterBattle(g);
        // 90 steps go past the 60-frame limit without sitting through the whole end countdown, so
        // the count has to be written by the time the result is decided.
        for (int frame = 0; frame < 90 && g.run.GameState == zv::Sortie; ++frame) zv::StepWorld(g);
        EXPECT_EQ(g.battle.Result, c.points > 0 ? 2 : 1);
        const std::string file = sea.hg.dir.Read("Data/Sea/t.txt");
        if (c.after[0]) {
            // The line ending is part of the search so that a count of 3 is not satisfied by a
            // longer number such as 30.
            EXPECT_NE(file.find(std::string(c.after) + "\r\n"), std::string::npos) << file;
            // The first and last match being at the same place means the old line was replaced and
            // no second one was added.
            EXPECT_EQ(file.find("@ClerFlag"), file.rfind("@ClerFlag")) << "one clear line: " << file;
        } else {
            EXPECT_EQ(file, before);
        }
    }
}

// The simulator fights missions for balancing: its wins leave the mission file, the delete-on-clear
// path and the campaign level as they were.
TEST(BattleRun, ASimulatedWinLeavesTheGameFolderAndTheCampaignAlone) {
    SeaGame sea;
    zv::Game& g = sea.g();
    // The mission carries both a file to delete on clearing and, further down, a clear count, so a
    // win that was recorded would leave a trace in each.
    std::vector<std::string> lines = {"@SeaSetTimeLimit,1,100,Data\\Adv\\end.txt", "@CDelList,Data\\Old\\x.txt"};
    for (const auto& l : ShipBlock("Data\\Ship\\Big.dat", 0)) lines.push_back(l);
    lines.push_back("@ClerFlag,2");
    const std::string file = "zvSea,1,0\r\n" + Lines(lines);
    sea.hg.dir.Write("Data/Sea/t.txt", file);
    sea.hg.dir.Write("Data/Old/x.txt", "old");
    // Differs from the current level of 0, so a win that moved the campaign on would show in
    // SeaLevel.
    g.mission.info.nextSeaLevel = 5;
    zv::SimOptions options;
    options.seaPath = "Data\\Sea\\t.txt";
    // Leaves room for the 60-frame limit and the countdown after it.
    options.maxFrames = 200;
    zv::SimResult result;
    ASSERT_EQ(zv::RunSimulation(g, options, result), 0);
    // The win has to be real, since an undecided battle would leave the files alone anyway.
    EXPECT_EQ(result.result, 2);
    EXPECT_EQ(sea.hg.dir.Read("Data/Sea/t.txt"), file);
    EXPECT_TRUE(sea.hg.dir.Exists("Data/Old/x.txt"));
    EXPECT_EQ(g.run.SeaLevel, 0);
}

}  // namespace
