// The kit's models section: loading (each document read once while any copy of it lives), copies,
// their placement and look, frames, animations, and handing copies to the renderer.
#include <cmath>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "kit/backend.h"
#include "kit/collision_store.h"
#include "kit/kit.h"
#include "kit/model/model_draw.h"
#include "kit/model/model_table.h"
#include "util/cp932.h"
#include "util/path.h"

namespace kit {
namespace {

// Loaded documents by the file's real path, shared by every load of the same file while any copy of
// it lives; a file whose size or time changed since is read again.
struct CachedModel {
    // Weak, so the cache never keeps a document in memory by itself: the copies own the data, and
    // this expires when the last owner lets go.
    std::weak_ptr<const ModelData> data;
    off_t size = 0;
    timespec mtime{};
};

// Guards modelCache. It is held for the lookup and for the insert but not while a file is read, so
// a slow load does not block other threads.
std::mutex cacheMutex;
std::unordered_map<std::string, CachedModel> modelCache;

// Times are compared down to the nanosecond, so a file rewritten at the same length within one
// second still counts as changed when its nanoseconds differ.
bool SameFile(const CachedModel& c, const struct stat& st) {
    return c.size == st.st_size && c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// Looks for a live, unchanged entry, else reads the file and stores the result. Two threads that
// miss on the same file at once both read it; the later insert replaces the earlier entry, and
// each caller keeps valid data of its own.
std::shared_ptr<const ModelData> SharedModelData(const std::string& gamePath, std::string& error) {
    std::string key;
    // Resolving links and relative parts gives different spellings of one file the same key. The
    // call returns null when the path cannot be resolved, which leaves the key empty and skips the
    // cache. The buffer it allocates has to be released with free.
    if (char* real = realpath(util::DiskPath(gamePath).c_str(), nullptr)) {
        key = real;
        std::free(real);
    }
    struct stat st {};
    // The stamp is taken before the file is read. If the file changes during the load, the entry
    // carries the older stamp, so the next load sees a mismatch and reads again.
    const bool known = !key.empty() && stat(key.c_str(), &st) == 0;
    if (known) {
        std::lock_guard<std::mutex> lock(cacheMutex);
        const auto it = modelCache.find(key);
        if (it != modelCache.end() && SameFile(it->second, st)) {
            // An expired entry gives null here and falls through to a fresh load.
            if (auto data = it->second.data.lock()) return data;
        }
    }
    std::shared_ptr<const ModelData> data = LoadModelData(gamePath, error);
    if (data && known) {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // Sweeping dead entries at each insert keeps the map from growing with files that no copy
        // uses any more.
        std::erase_if(modelCache, [](const auto& entry) { return entry.second.data.expired(); });
        modelCache[key] = CachedModel{data, st.st_size, st.st_mtim};
    }
    return data;
}

// Buffers reused by every draw so that drawing allocates nothing once they have grown.
struct Scratch {
    std::vector<Mat4> world;
    std::vector<std::uint8_t> visible;
    std::vector<int> textures;
};

// One set of buffers per thread, so no lock is needed. The contents last only until the next
// DrawModel or FramePosition on the same thread overwrites them.
Scratch& TheScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Accepts null, so callers can pass the result of Find straight in and test handle and frame index
// together.
bool ValidFrame(const ModelInstance* m, int frame) {
    return m && m->data && frame >= 0 && frame < static_cast<int>(m->data->frames.size());
}

}  // namespace

// Only a refused path or an unreadable document fails the load. A picture that cannot be loaded is
// reported and its slot stays kInvalid, and the model is still added.
int Kit::LoadModel(std::string_view path) {
    const std::string gamePath(path);
    if (!util::IsSafeGamePath(gamePath)) {
        std::fprintf(stderr, "kit: model path \"%s\" refused\n", util::Cp932ToUtf8(gamePath).c_str());
        return kInvalid;
    }
    std::string error;
    std::shared_ptr<const ModelData> data = SharedModelData(gamePath, error);
    if (!data) {
        std::fprintf(stderr, "kit: model %s cannot be loaded: %s\n", util::DiskPath(gamePath).c_str(), error.c_str());
        return kInvalid;
    }
    auto textures = std::make_shared<TextureSet>();
    textures->backend = backend_.get();
    // The search for a shared picture below takes kInvalid to mean "not found yet", so the slots
    // must start out that way.
    textures->images.assign(data->materials.size(), kInvalid);
    for (std::size_t i = 0; i < data->materials.size(); ++i) {
        const std::string& texture = data->materials[i].texturePath;
        if (texture.empty()) continue;
        // Materials that name the same picture share one image.
        for (std::size_t j = 0; j < i && textures->images[i] == kInvalid; ++j) {
            // With paths a, b, a the third material takes the first one's image. If the first had
            // failed to load, the third finds kInvalid and tries the file again.
            if (data->materials[j].texturePath == texture) textures->images[i] = textures->images[j];
        }
        if (textures->images[i] != kInvalid) continue;
        const std::string disk = util::DiskPath(texture);
        textures->images[i] = backend_->LoadImage(disk);
        if (textures->images[i] == kInvalid) {
            std::fprintf(stderr, "kit: model %s: texture %s cannot be loaded\n", util::DiskPath(gamePath).c_str(),
                         disk.c_str());
        }
    }
    ModelInstance m;
    m.data = data;
    m.textures = std::move(textures);
    m.frameLocal.assign(data->frames.size(), Mat4{});
    m.frameVisible.resize(data->frames.size());
    // Visibility is copied out of the shared document so that SetFrameVisible affects this copy
    // alone.
    for (std::size_t f = 0; f < data->frames.size(); ++f) m.frameVisible[f] = data->frames[f].visible ? 1 : 0;
    return models_->Add(std::move(m));
}

// The new copy shares the document and the texture set with its source, but has its own placement
// and frame state, which start at the source's current values. No collision setup is done for the
// new handle.
int Kit::DuplicateModel(int model) {
    const ModelInstance* m = models_->Find(model);
    if (!m) return kInvalid;
    ModelInstance copy = *m;  // copied before Add can move the table
    return models_->Add(std::move(copy));
}

void Kit::DeleteModel(int model) {
    if (!models_->Find(model)) return;
    // The grid is stored by handle, apart from the model table, so it has to be dropped explicitly
    // when the copy goes.
    collision_->Forget(model);
    models_->Remove(model);
}

void Kit::DrawModel(int model) {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data) return;
    Scratch& s = TheScratch();
    InstanceFrameMatrices(*m, s.world, &s.visible);
    const std::size_t materials = m->data->materials.size();
    // Resets every slot, since the buffer still holds the images of the last model drawn on this
    // thread.
    s.textures.assign(materials, kInvalid);
    if (m->textures) {
        // The smaller of the two sizes bounds the copy; materials beyond the image list keep
        // kInvalid.
        std::copy_n(m->textures->images.begin(), std::min(materials, m->textures->images.size()), s.textures.begin());
    }
    // The copy's own picture stands in for the first textured material (material 0 when none is).
    if (m->firstTexture != kInvalid && materials > 0) {
        // For texture paths "", a, b the search stops at slot 1. When no material has a path it
        // runs to the end, and slot 0 is used instead.
        std::size_t slot = 0;
        while (slot < materials && m->data->materials[slot].texturePath.empty()) ++slot;
        s.textures[slot < materials ? slot : 0] = m->firstTexture;
    }
    ModelDrawItem item;
    item.data = m->data;
    // These are raw pointers into the scratch buffers, so the buffers must not be resized before
    // the draw call below.
    item.frameWorld = s.world.data();
    item.frameVisible = s.visible.data();
    item.frameCount = static_cast<int>(s.world.size());
    item.textures = s.textures.data();
    item.textureCount = static_cast<int>(s.textures.size());
    item.opacity = m->opacity;
    item.outlineWidth = m->outlineWidth;
    item.outlineDotWidth = m->outlineDotWidth;
    item.drawMode = m->drawMode;
    item.uvScroll = m->uvScroll;
    item.role = m->role;
    backend_->DrawModel(item);
}

void Kit::SetModelPosition(int model, Vec3 position) {
    if (ModelInstance* m = models_->Find(model)) m->position = position;
}

Vec3 Kit::ModelPosition(int model) const {
    const ModelInstance* m = models_->Find(model);
    return m ? m->position : Vec3{};
}

void Kit::SetModelRotation(int model, Vec3 radians) {
    if (ModelInstance* m = models_->Find(model)) m->rotation = radians;
}

void Kit::SetModelScale(int model, Vec3 scale) {
    if (ModelInstance* m = models_->Find(model)) m->scale = scale;
}

void Kit::SetModelOpacity(int model, float opacity) {
    // Written so that NaN fails the comparison and becomes 0; 1.5 becomes 1.
    if (ModelInstance* m = models_->Find(model)) m->opacity = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
}

void Kit::SetModelOutline(int model, float width, float dotWidth) {
    if (ModelInstance* m = models_->Find(model)) {
        // Negative widths and NaN both turn into 0.
        m->outlineWidth = width > 0.0f ? width : 0.0f;
        m->outlineDotWidth = dotWidth > 0.0f ? dotWidth : 0.0f;
    }
}

void Kit::SetModelTexture(int model, int image) {
    // Every negative handle is stored as kInvalid, the one value DrawModel tests for.
    if (ModelInstance* m = models_->Find(model)) m->firstTexture = image < 0 ? kInvalid : image;
}

void Kit::SetModelTextureScroll(int model, int material, float u, float v) {
    ModelInstance* m = models_->Find(model);
    // The limit of four is fixed and does not depend on how many materials the model has. A
    // rejected call leaves the earlier scroll in place.
    if (!m || material < 0 || material >= 4 || !std::isfinite(u) || !std::isfinite(v)) return;
    m->uvScroll[material][0] = u;
    m->uvScroll[material][1] = v;
}

void Kit::SetModelRole(int model, ModelRole role) {
    if (ModelInstance* m = models_->Find(model)) m->role = role;
}

void Kit::SetModelDrawMode(int model, int mode) {
    ModelInstance* m = models_->Find(model);
    // Any other mode is ignored and the current one stays.
    if (m && (mode == 0 || mode == 2)) m->drawMode = mode;
}

bool Kit::ModelBounds(int model, Vec3& min, Vec3& max) const {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data) return false;
    // These are the document's own bounds: the copy's position, rotation and scale are not
    // applied. On failure min and max are left untouched.
    min = m->data->min;
    max = m->data->max;
    return true;
}

