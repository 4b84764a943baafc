// Collision geometry: triangle distances and hits, the triangle grid, and sliding a sphere along walls.
#include "kit/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {
namespace {

constexpr std::size_t kMaxCells = std::size_t(1) << 21;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kEdgeSlack = 1e-6f;  // barycentric slack so a hit on a shared edge counts for both sides

float Min3(float a, float b, float c) { return std::min(a, std::min(b, c)); }
float Max3(float a, float b, float c) { return std::max(a, std::max(b, c)); }
float Get(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
Vec3 Lo(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Hi(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// True when the triangle has so little area (for its size) that it has no usable plane.
bool Flat(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = Cross(b - a, c - a);
    const float scale = std::max(Dot(b - a, b - a), Dot(c - a, c - a));
    return !(Dot(n, n) > 1e-12f * scale * scale);
}

// Nearest points between the segments p1-q1 and p2-q2 (either may be a point).
void ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    constexpr float kTiny = 1e-20f;
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 1e-12f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Separating-axis test of one triangle against many boxes of the same size (a grid's cells). The
// box's own axes are left to the caller (it only asks about cells the triangle's bounds reach). Of the
// rest it tries the face's plane and its edges as seen along the axis the face looks most along: it
// may keep a box that a full test would drop, never the other way round, at less than half the cost.
class TriangleVsBoxes {
public:
    TriangleVsBoxes(Vec3 a, Vec3 b, Vec3 c, Vec3 half) : origin_(a) {
        // Everything is measured from the first corner, so far from the world's origin nothing is lost.
        const Vec3 e[3] = {b - a, c - b, a - c};
        const Vec3 n = Cross(e[0], e[1]);
        const Vec3 m{std::abs(n.x), std::abs(n.y), std::abs(n.z)};
        const int view = m.x >= m.y && m.x >= m.z ? 0 : m.y >= m.z ? 1 : 2;
        Vec3 axes[kAxes];
        axes[0] = n;
        for (int i = 0; i < 3; ++i) {
            axes[1 + i] = view == 0   ? Vec3{0.0f, -e[i].z, e[i].y}    // x cross edge
                          : view == 1 ? Vec3{e[i].z, 0.0f, -e[i].x}   // y cross edge
                                      : Vec3{-e[i].y, e[i].x, 0.0f};  // z cross edge
        }
        for (int k = 0; k < kAxes; ++k) {
            const Vec3 u = axes[k];
            const float p0 = 0.0f, p1 = Dot(u, e[0]), p2 = -Dot(u, e[2]);
            const float r = half.x * std::abs(u.x) + half.y * std::abs(u.y) + half.z * std::abs(u.z);
            x_[k] = u.x;
            y_[k] = u.y;
            z_[k] = u.z;
            lo_[k] = Min3(p0, p1, p2) - r;
            hi_[k] = Max3(p0, p1, p2) + r;
        }
    }
    // Marks in `hits` which of `count` boxes in a row overlap the triangle on every axis: the first
    // box around `centre`, each next one `step` further along x.
    void Row(Vec3 centre, float step, int count, std::uint8_t* hits) const {
        const Vec3 o = centre - origin_;
        float p[kAxes], dp[kAxes];
        for (int k = 0; k < kAxes; ++k) {
            p[k] = x_[k] * o.x + y_[k] * o.y + z_[k] * o.z;
            dp[k] = x_[k] * step;
        }
        for (int i = 0; i < count; ++i) {
            bool inside = true;
            for (int k = 0; k < kAxes; ++k) {  // no early way out: a straight loop is quicker here
                const float q = p[k] + float(i) * dp[k];
                inside &= (q >= lo_[k]) & (q <= hi_[k]);
            }
            hits[i] = inside;
        }
    }

private:
    static constexpr int kAxes = 4;
    Vec3 origin_;
    float x_[kAxes], y_[kAxes], z_[kAxes], lo_[kAxes], hi_[kAxes];
};

}  // namespace

float VectorLength(Vec3 v) { return std::sqrt(Dot(v, v)); }

Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = Cross(b - a, c - a);
    const float scale = std::max(Dot(b - a, b - a), Dot(c - a, c - a));
    const float n2 = Dot(n, n);
    if (!(n2 > 1e-12f * scale * scale)) return {};  // no area worth the name
    return n * (1.0f / std::sqrt(n2));
}

Vec3 ClosestPointOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = Dot(ab, ab);
    if (!(len2 > 0.0f)) return a;
    const float t = std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

float SegmentPointDistance(Vec3 a, Vec3 b, Vec3 p) { return VectorLength(p - ClosestPointOnSegment(a, b, p)); }

Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    if (Flat(a, b, c)) {
        // No face: the nearest of the three edges.
        const Vec3 q[3] = {ClosestPointOnSegment(a, b, p), ClosestPointOnSegment(b, c, p),
                           ClosestPointOnSegment(c, a, p)};
        int best = 0;
        for (int i = 1; i < 3; ++i) {
            if (Dot(p - q[i], p - q[i]) < Dot(p - q[best], p - q[best])) best = i;
        }
        return q[best];
    }
    // Which region of the triangle p projects into: a corner, an edge or the face.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const Vec3 bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return ClosestPointOnSegment(a, b, p);
    const Vec3 cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return ClosestPointOnSegment(a, c, p);
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) return ClosestPointOnSegment(b, c, p);
    const float sum = va + vb + vc;
    if (!(sum > 0.0f)) return ClosestPointOnSegment(a, b, p);
    const float v = vb / sum, w = vc / sum;
    return a + ab * v + ac * w;
}

bool SegmentTriangle(Vec3 from, Vec3 to, Vec3 v0, Vec3 v1, Vec3 v2, float& t) {
    const Vec3 d = to - from, e1 = v1 - v0, e2 = v2 - v0;
    const Vec3 p = Cross(d, e2);
    const float det = Dot(e1, p);
    // Parallel to the plane (or no segment, or no triangle): no crossing.
    if (!(det * det > 1e-12f * Dot(d, d) * Dot(e1, e1) * Dot(e2, e2))) return false;
    const float inv = 1.0f / det;
    const Vec3 s = from - v0;
    const float u = Dot(s, p) * inv;
    if (u < -kEdgeSlack || u > 1.0f + kEdgeSlack) return false;
    const Vec3 q = Cross(s, e1);
    const float v = Dot(d, q) * inv;
    if (v < -kEdgeSlack || u + v > 1.0f + kEdgeSlack) return false;
    const float at = Dot(e2, q) * inv;
    if (!(at >= 0.0f && at <= 1.0f)) return false;
    t = at;
    return true;
}

float SegmentTriangleDistance(Vec3 a, Vec3 b, Vec3 v0, Vec3 v1, Vec3 v2, Vec3& onSegment, Vec3& onTriangle) {
    float t;
    if (SegmentTriangle(a, b, v0, v1, v2, t)) {
        onSegment = onTriangle = a + (b - a) * t;
        return 0.0f;
    }
    // Otherwise the nearest pair has an end of the segment or an edge of the triangle in it.
    onSegment = a;
    onTriangle = ClosestPointOnTriangle(a, v0, v1, v2);
    float best = Dot(a - onTriangle, a - onTriangle);
    auto consider = [&](Vec3 s, Vec3 q) {
        const float d = Dot(s - q, s - q);
        if (d < best) {
            best = d;
            onSegment = s;
            onTriangle = q;
        }
    };
    consider(b, ClosestPointOnTriangle(b, v0, v1, v2));
    const Vec3 corners[3] = {v0, v1, v2};
    for (int i = 0; i < 3; ++i) {
        Vec3 s, q;
        ClosestSegmentSegment(a, b, corners[i], corners[(i + 1) % 3], s, q);
        consider(s, q);
    }
    return std::sqrt(best);
}

bool TriangleSphere(Vec3 v0, Vec3 v1, Vec3 v2, Vec3 centre, float r, Vec3& closest) {
    closest = ClosestPointOnTriangle(centre, v0, v1, v2);
    const Vec3 d = centre - closest;
    return Dot(d, d) <= r * r;
}

bool TriangleCapsule(Vec3 v0, Vec3 v1, Vec3 v2, Vec3 a, Vec3 b, float r, Vec3& closest) {
    Vec3 onSegment;
    return SegmentTriangleDistance(a, b, v0, v1, v2, onSegment, closest) <= r;
}

// ---- the grid ----

void CollisionGrid::Clear() {
    tris_.clear();
    cellStart_.assign(2, 0);
    cellTris_.clear();
    div_[0] = div_[1] = div_[2] = 1;
    min_ = max_ = cellSize_ = {};
}

void CollisionGrid::Build(std::span<const CollisionTriangle> triangles, int divX, int divY, int divZ) {
    tris_.clear();
    Vec3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
    for (const CollisionTriangle& t : triangles) {
        if (!Finite(t.v[0]) || !Finite(t.v[1]) || !Finite(t.v[2])) continue;
        const Vec3 normal = FaceNormal(t.v[0], t.v[1], t.v[2]);
        if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) continue;  // no area
        tris_.push_back({t.v[0], t.v[1], t.v[2], normal, t.frame, t.material});
        lo = Lo(lo, Lo(t.v[0], Lo(t.v[1], t.v[2])));
        hi = Hi(hi, Hi(t.v[0], Hi(t.v[1], t.v[2])));
    }
    stamps_.assign(tris_.size(), 0);
    stamp_ = 0;
    if (tris_.empty()) {
        Clear();
        return;
    }
    // A little thickness all round, so flat models get a box and hits on the bounds stay inside.
    const float extent = Max3(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    const float pad = extent * 1e-4f + 1e-3f;
    min_ = lo - Vec3{pad, pad, pad};
    max_ = hi + Vec3{pad, pad, pad};
    div_[0] = std::clamp(divX, 1, 256);
    div_[1] = std::clamp(divY, 1, 256);
    div_[2] = std::clamp(divZ, 1, 256);
    // A data file may ask for any grid: keep it to about two million cells, halving the finest axis.
    while (std::size_t(div_[0]) * div_[1] * div_[2] > kMaxCells) {
        int& finest = div_[0] >= div_[1] && div_[0] >= div_[2] ? div_[0] : (div_[1] >= div_[2] ? div_[1] : div_[2]);
        finest = std::max(1, finest / 2);
    }
    cellSize_ = {(max_.x - min_.x) / div_[0], (max_.y - min_.y) / div_[1], (max_.z - min_.z) / div_[2]};
    // Cells take triangles a hair beyond their walls, so rounding in the walk never misses one.
    const Vec3 slack = cellSize_ * 1e-3f;
    const Vec3 half = cellSize_ * 0.5f + slack;

    pairs_.clear();
    for (std::uint32_t i = 0; i < tris_.size(); ++i) {
        const Tri& t = tris_[i];
        CellRange r;
        CellsOf(Lo(t.v0, Lo(t.v1, t.v2)) - slack, Hi(t.v0, Hi(t.v1, t.v2)) + slack, r);
        const int reach = (r.hi[0] - r.lo[0] + 1) * (r.hi[1] - r.lo[1] + 1) * (r.hi[2] - r.lo[2] + 1);
        if (reach <= 4) {  // its bounds are as good as a closer look
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
                for (int y = r.lo[1]; y <= r.hi[1]; ++y) {
                    for (int x = r.lo[0]; x <= r.hi[0]; ++x) pairs_.push_back(std::uint64_t(Cell(x, y, z)) << 32 | i);
                }
            }
            continue;
        }
        const TriangleVsBoxes test(t.v0, t.v1, t.v2, half);
        const int across = r.hi[0] - r.lo[0] + 1;
        std::uint8_t hits[256];
        for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
            for (int y = r.lo[1]; y <= r.hi[1]; ++y) {
                const Vec3 first{min_.x + (r.lo[0] + 0.5f) * cellSize_.x, min_.y + (y + 0.5f) * cellSize_.y,
                                 min_.z + (z + 0.5f) * cellSize_.z};
                test.Row(first, cellSize_.x, across, hits);
                for (int x = 0; x < across; ++x) {
                    if (hits[x]) pairs_.push_back(std::uint64_t(Cell(r.lo[0] + x, y, z)) << 32 | i);
                }
            }
        }
    }
    // Counting sort of the pairs into one run per cell, triangles in the order they came.
    const std::size_t cells = std::size_t(div_[0]) * div_[1] * div_[2];
    cellStart_.assign(cells + 1, 0);
    for (std::uint64_t p : pairs_) ++cellStart_[(p >> 32) + 1];
    for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellTris_.resize(pairs_.size());
    for (std::uint64_t p : pairs_) {
        // cellStart_[c] walks forward while filling and ends at the next cell's start ...
        cellTris_[cellStart_[p >> 32]++] = std::uint32_t(p);
    }
    // ... so shifting it back by one cell restores the starts.
    for (std::size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
}

