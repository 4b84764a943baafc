// The triangle grid: known answers on a unit cube and a floor, and agreement with a brute-force scan
// over every triangle on random meshes.
#include <algorithm>
#include <ostream>
#include <array>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "kit/collision.h"
#include "kit/collision/shapes.h"

namespace {

using kit::CollisionGrid;
using kit::CollisionTriangle;
using kit::HitPolygon;
using kit::Vec3;
using zvtest::ExpectNear;
using zvtest::V;

float Get(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void Set(Vec3& v, int axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

class UnitCube : public ::testing::Test {
protected:
    void SetUp() override {
        zvtest::AddBox(tris_, V(0, 0, 0), V(1, 1, 1));
        grid_.Build(tris_, 4, 4, 4);
        ASSERT_EQ(grid_.TriangleCount(), 12);
    }
    std::vector<CollisionTriangle> tris_;
    CollisionGrid grid_;
};

TEST_F(UnitCube, SegmentFromEachSideHitsTheNearFace) {
    const Vec3 inside = V(0.3f, 0.6f, 0.45f);
    for (int face = 0; face < 6; ++face) {
        const Vec3 n = zvtest::kBoxNormals[face];
        const int axis = n.x != 0 ? 0 : n.y != 0 ? 1 : 2;
        const float sign = Get(n, axis);
        Vec3 from = inside, to = inside, want = inside;
        Set(from, axis, 0.5f + 2.0f * sign);
        Set(to, axis, 0.5f - 2.0f * sign);
        Set(want, axis, 0.5f + 0.5f * sign);
        const kit::SegmentHit hit = grid_.Segment(from, to);
        ASSERT_TRUE(hit.hit) << "face " << face;
        ExpectNear(hit.point, want);
        ExpectNear(hit.normal, n);
        EXPECT_EQ(hit.frame, face);
    }
}

TEST_F(UnitCube, SegmentEdgeCases) {
    // Stops short of the face.
    EXPECT_FALSE(grid_.Segment(V(-2, 0.5f, 0.5f), V(-0.01f, 0.5f, 0.5f)).hit);
    // Passes beside the cube.
    EXPECT_FALSE(grid_.Segment(V(-2, 1.2f, 0.5f), V(3, 1.2f, 0.5f)).hit);
    // Lies in the bottom face's plane, inside the face: a face is not hit edge-on.
    EXPECT_FALSE(grid_.Segment(V(0.2f, 0, 0.5f), V(0.8f, 0, 0.5f)).hit);
    // In that plane but coming from outside: it grazes the bottom edge of the side it meets first.
    kit::SegmentHit hit = grid_.Segment(V(-1, 0, 0.5f), V(2, 0, 0.5f));
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(0, 0, 0.5f));
    ExpectNear(hit.normal, V(-1, 0, 0));
    // Starting inside: the face it leaves by, with that face's outward normal.
    hit = grid_.Segment(V(0.5f, 0.5f, 0.5f), V(0.5f, 3, 0.5f));
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(0.5f, 1, 0.5f));
    ExpectNear(hit.normal, V(0, 1, 0));
    // Wholly inside: nothing to hit.
    EXPECT_FALSE(grid_.Segment(V(0.2f, 0.2f, 0.2f), V(0.8f, 0.7f, 0.6f)).hit);
    // No length.
    EXPECT_FALSE(grid_.Segment(V(-1, 0.5f, 0.5f), V(-1, 0.5f, 0.5f)).hit);
    // Diagonal through the cube from a corner's side: the nearest face wins.
    hit = grid_.Segment(V(-1, 0.25f, -2), V(2, 0.55f, 2));
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.frame, 4);  // passes the -x face's plane beside the cube, then meets the -z face
    ExpectNear(hit.point, V(0.5f, 0.4f, 0));
}

