// Storing, taking and using items; the count markup.
#include "campaign/inventory.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "battle/damage.h"
#include "campaign/mission.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

// Keeps the rules for items: how they stack in the warehouse, what using one does, and how counts
// appear in text and quick slots. Store holds the stacking rule, which AddToWarehouse applies to
// the real stacks and FitsPending to a copy. UseItem chooses by the item's kind and hands battle
// items to UseAtSea; its result tells whether the item was used, and it does not itself take the
// item out of stock. Sums are made in long long and clamped, so large counts or funds cannot wrap.
constexpr int kStackCap = 99;
constexpr int kMarkupBytes = 1023;

enum ItemKind : int {
    kEvasion = 1,       // timed: computer ships lose the player's ship from their aim
    kMoney = 2,
    kRebuild = 3,       // the ship as it sortied
    kRepair = 4,        // destroyed blocks come back
    kDecoy = 5,         // timed: every computer ship aims at the player's ship
    kBlastGuard = 6,    // automatic, when a block explodes
    kRevival = 7,       // automatic, when the ship sinks
    kRandomBox = 8,
    kAnchor = 9,
};

int ClampInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// A stack holding `item` (counts below 1 make a stack free, whatever index it names).
bool Holds(const ItemStack& s, int item) { return s.itemIndex == item && s.count >= 1; }
// Either sign is enough: no item index, or a count below 1 even if an index remains.
bool IsFree(const ItemStack& s) { return s.itemIndex < 0 || s.count < 1; }

// Puts up to `left` into the stack; returns what is still left.
long long PutInto(ItemStack& s, const ItemDef& def, int item, long long left) {
    // A free stack may still carry an old count, so it is taken as 0. With 90 held and 20 to add,
    // the room is 9, the stack becomes 99 and 11 are left.
    const long long held = IsFree(s) ? 0 : s.count;
    const long long room = kStackCap - held;
    const long long put = left < room ? left : room;
    util::CopyText(s.name, def.itemName);
    s.itemIndex = item;
    s.count = static_cast<int>(held + put);
    return left - put;
}

// The warehouse rule on any 30 stacks: the stored count's left-over, or -1 when nothing fitted.
int Store(ItemStack* stacks, const Items& items, int count, int item) {
    // Fills started stacks of the item first and opens free ones only for the rest. Adding 120 to
    // a stack of 90 with two free stacks puts in 9, then 99, then 12, leaving 0. `stacks` must
    // point to WarehouseSize stacks.
    const ItemDef* def = ItemDefAt(items, item);
    if (!def || count < 1) return -1;
    long long left = count;
    for (int i = 0; i < WarehouseSize && left > 0; ++i)
        if (Holds(stacks[i], item) && stacks[i].count < kStackCap) left = PutInto(stacks[i], *def, item, left);
    for (int i = 0; i < WarehouseSize && left > 0; ++i)
        if (IsFree(stacks[i])) left = PutInto(stacks[i], *def, item, left);
    // Distinguishes nothing stored from partly stored, where the left-over is returned; callers
    // must read -1 as the whole count.
    if (left == count) return -1;
    return ClampInt(left);
}

// `format` must hold exactly one %s, which takes the name; text beyond the buffer is cut.
void Say(Game& g, const char* format, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, format, name);
    ShowMessage(g, text);
}

void SayFull(Game& g, const char* name, int count) {
    char text[256];
    std::snprintf(text, sizeof text, "%s %d個|倉庫が満杯で入りません。", name, count);
    ShowMessage(g, text);
}

