// Ship motion: integration, drive ramp, rudder, heights and their messages, the anchor, running
// aground, ship contacts and the shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/motion_fixture.h"

namespace {

using zvtest::BattleGame;
namespace key = kit::key;

constexpr float kPi = 3.14159265358979f;

// The stored text stays until another message replaces it, so on its own it cannot show that a
// message was posted just now. Tests that care about that also compare messagesPosted.
std::string Last(BattleGame& b) { return b.g().battle.lastMessage; }

// Calls StepMotion directly, without the drive keys, to pin the order of the arithmetic. Flat
// thrust is damped by 0.75 first, flat speed by 0.98, then the damped thrust is added and the new
// speed moves the ship. For x: thrust 1 becomes 0.75, speed 10 becomes 9.8 + 0.75 = 10.55, and
// position 10 becomes 20.55. Using the old speed or the undamped thrust would give other numbers.
TEST(StepMotion, DampsThrustAndSpeedOnTheFlatAndMovesOnlyAcross) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(3, zvtest::kBridge, 3, 10.0f, 5.0f, 20.0f);
    s.throttleRamp = 7;
    s.thrust[0] = 1.0f, s.thrust[1] = 1.0f, s.thrust[2] = 2.0f;
    s.velocity[0] = 10.0f, s.velocity[1] = 5.0f, s.velocity[2] = 0.0f;
    s.rotation[1] = 0.5f;
    zv::StepMotion(b.g(), 3);
    EXPECT_EQ(s.throttleRamp, 6);
    EXPECT_FLOAT_EQ(s.thrust[0], 0.75f);
    EXPECT_FLOAT_EQ(s.thrust[1], 1.0f);  // the vertical part is never damped
    EXPECT_FLOAT_EQ(s.thrust[2], 1.5f);
    EXPECT_FLOAT_EQ(s.velocity[0], 10.0f * 0.98f + 0.75f);
    EXPECT_FLOAT_EQ(s.velocity[1], 6.0f);
    EXPECT_FLOAT_EQ(s.velocity[2], 1.5f);
    EXPECT_FLOAT_EQ(s.position[0], 10.0f + 10.0f * 0.98f + 0.75f);
    EXPECT_FLOAT_EQ(s.position[1], 5.0f);  // height never follows the speed
    EXPECT_FLOAT_EQ(s.position[2], 21.5f);
    // The previous position and rotation must be copied before the ship moves, so they hold the
    // values from the start of the step.
    EXPECT_FLOAT_EQ(s.previousPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(s.previousRotation[1], 0.5f);
}

TEST(Drive, FirstFrameOfAKeyAddsNoThrustThenTheRampPushesAlongTheHeading) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    s.rotation[1] = kPi / 2;  // facing +x
    ASSERT_GT(s.power, 0.0f);
    b.Frame({key::W});
    // The level already counts this frame, but the ramp is still at 0, so the push along the
    // heading is 0 as well.
    EXPECT_FLOAT_EQ(s.thrust[0], 0.0f);
    EXPECT_EQ(b.g().battle.drive.forwardLevel, 1);
    b.Frame({key::W});
    // The second frame pushes with ramp 2 times 0.0001 times the power. No 0.75 appears in the
    // expected value, so the push is added after the damping of the same frame.
    EXPECT_NEAR(s.thrust[0], 2 * 0.0001f * s.power, 1e-7f);
    EXPECT_NEAR(s.thrust[2], 0.0f, 1e-7f);
    EXPECT_EQ(s.throttleRamp, 2);
}

// Both orders of the two keys are tried. After 30 frames the ramp is well up, and a change of key
// has to throw it away instead of carrying the full push over into the other direction.
TEST(Drive, SwitchingBetweenWAndSDropsTheRampSoTheFirstFrameAddsNothing) {
    for (int first : {key::W, key::S}) {
        const int second = first == key::W ? key::S : key::W;
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        b.Frames(30, {first});
        ASSERT_GT(s.throttleRamp, 20);
        const float before = s.thrust[2];
        ASSERT_NE(before, 0.0f);
        b.Frame({second});
        EXPECT_EQ(s.throttleRamp, 0) << first;
        // Damping alone accounts for the new thrust: what was there is cut to three quarters and
        // the new key has added nothing yet.
        EXPECT_FLOAT_EQ(s.thrust[2], before * 0.75f) << first;
        b.Frame({second});
        EXPECT_EQ(s.throttleRamp, 2) << first;
    }
}

