// Frame time of a battle-sized scene: 41 ships of 16 x 16 x 16 outlined blocks from 20 block models,
// drawn through the kit with the SDL backend: every copy handed over (instanced as built, or one draw
// call per copy), the battle's block-by-block path, and the ship meshes (near, and with far ships
// drawn from their coarse meshes). Run it with a display (tests/e2e/with_display.sh, or
// SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/ship_mesh.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/sdl/sdl_backend.h"

namespace {

using kit::Vec3;

constexpr int kShips = 41;
constexpr int kCells = 16;  // a ship is 16 x 16 x 16 cells
constexpr float kCell = 30.0f;
constexpr float kShipSpacing = 600.0f;
constexpr int kShipsAcross = 7;
constexpr int kBlockTypes = 20;

std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

// A convex block 10 units wide as a model document: faces turned clockwise as seen from outside,
// the top, the sides and the bottom each of their own material.
std::string BlockDocument(int type) {
    std::vector<Vec3> v;
    std::vector<std::vector<int>> faces;
    if (type % 2 == 0) {  // a cube
        v = {{-5, 5, -5}, {5, 5, -5}, {5, -5, -5}, {-5, -5, -5}, {-5, 5, 5}, {5, 5, 5}, {5, -5, 5}, {-5, -5, 5}};
        faces = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 5, 1, 0}, {3, 2, 6, 7}, {1, 5, 6, 2}, {4, 0, 3, 7}};
    } else {  // a wedge sloping down to the front
        v = {{-5, -5, -5}, {5, -5, -5}, {5, -5, 5}, {-5, -5, 5}, {-5, 5, 5}, {5, 5, 5}};
        faces = {{0, 1, 2, 3}, {3, 2, 5, 4}, {0, 4, 5, 1}, {0, 3, 4}, {1, 5, 2}};
    }
    const float shade = 0.35f + 0.03f * static_cast<float>(type);
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 3 {\r\n";
    out += "\t\"side\" col(" + Num(shade) + " " + Num(shade) + " " + Num(shade + 0.1f) + " 1.000) dif(0.800) amb(0.600)\r\n";
    out += "\t\"top\" col(" + Num(shade + 0.2f) + " " + Num(shade + 0.1f) + " " + Num(shade) + " 1.000) dif(0.800) amb(0.600)\r\n";
    out += "\t\"bottom\" col(0.200 0.200 0.250 1.000) dif(0.800) amb(0.600)\r\n}\r\n";
    out += "Object \"block\" {\r\n\tdepth 0\r\n\tvisible 15\r\n\tfacet 59.5\r\n\tvertex " + std::to_string(v.size()) + " {\r\n";
    for (Vec3 p : v) out += "\t\t" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + "\r\n";
    out += "\t}\r\n\tface " + std::to_string(faces.size()) + " {\r\n";
    for (std::vector<int>& f : faces) {
        // Turn the face so that its normal points away from the block's middle.
        const Vec3 a = v[f[0]], b = v[f[1]], c = v[f[2]];
        Vec3 centre{};
        for (int i : f) centre = centre + v[i] * (1.0f / static_cast<float>(f.size()));
        if (kit::Dot(kit::Cross(b - a, c - a), centre) < 0.0f) std::reverse(f.begin(), f.end());
        const Vec3 n = kit::Cross(v[f[1]] - v[f[0]], v[f[2]] - v[f[0]]);
        const int material = n.y > 0.1f ? 1 : n.y < -0.1f ? 2 : 0;
        out += "\t\t" + std::to_string(f.size()) + " V(";
        for (std::size_t i = 0; i < f.size(); ++i) out += (i ? " " : "") + std::to_string(f[i]);
        out += ") M(" + std::to_string(material) + ")\r\n";
    }
    out += "\t}\r\n}\r\nEof\r\n";
    return out;
}

struct Battle {
    std::string folder;
    std::unique_ptr<kit::Kit> kit;
    kit::GlRenderer3D* renderer = nullptr;
    std::vector<int> copies;
    std::unique_ptr<zv::BattleShip[]> ships;  // the same copies as the battle holds them
    zv::ShipMeshes meshes;
    zv::ShipView view;
    std::string error;
};

// The ships' records: every cell holds its copy, still, at its place in the grid.
void FillShips(Battle& b) {
    b.ships = std::make_unique<zv::BattleShip[]>(kShips);
    std::size_t next = 0;
    for (int ship = 0; ship < kShips; ++ship) {
        zv::BattleShip& s = b.ships[static_cast<std::size_t>(ship)];
        const Vec3 origin{static_cast<float>(ship % kShipsAcross) * kShipSpacing, -120.0f,
                          static_cast<float>(ship / kShipsAcross) * kShipSpacing};
        s.position[0] = origin.x, s.position[1] = origin.y, s.position[2] = origin.z;
        s.centre[0] = s.centre[1] = s.centre[2] = kCells * kCell / 2;
        s.weight = 1.0f;
        for (int x = 0; x < kCells; ++x)
            for (int y = 0; y < kCells; ++y)
                for (int z = 0; z < kCells; ++z) {
                    zv::ShipCell& c = s.cells[x][y][z];
                    c.present = 1;
                    c.blockType = (x + y * 3 + z * 7 + ship) % kBlockTypes;
                    c.model = b.copies[next++];
                    c.offset[0] = (x + 0.5f) * kCell, c.offset[1] = (y + 0.5f) * kCell, c.offset[2] = (z + 0.5f) * kCell;
                    c.rotation[1] = static_cast<float>((x + z) % 4) * 1.5707964f;
                    s.weaponOfCell[x][y][z] = -1;
                    ++s.lineBlockCount[x][z];
                }
    }
}