int Kit::FrameCount(int model) const {
    const ModelInstance* m = models_->Find(model);
    return m && m->data ? static_cast<int>(m->data->frames.size()) : 0;
}

int Kit::FindFrame(int model, std::string_view name) const {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data) return -1;
    for (std::size_t f = 0; f < m->data->frames.size(); ++f) {
        // The match is exact, and when names repeat the lowest index wins.
        if (m->data->frames[f].name == name) return static_cast<int>(f);
    }
    return -1;
}

std::string Kit::FrameName(int model, int frame) const {
    const ModelInstance* m = models_->Find(model);
    return ValidFrame(m, frame) ? m->data->frames[frame].name : std::string();
}

Vec3 Kit::FramePosition(int model, int frame) const {
    const ModelInstance* m = models_->Find(model);
    if (!ValidFrame(m, frame)) return {};
    Scratch& s = TheScratch();
    // Matrices for the whole copy are rebuilt on each call, so the answer follows its current
    // state, but asking for many frames repeats that work.
    InstanceFrameMatrices(*m, s.world, nullptr);
    return TransformPoint(s.world[frame], m->data->frames[frame].pivot);
}

bool Kit::FrameVisible(int model, int frame) const {
    const ModelInstance* m = models_->Find(model);
    return ValidFrame(m, frame) && static_cast<std::size_t>(frame) < m->frameVisible.size() &&
           m->frameVisible[frame] != 0;
}

