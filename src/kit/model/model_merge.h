// Merging posed model copies that stand in the cells of a grid into one model: one frame, a run per
// material and picture, with the faces that neighbouring cells share and hide from each other left out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit {

// One copy as it stands: its loaded data, where each of its frames stands in the merged space, which
// frames show, and the picture of each material (kit image handle or -1).
struct MergeSource {
    std::shared_ptr<const ModelData> data;
    std::vector<Mat4> world;
    std::vector<std::uint8_t> visible;
    std::vector<int> images;
    Vec3 centre;       // the middle of its cell in the merged space
    int cell[3] = {};
    bool drawn = true;
    float outline = 0.0f;  // its outline's push in merged units (width x its radius x its scale)
    float dot = 0.0f;
};

struct MergeResult {
    std::shared_ptr<ModelData> data;  // the surface, then the outline hull (kMergedOutlineFrame)
    std::vector<int> images;          // per material of `data`
    int trianglesLeftOut = 0;         // hidden between neighbours
    float outline = 0.0f;             // the pieces' mean outline push, in merged units
    float dot = 0.0f;                 // the widest least reach
};

// Merged models are told apart from loaded documents by their serial numbers.
constexpr std::uint64_t kMergedSerialBit = std::uint64_t{1} << 63;
inline bool IsMergedModel(const ModelData& data) { return (data.serial & kMergedSerialBit) != 0; }
// A merged model's second frame, when it has one: the outline hull of every piece that shows, drawn
// only by the outline pass; each corner's normal holds the way the hull pushes it out.
constexpr const char* kMergedOutlineFrame = "outline";

// Which faces of its cell a source's triangles cover wholly, one bit per face: bit 2 * axis + (1 for
// the + side). A face counts as covered when triangles lying on it fill it (checked at a grid of
// points across it and by their area).
unsigned CoveredFaces(const MergeSource& source, float cellSize);

// The merged model of the drawn sources. `coarse`: each stands as a box filling its cell.
// `lean`: the faces of plain boxes that lie side by side in one plane and share a material become one
// quad each (boxes in a picture keep a quad each, so that the picture is laid as before), and the
// outline hull leaves out its faces toward a sealed cell: a neighbour hidden on every side, or an empty
// cell walled in so that no air from outside the grid reaches it. What the hull draws there always
// lies behind the surface.
MergeResult MergeSources(const std::vector<MergeSource>& sources, float cellSize, bool coarse, bool lean = true);

}  // namespace kit
