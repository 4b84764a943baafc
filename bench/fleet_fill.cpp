// Fill cost of a typical battle: the fleet mission (Data\Sea\02_fleet.txt, seven ships, the ship
// camera) drawn through the kit with the SDL backend, the same world frame over and over, with the
// renderer's pixel saving on and off (GlRenderer3D::SetPixelSaving) and its fill saving on and off
// (the sky first and the sea's two layers blended one over the other, the general shader, copies in
// the order they come). Times are the wall clock and the whole process's CPU (the driver's threads).
// Runs in the built game folder (ZV_GAME_DIR, or build/game beside build/bench) with a display
// (tests/e2e/with_display.sh, or SDL_VIDEODRIVER=offscreen); 800 x 600 like the game.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/assets.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/battle_draw.h"
#include "campaign/added_models.h"
#include "campaign/items.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "kit/backend.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/sdl/sdl_backend.h"
#include "ship/assembly.h"
#include "battle/ship_mesh.h"

namespace {

// The world frame drawn: the fleets closing, as in the screenshots of docs/perf.
constexpr int kWorldFrames = 300;

struct Battle {
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> game;
    kit::GlRenderer3D* renderer = nullptr;
    std::string error;
};

bool EnterGameFolder() {
    const char* env = std::getenv("ZV_GAME_DIR");
    const std::string folder = env && *env ? std::string(env) : kit::ExecutableFolder() + "/../game";
    return chdir(folder.c_str()) == 0;
}

Battle& TheBattle() {
    static Battle b = [] {
        Battle out;
        if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("ZV_SEED", "723", 0);
        if (!EnterGameFolder()) {
            out.error = "no game folder (set ZV_GAME_DIR)";
            return out;
        }
        // ZV_FLEET_MALLOC=default: the C library's own memory thresholds, as before the backend set
        // them (a process of its own: they are set once).
        if (const char* m = getenv("ZV_FLEET_MALLOC"); m && std::string(m) == "default") kit::SetKeepFreedMemory(false);
        kit::RegisterSdlBackend(&kit::MakeSdlBackend);
        out.kit = kit::MakeKit(kit::Backends::Sdl);
        // An input script with no events: frames run by the frame clock, unpaced, as under the
        // game's own measuring runs (ZV_INPUT_SCRIPT), so that a frame faster than 1/60 s shows.
        char script[] = "/tmp/zv_fleet_fill_XXXXXX";
        const int fd = mkstemp(script);
        if (fd >= 0) {
            close(fd);
            out.kit->UseInputScript(script);
            unlink(script);
        }
        kit::StartOptions options;
        options.windowed = true;
        if (!out.kit || out.kit->Headless() || out.kit->Init(options) != 0) {
            out.error = "the SDL kit does not start (no display?)";
            return out;
        }
        out.renderer = kit::SdlRenderer3D(out.kit->GetBackend());
        out.game = std::make_unique<zv::Game>(*out.kit);
        zv::Game& g = *out.game;
        g.kit.SeedRandom(723);
        g.battle.rng.Seed(723);
        g.fonts.MainFont = g.kit.MakeFont(20, 3);
        g.fonts.MediumFont = g.kit.MakeFont(18, 3);
        g.fonts.SmallFont = g.kit.MakeFont(14, 1);
        zv::ApplyViewSettings(g);
        zv::LoadEffectModels(g);
        zv::LoadBlockList(g);
        zv::InstallCarriedShipReader(g);
        zv::LoadCannonList(g);
        zv::LoadItemList(g);
        zv::LoadMediaCatalogue(g);
        zv::LoadInterfaceAssets(g);
        zv::ApplyRealTime(g);
        if (zv::StartMissionFromEnvironment(g, "Data\\Sea\\02_fleet.txt") != 0) {
            out.error = "the fleet mission does not load";
            return out;
        }
        zv::EnterBattle(g);
        for (int i = 0; i < kWorldFrames; ++i) {
            g.kit.ProcessMessages();
            zv::ReadKeys(g, g.keys);
            zv::StepWorld(g);
            g.kit.SkipFlip();
        }
        return out;
    }();
    return b;
}

void DrawFrame(Battle& b) {
    zv::DrawBattle(*b.game);
    b.kit->Flip();
}

void BM_FleetFrame(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const bool saving = state.range(0) != 0;
    const bool lean = state.range(1) != 0;
    const bool pixels = state.range(2) != 0;
    b.renderer->SetFillSaving(saving);
    b.renderer->SetPixelSaving(pixels);
    DrawFrame(b);  // programs built, buffers grown, ship meshes made
    if (b.game->shipMeshes) b.game->shipMeshes->SetLean(lean);
    DrawFrame(b);  // merged again the chosen way
    // Where the frame goes: each part's triangles and drawn fragments.
    b.renderer->SetMeasuring(true);
    DrawFrame(b);
    b.renderer->SetMeasuring(false);
    static const char* const kParts[] = {"opaque", "sea", "outline", "sky", "translucent"};
    for (int p = 0; p < kit::GlRenderer3D::kPartCount; ++p) {
        const kit::GlRenderer3D::PartStats st = b.renderer->LastFramePart(p);
        if (st.triangles == 0 && st.samples == 0) continue;
        state.counters[std::string("tri_") + kParts[p]] = static_cast<double>(st.triangles);
        state.counters[std::string("px_") + kParts[p]] = static_cast<double>(st.samples);
    }
    // ZV_FLEET_SHOT=prefix keeps a picture of each way (prefix0.png, prefix1.png in the game folder).
    if (const char* shot = getenv("ZV_FLEET_SHOT")) {
        const std::string path =
            std::string(shot) + (saving ? "1" : "0") + (lean ? "_lean" : "") + (pixels ? "_pixels" : "") + ".png";
        zv::DrawBattle(*b.game);
        if (b.kit->SaveScreenPng(path, 0, 0, kit::kScreenWidth, kit::kScreenHeight) == 0)
            std::fprintf(stderr, "fleet_fill: the frame is in %s\n", path.c_str());
        b.kit->Flip();
    }
    for (auto _ : state) DrawFrame(b);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = static_cast<double>(b.renderer->LastFrameDrawCalls3D());
    b.renderer->SetFillSaving(true);
    b.renderer->SetPixelSaving(true);
    if (b.game->shipMeshes) b.game->shipMeshes->SetLean(true);
}

// Where the frame goes, pass by pass: the whole frame, then the same frame with one pass left out
// (the difference is that pass's cost), the screen's present alone (the copy to the window and the
// swap of an unchanged screen) and the clear before the world alone. Leaving the sea out lets the
// sky fill its pixels instead, so that line weighs the sea against the sky it hides.
enum LeftOut { kNone, kShips, kSea, kOutlines, kSky, kTranslucent, kHud, kAll3D, kPresentOnly, kClearOnly };

void BM_FleetPasses(benchmark::State& state) {
    Battle& b = TheBattle();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const int out = static_cast<int>(state.range(0));
    b.renderer->SetPixelSaving(state.range(1) != 0);
    using R = kit::GlRenderer3D;
    const int part = out == kShips         ? R::kPartOpaque
                     : out == kSea         ? R::kPartSurfaces
                     : out == kOutlines    ? R::kPartOutlines
                     : out == kSky         ? R::kPartBackdrop
                     : out == kTranslucent ? R::kPartTranslucent
                                           : -1;
    for (int p = 0; p < R::kPartCount; ++p) b.renderer->SetSkipPart(p, p == part || out == kAll3D);
    zv::Game& g = *b.game;
    auto frame = [&] {
        if (out == kPresentOnly) {
            // the screen as the last frame left it
        } else if (out == kClearOnly) {
            g.kit.Clear();
        } else if (out == kHud) {
            zv::DrawBattleWorld(g);
        } else {
            zv::DrawBattle(g);
        }
        b.kit->Flip();
    };
    frame();
    frame();
    for (auto _ : state) frame();
    for (int p = 0; p < R::kPartCount; ++p) b.renderer->SetSkipPart(p, false);
    b.renderer->SetPixelSaving(true);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FleetPasses)
    ->ArgNames({"left_out", "pixel_saving"})
    ->ArgsProduct({{kNone, kShips, kSea, kOutlines, kSky, kTranslucent, kHud, kAll3D, kPresentOnly, kClearOnly}, {0, 1}})
    ->Iterations(120)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK(BM_FleetFrame)
    ->ArgNames({"fill_saving", "lean", "pixel_saving"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Iterations(120)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
