// The outcome rules on small hand-made battles: sinkings, disabled sides, the impossible rule,
// the player's loss, the time limit, the capture point and the end of the mission.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/headless_game.h"
#include "battle/battle.h"
#include "util/cp932.h"

namespace {

using zvtest::HeadlessGame;

// gtest builds a new fixture object for each test, so each test starts with its own game. The
// helpers write straight into the ship slots and then call the outcome rules by hand, so no battle
// loop runs between the steps of a test.
class Outcome : public ::testing::Test {
protected:
    // Ships 0..n-1 alive on the given sides, everything else empty; the battle running.
    void Ships(std::initializer_list<int> sides) {
        int i = 0;
        for (int side : sides) {
            zv::BattleShip& s = g()[i];
            s.weight = 10.0f;
            s.liveBlocks = 5;
            s.turretBlocks = 1;
            s.side = side;
            ++i;
        }
        game.g().run.GameState = zv::Sortie;
    }
    // These return references, so a write through them changes the game that the rules read.
    zv::ShipSlots& g() { return game.g().ships; }
    zv::MissionSetup& setup() { return game.g().mission.setup; }
    zv::BattleState& battle() { return game.g().battle; }
    // The slot is emptied before the rule is called, so the rule sees the ship as already lost.
    // turretBlocks is left as it was: a ship sunk this way can still have been armed, which the
    // impossible-rule test relies on.
    void Sink(int slot) {
        g()[slot].weight = 0.0f;
        g()[slot].liveBlocks = 0;
        zv::OnShipSunk(game.g(), slot);
    }

