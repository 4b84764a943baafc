// The headless battle simulator: a mission loaded as ZV_START_MISSION loads it, seeded, and fought
// frame by frame through the world step alone, with the player's ship idle, under a computer record
// or hunting the nearest enemy.
#include "battle/simulate.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/build_config.h"
#include "app/game.h"
#include "app/screen.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/battle_digest.h"
#include "battle/motion.h"
#include "campaign/items.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string Shown(std::string_view cp932) { return util::Cp932ToUtf8(cp932); }

constexpr float kPi = 3.14159265f;
constexpr float kBowLine = 480.0f;  // the steering of actions 4 and 5: near enough to the bow line

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

float MovedThisFrame(const BattleShip& s) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = s.position[k] - s.previousPosition[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The alive ship of another side whose location is nearest on the sea plane, or -1.
int NearestEnemy(const Game& g, int slot) {
    const BattleShip& own = g.ships[slot];
    int found = -1;
    float best = 0.0f;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& o = g.ships[i];
        if (i == slot || !Alive(o) || o.side == own.side) continue;
        const float dx = o.position[0] + o.centre[0] - (own.position[0] + own.centre[0]);
        const float dz = o.position[2] + o.centre[2] - (own.position[2] + own.centre[2]);
        const float d = dx * dx + dz * dz;
        if (found < 0 || d < best) {
            found = i;
            best = d;
        }
    }
    return found;
}

}  // namespace

void StepHunt(Game& g) {
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot) || !Alive(g.ships[slot])) return;
    const int prey = NearestEnemy(g, slot);
    if (prey < 0) return;
    DriveComputer(g, slot, 1);
    const BattleShip& s = g.ships[slot];
    const BattleShip& t = g.ships[prey];
    const float dx = t.position[0] + t.centre[0] - (s.position[0] + s.centre[0]);
    const float dz = t.position[2] + t.centre[2] - (s.position[2] + s.centre[2]);
    const float h = s.rotation[1];
    const float d = std::sqrt(dx * dx + dz * dz);
    const float mx = dx - std::sin(h) * d, mz = dz - std::cos(h) * d;
    if (mx * mx + mz * mz > kBowLine * kBowLine) {
        // The bearing off the bow, -pi..pi: the sign is the short way round.
        float off = std::atan2(dx, dz) - h;
        while (off > kPi) off -= 2.0f * kPi;
        while (off < -kPi) off += 2.0f * kPi;
        const float turn = TurnAngleFor(MovedThisFrame(s));
        TurnShip(g, slot, off < 0.0f ? -turn : turn);
    }
    // The weapons stay on the prey: the target choice is forced to it.
    if (g.battle.rng.Upto(32767) % 30 + 1 < 5 && ChooseTarget(g, prey, slot) == 0 && ChooseWeapon(g, slot) == 1)
        AimAndFire(g, slot);
}

