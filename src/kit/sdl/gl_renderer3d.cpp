// The SDL kit's 3D pass: the queue of copies and quads, and how it is drawn.
#include "kit/sdl/gl_renderer3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kit/sdl/gl_renderer.h"

namespace kit {
namespace {

// The longest of the first three columns, by which a mesh's radius is multiplied before culling.
// Axes scaled by 1, 2 and 3 give 3, so a radius of 2 is tested as 6.
float ColumnScale(const Mat4& m) {
    float s = 0.0f;
    for (int c = 0; c < 3; ++c)
        s = std::max(s, std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2]));
    return s;
}

// A negative determinant means the matrix turns the triangles' winding round: scaling by -1 on one
// axis gives true, on two axes false. DrawModel puts the answer in the group key, so mirrored and
// plain copies never share a group.
bool Mirrors(const Mat4& m) {
    const float* a = m.m;  // the 3 x 3 part's determinant
    return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) + a[8] * (a[1] * a[6] - a[5] * a[2]) < 0.0f;
}

// Callers drop a copy whose matrix fails this, because a NaN makes every ordered comparison false
// and would slip through tests such as the sign in Mirrors.
bool FiniteMatrix(const Mat4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// The scroll offsets are not mixed in, so keys differing only there hash alike and are left for
// the key's == to tell apart. Keys that compare equal must hash alike, or a group would be made
// twice.
std::size_t GlRenderer3D::KeyHash::operator()(const GroupKey& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.frame));
    mix(static_cast<std::size_t>(k.range));
    mix(static_cast<std::size_t>(k.image));
    std::uint32_t a, b;
    // The bits are hashed rather than the value cast to an integer, which would turn widths of
    // 0.25 and 0.5 both into 0.
    std::memcpy(&a, &k.outline, 4);
    std::memcpy(&b, &k.dot, 4);
    mix(a);
    mix(b);
    mix(k.mirrored ? 1u : 0u);
    mix(k.backdrop ? 1u : 0u);
    return h;
}

// Calling it again after success does nothing. Failing shaders stop it before any buffer is made,
// while failing billboards cost only the billboard batches. ready_ is set last, and the draw calls
// return early until then.
bool GlRenderer3D::Init() {
    if (ready_) return true;
    if (!shaders_.Build()) return false;
    if (!billboards_.Build()) std::fprintf(stderr, "kit: billboard batches are not drawn on this machine\n");
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &quadBuffer_);
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so
    // quadBuffer_ has to be bound before the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glBindVertexArray(0);
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeat lets scrolled coordinates run past 1. A bound sampler overrides the texture's own
    // filter and wrap settings.
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    meshes_.SetInstanceBuffer(instanceBuffer_);
    UpdateView(view_);
    // DrawModel culls against this frustum even when SetView has not been called yet.
    frustum_ = MakeFrustum(view_.viewProjection);
    ready_ = true;
    return true;
}