TEST(Drive, LevelsCountUpWhileHeldAndDownWhenReleasedWithinTheirBounds) {
    BattleGame b;
    b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    zv::DriveState& d = b.g().battle.drive;
    // Held for 99 frames more than the level can count, so the 401 below is the upper bound and
    // not the number of frames.
    b.Frames(500, {key::W});
    EXPECT_EQ(d.forwardLevel, 401);
    EXPECT_EQ(d.reverseLevel, 0);
    b.Frames(3);
    EXPECT_EQ(d.forwardLevel, 398);
    b.Frames(5, {key::S});
    EXPECT_EQ(d.forwardLevel, 388);  // S takes one and W released another
    EXPECT_EQ(d.reverseLevel, 5);
    b.Frames(10);
    // Ten released frames against a level of 5: the count has to stop at 0 and not run on to -5.
    EXPECT_EQ(d.reverseLevel, 0);
}

// The S key pushes an aircraft back only while it is under way, whereas a surface ship may also go
// astern from rest. Heading is 0 in these cases, so the push shows in the z part of the thrust.
TEST(Drive, AnAircraftBrakesButNeverReverses) {
    struct Case {
        int bridge;
        int forwardFrames;
        bool pushedBack;
    } cases[] = {
        {zvtest::kBridge, 0, true},     // a surface ship reverses from rest
        {zvtest::kCockpit, 0, false},   // an aircraft at rest does not
        {zvtest::kCockpit, 100, true},  // an aircraft under way brakes
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, c.bridge, 3, 0, 50, 0);
        b.Frames(c.forwardFrames, {key::W});
        const float before = s.thrust[2];
        b.Frames(3, {key::S});
        // Three frames of damping alone would leave 0.75 x 0.75 x 0.75, about 0.42, of the earlier
        // thrust. A value below that proves that S pushed against the heading; at rest the earlier
        // thrust is 0, so the result must be negative.
        if (c.pushedBack)
            EXPECT_LT(s.thrust[2], before * 0.75f * 0.75f * 0.75f - 1e-6f) << c.bridge << " " << c.forwardFrames;
        else
            EXPECT_FLOAT_EQ(s.thrust[2], 0.0f) << c.bridge;
    }
}

// The first two cases change the camera mode with the menu closed, and the third keeps mode 2 and
// opens the menu, so the two conditions are tested apart. Q is held too, and the anchor count of 1
// shows that the anchor obeys the same conditions.
TEST(Drive, KeysDoNothingOutsideTheShipCameraOrWithTheMenuOpen) {
    struct Case {
        int mode;
        int menu;
    } cases[] = {{0, 0}, {1, 0}, {2, 5}};
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        b.g().battle.CameraMode = c.mode;
        b.g().battle.MenuOpen = c.menu;
        b.Frames(10, {key::W, key::A, key::Q});
        EXPECT_FLOAT_EQ(s.thrust[2], 0.0f) << c.mode;
        EXPECT_EQ(b.g().battle.drive.forwardLevel, 0) << c.mode;
        EXPECT_EQ(b.g().battle.AnchorsLeft, 1) << c.mode;
    }
}

TEST(Rudder, AShipThatDoesNotMoveDoesNotTurnWhateverTheKeys) {
    for (auto keys : {std::initializer_list<int>{key::A}, {key::D}, {key::A, key::D}, {key::A, key::S}}) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        s.power = 0.0f;  // engines give nothing: the ship stays where it is
        // A turn rewrites the cell offsets as well as the heading, so both are compared, and
        // exactly: a stationary ship must not pick up even a rounding error from held rudder keys.
        const float offsetZ = s.cells[0][0][2].offset[2];
        b.Frames(20, keys);
        EXPECT_EQ(s.rotation[1], 0.0f);
        EXPECT_EQ(s.cells[0][0][2].offset[2], offsetZ);
    }
}

TEST(Rudder, AAndDTurnOppositeWaysAndSwapWhenReversing) {
    struct Case {
        int drive;
        int rudder;
        float sign;
    } cases[] = {
        {key::W, key::A, -1.0f},
        {key::W, key::D, 1.0f},
        {key::S, key::A, 1.0f},
        {key::S, key::D, -1.0f},
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        // The ship needs way on before the rudder can act, since the turn angle grows with the
        // distance moved. These 60 frames also settle whether it is going ahead or astern, which
        // decides the side it turns to.
        b.Frames(60, {c.drive});
        b.Frames(20, {c.drive, c.rudder});
        EXPECT_GT(s.rotation[1] * c.sign, 0.0f) << c.drive << " " << c.rudder;
    }
}

TEST(Rudder, TurnAngleIsTheDistanceTimesTheTurnFactor) {
    EXPECT_FLOAT_EQ(zv::TurnAngleFor(0.0f), 0.0f);
    // For a distance of 2 the angle is 2 x 0.1 x 0.005 = 0.001 radians.
    EXPECT_FLOAT_EQ(zv::TurnAngleFor(2.0f), 2.0f * 0.1f * 0.005f);
}

