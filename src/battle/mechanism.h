// Moving parts: blocks of kind -5 slide and blocks of kind -6 turn the cells they select, in numbered
// steps 0..10 run forward or backward when a transformation weapon fires.
#pragma once

#include <string_view>

namespace zv {

struct Game;

constexpr int BlockSlides = -5;
constexpr int BlockTurns = -6;
constexpr int LastMechanismStep = 10;

// The motion of one acting block, from its block type's Params: nine ':'-separated fields.
struct MovingPart {
    int step = 0;             // the step at which the block acts
    int selector[3] = {};     // layer, row and column selectors as written (1: own index, 2: minus it)
    float move[3] = {};       // slide distance (kind -5) or turn angles in degrees (kind -6)
    int frames = 1;           // frames the motion takes, at least 1
    int delay = 0;            // frames before it starts, at least 0
};

// Reads the nine fields. Missing fields read as 0 (frames below 1 count as 1, a negative delay as 0).
// A field that is not a number, a number that is not finite, or frames or delay beyond 32767: -1 (the
// block does not move); else 0.
int ParseMovingPart(std::string_view params, MovingPart& out);

// Whether index `index` on one axis is selected by `selector` for an acting block at `own` on that
// axis: 1 stands for own, 2 for -own; then s >= 0 selects indices >= s and s < 0 indices <= |s|.
bool MechanismSelects(int selector, int own, int index);

// Starts step `step` of ship `slot`'s moving parts, forward (direction 0) or backward (1): sets every
// cell's per-frame motion and the ship's framesLeft and delay, and plays each acting block's sound.
// The caller sets the mechanism's step and direction (gunnery's transformation weapon, AdvanceMechanism).
void StartMechanism(Game& g, int slot, int direction, int step);

// One frame of ship `slot`'s running motion; at its end the next step starts (forward up to step 10,
// backward down to 0) until a step has no acting block.
void AdvanceMechanism(Game& g, int slot);

}  // namespace zv
