// Frames from Metasequoia objects: triangles, smoothed normals and material runs.
#include "kit/model/mqo_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace kit::mqo {
namespace {

// A vertex shared by many faces is smoothed against each of them; past this many the corners
// keep their face's own normal, so a hostile fan cannot make smoothing quadratic.
constexpr std::uint32_t kMaxSmoothedFaces = 256;

struct Triangle {
    std::uint32_t corner[3];  // indices into ObjectSource::corners
    std::uint32_t face;
    int material;
};

Vec3 Normalized(Vec3 v) {
    const float length = Length(v);
    if (!(length > 1e-20f) || !std::isfinite(length)) return {};
    return v * (1.0f / length);
}

// A face's normal: the sum of its fan's cross products (the whole face's area, even when it is not
// flat), pointing out of the side its corners run clockwise on.
Vec3 FaceNormal(const ObjectSource& s, const ObjectSource::Face& f) {
    const Vec3 p0 = s.positions[s.corners[f.first]];
    Vec3 sum;
    for (std::uint32_t i = 1; i + 1 < f.count; ++i) {
        sum = sum + Cross(s.positions[s.corners[f.first + i]] - p0, s.positions[s.corners[f.first + i + 1]] - p0);
    }
    return Normalized(sum);
}

struct CornerKey {
    std::uint32_t source;
    float normal[3];
    float uv[2];
    bool operator==(const CornerKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

struct CornerHash {
    std::size_t operator()(const CornerKey& k) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&k), sizeof k));
    }
};

std::vector<Triangle> FanTriangles(const ObjectSource& s) {
    std::vector<Triangle> tris;
    std::size_t total = 0;
    for (const auto& f : s.faces) total += f.count - 2;
    tris.reserve(total);
    for (std::uint32_t face = 0; face < s.faces.size(); ++face) {
        const auto& f = s.faces[face];
        for (std::uint32_t i = 1; i + 1 < f.count; ++i) {
            tris.push_back({{f.first, f.first + i, f.first + i + 1}, face, f.material});
        }
    }
    return tris;
}

// Faces around each vertex, as offsets into one list.
void Incidence(const ObjectSource& s, std::vector<std::uint32_t>& offsets, std::vector<std::uint32_t>& list) {
    offsets.assign(s.positions.size() + 1, 0);
    for (const auto& f : s.faces) {
        for (std::uint32_t c = f.first; c < f.first + f.count; ++c) ++offsets[s.corners[c] + 1];
    }
    for (std::size_t v = 0; v < s.positions.size(); ++v) offsets[v + 1] += offsets[v];
    list.assign(offsets.back(), 0);
    std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (std::uint32_t face = 0; face < s.faces.size(); ++face) {
        const auto& f = s.faces[face];
        for (std::uint32_t c = f.first; c < f.first + f.count; ++c) list[fill[s.corners[c]]++] = face;
    }
}

void Bounds(const std::vector<Vec3>& points, Vec3& min, Vec3& max) {
    if (points.empty()) {
        min = max = Vec3{};
        return;
    }
    min = max = points.front();
    for (const Vec3& p : points) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

}  // namespace

void BuildFrame(const ObjectSource& s, FrameData& out) {
    out.name = s.name;
    out.visible = s.visible;
    Bounds(s.positions, out.min, out.max);
    out.pivot = (out.min + out.max) * 0.5f;

    const std::vector<Triangle> tris = FanTriangles(s);
    std::vector<Vec3> unit(s.faces.size());
    for (std::size_t f = 0; f < s.faces.size(); ++f) unit[f] = FaceNormal(s, s.faces[f]);

    const float facet = std::clamp(s.facetDegrees, 0.0f, 180.0f);
    const bool smooth = s.smooth && facet > 0.0f;
    const float cosLimit = std::cos(facet * 3.14159265f / 180.0f);
    std::vector<std::uint32_t> offsets, around;
    if (smooth) Incidence(s, offsets, around);

    // Material runs: triangles in order of material, document order within one material.
    std::vector<std::uint32_t> order(tris.size());
    for (std::uint32_t t = 0; t < order.size(); ++t) order[t] = t;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return tris[a].material < tris[b].material; });

    out.vertices.clear();
    out.indices.clear();
    out.ranges.clear();
    out.indices.reserve(tris.size() * 3);
    std::unordered_map<CornerKey, std::uint32_t, CornerHash> seen;
    seen.reserve(tris.size() * 3);
    for (std::uint32_t t : order) {
        const Triangle& tri = tris[t];
        if (out.ranges.empty() || out.ranges.back().material != tri.material) {
            out.ranges.push_back({tri.material, static_cast<std::uint32_t>(out.indices.size()), 0});
        }
        for (std::uint32_t c : tri.corner) {
            const std::uint32_t v = s.corners[c];
            Vec3 n = unit[tri.face];
            if (smooth && offsets[v + 1] - offsets[v] <= kMaxSmoothedFaces) {
                // The mean of the faces around the vertex that meet this one under the facet angle.
                Vec3 sum;
                for (std::uint32_t i = offsets[v]; i < offsets[v + 1]; ++i) {
                    const std::uint32_t other = around[i];
                    if (other == tri.face || Dot(n, unit[other]) >= cosLimit) sum = sum + unit[other];
                }
                const Vec3 smoothed = Normalized(sum);
                if (Length(smoothed) > 0.5f) n = smoothed;
            }
            if (!(Length(n) > 0.5f)) n = {0.0f, 1.0f, 0.0f};  // a degenerate face
            CornerKey key{};
            key.source = v;
            key.normal[0] = n.x;
            key.normal[1] = n.y;
            key.normal[2] = n.z;
            key.uv[0] = s.uvs[2 * c];
            key.uv[1] = s.uvs[2 * c + 1];
            auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(out.vertices.size()));
            if (fresh) {
                Vertex vertex;
                const Vec3 p = s.positions[v];
                vertex.position[0] = p.x;
                vertex.position[1] = p.y;
                vertex.position[2] = p.z;
                std::memcpy(vertex.normal, key.normal, sizeof vertex.normal);
                std::memcpy(vertex.uv, key.uv, sizeof vertex.uv);
                out.vertices.push_back(vertex);
            }
            out.indices.push_back(it->second);
        }
        out.ranges.back().count += 3;
    }
}

}  // namespace kit::mqo
