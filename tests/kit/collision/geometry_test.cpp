// Distances and hits between points, segments and single triangles.
#include <cmath>

#include <gtest/gtest.h>

#include "kit/collision.h"
#include "kit/collision/shapes.h"

namespace {

using kit::Vec3;
using zvtest::ExpectNear;
using zvtest::V;

TEST(CollisionGeometry, SegmentPointDistanceTable) {
    struct Case {
        Vec3 a, b, p;
        float want;
    };
    const Case cases[] = {
        {V(0, 0, 0), V(10, 0, 0), V(0, 0, 0), 0.0f},     // on the start
        {V(0, 0, 0), V(10, 0, 0), V(10, 0, 0), 0.0f},    // on the end
        {V(0, 0, 0), V(10, 0, 0), V(5, 3, 0), 3.0f},     // beside the middle
        {V(0, 0, 0), V(10, 0, 0), V(-3, 4, 0), 5.0f},    // before the start: to the start point
        {V(0, 0, 0), V(10, 0, 0), V(13, 0, 4), 5.0f},    // past the end: to the end point
        {V(10, 0, 0), V(0, 0, 0), V(13, 0, 4), 5.0f},    // the same, segment reversed
        {V(1, 1, 1), V(1, 1, 1), V(1, 1, 4), 3.0f},      // a segment that is a point
        {V(0, 0, 0), V(0, 0, 30), V(4, 0, 12), 4.0f},    // a longer one along z
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(kit::SegmentPointDistance(c.a, c.b, c.p), c.want, 1e-5f)
            << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    EXPECT_FLOAT_EQ(kit::VectorLength(V(3, 4, 12)), 13.0f);
}

TEST(CollisionGeometry, FaceNormalFollowsTheWinding) {
    // Clockwise as seen from a camera looking along +z: the front faces that camera (-z).
    ExpectNear(kit::FaceNormal(V(0, 0, 0), V(0, 1, 0), V(1, 0, 0)), V(0, 0, -1));
    ExpectNear(kit::FaceNormal(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)), V(0, 0, 1));
    ExpectNear(kit::FaceNormal(V(0, 0, 0), V(0, 0, 5), V(5, 0, 0)), V(0, 1, 0));  // a floor, facing up
    ExpectNear(kit::FaceNormal(V(0, 0, 0), V(1, 1, 1), V(2, 2, 2)), V(0, 0, 0));  // no area
    // Every face of the test box looks out of it.
    std::vector<kit::CollisionTriangle> box;
    zvtest::AddBox(box, V(0, 0, 0), V(1, 2, 3));
    ASSERT_EQ(box.size(), 12u);
    for (const auto& t : box) ExpectNear(kit::FaceNormal(t.v[0], t.v[1], t.v[2]), zvtest::kBoxNormals[t.frame]);
}

TEST(CollisionGeometry, ClosestPointOnTriangleRegions) {
    const Vec3 a = V(0, 0, 0), b = V(0, 0, 4), c = V(4, 0, 0);
    struct Case {
        Vec3 p, want;
    };
    const Case cases[] = {
        {V(1, 5, 1), V(1, 0, 1)},      // over the face
        {V(1, -2, 1), V(1, 0, 1)},     // under it
        {V(-1, 1, -1), V(0, 0, 0)},    // beyond corner a
        {V(-1, 0, 6), V(0, 0, 4)},     // beyond corner b
        {V(6, 3, -1), V(4, 0, 0)},     // beyond corner c
        {V(-2, 1, 2), V(0, 0, 2)},     // beside edge a-b
        {V(2, 1, -3), V(2, 0, 0)},     // beside edge a-c
        {V(3, 7, 3), V(2, 0, 2)},      // beside edge b-c
    };
    for (const Case& k : cases) ExpectNear(kit::ClosestPointOnTriangle(k.p, a, b, c), k.want);
    // Triangles without area: a line and a point.
    ExpectNear(kit::ClosestPointOnTriangle(V(1, 3, 0), V(0, 0, 0), V(2, 0, 0), V(4, 0, 0)), V(1, 0, 0));
    ExpectNear(kit::ClosestPointOnTriangle(V(9, 0, 0), V(0, 0, 0), V(2, 0, 0), V(4, 0, 0)), V(4, 0, 0));
    ExpectNear(kit::ClosestPointOnTriangle(V(1, 1, 1), V(5, 5, 5), V(5, 5, 5), V(5, 5, 5)), V(5, 5, 5));
}

TEST(CollisionGeometry, SegmentTriangleFromBothSidesAndEdges) {
    const Vec3 a = V(0, 0, 0), b = V(0, 0, 4), c = V(4, 0, 0);
    float t = -1.0f;
    ASSERT_TRUE(kit::SegmentTriangle(V(1, 4, 1), V(1, -4, 1), a, b, c, t));
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    ASSERT_TRUE(kit::SegmentTriangle(V(1, -1, 1), V(1, 3, 1), a, b, c, t));  // from behind
    EXPECT_NEAR(t, 0.25f, 1e-6f);
    ASSERT_TRUE(kit::SegmentTriangle(V(2, 1, 2), V(2, -1, 2), a, b, c, t));  // on the edge b-c
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    ASSERT_TRUE(kit::SegmentTriangle(V(1, 0, 1), V(1, -1, 1), a, b, c, t));  // starts on the face
    EXPECT_NEAR(t, 0.0f, 1e-6f);
    EXPECT_FALSE(kit::SegmentTriangle(V(1, 4, 1), V(1, 0.5f, 1), a, b, c, t));   // stops short
    EXPECT_FALSE(kit::SegmentTriangle(V(3, 1, 3), V(3, -1, 3), a, b, c, t));     // passes outside
    EXPECT_FALSE(kit::SegmentTriangle(V(-1, 0, 1), V(5, 0, 1), a, b, c, t));     // in the plane
    EXPECT_FALSE(kit::SegmentTriangle(V(1, 1, 1), V(1, 1, 1), a, b, c, t));      // no length
    EXPECT_FALSE(kit::SegmentTriangle(V(1, 1, 1), V(1, -1, 1), V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), t));  // no area
}

