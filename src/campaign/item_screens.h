// The item screens' own rules and places: what a drop of one stack onto another does, moving,
// swapping and discarding within stacks, handing out drops, the screens' layouts, and the quantity
// dialog with its limits.
#pragma once

#include <string>

#include "app/dialog.h"
#include "campaign/items.h"

namespace zv {

struct Game;
struct DropEntry;

constexpr int StackLimit = 99;

// An entry with no item index or a count below 1 holds nothing.
bool StackEmpty(const ItemStack& s);
void ClearStack(ItemStack& s);

// What dropping `from` onto `to` does.
enum class DropKind {
    None,     // nothing to carry, or dropped where it came from
    Move,     // onto an empty entry: asks how many
    Merge,    // onto an entry of the same item with room: asks how many
    Full,     // onto an entry of the same item that already holds 99
    Swap,     // onto an entry of another item: the two change places
};
DropKind DropAction(const ItemStack& from, const ItemStack& to);
// The most that can go from `from` to `to` (Move or Merge): what the source holds, within the room
// left below 99. 0 for any other drop.
int MovableCount(const ItemStack& from, const ItemStack& to);
// Moves up to `count` (never more than MovableCount); an emptied source is cleared. Returns how many moved.
int MoveItems(ItemStack& from, ItemStack& to, int count);
void SwapStacks(ItemStack& a, ItemStack& b);
// Takes up to `count` from the stack (clearing it when it runs out). Returns how many went.
int TakeFromStack(ItemStack& s, int count);

// Stores every pending drop (index >= 0, count > 0) in the warehouse; what was stored leaves the
// drop, so that taking again stores only what did not fit before. Returns the number still pending.
int TakeDrops(Items& items, DropEntry* drops, int dropCount);
// The drops still pending (index >= 0, count > 0).
int PendingDrops(const DropEntry* drops, int dropCount);

// ---- the quantity dialog ----

struct CountQuestion {
    const char* caption = "交換するアイテム ";
    int shown = 0;      // the number the dialog opens with
    int cancelled = 0;  // the answer when the player cancels
    int most = 99;      // the largest number accepted (typing more gives this)
};
struct CountLayout {
    Rect panel, field, ok, cancel;
    int captionX = 0, textY = 0;
};
CountLayout LayoutCountDialog();
// Runs the dialog; the chosen number within 0..most, or `cancelled`.
int AskCount(Game& g, const CountQuestion& q);
// The number a field's text stands for: its digits only, within 0..most.
int ReadCount(const std::string& text, int most);

// ---- the warehouse screen ----

// Entries 0..29 are the warehouse stacks, 30..34 the carried slots.
constexpr int WarehouseEntries = WarehouseSize + CarriedSize;
struct WarehouseLayout {
    Rect entry[WarehouseEntries];  // zero size: not shown in this mode
    Rect back, discard;
    Rect info;                     // the panel that tells what lies under the mouse
    int iconSize = 64;
};
WarehouseLayout LayoutWarehouse(int mode);
ItemStack& EntryStack(Items& items, int entry);
// The entry under (x, y) in this layout, or -1.
int EntryAt(const WarehouseLayout& l, int x, int y);

// ---- the acquisition report ----

struct AcquiredLayout {
    Rect row[5];
    Rect take, warehouse, end;
    int infoX = 415, infoY = 130;
};
AcquiredLayout LayoutAcquired();

// ---- the schedule ----

constexpr int ScheduleRows = 5;
struct ScheduleLayout {
    Rect row[ScheduleRows];  // the highlight boxes (40, 165 + 40 r) - (760, 205 + 40 r)
    Rect up, down;           // the scroll arrows at (364, 140) and (364, 370)
    Rect back;               // "戻る" (595, 85) - (655, 120)
};
ScheduleLayout LayoutSchedule();
// What the list screens (the schedule, the mission list) draw alike over their background: the
// scroll arrows (lit under the mouse: 0 up, 1 down), the chosen row's pulsing box (-1 none), the
// "戻る" button, and the glow's step between 128 and 255.
void DrawListChrome(Game& g, const ScheduleLayout& l, bool arrows, int hoveredArrow, int chosenRow, bool hoveredBack,
                    int glow);
void StepListGlow(int& glow, int& glowDir);
// The requester line of a quest: "依頼者：軍令部" for owner -1, else "依頼者：" and the added model's
// name when the owner is 0..20 and the model has one.
std::string RequesterLine(const Game& g, int ownerModel);
// The name of the harbor's added model `index` (0..20) when it is in use (campaign/added_models).
std::string AddedModelName(const Game& g, int index);

// ---- trying the screens (ZV_SHOW_SCREEN) ----

// A fixed starter set: a few warehouse stacks (one of 95) and two carried slots.
void GiveTrialItems(Items& items);
// Drops of the item table's first three items (3, 1 and 2 of them).
void GiveTrialDrops(Game& g);
// ZV_SHOW_SCREEN=NAME: opens that screen once (the names are in the README).
void ShowScreenFromEnvironment(Game& g);

}  // namespace zv
