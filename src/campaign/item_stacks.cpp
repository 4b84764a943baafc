// The rules of the item screens that move items between stacks: dropping one entry onto another,
// moving within the 99 a stack holds, swapping, discarding, and handing out a mission's drops.
#include <algorithm>
#include <cstring>

#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/mission.h"
#include "util/cp932.h"

namespace zv {

// Works out what may happen between two stacks and then does it: DropAction names the case,
// MovableCount turns the case into a limit and MoveItems moves no more than that. A stack is empty
// when its index is negative or its count is below 1, and a stack drained here is reset whole, so
// no old name or index stays behind. TakeDrops offers the pending drops to the warehouse and
// leaves in them what did not fit.
bool StackEmpty(const ItemStack& s) { return s.itemIndex < 0 || s.count < 1; }

void ClearStack(ItemStack& s) { s = ItemStack{}; }

DropKind DropAction(const ItemStack& from, const ItemStack& to) {
    if (&from == &to || StackEmpty(from)) return DropKind::None;
    if (StackEmpty(to)) return DropKind::Move;
    if (to.itemIndex != from.itemIndex) return DropKind::Swap;
    return to.count >= StackLimit ? DropKind::Full : DropKind::Merge;
}

int MovableCount(const ItemStack& from, const ItemStack& to) {
    const DropKind kind = DropAction(from, to);
    if (kind != DropKind::Move && kind != DropKind::Merge) return 0;
    const int room = StackLimit - (StackEmpty(to) ? 0 : to.count);
    return std::max(0, std::min(from.count, room));
}

int MoveItems(ItemStack& from, ItemStack& to, int count) {
    // With 95 in `to` and 10 in `from` the room is 4, so a request for 10 moves 4 and leaves 6.
    // Swap and Full give a limit of 0.
    const int moved = std::clamp(count, 0, MovableCount(from, to));
    if (moved == 0) return 0;
    if (StackEmpty(to)) {
        // The copy brings the name and index along; the count restarts at 0 so that the addition
        // below serves empty and filled targets alike.
        to = from;
        to.count = 0;
    }
    to.count += moved;
    from.count -= moved;
    if (from.count < 1) ClearStack(from);
    return moved;
}

void SwapStacks(ItemStack& a, ItemStack& b) { std::swap(a, b); }

int TakeFromStack(ItemStack& s, int count) {
    if (StackEmpty(s) || count < 1) return 0;
    const int taken = std::min(count, s.count);
    s.count -= taken;
    if (s.count < 1) ClearStack(s);
    return taken;
}

int PendingDrops(const DropEntry* drops, int dropCount) {
    int pending = 0;
    for (int i = 0; i < dropCount; ++i)
        if (drops[i].itemIndex >= 0 && drops[i].count > 0) ++pending;
    return pending;
}

int TakeDrops(Items& items, DropEntry* drops, int dropCount) {
    for (int i = 0; i < dropCount; ++i) {
        DropEntry& d = drops[i];
        if (d.itemIndex < 0 || d.count < 1) continue;
        const int left = AddToWarehouse(items, d.count, d.itemIndex);
        // -1: nothing went in; otherwise what did not fit stays pending.
        if (left >= 0) d.count = std::min(left, d.count);
    }
    return PendingDrops(drops, dropCount);
}

// Characters other than digits are skipped, so "1a2" reads as 12 and "-5" as 5. Stopping once n
// passes `most` also keeps a long run of digits from overflowing.
int ReadCount(const std::string& text, int most) {
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        n = n * 10 + (c - '0');
        if (n > most) return std::max(0, most);
    }
    return static_cast<int>(std::clamp<long long>(n, 0, std::max(0, most)));
}

}  // namespace zv
