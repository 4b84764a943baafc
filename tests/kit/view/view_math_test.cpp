// The kit's 3D view worked headless: world/screen conversions, the view box test and billboards.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/view3d.h"
#include "kit/kit_fixture.h"

namespace zvtest {
namespace {

using kit::Vec3;
// Checks the kit's camera maths against points whose place can be worked out by hand, while the
// headless backend records the view, the render state and the quads it is given. Tests set a
// camera, then convert points between the world and a screen of 800 by 600 pixels, where y grows
// downwards and z is the depth, 0 at the near plane and 1 at the far one. The same camera serves
// the box test and the billboards, whose recorded corners are projected again to see how the image
// stands.
constexpr float kPi = 3.14159265358979f;

class ViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Start();
    }
};

TEST_F(ViewTest, TargetIsTheScreenCentre) {
    // The cameras look straight along +z, down at a slant, and back towards -z, so the result does
    // not hang on one direction.
    for (auto [eye, target] : {std::pair{Vec3{0, 0, -100}, Vec3{0, 0, 0}},
                               {Vec3{300, 500, -200}, Vec3{40, 0, 90}},
                               {Vec3{-50, 20, 800}, Vec3{10, 5, -30}}}) {
        kit_->SetCamera(eye, target);
        const Vec3 s = kit_->WorldToScreen(target);
        EXPECT_NEAR(s.x, 400.0f, 1e-3f);
        EXPECT_NEAR(s.y, 300.0f, 1e-3f);
        EXPECT_GT(s.z, 0.0f);
        EXPECT_LT(s.z, 1.0f);
    }
}

TEST_F(ViewTest, NearAndFarPlanesGiveDepthZeroAndOne) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    kit_->SetCameraNearFar(10.0f, 500.0f);
    // The eye is at z = -100, so a near distance of 10 puts that plane at z = -90 and a far
    // distance of 500 puts the other at z = 400.
    EXPECT_NEAR(kit_->WorldToScreen({0, 0, -90}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(kit_->WorldToScreen({0, 0, 400}).z, 1.0f, 1e-5f);
    // Off the axis too: depth goes by the distance along the view, not from the eye.
    EXPECT_NEAR(kit_->WorldToScreen({30, -20, -90}).z, 0.0f, 1e-5f);
    // This point is 5 units in front of the eye, short of the near plane at 10. Depth is not
    // clamped to the range from 0 to 1, so a caller can tell on which side a point falls out.
    EXPECT_LT(kit_->WorldToScreen({0, 0, -95}).z, 0.0f) << "between the eye and the near plane";
    EXPECT_GT(kit_->WorldToScreen({0, 0, 450}).z, 1.0f) << "beyond the far plane";
}

TEST_F(ViewTest, BadNearFarIsIgnored) {
    kit_->SetCameraNearFar(10.0f, 500.0f);
    // A bad pair is refused as a whole: a negative near, a near beyond the far, or a NaN. The far
    // value of 100 is fine in itself but must not be taken on its own, so 10 and 500 stay.
    kit_->SetCameraNearFar(-1.0f, 100.0f);
    kit_->SetCameraNearFar(50.0f, 20.0f);
    kit_->SetCameraNearFar(NAN, 100.0f);
    EXPECT_EQ(Backend().lastView.nearPlane, 10.0f);
    EXPECT_EQ(Backend().lastView.farPlane, 500.0f);
}

TEST_F(ViewTest, PointBehindTheEyeHasNegativeDepth) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    // The last point is the eye itself, where the distance along the view is 0 and a plain
    // perspective divide would divide by zero. It counts as behind, and x and y must still be
    // finite numbers.
    for (Vec3 p : {Vec3{0, 0, -150}, Vec3{40, 10, -101}, Vec3{0, 0, -100}}) {
        const Vec3 s = kit_->WorldToScreen(p);
        EXPECT_LT(s.z, 0.0f);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    }
}

