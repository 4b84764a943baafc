// Building the player's ship in the harbor: the target cell in front of the eye, placing, removing
// and turning blocks with their money and refund credit, clearing the ship, choosing the block type
// with the wheel, undo and redo, and the cursor cube.
#pragma once

namespace zv {

struct Game;

// Frames of holding before a held button repeats every frame.
constexpr int PlaceRepeatFrame = 30;
constexpr int RemoveRepeatFrame = 29;

// Works out TargetCell (and HoverCell) from the harbor camera's eye and view direction (its yaw and
// pitch). The grid runs along the world axes from the player's ship's position.
void UpdateTargetCell(Game& g);

// The neighbour across face 0..5 of a block; false when it leaves the grid.
bool FaceNeighbour(const int cell[3], int face, int out[3]);

enum class PlaceResult { Placed, NoSelection, NoTarget, Occupied, NoMoney, SecondCommand, TooManyWeapons };
// Places SelectedBlock at TargetCell, with its sound or its refusal and message.
PlaceResult PlaceBlock(Game& g);
// Removes the block at TargetCell with its refund; false when there was none.
bool RemoveBlock(Game& g);
// Q: the next block's angle and the block at TargetCell turn a quarter. Only a block that turned
// counts as an edit.
void TurnBlocks(Game& g);
// Delete: asks, then removes every block with its refund. True when the ship was cleared. Either way
// the cursor is hidden and the mouse goes back to (400, 300).
bool ClearShip(Game& g);
// The wheel: steps > 0 towards the player (next available type), < 0 away (previous, then none).
void SelectWithWheel(Game& g, int steps);

// Ctrl+Z and Ctrl+Y over this visit's edits; false when there was nothing to undo or redo (or the
// money would not cover an undone removal). Each counts as an edit.
bool UndoEdit(Game& g);
bool RedoEdit(Game& g);

// One frame of editing input (buttons with their hold repeat, wheel, Q, T, Ctrl+Z, Ctrl+Y) on the keys
// the harbor read this frame (g.keys); works out the target itself, before and after each change, and
// counts the block information's frames down. The harbor calls it only in view modes 0 and 1 while
// no battle is paused.
void EditingInput(Game& g);
// The cursor cube at TargetCell (the media's cursor cube; nothing without a target or the model).
void DrawCursorCube(Game& g);
// A fresh visit: selection, angle and snap as a new harbor starts, the history emptied.
void ResetEditor(Game& g);

}  // namespace zv
