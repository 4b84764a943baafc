// Ship motion: drive and damping, turning, aircraft and submarine heights, the anchor turn,
// running aground, ship contacts and shaking. Deterministic; draws nothing.
#pragma once

namespace zv {

struct Game;

constexpr int DriveRampMax = 400;
constexpr float LandCheckRadius = 480.0f;
constexpr float ContactDistance = 49.5f;

// Per-frame motion of one ship (damping and integration), then the player's keys (camera mode 2,
// menu closed) for slot 0. Computer ships call StepMotion and then drive through their actions.
void StepDrive(Game& g, int slot);
// Damping and integration only (steps 1 to 6 of the per-frame motion).
void StepMotion(Game& g, int slot);
// A computer ship's drive: +1 forward, -1 backward, for one frame.
void DriveComputer(Game& g, int slot, int direction);
// The turn of one frame for a ship that moved `distance` (0.1 * 0.005 per unit).
float TurnAngleFor(float distance);
// Rotates a ship about its vertical axis: blocks of turning lines, centre, heading, and for the
// player's ship the camera.
void TurnShip(Game& g, int slot, float angle);
// One frame of climbing (up 1) or descending (up 0); messages only for the player's ship.
void ChangeHeight(Game& g, int slot, int up);
// The player's anchor (key Q).
void DropAnchor(Game& g);
// Land and ship collisions of one ship that is not an aircraft.
void StepCollisions(Game& g, int slot);
void StepShake(Game& g, int slot);
// Starts a shake of `frames` frames (hits call it); a running shake only runs longer. 0 or less
// switches the shake off and takes its last step back off the position.
void StartShake(Game& g, int slot, int frames);
// Clears every ship's collidedThisFrame; the world step calls it once a frame before the collisions,
// so ships that do not move take part in contacts too.
void ClearCollisionMarks(Game& g);
// World position of a cell's block: ship position + offset.
void CellWorldPosition(const Game& g, int slot, int layer, int row, int column, float out[3]);

}  // namespace zv
