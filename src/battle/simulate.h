// The headless battle simulator: one mission fought without drawing or input, from a seed to its
// outcome, for balancing missions (zvsim) and for scenario tests that pin the battle rules down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_state.h"

namespace zv {

struct Game;

// Frames a simulation runs at most when no count is given: one hour of battle.
constexpr int SimDefaultFrames = 60 * 60 * 60;

// Error codes of the simulator (0 is success).
constexpr int SimBadPath = -1;      // not a sea file inside the game folder
constexpr int SimNoTables = -2;     // the data folder's block or cannon table is missing or empty
constexpr int SimNoPlayerShip = -3; // the mission places no ship for the player
constexpr int SimBadOptions = -4;   // a frame count below 1, or a behaviour range that is not a number
constexpr int SimBadScript = -5;    // the input script cannot be read
constexpr int SimBadPlayerShip = -6; // the ship file for the player cannot be read

struct SimOptions {
    std::string seaPath;            // a game path (CP932, '\\' or '/' separated)
    std::string dataFolder = "Data";
    std::uint32_t seed = 1;
    int maxFrames = SimDefaultFrames;
    // The player's ship fights as a computer ship with this record (no start delay); otherwise it
    // idles: no keys, no buttons.
    bool playerAi = false;
    int playerBehaviour = 0;
    float playerParam = 0.0f;
    // An input script (a disk path) played into the player's keys and mouse as in the game, its
    // frames counted from the battle's first world frame; a quit event ends the battle there.
    std::string inputScript;
    // The player's ship hunts instead (it wins over playerAi): it steers at the nearest alive enemy
    // at any distance, turning the short way, and fires at it as computer ships fire.
    bool playerHunt = false;
    // A ship file (a game path) the player sorties with instead of the first starting ship: a
    // mission's player block (@BiginShipPC16) then places this design.
    std::string playerShip;
};

struct SimShip {
    int slot = 0;
    int side = 0;
    int alive = 0;
    int liveBlocks = 0;
    float weight = 0.0f;
    int turretBlocks = 0;
    float position[3] = {};
};

struct SimResult {
    int result = 0;                 // 0 undecided, 1 failed, 2 complete
    int frames = 0;                 // world steps run
    int ended = 0;                  // 1 when the battle ended and its end countdown ran out
    double victoryGauge = 0.0;
    double defeatGauge = 0.0;
    std::string endScene;           // CP932
    ReportCounts report;
    std::vector<SimShip> ships;     // the mission's ships and the craft launched during the battle
    double msPerFrame = 0.0;        // wall-clock time of a world step; the only value a seed does not fix
    std::string digest;             // BattleDigest of the battle's last frame
};

// Game paths may be written with '/': they become '\\'.
std::string SimGamePath(std::string path);

// Loads the data folder's block, cannon and item tables into the game (the working folder is the
// game folder). 0, or SimNoTables.
int LoadSimTables(Game& g, const std::string& dataFolder);

// Loads the mission in battle mode (the player's ship is the first starting ship when slot 0 is
// empty), seeds the world's and the kit's generators, sorties with the game's settings (the kill
// camera changes nothing in the world) and gives the player's ship its computer record when asked.
// 0 or a Sim error code; reasons go to stderr.
int StartSimulation(Game& g, const SimOptions& options);

// One frame: the input script's events of this frame and the keys (with a script), the world step,
// then the player's computer record or hunt when it has one.
void StepSimulation(Game& g, const SimOptions& options);

// The hunt's part of a frame for the player's ship (after the world step has moved it and run its
// weapons): drive ahead, turn the short way towards the nearest alive ship of another side unless it
// already lies within 480 of the bow line, and with the computer ships' 4 in 30 a frame fire at it.
// Nothing when the ship is lost or no enemy is left.
void StepHunt(Game& g);

// Whether the battle has ended and its end countdown has run out (the battle loop returns then).
bool SimulationOver(const Game& g);

// The outcome values and every ship's state now.
void CollectSimResult(const Game& g, SimResult& out);

// Start, frames until the battle is over or maxFrames have run, and the result. 0 or an error code.
int RunSimulation(Game& g, const SimOptions& options, SimResult& out);

}  // namespace zv