TEST(TurnShip, TurnsTheLinesAndTheCentreAboutTheOrigin) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(4, zvtest::kBridge, 3, 100, 0, 100);
    // Kept from before the turn because TurnShip overwrites the centre. A quarter turn takes (cx,
    // cz) to (cz, -cx), which is what is checked further down.
    const float cx = s.centre[0], cz = s.centre[2];
    zv::TurnShip(b.g(), 4, kPi / 2);
    // (x, z) -> (cos a x + sin a z, cos a z - sin a x)
    EXPECT_NEAR(s.cells[0][0][2].offset[0], 60.0f, 1e-4f);
    // Cells are 30 apart, so column 2 of layer 0 starts at x = 0, z = 60. With cos = 0 and sin = 1
    // that becomes x = 60, z = 0.
    EXPECT_NEAR(s.cells[0][0][2].offset[2], 0.0f, 1e-4f);
    EXPECT_NEAR(s.cells[0][5][2].offset[0], 60.0f, 1e-4f);  // every row of a turning line, empty or not
    EXPECT_NEAR(s.centre[0], cz, 1e-4f);
    EXPECT_NEAR(s.centre[2], -cx, 1e-4f);
    // A line without blocks stays where it was.
    EXPECT_FLOAT_EQ(s.cells[5][0][5].offset[0], 150.0f);
    EXPECT_FLOAT_EQ(s.cells[5][0][5].offset[2], 150.0f);
    EXPECT_NEAR(s.rotation[1], kPi / 2, 1e-6f);
    // The turn is about the ship's own origin. Its place in the world must not change, even though
    // the ship stands away from the world's origin.
    EXPECT_FLOAT_EQ(s.position[0], 100.0f);
}

// A start at or beyond pi is replaced by exactly -pi, and one at or below -pi by pi, before the
// angle is added; a full turn is not subtracted. So 3.2 turned by 0.1 gives -pi + 0.1, about
// -3.04, and not 3.3 - 2 pi, about -2.98. The sum itself is not wrapped: 3.0 turned by 0.2 stays
// at 3.2, beyond pi, until a later turn.
TEST(TurnShip, TheHeadingWrapsAtPiBeforeTheTurnIsAdded) {
    struct Case {
        float start, angle, expected;
    } cases[] = {
        {kPi, -0.01f, -kPi - 0.01f},
        {-kPi, 0.01f, kPi + 0.01f},
        {3.0f, 0.2f, 3.2f},
        {3.2f, 0.1f, -kPi + 0.1f},
        {-3.2f, -0.1f, kPi - 0.1f},
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(2, zvtest::kBridge, 1, 0, 0, 0);
        s.rotation[1] = c.start;
        zv::TurnShip(b.g(), 2, c.angle);
        EXPECT_FLOAT_EQ(s.rotation[1], c.expected) << c.start;
    }
}

// One call gives 0.015 of the power at once, without the ramp that the player's keys build up.
// Facing pi / 2 puts the whole push on x, and direction -1 reverses its sign.
TEST(DriveComputer, PushesAlongOrAgainstTheHeading) {
    for (int direction : {1, -1}) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(5, zvtest::kBridge, 2, 0, 0, 0);
        s.rotation[1] = kPi / 2;
        zv::DriveComputer(b.g(), 5, direction);
        EXPECT_FLOAT_EQ(s.thrust[0], direction * s.power * 0.015f);
        EXPECT_NEAR(s.thrust[2], 0.0f, 1e-6f);
    }
}

TEST(Height, AircraftCeilingMessageShowsOnceAndAgainAfterDescendingAndClimbingBack) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kCockpit, 2, 0, 170, 0);
    ASSERT_EQ(s.kind, 1);
    // The height change of one frame. The two assertions below keep the scenario meaningful: the
    // ship does climb, and from 170 it needs more than one frame to reach the ceiling at 180.
    const float d = s.power * 0.1f;
    ASSERT_GT(d, 0.0f);
    ASSERT_LT(d, 10.0f);
    b.Frames(40, {key::SPACE});
    EXPECT_FLOAT_EQ(s.position[1], 180.0f);
    EXPECT_EQ(b.g().battle.messagesPosted, 1);
    EXPECT_EQ(Last(b), "上昇限界高度");
    // A single frame of descent takes the ship off the ceiling, which is enough for the message to
    // be shown again on the next arrival.
    b.Frame({key::LSHIFT});
    EXPECT_FLOAT_EQ(s.position[1], 180.0f - d);
    b.Frames(10, {key::SPACE});
    EXPECT_EQ(b.g().battle.messagesPosted, 2);
    EXPECT_FLOAT_EQ(s.position[1], 180.0f);
}

