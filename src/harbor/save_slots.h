// The harbor's 27 ship save slots ("Data\Ship\ShipData%d.dat") on nine pages, and the naming panel.
#pragma once

#include <string>

#include "app/dialog.h"

namespace zv {

struct Game;

constexpr int SlotsPerPage = 3;
constexpr int SlotPages = 9;

std::string SlotFilePath(int slot);  // "Data\Ship\ShipData%d.dat"

// load 0 saves the player's ship into a slot, 1 loads one. 0 when a design was saved or loaded,
// 1 otherwise.
int SaveSlotScreen(Game& g, int load);

// 1 when the ship's name was changed, 0 when the player cancelled.
int NameShipScreen(Game& g);

// ---- the parts of the slot screen ----

// What the list shows of one slot.
struct SlotEntry {
    bool present = false;   // the slot's file exists
    bool readable = false;  // ... and reads as a ship file
    std::string name;       // CP932
    std::string modTag;     // the data folder the ship was built in ("" when the file names none)
    bool dated = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
SlotEntry ReadSlotEntry(const Game& g, int slot);
// The entry's two lines: name and mod tag (or the empty-slot text), and the save time ("" for none).
std::string SlotNameLine(const SlotEntry& e);
std::string SlotTimeLine(const SlotEntry& e);

struct SlotLayout {
    Rect entry[SlotsPerPage];  // the slot boxes of the page
    Rect back, prev, next;     // prev and next have no size where there is no such page
    int pageX = 0, pageY = 0;  // the right end of "%d/9"
};
SlotLayout LayoutSlotScreen(int page);

// Loading slot k into the player's slot. 0 loaded; 1 refused (no file, with the refusal chime);
// -1 the file did not read (the player is told; the design in the slot stays as it was).
int LoadFromSlot(Game& g, int slot);
// Saving the player's ship into slot k. 0 saved; 1 the player kept the file already there;
// -1 the write failed (the player is told; the file already there stays whole).
int SaveToSlot(Game& g, int slot);

// ---- the naming panel ----

struct NamingLayout {
    Rect field;  // clicking it starts typing
    Rect ok, cancel;
    int textY = 302;
};
NamingLayout LayoutNaming();
constexpr int ShipNameBytes = 18;

}  // namespace zv
