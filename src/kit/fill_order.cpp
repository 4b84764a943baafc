// Draw order and layer maps for the SDL renderer's fill saving.
#include "kit/fill_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kit {
namespace {

// The stretch and shift taking `from` to `to`, checked on every corner; false when no one fits.
bool FitAxis(const std::vector<Vertex>& base, const std::vector<Vertex>& layer, int axis, float& scale,
             float& offset) {
    // Indices of the corners with the smallest and largest base coordinate. The widest pair fixes
    // the line, which keeps the rounding error of the stretch small.
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (!std::isfinite(base[i].uv[axis]) || !std::isfinite(layer[i].uv[axis])) return false;
        if (base[i].uv[axis] < base[lo].uv[axis]) lo = i;
        if (base[i].uv[axis] > base[hi].uv[axis]) hi = i;
    }
    const float span = base[hi].uv[axis] - base[lo].uv[axis];
    float s = 1.0f;
    // Without spread in the base no stretch can be worked out, so it stays 1 and only the shift is
    // fitted. The check below then passes only if the layer is flat on this axis too.
    if (span > 1e-6f) s = (layer[hi].uv[axis] - layer[lo].uv[axis]) / span;
    const float o = layer[lo].uv[axis] - base[lo].uv[axis] * s;
    if (!std::isfinite(s) || !std::isfinite(o)) return false;
    // The two end corners fit by construction; the others decide. Base 0, 0.5, 1 against layer
    // 0.25, 1.25, 2.25 gives stretch 2 and shift 0.25, and the middle corner agrees: 0.5 * 2 +
    // 0.25 = 1.25.
    for (std::size_t i = 0; i < base.size(); ++i) {
        const float want = layer[i].uv[axis];
        const float got = base[i].uv[axis] * s + o;
        if (std::fabs(want - got) > 1e-4f * std::max(1.0f, std::fabs(want))) return false;
    }
    scale = s;
    offset = o;
    return true;
}

}  // namespace

float NearestDistance(Vec3 eye, Vec3 centre, float radius) {
    const float d = Length(centre - eye) - radius;
    // Written as `d > 0` so that NaN, which fails every comparison, falls through to 0.
    return d > 0.0f ? d : 0.0f;
}

void FrontToBackOrder(const std::vector<OpaqueDraw>& draws, std::vector<int>& order) {
    order.resize(draws.size());
    std::iota(order.begin(), order.end(), 0);
    // NaN keys would break the strict ordering that the sort requires, so any distance that is not
    // finite counts as 0 and sorts as nearest in its rank.
    auto key = [&draws](int i) {
        const float d = draws[static_cast<std::size_t>(i)].nearest;
        return std::isfinite(d) ? d : 0.0f;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const OpaqueRank ra = draws[static_cast<std::size_t>(a)].rank, rb = draws[static_cast<std::size_t>(b)].rank;
        if (ra != rb) return ra < rb;
        return key(a) < key(b);
    });
}

bool FitLayerUv(const FrameData& base, const FrameData& layer, LayerUvMap& out) {
    const std::vector<Vertex>& bv = base.vertices;
    const std::vector<Vertex>& lv = layer.vertices;
    // Equal counts are what make it valid to index both vertex lists with one i, here and in
    // FitAxis.
    if (bv.empty() || bv.size() != lv.size() || base.indices != layer.indices) return false;
    // Slot 0 of lo and hi holds x and slot 1 holds z, which is why k / 2 picks the slot below.
    // Height only feeds `lift`.
    float lo[2] = {bv[0].position[0], bv[0].position[2]}, hi[2] = {lo[0], lo[1]}, lift = 0.0f;
    for (std::size_t i = 0; i < bv.size(); ++i) {
        for (int k : {0, 1, 2}) {
            const float a = bv[i].position[k], b = lv[i].position[k];
            if (!std::isfinite(a) || !std::isfinite(b)) return false;
            if (k == 1) {
                lift = std::max(lift, std::fabs(a - b));
                continue;
            }
            if (std::fabs(a - b) > 1e-3f * std::max(1.0f, std::fabs(a))) return false;
            lo[k / 2] = std::min(lo[k / 2], a);
            hi[k / 2] = std::max(hi[k / 2], a);
        }
    }
    // Drawn at the surface's height, a layer lifted further would slide against it as the eye moves.
    if (lift > kMaxLayerLift * std::max(hi[0] - lo[0], hi[1] - lo[1])) return false;
    // Fitted into a local first: u may fit and v fail, and `out` must not be left half written.
    LayerUvMap map;
    if (!FitAxis(bv, lv, 0, map.scaleU, map.offsetU) || !FitAxis(bv, lv, 1, map.scaleV, map.offsetV)) return false;
    out = map;
    return true;
}

}  // namespace kit
