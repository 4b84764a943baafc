// Merging posed copies in grid cells into one model, without the faces neighbours hide.
#include "kit/model/model_merge.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

namespace kit {
namespace {

// Corners a merged model may hold; pieces past it are left out rather than growing without end.
constexpr std::size_t kMaxMergedVertices = 1u << 24;
// Samples across a face, per side, that must all lie on its triangles for it to count as covered.
constexpr int kCoverSamples = 5;

std::atomic<std::uint64_t> nextMergedSerial{1};

float Axis(Vec3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

bool FiniteMatrix(const Mat4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Mirrors(const Mat4& m) {
    const float* a = m.m;
    return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
               a[8] * (a[1] * a[6] - a[5] * a[2]) < 0.0f;
}

// How far off a face's plane a corner may lie and still count as lying on it.
float Slack(float cellSize) { return std::max(cellSize * 0.01f, 1e-4f); }

// The face (2 * axis + side) of the cell around `c` that the triangle lies on, or -1.
int FaceOf(const Vec3 p[3], Vec3 c, float half, float slack) {
    for (int a = 0; a < 3; ++a) {
        for (int side = 0; side < 2; ++side) {
            const float plane = Axis(c, a) + (side ? half : -half);
            bool on = true;
            for (int i = 0; i < 3 && on; ++i) on = std::fabs(Axis(p[i], a) - plane) <= slack;
            if (!on) continue;
            for (int b = 0; b < 3 && on; ++b) {
                if (b == a) continue;
                for (int i = 0; i < 3 && on; ++i) on = std::fabs(Axis(p[i], b) - Axis(c, b)) <= half + slack;
            }
            if (on) return 2 * a + side;
        }
    }
    return -1;
}

// Calls f(frame, range material, a, b, c) with the indices of every whole triangle of a visible frame.
template <typename F>
void ForEachTriangle(const MergeSource& s, F&& f) {
    if (!s.data) return;
    const std::size_t frames = std::min(s.data->frames.size(), s.world.size());
    for (std::size_t fi = 0; fi < frames; ++fi) {
        if (fi < s.visible.size() && !s.visible[fi]) continue;
        if (!FiniteMatrix(s.world[fi])) continue;
        const FrameData& fr = s.data->frames[fi];
        const std::size_t n = fr.vertices.size();
        for (const MaterialRange& r : fr.ranges) {
            const std::size_t first = std::min<std::size_t>(r.first, fr.indices.size());
            const std::size_t end = std::min<std::size_t>(first + r.count, fr.indices.size());
            for (std::size_t i = first; i + 3 <= end; i += 3) {
                const std::uint32_t a = fr.indices[i], b = fr.indices[i + 1], c = fr.indices[i + 2];
                if (a >= n || b >= n || c >= n) continue;
                f(fi, r.material, a, b, c);
            }
        }
    }
}

Vec3 Corner(const MergeSource& s, std::size_t frame, std::uint32_t v) {
    const float* p = s.data->frames[frame].vertices[v].position;
    return TransformPoint(s.world[frame], {p[0], p[1], p[2]});
}

struct Flat {
    float u[3], v[3];
};

bool Inside(const Flat& t, float u, float v) {
    const float d = (t.v[1] - t.v[2]) * (t.u[0] - t.u[2]) + (t.u[2] - t.u[1]) * (t.v[0] - t.v[2]);
    if (std::fabs(d) < 1e-12f) return false;
    const float a = ((t.v[1] - t.v[2]) * (u - t.u[2]) + (t.u[2] - t.u[1]) * (v - t.v[2])) / d;
    const float b = ((t.v[2] - t.v[0]) * (u - t.u[2]) + (t.u[0] - t.u[2]) * (v - t.v[2])) / d;
    const float c = 1.0f - a - b;
    constexpr float kEdge = -1e-4f;
    return a >= kEdge && b >= kEdge && c >= kEdge;
}

std::int64_t CellKey(const int cell[3]) {
    auto part = [](int v) { return static_cast<std::int64_t>(static_cast<std::uint32_t>(v) & 0x1FFFFF); };
    return (part(cell[0]) << 42) | (part(cell[1]) << 21) | part(cell[2]);
}

// The sources by cell, the first one standing in a cell winning.
std::unordered_map<std::int64_t, std::size_t> ByCell(const std::vector<MergeSource>& sources) {
    std::unordered_map<std::int64_t, std::size_t> out;
    out.reserve(sources.size() * 2);
    for (std::size_t i = 0; i < sources.size(); ++i) out.try_emplace(CellKey(sources[i].cell), i);
    return out;
}

// The neighbour across face `face` of source `i`, when one stands right there; else -1.
long Neighbour(const std::vector<MergeSource>& sources, const std::unordered_map<std::int64_t, std::size_t>& cells,
               std::size_t i, int face, float cellSize) {
    const MergeSource& s = sources[i];
    const int axis = face / 2, step = face % 2 ? 1 : -1;
    int cell[3] = {s.cell[0], s.cell[1], s.cell[2]};
    cell[axis] += step;
    const auto it = cells.find(CellKey(cell));
    if (it == cells.end()) return -1;
    const MergeSource& n = sources[it->second];
    const float slack = Slack(cellSize);
    for (int a = 0; a < 3; ++a) {
        const float want = Axis(s.centre, a) + (a == axis ? static_cast<float>(step) * cellSize : 0.0f);
        if (!(std::fabs(Axis(n.centre, a) - want) <= slack)) return -1;
    }
    return static_cast<long>(it->second);
}

int Opposite(int face) { return face ^ 1; }

struct Bucket {
    std::vector<std::uint32_t> indices;
};

// Materials that look alike share one run whichever document they came from: colour, lighting
// factors, picture, and whether it is a document's default material.
struct MaterialKey {
    float look[9];
    int image;
    bool plain;
    bool operator<(const MaterialKey& o) const {
        for (int i = 0; i < 9; ++i)
            if (look[i] != o.look[i]) return look[i] < o.look[i];
        if (image != o.image) return image < o.image;
        return plain < o.plain;
    }
};

// The texture path is left out: the picture's handle already tells pictures apart.
MaterialKey KeyOf(const MaterialData& m, int image, bool plain) {
    MaterialKey k{{m.colour[0], m.colour[1], m.colour[2], m.colour[3], m.diffuse, m.ambient, m.emissive, m.specular,
                   m.power},
                  image,
                  plain};
    // Numbers that are not finite all key alike (the renderer draws them with its defaults), so the
    // order of keys stays an order.
    for (float& v : k.look)
        if (!std::isfinite(v)) v = -1e30f;
    return k;
}

class Builder {
public:
    explicit Builder(MergeResult& out) : out_(out) {}

    // The merged material for a source's material, made when first met.
    int Material(const MergeSource& s, int material) {
        const int image = material >= 0 && material < static_cast<int>(s.images.size()) ? s.images[material] : -1;
        MaterialData look;
        const bool known = material >= 0 && material < static_cast<int>(s.data->materials.size());
        if (known) look = s.data->materials[static_cast<std::size_t>(material)];
        const auto [it, added] = materials_.try_emplace(KeyOf(look, image, !known), static_cast<int>(looks_.size()));
        if (added) {
            looks_.push_back(look);
            images_.push_back(image);
            buckets_.emplace_back();
            // A document's default material keeps its meaning: the renderer draws it plain white.
            plain_.push_back(!known);
        }
        return it->second;
    }

    bool Full() const { return vertices_.size() >= kMaxMergedVertices; }
    // The picture a merged material is drawn with (-1: none).
    int Image(int material) const {
        return material >= 0 && material < static_cast<int>(images_.size()) ? images_[static_cast<std::size_t>(material)] : -1;
    }

    std::uint32_t AddVertex(const Vertex& v) {
        vertices_.push_back(v);
        return static_cast<std::uint32_t>(vertices_.size() - 1);
    }

    void AddTriangle(int material, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Bucket& bucket = buckets_[static_cast<std::size_t>(material)];
        bucket.indices.insert(bucket.indices.end(), {a, b, c});
    }

    // A corner of the outline frame: its place, and in place of a normal the way its hull is pushed.
    std::uint32_t AddHullVertex(Vec3 p, Vec3 push) {
        Vertex v;
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = push.x, v.normal[1] = push.y, v.normal[2] = push.z;
        hullVertices_.push_back(v);
        return static_cast<std::uint32_t>(hullVertices_.size() - 1);
    }
    void AddHullTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        hullIndices_.insert(hullIndices_.end(), {a, b, c});
    }

    void Finish() {
        auto data = std::make_shared<ModelData>();
        FrameData frame;
        frame.name = "merged";
        frame.vertices = std::move(vertices_);
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const Vertex& v : frame.vertices) {
            lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
            hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
        }
        if (frame.vertices.empty()) lo = hi = Vec3{};
        frame.min = lo;
        frame.max = hi;
        frame.pivot = (lo + hi) * 0.5f;
        // Runs in material order; the document's default material stays the default (-1).
        for (std::size_t m = 0; m < buckets_.size(); ++m) {
            const Bucket& b = buckets_[m];
            if (b.indices.empty()) continue;
            MaterialRange r;
            r.material = plain_[m] ? -1 : static_cast<int>(m);
            r.first = static_cast<std::uint32_t>(frame.indices.size());
            r.count = static_cast<std::uint32_t>(b.indices.size());
            frame.indices.insert(frame.indices.end(), b.indices.begin(), b.indices.end());
            frame.ranges.push_back(r);
        }
        std::stable_sort(frame.ranges.begin(), frame.ranges.end(),
                         [](const MaterialRange& a, const MaterialRange& b) { return a.material < b.material; });
        data->materials = looks_;
        data->min = lo;
        data->max = hi;
        data->vertexCount = frame.vertices.size();
        data->faceCount = frame.indices.size() / 3;
        data->frames.push_back(std::move(frame));
        if (!hullIndices_.empty()) {
            FrameData hull;
            hull.name = kMergedOutlineFrame;
            hull.vertices = std::move(hullVertices_);
            hull.indices = std::move(hullIndices_);
            hull.ranges.push_back({-1, 0, static_cast<std::uint32_t>(hull.indices.size())});
            hull.min = lo;
            hull.max = hi;
            hull.pivot = (lo + hi) * 0.5f;
            data->frames.push_back(std::move(hull));
        }
        data->serial = kMergedSerialBit | nextMergedSerial.fetch_add(1);
        out_.data = std::move(data);
        out_.images = images_;
    }

private:
    MergeResult& out_;
    std::map<MaterialKey, int> materials_;
    std::vector<MaterialData> looks_;
    std::vector<int> images_;
    std::vector<Bucket> buckets_;
    std::vector<bool> plain_;
    std::vector<Vertex> vertices_;
    std::vector<Vertex> hullVertices_;
    std::vector<std::uint32_t> hullIndices_;
};

// Where the outline hull pushes each corner of one frame of a copy, in the merged space: along the
// mean of the distinct face directions meeting at its place within that copy, far enough that each
// of those faces moves out by one unit (a mitred corner), as each copy's own hull was drawn.
void HullPushes(const MergeSource& s, std::size_t frame, const Mat4& normalMatrix, std::vector<Vec3>& out) {
    const FrameData& f = s.data->frames[frame];
    std::vector<Vec3> normals(f.vertices.size());
    std::map<std::tuple<float, float, float>, std::vector<Vec3>> byPlace;
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const Vertex& v = f.vertices[i];
        Vec3 n = TransformDirection(normalMatrix, {v.normal[0], v.normal[1], v.normal[2]});
        const float len = Length(n);
        if (!(len > 1e-12f) || !std::isfinite(len)) continue;
        n = n * (1.0f / len);
        auto& list = byPlace[{v.position[0], v.position[1], v.position[2]}];
        if (std::none_of(list.begin(), list.end(), [&](Vec3 m) { return Dot(m, n) > 0.999f; })) list.push_back(n);
    }
    out.assign(f.vertices.size(), Vec3{});
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const Vertex& v = f.vertices[i];
        const auto it = byPlace.find({v.position[0], v.position[1], v.position[2]});
        if (it == byPlace.end() || it->second.empty()) continue;
        Vec3 sum{};
        for (Vec3 n : it->second) sum = sum + n;
        const float len = Length(sum);
        if (!(len > 1e-6f)) continue;
        const Vec3 dir = sum * (1.0f / len);
        float least = 1.0f;
        for (Vec3 n : it->second) least = std::min(least, Dot(dir, n));
        out[i] = dir * (1.0f / std::max(least, 0.34f));  // at most three units out at a sharp edge
    }
}

