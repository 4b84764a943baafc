// Computer ships: the decision table, start delays and timers, the reversal after a push, the land
// and ship look-ahead, target and weapon choice, aiming and firing, focus-fire orders and the item
// effects on the target choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "ai_fixture.h"
#include "battle/battle.h"
#include "battle/damage.h"
#include "battle/motion.h"
#include "battle/simulate.h"

namespace {

using zvtest::AiGame;
using zvtest::Cell;

// Half a turn in radians. The collision course test uses it to point ship 2 back at ship 1.
constexpr float kPi = 3.14159265f;

// (action, actionTimer, steerTarget)
using Outcome = std::tuple<int, int, int>;

// The decision table. Ship 1 (side 1) decides; the player's ship 0 (side 0) is out of the record's
// range and ship 2 (side 0) in it, so a target choice finds ship 2. "far": the player's ship lies
// beyond the draw distance. A draw that chooses nothing leaves (0, -1, -1).
struct DecisionRow {
    int behaviour;
    int bridge;
    // True lowers ViewFar to 1000, while the player's ship stands 2000 away. The same behaviour 0
    // then stops drawing from its wide row and steers at slot 0 with a timer of 3000.
    bool far;
    // The complete set for the row. The test compares for equality, so an outcome that never turns
    // up in 120 seeds fails just as an unexpected one does.
    std::set<Outcome> outcomes;
};

// The positions tell the two kinds of steer target apart. Ship 0 is 2000 away and the record's
// range is 1500, so an outcome that names slot 0 took the player's ship directly, while one that
// names slot 2 came from a choice by range, which finds ship 2 at 500.
TEST(AiDecide, EachBehaviourChoosesFromItsRowOfTheTable) {
    const int c = zvtest::kCockpit, s = zvtest::kBridge;
    const DecisionRow rows[] = {
        {0, s, false, {{1, 300, -1}, {2, 600, -1}, {3, 600, -1}, {4, 1500, 2}, {5, 1500, 2}, {6, 600, -1}, {0, -1, -1}}},
        {0, c, false, {{1, 300, -1}, {2, 600, -1}, {3, 600, -1}, {4, 1500, 2}, {5, 1500, 2}, {5, 600, -1}, {0, -1, -1}}},
        {0, s, true, {{4, 3000, 0}, {5, 3000, 0}}},
        {-1, s, false, {{1, 1000, -1}}},
        {-2, s, false, {{4, 1500, 0}, {5, 1500, 0}}},
        {-3, s, false, {{4, 1500, 0}}},
        {-4, s, false, {{5, 1500, 0}}},
        {-5, s, false, {{4, 1500, 2}, {5, 1500, 2}}},
        {-6, s, false, {{4, 1500, 2}}},
        {-7, s, false, {{5, 1500, 2}}},
        {-900, s, false, {{0, 180, -1}}},
        {-900, c, false, {{4, 180, -1}}},
        {7, s, false, {{0, 180, -1}}},
    };
    for (const DecisionRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "behaviour " << row.behaviour << " bridge " << row.bridge
                                          << (row.far ? " far" : ""));
        AiGame a;
        a.Hull(0, 0.0f, 2000.0f, 0);
        a.Hull(1, 0.0f, 0.0f, 1, row.bridge);
        a.Hull(2, 500.0f, 0.0f, 0);
        if (row.far) a.g().settings.ViewFar = 1000.0f;
        std::set<Outcome> seen;
        for (int seed = 1; seed <= 120; ++seed) {
            a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
            // A timer of -1 makes the very next decision step choose, so one DecideAll per seed is
            // enough. Writing the record again also removes the action and timer left by the seed
            // before.
            zv::ShipAi& ai = a.Record(1, row.behaviour, 1500.0f, 0, -1);
            // Cleared by hand so that a draw without a target shows up as -1 and not as the target
            // of an earlier seed.
            ai.steerTarget = -1;
            zv::DecideAll(a.g());
            seen.insert({ai.action, ai.actionTimer, ai.steerTarget});
        }
        EXPECT_EQ(seen, row.outcomes);
    }
}

struct VerticalRow {
    int bridge;
    int behaviour;
    bool climbsOrDives;
    // The throttleRamp expected after the decision, which finds it at 300. The surface ship also
    // ends at 25, so the ramp changes with the choice of an action and does not depend on a
    // vertical one.
    int ramp;
};

TEST(AiDecide, AircraftAndSubmarinesSometimesChooseAVerticalAction) {
    const VerticalRow rows[] = {
        {zvtest::kCockpit, -1, true, 25},
        {zvtest::kSubBridge, -1, true, 25},
        {zvtest::kBridge, -1, false, 25},
        {zvtest::kCockpit, -900, false, 0},  // the last row makes no vertical choice
    };
    for (const VerticalRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "bridge " << row.bridge << " behaviour " << row.behaviour);
        AiGame a;
        zv::BattleShip& ship = a.Hull(1, 0.0f, 0.0f, 1, row.bridge);
        int vertical = 0;
        std::set<int> kinds;
        const int draws = 300;
        // The generator is not seeded again inside the loop, so the 300 draws run through one
        // sequence. Only the record and the ramp are put back before each draw.
        for (int i = 0; i < draws; ++i) {
            zv::ShipAi& ai = a.Record(1, row.behaviour, 1000.0f, 0, -1);
            ship.throttleRamp = 300;
            zv::DecideAll(a.g());
            EXPECT_EQ(ship.throttleRamp, row.ramp);
            if (ai.verticalTimer == 0) continue;
            ++vertical;
            kinds.insert(ai.verticalAction);
            EXPECT_GE(ai.verticalTimer, 1);
            // The vertical action may not outlast the action it was chosen with, so its timer lies
            // between 1 and actionTimer.
            EXPECT_LE(ai.verticalTimer, ai.actionTimer);
        }
        if (!row.climbsOrDives) {
            EXPECT_EQ(vertical, 0);
            continue;
        }
        // With 300 draws the bounds are 75 and 180, and four in ten would be 120. The gap on both
        // sides leaves room for chance but still catches a share that is halved or doubled.
        EXPECT_GT(vertical, draws / 4) << "about four in ten choices";
        EXPECT_LT(vertical, draws / 2 + draws / 10);
        EXPECT_EQ(kinds, (std::set<int>{1, 2}));
    }
}

// Two counters run one after the other. The delay goes 3, 2, 1, 0 while the timer stays at 2; then
// the timer goes 1, 0, -1, and the step that finds -1 chooses and sets 1000. The timer therefore
// rests at 0 and at -1 for one step each before a new action appears.
TEST(AiDecide, TheStartDelayRunsOutBeforeTheTimerAndTheTimerBeforeANewChoice) {
    AiGame a;
    a.Hull(1, 0.0f, 0.0f, 1);
    // Behaviour -1 has the single outcome (1, 1000), so no seed is needed, and the starting action
    // 6 makes the change to 1 visible.
    zv::ShipAi& ai = a.Record(1, -1, 1000.0f, 6, 2);
    ai.startDelay = 3;
    // (startDelay, actionTimer, action) after each decision step.
    const std::tuple<int, int, int> expected[] = {{2, 2, 6}, {1, 2, 6}, {0, 2, 6},  {0, 1, 6},
                                                  {0, 0, 6}, {0, -1, 6}, {0, 1000, 1}, {0, 999, 1}};
    for (const auto& step : expected) {
        zv::DecideAll(a.g());
        EXPECT_EQ(std::make_tuple(ai.startDelay, ai.actionTimer, ai.action), step);
    }
}

TEST(AiDecide, ARecordWithoutItsShipOrForAnotherSlotDecidesNothing) {
    AiGame a;
    a.Hull(1, 0.0f, 0.0f, 1);
    // Slot -1 names no ship, and no ship was built in 2 or 99. The timer starts at -1, at which a
    // valid record would choose on this step, so the unchanged timer and action show that the
    // record was skipped.
    for (int slot : {-1, 2, 99}) {
        zv::ShipAi& ai = a.Record(1, -1, 1000.0f, 0, -1);
        ai.slot = slot;
        zv::DecideAll(a.g());
        EXPECT_EQ(ai.actionTimer, -1) << slot;
        EXPECT_EQ(ai.action, 0) << slot;
    }
}

