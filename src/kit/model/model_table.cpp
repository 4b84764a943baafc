// The table of model copies, the release of shared textures, where each frame of a copy stands, and
// the loading of a model document with its animations.
#include "kit/model/model_table.h"

#include <algorithm>
#include <cstdio>

#include "kit/backend.h"
#include "kit/model/animation.h"
#include "kit/model/mqo.h"
#include "util/cp932.h"
#include "util/path.h"

namespace kit {
namespace {

// Loads model documents with their animations, hands out integer handles for placed copies and
// works out where each frame of a copy stands. Loading reads the file whole under a size limit,
// parses it, then adds animations from a neighbouring file; trouble with those is reported but
// does not fail the load. Copies share parsed data and textures through shared pointers, so
// clearing a slot gives up its share, and the last owner's release deletes the textures. Frame
// matrices are built from first frame to last, each on its parent's finished result.
constexpr std::size_t kMaxModelBytes = 256u << 20;
constexpr std::size_t kMaxAnimationBytes = 4u << 20;

// Position of the last '\' or '/' of a game path (npos when none), walking its characters.
std::size_t LastSeparator(std::string_view path) {
    std::size_t last = std::string_view::npos;
    // Steps by whole characters because the byte of '\' (0x5C) can also be the second half of a
    // double-byte CP932 character, as in 0x83 0x5C, and must not count as a separator there.
    for (std::size_t i = 0; i < path.size(); i += util::CharacterLength(path, i)) {
        if (path[i] == '\\' || path[i] == '/') last = i;
    }
    return last;
}

// "Models\\Turret1.mqo" -> "Models\\Turret1.anim".
std::string AnimationPath(std::string_view modelPath) {
    const std::size_t slash = LastSeparator(modelPath);
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = nameStart; i < modelPath.size(); i += util::CharacterLength(modelPath, i)) {
        if (modelPath[i] == '.') dot = i;
    }
    // Only dots in the file name count: "a.b.mqo" gives "a.b.anim", while a name without a dot
    // leaves dot at npos, so the whole path is kept and ".anim" is added.
    return std::string(modelPath.substr(0, dot)) + ".anim";
}

// The animations beside the model, when there is a file; a bad file is noted and left out.
void ReadAnimations(const std::string& modelPath, ModelData& data) {
    const std::string path = AnimationPath(modelPath);
    if (!util::FileExists(path)) return;
    std::string text, error;
    if (!util::ReadWholeFile(path, text, kMaxAnimationBytes)) error = "cannot be read";
    else if (anim::Parse(text, data, error)) return;
    std::fprintf(stderr, "model %s: animations left out: %s\n", util::DiskPath(path).c_str(), error.c_str());
}

}  // namespace

TextureSet::~TextureSet() {
    if (!backend) return;
    // Materials that name the same picture share one image: it goes once.
    for (std::size_t i = 0; i < images.size(); ++i) {
        // An image is deleted only at its first place in the list: for {4, 4, 7}, 4 goes at index
        // 0, index 1 finds the earlier 4 and is passed over, and 7 goes at index 2.
        if (images[i] != kInvalid && std::find(images.begin(), images.begin() + i, images[i]) == images.begin() + i) {
            backend->DeleteImage(images[i]);
        }
    }
}

// Reuses the handle freed last before growing. slots_ and used_ must grow together, and growth may
// move the slots, so a pointer from Find should not be kept across Add.
int ModelTable::Add(ModelInstance instance) {
    int handle;
    if (!free_.empty()) {
        handle = free_.back();
        free_.pop_back();
        slots_[handle] = std::move(instance);
        used_[handle] = 1;
    } else {
        handle = static_cast<int>(slots_.size());
        slots_.push_back(std::move(instance));
        used_.push_back(1);
    }
    return handle;
}

ModelInstance* ModelTable::Find(int handle) {
    if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !used_[handle]) return nullptr;
    return &slots_[handle];
}