TEST(CollisionGeometry, SegmentTriangleDistanceCases) {
    const Vec3 a = V(0, 0, 0), b = V(0, 0, 4), c = V(4, 0, 0);
    Vec3 s, q;
    // Parallel above the face.
    EXPECT_NEAR(kit::SegmentTriangleDistance(V(0.5f, 2, 1), V(1.5f, 2, 1), a, b, c, s, q), 2.0f, 1e-5f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(s.y, 2.0f, 1e-6f);
    // Crossing the face: zero, and both points are where it crosses.
    EXPECT_FLOAT_EQ(kit::SegmentTriangleDistance(V(1, 1, 1), V(1, -3, 1), a, b, c, s, q), 0.0f);
    ExpectNear(q, V(1, 0, 1));
    ExpectNear(s, V(1, 0, 1));
    // Upright beside the edge a-c, one unit off it.
    EXPECT_NEAR(kit::SegmentTriangleDistance(V(2, 3, -1), V(2, -3, -1), a, b, c, s, q), 1.0f, 1e-5f);
    ExpectNear(q, V(2, 0, 0));
    ExpectNear(s, V(2, 0, -1));
    // An end point nearest the face.
    EXPECT_NEAR(kit::SegmentTriangleDistance(V(1, 0.5f, 1), V(1, 9, 1), a, b, c, s, q), 0.5f, 1e-5f);
    ExpectNear(q, V(1, 0, 1));
}

TEST(CollisionGeometry, SphereAndCapsuleAgainstOneTriangle) {
    const Vec3 a = V(0, 0, 0), b = V(0, 0, 4), c = V(4, 0, 0);
    Vec3 q;
    EXPECT_TRUE(kit::TriangleSphere(a, b, c, V(1, 2, 1), 2.0f, q));  // touching counts
    ExpectNear(q, V(1, 0, 1));
    EXPECT_FALSE(kit::TriangleSphere(a, b, c, V(1, 2, 1), 1.99f, q));
    EXPECT_TRUE(kit::TriangleSphere(a, b, c, V(1, 0, 1), 0.0f, q));  // a point on the face
    EXPECT_TRUE(kit::TriangleCapsule(a, b, c, V(-5, 1, 1), V(5, 1, 1), 1.0f, q));
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_FALSE(kit::TriangleCapsule(a, b, c, V(-5, 1, 1), V(5, 1, 1), 0.9f, q));
    EXPECT_TRUE(kit::TriangleCapsule(a, b, c, V(1, 5, 1), V(1, -5, 1), 0.0f, q));  // the axis crosses the face
    ExpectNear(q, V(1, 0, 1));
}

}  // namespace
