// The battle camera: mouse look and its limits, free movement, the walking camera, the ship
// camera following its ship, the shell camera's hand-back, and the view and listener.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/motion_fixture.h"

namespace {

using zvtest::BattleGame;
namespace key = kit::key;

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// Runs one mouse-look step with the pointer at the given window position. The turn comes from the
// distance to the centre at 400, 300, at a tenth of a degree per pixel: x = 430 gives 3 degrees of
// yaw and y = 80 gives 22 degrees upwards.
void Look(BattleGame& b, int x, int y) {
    b.kit().SetMouse(x, y);
    zv::MouseLook(b.g());
}

TEST(MouseLook, NeverTurnsPastTheVerticalAndGoesOnFromJustInside) {
    struct Case {
        int mouseY;
        float sign;  // -1 looking up, +1 looking down
    } cases[] = {{80, -1.0f}, {520, 1.0f}};
    for (const Case& c : cases) {
        BattleGame b;
        const float step = 22.0f * kDeg;
        // Four steps of 22 degrees reach 88, the last multiple below the vertical, so the limit
        // must not show yet.
        for (int i = 1; i <= 4; ++i) {
            Look(b, 400, c.mouseY);
            EXPECT_NEAR(b.camera().pitch, c.sign * step * i, 1e-4f) << i;
        }
        Look(b, 400, c.mouseY);  // 110 degrees: back to 90 - 22
        EXPECT_NEAR(b.camera().pitch, c.sign * 68.0f * kDeg, 1e-4f);
        // Going on in the same direction moves the pitch up to the limit and back again, so only
        // the bound is checked here, with a little room for float rounding.
        for (int i = 0; i < 30; ++i) {
            Look(b, 400, c.mouseY);
            EXPECT_LE(std::fabs(b.camera().pitch), kPi / 2 + 1e-5f) << i;
        }
        // The look puts the pointer back to the centre. Without that, the next call would count
        // the same offset again even with the mouse at rest.
        int x = 0, y = 0;
        b.kit().GetMouse(x, y);
        EXPECT_EQ(x, 400);
        EXPECT_EQ(y, 300);
    }
}

// Passing pi lands exactly on the opposite end and the excess is dropped: pi - 0.05 plus 3 degrees
// (0.0524) overshoots by about 0.0024, yet -pi is expected, and the 1e-5 tolerance tells the two
// apart.
TEST(MouseLook, YawWrapsAtPi) {
    struct Case {
        float start;
        int mouseX;
        float expected;
    } cases[] = {
        {kPi - 0.05f, 430, -kPi},        // +3 degrees passes pi
        {-kPi + 0.05f, 370, kPi},        // -3 degrees passes -pi
        {0.0f, 430, 3.0f * kDeg},
        {0.1f, 400, 0.1f},
    };
    for (const Case& c : cases) {
        BattleGame b;
        b.camera().yaw = c.start;
        Look(b, c.mouseX, 300);
        EXPECT_NEAR(b.camera().yaw, c.expected, 1e-5f) << c.start;
    }
}

TEST(MouseLook, ResetsNothingWhileTheWindowIsInactive) {
    BattleGame b;
    b.g().run.AppActive = 0;
    Look(b, 450, 350);
    EXPECT_EQ(b.camera().yaw, 0.0f);
    EXPECT_EQ(b.camera().pitch, 0.0f);
    int x = 0, y = 0;
    b.kit().GetMouse(x, y);
    EXPECT_EQ(x, 450);  // the mouse is left where it is
}

// The player keeps commanding from the ship's view while the shell camera shows the shell: the mouse
// turns that view exactly as it would with the kill camera off.
TEST(MouseLook, DuringTheShellCameraTurnsTheViewThePlayerCommandsFrom) {
    BattleGame off, on;
    // ShellCam splits the view: yaw belongs to the shell's picture, while the mouse turns savedYaw
    // and the shared pitch. The second game, without it, supplies the values to compare with.
    on.g().battle.ShellCam = 1;
    on.camera().yaw = 1.0f;  // the shell's heading
    Look(off, 450, 350);
    Look(on, 450, 350);
    EXPECT_EQ(on.camera().savedYaw, off.camera().yaw);
    EXPECT_EQ(on.camera().pitch, off.camera().pitch);
    EXPECT_EQ(on.camera().yaw, 1.0f);  // the shown view still looks along the shell
    int x = 0, y = 0;
    on.kit().GetMouse(x, y);
    EXPECT_EQ(x, 400);
}

// At yaw 0 the view looks along -x, and a positive pitch looks down. The 20 units are shared
// between the axes, so at a pitch of pi/4 both the forward and the downward part are 20 * 0.7071 =
// 14.142.
TEST(ApplyView, LooksTwentyUnitsAheadAndPutsTheListenerAtTheEye) {
    struct Case {
        float yaw, pitch;
        kit::Vec3 ahead;
    } cases[] = {
        {0.0f, 0.0f, {-20, 0, 0}},
        {kPi / 2, 0.0f, {0, 0, 20}},
        {0.0f, kPi / 4, {-14.142136f, -14.142136f, 0}},
        {kPi, -kPi / 4, {14.142136f, 14.142136f, 0}},
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleCamera& cam = b.camera();
        cam.yaw = c.yaw;
        cam.pitch = c.pitch;
        // The listener's velocity is the eye's step since the last view times 60 frames per
        // second: x moves by 1 and gives 60, z moves by -2 and gives -120. ApplyView then stores
        // the eye as the new previousEye, or the next step would be measured from a stale point.
        cam.previousEye[0] = 9.0f, cam.previousEye[1] = 120.0f, cam.previousEye[2] = -200.0f;
        cam.eye[0] = 10.0f, cam.eye[1] = 120.0f, cam.eye[2] = -202.0f;
        zv::ApplyView(b.g());
        EXPECT_NEAR(cam.lookAt[0], 10.0f + c.ahead.x, 1e-4f);
        EXPECT_NEAR(cam.lookAt[1], 120.0f + c.ahead.y, 1e-4f);
        EXPECT_NEAR(cam.lookAt[2], -202.0f + c.ahead.z, 1e-4f);
        EXPECT_FLOAT_EQ(b.kit().CameraEye().x, 10.0f);
        EXPECT_NEAR(b.kit().CameraTarget().z, cam.lookAt[2], 1e-4f);
        const auto& l = b.Listener();
        EXPECT_FLOAT_EQ(l.x, 10.0f);
        EXPECT_FLOAT_EQ(l.z, -202.0f);
        EXPECT_NEAR(l.frontX * 20.0f, c.ahead.x, 1e-4f);
        EXPECT_NEAR(l.frontY * 20.0f, c.ahead.y, 1e-4f);
        EXPECT_FLOAT_EQ(l.velX, 60.0f);
        EXPECT_FLOAT_EQ(l.velY, 0.0f);
        EXPECT_FLOAT_EQ(l.velZ, -120.0f);
        EXPECT_FLOAT_EQ(cam.previousEye[2], -202.0f);
    }
}

TEST(FreeCamera, WASDMoveByTheViewAndOnlyTheFreeCameraClimbs) {
    // Vertical speed depends on the pitch, about 3.99 units at 0.3 radians, while the horizontal
    // step stays 4.5 whatever the pitch is.
    const float climb = std::sin(0.3f) * 13.5f;
    struct Case {
        int mode;
        int keyCode;
        float pitch;
        kit::Vec3 move;
    } cases[] = {
        {0, key::W, 0.3f, {-4.5f, -climb, 0}},
        {0, key::S, 0.3f, {4.5f, climb, 0}},
        {0, key::A, 0.3f, {0, 0, -4.5f}},
        {0, key::D, 0.3f, {0, 0, 4.5f}},
        {0, key::W, 1.56f, {-4.5f, std::sin(1.56f) * 13.5f, 0}},  // looking nearly straight down
        {1, key::W, 0.3f, {-4.5f, 0, 0}},
        {2, key::W, 0.3f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        BattleGame b;
        zv::BattleCamera& cam = b.camera();
        cam.pitch = c.pitch;
        cam.eye[1] = 100.0f;
        // A copy of the starting eye, needed because UpdateCamera moves the camera in place and
        // the cases compare differences.
        const kit::Vec3 at{cam.eye[0], cam.eye[1], cam.eye[2]};
        b.Keys({c.keyCode});
        zv::UpdateCamera(b.g(), c.mode);
        EXPECT_NEAR(cam.eye[0] - at.x, c.move.x, 1e-4f) << c.mode << " " << c.keyCode;
        if (c.mode != 1) {  // the walking camera falls as well
            EXPECT_NEAR(cam.eye[1] - at.y, c.move.y, 1e-4f) << c.mode << " " << c.keyCode;
        }
        EXPECT_NEAR(cam.eye[2] - at.z, c.move.z, 1e-4f) << c.mode << " " << c.keyCode;
    }
}

TEST(FreeCamera, SpaceAndShiftLiftAndLowerByTwo) {
    struct Case {
        int keyCode;
        float dy;
    } cases[] = {{key::SPACE, 2.0f}, {key::LSHIFT, -2.0f}, {key::RSHIFT, -2.0f}};
    for (const Case& c : cases) {
        BattleGame b;
        const float y = b.camera().eye[1];
        b.Keys({c.keyCode});
        zv::UpdateCamera(b.g(), 0);
        EXPECT_FLOAT_EQ(b.camera().eye[1] - y, c.dy);
    }
}

TEST(FreeCamera, RPutsTheEyeAboveThePlayersShipOrItsLookout) {
    for (bool lookout : {false, true}) {
        BattleGame b;
        zv::ShipDesign& design = *b.g().ships.working;
        design.cells[0][0][0] = {1, zvtest::kHull, {}};
        design.cells[2][3][4] = {1, zvtest::kBridge, {}};
        if (lookout) design.cells[1][2][3] = {1, zvtest::kLookout, {}};
        // The design has to be complete before the ship is built from it. The position is set
        // afterwards, and the expected eye is measured from it: 200 straight above without a
        // lookout, or offset by 30, 90, 90 with one.
        zv::BuildFromEditor(b.g(), 0, 0.0f);
        zv::BattleShip& s = b.ship(0);
        s.position[0] = 500.0f, s.position[1] = 0.0f, s.position[2] = -100.0f;
        b.Keys({key::R});
        zv::UpdateCamera(b.g(), 0);
        const float* eye = b.camera().eye;
        if (lookout) {
            EXPECT_FLOAT_EQ(eye[0], 530.0f);
            EXPECT_FLOAT_EQ(eye[1], 90.0f);
            EXPECT_FLOAT_EQ(eye[2], -10.0f);
        } else {
            EXPECT_FLOAT_EQ(eye[0], 500.0f);
            EXPECT_FLOAT_EQ(eye[1], 200.0f);
            EXPECT_FLOAT_EQ(eye[2], -100.0f);
        }
    }
}

TEST(WalkingCamera, FallsFasterEachFrameAndStandsAtHeightTen) {
    BattleGame b;
    b.g().battle.CameraMode = 1;
    b.camera().eye[1] = 100.0f;
    b.camera().previousEye[1] = 100.0f;
    // The eye moves by the current speed before gravity adds another 0.1, so the first frame does
    // not move it and the next ones drop it by 0.1, 0.2 and 0.3.
    const float expected[] = {100.0f, 99.9f, 99.7f, 99.4f};
    for (float y : expected) {
        b.Frame();
        EXPECT_NEAR(b.camera().eye[1], y, 1e-4f);
    }
    // Falling like this from 100 would pass 10 in about the 43rd frame, so 200 frames leave ample
    // time to land, and the 50 after them show that the eye rests there.
    b.Frames(200);
    EXPECT_FLOAT_EQ(b.camera().eye[1], 10.0f);
    b.Frames(50);
    EXPECT_FLOAT_EQ(b.camera().eye[1], 10.0f);
}

TEST(WalkingCamera, SpaceJumpsOnlyWhenPressed) {
    BattleGame b;
    b.g().battle.CameraMode = 1;
    b.camera().eye[1] = 10.0f;
    // A positive fallSpeed goes up: the jump sets it to 3 and moves the eye in the same frame,
    // from 10 to 13.
    b.Frame({key::SPACE});
    EXPECT_FLOAT_EQ(b.camera().eye[1], 13.0f);
    EXPECT_FLOAT_EQ(b.camera().fallSpeed, 3.0f);
    b.Frame({key::SPACE});  // held, not pressed again
    EXPECT_FLOAT_EQ(b.camera().eye[1], 16.0f);
    // Gravity has taken 0.1 off the speed. A held key that counted as a new press would have set
    // it back to 3.
    EXPECT_NEAR(b.camera().fallSpeed, 2.9f, 1e-6f);
}

// Shared start for the walking tests: the eye hangs over a solid block and drops onto it during
// the first frames. Each test gets its own fixture object, and so its own game.
class WalkOnShip : public ::testing::Test {
protected:
    // One ship whose block at layer 0, row 0, column 2 has a 30-unit cube model; the eye above it.
    void SetUp() override {
        b.dir.Write("cube.mqo", zvtest::BoxMqo({-5, -5, -5}, {5, 5, 5}));
        zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
        const int model = b.kit().LoadModel("cube.mqo");
        ASSERT_GE(model, 0);
        // The box spans -5 to 5, so a scale of 3 makes it 30 units wide with its top at 15. The
        // model has to be loaded, scaled and given its collision data before the cell refers to
        // it.
        b.kit().SetModelScale(model, {3, 3, 3});
        b.kit().SetupCollision(model, 2, 2, 2);
        s.cells[0][0][2].model = model;
        b.g().battle.CameraMode = 1;
        zv::BattleCamera& c = b.camera();
        c.eye[0] = c.previousEye[0] = 0.0f;
        c.eye[1] = c.previousEye[1] = 60.0f;
        c.eye[2] = c.previousEye[2] = 60.0f;
    }
    BattleGame b;
};

TEST_F(WalkOnShip, TheEyeStandsOnTheBlock) {
    // The drop from 60 to 23.5 takes about 28 frames, so the eye is at rest well before the
    // checks. The standing height is the block's top at 15 plus 8.5 for the eye.
    b.Frames(120);
    EXPECT_EQ(b.camera().walkShip, 0);
    EXPECT_EQ(b.camera().walkColumn, 2);
    EXPECT_NEAR(b.camera().eye[1], 15.0f + 8.5f, 0.5f);
}

TEST_F(WalkOnShip, TheEyeIsCarriedWithTheShip) {
    b.Frames(120);
    zv::BattleShip& s = b.ship(0);
    s.velocity[2] = 2.0f;
    b.Frames(10);
    // Compared with the ship's real position instead of 2 * 10 units, so the check holds even if
    // the ship's speed changes on the way. It relies on the ship starting at z = 0.
    EXPECT_NEAR(b.camera().eye[2] - 60.0f, s.position[2], 0.01f);
    EXPECT_NEAR(b.camera().eye[1], 15.0f + 8.5f, 0.5f);
    EXPECT_EQ(b.camera().walkShip, 0);
}

TEST_F(WalkOnShip, AfterAnotherModeTheEyeDoesNotJumpByWhereTheShipWentMeanwhile) {
    b.Frames(120);
    b.g().battle.CameraMode = 0;
    b.ship(0).velocity[0] = 3.0f;
    b.Frames(20);
    const float x = b.camera().eye[0];
    // The ship is stopped before walking resumes, so this frame has no motion of its own to carry
    // the eye. A change in x could then only come from the distance sailed during the 20 frames in
    // mode 0.
    b.ship(0).velocity[0] = 0.0f;
    b.g().battle.CameraMode = 1;
    b.Frame();
    EXPECT_FLOAT_EQ(b.camera().eye[0], x);
}

TEST(ShipCamera, TheEyeFollowsTheShipsMotionAndTurn) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    zv::BattleCamera& cam = b.camera();
    // The eye's offset from the ship while the heading is still zero; the end of the test turns
    // the later offset back into this frame.
    const float local[2] = {cam.eye[0] - s.position[0], cam.eye[2] - s.position[2]};
    const float height = cam.eye[1];
    // Sailing straight first moves the ship away from the origin, so the turn that follows tests
    // rotation about the ship and not about the world's centre.
    b.Frames(60, {key::W});
    b.Frames(60, {key::W, key::D});
    // These two stop the test if the ship hardly moved or turned, as the checks below would then
    // pass with a camera that follows nothing.
    ASSERT_GT(s.position[2], 10.0f);
    const float turned = s.rotation[1];
    ASSERT_GT(turned, 0.01f);
    EXPECT_NEAR(cam.yaw, turned, 1e-5f);
    // The eye seen from the ship, turned back by the heading, is where it started.
    const float dx = cam.eye[0] - s.position[0], dz = cam.eye[2] - s.position[2];
    const float c = std::cos(-turned), sn = std::sin(-turned);
    EXPECT_NEAR(c * dx + sn * dz, local[0], 1e-2f);
    EXPECT_NEAR(c * dz - sn * dx, local[1], 1e-2f);
    EXPECT_FLOAT_EQ(cam.eye[1], height);
}

TEST(ShipCamera, OtherModesLeaveTheEyeBehind) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    s.velocity[2] = 3.0f;
    b.g().battle.CameraMode = 0;
    const float z = b.camera().eye[2];
    b.Frames(10);
    EXPECT_GT(s.position[2], 20.0f);
    EXPECT_FLOAT_EQ(b.camera().eye[2], z);
}