// The copy's whole outline hull, hidden faces and all: where two neighbours meet on the surface the
// hull of the face they share draws the seam between them. Only its triangles on the faces toward
// sealed cells (bits as in CoveredFaces) are left out. `share`: corners at one place pushed one way
// are one corner of the hull (a cube's hull shades 8 corners, not 24).
void AddHull(const MergeSource& s, Builder& b, float cellSize, unsigned sealed, bool share) {
    const float half = cellSize * 0.5f, slack = Slack(cellSize);
    struct Shared {
        Vec3 p, push;
        std::uint32_t at;
    };
    std::vector<Shared> shared;
    std::vector<Vec3> pushes;
    std::vector<std::uint32_t> remap;
    std::size_t current = static_cast<std::size_t>(-1);
    bool mirrored = false;
    ForEachTriangle(s, [&](std::size_t frame, int, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        if (b.Full()) return;
        if (frame != current) {
            current = frame;
            Mat4 normalMatrix = s.world[frame];
            normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0.0f;
            HullPushes(s, frame, normalMatrix, pushes);
            remap.assign(s.data->frames[frame].vertices.size(), UINT32_MAX);
            mirrored = Mirrors(s.world[frame]);
            shared.clear();
        }
        if (sealed) {
            const Vec3 p[3] = {Corner(s, frame, i0), Corner(s, frame, i1), Corner(s, frame, i2)};
            const int face = FaceOf(p, s.centre, half, slack);
            if (face >= 0 && (sealed >> face & 1u)) return;
        }
        std::uint32_t at[3];
        const std::uint32_t idx[3] = {i0, i1, i2};
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& m = remap[idx[k]];
            if (m == UINT32_MAX) {
                const Vec3 p = Corner(s, frame, idx[k]);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
                const Vec3 push = pushes[idx[k]];
                const auto same = std::find_if(shared.begin(), shared.end(), [&](const Shared& v) {
                    return v.p.x == p.x && v.p.y == p.y && v.p.z == p.z && v.push.x == push.x && v.push.y == push.y &&
                           v.push.z == push.z;
                });
                if (share && same != shared.end()) {
                    m = same->at;
                } else {
                    m = b.AddHullVertex(p, push);
                    if (share) shared.push_back({p, push, m});
                }
            }
            at[k] = m;
        }
        if (mirrored) b.AddHullTriangle(at[0], at[2], at[1]);
        else b.AddHullTriangle(at[0], at[1], at[2]);
    });
}

