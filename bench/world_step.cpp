// The battle's world step at its heaviest: 41 box ships of 1,024 to 4,096 blocks from the game's own
// block table, computer ships firing, a full shell table (100 in flight) and chain explosions.
// Reported per frame and as a multiple of real time (60 frames a second). Runs in the built game
// folder (ZV_GAME_DIR, or build/game beside build/bench).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "battle/battle.h"
#include "battle/gunnery.h"
#include "battle/ship_index.h"
#include "battle/simulate.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "util/cp932.h"

namespace {

constexpr int kWarmFrames = 120;

double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}  // shells in the air and the first hits before the clock starts

int BlockNamed(const zv::Game& g, const char8_t* utf8) {
    const std::string name = util::Utf8ToCp932(reinterpret_cast<const char*>(utf8));
    for (int i = 0; i < g.tables.blocks.BlockDefCount; ++i)
        if (name == g.tables.blocks.Find(i)->Name) return i;
    return -1;
}

struct Palette {
    int hull, gun, bigGun, engine, bridge, magazine, tank;
    bool Complete() const {
        return hull >= 0 && gun >= 0 && bigGun >= 0 && engine >= 0 && bridge >= 0 && magazine >= 0 && tank >= 0;
    }
};

// A box `width` layers wide, `height` rows high and 16 columns long; ten guns (every third a heavy
// one, whose blasts reach far into the hull), a bridge and engines
// on the open top row, magazines and fuel tanks in the row below it.
void BuildBox(zv::Game& g, const Palette& p, int slot, int width, int height) {
    zv::ShipDesign& d = *g.ships.working;
    d = zv::ShipDesign{};
    auto put = [&](int l, int r, int c, int type) {
        d.cells[l][r][c].present = 1;
        d.cells[l][r][c].blockType = type;
    };
    for (int l = 0; l < width; ++l)
        for (int r = 0; r + 1 < height; ++r)
            for (int c = 0; c < 16; ++c) put(l, r, c, p.hull);
    const int top = height - 1, below = height - 2, mid = width / 2;
    for (int k = 0; k < 10; ++k) put(k % 2 == 0 ? 0 : width - 1, top, 1 + k * 3 / 2, k % 3 == 0 ? p.bigGun : p.gun);
    put(mid, top, 8, p.bridge);
    for (int c = 2; c < 14; c += 3) put(mid, top, c, p.engine);
    for (int c = 1; c < 15; c += 2) put((c / 2) % width, below, c, c % 4 == 1 ? p.magazine : p.tank);
    for (int l = 1; l + 1 < width; l += 3) put(l, top, 14, p.magazine);
    zv::BuildFromEditor(g, slot, 0.0f);
}

struct World {
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> game;
    int next = 1;  // round robin of the shooters that keep the shell table full
};

bool EnterGameFolder() {
    const char* env = std::getenv("ZV_GAME_DIR");
    const std::string folder = env && *env ? std::string(env) : kit::ExecutableFolder() + "/../game";
    return chdir(folder.c_str()) == 0;
}

// 41 ships in two lines 1,400 apart, sides alternating by line, every one a computer ship.
bool MakeWorld(World& w) {
    if (!EnterGameFolder()) return false;
    w.kit = kit::MakeKit(kit::Backends::Headless);
    if (w.kit->Init(kit::StartOptions{}) < 0) return false;
    w.game = std::make_unique<zv::Game>(*w.kit);
    zv::Game& g = *w.game;
    g.fonts.MainFont = w.kit->MakeFont(20, 3);
    if (zv::LoadSimTables(g, "Data") != 0) return false;
    const Palette p{BlockNamed(g, u8"船体"), BlockNamed(g, u8"12.7cm連装砲"), BlockNamed(g, u8"41cm連装砲"),
                    BlockNamed(g, u8"蒸気タービン"),
                    BlockNamed(g, u8"艦橋"), BlockNamed(g, u8"弾薬庫"),       BlockNamed(g, u8"燃料槽")};
    if (!p.Complete()) return false;
    for (int slot = 0; slot < zv::ShipSlotTotal; ++slot) {
        const int width = 8 + slot % 9, height = 8 + (slot * 5) % 9;  // 1,024 .. 4,096 blocks
        BuildBox(g, p, slot, width, height);
        zv::BattleShip& s = g.ships[slot];
        const int line = slot % 2;
        s.side = line;
        s.position[0] = -10000.0f + 500.0f * static_cast<float>(slot);
        s.position[1] = -30.0f;
        s.position[2] = line == 0 ? 0.0f : 1400.0f;
        for (int k = 0; k < 3; ++k) s.previousPosition[k] = s.spawnPosition[k] = s.position[k];
        s.sinkShare = 0.0;  // no outcome: the battle runs on
        // Quicker guns, so that about a hundred shells are in the air.
        for (int wpn = 0; wpn < s.weaponCount; ++wpn) {
            zv::WeaponMount& m = s.mounts[wpn];
            m.def.ReloadFrames = m.reloadTime = m.def.ReloadFrames / 3 + 1;
        }
        zv::ShipAi& ai = g.mission.ai[slot];
        ai = zv::ShipAi{};
        if (slot != g.run.PlayerShipSlot) {
            ai.slot = slot;
            ai.startDelay = 0;
            ai.behaviour = -1;  // straight ahead: the lines keep their distance
            ai.behaviourParam = 3000.0f;
            zv::ClearAiWork(ai);
        }
    }
    g.mission.ShipCount = zv::ShipSlotTotal;
    g.settings.KillCam = 0;
    g.battle.rng.Seed(723);
    zv::BeginSortie(g);
    zv::EnterBattle(g);
    return true;
}

