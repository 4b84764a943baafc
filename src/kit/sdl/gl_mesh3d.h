// GPU copies of loaded models for the SDL kit's 3D pass: one vertex, index and vertex-array object
// per model document, made on first draw and freed once nothing holds the document any more.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kit/math3d.h"
#include "kit/model/model_data.h"

namespace kit {

// What the shader needs of a material.
struct Material3D {
    float colour[4] = {1, 1, 1, 1};
    float diffuse = 0.8f, ambient = 0.6f, emissive = 0.0f, specular = 0.0f, power = 5.0f;
};

struct MeshRange3D {
    int material = -1;
    Material3D look;
    std::uint32_t first = 0;  // into the mesh's index buffer (all frames)
    std::uint32_t count = 0;  // indices, a multiple of three
    // The triangles the outline hull is drawn from: the range's own, except in a merged model, whose
    // surface has none and whose outline frame is drawn by the outline pass alone (count 0).
    std::uint32_t outlineFirst = 0, outlineCount = 0;
};

struct MeshFrame3D {
    std::vector<MeshRange3D> ranges;
    Vec3 centre;          // bounding sphere (model space)
    float radius = -1.0f; // < 0: no triangles
};

struct Mesh3D {
    std::weak_ptr<const ModelData> data;
    const ModelData* raw = nullptr;  // which document this was made from
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<MeshFrame3D> frames;
    float radius = 0.0f;  // of the whole model, for the outline's width
};

class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The GPU mesh of a document, made when first asked for; null when there is nothing to draw.
    // When a mesh kept under the same serial belonged to another document, `beforeReplace` runs
    // first (the caller draws what it queued with the old one) and the old mesh goes.
    Mesh3D* Get(const std::shared_ptr<const ModelData>& data, const std::function<void()>& beforeReplace);
    // Frees meshes whose documents are gone. Returns how many went.
    int Collect();
    void Clear();
    int Count() const { return static_cast<int>(meshes_.size()); }

    // The per-copy attributes come from this buffer; the renderer points them per draw.
    void SetInstanceBuffer(GLuint buffer) { instanceBuffer_ = buffer; }

private:
    std::unique_ptr<Mesh3D> Upload(const std::shared_ptr<const ModelData>& data);
    void Free(Mesh3D& mesh);

    std::unordered_map<std::uint64_t, std::unique_ptr<Mesh3D>> meshes_;
    GLuint instanceBuffer_ = 0;
    std::uint64_t lastSerial_ = 0;
    Mesh3D* last_ = nullptr;
};

}  // namespace kit
