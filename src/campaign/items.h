// The item table ("ItemList.txt") and what the player owns: the 30 warehouse stacks, the five
// items carried into battle and the one timed item effect that may be running.
#pragma once

#include <string_view>
#include <vector>

namespace kit {
class Kit;
}

namespace zv {

struct Game;

constexpr int WarehouseSize = 30;
constexpr int CarriedSize = 5;

struct ItemDef {
    char itemName[64] = "";
    char iconPath[260] = "";  // as the table gives it
    int icon = -1;            // image handle
    int kind = 0;
    char description[128] = "";
    double value = 0.0;
    char label[32] = "";
    int noBox = 0;
};

struct ItemStack {
    char name[64] = "";
    int itemIndex = -1;
    int count = 0;
};

struct TimedEffect {
    int kind = 0;
    int framesLeft = 0;
    int item = -1;
};

struct Items {
    std::vector<ItemDef> defs;  // file order
    ItemStack warehouse[WarehouseSize];
    ItemStack carried[CarriedSize];
    TimedEffect timed;
};

// Reads "Item" rows (",," rule, line ends cut, first field exactly "Item"). With a kit the icons are
// loaded. Replaces what `items.defs` held.
void ParseItemList(std::string_view bytes, Items& items, kit::Kit* kit);
// "<DataFolder>\ItemList.txt" when it exists, else "Data\ItemList.txt". Returns the item count.
int LoadItemList(Game& g);
void ReleaseItems(kit::Kit& kit, Items& items);

int FindItem(const Items& items, std::string_view name);  // exact name; -1 when none
// The row of `item`; nullptr for an index outside the table (stored indices come from save files).
const ItemDef* ItemDefAt(const Items& items, int item);
int FirstItem(const Items& items);  // first of the first 30 items with a name; -1 when none
int WarehouseCount(const Items& items, int item);  // -1 for a negative index
int CarriedCount(const Items& items, int item);    // -1 for a negative index

}  // namespace zv