void AddPiece(const MergeSource& s, std::size_t self, const std::vector<MergeSource>& sources,
              const std::unordered_map<std::int64_t, std::size_t>& cells, const std::vector<unsigned>& covered,
              bool mayHide, unsigned sealed, bool lean, float cellSize, Builder& b, MergeResult& out) {
    const float half = cellSize * 0.5f, slack = Slack(cellSize);
    // Which faces of this cell a neighbour hides.
    unsigned hidden = 0;
    for (int face = 0; face < 6 && mayHide; ++face) {
        const long n = Neighbour(sources, cells, self, face, cellSize);
        if (n >= 0 && (covered[static_cast<std::size_t>(n)] >> Opposite(face) & 1u)) hidden |= 1u << face;
    }
    std::vector<std::uint32_t> remap;
    std::size_t remapFrame = static_cast<std::size_t>(-1);
    Mat4 normalMatrix;
    bool mirrored = false;
    int kept = 0;
    ForEachTriangle(s, [&](std::size_t frame, int material, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        if (b.Full()) return;
        if (frame != remapFrame) {
            remap.assign(s.data->frames[frame].vertices.size(), UINT32_MAX);
            remapFrame = frame;
            normalMatrix = s.world[frame];
            normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0.0f;
            mirrored = Mirrors(s.world[frame]);
        }
        const std::uint32_t idx[3] = {i0, i1, i2};
        if (hidden) {
            const Vec3 p[3] = {Corner(s, frame, i0), Corner(s, frame, i1), Corner(s, frame, i2)};
            const int face = FaceOf(p, s.centre, half, slack);
            if (face >= 0 && (hidden >> face & 1u)) {
                ++out.trianglesLeftOut;
                return;
            }
        }
        std::uint32_t mapped[3];
        for (int k = 0; k < 3; ++k) {
            std::uint32_t& m = remap[idx[k]];
            if (m == UINT32_MAX) {
                Vertex v = s.data->frames[frame].vertices[idx[k]];
                const Vec3 p = TransformPoint(s.world[frame], {v.position[0], v.position[1], v.position[2]});
                Vec3 n = TransformDirection(normalMatrix, {v.normal[0], v.normal[1], v.normal[2]});
                const float len = Length(n);
                n = len > 1e-12f && std::isfinite(len) ? n * (1.0f / len) : Vec3{};
                v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
                v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
                m = b.AddVertex(v);
            }
            mapped[k] = m;
        }
        ++kept;
        const int merged = b.Material(s, material);
        // A mirrored copy winds its triangles the other way round: turned back, they face out again.
        if (mirrored) b.AddTriangle(merged, mapped[0], mapped[2], mapped[1]);
        else b.AddTriangle(merged, mapped[0], mapped[1], mapped[2]);
    });
    // A copy wholly hidden by its neighbours has no outline that could show.
    if (kept > 0 && s.outline > 0.0f) AddHull(s, b, cellSize, sealed, lean);
}

