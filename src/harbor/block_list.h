// The block list window (B in the harbor): seven categories, 25 entries a page with turning models,
// and an information panel that follows the mouse.
#pragma once

#include <vector>

#include "app/dialog.h"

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

// The window's places, in screen pixels.
Rect BlockListCategoryButton(int category);  // 90 x 35 at (10 + 100 category, 55)
Rect BlockListEntryCell(int slot);           // slot 0..24 of a page: 140 x 80, five to a row from (50, 110)
Rect BlockListPreviousButton();              // "前へ"
Rect BlockListNextButton();                  // "次へ"
constexpr int BlockPanelWidth = 340, BlockPanelHeight = 280;
// The information panel's top-left corner for the mouse at (x, y): beside the pointer, moved left
// or up as far as needed to stay on the 800 x 600 screen.
Rect BlockPanelRect(int mouseX, int mouseY);

}  // namespace zv
