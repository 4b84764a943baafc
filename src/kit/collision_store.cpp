// Collision grids of model copies: gathering a copy's world triangles and keeping one grid per handle.
#include "kit/collision_store.h"

#include "kit/model/model_table.h"

namespace kit {

void GatherWorldTriangles(const ModelInstance& instance, std::vector<CollisionTriangle>& out, GatherScratch& scratch) {
    if (!instance.data) return;
    const ModelData& data = *instance.data;
    std::vector<Mat4>& matrices = scratch.matrices;
    std::vector<std::uint8_t>& visible = scratch.visible;
    std::vector<Vec3>& world = scratch.world;
    visible.clear();
    InstanceFrameMatrices(instance, matrices, &visible);
    for (std::size_t f = 0; f < data.frames.size() && f < matrices.size(); ++f) {
        if (f < visible.size() && !visible[f]) continue;
        const FrameData& frame = data.frames[f];
        world.resize(frame.vertices.size());
        for (std::size_t v = 0; v < frame.vertices.size(); ++v) {
            const float* p = frame.vertices[v].position;
            world[v] = TransformPoint(matrices[f], {p[0], p[1], p[2]});
        }
        const std::size_t indexCount = frame.indices.size();
        auto addRun = [&](std::size_t first, std::size_t count, int material) {
            // Bounds-checked: a run or an index past the end is skipped, never read.
            if (first > indexCount || count > indexCount - first) return;
            for (std::size_t i = first; i + 3 <= first + count; i += 3) {
                const std::uint32_t a = frame.indices[i], b = frame.indices[i + 1], c = frame.indices[i + 2];
                if (a >= world.size() || b >= world.size() || c >= world.size()) continue;
                CollisionTriangle t;
                t.v[0] = world[a];
                t.v[1] = world[b];
                t.v[2] = world[c];
                t.frame = static_cast<int>(f);
                t.material = material;
                out.push_back(t);
            }
        };
        if (frame.ranges.empty()) {
            addRun(0, indexCount, -1);
        } else {
            for (const MaterialRange& range : frame.ranges) addRun(range.first, range.count, range.material);
        }
    }
}

struct CollisionStore::Impl {
    struct Entry {
        bool set = false;
        int div[3] = {1, 1, 1};
        CollisionGrid grid;
    };
    std::vector<Entry> entries;  // by model handle
    // Scratch reused by every build, so refreshing a moving ship each frame does not allocate.
    std::vector<CollisionTriangle> triangles;
    GatherScratch scratch;

    void Build(Entry& e, const ModelInstance& instance) {
        triangles.clear();
        GatherWorldTriangles(instance, triangles, scratch);
        e.grid.Build(triangles, e.div[0], e.div[1], e.div[2]);
    }
};

CollisionStore::CollisionStore() : impl_(std::make_unique<Impl>()) {}
CollisionStore::~CollisionStore() = default;

void CollisionStore::Setup(int model, const ModelInstance& instance, int divX, int divY, int divZ) {
    if (model < 0) return;
    if (static_cast<std::size_t>(model) >= impl_->entries.size()) impl_->entries.resize(model + 1);
    Impl::Entry& e = impl_->entries[model];
    e.set = true;
    e.div[0] = divX;
    e.div[1] = divY;
    e.div[2] = divZ;
    impl_->Build(e, instance);
}

bool CollisionStore::Refresh(int model, const ModelInstance& instance) {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return false;
    Impl::Entry& e = impl_->entries[model];
    if (!e.set) return false;
    impl_->Build(e, instance);
    return true;
}

const CollisionGrid* CollisionStore::Grid(int model) const {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return nullptr;
    const Impl::Entry& e = impl_->entries[model];
    return e.set ? &e.grid : nullptr;
}

void CollisionStore::Forget(int model) {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return;
    Impl::Entry& e = impl_->entries[model];
    e.set = false;
    e.grid.Clear();
}

}  // namespace kit