TEST(Height, AircraftFloorMessageShowsOnceAtTheBottom) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kCockpit, 2, 0, 20, 0);
    // The right shift key descends just as the left one does in the other height tests.
    b.Frames(100, {key::RSHIFT});
    EXPECT_FLOAT_EQ(s.position[1], 0.0f);
    EXPECT_EQ(b.g().battle.messagesPosted, 1);
    EXPECT_EQ(Last(b), "最低高度");
}

TEST(Height, ComputerShipsKeepTheSameBoundsWithoutMessages) {
    BattleGame b;
    zv::BattleShip& plane = b.BuildHull(6, zvtest::kCockpit, 2, 0, 170, 0);
    zv::BattleShip& boat = b.BuildHull(7, zvtest::kSubBridge, 2, 0, -20, 0);
    for (int i = 0; i < 400; ++i) {
        // A last argument of 1 climbs and 0 dives. The 400 calls go on long after the bounds are
        // reached, so the heights below also show that the clamp holds under repeated calls.
        zv::ChangeHeight(b.g(), 6, 1);
        zv::ChangeHeight(b.g(), 7, 0);
    }
    EXPECT_FLOAT_EQ(plane.position[1], 180.0f);
    EXPECT_FLOAT_EQ(boat.position[1], -30.0f);
    EXPECT_EQ(b.g().battle.messagesPosted, 0);
}

TEST(Height, SurfaceShipsNeitherClimbNorDive) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 2, 0, 0, 0);
    b.Frames(5, {key::SPACE});
    b.Frames(5, {key::LSHIFT});
    EXPECT_FLOAT_EQ(s.position[1], 0.0f);
    EXPECT_EQ(b.g().battle.messagesPosted, 0);
}

TEST(Height, PlayersCameraClimbsWithTheShip) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kCockpit, 2, 0, 100, 0);
    // The eye's height is not compared with a fixed number, only its change, which must equal what
    // the ship really climbed. Three frames from 100 stay clear of the ceiling.
    const float eye = b.camera().eye[1];
    b.Frames(3, {key::SPACE});
    EXPECT_FLOAT_EQ(b.camera().eye[1] - eye, s.position[1] - 100.0f);
}

// A submarine at the surface with three weapon entries written by hand, as BuildHull places no
// guns. A weaponLayer entry holds the layer of a usable weapon, -1 for a destroyed one and -2 for
// one locked by diving. Since the lock overwrites the layer, the number to restore has to be kept
// elsewhere.
class Submarine : public ::testing::Test {
protected:
    void SetUp() override {
        s = &b.BuildHull(0, zvtest::kSubBridge, 2, 0, 0, 0);
        ASSERT_EQ(s->kind, 2);
        s->weaponCount = 3;
        s->weaponLayer[0] = 2;
        s->weaponLayer[1] = -1;  // already destroyed
        s->weaponLayer[2] = 5;
    }
    BattleGame b;
    zv::BattleShip* s = nullptr;
};

TEST_F(Submarine, DivingShowsTheMessageOnceAndLocksTheWeapons) {
    // One frame below the surface is enough to change the state: the lock does not wait for a
    // certain depth.
    b.Frame({key::LSHIFT});
    EXPECT_LT(s->position[1], 0.0f);
    EXPECT_EQ(s->submerged, 1);
    EXPECT_EQ(b.g().battle.messagesPosted, 1);
    EXPECT_EQ(Last(b), "潜行開始|通常兵装使用不能");
    EXPECT_EQ(s->weaponLayer[0], -2);
    EXPECT_EQ(s->weaponLayer[1], -1);
    EXPECT_EQ(s->weaponLayer[2], -2);
    // Going deeper is no new dive, so the count stays at 1 until the ship reaches the limit of
    // -30, where the second message comes.
    b.Frames(20, {key::LSHIFT});
    EXPECT_EQ(b.g().battle.messagesPosted, 1);
    b.Frames(200, {key::LSHIFT});
    EXPECT_FLOAT_EQ(s->position[1], -30.0f);
    EXPECT_EQ(b.g().battle.messagesPosted, 2);
    EXPECT_EQ(Last(b), "最大潜行深度");
}