TEST(AiAct, NothingActsDuringTheStartDelay) {
    AiGame a;
    zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
    // The ship already has way on, so a motion step would show in its position on the first call.
    s.velocity[2] = 2.0f;
    zv::ShipAi& ai = a.Record(1, -1, 1000.0f, 1, 100);
    ai.startDelay = 5;
    zv::ActAll(a.g());
    EXPECT_EQ(s.position[2], 0.0f);
    EXPECT_EQ(s.thrust[2], 0.0f);
    // ActAll does not count the delay down; that happens in the decision step. The test ends the
    // delay by hand and changes nothing else between the two calls.
    ai.startDelay = 0;
    zv::ActAll(a.g());
    EXPECT_GT(s.position[2], 0.0f);
    EXPECT_GT(s.thrust[2], 0.0f);
}

TEST(AiDecide, AFormationRecordKeepsChoosingToHoldStill) {
    for (int bridge : {zvtest::kBridge, zvtest::kCockpit}) {
        AiGame a;
        a.Hull(1, 0.0f, 0.0f, 1, bridge);
        zv::ShipAi& ai = a.Record(1, zv::ComputerNoShake, 1000.0f, 0, -1);
        std::vector<int> choices;
        for (int f = 0; f < 400; ++f) {
            zv::DecideAll(a.g());
            // The timer reads 180 only on the frame of a choice. Chosen on frame 0, it reaches 0
            // on frame 180 and -1 on frame 181, and frame 182 chooses again.
            if (ai.actionTimer != 180) continue;
            choices.push_back(f);
            EXPECT_EQ(ai.action, bridge == zvtest::kCockpit ? 4 : 0);
        }
        // 180 frames of the action, then the timer's last two steps.
        EXPECT_EQ(choices, (std::vector<int>{0, 182, 364})) << bridge;
    }
}

// Two ships of one side overlap at 40 units. Ship 2 has the formation behaviour in both runs, and
// ship 1 is still pushed when its own behaviour is -1. One formation record is therefore not
// enough to stop the push; here both ships need it.
TEST(AiAvoid, FormationShipsOnTopOfEachOtherAreNotPushedApart) {
    for (int behaviour : {zv::ComputerNoShake, -1}) {
        AiGame a;
        zv::BattleShip& one = a.Hull(1, 0.0f, 0.0f, 1);
        a.Hull(2, 40.0f, 0.0f, 1);
        // Without power neither ship drives, so a sideways move or a collision mark on ship 1 can
        // only come from the push.
        one.power = 0.0f;
        a.g().ships[2].power = 0.0f;
        a.Record(1, behaviour, 1000.0f, 0, 100);
        a.Record(2, zv::ComputerNoShake, 1000.0f, 0, 100);
        a.Act();
        const bool pushed = behaviour != zv::ComputerNoShake;
        EXPECT_EQ(one.collidedThisFrame != 0 || one.position[0] != 0.0f, pushed) << behaviour;
    }
}

// A computer ship pushed by another: the new action (one of two for action 0) and its timer.
struct PushRow {
    int action;
    std::set<int> after;
    // The record starts at 50. A reversal of a driving or steering action sets 300, while action 0
    // and the focus-fire order still read 50 afterwards.
    int timer;
};

// The pairs to keep are 1, 2 and 3 to 6, 6 back to 1, and 4 with 5. A standing ship draws 1 or 6,
// which is why each row runs over 12 seeds and collects a set. A focus-fire order survives the
// push, so a ship cannot lose its order by being bumped.
TEST(AiAvoid, APushedShipReversesItsDriveOnTheSameFrame) {
    const PushRow rows[] = {
        {0, {1, 6}, 50}, {1, {6}, 300}, {2, {6}, 300}, {3, {6}, 300},
        {4, {5}, 300},   {5, {4}, 300}, {6, {1}, 300}, {zv::FocusFireShort, {zv::FocusFireShort}, 50},
    };
    for (const PushRow& row : rows) {
        std::set<int> seen;
        for (int seed = 1; seed <= 12; ++seed) {
            AiGame a;
            a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
            zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
            a.Hull(2, 40.0f, 0.0f, 1);  // bottom cells 40 apart: touching
            zv::ShipAi& ai = a.Record(1, -1, 1.0f, row.action, 50);
            ai.steerTarget = 2;
            a.Act();
            seen.insert(ai.action);
            EXPECT_EQ(ai.actionTimer, row.timer) << row.action;
            // The bow points along +z, so astern is negative thrust. The sign already matches the
            // new action, which means the avoidance has to run before the drive within one action
            // step; the other way round the ship would push on for one more frame.
            if (ai.action == 6) EXPECT_LT(s.thrust[2], 0.0f) << "driving astern this frame";
            if (ai.action == 1) EXPECT_GT(s.thrust[2], 0.0f) << "driving ahead this frame";
        }
        EXPECT_EQ(seen, row.after) << row.action;
    }
}

TEST(AiAvoid, AircraftNeverRunTheAvoidance) {
    for (int bridge : {zvtest::kCockpit, zvtest::kBridge}) {
        AiGame a;
        zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1, bridge, 0.0f);
        a.Hull(2, 0.0f, 200.0f, 1);  // right ahead
        zv::ShipAi& ai = a.Record(1, -1, 1.0f, 1, 50);
        for (int f = 0; f < 3; ++f) {
            // The mark is set by hand before each step, so the test does not depend on real
            // contact with the ship 200 units ahead. Three marks turn a surface ship from 1 to 6,
            // to 1 and to 6 again, whereas the aircraft stays on 1.
            s.collidedThisFrame = 1;
            zv::ActShip(a.g(), 1);
        }
        // A surface ship is turned about by each push: 1 -> 6 -> 1 -> 6.
        EXPECT_EQ(ai.action, bridge == zvtest::kCockpit ? 1 : 6) << bridge;
        EXPECT_EQ(ai.avoidCounter, 0) << bridge;
    }
}

// An island whose south wall stands at z = `wall`, across the ship's course.
int PlaceIsland(AiGame& a, float wall) {
    // The box is 1200 units wide and reaches from 50 below the water level to 100 above it, so a
    // ship sailing along +z near x = 0 cannot pass beside or over it.
    a.dir.Write("island.mqo", zvtest::BoxMqo({-600, -50, wall}, {600, 100, wall + 400}));
    const int land = a.kit().LoadModel("island.mqo");
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void and
    // this one returns the model's index.
    EXPECT_GE(land, 0);
    EXPECT_EQ(a.kit().SetupCollision(land, 2, 2, 2), 0);
    a.g().mission.setup.landModel = land;
    return land;
}

// With landFlag 1 the same island is ignored: the action stays 1 and the timer 500. With 0 the
// ship turns back and its timer becomes 100, which tells a reversal for the land from a push,
// which sets 300.
TEST(AiAvoid, TheLandIsLookedAtOnlyWhileShipsRunAgroundOnIt) {
    for (int landFlag : {0, 1}) {
        AiGame a;
        PlaceIsland(a, 350.0f);
        a.g().mission.setup.landFlag = landFlag;
        zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
        s.velocity[2] = 4.0f;
        zv::ShipAi& ai = a.Record(1, -1, 1.0f, 1, 500);
        std::set<int> actions;
        // Nine action steps hold three looks, as a look comes on every third. The actions are
        // gathered in a set because a later look may turn the ship again; it is enough that 6 was
        // among them.
        for (int f = 0; f < 9; ++f) {
            a.Act();
            actions.insert(ai.action);
        }
        if (landFlag == 1) {
            EXPECT_EQ(actions, (std::set<int>{1}));
            EXPECT_EQ(ai.actionTimer, 500);
        } else {
            EXPECT_TRUE(actions.count(6)) << "the island ahead turned the ship back";
            EXPECT_EQ(ai.actionTimer, 100);
        }
    }
}

TEST(AiAvoid, ALookAheadComesEveryThirdFrame) {
    AiGame a;
    a.Hull(1, 0.0f, 0.0f, 1);
    zv::ShipAi& ai = a.Record(1, -1, 1.0f, 1, 500);
    std::vector<int> counters;
    for (int f = 0; f < 6; ++f) {
        // The counter goes 1, 2 and back to 0, and the call that brings it to 0 is the one that
        // looks. A test can therefore force a look on the next call by setting the counter to 2.
        zv::AvoidObstacles(a.g(), 1);
        counters.push_back(ai.avoidCounter);
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 0, 1, 2, 0}));
}