// The material most of the source's triangles use.
int MainMaterial(const MergeSource& s) {
    std::map<int, std::size_t> uses;
    ForEachTriangle(s, [&](std::size_t, int material, std::uint32_t, std::uint32_t, std::uint32_t) { ++uses[material]; });
    int best = -1;
    std::size_t most = 0;
    for (const auto& [m, n] : uses) {
        if (n > most) {
            most = n;
            best = m;
        }
    }
    return best;
}

// A quad facing `side` along `axis`: `corner(su, sv, p)` places each corner (su, sv are -1 or 1 along
// the face's two other axes), going round so that the first two edges' cross product points out.
template <class Corner>
void AddFacingQuad(Builder& b, int material, int axis, float side, const Corner& corner) {
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    std::uint32_t at[4];
    for (int k = 0; k < 4; ++k) {
        float p[3], n[3] = {0, 0, 0};
        corner(su[k], sv[k], p);
        n[axis] = side;
        Vertex vert;
        std::copy(p, p + 3, vert.position);
        std::copy(n, n + 3, vert.normal);
        vert.uv[0] = su[k] > 0 ? 1.0f : 0.0f;
        vert.uv[1] = sv[k] > 0 ? 0.0f : 1.0f;
        at[k] = b.AddVertex(vert);
    }
    if (side > 0) {
        b.AddTriangle(material, at[0], at[1], at[2]);
        b.AddTriangle(material, at[0], at[2], at[3]);
    } else {
        b.AddTriangle(material, at[0], at[2], at[1]);
        b.AddTriangle(material, at[0], at[3], at[2]);
    }
}