TEST_F(Submarine, SurfacingGivesBackTheWeaponsButNotTheDestroyedOnes) {
    b.Frames(50, {key::LSHIFT});
    // Entry 0 was locked at -2 and is now marked as destroyed. Surfacing may give back only
    // entries that still read -2; restoring by the remembered layer 2 alone would bring a lost
    // weapon back.
    s->weaponLayer[0] = -1;  // lost while submerged
    b.Frames(300, {key::SPACE});
    EXPECT_FLOAT_EQ(s->position[1], 0.0f);
    EXPECT_EQ(s->submerged, 0);
    EXPECT_EQ(Last(b), "艦、浮上|通常兵装使用可能");
    EXPECT_EQ(s->weaponLayer[0], -1);
    EXPECT_EQ(s->weaponLayer[1], -1);
    EXPECT_EQ(s->weaponLayer[2], 5);
    const int posted = b.g().battle.messagesPosted;
    b.Frames(10, {key::SPACE});
    EXPECT_EQ(b.g().battle.messagesPosted, posted);  // already up: no new message
}

TEST_F(Submarine, AtTheSurfaceSpaceSaysNothing) {
    b.Frames(10, {key::SPACE});
    EXPECT_EQ(b.g().battle.messagesPosted, 0);
    EXPECT_EQ(s->weaponLayer[0], 2);
}

// Each row breaks a single condition and leaves the others in order, so a refusal can be traced to
// one check. DropAnchor is called directly, and the speed of 2 serves as a witness: a drop that
// goes through would set it to 0.
TEST(Anchor, RefusedOnAnAircraftWithoutAnchorsDuringATurnOrWithTheMenuOpen) {
    struct Case {
        const char* name;
        int bridge;
        int anchors;
        int timer;
        int menu;
    } cases[] = {
        {"aircraft", zvtest::kCockpit, 1, 0, 0},
        {"no anchors", zvtest::kBridge, 0, 0, 0},
        {"turn running", zvtest::kBridge, 1, 40, 0},
        {"menu open", zvtest::kBridge, 1, 0, 3},
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleShip& s = b.BuildHull(0, c.bridge, 3, 0, 10, 0);
        s.velocity[2] = 2.0f;
        b.g().battle.AnchorsLeft = c.anchors;
        b.g().battle.AnchorTimer = c.timer;
        b.g().battle.MenuOpen = c.menu;
        zv::DropAnchor(b.g());
        EXPECT_EQ(b.g().battle.AnchorsLeft, c.anchors) << c.name;
        EXPECT_EQ(b.g().battle.AnchorTimer, c.timer) << c.name;
        EXPECT_EQ(b.Plays(b.g().media.anchorSound), 0) << c.name;
        EXPECT_EQ(b.g().battle.messagesPosted, 0) << c.name;
        EXPECT_FLOAT_EQ(s.velocity[2], 2.0f) << c.name;
    }
}

TEST(Anchor, DroppingStopsTheShipAndRunsTheTurnWithItsTwoMessages) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    b.Frames(80, {key::W});
    b.Frame({key::W, key::Q});
    zv::BattleState& st = b.g().battle;
    EXPECT_EQ(st.AnchorsLeft, 0);
    // The timer reads 119 at the end of the frame that drops the anchor and loses one per frame
    // from there: 88 frames later it is 31, the next frame brings 30 and the second message, and
    // 30 frames after that it is 0 and the turn ends.
    EXPECT_EQ(st.AnchorTimer, 119);
    EXPECT_EQ(st.drive.anchorTurn, 1);
    EXPECT_EQ(b.Plays(b.g().media.anchorSound), 1);
    EXPECT_EQ(Last(b), "左舷　錨下ろせ！");
    EXPECT_EQ(s.velocity[0], 0.0f);
    EXPECT_EQ(s.velocity[2], 0.0f);
    // Still driving: the ship swings (to the left going forward).
    b.Frames(88, {key::W});
    EXPECT_EQ(st.AnchorTimer, 31);
    EXPECT_EQ(Last(b), "左舷　錨下ろせ！");
    // Going ahead, the swing has the same sign as the A key gives.
    EXPECT_LT(s.rotation[1], 0.0f);
    b.Frame({key::W});
    EXPECT_EQ(Last(b), "痛いのをぶっくら|わせてやれっ！");
    EXPECT_EQ(st.messagesPosted, 2);
    b.Frames(29, {key::W});
    EXPECT_EQ(st.AnchorTimer, 1);
    EXPECT_EQ(st.drive.anchorTurn, 1);
    b.Frame({key::W});
    EXPECT_EQ(st.AnchorTimer, 0);
    EXPECT_EQ(st.drive.anchorTurn, 0);
    // Taken after the timer has run out. W stays down, so the ship has drive, and an unchanged
    // heading means that nothing of the anchor turn is left.
    const float heading = s.rotation[1];
    b.Frames(10, {key::W});
    EXPECT_EQ(s.rotation[1], heading);  // the turn is over
    EXPECT_EQ(st.messagesPosted, 2);
    b.Frame({key::Q});
    EXPECT_EQ(b.Plays(b.g().media.anchorSound), 1);  // no anchors left
}

