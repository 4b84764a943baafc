// GPU copies of loaded models.
#include "kit/sdl/gl_mesh3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "kit/model/model_merge.h"
#include "kit/sdl/gl_shader3d.h"

namespace kit {
namespace {

// Turns loaded model documents into GL buffers and keeps them by serial number. Get looks a
// document up and calls Upload on a miss; Upload joins the corners and triangles of all frames
// into one vertex and one index buffer, replacing bad numbers and dropping bad triangles on the
// way, and works out the hull directions and bounding spheres. The cache holds its documents only
// weakly, so Collect can tell which meshes have outlived theirs. A mesh has no destructor that
// frees its GL objects: they go through Free, with the context current.
struct GpuVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float hull[3];
};

// Where the outline hull pushes each corner: along the mean of the distinct face directions meeting
// at its position, far enough that every one of those faces moves out by one unit (a mitred corner),
// so that the hull of a flat-shaded block stays closed along its edges and is as thick at a corner.
void HullDirections(const FrameData& f, std::vector<GpuVertex>& out, std::size_t base) {
    // Corners are grouped by exact position, so the separate copies a flat-shaded model keeps for
    // each face meet in one entry and receive the same push.
    std::map<std::tuple<float, float, float>, std::vector<Vec3>> byPlace;
    for (const Vertex& v : f.vertices) {
        Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
        const float len = Length(n);
        // Written as a negated comparison so that a NaN length is refused along with a zero one;
        // the second test refuses infinity.
        if (!(len > 1e-12f) || !std::isfinite(len)) continue;
        n = n * (1.0f / len);
        auto& list = byPlace[{v.position[0], v.position[1], v.position[2]}];
        // Normals within about 2.6 degrees count as one direction. Otherwise a face split into
        // many triangles would weigh more in the sum and tilt the mean towards itself.
        const bool seen = std::any_of(list.begin(), list.end(), [&](Vec3 m) { return Dot(m, n) > 0.999f; });
        if (!seen) list.push_back(n);
    }
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const Vertex& v = f.vertices[i];
        Vec3 hull{};
        auto it = byPlace.find({v.position[0], v.position[1], v.position[2]});
        if (it != byPlace.end() && !it->second.empty()) {
            Vec3 sum{};
            for (Vec3 n : it->second) sum = sum + n;
            const float len = Length(sum);
            // Opposite faces, as on a paper-thin sheet, cancel out and leave no mean direction;
            // such a corner keeps a zero push.
            if (len > 1e-6f) {
                const Vec3 dir = sum * (1.0f / len);
                float least = 1.0f;
                for (Vec3 n : it->second) least = std::min(least, Dot(dir, n));
                // A face moves out by the push's length times its cosine with the push, so
                // dividing by the smallest cosine moves even the least aligned face by one unit.
                // At a cube's corner each cosine is 0.577, which gives a length of 1.73. The floor
                // of 0.34 caps the length at about 2.94.
                hull = dir * (1.0f / std::max(least, 0.34f));  // at most three units out at a sharp edge
            }
        }
        GpuVertex& g = out[base + i];
        g.hull[0] = hull.x;
        g.hull[1] = hull.y;
        g.hull[2] = hull.z;
    }
}

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A value that is not finite becomes 1, so a broken colour channel shows at full strength rather
// than vanishing.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// Brings the material into ranges the shader can work with: colour 0..1, light factors 0..4, power
// 1..256. The fallbacks for non-finite values are the defaults of Material3D, except for power's
// clamp, which applies to finite values only.
Material3D LookOf(const MaterialData& m) {
    Material3D out;
    for (int i = 0; i < 4; ++i) out.colour[i] = Clamp01(m.colour[i]);
    auto factor = [](float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 4.0f) : fallback; };
    out.diffuse = factor(m.diffuse, 0.8f);
    out.ambient = factor(m.ambient, 0.6f);
    out.emissive = factor(m.emissive, 0.0f);
    out.specular = factor(m.specular, 0.0f);
    out.power = std::isfinite(m.power) ? std::clamp(m.power, 1.0f, 256.0f) : 5.0f;
    return out;
}

}  // namespace

