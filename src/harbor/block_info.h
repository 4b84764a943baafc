// What the harbor says about a block type: the selected block's lines under the ship panel and the
// block list's information panel, one value per line.
#pragma once

#include <string>
#include <vector>

namespace zv {

struct Game;

// The selected block's information ('|' already split into lines); empty for no valid row.
std::vector<std::string> BlockInfoLines(const Game& g, int blockType);
// The block list's panel lines for the entry under the mouse.
std::vector<std::string> BlockPanelLines(const Game& g, int blockType);

}  // namespace zv