// W is released in the same frame that Q drops the anchor. The timer runs as before, but without
// drive the heading must stay exactly as it was after the drop.
TEST(Anchor, AStoppedShipAtAnchorDoesNotSwing) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    b.Frames(80, {key::W});
    b.Frame({key::Q});
    const float heading = s.rotation[1];
    b.Frames(60);
    EXPECT_EQ(s.rotation[1], heading);
}

// Ship 0 is the one that gets pushed, because Frame steps the slots in rising order and so reaches
// it first.
class Contact : public ::testing::Test {
protected:
    // Two ships side by side, 40 apart across x: their bottom cells touch.
    void SetUp() override {
        b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        b.BuildHull(1, zvtest::kBridge, 3, 40, 0, 0);
    }
    BattleGame b;
};

TEST_F(Contact, TheShipIsPushedOnceAndTheOtherStaysThisFrame) {
    b.Frame();
    zv::BattleShip& a = b.ship(0);
    zv::BattleShip& o = b.ship(1);
    // 0.05 x 40 per step: one step clears 30, then one more at 1.2 times.
    EXPECT_FLOAT_EQ(a.position[0], -2.0f - 2.4f);
    // The speed is set to the last push, 1.2 x 2.0 = 2.4, and not to the whole shift of 4.4.
    EXPECT_FLOAT_EQ(a.velocity[0], -2.4f);
    // Ship 1 is stepped later in the same frame, with ship 0 now 44.4 away and still inside the
    // contact distance of 49.5. It must stay put all the same, or one contact would be answered
    // twice.
    EXPECT_FLOAT_EQ(o.position[0], 40.0f);
    EXPECT_EQ(a.collidedThisFrame, 1);
    EXPECT_EQ(o.collidedThisFrame, 1);
    EXPECT_EQ(a.touchingShip, 1);
    EXPECT_EQ(b.Plays(b.g().media.collideSound), 1);
}

TEST_F(Contact, TheSoundPlaysOncePerContact) {
    b.ship(1).position[0] = 10.0f;  // deep in: the pushes take several frames
    int touching = 0;
    for (int i = 0; i < 40; ++i) {
        b.Frame();
        touching += b.ship(0).touchingShip;
    }
    // Guards the sound check below: with a contact of a single frame, one sound would prove
    // nothing about repeats.
    EXPECT_GE(touching, 3);
    EXPECT_FLOAT_EQ(b.ship(1).position[0], 10.0f);
    EXPECT_EQ(b.ship(0).touchingShip, 0);
    EXPECT_EQ(b.Plays(b.g().media.collideSound), 1);
    // Brought together again: a new contact.
    b.ship(0).position[0] = 0.0f;
    // The last push left the ship with a speed away from the other one, which would blur the new
    // contact.
    b.ship(0).velocity[0] = 0.0f;
    b.Frame();
    EXPECT_EQ(b.Plays(b.g().media.collideSound), 2);
}

