// Collision speed: segment and sphere queries against a big block ship and a wide stretch of land,
// and how long building a ship's grid takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kit/collision.h"
#include "kit/collision_store.h"
#include "kit/model/model_table.h"

namespace {

using kit::CollisionGrid;
using kit::CollisionTriangle;
using kit::Vec3;

// Times kit::CollisionGrid on two made-up triangle sets: a ship of solid blocks and a stretch of
// rolling land. Generators lay out the triangles, Ship and Ground keep one copy of the large sets
// for the whole run, and the benchmarks build grids from them and fire segments, spheres and
// walking steps. Query positions come from fixed seeds and are worked out before the timed loop,
// so the loop holds the query and little else. The build benchmarks instead time Build or Refresh
// itself, moving the small ship between rebuilds.
constexpr float kBlock = 30.0f;

// The corners go round the edge in order; the split runs along a-c, and both halves keep the
// winding of a, b, c, d. A crossed order would give two overlapping triangles instead of a flat
// quad.
void AddQuad(std::vector<CollisionTriangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    out.push_back({{a, b, c}, 0, 0});
    out.push_back({{a, c, d}, 0, 0});
}

// n x n x n blocks, every block a closed cube of 12 triangles, as a ship loads them.
std::vector<CollisionTriangle> BlockShip(int n) {
    std::vector<CollisionTriangle> out;
    // Converting n first makes the whole product std::size_t. For n = 16 it reserves 4,096 * 12 =
    // 49,152 triangles, so the vector never regrows while filling.
    out.reserve(std::size_t(n) * n * n * 12);
    const Vec3 ax{kBlock, 0, 0}, ay{0, kBlock, 0}, az{0, 0, kBlock};
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // The ship is centred on x and z but starts four blocks below zero in y: with n =
                // 16 it spans -240 to 240 sideways and -120 to 360 upwards.
                const Vec3 lo{x * kBlock - n * kBlock / 2, y * kBlock - 4 * kBlock, z * kBlock - n * kBlock / 2};
                const Vec3 hi = lo + Vec3{kBlock, kBlock, kBlock};
                // Corner order makes cross(b - a, c - a) point out of the cube on all six faces;
                // here az x ay gives -x on the low x side. Faces between neighbouring blocks are
                // kept, so inside the ship two opposite faces share the same place.
                AddQuad(out, lo, lo + az, lo + az + ay, lo + ay);
                AddQuad(out, {hi.x, lo.y, lo.z}, Vec3{hi.x, lo.y, lo.z} + ay, Vec3{hi.x, lo.y, lo.z} + ay + az,
                        Vec3{hi.x, lo.y, lo.z} + az);
                AddQuad(out, lo, lo + ax, lo + ax + az, lo + az);
                AddQuad(out, {lo.x, hi.y, lo.z}, Vec3{lo.x, hi.y, lo.z} + az, Vec3{lo.x, hi.y, lo.z} + az + ax,
                        Vec3{lo.x, hi.y, lo.z} + ax);
                AddQuad(out, lo, lo + ay, lo + ay + ax, lo + ax);
                AddQuad(out, {lo.x, lo.y, hi.z}, Vec3{lo.x, lo.y, hi.z} + ax, Vec3{lo.x, lo.y, hi.z} + ax + ay,
                        Vec3{lo.x, lo.y, hi.z} + ay);
            }
        }
    }
    return out;
}

// Rolling land of quads x quads squares, 30 units each, faces up.
std::vector<CollisionTriangle> Land(int quads) {
    auto height = [](int i, int k) { return 120.0f * std::sin(i * 0.07f) * std::cos(k * 0.05f) + 20.0f * std::sin(i * 0.9f + k); };
    // Height depends only on the grid indices, so neighbouring squares compute identical shared
    // corners and the land has no cracks.
    auto at = [&](int i, int k) { return Vec3{i * kBlock, height(i, k), k * kBlock}; };
    std::vector<CollisionTriangle> out;
    out.reserve(std::size_t(quads) * quads * 2);
    for (int k = 0; k < quads; ++k) {
        for (int i = 0; i < quads; ++i) AddQuad(out, at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k));
    }
    return out;
}

struct Segment {
    Vec3 from, to;
};