bool CollisionGrid::CellsOf(Vec3 lo, Vec3 hi, CellRange& range) const {
    for (int k = 0; k < 3; ++k) {
        const float base = Get(min_, k), size = Get(cellSize_, k);
        const float a = (Get(lo, k) - base) / size, b = (Get(hi, k) - base) / size;
        if (!(b >= 0.0f) || !(a < float(div_[k]))) return false;  // outside, or NaN
        range.lo[k] = a <= 0.0f ? 0 : std::min(int(a), div_[k] - 1);
        range.hi[k] = b >= float(div_[k]) ? div_[k] - 1 : int(b);
    }
    return true;
}

std::uint32_t CollisionGrid::NextStamp() const {
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    return stamp_;
}

bool CollisionGrid::TestCell(int cell, Vec3 from, Vec3 to, std::uint32_t stamp, float& bestT,
                             std::uint32_t& best) const {
    bool found = false;
    for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const std::uint32_t i = cellTris_[k];
        if (stamps_[i] == stamp) continue;
        stamps_[i] = stamp;
        const Tri& t = tris_[i];
        float at;
        if (SegmentTriangle(from, to, t.v0, t.v1, t.v2, at) && (at < bestT || (at == bestT && i < best))) {
            bestT = at;
            best = i;
            found = true;
        }
    }
    return found;
}

