// The damage model: blasts of shell charges, chain explosions of armed blocks, and destroying one
// block with everything that follows (weight, weapons, engines, messages, the ship's loss).
#pragma once

#include <string>

namespace zv {

struct Game;

// Why a block goes.
enum DamageCause : int {
    CauseRemoval = 0,      // no attack: a finished destruction animation, a slot reset
    CauseCharge = 1,       // the blast of a shell's charge
    CauseChain = 2,        // a chain explosion, or the ship's own loss
    CausePenetration = 3,  // a shell's penetration walk
};

// Destroys the block at (layer, row, column) of ship `slot`. 1 when destroyed (or when the cell holds
// no block: nothing happens), 0 when a protective item saved the ship instead.
int DestroyBlock(Game& g, int slot, int layer, int row, int column, int noArm, int quiet, int cause, int fromPeer);
// The blast of a shell's charge `power` at world point `centre` on ship `slot`.
void Explode(Game& g, int slot, const float centre[3], float power, int cause);
// The next armed block of ship `slot` explodes (the battle loop calls it when explosions are pending
// and the delay has run out).
void StepChainExplosion(Game& g, int slot);
// Counts down the ship's destruction animations; removes blocks whose animation has ended.
void StepDestructionAnimations(Game& g, int slot);

// Items at sea, shared by the automatic items and the item screen.
// An item's seconds as frames (value x 60); numbers a table should not hold give 0.
int EffectFrames(double seconds);
// Posts "<name>を使用。" to the battle's message box.
void PostItemUsed(Game& g, int priority, int item);
// Rebuilds ship `slot` from the editor's working copy where it is, turned as it is, with fresh block
// sounds (a revived or repaired ship).
void RebuildInBattle(Game& g, int slot);
// Puts every destroyed block of ship `slot` back from its block row (durability, weight, counts,
// weapons, bounds, sounds). A ship already lost stays lost. Returns how many blocks came back.
int RestoreDestroyedBlocks(Game& g, int slot);

// Multiplies the fighting values of every other alive ship of the player's side by `factor`:
// block durability, power and gun charge; reload frames are divided by it. The flagship block's
// bonus; a factor of 0 or less does nothing.
void ApplyFleetFactor(Game& g, float factor);

// The player's block messages (CP932). `mode` is the block's message mode (0 generic, else named),
// `roll` and `roll2` the random 0..10 draws of the message, `name` the block type's name.
std::string TurretText(int mode, int roll, int cause, const char* name);
std::string EngineText(int mode, int roll, int cause, int aircraft, const char* name, const char* suffix);
std::string MagazineText(int mode, int roll, int roll2, int cause, const char* name);
std::string FuelTankText(int mode, int roll, int roll2, int cause, const char* name);
// `level` is the damage level text, or empty when no new level was reached.
std::string HullText(int mode, int roll, int aircraft, const char* name, const char* level);
// The loss of a ship (`ownSide` 1 when it is of the player's side).
std::string LossText(int ownSide, int aircraft, int roll, int roll2, const char* shipName);

}  // namespace zv