Vec3 RandomIn(std::mt19937& rng, Vec3 lo, Vec3 hi) {
    // The draws fill x, y and z in that order, because a braced list is evaluated left to right;
    // one seed therefore gives one repeatable series of points.
    std::uniform_real_distribution<float> u(0, 1);
    return {lo.x + (hi.x - lo.x) * u(rng), lo.y + (hi.y - lo.y) * u(rng), lo.z + (hi.z - lo.z) * u(rng)};
}

// Shots from around the box at points inside it, 600 units long at most.
std::vector<Segment> Shots(Vec3 lo, Vec3 hi, int count) {
    std::mt19937 rng(5);
    const Vec3 margin{300, 300, 300};
    std::vector<Segment> out;
    for (int i = 0; i < count; ++i) {
        const Vec3 from = RandomIn(rng, lo - margin, hi + margin), aim = RandomIn(rng, lo, hi);
        const Vec3 d = aim - from;
        const float len = kit::VectorLength(d);
        // Longer shots keep their direction and are cut to 600: a length of 1,200 scales d by 0.5
        // and ends halfway. Shorter ones end at the aim point, which also keeps a zero length out
        // of the division.
        out.push_back({from, len > 600.0f ? from + d * (600.0f / len) : aim});
    }
    return out;
}

const std::vector<CollisionTriangle>& Ship() {
    // Built on the first call and shared afterwards. Callers fetch it before their timed loop, so
    // generating the triangles is not measured.
    static const auto ship = BlockShip(16);
    return ship;
}

const std::vector<CollisionTriangle>& Ground() {
    static const auto land = Land(224);
    return land;
}

void BM_ShipGridBuild(benchmark::State& state) {
    const auto& ship = Ship();
    CollisionGrid grid;
    for (auto _ : state) {
        grid.Build(ship, 32, 8, 32);
        benchmark::DoNotOptimize(grid.TriangleCount());
    }
    state.counters["triangles"] = double(ship.size());
}
BENCHMARK(BM_ShipGridBuild)->Unit(benchmark::kMillisecond);

// A moving ship of 512 blocks (6,144 triangles), rebuilt every frame.
void BM_SmallShipRefresh(benchmark::State& state) {
    const auto ship = BlockShip(8);
    std::vector<CollisionTriangle> moved = ship;
    CollisionGrid grid;
    int frame = 0;
    for (auto _ : state) {
        // Runs 1 to 63, then back to 0 on the 64th frame, so the ship stays near the origin
        // however many iterations run.
        const float step = float(++frame % 64);  // sails on, a little further each frame
        for (std::size_t i = 0; i < ship.size(); ++i) {
            // Each position is taken from the untouched ship, not from the last frame, so steps do
            // not add up. This copying is part of the measured time.
            for (int k = 0; k < 3; ++k) moved[i].v[k].x = ship[i].v[k].x + step;
        }
        grid.Build(moved, 16, 4, 16);
        benchmark::DoNotOptimize(grid.TriangleCount());
    }
    state.counters["triangles"] = double(moved.size());
}
BENCHMARK(BM_SmallShipRefresh)->Unit(benchmark::kMicrosecond);

// The same ship as a loaded model copy, refreshed through the kit's store: world triangles gathered
// from the frame's vertices and indices, then the grid rebuilt.
void BM_SmallShipStoreRefresh(benchmark::State& state) {
    const auto tris = BlockShip(8);
    auto data = std::make_shared<kit::ModelData>();
    kit::FrameData frame;
    for (const CollisionTriangle& t : tris) {
        for (const Vec3& v : t.v) {
            kit::Vertex vertex;
            // Divided by 3 here because the instance is scaled by 3 below; the world triangles
            // come out the same size as in BM_SmallShipRefresh.
            vertex.position[0] = v.x / 3.0f;
            vertex.position[1] = v.y / 3.0f;
            vertex.position[2] = v.z / 3.0f;
            // The index is read before the vertex is appended, so it names the vertex about to be
            // added. Nothing is shared: 6,144 triangles give 18,432 vertices and as many indices.
            frame.indices.push_back(std::uint32_t(frame.vertices.size()));
            frame.vertices.push_back(vertex);
        }
    }
    // Has to come before the frame is moved into the model data, since the index count is read
    // from it here.
    frame.ranges.push_back({0, 0, std::uint32_t(frame.indices.size())});
    data->frames.push_back(std::move(frame));
    kit::ModelInstance ship;
    ship.data = data;
    ship.scale = {3, 3, 3};
    kit::CollisionStore store;
    store.Setup(0, ship, 16, 4, 16);
    int frameNo = 0;
    for (auto _ : state) {
        ship.position.x = float(++frameNo % 64);
        ship.rotation.y = 0.01f * float(frameNo % 64);
        store.Refresh(0, ship);
        benchmark::DoNotOptimize(store.Grid(0));
    }
    state.counters["triangles"] = double(tris.size());
}
BENCHMARK(BM_SmallShipStoreRefresh)->Unit(benchmark::kMicrosecond);

