// The pose of ship blocks as the world knows it: every block's animation clock, run once per world
// frame whatever is drawn, and the placing of a block's model before the world reads a point of it.
#pragma once

#include "kit/math3d.h"

namespace zv {

struct Game;

// Muzzle lines closer than this to one of the firing ship's own blocks count as blocked (both the
// player's salvo check and the computer ships' weapon choice).
constexpr float MuzzleClearance = 18.0f;

// One world frame of the block animations of ship `slot`: looping blocks step on, engine blocks at
// the ship's throttle, turrets follow their own weapon's reload. Runs for every block, drawn or not
// and whatever the animation setting; drawing only shows the pose. Destruction animations are the
// damage model's and are left alone.
void StepBlockAnimations(Game& g, int slot);

// Puts the model of block (layer, row, column) of ship `slot` where the world has it: the block's
// world position, the ship's turn plus the block's own, the block's animation time.
void PoseBlockModel(Game& g, int slot, int layer, int row, int column);

// The world point barrel `barrel` of weapon `weapon` of ship `slot` fires from: the turret block's
// model posed by PoseBlockModel, read at its "FirePos" frame, or the model's position when it has
// none. The origin when the slot, weapon or barrel is out of range or the weapon has no model.
kit::Vec3 MuzzlePoint(Game& g, int slot, int weapon, int barrel);

}  // namespace zv