// A box standing in its cell: its faces that no neighbour shares (unless `surface` is off: another
// has laid them), and its outline hull but for the faces toward sealed cells.
void AddBox(const MergeSource& s, std::size_t self, const std::vector<MergeSource>& sources,
            const std::unordered_map<std::int64_t, std::size_t>& cells, float cellSize, bool surface, unsigned sealed,
            Builder& b, MergeResult& out) {
    if (b.Full()) return;
    const int material = b.Material(s, MainMaterial(s));
    const float h = cellSize * 0.5f;
    bool shows = false;
    for (int face = 0; face < 6; ++face) {
        if (Neighbour(sources, cells, self, face, cellSize) >= 0) {
            out.trianglesLeftOut += 2;
            continue;
        }
        shows = true;
        if (!surface) continue;
        const int axis = face / 2;
        const float side = face % 2 ? 1.0f : -1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        AddFacingQuad(b, material, axis, side, [&](float su, float sv, float p[3]) {
            p[axis] = Axis(s.centre, axis) + side * h;
            p[u] = Axis(s.centre, u) + su * h;
            p[v] = Axis(s.centre, v) + sv * h;
        });
    }
    if (!shows || !(s.outline > 0.0f)) return;
    // The box's hull, every face of it, its corners pushed out along the diagonals.
    for (int face = 0; face < 6; ++face) {
        if (sealed >> face & 1u) continue;
        const int axis = face / 2;
        const float side = face % 2 ? 1.0f : -1.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        std::uint32_t at[4];
        for (int k = 0; k < 4; ++k) {
            float p[3], push[3];
            p[axis] = Axis(s.centre, axis) + side * h;
            p[u] = Axis(s.centre, u) + su[k] * h;
            p[v] = Axis(s.centre, v) + sv[k] * h;
            push[axis] = side, push[u] = su[k], push[v] = sv[k];
            at[k] = b.AddHullVertex({p[0], p[1], p[2]}, {push[0], push[1], push[2]});
        }
        if (side > 0) {
            b.AddHullTriangle(at[0], at[1], at[2]);
            b.AddHullTriangle(at[0], at[2], at[3]);
        } else {
            b.AddHullTriangle(at[0], at[2], at[1]);
            b.AddHullTriangle(at[0], at[3], at[2]);
        }
    }
}