Battle& TheBattle() {
    static Battle b = [] {
        Battle out;
        if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        char pattern[] = "/tmp/zv-draw3d-XXXXXX";
        if (!mkdtemp(pattern)) {
            out.error = "no temp folder";
            return out;
        }
        out.folder = pattern;
        std::filesystem::create_directories(out.folder + "/Blocks");
        std::filesystem::current_path(out.folder);
        for (int t = 0; t < kBlockTypes; ++t)
            std::ofstream("Blocks/Block" + std::to_string(t) + ".mqo", std::ios::binary) << BlockDocument(t);

        kit::RegisterSdlBackend(&kit::MakeSdlBackend);
        out.kit = kit::MakeKit(kit::Backends::Sdl);
        if (!out.kit || out.kit->Headless() || out.kit->Init(kit::StartOptions{}) != 0) {
            out.error = "the SDL kit does not start (no display?)";
            return out;
        }
        out.renderer = kit::SdlRenderer3D(out.kit->GetBackend());
        std::vector<int> blocks;
        for (int t = 0; t < kBlockTypes; ++t) {
            const int m = out.kit->LoadModel("Blocks\\Block" + std::to_string(t) + ".mqo");
            if (m == kit::kInvalid) {
                out.error = "a block model does not load";
                return out;
            }
            blocks.push_back(m);
        }
        out.copies.reserve(static_cast<std::size_t>(kShips) * kCells * kCells * kCells);
        for (int ship = 0; ship < kShips; ++ship) {
            const Vec3 origin{static_cast<float>(ship % kShipsAcross) * kShipSpacing, -120.0f,
                              static_cast<float>(ship / kShipsAcross) * kShipSpacing};
            for (int x = 0; x < kCells; ++x)
                for (int y = 0; y < kCells; ++y)
                    for (int z = 0; z < kCells; ++z) {
                        const int c = out.kit->DuplicateModel(blocks[static_cast<std::size_t>((x + y * 3 + z * 7 + ship) % kBlockTypes)]);
                        out.kit->SetModelPosition(c, origin + Vec3{(x + 0.5f) * kCell, (y + 0.5f) * kCell, (z + 0.5f) * kCell});
                        out.kit->SetModelScale(c, {3, 3, 3});
                        out.kit->SetModelRotation(c, {0, static_cast<float>((x + z) % 4) * 1.5707964f, 0});
                        out.kit->SetModelOutline(c, 0.01f, 0.2f);
                        out.copies.push_back(c);
                    }
        }
        // The game's view: unlit material colours, fog, the whole fleet below and ahead.
        out.kit->SetLighting(false);
        out.kit->SetFog(true);
        out.kit->SetFogRange(3000.0f, 9000.0f);
        out.kit->SetFogColour(170, 190, 210);
        out.kit->SetCameraNearFar(10.0f, 12000.0f);
        const float midX = (kShipsAcross - 1) * kShipSpacing / 2 + kCells * kCell / 2;
        const float midZ = ((kShips - 1) / kShipsAcross) * kShipSpacing / 2 + kCells * kCell / 2;
        out.kit->SetCamera({midX, 2600.0f, midZ - 3400.0f}, {midX, 0.0f, midZ});
        FillShips(out);
        out.view.eye = out.kit->CameraEye();
        out.view.lookAt = out.kit->CameraTarget();
        return out;
    }();
    return b;
}

// How a frame hands the ships over. The lean ways merge as the game does now (coarse boxes laid as
// large quads, outline hulls without the faces that never show); the two before them as merged before.
enum Path {
    kCopiesInstanced,
    kCopiesOneCallEach,
    kBlockByBlock,
    kShipMeshes,
    kShipMeshesCoarseFar,
    kLeanShipMeshes,
    kLeanShipMeshesCoarseFar
};

constexpr float kNoCoarse = 1e30f;
// Ships farther than this are drawn from their coarse meshes: the back rows of the fleet.
constexpr float kCoarseBeyond = 4500.0f;