// Whatever is still queued is dropped, not drawn. Zeroing each name after its deletion lets a
// second call pass over it, and clearing ready_ lets Init build everything again.
void GlRenderer3D::Shutdown() {
    groupIndex_.clear();
    groups_.clear();
    active_.clear();
    lastGroup_ = -1;
    translucent_.clear();
    surfaces_.clear();
    layerMaps_.clear();
    quads_.clear();
    meshes_.Clear();
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (quadBuffer_) glDeleteBuffers(1, &quadBuffer_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (sampleQuery_) glDeleteQueries(1, &sampleQuery_);
    sampleQuery_ = 0;
    sampler_ = quadVao_ = quadBuffer_ = instanceBuffer_ = 0;
    billboards_.Destroy();
    shaders_.Destroy();
    program_ = nullptr;
    ready_ = false;
}

void GlRenderer3D::SetView(const View3D& view) {
    // Queued copies were culled and measured from the old eye, so they have to be drawn before the
    // view changes.
    Flush();
    view_ = view;
    frustum_ = MakeFrustum(view_.viewProjection);
}

void GlRenderer3D::SetState(const RenderState3D& state) {
    // Queued items carry no render state of their own, so they must be drawn while the state they
    // were queued under still holds.
    Flush();
    state_ = state;
}

// Turns an image and a source rectangle into a texture with a UV offset and size, writing out only
// on success. An image at x 64 of a 256 wide texture, with srcX 32 and srcW 64, gets offset 96 /
// 256 = 0.375 and size 0.25.
bool GlRenderer3D::ResolveImage(int image, int srcX, int srcY, int srcW, int srcH, Texture3D& out) const {
    const TextureTable& table = renderer_.Textures();
    const GlImage* img = table.Image(image);
    const GlTexture* tex = img ? table.Texture(img->texture) : nullptr;
    if (!tex || tex->w <= 0 || tex->h <= 0) return false;
    if (srcW < 0) {  // the whole image
        srcX = srcY = 0;
        srcW = img->w;
        srcH = img->h;
    }
    // Subtracting on the image's side avoids overflow in srcX + srcW. In an image 100 wide, a srcW
    // of 40 allows srcX up to 60.
    if (srcX < 0 || srcY < 0 || srcW <= 0 || srcH <= 0 || srcX > img->w - srcW || srcY > img->h - srcH) return false;
    const float tw = static_cast<float>(tex->w), th = static_cast<float>(tex->h);
    out.tex = tex->tex;
    out.uv[0] = static_cast<float>(img->x + srcX) / tw;
    out.uv[1] = static_cast<float>(img->y + srcY) / th;
    out.uv[2] = static_cast<float>(srcW) / tw;
    out.uv[3] = static_cast<float>(srcH) / th;
    // Set when the rectangle is less than the whole texture: wrapping round would then pick up
    // pixels outside it, so callers neither scroll nor layer such images.
    out.clamp = srcW != tex->w || srcH != tex->h;
    out.alpha = img->alpha && !(pixelSaving_ && img->solid);
    return true;
}

// Consecutive copies often share a key, so the last group is tried before the map. It leaves
// lastGroup_ at the returned group, which DrawModel relies on. The reference holds only until
// another group is added, since the vector may move; the map therefore keeps indices.
GlRenderer3D::Group& GlRenderer3D::FindGroup(const GroupKey& key) {
    if (lastGroup_ >= 0 && groups_[static_cast<std::size_t>(lastGroup_)].key == key)
        return groups_[static_cast<std::size_t>(lastGroup_)];
    auto [it, added] = groupIndex_.try_emplace(key, static_cast<int>(groups_.size()));
    if (added) {
        Group g;
        g.key = key;
        groups_.push_back(std::move(g));
    }
    lastGroup_ = it->second;
    return groups_[static_cast<std::size_t>(it->second)];
}

void GlRenderer3D::SetFillSaving(bool on) {
    // What was queued under the old setting is drawn before the setting changes.
    Flush();
    fillSaving_ = on;
    renderer_.SetClearOnlyBars(on);
}

// Discards queued copies without drawing them, so callers flush first.
void GlRenderer3D::ResetGroups() {
    layerMaps_.clear();  // named by mesh address too
    groupIndex_.clear();
    groups_.clear();
    active_.clear();
    lastGroup_ = -1;
}

// Draws nothing itself: opaque ranges join groups of instances, the others become single entries
// in translucent_. Missing data or matrices, or no frames, are ignored.
void GlRenderer3D::DrawModel(const ModelDrawItem& item) {
    if (!ready_ || !item.data || !item.frameWorld || item.frameCount <= 0) return;
    // The callback flushes before resetting because queue and groups hold mesh pointers, and the
    // reset alone would lose the queued copies.
    Mesh3D* mesh = meshes_.Get(item.data, [this] {
        Flush();
        ResetGroups();
    });
    if (!mesh) return;
    // An opacity that is not finite counts as 1.
    const float opacity = std::isfinite(item.opacity) ? std::clamp(item.opacity, 0.0f, 1.0f) : 1.0f;
    if (opacity <= 0.0f) return;
    const bool additive = item.drawMode == 2;
    const bool outlined = item.outlineWidth > 0.0f && std::isfinite(item.outlineWidth) && !additive;
    const float outline = outlined ? item.outlineWidth : 0.0f;
    // Without an outline the dot width is forced to 0, so a leftover value cannot split otherwise
    // equal copies into separate groups.
    const float dot = outlined && std::isfinite(item.outlineDotWidth) ? std::max(item.outlineDotWidth, 0.0f) : 0.0f;
    const float* bright = renderer_.Bright();
    const int frames = std::min(item.frameCount, static_cast<int>(mesh->frames.size()));
    const bool backdrop = Reorders() && item.role == ModelRole::Backdrop;
    int first = 0;
    if (Reorders() && item.role == ModelRole::Layers && frames >= 2 && opacity >= 1.0f && !additive && !outlined) {
        Instance inst;
        std::memcpy(inst.world, item.frameWorld[0].m, sizeof inst.world);
        inst.tint[0] = bright[0];
        inst.tint[1] = bright[1];
        inst.tint[2] = bright[2];
        inst.tint[3] = 1.0f;
        // True means frames 0 and 1 are dealt with, even if only culled, so the loop goes on from
        // frame 2. On false they are queued one by one.
        if (QueueSurface(item, *mesh, inst)) first = 2;
    }
    for (int f = first; f < frames; ++f) {
        if (item.frameVisible && !item.frameVisible[f]) continue;
        const MeshFrame3D& mf = mesh->frames[static_cast<std::size_t>(f)];
        if (mf.ranges.empty() || mf.radius < 0.0f) continue;
        const Mat4& world = item.frameWorld[f];
        if (!FiniteMatrix(world)) continue;
        const Vec3 centre = TransformPoint(world, mf.centre);
        if (SphereOutside(frustum_, centre, mf.radius * ColumnScale(world))) {
            ++culled_;
            continue;
        }
        const bool mirrored = Mirrors(world);
        Instance inst;
        std::memcpy(inst.world, world.m, sizeof inst.world);
        inst.tint[0] = bright[0];
        inst.tint[1] = bright[1];
        inst.tint[2] = bright[2];
        inst.tint[3] = opacity;
        for (int r = 0; r < static_cast<int>(mf.ranges.size()); ++r) {
            const MeshRange3D& range = mf.ranges[static_cast<std::size_t>(r)];
            int image = kInvalid;
            if (item.textures && range.material >= 0 && range.material < item.textureCount)
                image = item.textures[range.material];
            Texture3D texture;
            // A range whose image cannot be resolved is still queued, with the texture left as
            // constructed.
            if (image != kInvalid && !ResolveImage(image, 0, 0, -1, -1, texture)) image = kInvalid;
            float scrollU = 0.0f, scrollV = 0.0f;
            if (image != kInvalid && item.uvScroll && range.material >= 0 && range.material < 4 && !texture.clamp) {
                scrollU = item.uvScroll[range.material][0];
                scrollV = item.uvScroll[range.material][1];
                texture.uv[0] += scrollU;
                texture.uv[1] += scrollV;
            }
            if (opacity >= 1.0f && !additive && range.look.colour[3] >= 1.0f) {
                // A group has one texture and UV offset for all its copies, so the scroll belongs
                // in the key. Each new scroll value therefore makes a new group, which EndFrame
                // clears out when they pile up.
                Group& g = FindGroup({mesh, f, r, image, outline, dot, scrollU, scrollV, mirrored, backdrop});
                const float nearest = NearestDistance(view_.eye, centre, mf.radius * ColumnScale(world));
                // An empty group is not yet on the active list, so its first copy enters it there
                // exactly once.
                if (g.instances.empty()) {
                    active_.push_back(lastGroup_);
                    g.texture = texture;  // as the image is now: a handle may name another picture later
                    g.nearest = nearest;
                    g.distances.clear();
                }
                g.instances.push_back(inst);
                // Kept in step with instances, one distance for each copy.
                g.distances.push_back(nearest);
                g.nearest = std::min(g.nearest, nearest);
            } else {
                Translucent t;
                // Measured to the centre, unlike the opaque groups, which use the sphere's nearest
                // point.
                t.distance = Length(centre - view_.eye);
                t.mesh = mesh;
                t.frame = f;
                t.range = r;
                t.texture = texture;
                t.instance = inst;
                t.additive = additive;
                t.mirrored = mirrored;
                translucent_.push_back(t);
            }
        }
    }
}

// A failed fit is remembered too, so each mesh is tried once until ResetGroups empties the cache.
// Null means the two frames have no usable mapping.
const LayerUvMap* GlRenderer3D::LayerMap(const Mesh3D& mesh, const ModelData& data) {
    auto [it, added] = layerMaps_.try_emplace(&mesh);
    if (added) {
        it->second.first = data.frames.size() >= 2 && FitLayerUv(data.frames[0], data.frames[1], it->second.second);
    }
    return it->second.first ? &it->second.second : nullptr;
}

// The surface (frame 0) and the layer on it (frame 1) as one draw, when both are single textured
// ranges lying one on the other; false leaves them to be drawn one by one. Where the surface's own
// texture is see-through, its pixel is left out, layer and all (the sea's waves are opaque).
bool GlRenderer3D::QueueSurface(const ModelDrawItem& item, const Mesh3D& mesh, const Instance& inst) {
    if (state_.lighting || mesh.frames.size() < 2) return false;
    if (item.frameVisible && (!item.frameVisible[0] || !item.frameVisible[1])) return false;
    const MeshFrame3D& base = mesh.frames[0];
    const MeshFrame3D& layer = mesh.frames[1];
    if (base.ranges.size() != 1 || layer.ranges.size() != 1 || base.radius < 0.0f) return false;
    const Mat4& world = item.frameWorld[0];
    if (!FiniteMatrix(world)) return false;
    // Both frames must stand in the same place, since only frame 0's matrix is drawn with. The
    // tolerance grows with the entry: 500 may differ by 0.05, but 0.2 by only 0.0001.
    for (int k = 0; k < 16; ++k)
        if (std::fabs(world.m[k] - item.frameWorld[1].m[k]) > 1e-4f * std::max(1.0f, std::fabs(world.m[k]))) return false;
    if (base.ranges[0].look.colour[3] < 1.0f) return false;
    Surface s;
    s.mesh = &mesh;
    const int materials[2] = {base.ranges[0].material, layer.ranges[0].material};
    Texture3D* textures[2] = {&s.base, &s.layer};
    for (int i = 0; i < 2; ++i) {
        const int m = materials[i];
        if (!item.textures || m < 0 || m >= item.textureCount) return false;
        if (!ResolveImage(item.textures[m], 0, 0, -1, -1, *textures[i]) || textures[i]->clamp) return false;
        if (item.uvScroll && m < 4) {
            textures[i]->uv[0] += item.uvScroll[m][0];
            textures[i]->uv[1] += item.uvScroll[m][1];
        }
    }
    const LayerUvMap* map = item.data ? LayerMap(mesh, *item.data) : nullptr;
    if (!map) return false;
    s.map = *map;
    const Vec3 centre = TransformPoint(world, base.centre);
    const float radius = base.radius * ColumnScale(world);
    if (SphereOutside(frustum_, centre, radius)) {
        ++culled_;
        // The layer shares the surface's place, so both count as handled; false would make
        // DrawModel test them again.
        return true;
    }
    s.instance = inst;
    s.mirrored = Mirrors(world);
    s.nearest = NearestDistance(view_.eye, centre, radius);
    surfaces_.push_back(s);
    return true;
}

// Queues the quad in translucent_ even when it is opaque, marking that in the entry. Corners go
// round the quad, starting at the image's top left.
void GlRenderer3D::DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4],
                            bool transparent) {
    if (!ready_ || !corners) return;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y) || !std::isfinite(corners[i].z)) return;
    Texture3D texture;
    if (!ResolveImage(image, srcX, srcY, srcW, srcH, texture)) return;
    // With transparent false the image's own alpha is ignored.
    texture.alpha = texture.alpha && transparent;
    const Blend blend = renderer_.BlendMode();
    // Blend::None ignores the set alpha; otherwise 51 becomes 0.2.
    const float alpha = blend == Blend::None ? 1.0f : static_cast<float>(renderer_.BlendAlpha()) / 255.0f;
    if (alpha <= 0.0f) return;
    Translucent t;
    const Vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    t.distance = Length(centre - view_.eye);
    // Each quad takes six vertices, so with 12 already stored this one is number 2. It must be
    // read before the new vertices are added.
    t.quad = static_cast<int>(quads_.size() / 6);
    t.texture = texture;
    t.additive = blend == Blend::Add;
    t.opaque = !t.additive && alpha >= 1.0f && !texture.alpha;
    const float* bright = renderer_.Bright();
    t.instance.tint[0] = bright[0];
    t.instance.tint[1] = bright[1];
    t.instance.tint[2] = bright[2];
    t.instance.tint[3] = alpha;
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3})
        quads_.push_back({{corners[i].x, corners[i].y, corners[i].z}, {kUv[i][0], kUv[i][1]}});
    translucent_.push_back(t);
}

void GlRenderer3D::EndFrame() {
    // Flushing first counts the last draws in this frame's figures, and leaves nothing queued for
    // the group resets below to lose.
    Flush();
    lastDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
    for (int p = 0; p < kPartCount; ++p) {
        lastParts_[p] = parts_[p];
        parts_[p] = PartStats{};
    }
    culled_ = 0;
    if (meshes_.Collect() > 0) ResetGroups();  // groups name meshes by address
    // Groups not used for a while only cost memory: start afresh when there are many.
    if (groups_.size() > 8192) ResetGroups();
}

}  // namespace kit
