// Stand-ins for the editor, block list, unlock pass and save slots while they are being merged.
#include <string>
#include <vector>
#include "app/game.h"
#include "harbor/block_info.h"
#include "harbor/block_list.h"
#include "harbor/editor.h"
#include "harbor/unlock.h"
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
std::vector<std::string> BlockInfoLines(const Game&, int) { return {}; }
std::vector<std::string> BlockPanelLines(const Game&, int) { return {}; }
int BlockListCategory(int) { return -1; }
std::vector<int> BlockListEntries(const Game&, int) { return {}; }
void BlockListWindow(Game&) {}
void RunUnlockPass(Game&) {}
}