// First tries the mesh returned last time, then the table, then an upload. The pointer belongs to
// the cache and holds until the mesh is replaced, collected or cleared. A failed upload is not
// remembered, so the next call tries again.
Mesh3D* MeshCache::Get(const std::shared_ptr<const ModelData>& data, const std::function<void()>& beforeReplace) {
    if (!data) return nullptr;
    // The address alone proves nothing, since a new document may be allocated where a freed one
    // lay. The expiry test rules that out: while the old document is alive no other can have its
    // address.
    if (last_ && lastSerial_ == data->serial && last_->raw == data.get() && !last_->data.expired()) return last_;
    auto it = meshes_.find(data->serial);
    if (it != meshes_.end()) {
        // The same document, unless the one it was made from is gone and another took its serial.
        if (it->second->data.lock().get() == data.get()) {
            lastSerial_ = data->serial;
            last_ = it->second.get();
            return last_;
        }
        // The callback has to run before Free, because draws queued by the caller may still refer
        // to the old mesh and its buffers.
        if (beforeReplace) beforeReplace();
        Free(*it->second);
        meshes_.erase(it);
        last_ = nullptr;
    }
    std::unique_ptr<Mesh3D> mesh = Upload(data);
    if (!mesh) return nullptr;
    Mesh3D* raw = mesh.get();
    // The table owns the mesh through a pointer, so the raw pointer handed out stays valid when
    // the table grows and rehashes.
    meshes_.emplace(data->serial, std::move(mesh));
    lastSerial_ = data->serial;
    last_ = raw;
    return raw;
}

