// Collision geometry of the sea world: distances and hits between segments, spheres, capsules and
// triangles, a grid of world triangles that answers those queries fast, and sliding a sphere along walls.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kit/collision_types.h"
#include "kit/math3d.h"

namespace kit {

float VectorLength(Vec3 v);
// Unit face normal of (a, b, c): normalize(cross(b - a, c - a)), out of the front of a clockwise face.
// Zero for a triangle without area.
Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c);
Vec3 ClosestPointOnSegment(Vec3 a, Vec3 b, Vec3 p);
// Distance from p to the segment a-b (to the point a when a == b).
float SegmentPointDistance(Vec3 a, Vec3 b, Vec3 p);
// The point of triangle (a, b, c) nearest to p; also right for triangles without area.
Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
// Where the segment from-to crosses the triangle, from either side, as t in 0..1 along it. A segment
// lying in the triangle's plane does not cross it; edges count (so hits do not slip between neighbours).
bool SegmentTriangle(Vec3 from, Vec3 to, Vec3 v0, Vec3 v1, Vec3 v2, float& t);
// Shortest distance between the segment a-b and the triangle, with the nearest points on each.
float SegmentTriangleDistance(Vec3 a, Vec3 b, Vec3 v0, Vec3 v1, Vec3 v2, Vec3& onSegment, Vec3& onTriangle);
// True when the triangle comes within r of the centre (touching counts); `closest` is its nearest point.
bool TriangleSphere(Vec3 v0, Vec3 v1, Vec3 v2, Vec3 centre, float r, Vec3& closest);
// True when the triangle comes within r of the segment a-b; `closest` is its point nearest the segment.
bool TriangleCapsule(Vec3 v0, Vec3 v1, Vec3 v2, Vec3 a, Vec3 b, float r, Vec3& closest);

// One world triangle handed to a grid, with the frame and material it came from.
struct CollisionTriangle {
    Vec3 v[3];
    int frame = -1;
    int material = -1;
};

// World triangles sorted into a box of cells. Triangles without area are left out. Queries reuse
// buffers inside the grid, so one grid must not be queried from two threads at once.
class CollisionGrid {
public:
    // Divisions are clamped to 1..256 per axis. Reuses the grid's buffers, so rebuilding every frame
    // allocates nothing once they have grown.
    void Build(std::span<const CollisionTriangle> triangles, int divX, int divY, int divZ);
    void Clear();
    int TriangleCount() const { return static_cast<int>(tris_.size()); }
    // The bounds the cells cover (a little larger than the triangles').
    Vec3 BoxMin() const { return min_; }
    Vec3 BoxMax() const { return max_; }

    // The hit nearest to `from`; equally near hits go to the triangle handed in first.
    SegmentHit Segment(Vec3 from, Vec3 to) const;
    // Replaces `out` with the polygons within `radius` of the centre, nearest first, at most `cap`
    // (the nearest ones), each once. Returns how many.
    int Sphere(Vec3 centre, float radius, std::vector<HitPolygon>& out, int cap) const;
    // The same for the capsule around the segment a-b.
    int Capsule(Vec3 a, Vec3 b, float radius, std::vector<HitPolygon>& out, int cap) const;

private:
    struct Tri {
        Vec3 v0, v1, v2, normal;
        int frame, material;
    };
    struct Near {
        float distance;
        std::uint32_t tri;
        Vec3 closest;
    };
    struct CellRange {
        int lo[3], hi[3];
    };

    bool CellsOf(Vec3 lo, Vec3 hi, CellRange& range) const;
    int Cell(int x, int y, int z) const { return (z * div_[1] + y) * div_[0] + x; }
    std::uint32_t NextStamp() const;
    bool TestCell(int cell, Vec3 from, Vec3 to, std::uint32_t stamp, float& bestT, std::uint32_t& best) const;
    int Collect(Vec3 a, Vec3 b, float radius, bool capsule, std::vector<HitPolygon>& out, int cap) const;

    std::vector<Tri> tris_;
    std::vector<std::uint32_t> cellStart_;  // per cell, where its run starts in cellTris_ (one extra at the end)
    std::vector<std::uint32_t> cellTris_;
    std::vector<std::uint64_t> pairs_;      // build scratch: cell << 32 | triangle
    Vec3 min_, max_, cellSize_;
    int div_[3] = {1, 1, 1};
    mutable std::vector<std::uint32_t> stamps_;  // per triangle: the query that last tested it
    mutable std::uint32_t stamp_ = 0;
    mutable std::vector<Near> near_;
};

// How SlideSphere treats what it touches. A contact is a floor (normal pointing up) or a ceiling
// when the contact normal's |y| is above floorNormalY, else a wall. The contact normal is the face
// normal when the sphere touches a face, else the direction from the touched edge or corner to the centre.
struct SlideRules {
    float floorNormalY = 0.6f;
    // true: floors hold the sphere up and ceilings hold it down, straight up or down so it does not
    // creep down slopes (the walking camera). false: polygons whose face normal's |y| is above
    // floorNormalY are ignored altogether, and other contacts that count as floors too (ships, which
    // the sea holds up).
    bool floors = true;
    int passes = 8;  // at most this many rounds of pushing out (1..64)
};

struct SlideResult {
    Vec3 position;
    bool wall = false;     // a wall pushed the sphere aside
    bool floor = false;    // a floor holds the sphere up
    bool ceiling = false;  // a ceiling pushed it down
};

// Moves a sphere of `radius` from `from` towards `to` among the polygons near its path (gathered with
// a Capsule query from-to of the same radius, from one grid or several) and returns where it stops.
// Meant for steps shorter than the walls around them: it only sees the polygons it is given.
// Walls push the centre out sideways only (the part of the move along the wall is kept); each face
// keeps the sphere on the side `from` was on, so a long step cannot pass through it. Never gives NaN
// for finite input, whatever the polygons (degenerate ones included) or the radius (0 included).
SlideResult SlideSphere(Vec3 from, Vec3 to, float radius, std::span<const HitPolygon> polygons,
                        const SlideRules& rules = {});

}  // namespace kit