// The faces of each source toward a sealed cell (bits as in CoveredFaces): a neighbour hidden on every
// side by its own neighbours, or an empty cell that no air reaches from outside the sources' grid.
// Air passes through empty cells and through cells whose piece leaves a face of its cell open.
std::vector<unsigned> SealedFaces(const std::vector<MergeSource>& sources,
                                  const std::unordered_map<std::int64_t, std::size_t>& cells,
                                  const std::vector<unsigned>& covered, float cellSize) {
    std::vector<unsigned> sealed(sources.size(), 0);
    if (sources.empty()) return sealed;
    // Which faces of each source its neighbours hide.
    std::vector<unsigned> hidden(sources.size(), 0);
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (int face = 0; face < 6; ++face) {
            const long n = Neighbour(sources, cells, i, face, cellSize);
            if (n >= 0 && (covered[static_cast<std::size_t>(n)] >> Opposite(face) & 1u)) hidden[i] |= 1u << face;
        }
    // The grid around the sources, a cell of air all round.
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = sources[0].cell[a];
    for (const MergeSource& s : sources)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], s.cell[a]);
            hi[a] = std::max(hi[a], s.cell[a]);
        }
    long long extent[3], total = 1;
    for (int a = 0; a < 3; ++a) {
        extent[a] = static_cast<long long>(hi[a]) - lo[a] + 3;
        total *= extent[a];
    }
    // A grid too large to walk (cells far apart): no empty cell counts as walled in.
    constexpr long long kMaxWalk = 1 << 22;
    std::vector<std::uint8_t> air;  // 1: reached from outside
    auto slot = [&](const long long c[3]) { return (c[0] * extent[1] + c[1]) * extent[2] + c[2]; };
    auto owner = [&](const long long c[3]) -> long {
        const int cell[3] = {static_cast<int>(c[0] + lo[0] - 1), static_cast<int>(c[1] + lo[1] - 1),
                             static_cast<int>(c[2] + lo[2] - 1)};
        const auto it = cells.find(CellKey(cell));
        return it == cells.end() ? -1 : static_cast<long>(it->second);
    };
    if (total <= kMaxWalk) {
        air.assign(static_cast<std::size_t>(total), 0);
        std::vector<long long> todo;
        const long long start[3] = {0, 0, 0};
        air[static_cast<std::size_t>(slot(start))] = 1;
        todo.push_back(0);
        while (!todo.empty()) {
            const long long at = todo.back();
            todo.pop_back();
            const long long c[3] = {at / (extent[1] * extent[2]), at / extent[2] % extent[1], at % extent[2]};
            for (int face = 0; face < 6; ++face) {
                long long n[3] = {c[0], c[1], c[2]};
                n[face / 2] += face % 2 ? 1 : -1;
                if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[0] >= extent[0] || n[1] >= extent[1] || n[2] >= extent[2])
                    continue;
                const long long k = slot(n);
                if (air[static_cast<std::size_t>(k)]) continue;
                const long o = owner(n);
                if (o >= 0 && covered[static_cast<std::size_t>(o)] == 0x3Fu) continue;
                air[static_cast<std::size_t>(k)] = 1;
                todo.push_back(k);
            }
        }
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i].drawn) continue;
        for (int face = 0; face < 6; ++face) {
            int cell[3] = {sources[i].cell[0], sources[i].cell[1], sources[i].cell[2]};
            cell[face / 2] += face % 2 ? 1 : -1;
            const auto it = cells.find(CellKey(cell));
            if (it != cells.end()) {
                const long n = Neighbour(sources, cells, i, face, cellSize);
                if (n >= 0 && hidden[static_cast<std::size_t>(n)] == 0x3Fu) sealed[i] |= 1u << face;
                continue;
            }
            if (air.empty()) continue;
            const long long c[3] = {static_cast<long long>(cell[0]) - lo[0] + 1, static_cast<long long>(cell[1]) - lo[1] + 1,
                                    static_cast<long long>(cell[2]) - lo[2] + 1};
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= extent[0] || c[1] >= extent[1] || c[2] >= extent[2]) continue;
            if (!air[static_cast<std::size_t>(slot(c))]) sealed[i] |= 1u << face;
        }
    }
    return sealed;
}

