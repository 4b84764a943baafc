// Collision grids of model copies, kept by model handle: built from the copy's world triangles at
// setup and refresh, queried by segment, sphere and capsule. Copies of one model set up where they
// stand alike (a ship's 4,096 blocks at the grid's origin) share one grid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/collision.h"

namespace kit {

struct ModelInstance;

class CollisionStore {
public:
    CollisionStore();
    ~CollisionStore();
    CollisionStore(const CollisionStore&) = delete;
    CollisionStore& operator=(const CollisionStore&) = delete;

    // Builds the grid of a model copy from where it stands now, with these divisions (kept for refreshes).
    void Setup(int model, const ModelInstance& instance, int divX, int divY, int divZ);
    // Rebuilds with the divisions of the last setup; false (and nothing done) without one.
    bool Refresh(int model, const ModelInstance& instance);
    // The grid of a model handle, or null when it has none.
    const CollisionGrid* Grid(int model) const;
    // Drops the grid of a model handle (the model was deleted).
    void Forget(int model);
    // Whether setups may share a grid with a copy that stands alike (on by default; off, every setup
    // builds its own, as the benchmark's baseline does). The answers are the same either way.
    void SetSharing(bool share);
    // Grids built since the store was made (shared ones count once).
    long long GridsBuilt() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Buffers GatherWorldTriangles works in; keep one between calls so they are not allocated again.
struct GatherScratch {
    std::vector<Mat4> matrices;
    std::vector<std::uint8_t> visible;
    std::vector<Vec3> world;
};

// Appends the world triangles of a copy's visible frames, as it stands now (its animation included).
void GatherWorldTriangles(const ModelInstance& instance, std::vector<CollisionTriangle>& out, GatherScratch& scratch);

}  // namespace kit