SegmentHit CollisionGrid::Segment(Vec3 from, Vec3 to) const {
    SegmentHit hit;
    if (tris_.empty() || !Finite(from) || !Finite(to)) return hit;
    const Vec3 d = to - from;
    // Clip the segment to the grid's box.
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float o = Get(from, k), dk = Get(d, k), lo = Get(min_, k), hi = Get(max_, k);
        if (dk == 0.0f) {
            if (o < lo || o > hi) return hit;
            continue;
        }
        float a = (lo - o) / dk, b = (hi - o) / dk;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return hit;
    }
    // Walk the cells the segment passes through in order (3D DDA).
    const Vec3 start = from + d * t0;
    int cell[3], step[3];
    float next[3];
    for (int k = 0; k < 3; ++k) {
        const float size = Get(cellSize_, k), base = Get(min_, k), dk = Get(d, k);
        cell[k] = std::clamp(int((Get(start, k) - base) / size), 0, div_[k] - 1);
        step[k] = dk > 0.0f ? 1 : dk < 0.0f ? -1 : 0;
        next[k] = step[k] == 0 ? kInf : (base + (cell[k] + (step[k] > 0 ? 1 : 0)) * size - Get(from, k)) / dk;
    }
    const std::uint32_t stamp = NextStamp();
    float bestT = kInf;
    std::uint32_t best = 0;
    for (;;) {
        TestCell(Cell(cell[0], cell[1], cell[2]), from, to, stamp, bestT, best);
        const int axis = next[0] <= next[1] ? (next[0] <= next[2] ? 0 : 2) : (next[1] <= next[2] ? 1 : 2);
        const float leave = next[axis];
        // Everything nearer than where this cell ends has been tested.
        if (bestT <= leave || leave > t1) break;
        cell[axis] += step[axis];
        if (cell[axis] < 0 || cell[axis] >= div_[axis]) break;
        const float size = Get(cellSize_, axis);
        next[axis] = (Get(min_, axis) + (cell[axis] + (step[axis] > 0 ? 1 : 0)) * size - Get(from, axis)) /
                     Get(d, axis);
    }
    if (bestT == kInf) return hit;
    const Tri& t = tris_[best];
    hit.hit = true;
    hit.point = from + d * bestT;
    hit.normal = t.normal;
    hit.frame = t.frame;
    hit.material = t.material;
    return hit;
}

