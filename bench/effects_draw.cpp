// Frame time of a battle with the effect pool full: 1,150 live splashes, rings, explosions, flashes
// and smoke puffs updated, sorted and drawn through the kit with the SDL backend each frame, against
// the same frame without effects and against drawing every effect as a quad of its own.
// Run it with a display (tests/e2e/with_display.sh, or SDL_VIDEODRIVER=offscreen).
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

#include "app/game.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/sdl/sdl_backend.h"
#include "battle/effects.h"

namespace {

using kit::Vec3;

// Measures what a full pool of battle effects costs per frame, drawn over a field of block models.
// TheScene starts the kit once, writes and loads small models, makes the images and fills the
// pool; both benchmarks then share that scene, so the pool's state carries over from one run to
// the next. Frame draws the blocks, adds the effects in the chosen way and tops the pool up again,
// which keeps the load steady as effects end. A failed start leaves a message in the scene, and
// the benchmarks check it before using anything else.
constexpr int kBlocks = 2000;  // the ships' blocks behind the effects

// Writes a model document with one face that uses the four corners in the order given, so the
// caller's order decides which way the card faces.
std::string Quad(const Vec3 (&v)[4]) {
    std::string out = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"card\" {\r\n\tvertex 4 {\r\n";
    char line[96];
    for (const Vec3& p : v) {
        std::snprintf(line, sizeof line, "\t\t%g %g %g\r\n", p.x, p.y, p.z);
        out += line;
    }
    return out + "\t}\r\n\tface 1 {\r\n\t\t4 V(0 1 2 3)\r\n\t}\r\n}\r\nEof\r\n";
}

// The corners lie at -15 and 15, so the cube is 30 units wide around its own origin; the scene
// raises it by 15 to stand on y = 0.
std::string Cube() {
    return "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial 1 {\r\n\t\"hull\" col(0.5 0.5 0.55 1) dif(0.8) amb(0.6)\r\n}\r\n"
           "Object \"box\" {\r\n\tvertex 8 {\r\n\t\t-15 -15 -15\r\n\t\t15 -15 -15\r\n\t\t15 15 -15\r\n\t\t-15 15 -15\r\n"
           "\t\t-15 -15 15\r\n\t\t15 -15 15\r\n\t\t15 15 15\r\n\t\t-15 15 15\r\n\t}\r\n\tface 6 {\r\n"
           "\t\t4 V(0 3 2 1) M(0)\r\n\t\t4 V(4 5 6 7) M(0)\r\n\t\t4 V(0 4 7 3) M(0)\r\n\t\t4 V(1 2 6 5) M(0)\r\n"
           "\t\t4 V(0 1 5 4) M(0)\r\n\t\t4 V(3 7 6 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
}

// The game is constructed from the kit and declared after it, so it is destroyed first. Both sit
// behind pointers, so returning the scene by value leaves their addresses unchanged. The renderer
// is a plain pointer obtained from the kit's backend and is not owned here.
struct Scene {
    std::string folder, error;
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> game;
    kit::GlRenderer3D* renderer = nullptr;
    std::vector<int> blocks;
    std::uint32_t next = 1;  // where the next top-up effect goes
};

// A sequence of images with some content: a bright square in the middle of each.
std::vector<int> Images(kit::Kit& k, int n, int side) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        const int img = k.MakeImage(side, side, true);
        k.SetDrawTarget(img);
        // The square covers the middle half of each side: 64 to 192 for a 256 image. Red runs from
        // 200 to 249, so it stays within a byte for any count.
        k.DrawBox(side / 4, side / 4, side * 3 / 4, side * 3 / 4, kit::Rgb(200 + i % 50, 200, 220), true);
        out.push_back(img);
    }
    // Without this, later drawing would still go into the last image instead of the screen.
    k.SetDrawTarget(kit::kScreen);
    return out;
}

