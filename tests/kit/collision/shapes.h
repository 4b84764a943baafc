// Small known meshes for the collision tests: boxes and quads wound clockwise from the front, random
// triangle soups and bumpy ground, and a brute-force answer to compare grids against.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kit/collision.h"

namespace zvtest {

inline kit::Vec3 V(float x, float y, float z) { return {x, y, z}; }

// A quad a-b-c-d (clockwise from its front) as two triangles; frame and material tag them.
inline void AddQuad(std::vector<kit::CollisionTriangle>& out, kit::Vec3 a, kit::Vec3 b, kit::Vec3 c, kit::Vec3 d,
                    int frame) {
    out.push_back({{a, b, c}, frame, 0});
    out.push_back({{a, c, d}, frame, 1});
}

// The six outward normals in the order AddBox tags the faces (frame = face index).
inline const kit::Vec3 kBoxNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// An axis-aligned box whose faces look outwards.
inline void AddBox(std::vector<kit::CollisionTriangle>& out, kit::Vec3 lo, kit::Vec3 hi) {
    const kit::Vec3 size = hi - lo;
    const kit::Vec3 ax{size.x, 0, 0}, ay{0, size.y, 0}, az{0, 0, size.z};
    // For each face: its corner and two sides u, v with cross(u, v) pointing out.
    const kit::Vec3 base[6] = {lo, {hi.x, lo.y, lo.z}, lo, {lo.x, hi.y, lo.z}, lo, {lo.x, lo.y, hi.z}};
    const kit::Vec3 u[6] = {az, ay, ax, az, ay, ax};
    const kit::Vec3 v[6] = {ay, az, az, ax, ax, ay};
    for (int f = 0; f < 6; ++f) AddQuad(out, base[f], base[f] + u[f], base[f] + u[f] + v[f], base[f] + v[f], f);
}

// Ground over x, z in 0..n*cell with gentle bumps, faces up.
inline std::vector<kit::CollisionTriangle> BumpyGround(int n, float cell, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> h(-0.3f * cell, 0.3f * cell);
    std::vector<float> height((n + 1) * (n + 1));
    for (float& y : height) y = h(rng);
    auto at = [&](int i, int k) { return kit::Vec3{i * cell, height[k * (n + 1) + i], k * cell}; };
    std::vector<kit::CollisionTriangle> out;
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) AddQuad(out, at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k), 0);
    }
    return out;
}

// Triangles of assorted sizes scattered through a 100 x 40 x 100 box.
inline std::vector<kit::CollisionTriangle> TriangleSoup(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> cx(0, 100), cy(0, 40), side(-1, 1), size(0.5f, 25.0f);
    std::vector<kit::CollisionTriangle> out;
    for (int i = 0; i < count; ++i) {
        const kit::Vec3 c{cx(rng), cy(rng), cx(rng)};
        const float s = size(rng);
        kit::CollisionTriangle t;
        for (auto& v : t.v) v = c + kit::Vec3{side(rng), side(rng), side(rng)} * s;
        out.push_back(t);
    }
    return out;
}

inline void NumberTriangles(std::vector<kit::CollisionTriangle>& tris) {
    for (std::size_t i = 0; i < tris.size(); ++i) tris[i].frame = static_cast<int>(i);
}

// The nearest hit over every triangle, lowest index first on a tie; t < 0 when none.
inline int BruteSegment(const std::vector<kit::CollisionTriangle>& tris, kit::Vec3 from, kit::Vec3 to, float& bestT) {
    int best = -1;
    bestT = -1.0f;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        float t;
        if (kit::SegmentTriangle(from, to, tris[i].v[0], tris[i].v[1], tris[i].v[2], t) && (best < 0 || t < bestT)) {
            best = static_cast<int>(i);
            bestT = t;
        }
    }
    return best;
}

inline void ExpectNear(kit::Vec3 got, kit::Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

inline bool Finite(kit::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace zvtest