// The look-ahead decision for a ship at the origin whose centre is (15, 30, 75): a margin of
// 2 * 76.5 + 30 = 183 units and a run of 90 frames.
struct LookRow {
    const char* what;
    float obstacle[3];
    // The move per frame. At 5 units the run of 90 frames covers 450.
    float ahead[3];
    bool reverses;
};

// Worked rows: an obstacle at 630 less the run of 450 leaves 180, just inside the margin of 183,
// so the ship reverses; one at 1000 leaves 550 and does not count. Passing at 100 to the side is
// too close and at 250 is not. A ship that lies still never reverses, even 100 units off, but
// creeping at 0.02 inside the margin does.
TEST(AiAvoid, TheLookAheadReversesOnlyWhenTheRunAheadComesTooClose) {
    const LookRow rows[] = {
        {"straight at it", {0, 0, 300}, {0, 0, 5}, true},
        {"moving away", {0, 0, 300}, {0, 0, -5}, false},
        {"beyond the run", {0, 0, 1000}, {0, 0, 5}, false},
        {"the run ends just inside the margin", {0, 0, 630}, {0, 0, 5}, true},
        {"abeam", {300, 0, 0}, {0, 0, 5}, false},
        {"passing wide", {250, 0, 300}, {0, 0, 5}, false},
        {"passing close", {100, 0, 300}, {0, 0, 5}, true},
        {"stopped", {0, 0, 100}, {0, 0, 0}, false},
        {"creeping within the margin", {0, 0, 150}, {0, 0, 0.02f}, true},
        {"heights do not count", {0, 500, 300}, {0, 0, 5}, true},
        {"on top of it", {0, 0, 0}, {0, 0, 5}, false},
    };
    const float w[3] = {0, 0, 0};
    // The 76.5 in the margin is the flat length of this vector, the root of 15 * 15 + 75 * 75. The
    // height of 30 does not enter it.
    const float centre[3] = {15, 30, 75};
    for (const LookRow& row : rows) {
        // The distance passed in includes the height: the row with the obstacle 500 up gives about
        // 583 instead of 300. It still reverses, so the decision about closeness must not rest on
        // this value alone. The last row passes 0, the case of an obstacle at the ship's own
        // place, and must not reverse.
        const float d = std::sqrt(row.obstacle[0] * row.obstacle[0] + row.obstacle[1] * row.obstacle[1] +
                                  row.obstacle[2] * row.obstacle[2]);
        EXPECT_EQ(zv::LookAheadReverses(w, row.obstacle, d, row.ahead, centre), row.reverses) << row.what;
    }
}

// One look ahead at the third frame with the land and a ship both ahead: the nearer one decides.
struct LookRowWorld {
    const char* what;
    float shipAhead;  // z of the other ship's origin; 0: none
    int action;
    std::set<int> after;
    int timer;
};

// Land and ships leave different traces. A reversal for the land sets the timer to 100; one for a
// ship leaves the 500. In the second row a reversal for both would take action 1 to 6 and back to
// 1, so ending on 6 with 100 shows that a single look reverses at most once.
TEST(AiAvoid, OneLookReversesOnceForTheLandOrTheNearerShip) {
    const LookRowWorld rows[] = {
        {"land alone", 0.0f, 1, {6}, 100},
        {"a ship nearer than the land: the land's reversal stands", 200.0f, 1, {6}, 100},
        {"a ship alone ahead", 330.0f, 2, {3}, 500},
        {"a ship ahead of a ship at a standstill", 330.0f, 0, {1, 6}, 500},
    };
    for (const LookRowWorld& row : rows) {
        std::set<int> seen;
        for (int seed = 1; seed <= 12; ++seed) {
            AiGame a;
            a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
            // The starting action doubles as the mark for the island: the two rows with action 1
            // get the land, the rows with 2 and 0 have only the other ship.
            const bool land = row.action == 1;
            if (land) PlaceIsland(a, 450.0f);  // 375 from the ship's location
            zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
            s.velocity[2] = 4.0f;
            if (row.shipAhead > 0.0f) a.Hull(2, 0.0f, row.shipAhead, 1);
            zv::ShipAi& ai = a.Record(1, -1, 1.0f, row.action, 500);
            // Puts the ship one call before its look, so the single call below is the one that
            // looks.
            ai.avoidCounter = 2;
            zv::AvoidObstacles(a.g(), 1);
            seen.insert(ai.action);
            EXPECT_EQ(ai.actionTimer, row.timer) << row.what;
        }
        EXPECT_EQ(seen, row.after) << row.what;
    }
}

// The run with landFlag 1 is the control. It shows that the same ship under the same power does
// reach the island when nothing looks ahead, so the other run stays clear because of the avoidance
// and not because the ship is too slow.
TEST(AiAvoid, AShipDrivingAtAnIslandStaysOffIt) {
    for (int landFlag : {0, 1}) {
        AiGame a;
        PlaceIsland(a, 900.0f);
        a.g().mission.setup.landFlag = landFlag;
        zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
        s.power = 1.0f;
        // The timer of 1000 outlasts the 900 frames, so in the control run the first action is
        // never replaced. In the other run a reversal shortens the timer, after which the ship
        // chooses ahead again and approaches once more.
        a.Record(1, -1, 1.0f, 1, 1000);  // behaviour -1: always ahead again
        float bow = 0.0f, closest = 1e9f;
        for (int f = 0; f < 900; ++f) {
            a.WorldFrame();
            // The hull's centre lies 75 ahead of its origin, so 150 is its length and this is the
            // bow. It holds while the ship keeps its heading of 0, and the ahead and astern
            // actions do not turn it.
            bow = std::max(bow, s.position[2] + 150.0f);
            closest = std::min(closest, 900.0f - (s.position[2] + 150.0f));
        }
        if (landFlag == 1) {
            EXPECT_GT(bow, 900.0f) << "with nothing looking, the ship runs into the island";
            continue;
        }
        EXPECT_EQ(s.touchingLand, 0);
        EXPECT_EQ(a.Plays(a.g().media.grindSound), 0) << "never aground";
        EXPECT_GT(closest, 0.0f);
        EXPECT_GT(bow, 400.0f) << "it did sail towards the island";
    }
}

// The ships start 1500 apart and only 30 out of line, both under full drive towards each other.
// Contact is allowed but must stay rare: fewer than 90 of the 900 frames. The check on the nearest
// approach keeps the test from passing with ships that never met.
TEST(AiAvoid, TwoShipsOnACollisionCourseMostlyStayApart) {
    AiGame a;
    zv::BattleShip& one = a.Hull(1, 0.0f, 0.0f, 1);
    zv::BattleShip& two = a.Hull(2, 30.0f, 1500.0f, 2);
    zv::TurnShip(a.g(), 2, kPi);
    one.power = two.power = 1.0f;
    a.Record(1, -1, 1.0f, 1, 1000);
    a.Record(2, -1, 1.0f, 1, 1000);
    int touching = 0;
    float nearest = 1e9f;
    for (int f = 0; f < 900; ++f) {
        a.WorldFrame();
        // Counts frames, not ships, so a frame in which both report contact adds one.
        touching += one.touchingShip != 0 || two.touchingShip != 0 ? 1 : 0;
        nearest = std::min(nearest, std::fabs((one.position[2] + one.centre[2]) - (two.position[2] + two.centre[2])));
    }
    EXPECT_LT(nearest, 1000.0f) << "they did close in";
    EXPECT_LT(touching, 900 / 10);
}

// ---- Targets and weapons ----

// A gunboat: one gun at the origin cell, a hull block behind it.
zv::BattleShip& Gunboat(AiGame& a, int slot, float x, float z, int side) {
    // None of these blocks is explosive. As a target a gunboat therefore offers no aim block,
    // which one of the tests below relies on.
    zv::BattleShip& s = a.Ship(slot, {{0, 0, 0, zvtest::kGun}, {1, 0, 0, zvtest::kHull}}, zvtest::kBridge, x, z, side);
    // Tests that need the boat to drive, or want to show that it does not, must set the power
    // again after this call; otherwise thrust would be zero whatever the code does.
    s.power = 0.0f;  // it stays where it is
    return s;
}

