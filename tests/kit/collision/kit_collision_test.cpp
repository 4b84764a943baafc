// The kit's collision calls on loaded models: grids follow a copy only when set up or refreshed,
// and report the frame and material they hit; copies set up alike share a grid and answer alike.
#include <functional>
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

// The answers of one copy to a fixed set of shots, spheres and capsules, for comparing two copies.
std::vector<float> Answers(const kit::Kit& kit, int model) {
    std::vector<float> out;
    std::vector<HitPolygon> polygons;
    for (float x = -30.0f; x <= 130.0f; x += 7.0f)
        for (float y : {-9.0f, 0.0f, 12.0f, 14.5f}) {
            const SegmentHit hit = kit.CollideSegment(model, V(x, y, -200), V(x, y, 200));
            out.insert(out.end(), {hit.hit ? 1.0f : 0.0f, hit.point.x, hit.point.y, hit.point.z,
                                   static_cast<float>(hit.frame), static_cast<float>(hit.material)});
        }
    for (const Vec3 c : {V(0, 0, -14), V(100, 0, -14), V(12, 12, 12)}) {
        out.push_back(static_cast<float>(kit.CollideSphere(model, c, 6.0f, polygons, 10)));
        for (const HitPolygon& p : polygons) out.insert(out.end(), {p.closest.x, p.closest.y, p.closest.z});
        out.push_back(static_cast<float>(kit.CollideCapsule(model, c, c + V(40, 0, 0), 4.5f, polygons, 10)));
        for (const HitPolygon& p : polygons) out.insert(out.end(), {p.closest.x, p.closest.y, p.closest.z});
    }
    return out;
}

// Copies of one model set up standing alike share one grid and answer as copies with grids of their
// own do; a copy that stands otherwise (moved, scaled, a frame hidden, other divisions) gets its own,
// and refreshing or deleting one copy never changes what the others answer.
TEST_F(KitCollision, CopiesSetUpAlikeShareOneGridAndAnswerAsTheirOwnWould) {
    const int a = kit_->DuplicateModel(boat_), b = kit_->DuplicateModel(boat_), alone = kit_->DuplicateModel(boat_);
    kit_->ShareCollisionGrids(false);
    ASSERT_EQ(kit_->SetupCollision(alone, 4, 4, 4), 0);
    kit_->ShareCollisionGrids(true);
    const long long before = kit_->CollisionGridsBuilt();
    ASSERT_EQ(kit_->SetupCollision(a, 4, 4, 4), 0);
    ASSERT_EQ(kit_->SetupCollision(b, 4, 4, 4), 0);
    EXPECT_EQ(kit_->CollisionGridsBuilt() - before, 1) << "b shares a's grid";
    const std::vector<float> own = Answers(*kit_, alone);
    EXPECT_EQ(Answers(*kit_, a), own);
    EXPECT_EQ(Answers(*kit_, b), own);

    struct Case {
        const char* what;
        std::function<void(int)> change;
        int divisions;
    } cases[] = {
        {"moved", [&](int m) { kit_->SetModelPosition(m, V(100, 0, 0)); }, 4},
        {"scaled", [&](int m) { kit_->SetModelScale(m, V(2, 2, 2)); }, 4},
        {"a frame hidden", [&](int m) { kit_->SetFrameVisible(m, kit_->FindFrame(m, "bridge"), false); }, 4},
        {"other divisions", [&](int) {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int other = kit_->DuplicateModel(boat_);
        c.change(other);
        const long long built = kit_->CollisionGridsBuilt();
        ASSERT_EQ(kit_->SetupCollision(other, c.divisions, c.divisions, c.divisions), 0);
        EXPECT_EQ(kit_->CollisionGridsBuilt() - built, 1) << "a grid of its own";
        kit_->ShareCollisionGrids(false);
        const int check = kit_->DuplicateModel(other);
        ASSERT_EQ(kit_->SetupCollision(check, c.divisions, c.divisions, c.divisions), 0);
        kit_->ShareCollisionGrids(true);
        EXPECT_EQ(Answers(*kit_, other), Answers(*kit_, check));
        kit_->DeleteModel(check);
        kit_->DeleteModel(other);
    }

    // b moves and is refreshed: it answers where it stands now, a still where both stood.
    kit_->SetModelPosition(b, V(100, 0, 0));
    kit_->RefreshCollision(b);
    EXPECT_FALSE(kit_->CollideSegment(b, V(0, 0, -200), V(0, 0, 200)).hit);
    EXPECT_TRUE(kit_->CollideSegment(b, V(100, 0, -200), V(100, 0, 200)).hit);
    EXPECT_EQ(Answers(*kit_, a), own);
    // A new copy set up where a stands shares a's grid; deleting a leaves it answering.
    const int c = kit_->DuplicateModel(boat_);
    const long long built = kit_->CollisionGridsBuilt();
    ASSERT_EQ(kit_->SetupCollision(c, 4, 4, 4), 0);
    EXPECT_EQ(kit_->CollisionGridsBuilt(), built);
    kit_->DeleteModel(a);
    EXPECT_EQ(Answers(*kit_, c), own);
    // b, refreshed back where it started, has its own grid again and answers as the others.
    kit_->SetModelPosition(b, V(0, 0, 0));
    kit_->RefreshCollision(b);
    EXPECT_EQ(Answers(*kit_, b), own);
    EXPECT_EQ(Answers(*kit_, c), own);
}

}  // namespace
