// The warehouse: storing, taking, pending drops; using items in the harbor; the random box; the
// count markup; adding items from a script when the warehouse is full.
#include "campaign/inventory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/headless_game.h"
#include "campaign/mission.h"
#include "support/script.h"

namespace {

using zvtest::Tap;
using zvtest::U8;

// Each value is the position of its row in kItemList, because items are addressed by their index
// in the parsed table. A row added or moved there needs the same change here.
enum Item { kGold, kPotion, kRebuild, kRepair, kDecoy, kGuard, kBuoy, kBox, kAnchor, kOdd, kHidden, kCursed };

// The number after the picture is the item's kind, the one after `d` its amount, and the last one
// its noBox mark. Kind and index are different numbers: Gold is index 0 and kind 2.
const char* const kItemList =
    "Item,Gold,i.png,2,d,500.9,l,0\r\n"
    "Item,Potion,i.png,1,d,10,l,0\r\n"
    "Item,Rebuild,i.png,3,d,0,l,0\r\n"
    "Item,Repair,i.png,4,d,0,l,0\r\n"
    "Item,Decoy,i.png,5,d,20,l,0\r\n"
    "Item,防爆隔壁材,i.png,6,d,20,l,0\r\n"
    "Item,救命浮環,i.png,7,d,0,l,0\r\n"
    "Item,福袋,i.png,8,d,0,l,0\r\n"
    "Item,錨,i.png,9,d,0,l,0\r\n"
    "Item,Odd,i.png,12,d,0,l,0\r\n"
    "Item,Hidden,i.png,1,d,0,l,1\r\n"
    "Item,Cursed,i.png,-1,d,0,l,0\r\n";

// A game whose dialogs are logged; without `script` the kit is not started, so every dialog is
// logged and answered at once with nothing.
class ItemGame {
public:
    // An empty script leaves the kit unstarted. The log lies in this game's own temporary folder,
    // and the final 1 lets setenv replace the path of another ItemGame that is still alive, as
    // when `no` and `full` overlap in one test.
    explicit ItemGame(const std::string& script = "", const char* list = kItemList)
        : hg(script, !script.empty()), log((hg.dir.Path() / "messages.txt").string()) {
        zv::ParseItemList(list, g().items, nullptr);
        setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is removed here to keep later tests from
    // logging into a deleted folder.
    ~ItemGame() { unsetenv("ZV_MESSAGE_LOG"); }
    zv::Game& g() { return hg.g(); }
    zv::Items& items() { return g().items; }
    std::string Messages() { return hg.dir.Read("messages.txt"); }
    // Writes the stack directly, past the checks of AddToWarehouse, so tests can set up states
    // such as a count of -40 or 150. Index -1 with count 0 makes a free stack.
    void Stack(int at, int item, int count) { items().warehouse[at] = {"", item, count}; }
    // 99 is the most that adding puts into a stack, so after this nothing can be stored until a
    // test frees or lowers one.
    void FillWith(int item) {
        for (int i = 0; i < zv::WarehouseSize; ++i) Stack(i, item, 99);
    }
    // Gives one entry per stack, in order. A free stack and a stack of another item both show as
    // 0, so tests that care about the difference look at the stack itself.
    std::vector<int> Counts(int item) {
        std::vector<int> out;
        for (const zv::ItemStack& s : items().warehouse)
            out.push_back(s.itemIndex == item ? s.count : 0);
        return out;
    }

    // `hg` has to stay declared before `log`: members are initialized in declaration order, and
    // the path in `log` is built from the folder inside `hg`.
    zvtest::HeadlessGame hg;
    std::string log;
};

// Builds the list that Counts is compared with: {{0, 99}, {3, 61}} means 99 in stack 0, 61 in
// stack 3 and 0 in the rest.
std::vector<int> Stacks(std::initializer_list<std::pair<int, int>> at) {
    std::vector<int> out(zv::WarehouseSize, 0);
    for (auto [i, n] : at) out[static_cast<std::size_t>(i)] = n;
    return out;
}

TEST(WarehouseStock, AddTopsUpThenFillsFreeStacksAtNinetyNine) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. The setup runs
        // on the fresh game made for its case in the loop.
        void (*setUp)(ItemGame&);
        // The result is what was left over, 0 when all of it was stored, or -1 when nothing was.
        // Example: with 98 in stack 7 and stack 29 free, 150 Potions put 1 and then 99 away, which
        // leaves 50.
        int count, item, result;
        std::vector<int> potions;  // the Potion count of each stack afterwards
    };
    // Stacks already holding the item come before free ones. In the first case 90 takes 9 of the
    // 20, and the other 11 go to stack 3 (50 becomes 61) although stack 2 is free.
    const Case cases[] = {
        {"20 onto 90 carries 11 to the next stack of the item",
         [](ItemGame& t) { t.Stack(0, kPotion, 90), t.Stack(1, kGold, 5), t.Stack(3, kPotion, 50); }, 20, kPotion, 0,
         Stacks({{0, 99}, {3, 61}})},
        {"20 onto 90 carries 11 to the first free stack",
         [](ItemGame& t) { t.Stack(0, kGold, 5), t.Stack(1, kPotion, 90); }, 20, kPotion, 0, Stacks({{1, 99}, {2, 11}})},
        {"150 into an empty warehouse", [](ItemGame&) {}, 150, kPotion, 0, Stacks({{0, 99}, {1, 51}})},
        {"a full stack of the item is passed over",
         [](ItemGame& t) { t.Stack(0, kPotion, 99); }, 5, kPotion, 0, Stacks({{0, 99}, {1, 5}})},
        {"a full warehouse stores nothing", [](ItemGame& t) { t.FillWith(kGold); }, 5, kPotion, -1, Stacks({})},
        {"what does not fit is left over",
         [](ItemGame& t) { t.FillWith(kGold), t.Stack(29, -1, 0), t.Stack(7, kPotion, 98); }, 150, kPotion, 50,
         Stacks({{7, 99}, {29, 99}})},
        {"zero is not a count", [](ItemGame&) {}, 0, kPotion, -1, Stacks({})},
        {"negative counts are not counts", [](ItemGame&) {}, -5, kPotion, -1, Stacks({})},
        {"an index outside the table", [](ItemGame&) {}, 5, 500, -1, Stacks({})},
        {"a negative index", [](ItemGame&) {}, 5, -1, -1, Stacks({})},
        {"a stack with a count below 1 is free, whatever it names",
         [](ItemGame& t) { t.Stack(0, kPotion, -40), t.Stack(1, kGold, 0); }, 10, kPotion, 0, Stacks({{0, 10}})},
        {"an over-full stack from a save is not topped up",
         [](ItemGame& t) { t.Stack(0, kPotion, 150); }, 10, kPotion, 0, Stacks({{0, 150}, {1, 10}})},
        {"the largest count fills every stack without overflowing",
         [](ItemGame&) {}, INT_MAX, kPotion, INT_MAX - 99 * zv::WarehouseSize, std::vector<int>(zv::WarehouseSize, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGame t;
        c.setUp(t);
        EXPECT_EQ(zv::AddToWarehouse(t.items(), c.count, c.item), c.result);
        EXPECT_EQ(t.Counts(kPotion), c.potions);
    }
}

TEST(WarehouseStock, StoredStacksTakeTheItemsName) {
    ItemGame t;
    t.FillWith(kGold);
    // A count of 0 makes this the one free stack, in spite of its old name and index. Storing must
    // therefore overwrite all three fields, not just the count.
    t.items().warehouse[4] = {"stale", kPotion, 0};
    ASSERT_EQ(zv::AddToWarehouse(t.items(), 3, kRepair), 0);
    EXPECT_STREQ(t.items().warehouse[4].name, "Repair");
    EXPECT_EQ(t.items().warehouse[4].itemIndex, kRepair);
    EXPECT_EQ(t.items().warehouse[4].count, 3);
}

TEST(WarehouseStock, RemoveTakesAcrossStacksInOrder) {
    struct Case {
        const char* name;
        // 0 means that some of the item is still held afterwards, or that 0 was asked for. -1
        // covers bad input, an item not held, and taking the last one, so callers cannot read it
        // as "nothing was removed".
        int count, item, result;
        std::vector<int> potions;
    };
    // Potion stacks of 99 (0), 51 (2) and 7 (5); stack 1 holds Gold.
    const Case cases[] = {
        {"from the first stack", 10, kPotion, 0, Stacks({{0, 89}, {2, 51}, {5, 7}})},
        {"across the first two stacks", 120, kPotion, 0, Stacks({{2, 30}, {5, 7}})},
        {"a stack that keeps nothing is emptied and the rest goes on", 150, kPotion, 0, Stacks({{5, 7}})},
        {"everything: every stack emptied", 157, kPotion, -1, Stacks({})},
        {"more than is held", 400, kPotion, -1, Stacks({})},
        {"nothing", 0, kPotion, 0, Stacks({{0, 99}, {2, 51}, {5, 7}})},
        {"a negative count takes nothing", -30, kPotion, -1, Stacks({{0, 99}, {2, 51}, {5, 7}})},
        {"an item not held", 1, kRepair, -1, Stacks({{0, 99}, {2, 51}, {5, 7}})},
        {"a negative item", 1, -1, -1, Stacks({{0, 99}, {2, 51}, {5, 7}})},
        {"an item outside the table", 1, 777, -1, Stacks({{0, 99}, {2, 51}, {5, 7}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGame t;
        t.Stack(0, kPotion, 99);
        t.Stack(1, kGold, 40);
        t.Stack(2, kPotion, 51);
        t.Stack(5, kPotion, 7);
        EXPECT_EQ(zv::RemoveFromWarehouse(t.items(), c.count, c.item), c.result);
        EXPECT_EQ(t.Counts(kPotion), c.potions);
        EXPECT_EQ(t.items().warehouse[1].count, 40);
        // An emptied stack must drop its index as well, so that no stack names an item while
        // holding none of it.
        for (const zv::ItemStack& s : t.items().warehouse) {
            if (s.count == 0) {
                EXPECT_EQ(s.itemIndex, -1);
            }
        }
    }
}

TEST(WarehouseStock, RemovedStacksAreEmptiedWhole) {
    ItemGame t;
    zv::ItemStack& s = t.items().warehouse[3];
    s = {"Potion", kPotion, 4};
    // The result is -1 although all 4 were taken, because no Potion is left.
    EXPECT_EQ(zv::RemoveFromWarehouse(t.items(), 4, kPotion), -1);
    EXPECT_STREQ(s.name, "");
    EXPECT_EQ(s.itemIndex, -1);
    EXPECT_EQ(s.count, 0);
}

// Sets the two fields that matter for room in the warehouse and leaves the others at their
// defaults.
zv::DropEntry Drop(int item, int count) {
    zv::DropEntry d;
    d.itemIndex = item;
    d.count = count;
    return d;
}

TEST(WarehouseStock, FitsPendingCountsWhatWouldNotFitWithoutStoringIt) {
    struct Case {
        const char* name;
        // Slots a case does not list hold default entries. These must count as not pending, or the
        // expected sums would not come out.
        zv::DropEntry drops[zv::DropSlots];
        int result;
    };
    // 29 full stacks of Gold; stack 29 holds 95 Potions.
    const Case cases[] = {
        {"topping up takes 4 of 10", {Drop(kPotion, 10)}, 6},
        {"a drop with no room at all counts whole", {Drop(kRepair, 3)}, 3},
        {"both", {Drop(kPotion, 10), Drop(kRepair, 3)}, 9},
        {"the second drop sees the room the first took", {Drop(kPotion, 4), Drop(kPotion, 1)}, 1},
        {"everything fits", {Drop(kPotion, 4)}, 0},
        {"empty, uncounted and unknown drops are not pending",
         {Drop(-1, 5), Drop(kPotion, 0), Drop(kPotion, -3), Drop(900, 4)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGame t;
        t.FillWith(kGold);
        t.Stack(29, kPotion, 95);
        for (int i = 0; i < zv::DropSlots; ++i) t.g().mission.drops[i] = c.drops[i];
        EXPECT_EQ(zv::FitsPending(t.g()), c.result);
        // The room is only worked out. The real stack has to keep its 95, or asking twice would
        // give two answers.
        EXPECT_EQ(t.items().warehouse[29].count, 95);
    }
    ItemGame empty;
    // Five drops of 693 make 3465 Potions, while 30 stacks of 99 hold 2970, so 495 are over. This
    // also shows that one drop may spread over several stacks.
    for (int i = 0; i < zv::DropSlots; ++i) empty.g().mission.drops[i] = Drop(kPotion, 99 * 7);
    EXPECT_EQ(zv::FitsPending(empty.g()), 99 * 7 * 5 - 99 * 30);
    // A null list gives 0 even when the count passed with it is 5.
    EXPECT_EQ(zv::FitsPending(empty.items(), nullptr, 5), 0);
}

TEST(ItemUse, InTheHarbor) {
    struct Case {
        // `used` is the result of UseItem: 1 when the item took effect, 0 when it did not. In the
        // harbor that is just the money item here, whose 500.9 is cut to 500 and lifts the funds
        // from 1000 to 1500.
        int item, used, funds;
        const char8_t* message;
    };
    // The empty messages stand for no dialog at all: a kind with no harbor text, a negative kind,
    // and indices outside the table end without telling the player anything.
    const Case cases[] = {
        {kGold, 1, 1500, u8"資金が500増えました。\n"},
        {kPotion, 0, 1000, u8"Potionは|任務でのみ使用可能です。\n"},
        {kRebuild, 0, 1000, u8"Rebuildは|任務でのみ使用可能です。\n"},
        {kRepair, 0, 1000, u8"Repairは|任務でのみ使用可能です。\n"},
        {kDecoy, 0, 1000, u8"Decoyは|任務でのみ使用可能です。\n"},
        {kGuard, 0, 1000, u8"防爆隔壁材は|任務でブロックが爆発した際に|１つが自動使用されます。\n"},
        {kBuoy, 0, 1000, u8"救命浮環は|任務で沈没した時|自動で一つ消費して艦が|出撃時の状態に戻る\n"},
        {kAnchor, 0, 1000, u8"錨は|任務でのみ使用可能です。\n"},
        {kOdd, 0, 1000, u8""},
        {kCursed, 0, 1000, u8""},
        {-1, 0, 1000, u8""},
        {400, 0, 1000, u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ItemGame t;
        t.g().run.Funds = 1000;
        EXPECT_EQ(zv::UseItem(t.g(), c.item, 0), c.used);
        EXPECT_EQ(t.g().run.Funds, c.funds);
        EXPECT_EQ(t.Messages(), U8(c.message));
        // Items meant for missions must not start a timed effect from the harbor.
        EXPECT_EQ(t.items().timed.framesLeft, 0);
    }
}

TEST(ItemUse, MoneyIsTruncatedAndNeverOverflows) {
    const char* const list =
        "Item,Debt,i.png,2,d,-20.7,l,0\r\n"
        "Item,Hoard,i.png,2,d,3000000000,l,0\r\n"
        "Item,Void,i.png,2,d,nan,l,0\r\n";
    ItemGame t("", list);
    t.g().run.Funds = 100;
    // The amount is cut toward zero: -20.7 becomes -20 and leaves 80 of 100, where rounding down
    // would leave 79.
    EXPECT_EQ(zv::UseItem(t.g(), 0, 1), 1);
    EXPECT_EQ(t.g().run.Funds, 80);
    EXPECT_EQ(zv::UseItem(t.g(), 1, 0), 1);
    // 3000000000 does not fit an int, so the amount is held at 2147483647, and adding that to 80
    // must stop at the same limit and not wrap to a negative sum.
    EXPECT_EQ(t.g().run.Funds, INT_MAX);
    EXPECT_EQ(zv::UseItem(t.g(), 2, 0), 1);
    EXPECT_EQ(t.g().run.Funds, INT_MAX);
    // The messages show the amount after cutting and limiting. For the Hoard that is more than the
    // funds really rose, and a value that is not a number shows as 0.
    EXPECT_EQ(t.Messages(), U8(u8"資金が-20増えました。\n資金が2147483647増えました。\n資金が0増えました。\n"));
}

// The box's question is answered by the script (Yes is preselected); its result by a second Enter.
const std::string kYesThenOk = Tap(50, "RETURN") + Tap(150, "RETURN");

TEST(RandomBox, GivesOneEligibleItem) {
    // Of these only Potion may come out of a box: boxes, negative kinds and noBox items never do.
    const char* const list =
        "Item,福袋,i.png,8,d,0,l,0\r\n"
        "Item,Hidden,i.png,1,d,0,l,1\r\n"
        "Item,Cursed,i.png,-1,d,0,l,0\r\n"
        "Item,Potion,i.png,1,d,0,l,0\r\n";
    ItemGame t(kYesThenOk, list);
    EXPECT_EQ(zv::UseItem(t.g(), 0, 0), 1);
    // The indices here belong to the short list above, not to the Item enum: the box is 0 and
    // Potion is 3.
    EXPECT_EQ(zv::WarehouseCount(t.items(), 3), 1);
    // The box was never put into the warehouse, since UseItem works from the index alone, so the
    // prize lands in the first stack.
    EXPECT_STREQ(t.items().warehouse[0].name, "Potion");
    EXPECT_EQ(t.Messages(), U8(u8"福袋を使用しますか？\nPotionを|1個入手しました。\n"));
}

TEST(RandomBox, WithNothingEligibleDrawsNothingAndStays) {
    const char* const list =
        "Item,福袋,i.png,8,d,0,l,0\r\n"
        "Item,Hidden,i.png,1,d,0,l,1\r\n"
        "Item,Cursed,i.png,-3,d,0,l,0\r\n";
    ItemGame t(kYesThenOk, list);
    // The 0 tells the caller that the box was not used up, although the player said Yes. No second
    // dialog follows the question.
    EXPECT_EQ(zv::UseItem(t.g(), 0, 0), 0);
    for (const zv::ItemStack& s : t.items().warehouse) EXPECT_EQ(s.itemIndex, -1);
    EXPECT_EQ(t.Messages(), U8(u8"福袋を使用しますか？\n"));
}

TEST(RandomBox, NoOrAFullWarehouseKeepsTheBox) {
    // The X key turns the question down, so nothing is drawn.
    ItemGame no(Tap(50, "X"));
    EXPECT_EQ(zv::UseItem(no.g(), kBox, 0), 0);
    EXPECT_EQ(zv::WarehouseCount(no.items(), kPotion), 0);

    // Potion is the one item here that a box can give, which makes the text of the full-warehouse
    // message predictable without fixing the random seed.
    ItemGame full(kYesThenOk, "Item,福袋,i.png,8,d,0,l,0\r\nItem,Potion,i.png,1,d,0,l,0\r\n");
    full.FillWith(0);
    // The draw happens, but the prize does not fit, so the box counts as unused and the player
    // loses nothing.
    EXPECT_EQ(zv::UseItem(full.g(), 0, 1), 0);
    EXPECT_EQ(zv::WarehouseCount(full.items(), 1), 0);
    EXPECT_EQ(full.Messages(), U8(u8"福袋を使用しますか？\nPotion 1個|倉庫が満杯で入りません。\n"));
}

TEST(RandomBox, DrawsAcrossTheEligibleItems) {
    // Three Enter taps a box: question, result; many boxes must give more than one kind of item.
    std::string script;
    // The taps for box i come at 50 + 200i for the question and 150 + 200i for the result, so box
    // 3 is answered at 650 and 750. A box that needed longer would throw off the taps of those
    // after it.
    for (int i = 0; i < 12; ++i) script += Tap(50 + i * 200, "RETURN") + Tap(150 + i * 200, "RETURN");
    ItemGame t(script);
    // A fixed seed, set before the first draw, makes the outcome the same in each run. Without it
    // the check for more than one kind could fail by chance.
    t.g().kit.SeedRandom(7);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(zv::UseItem(t.g(), kBox, 0), 1);
    int kinds = 0;
    for (int item = 0; item < static_cast<int>(t.items().defs.size()); ++item) {
        const int n = zv::WarehouseCount(t.items(), item);
        if (n <= 0) continue;
        ++kinds;
        const zv::ItemDef& d = t.items().defs[static_cast<std::size_t>(item)];
        // Nine of the twelve items in the list may be drawn. The box itself, Hidden and Cursed may
        // not, and one of them in the warehouse fails here.
        EXPECT_NE(d.kind, 8);
        EXPECT_GE(d.kind, 0);
        EXPECT_EQ(d.noBox, 0);
    }
    EXPECT_GT(kinds, 1);
}

TEST(CountMarkup, ReplacesTags) {
    struct Case {
        const char* name;
        std::string text, expected;
    };
    // A tag is replaced by the stored and carried total, 3 + 2 = 5 for Potion. A tag of another
    // kind repeats the number of the last Item tag to its left, so the same <Money,1> gives 5
    // after a Potion tag and 0 before one.
    const Case cases[] = {
        {"3 stored and 2 carried", "所持数:<Item,Potion>個|表示ポ", "所持数:5個|表示ポ"},
        {"two tags", "<Item,Potion>と<Item,Repair>", "5と0"},
        {"an unknown item", "x<Item,Nothing>y", "x0y"},
        {"a total below 1", "<Item,Decoy>", "0"},
        {"other kinds repeat the Item tag before them", "<Item,Potion>/<Money,1>", "5/5"},
        {"other kinds with no Item tag before them", "<Money,1><Item,Potion>", "05"},
        {"a tag with no argument", "<Item>", "0"},
        {"an empty tag", "a<>b", "a0b"},
        {"an unterminated tag stays", "a<Item,Potion", "a<Item,Potion"},
        {"a later unterminated tag stays", "<Item,Potion>b<c", "5b<c"},
        {"a lone closing mark", "a>b", "a>b"},
        {"plain text", "表ソ|ポ", "表ソ|ポ"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGame t;
        t.Stack(4, kPotion, 3);
        t.items().carried[2] = {"Potion", kPotion, 2};
        // A negative count, as a damaged save could hold, must show as 0 and not as -4.
        t.Stack(6, kDecoy, -4);
        EXPECT_EQ(zv::ExpandCountMarkup(t.items(), c.text), c.expected);
    }
}

TEST(CountMarkup, CutsTheTextAt1023BytesWithoutSplittingACharacter) {
    ItemGame t;
    EXPECT_EQ(zv::ExpandCountMarkup(t.items(), std::string(2000, 'a')), std::string(1023, 'a'));
    const std::string wide = std::string(1022, 'a') + "表<Item,Potion>";
    // The character after the 1022 letters takes 3 bytes in UTF-8 and would cross the limit of
    // 1023, so it is dropped whole and the text ends one byte short.
    EXPECT_EQ(zv::ExpandCountMarkup(t.items(), wide), std::string(1022, 'a'));
    // A tag cut open by the limit stays as text.
    const std::string cutTag = std::string(1015, 'a') + "<Item,Potion>";
    // The cut comes before the tags are replaced: 1015 letters leave 8 bytes, which hold
    // "<Item,Po". With no closing mark this is no longer a tag.
    EXPECT_EQ(zv::ExpandCountMarkup(t.items(), cutTag), std::string(1015, 'a') + "<Item,Po");
    // Huge counts from a save: the true total, never a wrapped one.
    t.Stack(0, kPotion, INT_MAX);
    t.items().carried[0] = {"Potion", kPotion, 5};
    // 2147483647 stored and 5 carried make a total above the int range, so the sum needs a wider
    // type.
    EXPECT_EQ(zv::ExpandCountMarkup(t.items(), "<Item,Potion>"), "2147483652");
}

TEST(AddItemWithRoom, StoresOrReportsWhatDidNotFit) {
    ItemGame t;
    EXPECT_EQ(zv::AddItemWithRoom(t.g(), 5, -1), -1);
    // Index 99 lies past the twelve items of the table. Like a negative index it gives -1 at once,
    // with no dialog, as the empty log at the end shows.
    EXPECT_EQ(zv::AddItemWithRoom(t.g(), 5, 99), -1);
    EXPECT_EQ(zv::AddItemWithRoom(t.g(), 150, kPotion), 0);
    EXPECT_EQ(zv::WarehouseCount(t.items(), kPotion), 150);
    EXPECT_EQ(t.Messages(), "");
}

TEST(AddItemWithRoom, AFullWarehouseTellsThePlayerAndAsksToDiscard) {
    struct Case {
        const char* name;
        // `result` is the number that found no place. With one free stack, 99 of the 120 Repairs
        // are stored and 21 are left, and both messages name the 21 and not the 120.
        int freeStacks, count, result;
        const char8_t* messages;
    };
    const Case cases[] = {
        {"nothing fits: the whole count", 0, 5, 5, u8"Repair 5個|倉庫が満杯で入りません。\nRepair 5個|を破棄しますか？\n"},
        {"some fits", 1, 120, 21, u8"Repair 21個|倉庫が満杯で入りません。\nRepair 21個|を破棄しますか？\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemGame t;  // no kit: each dialog answers nothing, which ends the turns
        t.FillWith(kGold);
        // Frees the first stacks again after the warehouse was filled.
        for (int i = 0; i < c.freeStacks; ++i) t.Stack(i, -1, 0);
        EXPECT_EQ(zv::AddItemWithRoom(t.g(), c.count, kRepair), c.result);
        EXPECT_EQ(t.Messages(), U8(c.messages));
    }
    ItemGame ended;
    ended.FillWith(kGold);
    // Once the kit has ended nobody can answer, so the leftover is returned without a dialog and
    // the loop of questions is not entered.
    ended.g().run.KitEnded = 1;
    EXPECT_EQ(zv::AddItemWithRoom(ended.g(), 5, kRepair), 5);
    EXPECT_EQ(ended.Messages(), "");
}

TEST(AddItemWithRoom, NoAsksAgainUntilYes) {
    // full -> OK; the warehouse opens for room -> Escape; discard? -> No (preselected);
    // full -> OK; the warehouse -> Escape; discard? -> Yes.
    const std::string script = Tap(50, "RETURN") + Tap(120, "ESCAPE") + Tap(250, "RETURN") + Tap(350, "RETURN") +
                               Tap(420, "ESCAPE") + Tap(550, "LEFT") + Tap(560, "RETURN");
    // The discard question starts on No, unlike the box's question, so the Enter at 350 sends the
    // player back for another round. In the second round Left moves to Yes before Enter.
    ItemGame t(script);
    t.FillWith(kGold);
    // The player made no room in either round, so all 7 are still over when the discard is
    // confirmed.
    EXPECT_EQ(zv::AddItemWithRoom(t.g(), 7, kRepair), 7);
    EXPECT_EQ(t.Messages(), U8(u8"Repair 7個|倉庫が満杯で入りません。\nRepair 7個|を破棄しますか？\n"
                               u8"Repair 7個|倉庫が満杯で入りません。\nRepair 7個|を破棄しますか？\n"));
}

TEST(StoredIndices, IndicesOutsideTheTableBreakNothing) {
    ItemGame t;
    // A save can hold any number as an index. 5000 and INT_MIN are far outside the twelve items
    // and must not be used to look into the table.
    t.Stack(0, 5000, 10);
    t.items().carried[0] = {"x", 5000, 3};
    t.items().carried[1] = {"y", INT_MIN, 3};
    EXPECT_EQ(zv::UseItem(t.g(), 5000, 0), 0);
    EXPECT_EQ(zv::UseItem(t.g(), INT_MIN, 1), 0);
    EXPECT_EQ(zv::RemoveFromWarehouse(t.items(), 1, 5000), -1);
    EXPECT_EQ(t.items().warehouse[0].count, 10);  // another's stack is not taken for free room
    ASSERT_EQ(zv::AddToWarehouse(t.items(), 1, kPotion), 0);
    // Stack 0 holds a count of 10, so it is taken even though its index is unknown, and the Potion
    // goes to the next stack.
    EXPECT_EQ(t.items().warehouse[1].itemIndex, kPotion);
    t.g().mission.quickItems[0] = {5000, 3};
    t.g().mission.quickItems[1] = {-7, 3};
    zv::RefreshQuickItems(t.g());
    // The refresh turns entries it cannot look up into empty ones, index -1 and count 0. The slots
    // that were never set must read the same.
    for (const zv::QuickItem& q : t.g().mission.quickItems) {
        EXPECT_EQ(q.item, -1);
        EXPECT_EQ(q.count, 0);
    }
}

}  // namespace
