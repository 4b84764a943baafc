// The damage model: blasts of shell charges, chain explosions of armed blocks, and destroying one
// block with everything that follows (weight, weapons, engines, messages, the ship's loss).
#pragma once

namespace zv {

struct Game;

// Why a block goes.
enum DamageCause : int {
    CauseRemoval = 0,      // no attack: a finished destruction animation, a slot reset
    CauseCharge = 1,       // the blast of a shell's charge
    CauseChain = 2,        // a chain explosion, or the ship's own loss
    CausePenetration = 3,  // a shell's penetration walk
};

// Destroys the block at (layer, row, column) of ship `slot`. 1 when destroyed, 0 when a protective
// item saved the ship instead.
int DestroyBlock(Game& g, int slot, int layer, int row, int column, int noArm, int quiet, int cause, int fromPeer);
// The blast of a shell's charge `power` at world point `centre` on ship `slot`.
void Explode(Game& g, int slot, const float centre[3], float power, int cause);
// The next armed block of ship `slot` explodes (the battle loop calls it when explosions are pending
// and the delay has run out).
void StepChainExplosion(Game& g, int slot);
// Counts down the ship's destruction animations; removes blocks whose animation has ended.
void StepDestructionAnimations(Game& g, int slot);

}  // namespace zv