TEST(AiTarget, OneEnemyInRangeIsFoundByBothBranches) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    a.Hull(3, 0.0f, 800.0f, 0);
    a.Record(1, -1, 1000.0f, 1, 100);
    std::set<bool> branches;
    for (int seed = 1; seed <= 30; ++seed) {
        a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
        // A copy of the generator foretells the branch without using up a number of the battle's
        // own. This works only while the branch draw is the first one ChooseTarget makes. The
        // value lies between 1 and 10, and 5 or more takes the branch of the nearest ship.
        util::Rng peek = a.g().battle.rng;
        branches.insert(peek.Upto(32767) % 10 + 1 >= 5);
        zv::ShipAi& ai = a.g().mission.ai[1];
        // Cleared so that the aim found for an earlier seed cannot satisfy the check for this one.
        ai.aimLayer = -1;
        ASSERT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0) << seed;
        EXPECT_EQ(ai.target, 3);
        EXPECT_EQ(std::make_tuple(ai.aimLayer, ai.aimRow, ai.aimColumn), std::make_tuple(0, 0, 5)) << "the magazine";
    }
    // Without this the loop could pass with seeds that all led into the same branch.
    EXPECT_EQ(branches, (std::set<bool>{false, true}));
}

// The aim block is drawn from the target's explosive blocks in grid order: through the ship's set
// of explosive cells it is the same block as counting every cell, and a lost magazine (still named
// by the set) is never drawn.
TEST(AiTarget, TheAimBlockIsTheSameThroughTheExplosiveCellsAsCountingEveryCell) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    zv::BattleShip& target = a.Ship(3,
                                    {{0, 0, 0, zvtest::kHull}, {0, 0, 1, zvtest::kMagazine}, {2, 0, 3, zvtest::kMagazine}, {0, 3, 1, zvtest::kMagazine},
                                     {5, 2, 0, zvtest::kMagazine}, {1, 0, 4, zvtest::kMagazine}, {0, 0, 2, zvtest::kHull}},
                                    zvtest::kBridge, 0.0f, 800.0f, 0);
    target.initialBlocks = target.liveBlocks;
    // One of the five magazines is lost before the aiming starts, which leaves four that may be
    // drawn.
    ASSERT_EQ(zv::DestroyBlock(a.g(), 3, 2, 0, 3, 1, 1, zv::CausePenetration, 0), 1);
    // The premise of the test: the set still names the lost cell. A search through the set has to
    // look at the block itself, or it would count the dead magazine and shift the draw for those
    // after it.
    ASSERT_TRUE(target.explosiveCells.Has(2, 0, 3));
    a.Record(1, -1, 1000.0f, 1, 100);
    std::set<std::tuple<int, int, int>> drawn;
    for (int seed = 1; seed <= 40; ++seed) {
        std::tuple<int, int, int> aim[2];
        for (int plain = 0; plain < 2; ++plain) {
            a.g().battle.plainSearches = plain;
            // Both searches start from the same seed, so they draw the same number. A different
            // aim could then only come from a different order or count of the blocks.
            a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
            zv::ShipAi& ai = a.g().mission.ai[1];
            ai.aimLayer = -1;
            ASSERT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0) << seed;
            aim[plain] = std::make_tuple(ai.aimLayer, ai.aimRow, ai.aimColumn);
        }
        EXPECT_EQ(aim[0], aim[1]) << seed;
        drawn.insert(aim[0]);
    }
    EXPECT_EQ(drawn, (std::set<std::tuple<int, int, int>>{{0, 0, 1}, {0, 3, 1}, {5, 2, 0}, {1, 0, 4}}));
}

TEST(AiTarget, TheNearestBranchTakesTheNearestAndTheOtherAnyShipInRange) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    a.Hull(3, 0.0f, 800.0f, 0);
    a.Hull(4, 0.0f, 400.0f, 0);
    a.Hull(5, 0.0f, 600.0f, 1);    // a friend
    a.Hull(6, 0.0f, 5000.0f, 0);   // out of range
    a.Record(1, -1, 1000.0f, 1, 100);
    // Collects only the picks of the other branch. Ships 3 and 4 must both turn up there, while
    // the friend at 600 and the enemy at 5000 must not, although the friend is nearer than ship 3.
    std::set<int> randomPicks;
    for (int seed = 1; seed <= 60; ++seed) {
        a.g().battle.rng.Seed(static_cast<std::uint32_t>(seed));
        util::Rng peek = a.g().battle.rng;
        const bool nearest = peek.Upto(32767) % 10 + 1 >= 5;
        ASSERT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0);
        const int target = a.g().mission.ai[1].target;
        if (nearest)
            EXPECT_EQ(target, 4) << seed;
        else
            randomPicks.insert(target);
    }
    EXPECT_EQ(randomPicks, (std::set<int>{3, 4}));
}

// ChooseTarget returns 1 and sets the target to -1 when it finds nothing, and returns 0 when it
// has one. Ship 3 stays at 1500, beyond the range of 1000, throughout; only its previous position
// moves to 700, and that alone brings it into range.
TEST(AiTarget, TheRangeIsMeasuredFromTheTargetsLastMove) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    zv::BattleShip& t = a.Hull(3, 0.0f, 1500.0f, 0);
    zv::ShipAi& ai = a.Record(1, -1, 1000.0f, 1, 100);
    EXPECT_EQ(zv::ChooseTarget(a.g(), -1, 1), 1);
    EXPECT_EQ(ai.target, -1);
    t.previousPosition[2] = 700.0f;  // it came from within range this frame
    EXPECT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0);
    EXPECT_EQ(ai.target, 3);
}

// The choice still succeeds with result 0, but the aim cell keeps its old value. A reader of the
// record must not take the aim cell as proof that the current target has an explosive block there.
TEST(AiTarget, ATargetWithoutExplosiveBlocksLeavesTheAimCellAsItWas) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    Gunboat(a, 3, 0.0f, 500.0f, 0);
    zv::ShipAi& ai = a.Record(1, -1, 1000.0f, 1, 100);
    ai.aimLayer = 7;
    ai.aimRow = 8;
    ai.aimColumn = 9;
    EXPECT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0);
    EXPECT_EQ(ai.target, 3);
    EXPECT_EQ(std::make_tuple(ai.aimLayer, ai.aimRow, ai.aimColumn), std::make_tuple(7, 8, 9));
}

// The forced (focus) target: taken by ships of the player's side only, and only while it floats.
struct ForcedRow {
    int shooterSide;
    bool focusSunk;
    int expected;
};

TEST(AiTarget, TheFocusTargetBindsOnlyTheShipsOfThePlayersSide) {
    const ForcedRow rows[] = {{0, false, 4}, {1, false, 3}, {0, true, 3}};
    for (const ForcedRow& row : rows) {
        AiGame a;
        // This ship gives side 0 its standing as the player's side. It lies 3000 away, outside the
        // range of 1000, so a shooter of side 1 cannot pick it by itself.
        a.Hull(0, 0.0f, -3000.0f, 0);
        Gunboat(a, 1, 0.0f, 0.0f, row.shooterSide);
        // The side is turned round with the shooter's, so that ship 3 is an enemy in each row and
        // is the fallback when the focus target does not bind.
        a.Hull(3, 0.0f, 500.0f, row.shooterSide == 0 ? 1 : 0);  // the one enemy in range
        a.Hull(4, 0.0f, 4000.0f, 1);                              // the focus target, far out of range
        // A weight of 0 marks a ship as sunk. Its position and side stay, so only the sinking can
        // make the choice fall back to ship 3.
        if (row.focusSunk) a.g().ships[4].weight = 0.0f;
        a.Record(1, -1, 1000.0f, 1, 100);
        EXPECT_EQ(zv::ChooseTarget(a.g(), 4, 1), 0);
        EXPECT_EQ(a.g().mission.ai[1].target, row.expected) << row.shooterSide << row.focusSunk;
    }
}

// Item effects: 5 draws every enemy's fire to the player's ship, 1 hides the player's ship.
struct EffectRow {
    int kind;
    int framesLeft;
    int shooter;
    std::set<int> targets;  // -1: no target (result 1)
};