TEST_F(UnitCube, SphereTouchingAWall) {
    std::vector<HitPolygon> out;
    // Exactly r from the +x face: touching counts, and only the triangle under the centre is that near.
    ASSERT_EQ(grid_.Sphere(V(3, 0.3f, 0.6f), 2.0f, out, 16), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].frame, 1);
    ExpectNear(out[0].normal, V(1, 0, 0));
    ExpectNear(out[0].closest, V(1, 0.3f, 0.6f));
    EXPECT_EQ(grid_.Sphere(V(3, 0.3f, 0.6f), 1.999f, out, 16), 0);
    EXPECT_TRUE(out.empty());
    // Far away, outside the grid's box altogether.
    EXPECT_EQ(grid_.Sphere(V(50, 50, 50), 3.0f, out, 16), 0);
    // A bad radius or cap finds nothing.
    EXPECT_EQ(grid_.Sphere(V(0.5f, 0.5f, 0.5f), -1.0f, out, 16), 0);
    EXPECT_EQ(grid_.Sphere(V(0.5f, 0.5f, 0.5f), 1.0f, out, 0), 0);
}

TEST_F(UnitCube, CapLimitsTheCountAndKeepsTheNearest) {
    std::vector<HitPolygon> all, some;
    const Vec3 centre = V(0.5f, 0.5f, 0.2f);
    ASSERT_EQ(grid_.Sphere(centre, 2.0f, all, 100), 12);
    std::set<std::tuple<float, float, float, float, float, float>> seen;
    for (const HitPolygon& p : all) {
        seen.insert({p.corner[0].x, p.corner[0].y, p.corner[0].z, p.corner[2].x, p.corner[2].y, p.corner[2].z});
    }
    EXPECT_EQ(seen.size(), 12u);  // each polygon once although it spans several cells
    ASSERT_EQ(grid_.Sphere(centre, 2.0f, some, 5), 5);
    ASSERT_EQ(some.size(), 5u);
    const float kept = kit::VectorLength(some[4].closest - centre);
    EXPECT_EQ(some[0].frame, 4);  // the -z face, 0.2 away, comes first
    for (std::size_t i = 5; i < all.size(); ++i) EXPECT_GE(kit::VectorLength(all[i].closest - centre), kept);
}

TEST(CollisionGrid, CapsuleAgainstAFloor) {
    std::vector<CollisionTriangle> floor;
    zvtest::AddQuad(floor, V(-10, 0, -10), V(-10, 0, 10), V(10, 0, 10), V(10, 0, -10), 7);
    CollisionGrid grid;
    grid.Build(floor, 8, 8, 8);  // flat: the box gets a little thickness
    struct Case {
        Vec3 a, b;
        float r;
        bool touches;
        float closestY;
    };
    const Case cases[] = {
        {V(-3, 1, 0), V(3, 1, 0), 1.0f, true, 0.0f},      // lying on it
        {V(-3, 1, 0), V(3, 1, 0), 0.9f, false, 0.0f},     // just above
        {V(0, 5, 0), V(0, 0.5f, 0), 0.5f, true, 0.0f},    // upright, its foot on it
        {V(2, 3, 2), V(2, -3, 2), 0.1f, true, 0.0f},      // through it
        {V(12, 1, 0), V(15, 1, 0), 2.0f, false, 0.0f},    // beyond its edge
        {V(-20, -1, 0), V(-9, -1, 0), 1.0f, true, 0.0f},  // under it, reaching in
    };
    for (const Case& c : cases) {
        std::vector<HitPolygon> out;
        const int n = grid.Capsule(c.a, c.b, c.r, out, 8);
        ASSERT_EQ(n, static_cast<int>(out.size()));
        if (!c.touches) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_GE(n, 1);
        EXPECT_EQ(out[0].frame, 7);
        ExpectNear(out[0].normal, V(0, 1, 0));
        EXPECT_NEAR(out[0].closest.y, c.closestY, 1e-5f);
        EXPECT_LE(kit::SegmentPointDistance(c.a, c.b, out[0].closest), c.r + 1e-5f);
    }
    std::vector<HitPolygon> out;
    ASSERT_EQ(grid.Capsule(V(2, 3, 2), V(2, -3, 2), 0.1f, out, 8), 2);  // lands on the quad's diagonal
    ExpectNear(out[0].closest, V(2, 0, 2));
    kit::SegmentHit hit = grid.Segment(V(4, 5, -3), V(4, -5, -3));
    ASSERT_TRUE(hit.hit);
    ExpectNear(hit.point, V(4, 0, -3));
}

