// What the SDL renderer needs to fill each screen pixel about once: the order of its opaque draws
// (nearest first, the sea's surface after the objects on it, the sky last) and the texture map that
// lets a surface and a layer lying on it be drawn in one pass.
#pragma once

#include <vector>

#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit {

enum class OpaqueRank { Object = 0, Surface = 1, Backdrop = 2 };

struct OpaqueDraw {
    float nearest = 0.0f;  // distance from the eye to the nearest copy's bounding sphere
    OpaqueRank rank = OpaqueRank::Object;
};

// The distance from `eye` to the sphere, 0 from inside it (NaN counts as 0).
float NearestDistance(Vec3 eye, Vec3 centre, float radius);

// The indices of `draws` in drawing order: objects, then surfaces, then the backdrop; within a rank
// nearest first, equal distances in the order given.
void FrontToBackOrder(const std::vector<OpaqueDraw>& draws, std::vector<int>& order);

// Where a layer's texture is sampled for a point of the surface it lies on:
// layer u = surface u * scaleU + offsetU, and the same for v.
struct LayerUvMap {
    float scaleU = 1.0f, scaleV = 1.0f, offsetU = 0.0f, offsetV = 0.0f;
};

// How far a layer may lie above or below its surface, as a share of the surface's width: drawn in
// one pass at the surface's height, it then slides against it by well under a texel.
constexpr float kMaxLayerLift = 0.001f;

// Fits the map when `layer` is `base` lifted or lowered a little (the same corners in the same order,
// the same triangles, equal x and z) with its texture coordinates a stretch and shift of the base's.
// False, with `out` untouched, for anything else.
bool FitLayerUv(const FrameData& base, const FrameData& layer, LayerUvMap& out);

}  // namespace kit