int CollisionGrid::Sphere(Vec3 centre, float radius, std::vector<HitPolygon>& out, int cap) const {
    return Collect(centre, centre, radius, false, out, cap);
}

int CollisionGrid::Capsule(Vec3 a, Vec3 b, float radius, std::vector<HitPolygon>& out, int cap) const {
    return Collect(a, b, radius, true, out, cap);
}

int CollisionGrid::Collect(Vec3 a, Vec3 b, float radius, bool capsule, std::vector<HitPolygon>& out,
                           int cap) const {
    out.clear();
    near_.clear();
    if (tris_.empty() || cap <= 0 || !(radius >= 0.0f) || !Finite(a) || !Finite(b)) return 0;
    const Vec3 r{radius, radius, radius};
    CellRange range;
    if (!CellsOf(Lo(a, b) - r, Hi(a, b) + r, range)) return 0;
    const std::uint32_t stamp = NextStamp();
    for (int z = range.lo[2]; z <= range.hi[2]; ++z) {
        for (int y = range.lo[1]; y <= range.hi[1]; ++y) {
            for (int x = range.lo[0]; x <= range.hi[0]; ++x) {
                const int cell = Cell(x, y, z);
                for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    const std::uint32_t i = cellTris_[k];
                    if (stamps_[i] == stamp) continue;
                    stamps_[i] = stamp;
                    const Tri& t = tris_[i];
                    Vec3 onTri, onAxis = a;
                    const float dist = capsule ? SegmentTriangleDistance(a, b, t.v0, t.v1, t.v2, onAxis, onTri)
                                               : VectorLength(a - (onTri = ClosestPointOnTriangle(a, t.v0, t.v1, t.v2)));
                    if (dist <= radius) near_.push_back({dist, i, onTri});
                }
            }
        }
    }
    const auto nearer = [](const Near& p, const Near& q) {
        return p.distance < q.distance || (p.distance == q.distance && p.tri < q.tri);
    };
    const std::size_t keep = std::min(near_.size(), std::size_t(cap));
    std::partial_sort(near_.begin(), near_.begin() + keep, near_.end(), nearer);
    out.reserve(keep);
    for (std::size_t k = 0; k < keep; ++k) {
        const Tri& t = tris_[near_[k].tri];
        HitPolygon p;
        p.corner[0] = t.v0;
        p.corner[1] = t.v1;
        p.corner[2] = t.v2;
        p.normal = t.normal;
        p.closest = near_[k].closest;
        p.frame = t.frame;
        p.material = t.material;
        out.push_back(p);
    }
    return static_cast<int>(keep);
}