// An item's money: its value truncated, kept to the int range.
int MoneyOf(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined.
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

int UseMoney(Game& g, const ItemDef& def) {
    const int amount = MoneyOf(def.value);
    // A negative item value lowers the funds. The sum is clamped, while the message still shows
    // the item's full amount.
    g.run.Funds = ClampInt(static_cast<long long>(g.run.Funds) + amount);
    char text[128];
    std::snprintf(text, sizeof text, "資金が%d増えました。", amount);
    ShowMessage(g, text);
    return 1;
}

// Items a random box may give: any kind but boxes and negative kinds, unless marked never to.
std::vector<int> BoxCandidates(const Items& items) {
    std::vector<int> out;
    for (std::size_t i = 0; i < items.defs.size(); ++i) {
        const ItemDef& d = items.defs[i];
        if (d.kind != kRandomBox && d.kind >= 0 && d.noBox == 0) out.push_back(static_cast<int>(i));
    }
    return out;
}

// Returns 1 only when the drawn item has reached the warehouse. Refusing, having nothing to draw
// or finding no room gives 0, so the box is not counted as used.
int OpenBox(Game& g, const ItemDef& box) {
    char question[256];
    std::snprintf(question, sizeof question, "%sを使用しますか？", box.itemName);
    if (ShowMessage(g, question, DialogYesNo, AnswerYes) != AnswerYes) return 0;
    const std::vector<int> candidates = BoxCandidates(g.items);
    if (candidates.empty()) return 0;  // nothing to draw: the box stays
    const int n = static_cast<int>(candidates.size());
    // The argument is the last valid index, n - 1; a result outside the list falls back to the
    // first candidate.
    int pick = g.kit.Random(n - 1);
    if (pick < 0 || pick >= n) pick = 0;
    const int item = candidates[static_cast<std::size_t>(pick)];
    const ItemDef& won = g.items.defs[static_cast<std::size_t>(item)];
    // For a single item the result is either 0, stored, or -1, so any other value than 0 means no
    // room.
    if (AddToWarehouse(g.items, 1, item) != 0) {
        SayFull(g, won.itemName, 1);  // no room: the box stays for later
        return 0;
    }
    Say(g, "%sを|1個入手しました。", won.itemName);
    return 1;
}

// Tests the slot before using it as an index, then asks for both remaining weight and at least one
// live block.
bool PlayerShipAfloat(const Game& g) {
    const int slot = g.run.PlayerShipSlot;
    return ShipSlots::Valid(slot) && g.ships[slot].weight > 0.0f && g.ships[slot].liveBlocks > 0;
}

// Each case checks its conditions before PostItemUsed, so a refused item is neither posted nor
// applied. Returns 1 when the effect was applied.
int UseAtSea(Game& g, int item, const ItemDef& def) {
    const int slot = g.run.PlayerShipSlot;
    switch (def.kind) {
    case kEvasion:
    case kDecoy:
        PostItemUsed(g, 1, item);
        // There is one timed effect at a time: a second evasion or decoy item replaces the running
        // one, whatever time it had left.
        g.items.timed = TimedEffect{def.kind, EffectFrames(def.value), item};
        return 1;
    case kRebuild:
        if (!PlayerShipAfloat(g)) return 0;
        PostItemUsed(g, 1, item);
        RebuildInBattle(g, slot);
        // The rebuilt ship has its anchor again, so an anchor item is refused until that one is
        // gone.
        g.battle.AnchorsLeft = 1;
        return 1;
    case kRepair:
        if (!PlayerShipAfloat(g)) return 0;
        PostItemUsed(g, 1, item);
        RestoreDestroyedBlocks(g, slot);
        return 1;
    case kAnchor:
        if (!ShipSlots::Valid(slot)) return 0;
        if (g.ships[slot].kind == 1) {
            ShowMessage(g, "航空機では|使用出来ません。");
            return 0;
        }
        // At most one anchor is held, so an anchor item works only after the last was spent.
        if (g.battle.AnchorsLeft >= 1) {
            ShowMessage(g, "錨が存在するので|使用出来ません。");
            return 0;
        }
        PostItemUsed(g, 1, item);
        g.battle.AnchorsLeft = 1;
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int AddToWarehouse(Items& items, int count, int item) { return Store(items.warehouse, items, count, item); }

// Takes from the stacks in order: removing 8 from stacks of 5 and 10 empties the first and leaves
// 7 in the second. The result is 0 while a stack of the item remains and -1 when none does, so
// taking the exact total also gives -1. Unknown items and negative counts give -1 with nothing
// changed.
int RemoveFromWarehouse(Items& items, int count, int item) {
    if (!ItemDefAt(items, item) || count < 0) return -1;
    long long left = count;
    for (ItemStack& s : items.warehouse) {
        if (!Holds(s, item)) continue;
        const long long kept = static_cast<long long>(s.count) - left;
        if (kept > 0) {
            s.count = static_cast<int>(kept);
            return 0;
        }
        left -= s.count;
        s = ItemStack{};
    }
    return -1;
}

// Returns how many dropped items would not fit, 0 when all do. The drops are stored one after
// another into the same copy, so they compete for room as they would in the warehouse, which stays
// untouched.
int FitsPending(const Items& items, const DropEntry* drops, int dropCount) {
    if (!drops || dropCount < 1) return 0;
    ItemStack copy[WarehouseSize];
    for (int i = 0; i < WarehouseSize; ++i) copy[i] = items.warehouse[i];
    long long missing = 0;
    for (int i = 0; i < dropCount && i < DropSlots; ++i) {
        const DropEntry& d = drops[i];
        if (d.itemIndex < 0 || d.count < 1 || !ItemDefAt(items, d.itemIndex)) continue;
        const int left = Store(copy, items, d.count, d.itemIndex);
        missing += left < 0 ? d.count : left;  // -1: none of this drop fitted
    }
    return ClampInt(missing);
}

int FitsPending(const Game& g) { return FitsPending(g.items, g.mission.drops, DropSlots); }

// Returns 1 when the item took effect and 0 when it was refused, only explained or unknown. Money
// and boxes work anywhere, while the timed, repair and anchor kinds need inBattle.
int UseItem(Game& g, int item, int inBattle) {
    const ItemDef* def = ItemDefAt(g.items, item);
    if (!def) return 0;
    switch (def->kind) {
    case kMoney:
        return UseMoney(g, *def);
    case kBlastGuard:
        Say(g, "%sは|任務でブロックが爆発した際に|１つが自動使用されます。", def->itemName);
        return 0;
    case kRevival:
        Say(g, "%sは|任務で沈没した時|自動で一つ消費して艦が|出撃時の状態に戻る", def->itemName);
        return 0;
    case kRandomBox:
        return OpenBox(g, *def);
    case kEvasion:
    case kRebuild:
    case kRepair:
    case kDecoy:
    case kAnchor:
        if (inBattle) return UseAtSea(g, item, *def);
        Say(g, "%sは|任務でのみ使用可能です。", def->itemName);
        return 0;
    default:
        return 0;
    }
}

// Replaces each <...> tag with a count: <Item,name> with 3 in the warehouse and 2 carried becomes
// 5, and a later tag of another kind shows 5 again. Before the first Item tag that number is 0,
// and an item not found also gives 0.
std::string ExpandCountMarkup(const Items& items, std::string_view text) {
    text = text.substr(0, util::FitBytes(text, kMarkupBytes));
    std::string out;
    long long lastCount = 0;  // what the latest Item tag showed; other kinds repeat it
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = util::FindText(text.substr(pos), "<");
        if (open == std::string_view::npos) break;
        const std::size_t tagStart = pos + open + 1;
        const std::size_t close = util::FindText(text.substr(tagStart), ">");
        if (close == std::string_view::npos) break;  // an open tag stays as it is
        const std::string_view tag = text.substr(tagStart, close);
        const std::size_t comma = util::FindText(tag, ",");
        const std::string_view kind = tag.substr(0, comma);
        const std::string_view arg = comma == std::string_view::npos ? std::string_view() : tag.substr(comma + 1);
        if (kind == "Item") {
            const int item = FindItem(items, arg);
            lastCount = item >= 0 ? static_cast<long long>(WarehouseCount(items, item)) + CarriedCount(items, item) : 0;
            if (lastCount < 1) lastCount = 0;
        }
        out.append(text.substr(pos, open));
        out += std::to_string(lastCount);
        pos = tagStart + close + 1;
    }
    if (pos < text.size()) out.append(text.substr(pos));
    // Cut a second time because a count can be longer than its tag: <> repeating 198 grows the
    // text by a byte.
    out.resize(util::FitBytes(out, kMarkupBytes));
    return out;
}

// Returns what did not fit at the first try, even if the player then made room: of 10 items with
// room for 4, the result is 6.
int AddItemWithRoom(Game& g, int count, int item) {
    const ItemDef* def = ItemDefAt(g.items, item);
    if (!def) return -1;
    if (count < 1) return 0;
    const int first = AddToWarehouse(g.items, count, item);
    const int missed = first < 0 ? count : first;
    int left = missed;
    // Each turn asks the player something; a closed window answers nothing and ends the turns.
    while (left > 0 && !g.run.KitEnded) {
        SayFull(g, def->itemName, left);
        if (g.run.KitEnded) break;
        ShowWarehouse(g, 0);
        if (g.run.KitEnded) break;
        // -1 means nothing more fitted, so `left` stays; a positive result is the new remainder.
        const int again = AddToWarehouse(g.items, left, item);
        if (again == 0) break;
        if (again > 0) left = again;
        char text[256];
        std::snprintf(text, sizeof text, "%s %d個|を破棄しますか？", def->itemName, left);
        if (ShowMessage(g, text, DialogYesNo, AnswerNo) != AnswerNo) break;  // yes, or no answer: discarded
    }
    return missed;
}

// Points every quick slot at the first item. Missions with network ships show 0, whatever is
// carried.
void SetQuickItems(Game& g) {
    const int first = FirstItem(g.items);
    const bool network = g.mission.info.netShipCount > 0;
    for (QuickItem& q : g.mission.quickItems) {
        q.item = first;
        q.count = first >= 0 && !network ? CarriedCount(g.items, first) : 0;
        if (q.count < 0) q.count = 0;
    }
}

// Keeps each slot's chosen item and only recounts it; a slot whose item is no longer defined
// becomes -1 with count 0.
void RefreshQuickItems(Game& g) {
    const bool network = g.mission.info.netShipCount > 0;
    for (QuickItem& q : g.mission.quickItems) {
        if (!ItemDefAt(g.items, q.item)) q.item = -1;
        q.count = q.item >= 0 && !network ? CarriedCount(g.items, q.item) : 0;
        if (q.count < 0) q.count = 0;
    }
}

}  // namespace zv
