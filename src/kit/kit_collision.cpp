// The kit's collision calls: grids of model copies, built on request and queried by handle.
#include "kit/collision_store.h"
#include "kit/kit.h"
#include "kit/model/model_table.h"

namespace kit {

// Each call resolves the handle in the model table first, then works on the grid that the
// collision store keeps under the same number. A query therefore needs both a model that is found
// and a grid; if either is absent it reports an empty hit or a count of zero, while setup returns
// -1.
int Kit::SetupCollision(int model, int divX, int divY, int divZ) {
    const ModelInstance* m = models_->Find(model);
    if (!m) return -1;
    collision_->Setup(model, *m, divX, divY, divZ);
    return 0;
}

void Kit::RefreshCollision(int model) {
    const ModelInstance* m = models_->Find(model);
    if (m) collision_->Refresh(model, *m);
}

void Kit::ShareCollisionGrids(bool share) { collision_->SetSharing(share); }

long long Kit::CollisionGridsBuilt() const { return collision_->GridsBuilt(); }

SegmentHit Kit::CollideSegment(int model, Vec3 from, Vec3 to) const {
    const CollisionGrid* grid = models_->Find(model) ? collision_->Grid(model) : nullptr;
    return grid ? grid->Segment(from, to) : SegmentHit{};
}

int Kit::CollideSphere(int model, Vec3 centre, float radius, std::vector<HitPolygon>& out, int cap) const {
    // Cleared before the lookup, so a vector reused between calls holds no hits from an earlier
    // query when there is no grid.
    out.clear();
    const CollisionGrid* grid = models_->Find(model) ? collision_->Grid(model) : nullptr;
    return grid ? grid->Sphere(centre, radius, out, cap) : 0;
}

int Kit::CollideCapsule(int model, Vec3 a, Vec3 b, float radius, std::vector<HitPolygon>& out, int cap) const {
    out.clear();
    const CollisionGrid* grid = models_->Find(model) ? collision_->Grid(model) : nullptr;
    return grid ? grid->Capsule(a, b, radius, out, cap) : 0;
}

}  // namespace kit