// ---- sliding ----

namespace {

enum class Touch { None, Face, Edge };

// How one polygon pushes the sphere: along `dir` (unit) by `depth`. Face: the centre is over the face
// or went through it; Edge: it is beside an edge or a corner.
Touch Contact(const HitPolygon& poly, Vec3 from, Vec3 pos, float r, float skin, Vec3& dir, float& depth) {
    const Vec3 a = poly.corner[0], b = poly.corner[1], c = poly.corner[2];
    if (!Finite(a) || !Finite(b) || !Finite(c)) return Touch::None;
    const Vec3 n = FaceNormal(a, b, c);  // zero for a polygon without area
    const bool face = Dot(n, n) > 0.0f;
    const float sFrom = Dot(from - a, n), sPos = Dot(pos - a, n);
    // The side of the face the sphere belongs on: where it came from.
    const float side = sFrom > 0.0f ? 1.0f : sFrom < 0.0f ? -1.0f : sPos < 0.0f ? -1.0f : 1.0f;
    const Vec3 q = ClosestPointOnTriangle(pos, a, b, c);
    const Vec3 d = pos - q;
    const float dist = VectorLength(d);
    float t;
    const bool crossed = face && std::abs(sFrom) > 0.5f * skin && side * sPos <= 0.0f &&
                         SegmentTriangle(from, pos, a, b, c, t);
    if (!crossed && !(dist < r)) return Touch::None;
    const bool onFace = face && (crossed || dist <= 1e-6f * (1.0f + r) || std::abs(Dot(d, n)) >= 0.9999f * dist);
    Touch touch;
    if (onFace) {
        dir = n * side;
        depth = r + skin - side * sPos;
        touch = Touch::Face;
    } else if (dist > 1e-6f * (1.0f + r)) {
        dir = d * (1.0f / dist);
        depth = r + skin - dist;
        touch = Touch::Edge;
    } else {
        return Touch::None;  // the centre sits on a polygon without area: no way out to prefer
    }
    return depth > 0.0f ? touch : Touch::None;
}

}  // namespace

