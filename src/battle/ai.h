// Computer-controlled ships: the decision and action steps, target and weapon choice, aiming and
// firing, focus-fire orders and the obstacle look-ahead. Deterministic: randomness from the world's
// generator only.
#pragma once

namespace zv {

struct Game;

constexpr int FocusFireShort = 100;   // fire once at the focus target
constexpr int FocusFireUntilSunk = 101;

// The decision step for all 41 records (the world step calls it once a frame, before the contacts).
void DecideAll(Game& g);
// The action step for ship slots 1..40 (the world step calls it after the camera update).
void ActAll(Game& g);
// The action step of one ship (ActAll runs it for 1..40; the headless simulator also for slot 0 when
// the player's ship is given a record). A record only drives its own slot (ai[i].slot == i). For the
// player's slot the damping and integration and the weapon counters are left out: the world step
// has already run them (StepDrive, StepWeapons), so the ship never moves twice in a frame.
void ActShip(Game& g, int slot);

// Sets the record's target and aim cell. forced: the focus target or -1 (taken only by ships of the
// player's side, and only while it floats). 0 when a target was found (its aim cell set, or kept as
// it was when the target has no explosive block), 1 when there is no target.
int ChooseTarget(Game& g, int forced, int slot);
// Takes the last loaded, usable weapon (with a cannon), turns it to the aim cell and chooses it when
// its muzzle lines clear the ship's own blocks; the weapons before it are not tried. Sets the
// record's weapon and weapon cell: 1 when a weapon can fire, -1 otherwise (none ready, or masked).
int ChooseWeapon(Game& g, int slot);
// Aims the chosen weapon at the aim cell and fires one barrel.
void AimAndFire(Game& g, int slot);
// The computer's gun elevation (radians, upwards) for a target block `distance` away whose row is
// `rowDelta` rows above the weapon's.
float ComputerElevation(float distance, int rowDelta);
// Land and ship avoidance of one computer ship (not aircraft).
void AvoidObstacles(Game& g, int slot);

// The look-ahead decision: the ship at W (position + centre) with look-ahead displacement `ahead`
// per frame faces an obstacle point at `distance`. True when the ship should reverse its action.
bool LookAheadReverses(const float w[3], const float obstacle[3], float distance, const float ahead[3],
                       const float centre[3]);

}  // namespace zv