// Both possible targets of ship 1 are inside its range of 2000: the player at 800 and ship 2 at
// 300. In the last row some tries find no target at all, although ship 2 is always in range, so
// hiding the player's ship does not simply hand its share of the fire to the others. The shooter
// must accept result 1 there.
TEST(AiTarget, ItemEffectsDrawOrHideThePlayersShip) {
    const EffectRow rows[] = {
        {0, 0, 1, {0, 2}},    // no effect: the nearer friend or the player
        {5, 600, 1, {0}},     // every enemy aims at the player
        {5, 0, 1, {0, 2}},    // an effect that has run out
        {5, 600, 2, {1}},     // a friend of the player keeps to its enemies
        {1, 600, 1, {-1, 2}}, // the player's ship is lost from the aim
    };
    for (const EffectRow& row : rows) {
        AiGame a;
        a.Hull(0, 0.0f, 800.0f, 0);
        a.Hull(1, 0.0f, 0.0f, 1);
        a.Hull(2, 300.0f, 0.0f, 0);
        a.Record(1, -1, 2000.0f, 1, 100);
        a.Record(2, -1, 2000.0f, 1, 100);
        a.g().items.timed = zv::TimedEffect{row.kind, row.framesLeft, 0};
        std::set<int> seen;
        // Sixty tries run on through one random sequence, enough for both members of the mixed
        // rows to appear.
        for (int i = 0; i < 60; ++i) {
            const int result = zv::ChooseTarget(a.g(), -1, row.shooter);
            const int target = a.g().mission.ai[row.shooter].target;
            EXPECT_EQ(result, target < 0 ? 1 : 0);
            seen.insert(target);
        }
        EXPECT_EQ(seen, row.targets) << "kind " << row.kind << " shooter " << row.shooter;
    }
}

// Three guns on layers 0, 2 and 4 of the bow row, a target far ahead in line with the middle one.
// Mounts are named by index (0 the first, 2 the last); a blocker is a hull block 90 units ahead of
// that mount's gun, across its muzzle lines.
struct WeaponRow {
    const char* what;
    // These mounts get a reload counter of 5; a mount counts as ready at 0.
    std::vector<int> reloading;
    // These mounts get -2 in weaponLayer, the mark for a weapon that cannot be used.
    std::vector<int> unusable;
    int blocked;  // -1: nothing in the way
    int chosen;   // -1: no weapon
};

// Builds the three-gun ship into slot 1, with a hull block in front of the gun on `blockLayer`.
zv::BattleShip& ThreeGuns(AiGame& a, int blockLayer) {
    std::vector<Cell> cells = {{0, 0, 0, zvtest::kGun}, {2, 0, 0, zvtest::kGun}, {4, 0, 0, zvtest::kGun}};
    if (blockLayer >= 0) cells.push_back({blockLayer, 0, 3, zvtest::kHull});
    zv::ShipDesign& design = *a.g().ships.working;
    // The working design is cleared first, because the weapon test builds this ship twice in one
    // game and the second build must not inherit a block from the first.
    design = zv::ShipDesign{};
    auto put = [&](int l, int r, int c, int type) {
        design.cells[l][r][c].present = 1;
        design.cells[l][r][c].blockType = type;
    };
    for (const Cell& c : cells) put(c.layer, c.row, c.column, c.type);
    // Engine and bridge stand on layer 6 in the row above, away from the three guns and their
    // lines of fire.
    put(6, 1, 0, zvtest::kEngine);
    put(6, 1, 1, zvtest::kBridge);
    zv::BuildFromEditor(a.g(), 1, 0.0f);
    zv::BattleShip& s = a.g().ships[1];
    s.side = 1;
    return s;
}

// The search goes from the last mount down and passes over those that reload or are unusable. The
// first ready one is the only one tried: if its line is blocked the result is -1, even when an
// earlier mount is free. With mount 2 reloading and mount 1 blocked, mount 0 is never asked; with
// 2 and 1 both reloading, mount 0 is chosen.
TEST(AiWeapon, OnlyTheLastReadyWeaponIsTriedAndAMaskedOneChoosesNothing) {
    const WeaponRow rows[] = {
        {"all ready and free", {}, {}, -1, 2},
        {"the last one blocked: the free ones before it wait", {}, {}, 2, -1},
        {"the first one blocked", {}, {}, 0, 2},
        {"the last one reloads", {2}, {}, -1, 1},
        {"the last one is submerged", {}, {2}, -1, 1},
        {"the last ready one blocked", {2}, {}, 1, -1},
        {"the last ready one blocked behind a submerged one", {}, {2}, 1, -1},
        {"only a blocked one left", {2, 1}, {}, 0, -1},
        {"the same one free", {2, 1}, {}, -1, 0},
        {"none ready", {2, 1, 0}, {}, -1, -1},
    };
    for (const WeaponRow& row : rows) {
        SCOPED_TRACE(row.what);
        AiGame a;
        int blockLayer = -1;
        // Mount numbers do not follow the layers in an obvious way, so a first build without a
        // blocker tells which layer the mount stands on. The second build puts the block there,
        // and the assertion below checks that the extra block did not change the order.
        if (row.blocked >= 0) blockLayer = ThreeGuns(a, -1).weaponLayer[row.blocked];
        zv::BattleShip& s = ThreeGuns(a, blockLayer);
        ASSERT_EQ(s.weaponCount, 3);
        if (row.blocked >= 0) ASSERT_EQ(s.weaponLayer[row.blocked], blockLayer) << "the same mount order";
        a.Hull(3, 60.0f - 15.0f, 3000.0f, 0);  // its magazine sits at x = 45 + 15 = 60
        // Saved before the unusable mounts get -2 in weaponLayer. The gun cells are looked up by
        // these values later, and -2 would index outside the grid.
        const int layers[3] = {s.weaponLayer[0], s.weaponLayer[1], s.weaponLayer[2]};
        for (int w : row.reloading) s.mounts[w].reloadCounter = 5;
        for (int w : row.unusable) s.weaponLayer[w] = -2;
        zv::ShipAi& ai = a.Record(1, -1, 5000.0f, 1, 100);
        ai.target = 3;
        // Aim is set by hand because this test calls ChooseWeapon without ChooseTarget, which
        // would normally fill in the target and its aim cell.
        ai.aimLayer = 0;
        ai.aimRow = 0;
        ai.aimColumn = 5;
        // The guns start turned to port; the one tried is turned to the target, nearly dead ahead.
        for (int w = 0; w < 3; ++w) s.cells[layers[w]][0][0].rotation[1] = -1.0f;
        const int result = zv::ChooseWeapon(a.g(), 1);
        int tried = -1;
        // Works out the expected mount independently: the highest index that is loaded and has a
        // layer. It stays -1 when none is ready, and then all three guns must keep their starting
        // yaw.
        for (int w = 2; w >= 0 && tried < 0; --w)
            if (s.mounts[w].reloadCounter < 1 && s.weaponLayer[w] >= 0) tried = w;
        for (int w = 0; w < 3; ++w) {
            const float yaw = s.cells[layers[w]][0][0].rotation[1];
            if (w == tried) {
                // The outer guns stand some 60 units beside the target's line, which at more than
                // 3000 units is about 0.02 radians, well inside the tolerance. A mount that was
                // not tried keeps exactly -1.0, so a changed yaw betrays a second try.
                EXPECT_NEAR(yaw, 0.0f, 0.05f) << "mount " << w << " was tried";
            } else {
                EXPECT_EQ(yaw, -1.0f) << "mount " << w << " was not tried";
            }
        }
        if (row.chosen < 0) {
            EXPECT_EQ(result, -1);
            continue;
        }
        ASSERT_EQ(result, 1);
        EXPECT_EQ(ai.weapon, row.chosen);
        EXPECT_EQ(std::make_tuple(ai.gunLayer, ai.gunRow, ai.gunColumn),
                  std::make_tuple(static_cast<int>(s.weaponLayer[row.chosen]), 0, 0));
    }
}

TEST(AiWeapon, AWeaponWithoutACannonIsNeverChosen) {
    AiGame a;
    // The dummy gun on the lower layer is the later mount, so it would come first.
    zv::BattleShip& s = a.Ship(1, {{2, 0, 0, zvtest::kGun}, {0, 0, 0, zvtest::kDummyGun}}, zvtest::kBridge, 0, 0, 1);
    a.Hull(3, 0.0f, 3000.0f, 0);
    ASSERT_EQ(s.weaponCount, 2);
    zv::ShipAi& ai = a.Record(1, -1, 5000.0f, 1, 100);
    ASSERT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0);
    ASSERT_EQ(zv::ChooseWeapon(a.g(), 1), 1);
    EXPECT_EQ(s.weaponLayer[ai.weapon], 2);
    // Confirms the premise: the dummy on layer 0 is the last mount, where the search begins. It
    // has to be passed over for the gun on layer 2 to be chosen.
    EXPECT_EQ(s.weaponLayer[s.weaponCount - 1], 0);
}