TEST(CollisionGrid, EmptyDegenerateAndClampedBuilds) {
    CollisionGrid grid;
    std::vector<HitPolygon> out;
    EXPECT_FALSE(grid.Segment(V(0, 0, 0), V(1, 1, 1)).hit);  // never built
    grid.Build({}, 4, 4, 4);
    EXPECT_FALSE(grid.Segment(V(0, 0, 0), V(1, 1, 1)).hit);
    EXPECT_EQ(grid.Sphere(V(0, 0, 0), 5, out, 4), 0);
    // Triangles without area (or with bad numbers) are left out.
    std::vector<CollisionTriangle> tris = {{{V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}, 0, 0},
                                           {{V(1, 1, 1), V(1, 1, 1), V(1, 1, 1)}, 1, 0},
                                           {{V(0, 0, 0), V(NAN, 0, 0), V(0, 1, 0)}, 2, 0}};
    grid.Build(tris, 4, 4, 4);
    EXPECT_EQ(grid.TriangleCount(), 0);
    EXPECT_EQ(grid.Sphere(V(1, 0, 0), 5, out, 4), 0);
    // Divisions out of range are clamped, and the answers stay the same.
    tris.clear();
    zvtest::AddBox(tris, V(0, 0, 0), V(1, 1, 1));
    for (const auto& div : {std::array<int, 3>{0, -5, 1000}, std::array<int, 3>{1, 1, 1}, std::array<int, 3>{256, 3, 1},
                          std::array<int, 3>{256, 256, 256}}) {  // the last is held to about two million cells
        grid.Build(tris, div[0], div[1], div[2]);
        const kit::SegmentHit hit = grid.Segment(V(0.5f, 0.5f, -1), V(0.5f, 0.5f, 2));
        ASSERT_TRUE(hit.hit);
        ExpectNear(hit.point, V(0.5f, 0.5f, 0));
        EXPECT_EQ(grid.Sphere(V(0.5f, 0.5f, 0.5f), 0.5f, out, 100), 12);
    }
    // Queries with bad numbers find nothing.
    EXPECT_FALSE(grid.Segment(V(NAN, 0, 0), V(1, 1, 1)).hit);
    EXPECT_EQ(grid.Sphere(V(0.5f, INFINITY, 0.5f), 1, out, 4), 0);
    EXPECT_EQ(grid.Capsule(V(0.5f, 0.5f, 0.5f), V(0.5f, 0.5f, 0.5f), NAN, out, 4), 0);
    // Rebuilding with other triangles forgets the old ones.
    tris.clear();
    zvtest::AddBox(tris, V(10, 0, 0), V(11, 1, 1));
    grid.Build(tris, 2, 2, 2);
    EXPECT_FALSE(grid.Segment(V(0.5f, 0.5f, -1), V(0.5f, 0.5f, 2)).hit);
    EXPECT_TRUE(grid.Segment(V(10.5f, 0.5f, -1), V(10.5f, 0.5f, 2)).hit);
}

// ---- agreement with a scan over every triangle ----

struct MeshCase {
    const char* name;
    bool ground;
    int div[3];
    Vec3 offset;  // where the mesh sits: far out, rounding grows
};
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class GridMatchesScan : public ::testing::TestWithParam<MeshCase> {
protected:
    void SetUp() override {
        const MeshCase& c = GetParam();
        tris_ = c.ground ? zvtest::BumpyGround(24, 4.0f, 11) : zvtest::TriangleSoup(400, 7);
        for (auto& t : tris_) {
            for (auto& v : t.v) v = v + c.offset;
        }
        zvtest::NumberTriangles(tris_);
        tolerance_ = 1e-3f * (1.0f + kit::VectorLength(c.offset) / 1000.0f);
        grid_.Build(tris_, c.div[0], c.div[1], c.div[2]);
        ASSERT_EQ(grid_.TriangleCount(), static_cast<int>(tris_.size()));
    }
    // A point around the mesh, reaching a little outside it.
    Vec3 RandomPoint() {
        std::uniform_real_distribution<float> x(-10, 110), y(-10, 50);
        return Vec3{x(rng_), y(rng_), x(rng_)} + GetParam().offset;
    }
    Vec3 RandomEnd(Vec3 start) {
        std::uniform_real_distribution<float> len(0, 1);
        // Half short hops, half long runs across the mesh.
        if (len(rng_) < 0.5f) return start + (RandomPoint() - start) * (0.15f * len(rng_));
        return RandomPoint();
    }
    // The polygons within r of the segment a-b (or of the point a), nearest first, ties by index.
    std::vector<std::pair<float, int>> ScanNear(Vec3 a, Vec3 b, bool capsule, float r) {
        std::vector<std::pair<float, int>> near;
        for (std::size_t i = 0; i < tris_.size(); ++i) {
            const auto& t = tris_[i];
            Vec3 s, q;
            const float d = capsule ? kit::SegmentTriangleDistance(a, b, t.v[0], t.v[1], t.v[2], s, q)
                                    : kit::VectorLength(a - kit::ClosestPointOnTriangle(a, t.v[0], t.v[1], t.v[2]));
            if (d <= r) near.push_back({d, static_cast<int>(i)});
        }
        std::sort(near.begin(), near.end());
        return near;
    }

    std::vector<CollisionTriangle> tris_;
    CollisionGrid grid_;
    std::mt19937 rng_{1234};
    float tolerance_ = 1e-3f;
};