TEST(ShellCamera, TheSavedViewTravelsWithTheShipAndComesBackAtTheEnd) {
    BattleGame b;
    zv::BattleShip& s = b.BuildHull(0, zvtest::kBridge, 3, 0, 0, 0);
    zv::BattleCamera& cam = b.camera();
    // The test switches the shell camera on by hand, so it must also store the view to return to;
    // EndShellCamera takes the view back from these fields.
    for (int k = 0; k < 3; ++k) cam.savedEye[k] = cam.eye[k];
    cam.savedYaw = cam.yaw;
    const float start[3] = {cam.eye[0], cam.eye[1], cam.eye[2]};
    b.g().battle.ShellCam = 1;
    // A far-off value that the ship's motion could not produce, so any write to the shown eye
    // while the shell camera runs is noticed.
    cam.eye[0] = 5000.0f;  // the shell's view
    b.Frames(60, {key::W});
    b.Frames(30, {key::W, key::A});
    EXPECT_FLOAT_EQ(cam.eye[0], 5000.0f);
    EXPECT_NE(cam.savedYaw, 0.0f);
    zv::EndShellCamera(b.g());
    EXPECT_EQ(b.g().battle.ShellCam, 0);
    EXPECT_EQ(cam.yaw, cam.savedYaw);
    // The saved yaw started at zero and took up the ship's turn, so after the hand-back the view
    // has the ship's heading.
    EXPECT_NEAR(cam.yaw, s.rotation[1], 1e-5f);
    const float dz = cam.eye[2] - start[2];
    EXPECT_GT(dz, 10.0f);  // the ship has sailed on and the view with it
    EXPECT_FLOAT_EQ(cam.eye[1], start[1]);
}

TEST(ShipCamera, WithTheMenuOpenOnlyTheViewAndListenerRun) {
    BattleGame b;
    b.g().battle.MenuOpen = 4;
    zv::BattleCamera& cam = b.camera();
    const float x = cam.eye[0];
    // With the menu closed, 100 pixels off the centre would turn the view by 10 degrees and W
    // would move the eye by 4.5. Both must be ignored, while the look-at point and the listener
    // are still refreshed.
    b.kit().SetMouse(500, 300);
    b.Keys({key::W});
    zv::UpdateCamera(b.g(), 0);
    EXPECT_FLOAT_EQ(cam.eye[0], x);
    EXPECT_EQ(cam.yaw, 0.0f);
    EXPECT_FLOAT_EQ(b.Listener().x, x);
    EXPECT_NEAR(cam.lookAt[0], x - 20.0f, 1e-4f);
}

}  // namespace