// Two ships pass through each other only if both are quiet, that is, both have behaviour -900; one
// quiet ship is still pushed. An aircraft or a ship without weight is left out as a partner too.
TEST_F(Contact, PairsThatNeverTouch) {
    struct Case {
        const char* name;
        int quietA, quietB;
        std::int16_t otherKind;
        float otherWeight;
        bool pushed;
    } cases[] = {
        {"plain", 0, 0, 0, 100.0f, true},
        {"one quiet", 1, 0, 0, 100.0f, true},
        {"both quiet", 1, 1, 0, 100.0f, false},
        {"other an aircraft", 0, 0, 1, 100.0f, false},
        {"other sunk", 0, 0, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        BattleGame g2;
        g2.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        zv::BattleShip& other = g2.BuildHull(1, zvtest::kBridge, 3, 40, 0, 0);
        other.kind = c.otherKind;
        // With weight 0 the loop in Frame skips slot 1, but ship 0 is still stepped, so it is the
        // step of ship 0 that has to pass over the sunken one.
        other.weight = c.otherWeight;
        for (int slot : {0, 1}) {
            if (!(slot == 0 ? c.quietA : c.quietB)) continue;
            g2.g().mission.ai[slot].slot = slot;
            g2.g().mission.ai[slot].behaviour = -900;
        }
        g2.Frame();
        EXPECT_EQ(g2.ship(0).position[0] != 0.0f, c.pushed) << c.name;
        EXPECT_EQ(g2.Plays(g2.g().media.collideSound), c.pushed ? 1 : 0) << c.name;
    }
}

TEST_F(Contact, ShipsFartherThanTheContactDistanceAreLeftAlone) {
    b.ship(1).position[0] = 50.0f;  // |dx| + |dz| = 50 > 49.5
    b.Frame();
    EXPECT_FLOAT_EQ(b.ship(0).position[0], 0.0f);
    EXPECT_EQ(b.ship(0).touchingShip, 0);
}

// The push is a share of the distance, 0.05 per step, so at distance 0 it would be 0 and the ships
// would stay locked together. This spot needs a push of its own.
TEST_F(Contact, ShipsOnTheSameSpotStillSeparate) {
    b.ship(1).position[0] = 0.0f;
    b.Frame();
    EXPECT_NE(b.ship(0).position[0], 0.0f);
}

TEST_F(Contact, ThePlayersShipCameraIsPushedAlong) {
    const float eye = b.camera().eye[0];
    b.Frame();
    EXPECT_FLOAT_EQ(b.camera().eye[0] - eye, b.ship(0).position[0]);
}

// The collision grid is set up on the loaded model before the mission refers to it as its land.
// The hull starts at x = 20 with a speed of 5 and no thrust; losing 2 percent per frame, it could
// still travel about 245, so it is sure to meet the wall.
class Aground : public ::testing::Test {
protected:
    // An island whose west wall stands at x = 100; the ship sails east at it.
    void SetUp() override {
        b.dir.Write("island.mqo", zvtest::BoxMqo({100, -50, -300}, {400, 100, 300}));
        land = b.kit().LoadModel("island.mqo");
        ASSERT_GE(land, 0);
        ASSERT_EQ(b.kit().SetupCollision(land, 2, 2, 2), 0);
        b.g().mission.setup.landModel = land;
    }
    zv::BattleShip& Sail(int bridge) {
        // An aircraft starts at height 30, below the top of the island at 100, so it cannot clear
        // the rock by height.
        zv::BattleShip& s = b.BuildHull(0, bridge, 3, 20, bridge == zvtest::kCockpit ? 30 : 0, 0);
        s.velocity[0] = 5.0f;
        return s;
    }
    BattleGame b;
    int land = -1;
};

TEST_F(Aground, TheShipStopsAtTheWallWithOneGrind) {
    zv::BattleShip& s = Sail(zvtest::kBridge);
    // The largest x of the whole run is kept, because the ship is pushed back afterwards and its
    // final place would hide a frame spent inside the rock.
    float furthest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        b.Frame();
        furthest = std::max(furthest, s.position[0]);
    }
    EXPECT_LT(furthest, 100.0f - 20.0f);  // never into the rock
    EXPECT_LE(s.position[0], 75.0f);
    EXPECT_LE(s.velocity[0], 0.0f);
    EXPECT_EQ(b.Plays(b.g().media.grindSound), 1);
}

TEST_F(Aground, TheFirstTouchZeroesTheSpeedAndPushesBack) {
    zv::BattleShip& s = Sail(zvtest::kBridge);
    while (s.touchingLand == 0 && s.position[0] < 200.0f) b.Frame();
    // The loop above also ends at x = 200, so a ship that sails through the island fails here
    // instead of looping on.
    ASSERT_EQ(s.touchingLand, 1);
    EXPECT_EQ(s.velocity[0], 0.0f);
    EXPECT_LT(s.thrust[0], 0.0f);
}

TEST_F(Aground, NoGroundingOnALandThatShipsPassOrForAircraft) {
    for (int bridge : {zvtest::kBridge, zvtest::kCockpit}) {
        BattleGame b2;
        b2.dir.Write("island.mqo", zvtest::BoxMqo({100, -50, -300}, {400, 100, 300}));
        const int model = b2.kit().LoadModel("island.mqo");
        b2.kit().SetupCollision(model, 2, 2, 2);
        b2.g().mission.setup.landModel = model;
        // Each ship gets one reason to pass: the surface ship has the land flag set, while the
        // aircraft keeps the flag at 0 and relies on its kind.
        b2.g().mission.setup.landFlag = bridge == zvtest::kBridge ? 1 : 0;
        zv::BattleShip& s = b2.BuildHull(0, bridge, 3, 20, 30, 0);
        s.velocity[0] = 5.0f;
        // Coasting from 20 at speed 5 with the 0.98 damping covers about 136 in 40 frames, so a
        // free ship ends near 156, well past the wall at 100.
        b2.Frames(40);
        EXPECT_GT(s.position[0], 120.0f) << bridge;
        EXPECT_EQ(b2.Plays(b2.g().media.grindSound), 0) << bridge;
    }
}

