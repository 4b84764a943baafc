// Collision grids of model copies, kept by model handle: built from the copy's world triangles at
// setup and refresh, queried by segment, sphere and capsule.
#pragma once

#include <memory>

namespace kit {

class CollisionStore {
public:
    CollisionStore();
    ~CollisionStore();
    // Drops the grid of a model handle (the model was deleted).
    void Forget(int model);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kit