struct ElevationRow {
    float distance;
    int rowDelta;
    float theta;
};

// Up to 8000 the elevation is the distance times 0.000015, so 4000 gives 0.06. Beyond it the
// factor is 0.0000265, so the value jumps from 0.12 at 8000 to 0.212 at 8001. A positive row
// difference takes away a quarter per row: 0.045 for one row and 0.03 for two. A difference of -2
// multiplies by 1.4 and gives 0.084.
TEST(AiAim, TheElevationGrowsWithTheDistanceAndFallsWithTheTargetsRow) {
    const ElevationRow rows[] = {
        {4000.0f, 0, 0.06f},   {8000.0f, 0, 0.12f},  {8001.0f, 0, 0.2120265f}, {10000.0f, 0, 0.265f},
        {4000.0f, 2, 0.03f},   {4000.0f, 1, 0.045f}, {4000.0f, -2, 0.084f},    {0.0f, 0, 0.0f},
    };
    for (const ElevationRow& row : rows)
        EXPECT_NEAR(zv::ComputerElevation(row.distance, row.rowDelta), row.theta, 1e-5f)
            << row.distance << " " << row.rowDelta;
}

TEST(AiAim, AShotLeavesTowardsTheTargetBlockAtTheComputersElevation) {
    struct Case {
        float x, z;
    };
    // The cases cover dead ahead, the port side and a target astern. The last is about 9100 away
    // and so uses the steeper factor for distances beyond 8000.
    for (const Case& c : {Case{0.0f, 3000.0f}, Case{-2000.0f, 500.0f}, Case{6000.0f, -7000.0f}}) {
        AiGame a;
        zv::BattleShip& s = Gunboat(a, 1, 0.0f, 0.0f, 1);
        // No spread and one barrel, so there is exactly one shell and its direction carries no
        // random part.
        s.mounts[0].def.Spread = 0.0f;
        s.mounts[0].def.Barrels = 1;
        zv::BattleShip& t = a.Hull(3, c.x, c.z, 0);
        zv::ShipAi& ai = a.Record(1, -1, 20000.0f, 1, 100);
        // The three calls depend on their order. The first fills the target and aim cell, the
        // second needs them to choose a weapon and turn its gun, and the third fires what the
        // record then names.
        ASSERT_EQ(zv::ChooseTarget(a.g(), -1, 1), 0);
        ASSERT_EQ(zv::ChooseWeapon(a.g(), 1), 1);
        zv::AimAndFire(a.g(), 1);
        EXPECT_EQ(s.mounts[0].reloadCounter, s.mounts[0].def.ReloadFrames);
        ASSERT_EQ(a.ActiveShells(), 1);
        const zv::Shell& sh = zv::GunneryOf(a.g()).shells[0];
        EXPECT_EQ(sh.owner, 1);
        const float tx = t.position[0] + t.cells[0][0][5].offset[0], tz = t.position[2] + t.cells[0][0][5].offset[2];
        const float dx = tx - s.position[0], dz = tz - s.position[2];
        const float d = std::sqrt(dx * dx + dz * dz);
        const float speed = sh.speed;
        const float horizontal = std::sqrt(sh.velocity[0] * sh.velocity[0] + sh.velocity[2] * sh.velocity[2]);
        EXPECT_NEAR(sh.velocity[0] / horizontal, dx / d, 1e-3f) << c.x;
        EXPECT_NEAR(sh.velocity[2] / horizontal, dz / d, 1e-3f) << c.x;
        // Up is negative in a shell's vertical velocity, hence the minus sign. The row difference
        // is 0 because gun and magazine are both in row 0, which the last check on aimRow confirms
        // for the target.
        EXPECT_NEAR(sh.velocity[1], -speed * std::sin(zv::ComputerElevation(d, 0)), 1e-4f) << "rising";
        EXPECT_LT(sh.velocity[1], 0.0f);
        EXPECT_EQ(ai.aimRow, 0);
    }
}

// ---- Firing in the action step ----

struct FireRow {
    float range;
    int action;
    int timer;
    bool fires;
};

// The enemy is 3000 away. A range of 2000 keeps the ship silent under any of the listed actions,
// and 4000 lets it fire even at action 0, which does not drive. A timer of 0 or -1 stops both fire
// and motion.
TEST(AiFire, OnlyAShipWithAnEnemyInRangeAndTimeLeftFires) {
    std::vector<FireRow> rows;
    for (int action : {0, 1, 2, 3, 4, 5, 6, zv::FocusFireUntilSunk}) rows.push_back({2000.0f, action, 5000, false});
    rows.push_back({4000.0f, 1, 5000, true});
    rows.push_back({4000.0f, 0, 5000, true});
    rows.push_back({4000.0f, 1, 0, false});
    rows.push_back({4000.0f, 1, -1, false});
    for (const FireRow& row : rows) {
        AiGame a;
        zv::BattleShip& s = Gunboat(a, 1, 0.0f, 0.0f, 1);
        a.Hull(3, 0.0f, 3000.0f, 0);
        a.g().ships[3].power = 0.0f;
        // Without power this velocity is the only thing that could move the ship, so an unchanged
        // position in the rows without time left shows that the motion step was left out.
        s.velocity[2] = 1.0f;
        a.Record(1, -1, row.range, row.action, row.timer);
        int fired = 0;
        // Only the action step runs here. The timer is counted down by the decision step, so it
        // keeps the row's value for all 400 frames.
        for (int f = 0; f < 400; ++f) {
            a.Act();
            fired += a.ActiveShells() > 0 ? 1 : 0;
        }
        EXPECT_EQ(fired > 0, row.fires) << "range " << row.range << " action " << row.action << " timer " << row.timer;
        if (row.timer < 1) EXPECT_EQ(s.position[2], 0.0f) << "no motion step without time left";
    }
}

// A timer that starts at 0 costs two world frames: the first takes it to -1 and nothing acts, the
// second chooses and sets 1000. Only from then on can the ship fire.
TEST(AiFire, TheDecisionStepRefillsAnEmptyTimerAndFiringResumes) {
    AiGame a;
    Gunboat(a, 1, 0.0f, 0.0f, 1);
    a.Hull(3, 0.0f, 1000.0f, 0);
    zv::ShipAi& ai = a.Record(1, -1, 4000.0f, 1, 0);
    a.WorldFrame();  // 0 -> -1: nothing acts
    EXPECT_EQ(ai.actionTimer, -1);
    a.WorldFrame();  // a new action
    EXPECT_EQ(ai.actionTimer, 1000);
    int frames = 0;
    while (a.ActiveShells() == 0 && frames < 400) {
        a.WorldFrame();
        ++frames;
    }
    EXPECT_GT(a.ActiveShells(), 0);
}

// ---- Focus-fire orders ----

struct FocusRow {
    int order;
    int frame;          // after this many world frames
    int focusOrdered;
    int focusTarget;
};

// An order comes due when its timer reaches 1. Ship 1 starts at 10 and acts on frame 9, which
// lowers FocusOrdered from 2 to 1; ship 2 starts at 12 and acts on frame 11. The focus target is
// cleared when the count reaches 0, not when the first ship is done. The order that lasts until
// the target sinks leaves both values as they were.
TEST(AiFocus, AShortOrderIsSpentOnceEveryOrderedShipHasActed) {
    const FocusRow rows[] = {
        {zv::FocusFireShort, 8, 2, 3},  {zv::FocusFireShort, 9, 1, 3},   {zv::FocusFireShort, 10, 1, 3},
        {zv::FocusFireShort, 11, 0, -1}, {zv::FocusFireUntilSunk, 11, 2, 3},
    };
    for (const FocusRow& row : rows) {
        AiGame a;
        a.Hull(0, 0.0f, -500.0f, 0);
        // Both boats get their power back, so that the zero thrust checked at the end is due to
        // the order and not to a dead engine.
        Gunboat(a, 1, 0.0f, 0.0f, 0).power = 1.0f;
        Gunboat(a, 2, 200.0f, 0.0f, 0).power = 1.0f;
        a.Hull(3, 0.0f, 3000.0f, 1);  // the focus target, out of the ships' own range
        a.Hull(4, 0.0f, 600.0f, 1);   // a nearer enemy
        zv::ShipAi& one = a.Record(1, -1, 1000.0f, row.order, 10);
        a.Record(2, -1, 1000.0f, row.order, 12);
        a.g().battle.FocusTarget = 3;
        a.g().battle.FocusOrdered = 2;
        a.WorldFrames(row.frame);
        EXPECT_EQ(a.g().battle.FocusOrdered, row.focusOrdered) << row.order << " frame " << row.frame;
        EXPECT_EQ(a.g().battle.FocusTarget, row.focusTarget) << row.order << " frame " << row.frame;
        if (row.frame >= 9) EXPECT_EQ(one.target, 3) << "aimed at the focus target, not the nearer enemy";
        EXPECT_EQ(a.g().ships[1].thrust[2], 0.0f) << "an order does not drive";
    }
}

