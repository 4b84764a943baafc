// Fuzz target: arbitrary bytes through the model readers — as a Metasequoia document (checking
// that what comes out is drawable: indices in range, parents before children, unit normals) and
// as an animation file for a small ship, whose poses are then sampled.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kit/model/animation.h"
#include "kit/model/model_table.h"
#include "kit/model/mqo.h"

namespace {

// The message goes out before the abort, so a crash report names the rule that was broken.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_mqo: %s\n", what);
        std::abort();
    }
}

bool Finite(kit::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Takes the frames in order and tests each one against its own vertices, the model's materials and
// the frames before it.
void CheckModel(const kit::ModelData& m) {
    Check(m.vertexCount <= kit::mqo::kMaxVertices && m.faceCount <= kit::mqo::kMaxFaces, "counts over the caps");
    for (std::size_t f = 0; f < m.frames.size(); ++f) {
        const kit::FrameData& frame = m.frames[f];
        // A parent must have a smaller index than its child, so one forward pass can build the
        // matrices; -1 means no parent, and frame 0 can have nothing else.
        Check(frame.parent >= -1 && frame.parent < static_cast<int>(f), "parent after its child");
        Check(frame.indices.size() % 3 == 0, "indices not in threes");
        std::size_t covered = 0;
        for (const kit::MaterialRange& r : frame.ranges) {
            // Each range must start where the last one ended: ranges of 6 and 3 indices need first
            // values of 0 and 6, and together they must cover exactly 9 indices.
            Check(r.first == covered && r.count % 3 == 0, "ranges do not tile the indices");
            // -1 passes as no material; the cast to int keeps the comparison signed, so that -1 is
            // not taken for a huge number.
            Check(r.material >= -1 && r.material < static_cast<int>(m.materials.size()), "material out of range");
            covered += r.count;
        }
        Check(covered == frame.indices.size(), "ranges do not cover the indices");
        for (std::uint32_t i : frame.indices) Check(i < frame.vertices.size(), "index out of range");
        for (const kit::Vertex& v : frame.vertices) {
            const kit::Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
            Check(Finite(n) && std::fabs(kit::Length(n) - 1.0f) < 1e-3f, "normal not of unit length");
            Check(std::isfinite(v.position[0]) && std::isfinite(v.uv[0]) && std::isfinite(v.uv[1]), "vertex not finite");
        }
        Check(Finite(frame.pivot), "pivot not finite");
    }
}

// Every animation at a few times, through the copy's frame matrices.
void Pose(const kit::ModelData& data) {
    kit::ModelInstance m;
    // The deleter does nothing because the caller owns the data; the instance only borrows it and
    // must not outlive it.
    m.data = std::shared_ptr<const kit::ModelData>(&data, [](const kit::ModelData*) {});
    m.frameVisible.assign(data.frames.size(), 1);
    std::vector<kit::Mat4> world;
    std::vector<std::uint8_t> visible;
    // At most 8 animations at 4 times each, so one input costs no more than 32 poses.
    for (std::size_t a = 0; a < data.animations.size() && a < 8; ++a) {
        m.animation = static_cast<int>(a);
        // For an animation shorter than half a second, the fixed 0.5 samples past its end.
        for (float t : {0.0f, 0.5f, data.animations[a].totalTime * 0.5f, data.animations[a].totalTime}) {
            m.animationTime = t;
            kit::InstanceFrameMatrices(m, world, &visible);
            // Both vectors are reused from call to call, so their sizes must come out right
            // whatever the last pose left in them.
            Check(world.size() == data.frames.size() && visible.size() == data.frames.size(), "pose sizes");
        }
    }
}

// Builds the model the animations are tried on: three objects nested by depth, the last without
// vertices or faces. A failure here aborts on the first input, whatever its bytes.
kit::ModelData Ship() {
    static const char* const doc =
        "Metasequoia Document\r\nFormat Text Ver 1.0\r\n"
        "Object \"hull\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
        "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
        "Object \"turret\" {\r\n\tdepth 1\r\n\tvertex 1 {\r\n\t\t0 2 0\r\n\t}\r\n}\r\n"
        "Object \"gun barrel\" {\r\n\tdepth 2\r\n}\r\nEof\r\n";
    kit::ModelData data;
    std::string error;
    Check(kit::mqo::Parse(doc, "", data, error), "the ship does not load");
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    kit::ModelData model;
    std::string error;
    std::vector<std::string> notes;
    if (kit::mqo::Parse(data, "Models\\Ship", model, error, &notes)) {
        CheckModel(model);
    } else {
        Check(!error.empty(), "refused without a reason");
    }

    // Parsed once and then copied for each input, so animations read from one input never reach
    // the next.
    static const kit::ModelData ship = Ship();
    kit::ModelData animated = ship;
    if (kit::anim::Parse(data, animated, error)) {
        for (const kit::AnimationData& a : animated.animations) {
            Check(a.totalTime >= 0.0f, "negative total time");
            for (const kit::AnimationTrack& t : a.tracks) {
                // A track has to name a frame of the ship and hold at least one key before Pose
                // samples it.
                Check(t.frame >= 0 && t.frame < static_cast<int>(animated.frames.size()) && !t.keys.empty(), "track");
            }
        }
        Pose(animated);
    } else {
        Check(!error.empty() && animated.animations.empty(), "a refused file left animations");
    }
    return 0;
}