// Fills the pool: the mix of a heavy exchange of fire, spread over the sea ahead of the camera.
void TopUp(Scene& s) {
    // Repeated entries weight the mix: of 16 effects in a row, four are kind 5 and three are kind
    // 7.
    static constexpr int kMix[] = {5, 5, 5, 7, 7, 0, 1, 8, 8, 2, 3, 4, 6, 5, 7, 1};
    zv::Game& g = *s.game;
    while (zv::LiveEffects(g) < zv::EffectPoolSize) {
        const std::uint32_t n = s.next++;
        // Multiplying the running number and taking the remainder scatters the effects the same
        // way on every run. Number 1 gives 1919 - 1500 = 419 for x and 2729 + 200 = 2929 for z.
        // The products are unsigned, so a long run wraps round instead of overflowing.
        const float x = static_cast<float>((n * 7919u) % 3000u) - 1500.0f;
        const float z = static_cast<float>((n * 104729u) % 3000u) + 200.0f;
        const int kind = kMix[n % 16u];
        // A negative result means nothing was spawned; leaving the loop then keeps it from
        // spinning forever on a pool that stays short.
        if (zv::SpawnEffectQuiet(g, kind, x, kind == 5 || kind == 7 ? 40.0f : 0.0f, z) < 0) break;
    }
}

Scene& TheScene() {
    static Scene s = [] {
        Scene out;
        // The last argument 0 leaves a variable alone if it is already set, so the caller's own
        // choice of driver wins. These must be set before the kit starts.
        if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zv-effects-XXXXXX";
        if (!mkdtemp(pattern)) {
            out.error = "no temp folder";
            return out;
        }
        out.folder = pattern;
        // From here on relative names mean this folder: the models written below, their loading,
        // and the saved picture.
        std::filesystem::current_path(out.folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LoadModel reads it.
        std::ofstream("ef0.mqo", std::ios::binary) << Quad({{-36, 180, 0}, {36, 180, 0}, {36, 80, 0}, {-36, 80, 0}});
        std::ofstream("ef1.mqo", std::ios::binary) << Quad({{-40, 0, 40}, {40, 0, 40}, {40, 0, -40}, {-40, 0, -40}});
        std::ofstream("ef2.mqo", std::ios::binary) << Quad({{-60, 60, 0}, {60, 60, 0}, {60, -60, 0}, {-60, -60, 0}});
        std::ofstream("ef3.mqo", std::ios::binary) << Quad({{-100, 100, 0}, {100, 100, 0}, {100, -100, 0}, {-100, -100, 0}});
        std::ofstream("cube.mqo", std::ios::binary) << Cube();

        kit::RegisterSdlBackend(&kit::MakeSdlBackend);
        out.kit = kit::MakeKit(kit::Backends::Sdl);
        // The order matters: the pointer is tested before it is used, and Init runs only on a kit
        // that is not headless. Init returns 0 on success.
        if (!out.kit || out.kit->Headless() || out.kit->Init(kit::StartOptions{}) != 0) {
            out.error = "the SDL kit does not start (no display?)";
            return out;
        }
        kit::Kit& k = *out.kit;
        out.renderer = kit::SdlRenderer3D(k.GetBackend());
        out.game = std::make_unique<zv::Game>(k);
        zv::MediaCatalogue& m = out.game->media;
        for (int i = 0; i < 4; ++i) m.effectModels[i] = k.LoadModel("ef" + std::to_string(i) + ".mqo");
        m.splash = Images(k, 110, 256);
        m.smallSplash = Images(k, 28, 128);
        m.bigExplosion = Images(k, 110, 256);
        m.explosion = Images(k, 46, 128);
        m.lateExplosion = Images(k, 41, 128);
        m.smoke = Images(k, 1, 128)[0];
        const int cube = k.LoadModel("cube.mqo");
        if (cube == kit::kInvalid || m.effectModels[3] == kit::kInvalid) {
            out.error = "a model does not load";
            return out;
        }
        for (int i = 0; i < kBlocks; ++i) {
            const int c = k.DuplicateModel(cube);
            // Rows of 40, 60 units apart: x runs from -1200 to 1140 and, over 50 rows, z from 400
            // to 3340. All are copies of the one cube.
            k.SetModelPosition(c, {static_cast<float>(i % 40) * 60.0f - 1200.0f, 15.0f,
                                   static_cast<float>(i / 40) * 60.0f + 400.0f});
            out.blocks.push_back(c);
        }
        k.SetFog(true);
        k.SetFogRange(3000.0f, 9000.0f);
        k.SetFogColour(170, 190, 210);
        k.SetCameraNearFar(10.0f, 12000.0f);
        // The battle's camera and the kit's get the same eye and target, so code reading either
        // one sees the same view.
        zv::BattleCamera& cam = out.game->battle.camera;
        cam.eye[0] = 0, cam.eye[1] = 300, cam.eye[2] = -600;
        cam.lookAt[0] = 0, cam.lookAt[1] = 0, cam.lookAt[2] = 1200;
        k.SetCamera({0, 300, -600}, {0, 0, 1200});
        zv::ResetEffects(*out.game);
        TopUp(out);
        return out;
    }();
    return s;
}

enum Mode { kNone = 0, kBatch = 1, kQuadByQuad = 2 };

// The old way for comparison: every live effect a quad of its own, farthest first.
void DrawQuadByQuad(Scene& s) {
    zv::Game& g = *s.game;
    const kit::Vec3 eye = s.kit->CameraEye();
    std::vector<std::pair<float, int>> order;
    for (int i = 0; i < zv::EffectPoolSize; ++i) {
        const zv::EffectRecord& e = g.effects.pool[static_cast<std::size_t>(i)];
        if (e.active != 1) continue;
        const float dx = e.origin[0] - eye.x, dz = e.origin[2] - eye.z;
        // Distance is measured on the ground plane only and left squared, since sorting needs the
        // order and not the true length.
        order.push_back({dx * dx + dz * dz, i});
    }
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [d, i] : order) {
        const zv::EffectRecord& e = g.effects.pool[static_cast<std::size_t>(i)];
        // Opacity becomes a whole number by cutting off the fraction: 0.5 gives 127.
        s.kit->SetBlend(kit::Blend::Alpha, static_cast<int>(e.opacity * 255.0f));
        s.kit->DrawBillboard({e.origin[0], e.origin[1] + e.offset[1], e.origin[2]}, 0.5f, 0.5f, 120.0f * e.size,
                             e.angle, e.image, true);
    }
    // Puts blending back so that whatever is drawn next does not inherit the last effect's
    // opacity.
    s.kit->SetBlend(kit::Blend::None, 255);
}