void Submit(Battle& b, int path) {
    if (path == kCopiesInstanced || path == kCopiesOneCallEach) {
        for (int c : b.copies) b.kit->DrawModel(c);
        return;
    }
    zv::ShipView view = b.view;
    view.oneByOne = path == kBlockByBlock;
    view.coarseBeyond = path == kShipMeshesCoarseFar || path == kLeanShipMeshesCoarseFar ? kCoarseBeyond : kNoCoarse;
    b.meshes.SetLean(path == kLeanShipMeshes || path == kLeanShipMeshesCoarseFar);
    view.mergesPerFrame = 1 << 20;  // the benchmark times drawing; merging is timed on its own
    for (int i = 0; i < kShips; ++i) b.meshes.Draw(*b.kit, i, b.ships[static_cast<std::size_t>(i)], view);
}

void DrawFrame(Battle& b, int path) {
    b.kit->Clear();
    Submit(b, path);
    b.kit->Flip();
}

void BM_BattleFrame(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    b.renderer->SetInstancing(path != kCopiesOneCallEach);
    DrawFrame(b, path);  // meshes merged and uploaded, buffers grown
    DrawFrame(b, path);
    // ZV_DRAW3D_SHOT=name.png keeps a picture of the scene (in the bench's temp folder, named on stderr).
    if (const char* shot = getenv("ZV_DRAW3D_SHOT"); shot && path != kCopiesOneCallEach) {
        const std::string name = std::to_string(path) + "_" + shot;
        if (b.kit->SaveScreenPng(name, 0, 0, kit::kScreenWidth, kit::kScreenHeight) == 0)
            std::fprintf(stderr, "draw3d: the scene is in %s/%s\n", b.folder.c_str(), name.c_str());
    }
    for (auto _ : state) DrawFrame(b, path);
    state.counters["draw_calls"] = static_cast<double>(b.renderer->LastFrameDrawCalls3D());
    state.counters["copies"] = static_cast<double>(b.copies.size());
    b.renderer->SetInstancing(true);
}

const char* const kPartNames[] = {"opaque", "sea", "outline", "sky", "translucent"};

// Where a frame goes: the triangles and drawn fragments of each part of the pass (counted with
// occlusion queries, so the frame waits for each part), and the frame with one part left out
// (`skip`, -1: none), whose time against the whole tells the part's cost.
void BM_BattleParts(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    const int skip = static_cast<int>(state.range(1));
    DrawFrame(b, path);
    b.renderer->SetMeasuring(true);
    DrawFrame(b, path);
    b.renderer->SetMeasuring(false);
    for (int p = 0; p < kit::GlRenderer3D::kPartCount; ++p) {
        const kit::GlRenderer3D::PartStats st = b.renderer->LastFramePart(p);
        if (st.triangles == 0 && st.samples == 0) continue;
        state.counters[std::string("tri_") + kPartNames[p]] = static_cast<double>(st.triangles);
        state.counters[std::string("px_") + kPartNames[p]] = static_cast<double>(st.samples);
    }
    b.renderer->SetSkipPart(skip, true);
    for (auto _ : state) DrawFrame(b, path);
    b.renderer->SetSkipPart(skip, false);
}

// Only the main thread's side of a frame: copies and meshes handed over and queued, nothing drawn.
void BM_BattleSubmit(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    DrawFrame(b, path);  // merged before timing
    for (auto _ : state) {
        Submit(b, path);
        state.PauseTiming();
        b.kit->Clear();  // draws the queue, then wipes it away
        b.kit->Flip();
        state.ResumeTiming();
    }
}

// Merging again what a lost block changes: one slab of one ship (the frame it happens in).
void BM_SlabMergeAfterLoss(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const int path = static_cast<int>(state.range(0));
    zv::BattleShip& ship = b.ships[0];
    DrawFrame(b, path);
    int merges = 0;
    for (auto _ : state) {
        zv::ShipCell& cell = ship.cells[5][15][5];
        cell.state = cell.state == -3 ? 0 : -3;  // lost, then back
        const int before = b.meshes.Merges(0);
        Submit(b, path);
        merges += b.meshes.Merges(0) - before;
        state.PauseTiming();
        b.kit->Clear();
        b.kit->Flip();
        state.ResumeTiming();
    }
    ship.cells[5][15][5].state = 0;
    state.counters["slab_merges"] = benchmark::Counter(merges, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_BattleFrame)
    ->ArgName("path")
    ->Arg(kCopiesInstanced)
    ->Arg(kCopiesOneCallEach)
    ->Arg(kBlockByBlock)
    ->Arg(kShipMeshes)
    ->Arg(kShipMeshesCoarseFar)
    ->Arg(kLeanShipMeshes)
    ->Arg(kLeanShipMeshesCoarseFar)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BattleSubmit)
    ->ArgName("path")
    ->Arg(kCopiesInstanced)
    ->Arg(kBlockByBlock)
    ->Arg(kShipMeshes)
    ->Arg(kShipMeshesCoarseFar)
    ->Arg(kLeanShipMeshesCoarseFar)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BattleParts)
    ->ArgNames({"path", "skip"})
    ->ArgsProduct({{kShipMeshesCoarseFar, kLeanShipMeshesCoarseFar}, {-1, kit::GlRenderer3D::kPartOutlines}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SlabMergeAfterLoss)->ArgName("path")->Arg(kShipMeshes)->Arg(kLeanShipMeshes)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
