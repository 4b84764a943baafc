// The block list window (B in the harbor): seven categories, 25 entries a page with turning models,
// and an information panel that follows the mouse.
#pragma once

#include <vector>

namespace zv {

struct Game;

constexpr int BlockListCategories = 7;  // six kinds 0..5 and the special blocks (kinds below 0)
constexpr int BlockListPageSize = 25;

// The category a block kind belongs to: 0..5 for those kinds, 6 for any kind below 0, -1 otherwise.
int BlockListCategory(int kind);
// The available rows of a category, in table order.
std::vector<int> BlockListEntries(const Game& g, int category);
// Runs the window until X, Escape or B; a click makes an entry SelectedBlock.
void BlockListWindow(Game& g);

}  // namespace zv