void Kit::SetFrameVisible(int model, int frame, bool visible) {
    ModelInstance* m = models_->Find(model);
    if (ValidFrame(m, frame) && static_cast<std::size_t>(frame) < m->frameVisible.size()) {
        m->frameVisible[frame] = visible ? 1 : 0;
    }
}

void Kit::SetFrameMatrix(int model, int frame, const Mat4& local) {
    ModelInstance* m = models_->Find(model);
    if (ValidFrame(m, frame) && static_cast<std::size_t>(frame) < m->frameLocal.size()) m->frameLocal[frame] = local;
}

int Kit::AnimationCount(int model) const {
    const ModelInstance* m = models_->Find(model);
    return m && m->data ? static_cast<int>(m->data->animations.size()) : 0;
}

std::string Kit::AnimationName(int model, int index) const {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data || index < 0 || index >= static_cast<int>(m->data->animations.size())) return {};
    return m->data->animations[index].name;
}

int Kit::AttachAnimation(int model, int index) {
    ModelInstance* m = models_->Find(model);
    if (!m) return -1;
    // Done before the index is checked, so a failed attach also rewinds, and attaching the current
    // animation again restarts it.
    m->animationTime = 0.0f;
    if (!m->data || index < 0 || index >= static_cast<int>(m->data->animations.size())) {
        m->animation = -1;  // asking for a missing animation leaves the copy without one
        return -1;
    }
    m->animation = index;
    return index;
}

void Kit::DetachAnimation(int model) {
    if (ModelInstance* m = models_->Find(model)) {
        m->animation = -1;
        m->animationTime = 0.0f;
    }
}

void Kit::SetAnimationTime(int model, float time) {
    ModelInstance* m = models_->Find(model);
    // Time is accepted only while an animation is attached. Attach first and set the time
    // afterwards, because attaching puts it back to 0.
    if (!m || !m->data || m->animation < 0 || m->animation >= static_cast<int>(m->data->animations.size())) return;
    const float total = m->data->animations[m->animation].totalTime;
    // With a total of 30, a time of 45 is held at 30 and -2 becomes 0; nothing wraps round, so
    // looping is up to the caller.
    m->animationTime = time > 0.0f ? std::min(time, total) : 0.0f;  // NaN lands on 0
}

// Takes an index rather than using the attached animation, so a length can be read before
// attaching.
float Kit::AnimationTotalTime(int model, int index) const {
    const ModelInstance* m = models_->Find(model);
    if (!m || !m->data || index < 0 || index >= static_cast<int>(m->data->animations.size())) return 0.0f;
    return m->data->animations[index].totalTime;
}

}  // namespace kit