void SegmentQueries(benchmark::State& state, const std::vector<CollisionTriangle>& tris, int dx, int dy, int dz) {
    CollisionGrid grid;
    grid.Build(tris, dx, dy, dz);
    // Shots are aimed with the grid's own box, so the grid must be built first.
    const auto shots = Shots(grid.BoxMin(), grid.BoxMax(), 4096);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // 4,096 is a power of two, so the mask wraps the counter: query 4,096 takes shot 0 again.
        const Segment& s = shots[i++ & 4095];
        const kit::SegmentHit hit = grid.Segment(s.from, s.to);
        hits += hit.hit;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    // Share of queries that hit, in percent: 250 hits in 1,000 iterations give 25. Zero iterations
    // report 0 rather than dividing by zero.
    state.counters["hit%"] = state.iterations() ? 100.0 * double(hits) / double(state.iterations()) : 0.0;
}

void SphereQueries(benchmark::State& state, const std::vector<CollisionTriangle>& tris, int dx, int dy, int dz) {
    CollisionGrid grid;
    grid.Build(tris, dx, dy, dz);
    std::mt19937 rng(9);
    std::vector<Vec3> centres;
    for (int i = 0; i < 4096; ++i) centres.push_back(RandomIn(rng, grid.BoxMin(), grid.BoxMax()));
    std::vector<kit::HitPolygon> out;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        // The result vector lives outside the loop and is handed to each query again, so its
        // storage can be reused.
        found += grid.Sphere(centres[i++ & 4095], kBlock, out, 64);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["polygons"] = state.iterations() ? double(found) / double(state.iterations()) : 0.0;
}

void BM_ShipSegment(benchmark::State& state) { SegmentQueries(state, Ship(), 32, 8, 32); }
void BM_ShipSphere(benchmark::State& state) { SphereQueries(state, Ship(), 32, 8, 32); }
void BM_LandSegment(benchmark::State& state) { SegmentQueries(state, Ground(), 64, 4, 64); }
void BM_LandSphere(benchmark::State& state) { SphereQueries(state, Ground(), 64, 4, 64); }
BENCHMARK(BM_ShipSegment);
BENCHMARK(BM_ShipSphere);
BENCHMARK(BM_LandSegment);
BENCHMARK(BM_LandSphere);

// The walking camera over the land: gather around the step, then slide.
void BM_LandWalkStep(benchmark::State& state) {
    CollisionGrid grid;
    grid.Build(Ground(), 64, 4, 64);
    std::mt19937 rng(3);
    std::vector<Vec3> spots;
    for (int i = 0; i < 4096; ++i) {
        // Spots keep 60 units, two land squares, away from the x and z edges, so the vertical
        // probe below comes down over land.
        Vec3 p = RandomIn(rng, grid.BoxMin() + Vec3{60, 0, 60}, grid.BoxMax() - Vec3{60, 0, 60});
        // The land's height stays within 120 + 20 = 140 of zero, so a probe from 1000 to -1000
        // crosses the surface wherever it stands.
        const kit::SegmentHit ground = grid.Segment({p.x, 1000, p.z}, {p.x, -1000, p.z});
        p.y = ground.point.y + 15.0f;
        spots.push_back(p);
    }
    std::vector<kit::HitPolygon> near;
    std::size_t i = 0;
    for (auto _ : state) {
        // Starting 15 above the ground and sinking 3, a sphere of radius 10 ends 12 above level
        // land; rising land brings it into contact.
        const Vec3 from = spots[i++ & 4095], to = from + Vec3{4, -3, 2};
        grid.Capsule(from, to, 10.0f, near, 64);
        // SlideSphere works on the polygons Capsule has just gathered, so both calls need the same
        // path and radius.
        benchmark::DoNotOptimize(kit::SlideSphere(from, to, 10.0f, near));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LandWalkStep);

}  // namespace

BENCHMARK_MAIN();
