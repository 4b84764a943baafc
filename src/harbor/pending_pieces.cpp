// Stand-ins for the editor, block list, unlock pass and save slots while they are being merged.
#include <string>
#include <vector>
#include "app/game.h"
#include "harbor/editor.h"
namespace zv {
void UpdateTargetCell(Game&) {}
bool FaceNeighbour(const int*, int, int*) { return false; }
PlaceResult PlaceBlock(Game&) { return PlaceResult::NoTarget; }
bool RemoveBlock(Game&) { return false; }
void TurnBlocks(Game&) {}
bool ClearShip(Game&) { return false; }
void SelectWithWheel(Game&, int) {}
bool UndoEdit(Game&) { return false; }
bool RedoEdit(Game&) { return false; }
void EditingInput(Game&) {}
void DrawCursorCube(Game&) {}
void ResetEditor(Game& g) { g.harbor.editor = HarborEditor{}; }
}