const ModelInstance* ModelTable::Find(int handle) const {
    if (handle < 0 || handle >= static_cast<int>(slots_.size()) || !used_[handle]) return nullptr;
    return &slots_[handle];
}

// A second Remove of the same handle stops at Find, so a handle cannot enter free_ twice and later
// be given to two copies.
void ModelTable::Remove(int handle) {
    ModelInstance* m = Find(handle);
    if (!m) return;
    *m = ModelInstance{};
    used_[handle] = 0;
    free_.push_back(handle);
}

int ModelTable::Count() const { return static_cast<int>(slots_.size() - free_.size()); }

Mat4 InstanceMatrix(const ModelInstance& m) {
    return Multiply(Translation(m.position), Multiply(RotationXYZ(m.rotation), Scaling(m.scale)));
}

void InstanceFrameMatrices(const ModelInstance& m, std::vector<Mat4>& out, std::vector<std::uint8_t>* visible,
                           const Mat4* placed) {
    const std::size_t count = m.data ? m.data->frames.size() : 0;
    out.assign(count, Mat4{});
    if (visible) visible->assign(count, 1);
    if (!m.data) return;
    const ModelData& data = *m.data;
    if (visible) {
        for (std::size_t f = 0; f < count && f < m.frameVisible.size(); ++f) (*visible)[f] = m.frameVisible[f];
    }
    // The attached animation's motion, per frame, in `out` until the second pass.
    if (m.animation >= 0 && m.animation < static_cast<int>(data.animations.size())) {
        for (const AnimationTrack& track : data.animations[m.animation].tracks) {
            if (track.frame < 0 || track.frame >= static_cast<int>(count)) continue;
            const AnimationKey key = anim::Sample(track, m.animationTime);
            out[track.frame] = Multiply(Translation(key.move), RotationXYZ(key.turn));
            // A key can hide a frame but not show one that frameVisible hides. Hiding a parent
            // leaves its children's flags as they are.
            if (visible && !key.visible) (*visible)[track.frame] = 0;
        }
    }
    const Mat4 instance = placed ? *placed : InstanceMatrix(m);
    for (std::size_t f = 0; f < count; ++f) {
        const FrameData& frame = data.frames[f];
        // The rightmost factor acts first: pivot to origin, the copy's own motion, the
        // animation's, then back. With pivot (0, 5, 0) and a pure turn, the point (0, 5, 0) stays
        // where it is.
        Mat4 local = Multiply(Translation(frame.pivot), out[f]);
        if (f < m.frameLocal.size()) local = Multiply(local, m.frameLocal[f]);
        local = Multiply(local, Translation(frame.pivot * -1.0f));
        // Parents come before their children, so a parent's entry is already its world matrix.
        const bool hasParent = frame.parent >= 0 && static_cast<std::size_t>(frame.parent) < f;
        out[f] = Multiply(hasParent ? out[frame.parent] : instance, local);
    }
}

std::shared_ptr<const ModelData> LoadModelData(const std::string& gamePath, std::string& error) {
    if (!util::FileExists(gamePath)) {
        error = "no such file";
        return nullptr;
    }
    std::string bytes;
    if (!util::ReadWholeFile(gamePath, bytes, kMaxModelBytes)) {
        error = "the file cannot be read or is too large";
        return nullptr;
    }
    const std::size_t slash = LastSeparator(gamePath);
    const std::string folder = slash == std::string::npos ? std::string() : gamePath.substr(0, slash);
    auto data = std::make_shared<ModelData>();
    std::vector<std::string> notes;
    if (!mqo::Parse(bytes, folder, *data, error, &notes)) return nullptr;
    for (const std::string& note : notes) {
        std::fprintf(stderr, "model %s: %s\n", util::DiskPath(gamePath).c_str(), note.c_str());
    }
    ReadAnimations(gamePath, *data);
    return data;
}

}  // namespace kit
