// Collision grids of model copies.
#include "app/kit/collision_store.h"

namespace kit {

struct CollisionStore::Impl {};

CollisionStore::CollisionStore() : impl_(std::make_unique<Impl>()) {}
CollisionStore::~CollisionStore() = default;

void CollisionStore::Forget(int) {}

}  // namespace kit
