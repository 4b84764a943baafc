// The item table and the counts of what the player owns.
#include "campaign/items.h"

#include <climits>
#include <string>

#include "app/game.h"
#include "kit/kit.h"
#include "data/table_text.h"
#include "util/cp932.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

// Fills the item table from text rows, answers lookups by name or index, and adds up how many of
// an item lie in the warehouse or are carried. A row's position in the table is its item index,
// which the stacks store, so the order of the rows matters. The icon handles live in the rows, and
// so both a reload and a release pass through here before the rows are cleared.
void ReleaseIcons(kit::Kit* kit, Items& items) {
    for (ItemDef& d : items.defs) {
        if (kit && d.icon != kit::kInvalid) kit->DeleteImage(d.icon);
        d.icon = kit::kInvalid;
    }
}

// One "Item" row after its keyword: name, icon, kind, description, value, label, noBox.
void ReadItemColumns(util::Tokenizer& tok, ItemDef& d, kit::Kit* kit) {
    // Each call takes the next column of the row whose first field was already read, so the calls
    // below must stay in column order. A null text column is stored as an empty text.
    auto next = [&tok]() { return tok.Next(nullptr, ","); };
    const char* name = next();
    util::CopyText(d.itemName, name ? name : "");
    const char* icon = next();
    util::CopyText(d.iconPath, icon ? icon : "");
    if (kit && icon && util::IsSafeGamePath(icon)) d.icon = kit->LoadImage(icon);
    d.kind = util::ParseInt(next());
    const char* description = next();
    util::CopyText(d.description, description ? description : "");
    d.value = TableNumber(next());
    const char* label = next();
    util::CopyText(d.label, label ? label : "");
    d.noBox = util::ParseInt(next());
}

int CountIn(const ItemStack* stacks, int size, int item) {
    if (item < 0) return -1;
    long long sum = 0;  // counts from a save game are not trusted to stay small
    for (int i = 0; i < size; ++i)
        if (stacks[i].itemIndex == item) sum += stacks[i].count;
    // The 64-bit sum cannot overflow over 30 or 5 stacks; it is cut to the int range only here, so
    // two counts of 2000000000 give INT_MAX and not a negative number.
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

void ParseItemList(std::string_view bytes, Items& items, kit::Kit* kit) {
    ReleaseIcons(kit, items);
    items.defs.clear();
    ForEachTableLine(bytes, [&](std::string& line) {
        // Once the table holds kTableRowLimit rows no later row is added; the rows already read
        // stay.
        if (WindowClosing(kit) || static_cast<int>(items.defs.size()) >= kTableRowLimit) return false;
        util::SpaceEmptyFields(line);
        util::Tokenizer tok;
        const char* first = tok.Next(line.c_str(), ",");
        if (!first || std::string_view(first) != "Item") return true;
        ItemDef d;
        ReadItemColumns(tok, d, kit);
        items.defs.push_back(d);
        return true;
    });
}

int LoadItemList(Game& g) {
    std::string bytes;
    if (ReadTableFile(g.run.DataFolder, "ItemList.txt", bytes) < 0) {
        // A failed read empties the table too, so the returned 0 matches what it holds.
        ReleaseItems(g.kit, g.items);
        return 0;
    }
    ParseItemList(bytes, g.items, &g.kit);
    return static_cast<int>(g.items.defs.size());
}

void ReleaseItems(kit::Kit& kit, Items& items) {
    ReleaseIcons(&kit, items);
    items.defs.clear();
}

// Of several rows with the same name the lowest index wins. An empty name matches the first
// unnamed row.
int FindItem(const Items& items, std::string_view name) {
    for (std::size_t i = 0; i < items.defs.size(); ++i)
        if (name == items.defs[i].itemName) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the table's vector, so it must not be kept across ParseItemList or
// ReleaseItems.
const ItemDef* ItemDefAt(const Items& items, int item) {
    return item >= 0 && static_cast<std::size_t>(item) < items.defs.size() ? &items.defs[static_cast<std::size_t>(item)]
                                                                             : nullptr;
}

int FirstItem(const Items& items) {
    // The search stops after as many rows as the warehouse has stacks: if the first named row has
    // index 35, the answer is -1.
    const std::size_t n = items.defs.size() < WarehouseSize ? items.defs.size() : WarehouseSize;
    for (std::size_t i = 0; i < n; ++i)
        if (items.defs[i].itemName[0] != '\0') return static_cast<int>(i);
    return -1;
}

int WarehouseCount(const Items& items, int item) { return CountIn(items.warehouse, WarehouseSize, item); }

int CarriedCount(const Items& items, int item) { return CountIn(items.carried, CarriedSize, item); }

}  // namespace zv
