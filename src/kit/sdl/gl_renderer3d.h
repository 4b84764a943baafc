// The SDL kit's 3D pass: queues model copies and world quads, and draws the queue into the current
// target before any 2D draw, target change, capture or present — opaque copies instanced by model,
// frame, material and texture, nearest first, then layered surfaces (the sea, in one pass), their
// outlines, the backdrop (the sky, where nothing else stands), then the translucent ones farthest first.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kit/backend.h"
#include "kit/sdl/gl_billboards.h"
#include "kit/sdl/gl_mesh3d.h"
#include "kit/sdl/gl_shader3d.h"
#include "kit/fill_order.h"
#include "kit/view3d.h"

namespace kit {

class GlRenderer;

class GlRenderer3D {
public:
    explicit GlRenderer3D(GlRenderer& renderer) : renderer_(renderer) {}
    GlRenderer3D(const GlRenderer3D&) = delete;
    GlRenderer3D& operator=(const GlRenderer3D&) = delete;

    bool Init();      // after the 2D renderer; false (with a message) when the shader fails
    void Shutdown();  // frees all GL objects; safe twice
    bool Ready() const { return ready_; }

    void SetView(const View3D& view);
    void SetState(const RenderState3D& state);
    void DrawModel(const ModelDrawItem& item);
    void DrawQuad(int image, int srcX, int srcY, int srcW, int srcH, const Vec3 corners[4], bool transparent);
    // Draws the cards at once, after what is queued, one instanced call per run of cards whose images
    // share a texture (gl_billboards.cpp).
    void DrawBillboards(const BillboardItem* items, int count);
    void Flush();     // draws what is queued (nothing to do when the queue is empty)
    void EndFrame();  // after a present: rolls the counters over, frees meshes of models that are gone

    // For tests and benchmarks.
    std::uint64_t DrawCalls3D() const { return drawCalls_; }            // since the last present
    std::uint64_t LastFrameDrawCalls3D() const { return lastDrawCalls_; }
    std::uint64_t CulledFrames() const { return culled_; }             // since the last present
    int MeshCount() const { return meshes_.Count(); }
    std::uint64_t BillboardRuns() const { return billboardRuns_; }  // billboard draw calls since start
    void SetInstancing(bool on) { instancing_ = on; }  // off: one draw call per copy
    // Off: every copy as it comes, with the general shader, the sky first and the sea's layers
    // blended one over the other (how the pass drew before it saved fill; for comparison).
    void SetFillSaving(bool on);
    bool FillSaving() const { return fillSaving_; }
    // Off: how the pass shaded before it spared per-pixel work (for comparison): a picture whose alpha
    // is full everywhere is still tested for see-through texels, and that test (a discard) keeps the
    // depth test after the shader, so hidden pixels of the sky and the sea are shaded too; a draw's
    // colour and brightness are interpolated across its triangles as if they could vary.
    void SetPixelSaving(bool on) {
        Flush();
        pixelSaving_ = on;
    }
    bool PixelSaving() const { return pixelSaving_; }
    // Whether the queue may be drawn in another order than it came: only when the depth test and
    // depth writes decide what shows, so that the order cannot change the picture.
    bool Reorders() const { return fillSaving_ && state_.depthTest && state_.depthWrite; }