TEST_F(ViewTest, ScreenToWorldUndoesWorldToScreen) {
    kit_->SetCamera({120, 300, -400}, {0, 0, 100});
    kit_->SetCameraNearFar(5.0f, 5000.0f);
    for (Vec3 p : {Vec3{0, 0, 100}, Vec3{-200, 10, 300}, Vec3{150, -40, -200}, Vec3{0, 0, 0},
                   Vec3{900, 0, 2500}, Vec3{-30, 250, -300}}) {
        const Vec3 s = kit_->WorldToScreen(p);
        // Confirms that the point lies between the near and far planes before the way back is
        // tried.
        ASSERT_GT(s.z, 0.0f);
        ASSERT_LT(s.z, 1.0f);
        const Vec3 back = kit_->ScreenToWorld(s);
        // The allowed error grows with the distance from the eye, to about 0.1 at 1000 units.
        // Perspective depth changes very little far away, so a small rounding error in z there
        // means a larger one in the world.
        const float tolerance = 1e-4f * (1.0f + kit::Length(p - kit_->CameraEye()));
        EXPECT_NEAR(back.x, p.x, tolerance);
        EXPECT_NEAR(back.y, p.y, tolerance);
        EXPECT_NEAR(back.z, p.z, tolerance);
    }
}

TEST_F(ViewTest, ScreenDepthZeroAndOneAreTheNearAndFarPlanes) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    kit_->SetCameraNearFar(10.0f, 1000.0f);
    const Vec3 nearCentre = kit_->ScreenToWorld({400, 300, 0});
    const Vec3 farCentre = kit_->ScreenToWorld({400, 300, 1});
    // The planes lie at -100 + 10 = -90 and -100 + 1000 = 900.
    EXPECT_NEAR(nearCentre.z, -90.0f, 1e-3f);
    EXPECT_NEAR(farCentre.z, 900.0f, 1e-2f);
    // The screen's top-left corner on the far plane: up and to the left, at the 60 degree view's edge.
    const Vec3 corner = kit_->ScreenToWorld({0, 0, 1});
    // Half of the 60 degree vertical angle is pi / 6, so half the view's height at distance 1000
    // is about 577.4. The width follows from the screen's shape: 577.4 * 800 / 600 is about 769.8.
    const float halfH = 1000.0f * std::tan(kPi / 6.0f);
    EXPECT_NEAR(corner.y, halfH, 0.05f);
    EXPECT_NEAR(corner.x, -halfH * 800.0f / 600.0f, 0.05f);
}

TEST_F(ViewTest, WorldIsLeftHanded) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    const Vec3 right = kit_->WorldToScreen({20, 0, 0});
    const Vec3 up = kit_->WorldToScreen({0, 20, 0});
    const Vec3 ahead = kit_->WorldToScreen({0, 0, 20});
    EXPECT_GT(right.x, 400.0f);
    EXPECT_NEAR(right.y, 300.0f, 1e-3f);
    // Up in the world means a smaller y on the screen, because screen y counts downwards from the
    // top.
    EXPECT_LT(up.y, 300.0f);
    EXPECT_NEAR(up.x, 400.0f, 1e-3f);
    EXPECT_GT(ahead.z, kit_->WorldToScreen({0, 0, 0}).z) << "+z goes away from a camera looking along +z";
}

TEST_F(ViewTest, SettersReachTheBackend) {
    kit_->SetCamera({1, 2, 3}, {4, 5, 6});
    // Nothing is drawn between the setter and this check, so a new camera has to reach the backend
    // at once.
    EXPECT_EQ(Backend().lastView.eye.y, 2.0f);
    EXPECT_EQ(Backend().lastView.target.z, 6.0f);
    EXPECT_EQ(kit_->CameraEye().x, 1.0f);
    EXPECT_EQ(kit_->CameraTarget().x, 4.0f);
    kit_->SetFog(true);
    kit_->SetFogRange(100, 900);
    // Colour parts outside 0 to 255 are cut to that range: 300 becomes 255 and -5 becomes 0.
    kit_->SetFogColour(10, 300, -5);
    kit_->SetLighting(false);
    kit_->SetDefaultLight(false);
    kit_->SetDepthTest(false);
    kit_->SetDepthWrite(false);
    kit_->SetBackCulling(false);
    const kit::RenderState3D& s = Backend().lastState3D;
    EXPECT_TRUE(s.fog);
    EXPECT_EQ(s.fogStart, 100.0f);
    EXPECT_EQ(s.fogEnd, 900.0f);
    EXPECT_EQ(s.fogColour, kit::Rgb(10, 255, 0));
    // One check for five switches: if a single one were still on, the whole expression would be
    // true and the test would fail.
    EXPECT_FALSE(s.lighting || s.defaultLight || s.depthTest || s.depthWrite || s.backCulling);
}