TEST(AiFocus, AnOrderedShipFiresAtTheFocusTargetWhenItsTimerRunsOut) {
    AiGame a;
    a.Hull(0, 0.0f, -500.0f, 0);
    zv::BattleShip& s = Gunboat(a, 1, 0.0f, 0.0f, 0);
    // Counted down once a frame, 8 reaches 0 no later than frame 9, when the timer has gone from
    // 10 to 1. The ship can then fire on that frame but had no earlier chance.
    s.mounts[0].reloadCounter = 8;  // loaded on the frame the order comes due
    a.Hull(3, 0.0f, 3000.0f, 1);
    a.Record(1, -1, 1.0f, zv::FocusFireShort, 10);  // its own range finds nothing
    a.g().battle.FocusTarget = 3;
    a.g().battle.FocusOrdered = 1;
    a.WorldFrames(8);
    EXPECT_EQ(a.ActiveShells(), 0);
    a.WorldFrame();
    EXPECT_EQ(a.ActiveShells(), 1);
    // This was the one ordered ship, so its shot spends the whole order and the focus target is
    // cleared on the same frame.
    EXPECT_EQ(a.g().battle.FocusTarget, -1);
}

// ---- Steering, the player's slot and the world step ----

// The vertical action runs for its timer: aircraft climb up to 180 or sink to 0, submarines rise to
// the surface or dive to -30, by power * 0.1 a frame.
struct VerticalRunRow {
    int bridge;
    float startY;
    int verticalAction;
    float endY;
};

// Unlike the action timer, verticalTimer is counted down by ActShip itself. Three hundred frames
// at 0.4 could cover 120 units, and the longest way, from 100 down to 0, needs 250 frames. The
// ship thus reaches its limit while the timer still runs and must be held there; the tolerance of
// 0.5 allows for a last step of 0.4.
TEST(AiAct, TheVerticalActionClimbsOrDivesWhileItsTimerRuns) {
    const VerticalRunRow rows[] = {
        {zvtest::kSubBridge, 0.0f, 2, -30.0f},
        {zvtest::kSubBridge, -30.0f, 1, 0.0f},
        {zvtest::kCockpit, 100.0f, 1, 180.0f},
        {zvtest::kCockpit, 100.0f, 2, 0.0f},
    };
    for (const VerticalRunRow& row : rows) {
        AiGame a;
        zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1, row.bridge, row.startY);
        s.power = 4.0f;  // 0.4 a frame
        zv::ShipAi& ai = a.Record(1, -1, 1.0f, 0, 1000);
        ai.verticalAction = row.verticalAction;
        ai.verticalTimer = 300;
        for (int f = 0; f < 10; ++f) zv::ActShip(a.g(), 1);
        const float step = row.endY > row.startY ? 0.4f : -0.4f;
        EXPECT_NEAR(s.position[1], row.startY + 10.0f * step, 1e-3f) << row.bridge << " " << row.verticalAction;
        EXPECT_EQ(ai.verticalTimer, 290);
        for (int f = 0; f < 290; ++f) zv::ActShip(a.g(), 1);
        EXPECT_NEAR(s.position[1], row.endY, 0.5f) << row.bridge << " " << row.verticalAction;
        EXPECT_EQ(ai.verticalTimer, 0);
        const float held = s.position[1];
        // One more step with the timer at 0 must leave the height alone, whatever verticalAction
        // still says.
        zv::ActShip(a.g(), 1);
        EXPECT_EQ(s.position[1], held) << "the timer has run out";
    }
}

TEST(AiAct, AnAircraftWithNothingToSteerAtFliesStraightOn) {
    AiGame a;
    a.Hull(0, 3000.0f, 0.0f, 0);  // the player's ship, off to starboard
    zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1, zvtest::kCockpit, 100.0f);
    // A record as @SetAI or a launch leaves it: working fields 0, so the steer target is slot 0.
    zv::ShipAi& ai = a.Record(1, 7, 1.0f, 0, -1);
    zv::ClearAiWork(ai);
    // ClearAiWork has just zeroed the timer along with the steer target. At 0 the next decision
    // step would only count down, so -1 is set again to make it choose.
    ai.actionTimer = -1;
    ASSERT_EQ(ai.steerTarget, 0);
    zv::DecideAll(a.g());
    EXPECT_EQ(ai.steerTarget, -1) << "the last row of the table steers at nothing";
    ASSERT_EQ(ai.action, 4);
    for (int f = 0; f < 120; ++f) a.WorldFrame();
    // Behaviour 7 gives an aircraft action 4, and its 180 frames are not over after 120. The
    // change to 1 therefore comes from the action step, which goes straight ahead when there is no
    // steer target. Had slot 0 been kept as the target, the ship would have turned and the heading
    // would no longer be 0.
    EXPECT_EQ(ai.action, 1);
    EXPECT_EQ(s.rotation[1], 0.0f);
    EXPECT_GT(s.position[2], 100.0f);
    EXPECT_NEAR(s.position[0], 0.0f, 1e-3f);
}

TEST(AiAct, SteeringTurnsTheBowTowardsTheTarget) {
    // Action 4 turns to port (-x), 5 to starboard; the target lies that way, outside the turning circle.
    for (int action : {4, 5}) {
        AiGame a;
        zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
        s.power = 1.0f;
        a.Hull(2, action == 4 ? -8000.0f : 8000.0f, 0.0f, 0);
        zv::ShipAi& ai = a.Record(1, -1, 1.0f, action, 5000);
        ai.steerTarget = 2;
        float smallest = 1e9f;
        for (int f = 0; f < 4000; ++f) {
            a.Act();
            const zv::BattleShip& t = a.g().ships[2];
            const float dx = t.position[0] + t.centre[0] - (s.position[0] + s.centre[0]);
            const float dz = t.position[2] + t.centre[2] - (s.position[2] + s.centre[2]);
            // The bow points along (sin, cos) of the yaw, so this is how far the target lies to
            // the side of the bow line. At yaw 0 with the target 8000 abeam it is 8000; after a
            // quarter turn towards the target it is only the difference in z.
            const float off = std::fabs(std::sin(s.rotation[1]) * dz - std::cos(s.rotation[1]) * dx);
            // The target must also lie ahead. Without this a bow line running directly away from
            // it would count as a hit as well.
            if (std::sin(s.rotation[1]) * dx + std::cos(s.rotation[1]) * dz > 0.0f) smallest = std::min(smallest, off);
        }
        EXPECT_LT(smallest, 480.0f) << "action " << action << " brought the target near the bow line";
    }
}

TEST(AiAct, ThePlayersSlotIsNeverMovedTwiceInAFrame) {
    for (int slot : {0, 1}) {
        AiGame a;
        zv::BattleShip& s = Gunboat(a, slot, 0.0f, 0.0f, 0);
        s.power = 1.0f;
        s.velocity[2] = 2.0f;
        s.mounts[0].reloadCounter = 30;
        a.Record(slot, -1, 1.0f, 1, 100);
        zv::ActShip(a.g(), slot);
        const bool player = slot == 0;
        // The player's ship gets its motion and reload from steps of its own. For slot 0 ActShip
        // therefore applies only the drive; for slot 1 it also moves the ship by 2.0 * 0.98 = 1.96
        // and takes the reload from 30 to 29. Doing both for slot 0 would run the player at double
        // speed.
        EXPECT_FLOAT_EQ(s.position[2], player ? 0.0f : 2.0f * 0.98f) << slot;
        EXPECT_EQ(s.mounts[0].reloadCounter, player ? 30 : 29) << slot;
        EXPECT_GT(s.thrust[2], 0.0f) << "the action drives it";
    }
}