    // The parts of a pass, in the order they are drawn.
    enum Part { kPartOpaque, kPartSurfaces, kPartOutlines, kPartBackdrop, kPartTranslucent, kPartCount };
    struct PartStats {
        std::uint64_t triangles = 0;  // handed to GL (copies x triangles), before clipping and culling
        std::uint64_t samples = 0;    // fragments that passed the depth test (counted only while measuring)
    };
    // Measuring: each part's fragments counted by occlusion queries, which wait for the drawing to
    // finish (benchmarks only). Skipping a part leaves it undrawn (benchmarks weigh each part).
    void SetMeasuring(bool on) { measuring_ = on; }
    void SetSkipPart(int part, bool skip) {
        if (part >= 0 && part < kPartCount) skipPart_[part] = skip;
    }
    PartStats LastFramePart(int part) const { return part >= 0 && part < kPartCount ? lastParts_[part] : PartStats{}; }

private:
    struct Instance {
        float world[16];
        float tint[4];  // brightness and opacity
    };
    struct Texture3D {
        GLuint tex = 0;
        float uv[4] = {0, 0, 1, 1};
        bool clamp = false, alpha = false;
    };
    struct GroupKey {
        const Mesh3D* mesh;
        int frame, range, image;
        float outline, dot;
        float scrollU, scrollV;
        bool mirrored;  // turned inside out by a negative scale: its front faces wind the other way
        bool backdrop;
        bool operator==(const GroupKey&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const GroupKey& k) const;
    };
    struct Group {
        GroupKey key;
        Texture3D texture;
        std::vector<Instance> instances;
        std::vector<float> distances;  // of each copy's bounding sphere from the eye
        float nearest = 0.0f;
        GLintptr offset = 0;  // where its copies sit in the instance buffer during a flush
    };
    // A surface with a translucent layer lying on it, drawn as one.
    struct Surface {
        const Mesh3D* mesh = nullptr;  // its frame 0, range 0 is drawn; frame 1, range 0 is the layer
        Texture3D base, layer;
        LayerUvMap map;
        Instance instance;
        bool mirrored = false;
        float nearest = 0.0f;
        GLintptr offset = 0;
    };
    struct Translucent {
        float distance = 0;
        const Mesh3D* mesh = nullptr;  // null: a quad
        int frame = 0, range = 0;
        int quad = 0;                  // index into quads_
        Texture3D texture;
        Instance instance;
        bool additive = false, opaque = false, mirrored = false;
        GLintptr offset = 0;
    };
    struct QuadVertex {
        float position[3];
        float uv[2];
    };

    bool ResolveImage(int image, int srcX, int srcY, int srcW, int srcH, Texture3D& out) const;
    Group& FindGroup(const GroupKey& key);
    void ResetGroups();
    void UploadInstances();
    void BeginPass(bool& flipY, int& targetW, int& targetH);
    void EndPass();
    bool QueueSurface(const ModelDrawItem& item, const Mesh3D& mesh, const Instance& inst);
    const LayerUvMap* LayerMap(const Mesh3D& mesh, const ModelData& data);
    void UseProgram(unsigned features);
    void SetMaterial(const Material3D& look, const Texture3D& texture, bool lit, unsigned extra = 0);
    void SetWinding(bool mirrored);
    void PointInstances(GLintptr offset);
    void DrawRange(const Mesh3D& mesh, int frame, int range, GLintptr offset, std::size_t count, bool outline = false);
    void DrawOpaque(bool backdrop);
    void DrawSurfaces();
    void DrawOutlines();
    void DrawTranslucent();
    // Runs one part of the pass, counting what it draws.
    template <typename F>
    void RunPart(int part, F&& draw);

    GlRenderer& renderer_;
    bool ready_ = false;
    Shaders3D shaders_;
    Program3D* program_ = nullptr;  // in use since the pass began
    std::uint64_t pass_ = 0;
    // What every program gets once a pass: the view, the sun and the fog.
    struct PassValues {
        Mat4 viewProj;
        float viewport[2] = {0, 0};
        Vec3 toLight;
    } passValues_;
    BillboardPass billboards_;
    MeshCache meshes_;
    GLuint instanceBuffer_ = 0, quadVao_ = 0, quadBuffer_ = 0, sampler_ = 0;
    View3D view_;
    RenderState3D state_;
    Frustum frustum_;
    bool flipY_ = false;  // drawing into an image: rows run the other way

    std::unordered_map<GroupKey, int, KeyHash> groupIndex_;
    std::vector<Group> groups_;
    std::vector<int> active_;  // groups with copies queued, in the order they were first used
    int lastGroup_ = -1;
    std::vector<Translucent> translucent_;
    std::vector<Surface> surfaces_;
    std::unordered_map<const Mesh3D*, std::pair<bool, LayerUvMap>> layerMaps_;  // false: cannot be layered
    std::vector<OpaqueDraw> opaqueKeys_;
    std::vector<int> opaqueOrder_, instanceOrder_;
    std::vector<QuadVertex> quads_;  // six a quad
    std::vector<Instance> staging_, sorted_;

    bool instancing_ = true;
    bool fillSaving_ = true;
    bool pixelSaving_ = true;
    bool measuring_ = false;
    bool skipPart_[kPartCount] = {};
    int part_ = kPartOpaque;  // the part being drawn
    PartStats parts_[kPartCount], lastParts_[kPartCount];
    GLuint sampleQuery_ = 0;
    std::uint64_t drawCalls_ = 0, lastDrawCalls_ = 0, culled_ = 0, billboardRuns_ = 0;
};

class Backend;
// The 3D pass of an SDL backend (null for any other backend): tests and benchmarks read its counters.
GlRenderer3D* SdlRenderer3D(Backend& backend);

}  // namespace kit