int ShellsInFlight(const zv::Game& g) {
    int n = 0;
    for (const zv::Shell& sh : g.gunnery.shells) n += sh.lifetime != 0;
    return n;
}

// The nearest alive ship of the other side, by centres.
int NearestEnemy(const zv::Game& g, int slot) {
    const zv::BattleShip& s = g.ships[slot];
    int best = -1;
    float bestD = 0.0f;
    for (int o = 0; o < zv::ShipSlotTotal; ++o) {
        const zv::BattleShip& t = g.ships[o];
        if (t.weight <= 0.0f || t.side == s.side) continue;
        const float dx = t.position[0] - s.position[0], dz = t.position[2] - s.position[2];
        const float d = dx * dx + dz * dz;
        if (best < 0 || d < bestD) best = o, bestD = d;
    }
    return best;
}

// Computer ships fire on their own; this keeps the table full whatever their dice say, firing the
// ready guns of the ships in turn at the nearest enemy's middle.
void KeepShellsFlying(World& w) {
    zv::Game& g = *w.game;
    int inFlight = ShellsInFlight(g);
    for (int tries = 0; tries < zv::ShipSlotTotal && inFlight < zv::ShellSlotCount; ++tries) {
        const int slot = w.next;
        w.next = w.next % (zv::ShipSlotTotal - 1) + 1;
        zv::BattleShip& s = g.ships[slot];
        const int target = NearestEnemy(g, slot);
        if (s.weight <= 0.0f || target < 0) continue;
        const zv::BattleShip& t = g.ships[target];
        const float aim[3] = {t.position[0] + t.middle[0], t.position[1] + t.middle[1], t.position[2] + t.middle[2]};
        for (int wpn = 0; wpn < s.weaponCount && inFlight < zv::ShellSlotCount; ++wpn) {
            zv::WeaponMount& m = s.mounts[wpn];
            if (s.weaponLayer[wpn] < 0 || m.reloadCounter > 0 || m.model < 0) continue;
            float psi = 0.0f, theta = 0.0f;
            zv::AimAngles(g, slot, wpn, aim, psi, theta);
            zv::DrawDispersion(g, m.def.Spread);
            zv::FireWeapon(g, slot, -(psi + 1.5707964f), -theta, wpn, m.model, slot);
            m.reloadCounter = m.def.ReloadFrames;
            inFlight = ShellsInFlight(g);
        }
    }
}

void Frame(World& w) {
    zv::StepWorld(*w.game);
    KeepShellsFlying(w);
}

void BM_WorldStep41Ships(benchmark::State& state) {
    World w;
    if (!MakeWorld(w)) {
        state.SkipWithError("no game folder with Data (build the content; ZV_GAME_DIR names the folder)");
        return;
    }
    // 0: every search looks at every cell, as the world step first did; 1: the ships' cell sets and
    // line boxes. Both fight the same battle: the label shows the world digest after the run.
    w.game->battle.plainSearches = state.range(0) == 0 ? 1 : 0;
    long long blocks = 0;
    for (int slot = 0; slot < zv::ShipSlotTotal; ++slot) blocks += w.game->ships[slot].liveBlocks;
    for (int i = 0; i < kWarmFrames; ++i) Frame(w);
    int shells = 0, pending = 0;
    long long liveBefore = 0, liveAfter = 0;
    for (int slot = 0; slot < zv::ShipSlotTotal; ++slot) liveBefore += w.game->ships[slot].liveBlocks;
    const double started = WallMs();
    for (auto _ : state) {
        Frame(w);
        shells += ShellsInFlight(*w.game);
        for (int slot = 0; slot < zv::ShipSlotTotal; ++slot) pending += w.game->ships[slot].pendingExplosions > 0;
    }
    const double elapsed = WallMs() - started;
    for (int slot = 0; slot < zv::ShipSlotTotal; ++slot) liveAfter += w.game->ships[slot].liveBlocks;
    const double frames = static_cast<double>(state.iterations());
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["blocksLost"] = static_cast<double>(liveBefore - liveAfter);
    state.counters["shells"] = shells / frames;          // in flight, on average
    state.counters["chainShips"] = pending / frames;     // ships with chain explosions running
    state.counters["msPerFrame"] = elapsed / frames;
    state.counters["xRealTime"] = (1000.0 / 60.0) / (elapsed / frames);  // above 1: faster than the game runs
    char digest[40];
    std::snprintf(digest, sizeof digest, "world %016llx", static_cast<unsigned long long>(w.game->battle.worldDigest));
    state.SetLabel(digest);
    zv::ReleaseGunnery(*w.game);
    zv::ReleaseShips(*w.game);
}
// A fixed number of frames: the battle changes as it runs, so every run measures the same stretch.
BENCHMARK(BM_WorldStep41Ships)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

