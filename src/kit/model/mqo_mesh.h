// One Metasequoia object as read from its document, and its turning into a frame the renderer
// draws: fanned triangles, normals smoothed under the facet angle, runs grouped by material.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit::mqo {

struct ObjectSource {
    struct Face {
        std::uint32_t first = 0;  // first corner in `corners`
        std::uint32_t count = 0;  // corners (3 or more)
        int material = -1;
    };
    std::string name;            // CP932
    int depth = 0;
    bool visible = true;
    bool smooth = true;          // "shading 1"; flat faces otherwise
    float facetDegrees = 59.5f;  // faces meeting at a smaller angle share their normals
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> corners;  // vertex index of each face corner
    std::vector<float> uvs;              // u, v of each face corner (0, 0 when the face has none)
    std::vector<Face> faces;
};

// Fills the frame's name, visibility, vertices, indices, ranges, bounds and pivot (the bounds' centre).
// Every corner must name an existing position (the reader checks).
void BuildFrame(const ObjectSource& source, FrameData& out);

}  // namespace kit::mqo
