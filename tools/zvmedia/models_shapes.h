// Simple solids for the generated models: boxes, extruded outlines, cylinders and cones, spheres,
// flat quads and height fields. Every solid is placed by a transform and faces outwards.
#pragma once

#include <functional>
#include <vector>

#include "models_mqo.h"

namespace media::mqo {

struct P2 {
    float x = 0, y = 0;
};

// An axis-aligned box from `lo` to `hi` (before the transform).
void Box(Object& o, int m, Vec lo, Vec hi, const Xf& xf = {});
// A convex outline in the x-y plane extruded along z from z0 to z1.
void Extrude(Object& o, int m, const std::vector<P2>& outline, float z0, float z1, const Xf& xf = {});
// A cylinder or cone frustum around the y axis from y0 (radius r0) to y1 (radius r1); caps optional.
// A radius of 0 ends in a point.
void Cylinder(Object& o, int m, float r0, float r1, float y0, float y1, int segments, const Xf& xf = {},
              bool cap0 = true, bool cap1 = true);
// A sphere (or a band of it between the latitudes, in degrees from -90 to 90) around the origin.
void Sphere(Object& o, int m, float radius, int segments, int rings, const Xf& xf = {}, float lat0 = -90,
            float lat1 = 90);
// A flat ring (annulus) in the x-z plane at height y, facing up.
void Ring(Object& o, int m, float r0, float r1, float y, int segments, const Xf& xf = {});
// A rectangle in the x-y plane facing -z (towards a viewer in front), with UVs 0..1 over it;
// `twoSided` adds the back.
void Card(Object& o, int m, float halfW, float y0, float y1, const Xf& xf = {}, bool twoSided = true);
// A height field over the x-z square [-half, half]^2 in n x n cells; height(x, z) gives y.
void HeightField(Object& o, int m, float half, int n, const std::function<float(float, float)>& height,
                 const std::function<int(float, float, float)>& material = {});

// The turn from the y axis to the z axis (for cylinders lying along z) and to the x axis.
Xf AlongZ();
Xf AlongX();

}  // namespace media::mqo
