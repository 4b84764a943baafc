// The kit's collision calls on loaded models: grids follow a copy only when set up or refreshed,
// and report the frame and material they hit.
#include <vector>

#include <gtest/gtest.h>

#include "kit/collision/shapes.h"
#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/model/model_docs.h"

namespace {

using kit::HitPolygon;
using kit::SegmentHit;
using kit::Vec3;
using zvtest::ExpectNear;
using zvtest::V;

constexpr float kHalfPi = 1.57079633f;

// A hull cube (side 20, material 1) with a small cube on top (material 0) and a hidden box beside.
std::string BoatDoc() {
    return zvtest::MqoDoc("Material 2 {\r\n\t\"deck\" col(1 1 1 1)\r\n\t\"hull\" col(0.5 0.5 0.5 1)\r\n}\r\n" +
                          zvtest::CubeObject("hull", {0, 0, 0}, 10.0f, "", 1) +
                          zvtest::CubeObject("bridge", {0, 13, 0}, 3.0f, "\tdepth 1\r\n", 0) +
                          zvtest::CubeObject("ghost", {40, 0, 0}, 5.0f, "\tvisible 0\r\n", 0));
}

class KitCollision : public zvtest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Start();
        dir_.Write("boat.mqo", BoatDoc());
        boat_ = kit_->LoadModel("boat.mqo");
        ASSERT_NE(boat_, kit::kInvalid);
    }
    // A shot along +z at height y and across position x, from far in front.
    SegmentHit ShootAlongZ(float x, float y) const { return kit_->CollideSegment(boat_, V(x, y, -200), V(x, y, 200)); }

    int boat_ = kit::kInvalid;
};

TEST_F(KitCollision, NothingBeforeSetupAndBadHandles) {
    EXPECT_FALSE(ShootAlongZ(0, 0).hit);
    std::vector<HitPolygon> out(3);
    EXPECT_EQ(kit_->CollideSphere(boat_, V(0, 0, 0), 50, out, 10), 0);
    EXPECT_TRUE(out.empty());
    kit_->RefreshCollision(boat_);  // no set-up yet: stays without a grid
    EXPECT_FALSE(ShootAlongZ(0, 0).hit);
    EXPECT_EQ(kit_->SetupCollision(kit::kInvalid, 4, 4, 4), -1);
    EXPECT_EQ(kit_->SetupCollision(boat_ + 100, 4, 4, 4), -1);
    EXPECT_FALSE(kit_->CollideSegment(boat_ + 100, V(0, 0, -200), V(0, 0, 200)).hit);
    EXPECT_EQ(kit_->CollideCapsule(-7, V(0, 0, 0), V(1, 1, 1), 50, out, 10), 0);
    kit_->RefreshCollision(-7);
}

TEST_F(KitCollision, HitsTheNearFaceWithItsFrameAndMaterial) {
    ASSERT_EQ(kit_->SetupCollision(boat_, 4, 4, 4), 0);
    SegmentHit hit = ShootAlongZ(2, 1);
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(2, 1, -10), 1e-3f);
    ExpectNear(hit.normal, V(0, 0, -1));
    EXPECT_EQ(hit.frame, kit_->FindFrame(boat_, "hull"));
    EXPECT_EQ(hit.material, 1);
    hit = ShootAlongZ(0, 14);  // over the hull, through the bridge
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(0, 14, -3), 1e-3f);
    EXPECT_EQ(hit.frame, kit_->FindFrame(boat_, "bridge"));
    EXPECT_EQ(hit.material, 0);
    EXPECT_FALSE(ShootAlongZ(40, 0).hit);  // the hidden frame is not there
    // A downward shot lands on the deck, facing up.
    hit = kit_->CollideSegment(boat_, V(7, 100, 7), V(7, -100, 7));
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(7, 10, 7), 1e-3f);
    ExpectNear(hit.normal, V(0, 1, 0));

    std::vector<HitPolygon> out;
    ASSERT_EQ(kit_->CollideSphere(boat_, V(0, 0, -14), 5.0f, out, 10), 2);  // the -z face's two triangles
    for (const HitPolygon& p : out) {
        ExpectNear(p.normal, V(0, 0, -1));
        EXPECT_NEAR(p.closest.z, -10.0f, 1e-3f);
    }
    EXPECT_EQ(kit_->CollideCapsule(boat_, V(-30, 20, 0), V(30, 20, 0), 3.9f, out, 10), 0);
    EXPECT_GT(kit_->CollideCapsule(boat_, V(-30, 20, 0), V(30, 20, 0), 4.1f, out, 10), 0);  // grazes the bridge
    EXPECT_EQ(out[0].frame, kit_->FindFrame(boat_, "bridge"));
}

TEST_F(KitCollision, TheGridFollowsTheCopyOnlyWhenRefreshed) {
    ASSERT_EQ(kit_->SetupCollision(boat_, 4, 2, 4), 0);
    kit_->SetModelPosition(boat_, V(100, 0, 0));
    EXPECT_TRUE(ShootAlongZ(0, 0).hit);  // still where it stood at set-up
    EXPECT_FALSE(ShootAlongZ(100, 0).hit);
    kit_->RefreshCollision(boat_);
    EXPECT_FALSE(ShootAlongZ(0, 0).hit);
    SegmentHit hit = ShootAlongZ(100, 0);
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(100, 0, -10), 1e-3f);

    // Turned a quarter about y and scaled by 3: the +x face now looks along -z, 30 from the centre.
    kit_->SetModelRotation(boat_, V(0, kHalfPi, 0));
    kit_->SetModelScale(boat_, V(3, 3, 3));
    kit_->RefreshCollision(boat_);
    hit = ShootAlongZ(110, 6);
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(110, 6, -30), 2e-3f);
    ExpectNear(hit.normal, V(0, 0, -1));
    const Vec3 expected = kit::TransformDirection(kit::RotationXYZ(V(0, kHalfPi, 0)), V(1, 0, 0));
    ExpectNear(expected, V(0, 0, -1));  // which face that is, by the kit's own turn

    // A frame hidden after set-up leaves the grid at the next refresh.
    const int bridge = kit_->FindFrame(boat_, "bridge");
    EXPECT_TRUE(ShootAlongZ(100, 40).hit);
    kit_->SetFrameVisible(boat_, bridge, false);
    kit_->RefreshCollision(boat_);
    EXPECT_FALSE(ShootAlongZ(100, 40).hit);
}

TEST_F(KitCollision, DeletingForgetsTheGrid) {
    ASSERT_EQ(kit_->SetupCollision(boat_, 4, 4, 4), 0);
    const int copy = kit_->DuplicateModel(boat_);
    ASSERT_NE(copy, kit::kInvalid);
    EXPECT_FALSE(kit_->CollideSegment(copy, V(0, 0, -200), V(0, 0, 200)).hit);  // copies set up their own
    kit_->DeleteModel(boat_);
    EXPECT_FALSE(ShootAlongZ(0, 0).hit);
    // A new model in the freed slot starts without a grid, and a refresh does not revive the old one.
    const int again = kit_->LoadModel("boat.mqo");
    ASSERT_EQ(again, boat_);
    kit_->RefreshCollision(again);
    EXPECT_FALSE(ShootAlongZ(0, 0).hit);
    ASSERT_EQ(kit_->SetupCollision(copy, 1, 1, 1), 0);
    EXPECT_TRUE(kit_->CollideSegment(copy, V(0, 0, -200), V(0, 0, 200)).hit);
}

}  // namespace