// The penetration walk's search for the cells a shell's path of one frame touches, on the paths of
// the shells in flight in that battle: every present cell measured (as the shells do it now) against
// the quick search of ship_index.h. Both find the same cells.
struct Path {
    int ship;
    float a[3], b[3];
};

std::vector<Path> ShellPaths(World& w) {
    zv::Game& g = *w.game;
    std::vector<Path> paths;
    for (int frame = 0; frame < 60; ++frame) {
        Frame(w);
        for (const zv::Shell& sh : g.gunnery.shells) {
            if (sh.lifetime == 0) continue;
            Path p{-1, {sh.position[0], sh.position[1], sh.position[2]},
                   {sh.position[0] + sh.velocity[0], sh.position[1] - sh.velocity[1], sh.position[2] + sh.velocity[2]}};
            float best = 0.0f;
            for (int o = 0; o < zv::ShipSlotTotal; ++o) {
                const zv::BattleShip& t = g.ships[o];
                if (t.weight <= 0.0f) continue;
                const float c[3] = {t.position[0] + t.centre[0], t.position[1] + t.centre[1], t.position[2] + t.centre[2]};
                const float d = zv::SegmentDistanceSquared(p.a, p.b, c);
                if (p.ship < 0 || d < best) p.ship = o, best = d;
            }
            if (p.ship >= 0 && best < 960.0f * 960.0f) paths.push_back(p);
        }
    }
    return paths;
}

int MeasureEveryCell(const zv::BattleShip& s, const Path& p, int from) {
    for (int i = from; i < 4096; ++i) {
        const int l = i >> 8, c = (i >> 4) & 15, r = i & 15;
        if (r == 0 && s.lineBlockCount[l][c] <= 0) {
            i += 15;
            continue;
        }
        const zv::ShipCell& cell = s.cells[l][r][c];
        if (cell.present != 1) continue;
        const float at[3] = {s.position[0] + cell.offset[0], s.position[1] + cell.offset[1], s.position[2] + cell.offset[2]};
        if (zv::SegmentDistanceSquared(p.a, p.b, at) > zv::ShellHitRadius * zv::ShellHitRadius) continue;
        return i;
    }
    return -1;
}

void BM_PenetrationWalk(benchmark::State& state) {
    World w;
    if (!MakeWorld(w)) {
        state.SkipWithError("no game folder with Data (build the content; ZV_GAME_DIR names the folder)");
        return;
    }
    for (int i = 0; i < kWarmFrames; ++i) Frame(w);
    const std::vector<Path> paths = ShellPaths(w);
    const bool quick = state.range(0) != 0;
    long long touched = 0;
    for (auto _ : state) {
        for (const Path& p : paths) {
            const zv::BattleShip& s = w.game->ships[p.ship];
            if (quick) {
                for (int i = zv::NextCellNearSegment(s, s.position, p.a, p.b, zv::ShellHitRadius, 0); i >= 0;
                     i = zv::NextCellNearSegment(s, s.position, p.a, p.b, zv::ShellHitRadius, i + 1))
                    ++touched;
            } else {
                for (int i = MeasureEveryCell(s, p, 0); i >= 0; i = MeasureEveryCell(s, p, i + 1)) ++touched;
            }
        }
    }
    state.counters["paths"] = static_cast<double>(paths.size());
    state.counters["touched"] = static_cast<double>(touched) / static_cast<double>(state.iterations());
    zv::ReleaseGunnery(*w.game);
    zv::ReleaseShips(*w.game);
}
// 0: every cell measured; 1: the quick search.
BENCHMARK(BM_PenetrationWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