std::string SimGamePath(std::string path) {
    // '/' is never a CP932 trail byte, so a plain replacement is safe.
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

int LoadSimTables(Game& g, const std::string& dataFolder) {
    const std::string folder = SimGamePath(dataFolder.empty() ? std::string("Data") : dataFolder);
    if (!util::IsSafeGamePath(folder) || !util::DirectoryExists(folder)) {
        std::fprintf(stderr, "zvsim: the data folder %s is not a folder inside the game folder\n",
                     Shown(folder).c_str());
        return SimNoTables;
    }
    for (const char* table : {"BlockList.txt", "CannonList.txt"}) {
        if (!util::FileExists(folder + "\\" + table)) {
            std::fprintf(stderr, "zvsim: the data folder %s has no %s\n", Shown(folder).c_str(), table);
            return SimNoTables;
        }
    }
    util::CopyText(g.run.DataFolder, folder);
    if (LoadBlockList(&g.kit, folder, g.tables.blocks) != 0 || g.tables.blocks.BlockDefCount < 1) {
        std::fprintf(stderr, "zvsim: %s\\BlockList.txt holds no blocks\n", Shown(folder).c_str());
        return SimNoTables;
    }
    InstallCarriedShipReader(g);
    if (LoadCannonList(&g.kit, folder, g.tables.cannons, g.tables.readCarriedShip) != 0) {
        std::fprintf(stderr, "zvsim: %s\\CannonList.txt cannot be read\n", Shown(folder).c_str());
        return SimNoTables;
    }
    LoadItemList(g);  // optional: without items the automatic items simply never trigger
    return 0;
}

int StartSimulation(Game& g, const SimOptions& options) {
    if (options.maxFrames < 1 || (options.playerAi && !std::isfinite(options.playerParam))) return SimBadOptions;
    const std::string path = SimGamePath(options.seaPath);
    if (!util::IsSafeGamePath(path) || !util::FileExists(path) || util::FileKind(path) != util::kFileSea) {
        std::fprintf(stderr, "zvsim: %s is not a sea file inside the game folder\n", Shown(path).c_str());
        return SimBadPath;
    }
    if (!options.inputScript.empty() && !g.kit.UseInputScript(options.inputScript)) {
        std::fprintf(stderr, "zvsim: the input script %s cannot be read\n", options.inputScript.c_str());
        return SimBadScript;
    }
    g.kit.SeedRandom(options.seed);
    if (!options.playerShip.empty()) {
        const std::string ship = SimGamePath(options.playerShip);
        const int slot = g.run.PlayerShipSlot;
        if (!util::IsSafeGamePath(ship) || !util::FileExists(ship) ||
            ReadShipFile(g, build::MakerMark, slot, ship, 0, 0, 0, 0) != ShipReadOk || g.ships[slot].weight <= 0.0f) {
            std::fprintf(stderr, "zvsim: %s is not a ship file inside the game folder\n", Shown(ship).c_str());
            return SimBadPlayerShip;
        }
        DesignFromSlot(g.ships[slot], *g.ships.working);
    }
    GiveStartingShip(g);
    g.mission.ShipCount = 0;
    LoadSea(g, path, 0, 0);
    if (g.mission.ShipCount < 1 || g.ships[g.run.PlayerShipSlot].weight <= 0.0f) {
        std::fprintf(stderr, "zvsim: %s places no ship for the player\n", Shown(path).c_str());
        return SimNoPlayerShip;
    }
    util::CopyText(g.mission.info.path, path);
    g.mission.recordsProgress = 0;  // a balancing run wins nothing for the campaign
    ApplyMissionFog(g);
    // After the load: a network mission seeds its own numbers, but here the seed decides everything.
    g.battle.rng.Seed(options.seed);
    g.kit.SeedRandom(options.seed);
    BeginSortie(g);
    EnterBattle(g);
    if (options.playerHunt) {
        // Only the working fields serve (target, aim and weapon cells), cleared as @SetAI clears
        // them; with no slot the decision and action steps leave the record alone.
        ShipAi& ai = g.mission.ai[g.run.PlayerShipSlot];
        ai = ShipAi{};
        ai.slot = -1;
        ClearAiWork(ai);
    } else if (options.playerAi) {
        ShipAi& ai = g.mission.ai[g.run.PlayerShipSlot];
        ai.slot = g.run.PlayerShipSlot;
        ai.startDelay = 0;
        ai.behaviour = options.playerBehaviour;
        ai.behaviourParam = options.playerParam;
        ClearAiWork(ai);
    }
    return 0;
}

void StepSimulation(Game& g, const SimOptions& options) {
    if (g.kit.Scripted()) {
        // As the battle loop reads them; a quit is the game's quit question answered yes.
        if (g.kit.ProcessMessages() != 0) {
            g.run.GameState = Quit;
            g.battle.EndCountdown = 0;
            return;
        }
        ReadKeys(g, g.keys);
    }
    StepWorld(g);
    g.kit.SkipFlip();
    if (options.playerHunt) {
        StepHunt(g);
        return;
    }
    const int player = g.run.PlayerShipSlot;
    const ShipAi& ai = g.mission.ai[player];
    // The record is released when the ship is lost; ActAll covers slots 1..40 only.
    if (options.playerAi && ai.slot == player && g.ships[player].weight > 0.0f) ActShip(g, player);
}

bool SimulationOver(const Game& g) { return g.run.GameState != Sortie && g.battle.EndCountdown <= 0; }

void CollectSimResult(const Game& g, SimResult& out) {
    const BattleState& b = g.battle;
    const MissionSetup& s = g.mission.setup;
    out.result = b.Result;
    out.victoryGauge = s.VictoryGauge;
    out.defeatGauge = s.DefeatGauge;
    out.endScene = b.EndScene;
    out.report = b.Report;
    out.ended = SimulationOver(g) ? 1 : 0;
    out.digest = BattleDigest(g);
    out.ships.clear();
    for (int slot = 0; slot < ShipSlotTotal; ++slot) {
        const BattleShip& ship = g.ships[slot];
        // The mission's ships, and slots beyond them that hold a launched craft.
        if (slot >= g.mission.ShipCount && ship.weight <= 0.0f && ship.liveBlocks <= 0) continue;
        SimShip r;
        r.slot = slot;
        r.side = ship.side;
        r.alive = ship.weight > 0.0f ? 1 : 0;
        r.liveBlocks = ship.liveBlocks;
        r.weight = ship.weight;
        r.turretBlocks = ship.turretBlocks;
        for (int k = 0; k < 3; ++k) r.position[k] = ship.position[k];
        out.ships.push_back(r);
    }
}

int RunSimulation(Game& g, const SimOptions& options, SimResult& out) {
    out = SimResult{};
    if (const int code = StartSimulation(g, options); code != 0) return code;
    const double started = WallMs();
    int frames = 0;
    while (frames < options.maxFrames) {
        StepSimulation(g, options);
        ++frames;
        if (SimulationOver(g)) break;
    }
    const double elapsed = WallMs() - started;
    CollectSimResult(g, out);
    out.frames = static_cast<int>(g.battle.frame);  // world steps: a quit ends the run before its frame
    out.msPerFrame = frames > 0 ? elapsed / frames : 0.0;
    return 0;
}

}  // namespace zv