// The plain boxes' open faces of a coarse model laid as few quads: in each plane, faces of one material
// side by side become one rectangle, grown along the rows first and then across them. Returns which
// sources it laid the faces of (those standing on the grid the first one sets, in a plain material).
std::vector<std::uint8_t> AddBoxQuads(const std::vector<MergeSource>& sources,
                                      const std::unordered_map<std::int64_t, std::size_t>& cells, float cellSize,
                                      Builder& b, MergeResult& out) {
    std::vector<std::uint8_t> laid(sources.size(), 0);
    const float h = cellSize * 0.5f, slack = Slack(cellSize);
    // Where cell (0, 0, 0)'s middle would be, from the first box.
    bool haveOrigin = false;
    Vec3 origin{};
    std::vector<int> material(sources.size(), -1);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const MergeSource& s = sources[i];
        if (!s.drawn || !s.data) continue;
        const auto it = cells.find(CellKey(s.cell));
        if (it == cells.end() || it->second != i) continue;
        const Vec3 grid{static_cast<float>(s.cell[0]) * cellSize, static_cast<float>(s.cell[1]) * cellSize,
                        static_cast<float>(s.cell[2]) * cellSize};
        if (!haveOrigin) {
            origin = s.centre - grid;
            haveOrigin = true;
        }
        const Vec3 at = origin + grid;
        bool onGrid = true;
        for (int a = 0; a < 3; ++a) onGrid = onGrid && std::fabs(Axis(s.centre, a) - Axis(at, a)) <= slack;
        if (!onGrid) continue;
        const int m = b.Material(s, MainMaterial(s));
        if (b.Image(m) >= 0) continue;  // a picture is laid once a box
        material[i] = m;
        laid[i] = 1;
    }
    if (!haveOrigin) return laid;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float side = face % 2 ? 1.0f : -1.0f;
        // The open faces by plane, then by (u, v) cell.
        std::map<int, std::map<std::pair<int, int>, int>> planes;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!laid[i]) continue;
            if (Neighbour(sources, cells, i, face, cellSize) >= 0) continue;
            planes[sources[i].cell[axis]][{sources[i].cell[u], sources[i].cell[v]}] = material[i];
        }
        for (auto& entry : planes) {
            const int plane = entry.first;  // a plain copy: lambdas may not capture a structured binding
            auto& faces = entry.second;
            while (!faces.empty()) {
                // The first face left (least u, then v) starts a rectangle: along v as far as it
                // goes, then along u while every cell of the next column matches.
                const auto first = faces.begin();
                const int u0 = first->first.first, v0 = first->first.second, m = first->second;
                int v1 = v0;
                for (;;) {
                    const auto next = faces.find({u0, v1 + 1});
                    if (next == faces.end() || next->second != m) break;
                    ++v1;
                }
                int u1 = u0;
                for (;;) {
                    bool whole = true;
                    for (int j = v0; j <= v1 && whole; ++j) {
                        const auto f = faces.find({u1 + 1, j});
                        whole = f != faces.end() && f->second == m;
                    }
                    if (!whole) break;
                    ++u1;
                }
                for (int i = u0; i <= u1; ++i)
                    for (int j = v0; j <= v1; ++j) faces.erase({i, j});
                out.trianglesLeftOut += 2 * ((u1 - u0 + 1) * (v1 - v0 + 1) - 1);
                if (b.Full()) continue;
                AddFacingQuad(b, m, axis, side, [&](float su, float sv, float p[3]) {
                    p[axis] = Axis(origin, axis) + static_cast<float>(plane) * cellSize + side * h;
                    p[u] = Axis(origin, u) + static_cast<float>(su < 0 ? u0 : u1) * cellSize + su * h;
                    p[v] = Axis(origin, v) + static_cast<float>(sv < 0 ? v0 : v1) * cellSize + sv * h;
                });
            }
        }
    }
    return laid;
}

}  // namespace