TEST_P(GridMatchesScan, Segments) {
    int hits = 0;
    for (int q = 0; q < 400; ++q) {
        const Vec3 from = RandomPoint(), to = RandomEnd(from);
        float wantT;
        const int want = zvtest::BruteSegment(tris_, from, to, wantT);
        const kit::SegmentHit got = grid_.Segment(from, to);
        ASSERT_EQ(got.hit, want >= 0) << "query " << q;
        if (want < 0) continue;
        ++hits;
        ExpectNear(got.point, from + (to - from) * wantT, tolerance_);
        if (got.frame != want) {
            // Another triangle just as near (they meet where the segment passes).
            float t = -1;
            const auto& other = tris_[got.frame];
            ASSERT_TRUE(kit::SegmentTriangle(from, to, other.v[0], other.v[1], other.v[2], t));
            EXPECT_NEAR(t, wantT, 1e-5f) << "query " << q;
        }
        const auto& t = tris_[got.frame];
        ExpectNear(got.normal, kit::FaceNormal(t.v[0], t.v[1], t.v[2]));
    }
    EXPECT_GT(hits, 50);  // the queries do reach the mesh
}

TEST_P(GridMatchesScan, SpheresAndCapsules) {
    std::uniform_real_distribution<float> radius(0, 9);
    int found = 0;
    for (int q = 0; q < 300; ++q) {
        const bool capsule = q % 2 == 1;
        const Vec3 a = RandomPoint(), b = capsule ? RandomEnd(a) : a;
        const float r = radius(rng_);
        const auto want = ScanNear(a, b, capsule, r);
        std::vector<HitPolygon> got;
        const int n = capsule ? grid_.Capsule(a, b, r, got, 1000) : grid_.Sphere(a, r, got, 1000);
        ASSERT_EQ(n, static_cast<int>(want.size())) << "query " << q;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].frame, want[i].second) << "query " << q;
            const auto& t = tris_[got[i].frame];
            EXPECT_NEAR(kit::SegmentPointDistance(a, b, got[i].closest), want[i].first, tolerance_);
            EXPECT_NEAR(kit::VectorLength(kit::ClosestPointOnTriangle(got[i].closest, t.v[0], t.v[1], t.v[2]) -
                                          got[i].closest), 0.0f, tolerance_);  // on the polygon
        }
        found += n;
        // With a cap, the nearest ones.
        const int capped = capsule ? grid_.Capsule(a, b, r, got, 3) : grid_.Sphere(a, r, got, 3);
        ASSERT_EQ(capped, std::min(3, n));
        for (int i = 0; i < capped; ++i) EXPECT_EQ(got[i].frame, want[i].second);
    }
    EXPECT_GT(found, 100);
}

INSTANTIATE_TEST_SUITE_P(Meshes, GridMatchesScan,
                         ::testing::Values(MeshCase{"SoupOneCell", false, {1, 1, 1}, {}},
                                           MeshCase{"SoupCoarse", false, {6, 3, 6}, {}},
                                           MeshCase{"SoupFine", false, {40, 17, 40}, {}},
                                           MeshCase{"SoupFarOut", false, {40, 17, 40}, {24000, -300, -31000}},
                                           MeshCase{"GroundFlatCells", true, {24, 1, 24}, {}},
                                           MeshCase{"GroundFine", true, {64, 8, 64}, {}},
                                           MeshCase{"GroundFarOut", true, {64, 8, 64}, {-18000, 50, 27000}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
