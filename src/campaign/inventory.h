// What the player does with items: storing and taking them from the warehouse, the pending drops,
// using an item in the harbor or at sea, the random box, the count markup, and the screens that
// show them (the warehouse, the acquisition report, the schedule).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "campaign/items.h"

namespace zv {

struct Game;
struct DropEntry;

// Stores `count` of `item`: tops up stacks of the item below 99 in order, then fills free stacks,
// each capped at 99. 0 when all was stored, else what was left over; -1 when nothing at all fit
// (or the item or count is not valid).
int AddToWarehouse(Items& items, int count, int item);
// Takes `count` of `item` from its stacks in order, emptying stacks that run out. 0 when a stack
// kept something; -1 when none did (item not held, every stack emptied) or the item is negative.
int RemoveFromWarehouse(Items& items, int count, int item);
// How many of the pending drops (index >= 0, count > 0) would not fit, tried on a copy of the
// warehouse; 0 or less: everything fits.
int FitsPending(const Items& items, const DropEntry* drops, int dropCount);
int FitsPending(const Game& g);  // the mission's five drop slots

// Uses one `item` from wherever the caller holds it; inBattle 1 at sea, 0 in the harbor. Shows the
// item's messages. 1 when the item was used up (the caller removes one), 0 when not.
int UseItem(Game& g, int item, int inBattle);

// Replaces each "<Item,name>" tag by the number of that item in the warehouse and carried slots
// (0 for an unknown name or a total below 1). The text is cut at 1023 bytes.
std::string ExpandCountMarkup(const Items& items, std::string_view text);

// A small quantity dialog; the player's number, or `start` when cancelled.
int PickCount(Game& g, int start, const char* caption = "交換するアイテム ");

// Stores `count` of `item` from an event script; when the warehouse is full, tells the player,
// opens the warehouse so that room can be made, and asks whether to discard the rest. The result
// of the last AddToWarehouse (0: all stored).
int AddItemWithRoom(Game& g, int count, int item);

// The battle's two quick-use item slots: each names the first item of the table and holds how
// many of it are carried (none: -1 and 0); a mission with network seats carries none (counts 0).
void SetQuickItems(Game& g);
// After carried items were used or moved in battle: the quick-use counts follow what is carried.
void RefreshQuickItems(Game& g);

// mode 0: the harbor's warehouse and the carried slots ("倉庫"); mode 1: the carried slots only, in
// battle ("装備品").
void ShowWarehouse(Game& g, int mode);
// Automation for headless tools (the game never sets it): when set, ShowWarehouse calls this instead
// of opening the screen.
struct WarehouseHooks {
    std::function<void(Game& g, int mode)> screen;
};
WarehouseHooks& WarehouseAutomation();
// After a won battle with drops: hands out the mission's drops.
void ShowAcquired(Game& g);
// The quests of "Data\qustsav.dat".
void ShowSchedule(Game& g);

}  // namespace zv
