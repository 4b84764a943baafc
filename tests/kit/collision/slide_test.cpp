// Sliding a sphere among walls, floors and ceilings: what ships and the walking camera rely on.
#include <vector>

#include <gtest/gtest.h>

#include "kit/collision.h"
#include "kit/collision/shapes.h"

namespace {

using kit::CollisionTriangle;
using kit::HitPolygon;
using kit::SlideResult;
using kit::SlideRules;
using kit::Vec3;
using zvtest::ExpectNear;
using zvtest::V;

constexpr float kTol = 2e-3f;

// A square wall of side `size` centred on p, facing along the level unit normal n.
void AddWall(std::vector<CollisionTriangle>& out, Vec3 p, Vec3 n, float size) {
    const Vec3 up = V(0, size, 0);
    const Vec3 side = kit::Cross(n, V(0, 1, 0)) * size;
    const Vec3 base = p - up * 0.5f - side * 0.5f;
    zvtest::AddQuad(out, base, base + up, base + up + side, base + side, 0);
}

// A square floor (faces up) or ceiling (faces down) of side `size` centred on p.
void AddFlat(std::vector<CollisionTriangle>& out, Vec3 p, float size, bool up) {
    const float h = size * 0.5f;
    const Vec3 a = p + V(-h, 0, -h), b = p + V(-h, 0, h), c = p + V(h, 0, h), d = p + V(h, 0, -h);
    if (up) {
        zvtest::AddQuad(out, a, b, c, d, 1);
    } else {
        zvtest::AddQuad(out, a, d, c, b, 2);
    }
}

// The way the game slides: gather the polygons around the path from a grid, then slide.
SlideResult Slide(const std::vector<CollisionTriangle>& tris, Vec3 from, Vec3 to, float r, SlideRules rules = {}) {
    kit::CollisionGrid grid;
    grid.Build(tris, 8, 8, 8);
    std::vector<HitPolygon> near;
    grid.Capsule(from, to, r, near, 64);
    return kit::SlideSphere(from, to, r, near, rules);
}

TEST(SlideSphere, DiagonallyIntoAWallKeepsTheAlongPart) {
    struct Case {
        Vec3 wallAt, normal, from, to;
    };
    const float s = 0.70710678f;
    const Case cases[] = {
        {V(10, 0, 0), V(-1, 0, 0), V(0, 0, 0), V(12, 0, 5)},
        {V(0, 3, 10), V(0, 0, -1), V(1, 3, 0), V(-6, 2, 13)},
        {V(5, 0, 5), V(-s, 0, -s), V(0, 0, 0), V(9, 1, 4)},      // a wall at 45 degrees
        {V(-8, 0, 2), V(1, 0, 0), V(0, 0, 0), V(-9, 0, -4)},      // from the other side
    };
    const float r = 2.0f;
    for (const Case& c : cases) {
        std::vector<CollisionTriangle> tris;
        AddWall(tris, c.wallAt, c.normal, 60);
        const SlideResult got = Slide(tris, c.from, c.to, r, SlideRules{.floors = false});
        // Stops r in front of the wall; only the part across the wall is taken away.
        const float past = kit::Dot(c.to - c.wallAt, c.normal) - r;
        ASSERT_LT(past, 0.0f);
        ExpectNear(got.position, c.to - c.normal * past, kTol);
        EXPECT_TRUE(got.wall);
        EXPECT_FALSE(got.floor);
    }
}

TEST(SlideSphere, IntoACornerStopsInTheCorner) {
    std::vector<CollisionTriangle> tris;
    AddWall(tris, V(10, 0, 0), V(-1, 0, 0), 200);
    AddWall(tris, V(0, 0, 10), V(0, 0, -1), 200);
    for (const Vec3 to : {V(20, 0, 20), V(30, 0, 12), V(9.5f, 0, 40)}) {
        const SlideResult got = Slide(tris, V(0, 0, 0), to, 2.0f);
        ExpectNear(got.position, V(8, 0, 8), kTol);
    }
    // Short of the corner along one wall: slides along it.
    ExpectNear(Slide(tris, V(0, 0, 0), V(9, 0, 3), 2.0f).position, V(8, 0, 3), kTol);
}

TEST(SlideSphere, FloorsHoldTheWalkerUpAndShipsIgnoreThem) {
    std::vector<CollisionTriangle> tris;
    AddFlat(tris, V(0, 0, 0), 100, true);
    const SlideResult walk = Slide(tris, V(0, 2, 0), V(3, -1, 1), 2.0f);
    ExpectNear(walk.position, V(3, 2, 1), kTol);  // pushed straight up: the step along the floor is kept
    EXPECT_TRUE(walk.floor);
    EXPECT_FALSE(walk.wall);
    const SlideResult sail = Slide(tris, V(0, 2, 0), V(3, -1, 1), 2.0f, SlideRules{.floors = false});
    ExpectNear(sail.position, V(3, -1, 1), kTol);
    EXPECT_FALSE(sail.floor);
}

TEST(SlideSphere, SinkingBesideASeamComesStraightUp) {
    // Two floor triangles meeting along x = z; the step ends under the one on the x > z side, close
    // enough to the seam that the other's edge reaches it from below. In either order, straight up.
    std::vector<CollisionTriangle> tris;
    AddFlat(tris, V(0, 0, 0), 100, true);
    for (bool reversed : {false, true}) {
        std::vector<HitPolygon> polys;
        for (const auto& t : tris) {
            HitPolygon p;
            for (int i = 0; i < 3; ++i) p.corner[i] = t.v[i];
            p.normal = V(0, 1, 0);
            polys.push_back(p);
        }
        if (reversed) std::swap(polys[0], polys[1]);
        const SlideResult got = kit::SlideSphere(V(0, 2, 0), V(3, -1, 1), 2.0f, polys);
        ExpectNear(got.position, V(3, 2, 1), kTol);
        EXPECT_FALSE(got.wall);
    }
}

TEST(SlideSphere, AWalkerStandsOnASlopeWithoutCreeping) {
    // A slope rising along +x: normal (-0.5, 0.87, 0), a floor by the default threshold.
    std::vector<CollisionTriangle> tris;
    zvtest::AddQuad(tris, V(-40, -23.094f, -40), V(-40, -23.094f, 40), V(40, 23.094f, 40), V(40, 23.094f, -40), 1);
    const Vec3 n = kit::FaceNormal(tris[0].v[0], tris[0].v[1], tris[0].v[2]);
    ASSERT_GT(n.y, 0.6f);
    const SlideResult got = Slide(tris, V(0, 3, 0), V(0, 1.5f, 0), 2.0f);  // gravity pulls it down
    EXPECT_NEAR(got.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(got.position.z, 0.0f, 1e-5f);
    EXPECT_NEAR(kit::Dot(got.position, n), 2.0f, kTol);  // resting on it
    EXPECT_TRUE(got.floor);
}

TEST(SlideSphere, CeilingsPushDownAndSteepFacesAreWalls) {
    std::vector<CollisionTriangle> tris;
    AddFlat(tris, V(0, 5, 0), 100, false);
    const SlideResult got = Slide(tris, V(0, 2, 0), V(1, 4, 0), 2.0f);
    ExpectNear(got.position, V(1, 3, 0), kTol);
    EXPECT_TRUE(got.ceiling);
    // A steep face (normal y 0.5) leaning over a ship: it pushes the ship sideways, never up or down.
    tris.clear();
    zvtest::AddQuad(tris, V(10, -30, -40), V(10, -30, 40), V(-7.32f, 0, 40), V(-7.32f, 0, -40), 0);
    const Vec3 n = kit::FaceNormal(tris[0].v[0], tris[0].v[1], tris[0].v[2]);
    ASSERT_NEAR(std::abs(n.y), 0.5f, 1e-3f);
    const SlideResult ship = Slide(tris, V(-20, -5, 0), V(0, -5, 6), 3.0f, SlideRules{.floors = false});
    EXPECT_FLOAT_EQ(ship.position.y, -5.0f);
    EXPECT_FLOAT_EQ(ship.position.z, 6.0f);
    EXPECT_TRUE(ship.wall);
    EXPECT_NEAR(kit::Dot(ship.position - tris[0].v[0], n), 3.0f, kTol);  // r in front of it
}

TEST(SlideSphere, WalkingAlongTheFloorIntoAWall) {
    std::vector<CollisionTriangle> tris;
    AddFlat(tris, V(0, 0, 0), 100, true);
    AddWall(tris, V(10, 20, 0), V(-1, 0, 0), 60);
    const SlideResult got = Slide(tris, V(0, 2, 0), V(11, 1.5f, 4), 2.0f);
    ExpectNear(got.position, V(8, 2, 4), kTol);
    EXPECT_TRUE(got.floor);
    EXPECT_TRUE(got.wall);
}

TEST(SlideSphere, ALongStepDoesNotPassThroughAWall) {
    std::vector<CollisionTriangle> tris;
    AddWall(tris, V(10, 0, 0), V(-1, 0, 0), 40);
    ExpectNear(Slide(tris, V(0, 0, 0), V(30, 0, 5), 2.0f).position, V(8, 0, 5), kTol);
    // A point (radius 0) stops at the wall on its own side.
    const SlideResult point = Slide(tris, V(0, 0, 0), V(30, 0, 5), 0.0f);
    EXPECT_NEAR(point.position.x, 10.0f, kTol);
    EXPECT_LT(point.position.x, 10.0f);
    EXPECT_NEAR(point.position.z, 5.0f, kTol);
    // From behind the wall it stays behind.
    const SlideResult back = Slide(tris, V(20, 0, 0), V(-5, 0, 0), 1.0f);
    EXPECT_NEAR(back.position.x, 11.0f, kTol);
    // Starting half inside the wall: pushed out to the side it started on.
    ExpectNear(Slide(tris, V(9, 0, 0), V(9.5f, 0, 1), 2.0f).position, V(8, 0, 1), kTol);
}

TEST(SlideSphere, FreeMovesAreUntouched) {
    std::vector<CollisionTriangle> tris;
    AddWall(tris, V(10, 0, 0), V(-1, 0, 0), 40);
    const SlideResult got = Slide(tris, V(0, 0, 0), V(5, 1, -3), 2.0f);
    ExpectNear(got.position, V(5, 1, -3), 0.0f);
    EXPECT_FALSE(got.wall || got.floor || got.ceiling);
    ExpectNear(kit::SlideSphere(V(0, 0, 0), V(1, 2, 3), 5.0f, {}).position, V(1, 2, 3), 0.0f);
}

TEST(SlideSphere, NeverNaN) {
    // Polygons without area, with bad numbers, or with no normal; centres right on them; radius 0.
    HitPolygon line, point, bad, wall;
    line.corner[0] = V(0, 0, 0), line.corner[1] = V(1, 0, 0), line.corner[2] = V(2, 0, 0);
    point.corner[0] = point.corner[1] = point.corner[2] = V(1, 1, 1);
    bad.corner[0] = V(NAN, 0, 0), bad.corner[1] = V(0, INFINITY, 0), bad.corner[2] = V(0, 0, 1);
    wall.corner[0] = V(3, -5, -5), wall.corner[1] = V(3, 5, -5), wall.corner[2] = V(3, 5, 5);
    const std::vector<HitPolygon> polys = {line, point, bad, wall};
    struct Case {
        Vec3 from, to;
        float r;
    };
    const Case cases[] = {
        {V(0, 0, 0), V(1, 0, 0), 0.0f},    // along the line polygon
        {V(1, 1, 1), V(1, 1, 1), 0.0f},    // sitting on the point polygon
        {V(1, 1, 1), V(1, 1, 1), 1.0f},
        {V(0, 1, 0), V(1, 0, 0), 0.5f},
        {V(3, 0, 0), V(3, 0, 0), 0.0f},    // on the wall's plane, not moving
        {V(3, 0, 0), V(4, 0, 0), 0.0f},
        {V(0, 0, 0), V(6, 0, 0), 0.0f},
        {V(0, 0, 0), V(6, 0, 0), NAN},     // a bad radius counts as 0
        {V(0, 0, 0), V(6, 0, 0), -4.0f},
        {V(2.5f, 0, 0), V(2.5f, 0, 0), 1.0f},
    };
    for (const Case& c : cases) {
        for (bool floors : {true, false}) {
            const SlideResult got = kit::SlideSphere(c.from, c.to, c.r, polys, SlideRules{.floors = floors});
            EXPECT_TRUE(zvtest::Finite(got.position))
                << c.from.x << "," << c.from.y << "," << c.from.z << " r " << c.r;
        }
    }
    // A bad destination leaves the sphere where it was.
    ExpectNear(kit::SlideSphere(V(1, 2, 3), V(NAN, 0, 0), 1.0f, polys).position, V(1, 2, 3), 0.0f);
}

}  // namespace
