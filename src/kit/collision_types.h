// What collision queries answer: the hit of a segment and the polygons near a sphere or capsule.
#pragma once

#include "kit/math3d.h"

namespace kit {

struct SegmentHit {
    bool hit = false;
    Vec3 point;     // nearest hit from the segment's start (world)
    Vec3 normal;    // unit normal of the face that was hit (world, front side)
    int frame = -1;
    int material = -1;
};

struct HitPolygon {
    Vec3 corner[3];  // world
    Vec3 normal;     // unit face normal (world)
    Vec3 closest;    // the polygon's point nearest to the query (sphere centre or capsule axis)
    int frame = -1;
    int material = -1;
};

}  // namespace kit