// ActShip called for slot 0 does drive the ship, as the test before shows. It is ActAll that
// passes slot 0 over, even with a valid record and time left.
TEST(AiAct, ActAllLeavesThePlayersRecordAlone) {
    AiGame a;
    zv::BattleShip& s = Gunboat(a, 0, 0.0f, 0.0f, 0);
    s.power = 1.0f;
    a.Record(0, -1, 1.0f, 1, 100);
    zv::ActAll(a.g());
    EXPECT_EQ(s.thrust[2], 0.0f);
}

TEST(AiAct, TheWorldStepLetsComputerShipsDecideAndAct) {
    AiGame a;
    a.Hull(0, 0.0f, -3000.0f, 0);
    zv::BattleShip& s = a.Hull(1, 0.0f, 0.0f, 1);
    zv::ShipAi& ai = a.Record(1, -1, 1.0f, 0, -1);
    for (int f = 0; f < 5; ++f) zv::StepWorld(a.g());
    EXPECT_EQ(ai.action, 1);
    // The first of the five steps chooses and sets 1000, and the other four count it down to 996.
    // One decision step runs per world step.
    EXPECT_EQ(ai.actionTimer, 1000 - 4);
    EXPECT_GT(s.position[2], 0.0f);
}

// ---- The simulator's hunting player ----

// The player's ship 0 hunts from the origin, bow along +z, under way. Ships 1 and 2 stand where the
// row puts them (side 1 an enemy, side 0 a friend; a side of -1: no ship). turn: the way the
// heading goes on the first frame (+1 to starboard, towards +x; 0 straight on).
struct HuntRow {
    const char* what;
    float x1, z1;
    int side1;
    float x2, z2;
    int side2;
    int turn;
    float heading = 0.0f;  // the hunter's heading at the start
};

// The same 300 units to the side mean no turn when the enemy is 3000 ahead but a turn when it is
// 3000 astern, so the side offset alone cannot decide. The range does not matter, as the enemy at
// 90000 shows, and a friend is ignored however near it is.
TEST(AiHunt, ThePlayersShipTurnsTheShortWayTowardsTheNearestEnemy) {
    const HuntRow rows[] = {
        {"abeam to starboard", 3000, 0, 1, 0, 0, -1, 1},
        {"abeam to port", -3000, 0, 1, 0, 0, -1, -1},
        {"astern a little to starboard", 300, -3000, 1, 0, 0, -1, 1},
        {"astern a little to port", -300, -3000, 1, 0, 0, -1, -1},
        {"dead ahead", 0, 3000, 1, 0, 0, -1, 0},
        {"ahead within the bow line", 300, 3000, 1, 0, 0, -1, 0},
        {"a nearer friend does not count", 3000, 0, 1, -1000, 0, 0, 1},
        {"the nearer of two enemies", 3000, 0, 1, -2000, 0, 1, -1},
        {"a far enemy at any range", -90000, 0, 1, 0, 0, -1, -1},
        // Heading 3.0 (bow towards -z, a little to +x); the enemy bears -3.0: 0.28 to starboard
        // across the wrap, 5.9 to port the long way.
        {"across the wrap at pi", -423.4f, -2970.0f, 1, 0, 0, -1, 1, 3.0f},
        {"across the wrap at -pi", 423.4f, -2970.0f, 1, 0, 0, -1, -1, -3.0f},
    };
    for (const HuntRow& row : rows) {
        AiGame a;
        zv::BattleShip& s = a.Hull(0, 0.0f, 0.0f, 0);
        s.power = 1.0f;
        zv::TurnShip(a.g(), 0, row.heading);
        // The hunter needs way on, since the turn angle is worked out from the speed.
        s.velocity[0] = 3.0f * std::sin(row.heading);
        s.velocity[2] = 3.0f * std::cos(row.heading);
        a.Hull(1, row.x1, row.z1, row.side1);
        if (row.side2 >= 0) a.Hull(2, row.x2, row.z2, row.side2);
        // Motion runs before the hunt and slows the ship from 3.0 to 2.94. The expected angle
        // below is therefore taken at 3.0 * 0.98 and would not fit if the two steps changed
        // places.
        zv::StepMotion(a.g(), 0);
        zv::StepHunt(a.g());
        const float turned = s.rotation[1] - row.heading;
        if (row.turn == 0) {
            EXPECT_EQ(turned, 0.0f) << row.what;
        } else {
            EXPECT_NEAR(turned, row.turn * zv::TurnAngleFor(3.0f * 0.98f), 1e-5f) << row.what;
        }
        // Thrust projected on the bow direction at the start. It must be positive in each row, so
        // the ship drives ahead even while its enemy is astern.
        const float ahead = s.thrust[0] * std::sin(row.heading) + s.thrust[2] * std::cos(row.heading);
        EXPECT_GT(ahead, 0.0f) << row.what << ": driving ahead";
    }
}

// The two runs separate the two reasons for doing nothing: a sound hunter whose only neighbour is
// a friend, and a sunk hunter that does have an enemy. Speed and power are set so that a turn or a
// drive would show.
TEST(AiHunt, WithNoEnemyLeftOrItsShipLostThePlayerDoesNothing) {
    for (const bool lost : {false, true}) {
        AiGame a;
        zv::BattleShip& s = Gunboat(a, 0, 0.0f, 0.0f, 0);
        s.power = 1.0f;
        s.velocity[2] = 3.0f;
        zv::BattleShip& other = a.Hull(1, 3000.0f, 0.0f, lost ? 1 : 0);  // an enemy only while the hunter is lost
        if (lost) s.weight = 0.0f;
        for (int f = 0; f < 200; ++f) {
            zv::StepMotion(a.g(), 0);
            zv::StepHunt(a.g());
        }
        EXPECT_EQ(s.rotation[1], 0.0f) << lost;
        EXPECT_EQ(s.thrust[2], 0.0f) << lost;
        EXPECT_EQ(a.ActiveShells(), 0) << lost;
        EXPECT_GT(other.weight, 0.0f);
    }
}

TEST(AiHunt, ThePlayersShipFiresAtItsPreyBeyondAnyRange) {
    AiGame a;
    Gunboat(a, 0, 0.0f, 0.0f, 0);
    a.Hull(1, 0.0f, 3000.0f, 0);  // a friend
    a.Hull(2, 0.0f, 9000.0f, 1);  // the prey, beyond the ranges of the missions' records
    a.Hull(3, 0.0f, 12000.0f, 1);
    // The hunt keeps its target and aim in record 0, the same fields the computer ships use. The
    // record's slot stays -1, so the decision step goes on ignoring it.
    const zv::ShipAi& ai = a.g().mission.ai[0];
    int frames = 0;
    // Only some frames try to fire, so the test waits for the first shell with a limit of 300
    // frames instead of naming the frame.
    while (a.ActiveShells() == 0 && frames < 300) {
        zv::StepHunt(a.g());
        ++frames;
    }
    ASSERT_EQ(a.ActiveShells(), 1);
    EXPECT_EQ(ai.target, 2);
    EXPECT_EQ(std::make_tuple(ai.aimLayer, ai.aimRow, ai.aimColumn), std::make_tuple(0, 0, 5)) << "the magazine";
    EXPECT_EQ(zv::GunneryOf(a.g()).shells[0].owner, 0);
    EXPECT_EQ(ai.slot, -1) << "no computer record drives the player's ship";
    EXPECT_GT(frames, 1) << "about 4 tries in 30 frames";
}

// The enemy starts about 4270 units away, behind and to port. The ship begins at rest, so it has
// to gather way before it can turn, and 6000 frames leave time for the whole circle. Distances are
// taken between the hull centres, as the origins lie at one end of each ship.
TEST(AiHunt, ThePlayersShipClosesOnAnEnemyBehindIt) {
    AiGame a;
    zv::BattleShip& s = a.Hull(0, 0.0f, 0.0f, 0);
    s.power = 1.0f;
    const zv::BattleShip& t = a.Hull(1, -4000.0f, -1500.0f, 1);
    float nearest = 1e9f;
    for (int f = 0; f < 6000; ++f) {
        zv::StepMotion(a.g(), 0);
        zv::StepHunt(a.g());
        const float dx = t.position[0] + t.centre[0] - (s.position[0] + s.centre[0]);
        const float dz = t.position[2] + t.centre[2] - (s.position[2] + s.centre[2]);
        nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    EXPECT_LT(nearest, 500.0f);
}

}  // namespace
