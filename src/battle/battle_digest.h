// The battle digest: a running hash of the world folded in after every world step, and one line that
// sums a battle up, shared by the game (ZV_BATTLE_DIGEST), the simulator and the scenario tests.
#pragma once

#include <cstdint>
#include <string>

namespace zv {

struct Game;

// Folds this frame's world into BattleState::worldDigest: every alive ship's position, rotation and
// live blocks, the shell table in slot order, the live effects and smoke emitters, the outcome.
// The world step calls it last; it reads only what the world step writes.
void FoldWorldFrame(Game& g);

// The battle in one UTF-8 line: world frames, outcome, gauges, report, end scene, each mission ship's
// side, state, blocks, turrets and position (whole units) and the running hash.
std::string BattleDigest(const Game& g);

// The game's automation hooks for the battle loop, read from the environment.
struct BattleAutomation {
    bool frameSkip = false;   // ZV_FRAME_SKIP=1: draw one frame in three, as a slow machine does
    std::string digestFile;   // ZV_BATTLE_DIGEST=FILE: write the digest there when the loop ends
};
BattleAutomation ReadBattleAutomation();

// Writes the digest line and, on a second line, "first-frame N": the frame (as input scripts count
// them) on which the battle loop began, so that a game's input script can be replayed by the
// simulator. 0, or -1 when the file cannot be written (reported on stderr).
int WriteBattleDigest(const Game& g, const std::string& diskPath, std::uint64_t firstFrame);

}  // namespace zv
