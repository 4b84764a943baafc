// The kit's merged models: many placed copies made into one model that is drawn like any other.
#include <algorithm>
#include <cmath>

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

}  // namespace

int Kit::MergeModels(const MergePiece* pieces, int count, float cellSize, bool coarse, int into) {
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
    MergeResult merged = MergeSources(sources, cellSize, coarse);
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
