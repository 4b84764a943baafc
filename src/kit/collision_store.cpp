// Collision grids of model copies: gathering a copy's world triangles and keeping one grid per handle.
#include "kit/collision_store.h"

#include <cstring>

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

namespace {

// Everything a copy's world triangles depend on besides its model data: two copies of one model that
// agree on all of it, bit for bit, have the same triangles in the same order.
struct Pose {
    Vec3 position, rotation, scale;
    int animation = -1;
    float animationTime = 0.0f;
    std::vector<Mat4> frameLocal;
    std::vector<std::uint8_t> frameVisible;

    explicit Pose(const ModelInstance& m)
        : position(m.position),
          rotation(m.rotation),
          scale(m.scale),
          animation(m.animation),
          animationTime(m.animationTime),
          frameLocal(m.frameLocal),
          frameVisible(m.frameVisible) {}

    bool Same(const ModelInstance& m) const {
        auto bits = [](const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; };
        return bits(&position, &m.position, sizeof position) && bits(&rotation, &m.rotation, sizeof rotation) &&
               bits(&scale, &m.scale, sizeof scale) && animation == m.animation &&
               bits(&animationTime, &m.animationTime, sizeof animationTime) &&
               frameLocal.size() == m.frameLocal.size() &&
               bits(frameLocal.data(), m.frameLocal.data(), frameLocal.size() * sizeof(Mat4)) &&
               frameVisible == m.frameVisible;
    }
};

constexpr std::size_t kSharedKept = 64;  // recent grids on offer to copies set up alike

}  // namespace

struct CollisionStore::Impl {
    struct Entry {
        bool set = false;
        int div[3] = {1, 1, 1};
        std::shared_ptr<CollisionGrid> grid;
        bool offered = false;  // `grid` is on offer in `shared`
    };
    // A grid built at a setup, on offer to later setups of the same model standing alike.
    struct Offer {
        std::weak_ptr<const ModelData> data;
        Pose pose;
        int div[3];
        std::weak_ptr<CollisionGrid> grid;
    };
    std::vector<Entry> entries;  // by model handle
    std::vector<Offer> shared;
    std::size_t nextOffer = 0;
    bool sharing = true;
    long long built = 0;
    // Scratch reused by every build, so refreshing a moving ship each frame does not allocate.
    std::vector<CollisionTriangle> triangles;
    GatherScratch scratch;

    void Build(CollisionGrid& grid, const int div[3], const ModelInstance& instance) {
        triangles.clear();
        GatherWorldTriangles(instance, triangles, scratch);
        grid.Build(triangles, div[0], div[1], div[2]);
        ++built;
    }

    static bool SameData(const std::weak_ptr<const ModelData>& a, const std::shared_ptr<const ModelData>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    }

    std::shared_ptr<CollisionGrid> FindOffered(const ModelInstance& instance, const int div[3]) {
        for (const Offer& o : shared) {
            if (!instance.data || !SameData(o.data, instance.data) || o.div[0] != div[0] || o.div[1] != div[1] ||
                o.div[2] != div[2] || !o.pose.Same(instance))
                continue;
            if (auto grid = o.grid.lock()) return grid;
        }
        return nullptr;
    }

    void AddOffer(const ModelInstance& instance, const int div[3], const std::shared_ptr<CollisionGrid>& grid) {
        Offer o{instance.data, Pose(instance), {div[0], div[1], div[2]}, grid};
        // A place whose grid has gone first, else the oldest offer.
        for (Offer& old : shared) {
            if (old.grid.expired()) {
                old = std::move(o);
                return;
            }
        }
        if (shared.size() < kSharedKept) {
            shared.push_back(std::move(o));
            return;
        }
        shared[nextOffer] = std::move(o);
        nextOffer = (nextOffer + 1) % kSharedKept;
    }

    // Makes the entry's grid its own before it is built: the old one when nobody else holds it (taken
    // off offer, so nobody picks it up while it changes), else a new one.
    void OwnGrid(Entry& e) {
        if (e.grid && e.grid.use_count() == 1) {
            if (e.offered) {
                for (Offer& o : shared)
                    if (!o.grid.owner_before(e.grid) && !e.grid.owner_before(o.grid)) o.grid.reset();
            }
        } else {
            e.grid = std::make_shared<CollisionGrid>();
        }
        e.offered = false;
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
    if (impl_->sharing) {
        if (auto grid = impl_->FindOffered(instance, e.div)) {
            e.grid = std::move(grid);
            e.offered = true;
            return;
        }
    }
    impl_->OwnGrid(e);
    impl_->Build(*e.grid, e.div, instance);
    e.offered = impl_->sharing;
    if (impl_->sharing) impl_->AddOffer(instance, e.div, e.grid);
}

bool CollisionStore::Refresh(int model, const ModelInstance& instance) {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return false;
    Impl::Entry& e = impl_->entries[model];
    if (!e.set) return false;
    // A refreshed copy stands where it stands alone (a block placed on its ship): its own grid, kept
    // off offer, rebuilt in place from then on.
    impl_->OwnGrid(e);
    impl_->Build(*e.grid, e.div, instance);
    return true;
}

const CollisionGrid* CollisionStore::Grid(int model) const {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return nullptr;
    const Impl::Entry& e = impl_->entries[model];
    return e.set ? e.grid.get() : nullptr;
}

void CollisionStore::Forget(int model) {
    if (model < 0 || static_cast<std::size_t>(model) >= impl_->entries.size()) return;
    Impl::Entry& e = impl_->entries[model];
    e.set = false;
    e.offered = false;
    e.grid.reset();
}

void CollisionStore::SetSharing(bool share) { impl_->sharing = share; }

long long CollisionStore::GridsBuilt() const { return impl_->built; }

}  // namespace kit