    HeadlessGame game;
};

TEST_F(Outcome, SinkingASidesSharesAppliesItsValueOnceWithItsScene) {
    Ships({0, 1, 1, 1});
    // The shares are 33.3, 33.3 and 33.4, so two sinkings give 66.6 and only the third brings the
    // side to 100.
    for (int i = 1; i <= 3; ++i) g()[i].sinkShare = i == 3 ? 33.4 : 33.3;
    // winTable is indexed by the side that suffers the loss: entry 1 says what sinking side 1 is
    // worth, here a full victory gauge.
    setup().winTable[1].sink = 100.0;
    util::CopyText(setup().winTable[1].sinkScene, "Data\\Adv\\win.txt");

    Sink(1);
    Sink(2);
    EXPECT_EQ(battle().Result, 0) << "66.6 of 100 sunk";
    Sink(3);
    // Result is 0 while the battle is undecided, 1 for a loss and 2 for a win.
    EXPECT_EQ(battle().Result, 2);
    EXPECT_STREQ(battle().EndScene, "Data\\Adv\\win.txt");
    EXPECT_EQ(game.g().run.GameState, zv::HarborEntry);
    // Exactly 100 shows that the value went in once, when the side was complete, and not once for
    // each of the three ships.
    EXPECT_DOUBLE_EQ(setup().VictoryGauge, 100.0);
}

TEST_F(Outcome, AZeroOrNegativeValueFeedsTheDefeatGauge) {
    Ships({0, 0, 1});
    g()[0].sinkShare = 50;
    g()[1].sinkShare = 50;
    // A negative value adds its size to the defeat gauge. The two sinkings complete side 0 and
    // bring the gauge to 60, which decides nothing. The direct call with -40 then makes it 100,
    // and the scene given to that last call is the one that plays.
    setup().winTable[0].sink = -60.0;
    Sink(1);
    Sink(0);
    EXPECT_DOUBLE_EQ(setup().DefeatGauge, 60.0);
    EXPECT_EQ(battle().Result, 0);
    zv::ApplyOutcome(game.g(), -40.0, "lost");
    EXPECT_EQ(battle().Result, 1);
    EXPECT_STREQ(battle().EndScene, "lost");
}

TEST_F(Outcome, DisabledSideNeedsAllItsWeaponlessShipsShares) {
    Ships({0, 1, 1});
    g()[1].disableShare = 50;
    g()[2].disableShare = 50;
    setup().winTable[1].disable = 100.0;
    util::CopyText(setup().winTable[1].disableScene, "dis");
    // The turret count must reach zero before OnWeaponBlockLost is called, as the rule counts
    // ships without weapons. The first ship brings 50 of the 100 needed, the second completes it.
    g()[1].turretBlocks = 0;
    zv::OnWeaponBlockLost(game.g(), 1);
    EXPECT_EQ(battle().Result, 0);
    g()[2].turretBlocks = 0;
    zv::OnWeaponBlockLost(game.g(), 2);
    EXPECT_EQ(battle().Result, 2);
    EXPECT_STREQ(battle().EndScene, "dis");
}

TEST_F(Outcome, SinkingAShipTheDisableRuleStillNeedsMakesTheMissionImpossible) {
    Ships({0, 1, 1});
    g()[1].disableShare = 50;
    g()[2].disableShare = 50;
    setup().winTable[1].disable = 100.0;
    util::CopyText(setup().impossibleScene, "nope");
    // Ship 1 goes down still armed and takes its disable share of 50 with it. Only 50 is left on
    // side 1, so the 100 can no longer be reached and the mission is lost with the impossible
    // scene.
    Sink(1);
    EXPECT_EQ(battle().Result, 1);
    EXPECT_STREQ(battle().EndScene, "nope");
}

TEST_F(Outcome, TheImpossibleRuleIsQuietWhileTheOthersStillHoldAHundred) {
    Ships({0, 1, 1});
    g()[1].disableShare = 0;
    // Ship 2 alone carries the full 100, so the loss of ship 1, whose share is 0, leaves the goal
    // within reach.
    g()[2].disableShare = 100;
    setup().winTable[1].disable = 100.0;
    Sink(1);
    EXPECT_EQ(battle().Result, 0);
}

TEST_F(Outcome, PlayerLostWithItsRoleFailsAtOnce) {
    struct Case {
        int role;
        double defeat;
        int result;
    };
    // With role 1 the loss of slot 0 ends the mission even on an empty defeat gauge. With role 0
    // it does so only when the gauge already stands at 100. Each case gets its own game because a
    // result, once set, stays.
    for (const Case c : {Case{1, 0.0, 1}, Case{0, 0.0, 0}, Case{0, 100.0, 1}}) {
        HeadlessGame fresh;
        zv::Game& gg = fresh.g();
        gg.ships[0].weight = 1;
        gg.ships[1].weight = 1;
        gg.ships[1].side = 1;
        gg.run.GameState = zv::Sortie;
        gg.ships[0].slotRole = c.role;
        gg.mission.setup.DefeatGauge = c.defeat;
        util::CopyText(gg.mission.setup.playerSunkScene, "sunk");
        gg.ships[0].weight = 0;
        zv::OnShipSunk(gg, 0);
        EXPECT_EQ(gg.battle.Result, c.result) << "role " << c.role << " defeat " << c.defeat;
        if (c.result) EXPECT_STREQ(gg.battle.EndScene, "sunk");
    }
}

TEST_F(Outcome, RulesAfterTheResultIsLockedChangeNothing) {
    Ships({0, 1});
    g()[1].sinkShare = 100;
    setup().winTable[1].sink = 100;
    // The loss is fixed first. The sinking that follows would otherwise bring side 1 to 100 and
    // fill the victory gauge.
    zv::EndMission(game.g(), 0);
    ASSERT_EQ(battle().Result, 1);
    Sink(1);
    EXPECT_EQ(battle().Result, 1);
    EXPECT_DOUBLE_EQ(setup().VictoryGauge, 0.0);
}

// Every rule that feeds the gauges, tried once the mission is complete: none of them moves a gauge,
// the result or the scene.
TEST_F(Outcome, OnceTheResultIsLockedNoRuleMovesTheGaugesTheResultOrTheScene) {
    struct Case {
        const char* rule;
        // The game comes in as an argument, so each rule can be set up and run on the fresh game
        // of its own case.
        std::function<void(zv::Game&)> run;
    };
    const std::vector<Case> cases = {
        {"time limit", [](zv::Game& gg) {
             // A limit of 1 makes this single call the last frame, the one on which the points are
             // applied.
             gg.mission.setup.timeLimit = 1;
             gg.mission.setup.timeLimitPoints = -100;
             util::CopyText(gg.mission.setup.timeLimitScene, "late");
             zv::StepTimeLimit(gg);
         }},
        {"capture point", [](zv::Game& gg) {
             zv::CapturePoint& cp = gg.mission.setup.capture;
             cp.enabled = 1;
             cp.side = 1;
             // The progress needs 100 and the ship's rate is 100, so one step would be enough to
             // take the point if the battle were still open.
             cp.radius = 100;
             cp.points = -100;
             util::CopyText(cp.scene, "taken");
             gg.ships[1].position[0] = 0;
             gg.ships[1].captureRate = 100;
             zv::StepCapturePoint(gg);
         }},
        {"contested capture point", [](zv::Game& gg) {
             zv::CapturePoint& cp = gg.mission.setup.capture;
             cp.enabled = 1;
             cp.side = 0;
             cp.radius = 100;
             cp.points = 100;
             cp.contested = 1;
             util::CopyText(cp.contestedScene, "stolen");
             // The ship of the capture side is moved out of the circle, which leaves ship 1 alone
             // in it.
             gg.ships[0].position[0] = 5000;
             gg.ships[1].captureRate = 100;
             zv::StepCapturePoint(gg);
         }},
        {"applied value", [](zv::Game& gg) { zv::ApplyOutcome(gg, -100.0, "lost"); }},
        {"sinking", [](zv::Game& gg) {
             // Ship 0 carries the whole share of its side, so this one sinking would complete the
             // side and fill the defeat gauge.
             gg.ships[0].sinkShare = 100;
             gg.mission.setup.winTable[0].sink = -100;
             util::CopyText(gg.mission.setup.winTable[0].sinkScene, "sunk side");
             gg.ships[0].weight = 0;
             zv::OnShipSunk(gg, 0);
         }},
        {"player lost", [](zv::Game& gg) {
             gg.ships[0].slotRole = 1;
             util::CopyText(gg.mission.setup.playerSunkScene, "player sunk");
             gg.ships[0].weight = 0;
             zv::OnShipSunk(gg, 0);
         }},
        {"disabled side", [](zv::Game& gg) {
             gg.ships[0].disableShare = 100;
             gg.ships[0].turretBlocks = 0;
             gg.mission.setup.winTable[0].disable = -100;
             zv::OnWeaponBlockLost(gg, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        HeadlessGame fresh;
        zv::Game& gg = fresh.g();
        gg.run.GameState = zv::Sortie;
        for (int i = 0; i < 2; ++i) {
            gg.ships[i].weight = 10.0f;
            gg.ships[i].liveBlocks = 5;
            gg.ships[i].turretBlocks = 1;
            gg.ships[i].side = i;
        }
        // A start value of 40 is neither empty nor full, so a rule that adds to the gauge, clears
        // it or fills it would show. EndMission itself must leave it alone too.
        gg.mission.setup.VictoryGauge = 40.0;
        util::CopyText(gg.battle.EndScene, "won");
        zv::EndMission(gg, 1);
        ASSERT_EQ(gg.battle.Result, 2);
        c.run(gg);  // the loop runs on for the banner: the rules still see every frame
        EXPECT_DOUBLE_EQ(gg.mission.setup.VictoryGauge, 40.0);
        EXPECT_DOUBLE_EQ(gg.mission.setup.DefeatGauge, 0.0);
        EXPECT_DOUBLE_EQ(gg.mission.setup.CaptureProgress, 0.0);
        EXPECT_EQ(gg.battle.Result, 2);
        EXPECT_STREQ(gg.battle.EndScene, "won");
    }
}

// A side whose sunk ships reach 100 is beaten whatever becomes of their slots afterwards, and a ship
// counts with the side and share it had when it sank.
TEST_F(Outcome, SunkShipsStayCountedWithTheSideAndShareTheyHadWhenTheySank) {
    Ships({0, 1, 1});
    // The shares 60 and 40 reach 100 only together. The first 60 has to outlive the reuse of slot
    // 1: a sum taken afresh from the slots would find just 40 at the end.
    g()[1].sinkShare = 60;
    g()[2].sinkShare = 40;
    setup().winTable[1].sink = 100;
    setup().winTable[0].sink = -100;
    Sink(1);
    // Another ship of the player's side takes the slot and sinks in its turn, with no share of its own.
    g()[1].side = 0;
    g()[1].sinkShare = 0;
    g()[1].weight = 10;
    // The mark of the slot is cleared along with its ship, so that the second Sink(1) counts as a
    // new sinking and not as a repeat of the first.
    battle().sunkCounted[1] = 0;
    Sink(1);
    // Side 0 has now lost a ship with a share of 0, so its total stays at 0 and its value of -100
    // is not applied.
    EXPECT_DOUBLE_EQ(setup().DefeatGauge, 0.0);
    Sink(2);
    EXPECT_EQ(battle().Result, 2);
    EXPECT_DOUBLE_EQ(setup().VictoryGauge, 100.0);
}

TEST_F(Outcome, ASecondEndMissionKeepsTheFirstResult) {
    Ships({0});
    zv::EndMission(game.g(), 1);
    zv::EndMission(game.g(), 0);
    EXPECT_EQ(battle().Result, 2);
    // No frame is stepped between the two calls, so both counters still hold the values EndMission
    // starts them with.
    EXPECT_EQ(battle().EndCountdown, 62);
    EXPECT_EQ(battle().ResultBannerTimer, 180);
}

TEST_F(Outcome, TimeLimitCountsDownAndAppliesItsPointsOnTheLastFrame) {
    Ships({0});
    // The calls take the limit from 3 to 0. The first two decide nothing, the third applies -100
    // and loses the battle, and the fourth must leave the limit at 0 rather than take it below.
    setup().timeLimit = 3;
    setup().timeLimitPoints = -100;
    util::CopyText(setup().timeLimitScene, "late");
    zv::StepTimeLimit(game.g());
    zv::StepTimeLimit(game.g());
    EXPECT_EQ(battle().Result, 0);
    zv::StepTimeLimit(game.g());
    EXPECT_EQ(battle().Result, 1);
    EXPECT_STREQ(battle().EndScene, "late");
    zv::StepTimeLimit(game.g());
    EXPECT_EQ(setup().timeLimit, 0) << "no limit is no limit";
}

TEST_F(Outcome, NoTimeLimitNeverAppliesPoints) {
    Ships({0});
    // Only the points are set, not the limit. Points without a running limit must never reach a
    // gauge.
    setup().timeLimitPoints = 100;
    for (int i = 0; i < 5; ++i) zv::StepTimeLimit(game.g());
    EXPECT_DOUBLE_EQ(setup().VictoryGauge, 0.0);
}

// A capture point for side 0, with ship 0 left at its starting place inside the circle. The tests
// set the capture rates themselves, since the rate decides how fast the progress grows.
class Capture : public Outcome {
protected:
    // gtest calls this before each test body, so a test only has to change what differs from this
    // layout.
    void SetUp() override {
        Ships({0, 1});
        zv::CapturePoint& cp = setup().capture;
        cp.enabled = 1;
        cp.side = 0;
        cp.radius = 100;
        cp.points = 100;
        util::CopyText(cp.scene, "taken");
        util::CopyText(cp.contestedScene, "stolen");
        g()[1].position[0] = 5000;  // the enemy starts far away
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) zv::StepCapturePoint(game.g());
    }
};

TEST_F(Capture, AShipWithoutRateNeverMovesTheProgress) {
    g()[0].captureRate = 0;
    Steps(50);
    EXPECT_DOUBLE_EQ(setup().CaptureProgress, 0.0);
}

TEST_F(Capture, TheCaptureSideTakesThePoint) {
    // Each step adds the ship's rate: 25 gives 75 after three steps and 100 on the fourth, which
    // takes the point.
    g()[0].captureRate = 25;
    Steps(3);
    EXPECT_EQ(battle().Result, 0);
    Steps(1);
    EXPECT_EQ(battle().Result, 2);
    EXPECT_STREQ(battle().EndScene, "taken");
    // The point turns itself off once taken, so its points cannot be applied a second time.
    EXPECT_EQ(setup().capture.enabled, 0);
}

TEST_F(Capture, AnEnemyFirstInTheCircleKeepsItPendingWithoutContest) {
    g()[0].weight = 0;  // the player is gone; only the enemy holds the circle
    g()[1].position[0] = 0;
    // Four steps at 50 would be 200, twice what a capture needs. Without the contested setting the
    // enemy still gains nothing, and the point stays open.
    g()[1].captureRate = 50;
    Steps(4);
    EXPECT_EQ(battle().Result, 0);
    EXPECT_EQ(setup().capture.enabled, 1);
}

TEST_F(Capture, ContestedByTheEnemyAgainstThePlayersSideDecidesByTheSign) {
    struct Case {
        double points;
        int result;
    };
    // When the enemy takes the point the sign works in reverse: 100 points meant for side 0 become
    // a defeat, and -100 a victory. The contested scene plays in both cases.
    for (const Case c : {Case{100, 1}, Case{-100, 2}}) {
        HeadlessGame fresh;
        zv::Game& gg = fresh.g();
        gg.run.GameState = zv::Sortie;
        gg.ships[0].weight = 1;
        gg.ships[0].position[0] = 9000;
        gg.ships[1].weight = 1;
        gg.ships[1].side = 1;
        // A rate of 100 fills the progress in a single step.
        gg.ships[1].captureRate = 100;
        zv::CapturePoint& cp = gg.mission.setup.capture;
        cp.enabled = 1;
        cp.side = 0;
        cp.radius = 50;
        cp.points = c.points;
        cp.contested = 1;
        util::CopyText(cp.contestedScene, "stolen");
        zv::StepCapturePoint(gg);
        EXPECT_EQ(gg.battle.Result, c.result) << c.points;
        EXPECT_STREQ(gg.battle.EndScene, "stolen");
    }
}

TEST(Messages, TheFirstFreeOrWeakerSlotTakesAMessageAndFullSlotsDropIt) {
    HeadlessGame game;
    zv::Game& g = game.g();
    zv::PostMessage(g, 2, "a", 0);
    zv::PostMessage(g, 2, "b", 0);
    zv::PostMessage(g, 2, "c", 0);
    // The fourth message has the same priority as the three that hold the slots, and they were
    // posted with a last argument of 0, so it is dropped and the count stays at 3.
    zv::PostMessage(g, 2, "d", 0);
    EXPECT_EQ(g.battle.messagesPosted, 3) << "three equal, unreplaceable messages fill the box";
    zv::PostMessage(g, 3, "e", 0);
    EXPECT_EQ(g.battle.messagesPosted, 4) << "a higher priority replaces the first";
    EXPECT_EQ(g.battle.messages[0].priority, 3);
    // All messages were posted before the first step, so 180 steps outlast each of them, the late
    // one included.
    for (int i = 0; i < 180; ++i) zv::StepMessages(g);
    for (const zv::MessageSlot& s : g.battle.messages) {
        EXPECT_EQ(s.framesLeft, 0);
        // A freed slot falls to -1, below the priorities posted here, so any of them could take it
        // again.
        EXPECT_EQ(s.priority, -1);
    }
}

TEST(Messages, ReplaceableMessagesGiveWayToEqualOnes) {
    HeadlessGame game;
    zv::Game& g = game.g();
    // The last argument of 1 marks a message as replaceable. That is the difference from the test
    // above, where an equal message was turned away.
    for (int i = 0; i < 3; ++i) zv::PostMessage(g, 1, "limit", 1);
    zv::PostMessage(g, 1, "next", 0);
    EXPECT_EQ(g.battle.messagesPosted, 4);
    EXPECT_STREQ(g.battle.lastMessage, "next");
}

}  // namespace

// What a won battle leaves behind for the campaign, and that a lost one leaves nothing: the level,
// the mission's delete-on-clear path and its clear count in the mission file.
TEST(OutcomeProgress, AWinAdvancesTheCampaignAndALossChangesNothing) {
    // Each row is one finished mission: the state before it, the result, and what must be found in
    // memory and on disk afterwards.
    struct Case {
        const char* what;
        int success;
        int level, next;        // SeaLevel before, the mission's next level
        const char* clearLine;  // the mission file's clear-count line ("" for none)
        int clearFlag;          // the count the sortie took from the mission list
        // The path may name a file or a whole folder. An empty path deletes nothing, and one that
        // climbs with ".." is refused.
        const char* cdel;
        // A win gives the higher of the old level and the mission's next level: 2 with 5 becomes
        // 5, but 7 with 5 stays 7.
        int levelAfter;
        const char* fileAfter;  // the mission file's lines after the header
        // The count in memory must agree with the one in the file. A win adds one, except that -1
        // means not counted and 2147483647 stays, since one more would overflow an int.
        int clearFlagAfter;
        bool cdelGone;
    } cases[] = {
        {"won", 1, 2, 5, "@ClerFlag,3", 3, "Data\\Old\\x.txt", 5, "@Title,T\r\n@ClerFlag,4\r\n", 4, true},
        {"lost", 0, 2, 5, "@ClerFlag,3", 3, "Data\\Old\\x.txt", 2, "@Title,T\r\n@ClerFlag,3\r\n", 3, false},
        {"won at a lower next level", 1, 7, 5, "@ClerFlag,0", 0, "", 7, "@Title,T\r\n@ClerFlag,1\r\n", 1, false},
        {"won, not counted", 1, 2, 2, "@ClerFlag,-1", -1, "", 2, "@Title,T\r\n@ClerFlag,-1\r\n", -1, false},
        {"won, a count that cannot grow", 1, 2, 2, "@ClerFlag,2147483647", 2147483647, "", 2,
         "@Title,T\r\n@ClerFlag,2147483647\r\n", 2147483647, false},
        {"won, no line yet", 1, 0, 1, "", 0, "Data\\Old", 1, "@Title,T\r\n@ClerFlag,1\r\n", 1, true},
        {"won, an unsafe delete path", 1, 0, 1, "", 0, "Data\\..\\Data\\Old\\x.txt", 1,
         "@Title,T\r\n@ClerFlag,1\r\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessGame game;
        zv::Game& g = game.g();
        std::string file = "zvSea\r\n@Title,T\r\n";
        // With no line given, the file starts without a count, and a win has to add the line
        // itself.
        if (c.clearLine[0]) file += std::string(c.clearLine) + "\r\n";
        game.dir.Write("Data/Sea/m.txt", file);
        // The file exists in every row, so finding it afterwards proves that it was spared.
        game.dir.Write("Data/Old/x.txt", "old");
        g.ships[0].weight = 10.0f;
        g.run.GameState = zv::Sortie;
        g.run.SeaLevel = c.level;
        g.mission.info.nextSeaLevel = c.next;
        g.mission.info.clearFlag = c.clearFlag;
        util::CopyText(g.mission.info.path, "Data\\Sea\\m.txt");
        util::CopyText(g.mission.info.cdelList, c.cdel);

        zv::EndMission(g, c.success);
        EXPECT_EQ(g.battle.Result, c.success ? 2 : 1);
        EXPECT_EQ(g.run.SeaLevel, c.levelAfter);
        // The whole text is compared, so the header, the title and the CRLF line ends must also
        // survive the rewrite.
        EXPECT_EQ(game.dir.Read("Data/Sea/m.txt"), "zvSea\r\n" + std::string(c.fileAfter));
        EXPECT_EQ(g.mission.info.clearFlag, c.clearFlagAfter);
        EXPECT_EQ(game.dir.Exists("Data/Old/x.txt"), !c.cdelGone);
    }
}

TEST(OutcomeProgress, ABattleThatRecordsNoProgressLeavesTheGameFolderAlone) {
    HeadlessGame game;
    zv::Game& g = game.g();
    // There is no count line here. A win that recorded progress would add one, so unchanged text
    // shows that nothing was written.
    game.dir.Write("Data/Sea/m.txt", "zvSea\r\n");
    game.dir.Write("Data/Old/x.txt", "old");
    g.ships[0].weight = 10.0f;
    g.run.GameState = zv::Sortie;
    g.mission.info.nextSeaLevel = 4;
    util::CopyText(g.mission.info.path, "Data\\Sea\\m.txt");
    util::CopyText(g.mission.info.cdelList, "Data\\Old\\x.txt");
    g.mission.recordsProgress = 0;  // as the simulator runs its battles
    zv::EndMission(g, 1);
    // The battle is still won as usual; only the level, the mission file and the delete path are
    // left out.
    EXPECT_EQ(g.battle.Result, 2);
    EXPECT_EQ(g.run.SeaLevel, 0);
    EXPECT_EQ(game.dir.Read("Data/Sea/m.txt"), "zvSea\r\n");
    EXPECT_TRUE(game.dir.Exists("Data/Old/x.txt"));
}
