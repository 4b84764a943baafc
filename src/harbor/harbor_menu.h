// The harbor's image menus: the six-entry harbor menu and the paused battle's two-entry menu.
#pragma once

namespace zv {

struct Game;

enum HarborMenuEntry : int {
    HarborMenuLoad = 0,
    HarborMenuSave = 1,
    HarborMenuRename = 2,
    HarborMenuSettings = 3,
    HarborMenuSortie = 4,
    HarborMenuLeave = 5,
};
constexpr int HarborMenuEntries = 6;
constexpr int PausedMenuEntries = 2;  // 0 back to the battle, 1 quit

// The entry under (x, y) of a menu of `entries`, or -1: entry i spans x 300..500, y 150 + 56 i ..
// 196 + 56 i.
int HarborMenuEntryAt(int entries, int x, int y);

// Runs the menu over the frozen screen until an entry is taken (its index) or Escape closes it (-1).
// The mouse or Up and Down move the choice; Enter, Z or a click take it.
int RunHarborMenu(Game& g, int image, int entries);

}  // namespace zv