// One row of the box test, with min and max as opposite corners. The name also becomes part of the
// test's name, where GoogleTest accepts letters, digits and underscores, so it must have no
// spaces.
struct BoxCase {
    const char* name;
    Vec3 min, max;
    bool outside;
};

class BoxOutsideTest : public ViewTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxOutsideTest, MatchesWhereTheBoxLies) {
    const BoxCase& c = GetParam();
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    kit_->SetCameraNearFar(1.0f, 1000.0f);
    EXPECT_EQ(kit_->BoxOutsideView(c.min, c.max), c.outside) << c.name;
    // The answer must not depend on which corner comes first, so a caller need not sort them.
    EXPECT_EQ(kit_->BoxOutsideView(c.max, c.min), c.outside) << c.name << " (corners swapped)";
}

// With the eye at z = -100 the far plane is at z = 900, and at z = 10 the view reaches about 85 to
// each side and 64 up, which leaves FarLeft and Above well outside. LargerThanTheView has all
// eight corners out of view and still counts as visible, so testing corners one by one would not
// do. CrossesTheEye has corners both behind and ahead of the eye.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxOutsideTest,
    ::testing::Values(BoxCase{"Inside", {-5, -5, -5}, {5, 5, 5}, false},
                      BoxCase{"StraddlesTheLeftEdge", {-200, -5, 0}, {-10, 5, 10}, false},
                      BoxCase{"LargerThanTheView", {-5000, -5000, -50}, {5000, 5000, 50}, false},
                      BoxCase{"CrossesTheEye", {-1, -1, -150}, {1, 1, -50}, false},
                      BoxCase{"Behind", {-5, -5, -300}, {5, 5, -200}, true},
                      BoxCase{"BeyondFar", {-5, -5, 950}, {5, 5, 1000}, true},
                      BoxCase{"FarLeft", {-900, -5, 0}, {-800, 5, 10}, true},
                      BoxCase{"Above", {-5, 300, 0}, {5, 400, 10}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts the kit through ViewTest first, then turns on draw recording and makes the image. Its 40
// by 20 size sets the 2 to 1 shape from which the tests derive a billboard's height.
class BillboardTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Backend().recordDraws = true;
        image_ = kit_->MakeImage(40, 20, true);
        ASSERT_NE(image_, kit::kInvalid);
    }
    // Expects exactly one logged quad, so a test that draws repeatedly has to clear the log before
    // each draw. The result refers into the log and must not be used after the log is cleared.
    const kit::HeadlessBackend::Quad3DOp& Only() {
        EXPECT_EQ(Backend().quad3DLog.size(), 1u);
        return Backend().quad3DLog.back();
    }
    int image_ = kit::kInvalid;
};

