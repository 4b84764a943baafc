// Block sounds in battle: every block's own sound copy loops while the battle runs, starts at the
// sortie, follows its block while the ship is drawn and stops when the battle ends.
#pragma once

namespace zv {

struct Game;

// Starts every present block's sound copy of every ship slot looping, at the effect volume
// (SeVolume x 2.55) and at the block's world position. Nothing starts while the Sfx setting is off.
void StartBlockSounds(Game& g);
// The same for the blocks of one ship built during the battle (a revived ship, a launched craft).
void StartShipSounds(Game& g, int slot);
// Moves the loops of one ship's blocks to the blocks' current world positions (ship position plus
// the turned offset). Called once a frame for each drawn ship; allocates nothing.
void FollowBlockSounds(Game& g, int slot);
// Stops the block loops of every ship slot; the copies stay with their blocks for the next start.
void StopBlockSounds(Game& g);

}  // namespace zv
