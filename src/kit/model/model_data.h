// A loaded model: materials, frames (the document's objects) with their triangles, named animations
// and bounds. Loaded once and shared, read-only, by every copy of the model and by the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/math3d.h"

namespace kit {

struct MaterialData {
    std::string name;          // CP932
    float colour[4] = {1, 1, 1, 1};  // r, g, b, alpha
    float diffuse = 0.8f, ambient = 0.6f, emissive = 0.0f, specular = 0.0f, power = 5.0f;
    std::string texturePath;   // game path of the texture (resolved against the model's folder), or empty
};

// One corner of a triangle as the renderer draws it: model-space position, normal and texture coordinate.
struct Vertex {
    float position[3] = {};
    float normal[3] = {};
    float uv[2] = {};
};

// The triangles of one frame that share a material, as a run of its index list.
struct MaterialRange {
    int material = -1;         // -1: the document's default (no material)
    std::uint32_t first = 0;   // first index
    std::uint32_t count = 0;   // number of indices (three a triangle)
};

struct FrameData {
    std::string name;          // CP932
    bool visible = true;
    int parent = -1;           // frame this one hangs from (the document's depth), or -1
    Vec3 pivot;                // the frame's origin in model space: what FramePosition reports and animations turn about
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<MaterialRange> ranges;  // sorted by material
    Vec3 min, max;             // bounds of its vertices (model space)
};

// Keyframed motion of one frame: translation (model units) and rotation (radians about x, y, z),
// applied about the frame's pivot on top of its rest pose; linear between keys.
struct AnimationKey {
    float time = 0.0f;
    Vec3 move;
    Vec3 turn;
    bool visible = true;
};

struct AnimationTrack {
    int frame = -1;
    std::vector<AnimationKey> keys;  // sorted by time
};

struct AnimationData {
    std::string name;
    float totalTime = 0.0f;
    std::vector<AnimationTrack> tracks;
};

struct ModelData {
    std::uint64_t serial = 0;  // unique per loaded document: the renderer keys its buffers by it
    std::vector<MaterialData> materials;
    std::vector<FrameData> frames;
    std::vector<AnimationData> animations;
    Vec3 min, max;             // bounds of all frames (model space, rest pose)
    std::size_t vertexCount = 0;  // as in the document
    std::size_t faceCount = 0;    // as in the document (a quad counts once)
};

}  // namespace kit