std::unique_ptr<Mesh3D> MeshCache::Upload(const std::shared_ptr<const ModelData>& data) {
    auto mesh = std::make_unique<Mesh3D>();
    mesh->data = data;
    mesh->raw = data.get();
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    // The box starts inside out, so the first corner sets both ends. If it is still inside out at
    // the end, the model had no corners and its radius is 0.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    constexpr std::size_t kMaxVertices = 1u << 26;
    const bool merged = IsMergedModel(*data);
    for (const FrameData& f : data->frames) {
        MeshFrame3D frame;
        const std::size_t base = vertices.size();
        const std::size_t n = f.vertices.size();
        // Compared by subtraction so that the sum cannot overflow; base never exceeds the limit
        // because each earlier frame passed this test. The limit covers all frames together, and
        // no GL object exists yet, so there is nothing to free on return.
        if (n > kMaxVertices - base) {
            std::fprintf(stderr, "kit: a model of more than %zu corners is not drawn\n", kMaxVertices);
            return nullptr;
        }
        vertices.resize(base + n);
        Vec3 flo{1e30f, 1e30f, 1e30f}, fhi{-1e30f, -1e30f, -1e30f};
        for (std::size_t i = 0; i < n; ++i) {
            const Vertex& v = f.vertices[i];
            GpuVertex& g = vertices[base + i];
            std::memcpy(g.position, v.position, sizeof g.position);
            std::memcpy(g.normal, v.normal, sizeof g.normal);
            std::memcpy(g.uv, v.uv, sizeof g.uv);
            // A single NaN or infinity would spoil the bounds of the frame and the model, so the
            // whole vector is replaced by zeros before it is measured.
            if (!Finite(g.position, 3)) std::fill(g.position, g.position + 3, 0.0f);
            if (!Finite(g.normal, 3)) std::fill(g.normal, g.normal + 3, 0.0f);
            if (!Finite(g.uv, 2)) std::fill(g.uv, g.uv + 2, 0.0f);
            const Vec3 p{g.position[0], g.position[1], g.position[2]};
            flo = {std::min(flo.x, p.x), std::min(flo.y, p.y), std::min(flo.z, p.z)};
            fhi = {std::max(fhi.x, p.x), std::max(fhi.y, p.y), std::max(fhi.z, p.z)};
        }
        // A merged model's outline frame carries its hull's pushes in its normals; its surface has
        // no hull of its own.
        const bool hullFrame = merged && f.name == kMergedOutlineFrame;
        if (hullFrame) {
            for (std::size_t i = 0; i < n; ++i) std::memcpy(vertices[base + i].hull, vertices[base + i].normal, sizeof(float) * 3);
        } else if (!merged) {
            HullDirections(f, vertices, base);
        }
        // Only whole triangles whose corners exist; a range that reaches outside the list is cut.
        for (const MaterialRange& r : f.ranges) {
            // Both ends are cut to the list: with 30 indices, a range starting at 24 with a count
            // of 12 ends at 30 and yields two triangles.
            const std::size_t first = std::min<std::size_t>(r.first, f.indices.size());
            const std::size_t end = std::min<std::size_t>(first + r.count, f.indices.size());
            MeshRange3D out;
            out.material = r.material;
            if (r.material >= 0 && r.material < static_cast<int>(data->materials.size()))
                out.look = LookOf(data->materials[static_cast<std::size_t>(r.material)]);
            out.first = static_cast<std::uint32_t>(indices.size());
            for (std::size_t i = first; i + 3 <= end; i += 3) {
                const std::uint32_t a = f.indices[i], b = f.indices[i + 1], c = f.indices[i + 2];
                // Indices in the document count from their own frame's first corner, so they are
                // checked against n and then moved by base: corner 2 of a frame starting at 100
                // becomes 102. Each triangle is dropped or kept whole, which keeps the count a
                // multiple of three.
                if (a >= n || b >= n || c >= n) continue;
                indices.insert(indices.end(), {std::uint32_t(base + a), std::uint32_t(base + b), std::uint32_t(base + c)});
            }
            out.count = static_cast<std::uint32_t>(indices.size()) - out.first;
            out.outlineFirst = out.first;
            // The outline count has to be taken before the hull frame's count is set to 0 on the
            // next line, or the outline would be lost as well.
            out.outlineCount = merged && !hullFrame ? 0 : out.count;
            if (hullFrame) out.count = 0;  // drawn by the outline pass only
            if (out.count > 0 || out.outlineCount > 0) frame.ranges.push_back(out);
        }
        if (n > 0) {
            // The centre is the middle of the frame's box and the radius reaches its farthest
            // corner, which is never more than half the box's diagonal. A frame without corners
            // keeps the default radius of -1.
            frame.centre = (flo + fhi) * 0.5f;
            frame.radius = 0.0f;
            for (std::size_t i = 0; i < n; ++i) {
                const GpuVertex& g = vertices[base + i];
                frame.radius = std::max(frame.radius, Length(Vec3{g.position[0], g.position[1], g.position[2]} - frame.centre));
            }
            lo = {std::min(lo.x, flo.x), std::min(lo.y, flo.y), std::min(lo.z, flo.z)};
            hi = {std::max(hi.x, fhi.x), std::max(hi.y, fhi.y), std::max(hi.z, fhi.z)};
        }
        mesh->frames.push_back(std::move(frame));
    }
    mesh->radius = hi.x >= lo.x ? Length(hi - lo) * 0.5f : 0.0f;

    glGenVertexArrays(1, &mesh->vao);
    glGenBuffers(1, &mesh->vbo);
    glGenBuffers(1, &mesh->ibo);
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(kAttrHull);
    glVertexAttribPointer(kAttrHull, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, hull)));
    // The per-copy attributes: enabled here, pointed into the instance buffer for each draw.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Five consecutive locations advance once per copy instead of once per corner.
    // SetInstanceBuffer has to be called before the first upload so that a real buffer is bound
    // here.
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(kAttrWorld + i);
        glVertexAttribDivisor(kAttrWorld + i, 1);
    }
    // The index buffer binding is part of the vertex array's state, so it is made while the array
    // is bound and stays with it for later draws.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return mesh;
}

void MeshCache::Free(Mesh3D& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.ibo) glDeleteBuffers(1, &mesh.ibo);
    mesh.vao = mesh.vbo = mesh.ibo = 0;
}

// A mesh that is also the remembered one must be forgotten before it is erased, or Get would look
// through a dangling pointer.
int MeshCache::Collect() {
    int gone = 0;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second->data.expired()) {
            if (it->second.get() == last_) last_ = nullptr;
            Free(*it->second);
            it = meshes_.erase(it);
            ++gone;
        } else {
            ++it;
        }
    }
    return gone;
}

// Needs the GL context current, because erasing the table's entries frees only their memory.
void MeshCache::Clear() {
    for (auto& [serial, mesh] : meshes_) Free(*mesh);
    meshes_.clear();
    last_ = nullptr;
}

}  // namespace kit
