// The kit's merged models: many placed copies made into one model that is drawn like any other.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "kit/backend.h"
#include "kit/collision_store.h"
#include "kit/kit.h"
#include "kit/model/model_merge.h"
#include "kit/model/model_table.h"

namespace kit {
namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The textures a draw of the copy would use, per material (the copy's own picture included).
std::vector<int> CopyTextures(const ModelInstance& m) {
    const std::size_t materials = m.data->materials.size();
    std::vector<int> out(materials, kInvalid);
    if (m.textures) std::copy_n(m.textures->images.begin(), std::min(materials, m.textures->images.size()), out.begin());
    if (m.firstTexture != kInvalid && materials > 0) {
        std::size_t slot = 0;
        while (slot < materials && m.data->materials[slot].texturePath.empty()) ++slot;
        out[slot < materials ? slot : 0] = m.firstTexture;
    }
    return out;
}

// The copy's size across: what its outline's width is a share of.
float Radius(const ModelData& d, Vec3 scale) {
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return Length(d.max - d.min) * 0.5f * (std::isfinite(s) ? s : 0.0f);
}

// Lighting factors of a plain, opaque material: runs that share them can share a colour strip.
using LightKey = std::array<float, 5>;

bool Collapsible(const MaterialData& m, int image) {
    if (image != kInvalid || !(m.colour[3] >= 1.0f)) return false;
    for (float v : {m.colour[0], m.colour[1], m.colour[2], m.diffuse, m.ambient, m.emissive, m.specular, m.power})
        if (!std::isfinite(v)) return false;
    return true;
}

std::uint32_t Texel(const float c[3]) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// Plain materials that differ only in colour become one run, so that a ship of many paints is drawn
// with few calls: their colours go into a strip picture, a texel each, and the corners of their
// triangles point at their texel (a corner shared by two colours is doubled). The strips belong to
// `owned`.
void CollapseColours(Backend& backend, ModelData& data, std::vector<int>& images, TextureSet& owned) {
    constexpr std::size_t kStrip = 256;  // texels a strip holds; colours past it keep runs of their own
    if (data.frames.empty()) return;
    FrameData& f = data.frames[0];
    std::map<LightKey, std::vector<std::size_t>> groups;  // ranges by lighting
    for (std::size_t r = 0; r < f.ranges.size(); ++r) {
        const int m = f.ranges[r].material;
        if (m < 0 || m >= static_cast<int>(data.materials.size()) || m >= static_cast<int>(images.size())) continue;
        const MaterialData& look = data.materials[static_cast<std::size_t>(m)];
        if (!Collapsible(look, images[static_cast<std::size_t>(m)])) continue;
        std::vector<std::size_t>& g = groups[{look.diffuse, look.ambient, look.emissive, look.specular, look.power}];
        if (g.size() < kStrip) g.push_back(r);
    }
    std::vector<std::uint8_t> gone(f.ranges.size(), 0);
    std::vector<MaterialRange> added;
    std::vector<std::vector<std::uint32_t>> addedIndices;
    std::vector<std::uint32_t> texelOf(f.vertices.size(), UINT32_MAX);
    for (const auto& [light, ranges] : groups) {
        if (ranges.size() < 2) continue;
        const int width = static_cast<int>(ranges.size());
        const int strip = backend.MakeImage(width, 1, false);
        if (strip == kInvalid) continue;
        std::vector<std::uint32_t> pixels;
        for (std::size_t r : ranges) pixels.push_back(Texel(data.materials[static_cast<std::size_t>(f.ranges[r].material)].colour));
        if (!backend.WriteImagePixels(strip, pixels.data(), width, 1)) {
            backend.DeleteImage(strip);
            continue;
        }
        owned.images.push_back(strip);
        MaterialData look = data.materials[static_cast<std::size_t>(f.ranges[ranges[0]].material)];
        look.colour[0] = look.colour[1] = look.colour[2] = look.colour[3] = 1.0f;
        look.name = "colours";
        data.materials.push_back(look);
        images.push_back(strip);
        MaterialRange run;
        run.material = static_cast<int>(data.materials.size() - 1);
        std::vector<std::uint32_t> indices;
        for (std::size_t slot = 0; slot < ranges.size(); ++slot) {
            const MaterialRange& r = f.ranges[ranges[slot]];
            gone[ranges[slot]] = 1;
            const float u = (static_cast<float>(slot) + 0.5f) / static_cast<float>(width);
            const std::size_t end = std::min<std::size_t>(std::size_t(r.first) + r.count, f.indices.size());
            for (std::size_t i = r.first; i < end; ++i) {
                std::uint32_t v = f.indices[i];
                if (v >= f.vertices.size()) continue;
                const std::uint32_t key = static_cast<std::uint32_t>(images.size() - 1) << 8 | static_cast<std::uint32_t>(slot);
                if (texelOf[v] != UINT32_MAX && texelOf[v] != key) {
                    f.vertices.push_back(f.vertices[v]);
                    texelOf.push_back(UINT32_MAX);
                    v = static_cast<std::uint32_t>(f.vertices.size() - 1);
                }
                texelOf[v] = key;
                f.vertices[v].uv[0] = u;
                f.vertices[v].uv[1] = 0.5f;
                indices.push_back(v);
            }
        }
        added.push_back(run);
        addedIndices.push_back(std::move(indices));
    }
    if (added.empty()) return;
    std::vector<std::uint32_t> indices;
    std::vector<MaterialRange> ranges;
    for (std::size_t r = 0; r < f.ranges.size(); ++r) {
        if (gone[r]) continue;
        MaterialRange kept = f.ranges[r];
        const std::size_t first = std::min<std::size_t>(kept.first, f.indices.size());
        const std::size_t end = std::min<std::size_t>(first + kept.count, f.indices.size());
        kept.first = static_cast<std::uint32_t>(indices.size());
        indices.insert(indices.end(), f.indices.begin() + static_cast<std::ptrdiff_t>(first),
                       f.indices.begin() + static_cast<std::ptrdiff_t>(end));
        kept.count = static_cast<std::uint32_t>(indices.size()) - kept.first;
        ranges.push_back(kept);
    }
    for (std::size_t a = 0; a < added.size(); ++a) {
        MaterialRange run = added[a];
        run.first = static_cast<std::uint32_t>(indices.size());
        indices.insert(indices.end(), addedIndices[a].begin(), addedIndices[a].end());
        run.count = static_cast<std::uint32_t>(indices.size()) - run.first;
        ranges.push_back(run);
    }
    f.indices = std::move(indices);
    f.ranges = std::move(ranges);
    data.vertexCount = f.vertices.size();
}

}  // namespace

int Kit::MergeModels(const MergePiece* pieces, int count, float cellSize, bool coarse, int into, bool lean) {
    if (into != kInvalid) {
        const ModelInstance* target = models_->Find(into);
        if (!target || !target->merged) return kInvalid;
    }
    std::vector<MergeSource> sources;
    auto textures = std::make_shared<TextureSet>();  // borrowed pictures: nothing of its own to free
    if (pieces && count > 0) {
        sources.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const MergePiece& p = pieces[i];
            const ModelInstance* m = models_->Find(p.model);
            if (!m || !m->data || m->merged || !Finite(p.position) || !Finite(p.rotation)) continue;
            if (m->opacity < 1.0f || m->drawMode == 2) continue;
            MergeSource s;
            s.data = m->data;
            const Mat4 placed = Multiply(Translation(p.position), Multiply(RotationXYZ(p.rotation), Scaling(m->scale)));
            InstanceFrameMatrices(*m, s.world, &s.visible, &placed);
            s.images = CopyTextures(*m);
            s.centre = p.position;
            std::copy(p.cell, p.cell + 3, s.cell);
            s.drawn = p.drawn;
            s.outline = m->outlineWidth * Radius(*m->data, m->scale);
            s.dot = m->outlineDotWidth;
            if (p.drawn && m->textures &&
                std::find(textures->borrowed.begin(), textures->borrowed.end(), m->textures) == textures->borrowed.end())
                textures->borrowed.push_back(m->textures);
            sources.push_back(std::move(s));
        }
    }
    MergeResult merged = MergeSources(sources, cellSize, coarse, lean);
    // The colour strips are the merged model's own pictures: they go with it.
    auto strips = std::make_shared<TextureSet>();
    strips->backend = backend_.get();
    if (merged.data) CollapseColours(*backend_, *merged.data, merged.images, *strips);
    if (!strips->images.empty()) textures->borrowed.push_back(strips);
    textures->images = merged.images;
    ModelInstance out;
    out.data = merged.data;
    out.textures = std::move(textures);
    out.frameLocal.assign(out.data->frames.size(), Mat4{});
    out.frameVisible.assign(out.data->frames.size(), 1);
    out.merged = true;
    // One outline for the whole: the pieces' own push, as a share of the merged model's size.
    const float radius = Length(out.data->max - out.data->min) * 0.5f;
    out.outlineWidth = radius > 1e-6f ? merged.outline / radius : 0.0f;
    out.outlineDotWidth = merged.dot;
    if (into != kInvalid) {
        ModelInstance* target = models_->Find(into);
        out.position = target->position;
        out.rotation = target->rotation;
        collision_->Forget(into);
        *target = std::move(out);
        return into;
    }
    return models_->Add(std::move(out));
}

int Kit::ModelTriangleCount(int model) const {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data) return 0;
    std::size_t n = 0;
    // A merged model's outline hull is not counted: only what the surface shows.
    const std::size_t frames = IsMergedModel(*m->data) ? std::min<std::size_t>(1, m->data->frames.size()) : m->data->frames.size();
    for (std::size_t f = 0; f < frames; ++f) n += m->data->frames[f].indices.size() / 3;
    return static_cast<int>(std::min<std::size_t>(n, 0x7FFFFFFF));
}

}  // namespace kit
