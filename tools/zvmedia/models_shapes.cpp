// Simple solids for the generated models.
#include "models_shapes.h"

#include <cmath>

namespace media::mqo {

namespace {
// Adds boxes, prisms, cylinders, spheres, rings, cards and height fields to an Object as faces.
// Shapes that take a transform are laid out in local coordinates and pass each corner through it.
// All but Card hand their faces to Object::Poly with a reference point behind the face, so the
// corner order in the code need not be consistent, only go round the edge. Neighbouring faces
// compute their common corners alike, which lets Object::Point share them.
constexpr float kPi = 3.14159265f;
}

// Carries +y to +z, so a cylinder's y0..y1 range becomes the same range in z.
Xf AlongZ() { return RotX(90); }
// Carries +y to +x, so y0..y1 becomes the same range in x.
Xf AlongX() { return RotZ(-90); }

void Box(Object& o, int m, Vec lo, Vec hi, const Xf& xf) {
    // Corners 0 to 3 go round the lo.z side and 4 to 7 round the hi.z side in the same order; the
    // index table below relies on this.
    const Vec c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                      {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int quads[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    // The centre goes through the same transform as the corners, because Poly compares them in
    // model space.
    const Vec centre = xf.Apply((lo + hi) * 0.5f);
    for (const auto& q : quads) {
        o.Poly({xf.Apply(c[q[0]]), xf.Apply(c[q[1]]), xf.Apply(c[q[2]]), xf.Apply(c[q[3]])}, m, centre);
    }
}

void Extrude(Object& o, int m, const std::vector<P2>& outline, float z0, float z1, const Xf& xf) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    P2 mid;
    // The mean of the corners serves as the inside point, so the outline should be convex or close
    // to it; in a deep notch a wall could be judged from the wrong side.
    for (const P2& p : outline) mid.x += p.x / n, mid.y += p.y / n;
    const Vec centre = xf.Apply({mid.x, mid.y, (z0 + z1) * 0.5f});
    std::vector<Vec> front, back;
    for (const P2& p : outline) {
        front.push_back(xf.Apply({p.x, p.y, z0}));
        back.push_back(xf.Apply({p.x, p.y, z1}));
    }
    o.Poly(front, m, centre);
    o.Poly(back, m, centre);
    for (std::size_t i = 0; i < n; ++i) {
        // Wraps from the last corner to the first, so the outline must not repeat its first corner
        // at the end.
        const std::size_t j = (i + 1) % n;
        o.Poly({front[i], front[j], back[j], back[i]}, m, centre);
    }
}

void Cylinder(Object& o, int m, float r0, float r1, float y0, float y1, int segments, const Xf& xf, bool cap0,
              bool cap1) {
    auto at = [&](float r, float y, int i) {
        // The modulo makes corner `segments` exactly corner 0, so the seam closes on shared
        // points. With 8 segments, index 8 gives angle 0 and not a rounded full turn.
        const float a = 2 * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        return xf.Apply({r * std::cos(a), y, r * std::sin(a)});
    };
    const Vec centre = xf.Apply({0, (y0 + y1) * 0.5f, 0});
    for (int i = 0; i < segments; ++i) {
        // Each side face is judged against the axis point at its own height, so thin long solids work.
        if (r0 <= 0) o.Poly({xf.Apply({0, y0, 0}), at(r1, y1, i), at(r1, y1, i + 1)}, m, centre);
        else if (r1 <= 0) o.Poly({at(r0, y0, i), at(r0, y0, i + 1), xf.Apply({0, y1, 0})}, m, centre);
        else o.Poly({at(r0, y0, i), at(r0, y0, i + 1), at(r1, y1, i + 1), at(r1, y1, i)}, m, centre);
    }
    std::vector<Vec> a, b;
    for (int i = 0; i < segments; ++i) {
        a.push_back(at(r0, y0, i));
        b.push_back(at(r1, y1, i));
    }
    // A cap is judged from a point one unit inwards along the axis, with the sign following the
    // direction from y0 to y1. For -0.4 to 0.4 that point is y = 0.6, beyond the other end but
    // still on the right side. An end with zero radius has no cap.
    if (cap0 && r0 > 0) o.Poly(a, m, xf.Apply({0, y0 + (y1 > y0 ? 1.0f : -1.0f), 0}));
    if (cap1 && r1 > 0) o.Poly(b, m, xf.Apply({0, y1 - (y1 > y0 ? 1.0f : -1.0f), 0}));
}

void Sphere(Object& o, int m, float radius, int segments, int rings, const Xf& xf, float lat0, float lat1) {
    const Vec centre = xf.Apply({0, 0, 0});
    auto at = [&](int ring, int i) {
        // Latitude goes from lat0 to lat1 in equal steps: -90 to 90 over 6 rings gives 30 degrees
        // each. A narrower range leaves the ends open, as no caps are added.
        const float lat = (lat0 + (lat1 - lat0) * static_cast<float>(ring) / static_cast<float>(rings)) * kPi / 180;
        const float lon = 2 * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        return xf.Apply({radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                         radius * std::cos(lat) * std::sin(lon)});
    };
    for (int r = 0; r < rings; ++r) {
        for (int i = 0; i < segments; ++i) {
            // At a pole the whole ring of points falls together, so that row is made of triangles.
            // The small tolerance allows for limits that are not exactly 90.
            const bool bottomPole = r == 0 && lat0 <= -89.99f, topPole = r == rings - 1 && lat1 >= 89.99f;
            if (bottomPole) o.Poly({at(r, i), at(r + 1, i), at(r + 1, i + 1)}, m, centre);
            else if (topPole) o.Poly({at(r, i), at(r + 1, i), at(r, i + 1)}, m, centre);
            else o.Poly({at(r, i), at(r + 1, i), at(r + 1, i + 1), at(r, i + 1)}, m, centre);
        }
    }
}

void Ring(Object& o, int m, float r0, float r1, float y, int segments, const Xf& xf) {
    // One unit under the ring on its axis, so the faces are turned to local +y; there is no
    // underside.
    const Vec below = xf.Apply({0, y - 1, 0});
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * i / segments, b = 2 * kPi * (i + 1) / segments;
        o.Poly({xf.Apply({r0 * std::cos(a), y, r0 * std::sin(a)}), xf.Apply({r1 * std::cos(a), y, r1 * std::sin(a)}),
                xf.Apply({r1 * std::cos(b), y, r1 * std::sin(b)}), xf.Apply({r0 * std::cos(b), y, r0 * std::sin(b)})},
               m, below);
    }
}

void Card(Object& o, int m, float halfW, float y0, float y1, const Xf& xf, bool twoSided) {
    // Corners clockwise as seen from -z: top-left, top-right, bottom-right, bottom-left.
    const Vec tl = xf.Apply({-halfW, y1, 0}), tr = xf.Apply({halfW, y1, 0});
    const Vec br = xf.Apply({halfW, y0, 0}), bl = xf.Apply({-halfW, y0, 0});
    // Uses PolyUv because a flat card has no inside to judge by; the corner order alone sets the
    // front. v = 0 is the top edge.
    o.PolyUv({tl, tr, br, bl}, m, {0, 0, 1, 0, 1, 1, 0, 1});
    // The order is reversed but each corner keeps its UV, so from behind the picture appears
    // mirrored.
    if (twoSided) o.PolyUv({tr, tl, bl, br}, m, {1, 0, 0, 0, 0, 1, 1, 1});
}

void HeightField(Object& o, int m, float half, int n, const std::function<float(float, float)>& height,
                 const std::function<int(float, float, float)>& material) {
    const float step = 2 * half / static_cast<float>(n);
    // Each corner is computed anew for every cell that touches it, so `height` must return the
    // same value for the same x and z or the cells would not join. With half 10 and n 4 the
    // corners lie at -10, -5, 0, 5 and 10.
    auto at = [&](int i, int j) {
        const float x = -half + step * i, z = -half + step * j;
        return Vec{x, height(x, z), z};
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const Vec a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const float midY = (a.y + b.y + c.y + d.y) * 0.25f;
            // An empty `material` function means `m` for the whole field; otherwise it is asked
            // once a cell, with the cell's centre and mean height.
            const int mat = material ? material((a.x + c.x) * 0.5f, midY, (a.z + c.z) * 0.5f) : m;
            // The reference point lies far below so that height differences within a cell hardly
            // affect the test and the ground faces up.
            const Vec below = {(a.x + c.x) * 0.5f, midY - 1000, (a.z + c.z) * 0.5f};
            // Four corners of uneven ground seldom lie in one plane, so the cell is split along
            // the a-c diagonal into two flat triangles.
            o.Poly({a, b, c}, mat, below);
            o.Poly({a, c, d}, mat, below);
        }
    }
}

}  // namespace media::mqo