TEST(Shake, EndsWithTheShipAndTheCameraWhereTheyWere) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 10, 0, 20);
    // A pitch other than 0 tells a shake that undoes its own changes from one that simply resets
    // the camera.
    b.camera().pitch = 0.2f;
    const float eye[3] = {b.camera().eye[0], b.camera().eye[1], b.camera().eye[2]};
    zv::StartShake(b.g(), 0, 12);
    bool moved = false;
    // One frame more than the 12 asked for, so that the shake has ended and taken its last
    // displacement back. During the run the eye must carry the same displacement as the ship.
    for (int i = 0; i < 13; ++i) {
        b.Frame();
        moved = moved || s.position[0] != 10.0f || s.position[1] != 0.0f || s.position[2] != 20.0f;
        EXPECT_NEAR(b.camera().eye[0] - eye[0], s.position[0] - 10.0f, 1e-4f);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(s.shake.active, 0);
    EXPECT_NEAR(s.position[0], 10.0f, 1e-4f);
    EXPECT_NEAR(s.position[1], 0.0f, 1e-4f);
    EXPECT_NEAR(s.position[2], 20.0f, 1e-4f);
    EXPECT_NEAR(b.camera().eye[0], eye[0], 1e-4f);
    EXPECT_NEAR(b.camera().eye[2], eye[2], 1e-4f);
    EXPECT_NEAR(b.camera().pitch, 0.2f, 1e-5f);
}

// A step is a whole number of quarters from -5 to 5 on each axis, hence the bound of 1.25 and the
// rounding check on four times the value. Two separate games run side by side to show that the
// numbers come from the world's generator and repeat.
TEST(Shake, StepsAreQuarterUnitsUpToOneAndAQuarterFromTheWorldsNumbers) {
    BattleGame a, b;
    a.BuildHull(3, zvtest::kBridge, 3, 0, 0, 0);
    b.BuildHull(3, zvtest::kBridge, 3, 0, 0, 0);
    zv::StartShake(a.g(), 3, 50);
    zv::StartShake(b.g(), 3, 50);
    for (int i = 0; i < 50; ++i) {
        zv::StepShake(a.g(), 3);
        zv::StepShake(b.g(), 3);
        for (int k = 0; k < 3; ++k) {
            const float step = a.ship(3).shake.step[k];
            EXPECT_LE(std::fabs(step), 1.25f);
            EXPECT_FLOAT_EQ(step * 4.0f, std::round(step * 4.0f));
            EXPECT_EQ(step, b.ship(3).shake.step[k]);  // the same seed gives the same shake
        }
    }
}

TEST(Shake, ARunningShakeRunsLongerAndSwitchingOffPutsTheShipBack) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(3, zvtest::kBridge, 3, 0, 0, 0);
    zv::StartShake(b.g(), 3, 5);
    for (int i = 0; i < 4; ++i) zv::StepShake(b.g(), 3);
    // Called with one step of the first shake still to go. Four more steps bring the total to
    // eight, past the five first asked for, and the shake must still be active.
    zv::StartShake(b.g(), 3, 5);
    for (int i = 0; i < 4; ++i) zv::StepShake(b.g(), 3);
    EXPECT_EQ(s.shake.active, 1);
    // A length of 0 stops the shake at once and must also take back the displacement it has at
    // that moment, or the ship would stay slightly off its place.
    zv::StartShake(b.g(), 3, 0);
    EXPECT_EQ(s.shake.active, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.position[k], 0.0f, 1e-5f);
}

TEST(CellWorldPosition, IsThePositionPlusTheOffsetAndZeroOutsideTheGrid) {
    BattleGame b;
    b.BuildHull(2, zvtest::kBridge, 3, 100, 5, -50);
    float p[3];
    // Layer 1, row 2, column 3 lies at offset (30, 60, 90), which added to (100, 5, -50) gives
    // (130, 65, 40).
    zv::CellWorldPosition(b.g(), 2, 1, 2, 3, p);
    EXPECT_FLOAT_EQ(p[0], 130.0f);
    EXPECT_FLOAT_EQ(p[1], 65.0f);
    EXPECT_FLOAT_EQ(p[2], 40.0f);
    // Layers run from 0 to 15. The array still holds 130 from the call before, so the 0 shows that
    // the result is written and not just left alone.
    zv::CellWorldPosition(b.g(), 2, 16, 0, 0, p);
    EXPECT_EQ(p[0], 0.0f);
    zv::CellWorldPosition(b.g(), 41, 0, 0, 0, p);
    EXPECT_EQ(p[0], 0.0f);
}

}  // namespace