unsigned CoveredFaces(const MergeSource& s, float cellSize) {
    if (!s.data || !(cellSize > 0.0f) || !std::isfinite(cellSize)) return 0;
    const float half = cellSize * 0.5f, slack = Slack(cellSize);
    std::vector<Flat> onFace[6];
    double area[6] = {};
    ForEachTriangle(s, [&](std::size_t frame, int, std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        const Vec3 p[3] = {Corner(s, frame, i0), Corner(s, frame, i1), Corner(s, frame, i2)};
        const int face = FaceOf(p, s.centre, half, slack);
        if (face < 0) return;
        const int axis = face / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        Flat t;
        for (int k = 0; k < 3; ++k) {
            t.u[k] = Axis(p[k], u) - Axis(s.centre, u);
            t.v[k] = Axis(p[k], v) - Axis(s.centre, v);
        }
        area[face] += std::fabs((t.u[1] - t.u[0]) * (t.v[2] - t.v[0]) - (t.u[2] - t.u[0]) * (t.v[1] - t.v[0])) * 0.5;
        onFace[face].push_back(t);
    });
    unsigned out = 0;
    const double whole = static_cast<double>(cellSize) * cellSize;
    for (int face = 0; face < 6; ++face) {
        if (onFace[face].empty() || area[face] < whole * 0.98) continue;
        bool all = true;
        for (int i = 0; i < kCoverSamples && all; ++i) {
            for (int j = 0; j < kCoverSamples && all; ++j) {
                const float u = -half + (static_cast<float>(i) + 0.5f) * cellSize / kCoverSamples;
                const float v = -half + (static_cast<float>(j) + 0.5f) * cellSize / kCoverSamples;
                all = std::any_of(onFace[face].begin(), onFace[face].end(), [&](const Flat& t) { return Inside(t, u, v); });
            }
        }
        if (all) out |= 1u << face;
    }
    return out;
}

MergeResult MergeSources(const std::vector<MergeSource>& sources, float cellSize, bool coarse, bool lean) {
    MergeResult out;
    Builder b(out);
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) {
        b.Finish();
        return out;
    }
    const auto cells = ByCell(sources);
    std::vector<unsigned> covered(sources.size(), 0);
    if (coarse) {
        // Boxes fill their cells.
        if (lean)
            for (std::size_t i = 0; i < sources.size(); ++i) covered[i] = sources[i].data ? 0x3Fu : 0u;
    } else if (lean) {
        // Whether a neighbour is hidden on every side asks about its own neighbours too.
        for (std::size_t i = 0; i < sources.size(); ++i) covered[i] = CoveredFaces(sources[i], cellSize);
    } else {
        // Only neighbours of drawn sources matter.
        std::vector<std::uint8_t> needed(sources.size(), 0);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!sources[i].drawn) continue;
            for (int face = 0; face < 6; ++face) {
                const long n = Neighbour(sources, cells, i, face, cellSize);
                if (n >= 0) needed[static_cast<std::size_t>(n)] = 1;
            }
        }
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (needed[i]) covered[i] = CoveredFaces(sources[i], cellSize);
    }
    const std::vector<unsigned> sealed =
        lean ? SealedFaces(sources, cells, covered, cellSize) : std::vector<unsigned>(sources.size(), 0);
    const std::vector<std::uint8_t> laid =
        coarse && lean ? AddBoxQuads(sources, cells, cellSize, b, out) : std::vector<std::uint8_t>(sources.size(), 0);
    double pushSum = 0.0;
    int pushCount = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const MergeSource& s = sources[i];
        if (!s.drawn || !s.data) continue;
        // A copy standing in a cell another copy already holds is still drawn, but hides nothing.
        const auto it = cells.find(CellKey(s.cell));
        const bool owner = it != cells.end() && it->second == i;
        if (coarse) {
            if (owner) AddBox(s, i, sources, cells, cellSize, !laid[i], sealed[i], b, out);
        } else {
            AddPiece(s, i, sources, cells, covered, owner, owner ? sealed[i] : 0u, lean, cellSize, b, out);
        }
        if (s.outline > 0.0f && std::isfinite(s.outline)) {
            pushSum += s.outline;
            ++pushCount;
        }
        if (std::isfinite(s.dot)) out.dot = std::max(out.dot, s.dot);
    }
    out.outline = pushCount > 0 ? static_cast<float>(pushSum / pushCount) : 0.0f;
    b.Finish();
    return out;
}

}  // namespace kit
