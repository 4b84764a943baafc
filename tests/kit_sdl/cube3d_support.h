// Hand-made models for the 3D renderer tests: a cube of 8 corners and 12 triangles, front faces
// clockwise as seen from outside, one material per face, and a helper that draws copies of it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/backend.h"
#include "kit/model/model_data.h"

namespace zvtest {

enum CubeFace { kFront, kBack, kRight, kLeft, kTop, kBottom };  // -z, +z, +x, -x, +y, -y

struct Rgbf {
    float r = 1, g = 1, b = 1;
};

// A cube from -half to +half. Corner i sits at x = +half when (i & 1), y when (i & 2), z when (i & 4).
// Smooth: the 8 corners shared by all faces, with normals pointing out along the diagonals. Flat:
// 4 corners of its own per face with the face's normal, as block models come from the loader.
inline std::shared_ptr<kit::ModelData> MakeCube(float half, const std::vector<Rgbf>& faceColours, float alpha = 1.0f,
                                                bool flat = false) {
    static std::uint64_t nextSerial = 1'000'000;
    auto d = std::make_shared<kit::ModelData>();
    d->serial = nextSerial++;
    kit::FrameData f;
    f.name = "cube";
    auto corner = [half](int i, const float* normal) {
        kit::Vertex v;
        const float s[3] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        for (int a = 0; a < 3; ++a) {
            v.position[a] = s[a] * half;
            v.normal[a] = normal ? normal[a] : s[a] * 0.57735027f;
        }
        return v;
    };
    // Each face top-left, top-right, bottom-right, bottom-left as seen from outside.
    static constexpr int kQuads[6][4] = {{2, 3, 1, 0}, {7, 6, 4, 5}, {3, 7, 5, 1},
                                         {6, 2, 0, 4}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    static constexpr float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (!flat)
        for (int i = 0; i < 8; ++i) f.vertices.push_back(corner(i, nullptr));
    for (int q = 0; q < 6; ++q) {
        const int material = faceColours.size() >= 6 ? q : 0;
        int c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = kQuads[q][k];
            if (flat) {
                kit::Vertex v = corner(kQuads[q][k], kNormals[q]);
                v.uv[0] = kUv[k][0];
                v.uv[1] = kUv[k][1];
                c[k] = static_cast<int>(f.vertices.size());
                f.vertices.push_back(v);
            }
        }
        for (int i : {c[0], c[1], c[2], c[0], c[2], c[3]}) f.indices.push_back(static_cast<std::uint32_t>(i));
        if (!f.ranges.empty() && f.ranges.back().material == material) {
            f.ranges.back().count += 6;
        } else {
            f.ranges.push_back({material, static_cast<std::uint32_t>(q * 6), 6});
        }
    }
    f.min = {-half, -half, -half};
    f.max = {half, half, half};
    d->frames.push_back(f);
    for (const Rgbf& c : faceColours) {
        kit::MaterialData m;
        m.colour[0] = c.r;
        m.colour[1] = c.g;
        m.colour[2] = c.b;
        m.colour[3] = alpha;
        d->materials.push_back(m);
    }
    d->min = f.min;
    d->max = f.max;
    d->vertexCount = f.vertices.size();
    d->faceCount = 6;
    return d;
}

struct CopyLook {
    float opacity = 1.0f;
    int drawMode = 0;
    float outlineWidth = 0.0f, outlineDotWidth = 0.0f;
    int texture = kit::kInvalid;  // for every material
    bool mirrorX = false;         // scaled by -1 across x
};

// Draws one copy at `position`, scaled by `scale`.
inline void DrawCopy(kit::Backend& backend, const std::shared_ptr<kit::ModelData>& data, kit::Vec3 position,
                     float scale = 1.0f, const CopyLook& look = {}) {
    const kit::Vec3 s{look.mirrorX ? -scale : scale, scale, scale};
    std::vector<kit::Mat4> world(data->frames.size(), kit::Multiply(kit::Translation(position), kit::Scaling(s)));
    std::vector<std::uint8_t> visible(data->frames.size(), 1);
    std::vector<int> textures(data->materials.size(), look.texture);
    kit::ModelDrawItem item;
    item.data = data;
    item.frameWorld = world.data();
    item.frameVisible = visible.data();
    item.frameCount = static_cast<int>(world.size());
    item.textures = textures.data();
    item.textureCount = static_cast<int>(textures.size());
    item.opacity = look.opacity;
    item.drawMode = look.drawMode;
    item.outlineWidth = look.outlineWidth;
    item.outlineDotWidth = look.outlineDotWidth;
    backend.DrawModel(item);
}

}  // namespace zvtest