SlideResult SlideSphere(Vec3 from, Vec3 to, float radius, std::span<const HitPolygon> polygons,
                        const SlideRules& rules) {
    SlideResult result;
    if (!Finite(to) || !Finite(from)) {
        result.position = Finite(from) ? from : to;
        return result;
    }
    const float r = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    const float reach = Max3(std::abs(to.x), std::abs(to.y), std::abs(to.z));
    const float skin = 1e-4f * (1.0f + r) + 1e-6f * reach;  // a hair of room, so the sphere ends clear
    const float floorY = std::clamp(rules.floorNormalY, 0.0f, 0.999f);
    const int passes = std::clamp(rules.passes, 1, 64);
    Vec3 pos = to;
    // One push out of one polygon, if it touches in the way `wanted` names.
    auto push = [&](const HitPolygon& poly, Touch wanted) {
        if (!rules.floors && std::abs(FaceNormal(poly.corner[0], poly.corner[1], poly.corner[2]).y) > floorY) {
            return false;  // a ship passes over floors and under ceilings, edges included
        }
        Vec3 dir;
        float depth;
        if (Contact(poly, from, pos, r, skin, dir, depth) != wanted) return false;
        if (std::abs(dir.y) > floorY) {
            if (!rules.floors) return false;
            // Straight up or down, so a walker stands on a slope instead of sliding off it.
            pos.y += (dir.y > 0.0f ? depth : -depth) / std::abs(dir.y);
            (dir.y > 0.0f ? result.floor : result.ceiling) = true;
            return true;
        }
        // Sideways only: the part of the move along the wall is kept.
        const float across = std::sqrt(dir.x * dir.x + dir.z * dir.z);
        if (!(across > 1e-6f)) return false;
        pos.x += dir.x * (depth / (across * across));
        pos.z += dir.z * (depth / (across * across));
        result.wall = true;
        return true;
    };
    for (int pass = 0; pass < passes; ++pass) {
        bool moved = false;
        // Faces first: once the sphere is back over a surface, the edges of its neighbours let go.
        for (const HitPolygon& poly : polygons) moved = push(poly, Touch::Face) || moved;
        for (const HitPolygon& poly : polygons) moved = push(poly, Touch::Edge) || moved;
        if (!moved) break;
    }
    result.position = Finite(pos) ? pos : from;
    return result;
}

}  // namespace kit