void Frame(Scene& s, int mode) {
    s.kit->Clear();
    for (int c : s.blocks) s.kit->DrawModel(c);
    if (mode == kBatch) {
        // Effects advance only in this mode, so the quad-by-quad time holds sorting and drawing
        // but no update.
        zv::StepEffects(*s.game);
        zv::DrawEffects(*s.game);
    } else if (mode == kQuadByQuad) {
        DrawQuadByQuad(s);
    }
    s.kit->Flip();
    // Refills the places of effects that have ended. It is part of the frame, so its cost counts
    // in the timed loop.
    if (mode != kNone) TopUp(s);
}

void BM_EffectsFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    Frame(s, mode);  // buffers grown
    // ZV_EFFECTS_SHOT=name.png keeps a picture (in the bench's temp folder, named on stderr).
    if (const char* shot = getenv("ZV_EFFECTS_SHOT"); shot && mode == kBatch) {
        if (s.kit->SaveScreenPng(shot, 0, 0, kit::kScreenWidth, kit::kScreenHeight) == 0)
            std::fprintf(stderr, "effects_draw: the scene is in %s/%s\n", s.folder.c_str(), shot);
    }
    for (auto _ : state) Frame(s, mode);
    state.counters["draw_calls"] = static_cast<double>(s.renderer->LastFrameDrawCalls3D());
    // The shared pool is full even when no effects are drawn, so kNone reports 0 instead of the
    // live count.
    state.counters["effects"] = mode == kNone ? 0.0 : static_cast<double>(zv::LiveEffects(*s.game));
}

// Only the effects' own work on the CPU: update, sort and the batch handed over.
void BM_EffectsStepOnly(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        zv::StepEffects(*s.game);
        zv::DrawEffects(*s.game);
        // Drawing the frame and refilling the pool are kept off the clock; the refill lets each
        // iteration start from a topped-up pool.
        state.PauseTiming();
        s.kit->Clear();
        s.kit->Flip();
        TopUp(s);
        state.ResumeTiming();
    }
}

}  // namespace

// Wall-clock time is reported because waiting on the graphics side would not show up in CPU time.
BENCHMARK(BM_EffectsFrame)->ArgName("effects")->Arg(kNone)->Arg(kBatch)->Arg(kQuadByQuad)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EffectsStepOnly)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