TEST_F(BillboardTest, FacesTheCameraWithTheImageUpright) {
    for (auto [eye, target] : {std::pair{Vec3{0, 0, -100}, Vec3{0, 0, 0}},
                               {Vec3{200, 150, -50}, Vec3{0, 0, 40}},
                               {Vec3{-80, 40, 300}, Vec3{0, 10, 0}}}) {
        Backend().quad3DLog.clear();
        kit_->SetCamera(eye, target);
        kit_->DrawBillboard(target, 0.5f, 0.5f, 30.0f, 0.0f, image_, true);
        const auto& q = Only();
        EXPECT_EQ(q.image, image_);
        EXPECT_EQ(q.srcW, 40);
        EXPECT_EQ(q.srcH, 20);
        EXPECT_TRUE(q.transparent);
        Vec3 s[4];
        for (int i = 0; i < 4; ++i) s[i] = kit_->WorldToScreen(q.corners[i]);
        // All four at one depth: the quad faces the camera.
        const Vec3 forward = kit::Length(target - eye) > 0 ? (target - eye) * (1.0f / kit::Length(target - eye)) : Vec3{};
        for (int i = 1; i < 4; ++i) EXPECT_NEAR(kit::Dot(q.corners[i] - q.corners[0], forward), 0.0f, 1e-3f);
        // Top-left, top-right, bottom-right, bottom-left as seen.
        EXPECT_LT(s[0].x, s[1].x);
        // Equal y along the top edge and equal x down the right edge mean that the image is not
        // tilted on the screen, even from a slanted camera.
        EXPECT_NEAR(s[0].y, s[1].y, 1e-2f);
        EXPECT_LT(s[1].y, s[2].y);
        EXPECT_NEAR(s[1].x, s[2].x, 1e-2f);
        EXPECT_GT(s[2].x, s[3].x);
        // 30 units wide, 15 high (the image is 40 x 20), centred on the target.
        EXPECT_NEAR(kit::Length(q.corners[1] - q.corners[0]), 30.0f, 1e-3f);
        EXPECT_NEAR(kit::Length(q.corners[3] - q.corners[0]), 15.0f, 1e-3f);
        // Corners 0 and 2 are opposite each other, so their midpoint is the centre, which the
        // anchor of 0.5, 0.5 puts on the target.
        const Vec3 centre = (q.corners[0] + q.corners[2]) * 0.5f;
        EXPECT_NEAR(kit::Length(centre - target), 0.0f, 1e-3f);
    }
}

TEST_F(BillboardTest, AnchorPointSitsAtThePosition) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    const Vec3 pos{5, 6, 7};
    // Anchored at the middle of the bottom edge: the image stands on the position.
    kit_->DrawBillboard(pos, 0.5f, 1.0f, 20.0f, 0.0f, image_, false);
    const auto& q = Only();
    const Vec3 bottomMiddle = (q.corners[2] + q.corners[3]) * 0.5f;
    EXPECT_NEAR(kit::Length(bottomMiddle - pos), 0.0f, 1e-4f);
    // A width of 20 gives a height of 20 * 20 / 40 = 10, and anchor y runs from 0 at the top to 1
    // at the bottom, so the whole image rises above the position.
    EXPECT_NEAR(q.corners[0].y, pos.y + 10.0f, 1e-4f);
    EXPECT_FALSE(q.transparent);
}

TEST_F(BillboardTest, AngleTurnsClockwiseAboutTheAnchor) {
    kit_->SetCamera({0, 0, -100}, {0, 0, 0});
    // The image is 20 wide and 10 high. Unturned, corner 1 would be at (20, 0) and corner 3 at (0,
    // -10). A clockwise quarter turn takes (x, y) to (y, -x), which gives (0, -20) and (-10, 0).
    kit_->DrawBillboard({0, 0, 0}, 0.0f, 0.0f, 20.0f, kPi / 2.0f, image_, true);
    const auto& q = Only();
    // Anchored at the top-left corner; a quarter turn clockwise sends the top edge straight down.
    EXPECT_NEAR(kit::Length(q.corners[0]), 0.0f, 1e-4f);
    EXPECT_NEAR(q.corners[1].x, 0.0f, 1e-4f);
    EXPECT_NEAR(q.corners[1].y, -20.0f, 1e-4f);
    EXPECT_NEAR(q.corners[3].x, -10.0f, 1e-4f);
}

TEST_F(BillboardTest, BadImageOrNumbersDrawNothing) {
    // Tries the invalid handle, then a number that belongs to no image, then a good image with a
    // NaN size.
    kit_->DrawBillboard({0, 0, 0}, 0.5f, 0.5f, 10.0f, 0.0f, kit::kInvalid, true);
    kit_->DrawBillboard({0, 0, 0}, 0.5f, 0.5f, 10.0f, 0.0f, 9999, true);
    kit_->DrawBillboard({0, 0, 0}, 0.5f, 0.5f, NAN, 0.0f, image_, true);
    EXPECT_TRUE(Backend().quad3DLog.empty());
    // The counter is checked beside the log, so a quad that was counted without being logged would
    // show up too.
    EXPECT_EQ(Backend().quads3D, 0);
}

}  // namespace
}  // namespace zvtest
