// The item screens on the headless kit: the rules of moving, merging, swapping and discarding
// stacks, the quantity dialog's keys, the warehouse driven by a scripted mouse, the acquisition
// report's buttons and handing out drops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "battle/hud.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/mission.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

using zvtest::Tap;
using zvtest::U8;

// Gives every stack a name made from its index, so a test can see that name and item travel
// together: Stack(3, 10) is named "item3". The count is not limited here, which lets the cases
// below build stacks of 0 or 150.
zv::ItemStack Stack(int item, int count) {
    zv::ItemStack s;
    s.itemIndex = item;
    s.count = count;
    std::snprintf(s.name, sizeof s.name, "item%d", item);
    return s;
}

// ---- the rules ----

TEST(DropRules, WhatADropDoesAndHowManyCanGo) {
    // kind and movable are checked separately because they answer different questions. A Swap
    // expects 0 movable, since two different items change places as whole stacks and no count is
    // chosen. For a Merge the room decides: 95 of 99 leaves 4, although 12 are offered. A full
    // stack gets its own kind, so it is not mistaken for an empty source, which also moves 0.
    struct Case {
        const char* name;
        zv::ItemStack from, to;
        zv::DropKind kind;
        int movable;
    } cases[] = {
        {"onto an empty entry", Stack(1, 12), zv::ItemStack{}, zv::DropKind::Move, 12},
        {"onto an entry with count 0", Stack(1, 12), Stack(2, 0), zv::DropKind::Move, 12},
        {"onto the same item", Stack(1, 12), Stack(1, 40), zv::DropKind::Merge, 12},
        {"onto the same item near the cap", Stack(1, 12), Stack(1, 95), zv::DropKind::Merge, 4},
        {"onto a full stack", Stack(1, 12), Stack(1, 99), zv::DropKind::Full, 0},
        {"onto another item", Stack(1, 12), Stack(2, 3), zv::DropKind::Swap, 0},
        {"from an empty entry", zv::ItemStack{}, Stack(2, 3), zv::DropKind::None, 0},
        {"an oversized stack from a save", Stack(1, 150), zv::ItemStack{}, zv::DropKind::Move, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zv::DropAction(c.from, c.to), c.kind);
        EXPECT_EQ(zv::MovableCount(c.from, c.to), c.movable);
    }
    // One object is passed as both source and target. The separate stacks of item 1 in the table
    // merge, so the rule has to recognise a stack dropped on itself before it compares items.
    zv::ItemStack same = Stack(1, 5);
    EXPECT_EQ(zv::DropAction(same, same), zv::DropKind::None) << "dropped where it came from";
}

TEST(DropRules, MovingKeepsTheSumWithinTheCapAndEmptiesTheSource) {
    // The steps below build on each other. Of the 10 asked for, 99 - 95 = 4 fit, so this source
    // goes on to the next step with 6 left.
    zv::ItemStack from = Stack(3, 10), to = Stack(3, 95);
    EXPECT_EQ(zv::MoveItems(from, to, 10), 4) << "only the room below 99 is used";
    EXPECT_EQ(to.count, 99);
    EXPECT_EQ(from.count, 6);

    zv::ItemStack empty;
    // The source holds 6 at this point, so a request for 50 is cut to 6. An empty target also
    // takes over the index and the name, not just the count.
    EXPECT_EQ(zv::MoveItems(from, empty, 50), 6) << "never more than the source holds";
    EXPECT_EQ(empty.itemIndex, 3);
    EXPECT_STREQ(empty.name, "item3");
    EXPECT_EQ(empty.count, 6);
    EXPECT_TRUE(zv::StackEmpty(from));
    // A source that runs out loses its item and name as well. An entry that kept index 3 with
    // count 0 would still look like a place belonging to that item.
    EXPECT_EQ(from.itemIndex, -1);
    EXPECT_STREQ(from.name, "");

    zv::ItemStack a = Stack(1, 4), b = Stack(2, 7);
    EXPECT_EQ(zv::MoveItems(a, b, 4), 0) << "another item is swapped, never mixed";
    // A negative request must move nothing. Taken literally, -3 would add three items to the
    // source and push the target below zero.
    EXPECT_EQ(zv::MoveItems(a, empty, -3), 0);
    EXPECT_EQ(a.count, 4);
    zv::SwapStacks(a, b);
    EXPECT_EQ(a.itemIndex, 2);
    EXPECT_EQ(a.count, 7);
    EXPECT_EQ(b.itemIndex, 1);
    EXPECT_EQ(b.count, 4);

    // After the swap b holds four of item 1. Taking 3 leaves 1, and the request for 9 then returns
    // only that last one, so the return value tells how many were really taken.
    EXPECT_EQ(zv::TakeFromStack(b, 3), 3);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(zv::TakeFromStack(b, 9), 1);
    EXPECT_TRUE(zv::StackEmpty(b));
}

TEST(CountField, OnlyDigitsCountAndTheMostIsTheLimit) {
    // most is the upper limit of the result, not a limit on the length of the text. "120" with 99
    // gives 99, and "99999999999999" with 12 gives 12, so a number too long for an int must not
    // overflow on its way to the limit. With most 0 every text reads as 0.
    struct Case {
        const char* text;
        int most, expected;
    } cases[] = {
        {"", 99, 0}, {"7", 99, 7}, {"42", 99, 42}, {"120", 99, 99}, {"5a", 99, 5},
        {"99999999999999", 12, 12}, {"3", 0, 0}, {"0", 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::ReadCount(c.text, c.most), c.expected) << c.text;
}

TEST(Drops, TakingTwiceNeverDoublesTheItems) {
    zvtest::HeadlessGame h;
    zv::Items& items = h.g().items;
    // The drops below use indices 1 and 2, so the table needs three definitions for both to exist.
    items.defs.resize(3);
    zv::DropEntry drops[zv::DropSlots];
    drops[0].itemIndex = 1;
    drops[0].count = 4;
    drops[1].itemIndex = 2;
    drops[1].count = 0;  // rolled nothing
    drops[2].itemIndex = -1;
    drops[2].count = 5;  // no item
    // The second round runs on the same array, as a player pressing the button twice would. If
    // taking did not reduce the drop, the second round would bring the sum for item 1 to more than
    // 4.
    for (int round = 0; round < 2; ++round) {
        zv::TakeDrops(items, drops, zv::DropSlots);
        // Whatever the warehouse took left the drop: stored and pending together stay the four.
        EXPECT_EQ(zv::WarehouseCount(items, 1) + drops[0].count, 4) << "round " << round;
        EXPECT_EQ(zv::WarehouseCount(items, 2), 0);
    }
    EXPECT_EQ(drops[1].count, 0);
    EXPECT_EQ(drops[2].count, 5) << "a drop without an item is left alone";
    // Only slot 0 can still be pending: slot 1 has count 0, and slot 2 has no item in spite of its
    // count of 5. The expected value follows what the warehouse left in slot 0.
    EXPECT_EQ(zv::PendingDrops(drops, zv::DropSlots), drops[0].count > 0 ? 1 : 0);
}

// ---- scripted screens ----

std::string Mouse(int frame, int x, int y) {
    // One script line is the frame, the device and its values, so Mouse(30, 5, 6) gives "30 mouse
    // 5 6". The helpers return text, so a whole session is built by joining them in order of
    // frames.
    return std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string Button(int frame, const char* state) { return std::to_string(frame) + " button left " + state + "\n"; }
// Uses three frames: the mouse arrives first, the button goes down one frame later and up one
// frame after that. Click(30, ...) therefore ends at frame 32, and what follows in a script should
// start later.
std::string Click(int frame, int x, int y) { return Mouse(frame, x, y) + Button(frame + 1, "down") + Button(frame + 2, "up"); }
// Only moves the mouse and presses nothing, so it also serves to hover over an entry.
std::string Centre(const zv::Rect& r, int frame) { return Mouse(frame, r.x + r.w / 2, r.y + r.h / 2); }

// Drags from one place to another starting at `frame`; the button is let go at frame + 6.
std::string Drag(const zv::Rect& from, const zv::Rect& to, int frame) {
    // The mouse moves 20 to the right of the centre with the button held before it goes to the
    // target, so the script contains a real movement between press and release. A drag begun at 30
    // is let go at 36, which is why the tests type their first digit at 42.
    return Centre(from, frame) + Button(frame + 1, "down") + Mouse(frame + 3, from.x + from.w / 2 + 20, from.y + 4) +
           Centre(to, frame + 5) + Button(frame + 6, "up");
}

// Each test calls Start with its script, fills the entries with Put, runs a screen and then reads
// the entries and the draw log. Start has to come first: it replaces the whole game, so anything
// put in earlier would be lost, and Put reads the names Start has written.
class Warehouse : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        game.reset();  // its folder goes first, so that the new one stays the working folder
        game = std::make_unique<zvtest::HeadlessGame>(script);
        // Drew searches the draw log after the screen has closed, so recording has to be on before
        // the screen runs.
        Backend().recordDraws = true;
        zv::Items& items = g().items;
        // Start defines the items 0 to 3, and Put looks names up in this table, so a test that
        // wants a higher index must enlarge the table first.
        items.defs.resize(4);
        const char* names[4] = {"軍資金袋", "応急修理工具", "予備錨", "補給箱"};
        for (int i = 0; i < 4; ++i) {
            std::snprintf(items.defs[static_cast<std::size_t>(i)].itemName, 64, "%s", names[i]);
            // The bar separates the two lines of the description. Item 3 gets "一行目3|二行目", and the
            // tests look for the two halves as separately drawn strings. The number in the first
            // line tells which item was described.
            std::snprintf(items.defs[static_cast<std::size_t>(i)].description, 128, "一行目%d|二行目", i);
        }
    }
    zv::Game& g() { return game->g(); }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()); }
    // Returns a reference into the running game, so the same call fills an entry before the screen
    // and reads the result after it.
    zv::ItemStack& W(int entry) { return g().items.warehouse[entry]; }
    // Replaces the "itemN" name from Stack with the name in the item table, because the screens'
    // texts are compared with the table's names. It takes any stack, so it fills carried slots as
    // well as warehouse entries.
    void Put(zv::ItemStack& s, int item, int count) {
        s = Stack(item, count);
        std::snprintf(s.name, sizeof s.name, "%s", g().items.defs[static_cast<std::size_t>(item)].itemName);
    }
    // Looks through the strings drawn during the whole run, not just in the last frame, and wants
    // the complete text of one draw call. A part of a longer string does not match. The cast is
    // there only because Backend is not const; the log is just read.
    bool Drew(const std::string& utf8) const {
        for (const auto& op : const_cast<Warehouse*>(this)->Backend().drawLog)
            if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == utf8) return true;
        return false;
    }
    // The entries of the warehouse come first and the carried slots follow, so E(zv::WarehouseSize
    // + 1) is carried slot 1. Mode 0 is the harbor's layout and mode 1 the one used in battle.
    zv::Rect E(int entry, int mode = 0) const { return zv::LayoutWarehouse(mode).entry[entry]; }

    std::unique_ptr<zvtest::HeadlessGame> game;
};

TEST_F(Warehouse, DraggingOntoAnEmptyEntryMovesTheChosenCount) {
    // The drop at frame 36 opens the quantity dialog, the 5 typed at 42 replaces the number
    // offered, Return at 46 accepts it and Escape at 70 closes the warehouse. Of 12 items 5 move
    // and 7 stay.
    Start(Drag(E(0), E(1), 30) + zvtest::Type(42, "5") + Tap(46, "RETURN") + Tap(70, "ESCAPE"));
    Put(W(0), 0, 12);
    zv::ShowWarehouse(g(), 0);
    EXPECT_EQ(W(0).count, 7);
    EXPECT_EQ(W(1).itemIndex, 0);
    EXPECT_EQ(W(1).count, 5);
    EXPECT_STREQ(W(1).name, "軍資金袋");
    EXPECT_TRUE(Drew(U8(u8"個数:"))) << "the quantity dialog asked";
}

TEST_F(Warehouse, DraggingOntoTheSameItemMergesUpToNinetyNine) {
    // Enter takes the number offered: all that fits.
    Start(Drag(E(0), E(7), 30) + Tap(46, "RETURN") + Tap(70, "ESCAPE"));
    // 99 - 95 = 4 items fit, so 4 is the number offered and 6 of the 10 stay behind under their
    // old index.
    Put(W(0), 1, 10);
    Put(W(7), 1, 95);
    zv::ShowWarehouse(g(), 0);
    EXPECT_EQ(W(7).count, 99);
    EXPECT_EQ(W(0).count, 6);
    EXPECT_EQ(W(0).itemIndex, 1);
}

TEST_F(Warehouse, TypingMoreThanTheSourceHoldsMovesOnlyWhatItHolds) {
    // The 80 is cut to the 12 in the source. All of them go, so the source must end as an empty
    // entry.
    Start(Drag(E(0), E(2), 30) + zvtest::Type(42, "80") + Tap(46, "RETURN") + Tap(70, "ESCAPE"));
    Put(W(0), 2, 12);
    zv::ShowWarehouse(g(), 0);
    EXPECT_TRUE(zv::StackEmpty(W(0)));
    EXPECT_EQ(W(2).count, 12);
}

TEST_F(Warehouse, DraggingOntoAnotherItemSwapsTheEntries) {
    // Between the warehouse and the carried slots too.
    Start(Drag(E(3), E(zv::WarehouseSize + 1), 30) + Tap(60, "ESCAPE"));
    // The script has no keys for a quantity dialog, since a swap exchanges the whole stacks: 12 of
    // item 0 against 1 of item 2. Escape at 60 closes the warehouse.
    Put(W(3), 0, 12);
    Put(g().items.carried[1], 2, 1);
    zv::ShowWarehouse(g(), 0);
    EXPECT_EQ(W(3).itemIndex, 2);
    EXPECT_EQ(W(3).count, 1);
    EXPECT_EQ(g().items.carried[1].itemIndex, 0);
    EXPECT_EQ(g().items.carried[1].count, 12);
}

TEST_F(Warehouse, CancellingOrChoosingNoneMovesNothing) {
    struct Case {
        const char* name;
        std::string answer;
    } cases[] = {
        {"escape", Tap(44, "ESCAPE")},
        {"zero", zvtest::Type(42, "0") + Tap(46, "RETURN")},
        {"cancel button", Click(42, zv::LayoutCountDialog().cancel.x + 5, zv::LayoutCountDialog().cancel.y + 5)},
    };
    // Every answer lies between the drop at 36 and the Escape at 80, so that last Escape is left
    // to close the warehouse. Start gives each case a new game, so no case sees entries changed by
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(Drag(E(0), E(1), 30) + c.answer + Tap(80, "ESCAPE"));
        Put(W(0), 0, 12);
        zv::ShowWarehouse(g(), 0);
        EXPECT_EQ(W(0).count, 12);
        EXPECT_TRUE(zv::StackEmpty(W(1)));
    }
}

TEST_F(Warehouse, DiscardingAsksHowManyThenWhetherAndRemovesThem) {
    const zv::Rect bin = zv::LayoutWarehouse(0).discard;
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // The question opens over 35 frames and starts on No.
        Start(Drag(E(4), bin, 30) + zvtest::Type(42, "2") + Tap(46, "RETURN") + (yes ? Tap(95, "LEFT") : "") +
              Tap(100, "RETURN") + Tap(160, "ESCAPE"));
        // The 2 typed into the dialog come off these 5 only after Yes, which leaves 3. In the
        // other pass Return takes the No on which the question starts, and all 5 stay.
        Put(W(4), 3, 5);
        // A relative name lands in the working folder, which is the folder of the game Start has
        // just made. Each pass therefore reads only the messages it caused.
        const char* log = "messages.txt";
        setenv("ZV_MESSAGE_LOG", log, 1);
        zv::ShowWarehouse(g(), 0);
        // The variable belongs to the whole process, so it is cleared at once; otherwise later
        // tests would log their messages too.
        unsetenv("ZV_MESSAGE_LOG");
        std::ifstream in(log);
        const std::string shown((std::istreambuf_iterator<char>(in)), {});
        // The complete log is compared, so this also proves that the question was asked exactly
        // once, with the item's name and the chosen 2 in it.
        EXPECT_EQ(shown, U8(u8"補給箱を|2個破棄しますか？\n"));
        EXPECT_EQ(W(4).count, yes ? 3 : 5);
        EXPECT_TRUE(Drew(U8(u8"破棄する個数:")));
    }
}

TEST_F(Warehouse, TheBattleScreenShowsOnlyTheCarriedSlots) {
    const zv::WarehouseLayout l = zv::LayoutWarehouse(1);
    // An entry of width 0 leaves the mouse nothing to hit, which is how the battle layout keeps
    // the warehouse out of reach.
    for (int e = 0; e < zv::WarehouseSize; ++e) EXPECT_EQ(l.entry[e].w, 0);
    // A drag where the harbor's warehouse entries lie reaches nothing; one between carried slots moves.
    Start(Drag(E(0, 0), E(1, 0), 30) + Drag(E(zv::WarehouseSize, 1), E(zv::WarehouseSize + 2, 1), 40) +
          Tap(60, "RETURN") + Tap(80, "ESCAPE"));
    // The first drag aims at this stack's place in the harbor layout and must leave it alone. The
    // second goes from carried slot 0 to slot 2, where Return at 60 accepts the 3 offered.
    Put(W(0), 0, 12);
    Put(g().items.carried[0], 1, 3);
    g().run.GameState = zv::Sortie;
    int liveFrames = 0;
    // The hook counts how often the screen lets the world run for a frame. It holds a reference to
    // a local variable, so the hooks have to be reset before this test ends.
    zv::Hooks().liveWorldFrame = [&](zv::Game&) { ++liveFrames; };
    zv::ShowWarehouse(g(), 1);
    zv::Hooks() = zv::BattleHooks{};
    EXPECT_EQ(W(0).count, 12);
    EXPECT_TRUE(zv::StackEmpty(W(1)));
    EXPECT_TRUE(zv::StackEmpty(g().items.carried[0]));
    EXPECT_EQ(g().items.carried[2].count, 3);
    EXPECT_TRUE(Drew(U8(u8"装備品")));
    // Escape comes at frame 80, so more than 60 calls mean that the world kept running during most
    // of the time the screen was open.
    EXPECT_GT(liveFrames, 60) << "the battle runs on behind the screen";
}

TEST_F(Warehouse, TheHarborScreenDrawsOverAStillPictureAndTellsWhatLiesUnderTheMouse) {
    // The mouse only rests on entry 5 and no button is pressed, so hovering alone has to bring up
    // the name, count and description.
    Start(Centre(E(5), 30) + Tap(40, "ESCAPE"));
    Put(W(5), 3, 7);
    int liveFrames = 0;
    zv::Hooks().liveWorldFrame = [&](zv::Game&) { ++liveFrames; };
    zv::ShowWarehouse(g(), 0);
    zv::Hooks() = zv::BattleHooks{};
    // The same hook as in the battle test must not run even once in mode 0.
    EXPECT_EQ(liveFrames, 0);
    EXPECT_TRUE(Drew(U8(u8"倉庫")));
    EXPECT_TRUE(Drew(U8(u8"名称:補給箱")));
    EXPECT_TRUE(Drew(U8(u8"個数:7")));
    EXPECT_TRUE(Drew(U8(u8"一行目3")));
    EXPECT_TRUE(Drew(U8(u8"二行目")));
}

TEST_F(Warehouse, TheRightButtonAndTheBackButtonClose) {
    const zv::Rect back = zv::LayoutWarehouse(0).back;
    for (const std::string& close : {std::string("30 button right down\n31 button right up\n"),
                                     Click(30, back.x + 4, back.y + 4)}) {
        // Escape at 300 is a way out in case the tested button does not close the screen, so the
        // test fails rather than running on. The limit of 60 frames below shows that the press
        // around frame 30 did the closing.
        Start(close + Tap(300, "ESCAPE"));
        zv::ShowWarehouse(g(), 0);
        EXPECT_LT(game->kit().FrameCount(), 60u);
    }
}

// ---- the quantity dialog ----

TEST(PickCount, KeysAndButtons) {
    const zv::CountLayout l = zv::LayoutCountDialog();
    // start is both the number first shown and the answer when the dialog is cancelled: with start
    // 2 and a typed 5, the cancel button still gives 2. Typing replaces the number shown, but
    // after Backspace digits are added to what is left, so 12 becomes 1 and then 13. The arrow
    // keys go 7, 8, 9, 8, 9 in the fourth case.
    struct Case {
        const char* name;
        std::string script;
        int start, expected;
    } cases[] = {
        {"enter keeps the start", Tap(5, "RETURN"), 7, 7},
        {"typing replaces the number shown", zvtest::Type(5, "42") + Tap(8, "RETURN"), 7, 42},
        {"backspace then a digit", Tap(5, "BACK") + zvtest::Type(7, "3") + Tap(9, "RETURN"), 12, 13},
        {"up and down", Tap(5, "UP") + Tap(8, "UP") + Tap(11, "DOWN") + Tap(14, "UP") + Tap(17, "RETURN"), 7, 9},
        {"down stops at 0", Tap(5, "DOWN") + Tap(8, "DOWN") + Tap(11, "RETURN"), 1, 0},
        {"up stops at 99", Tap(5, "UP") + Tap(8, "RETURN"), 99, 99},
        {"escape gives the start", zvtest::Type(5, "42") + Tap(8, "ESCAPE"), 7, 7},
        {"letters do not count", zvtest::Type(5, "x4y") + Tap(8, "RETURN"), 7, 4},
        {"ok button", zvtest::Type(5, "5") + Click(8, l.ok.x + 3, l.ok.y + 3), 0, 5},
        {"cancel button", zvtest::Type(5, "5") + Click(8, l.cancel.x + 3, l.cancel.y + 3), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::HeadlessGame h(c.script);
        EXPECT_EQ(zv::PickCount(h.g(), c.start, "個数:"), c.expected);
    }
}

TEST(PickCount, TheEnterThatAnsweredDoesNotActAgainInTheCaller) {
    // Return goes down and is never released, so it is still held when the dialog gives its
    // answer.
    zvtest::HeadlessGame h("5 key RETURN down\n");
    ASSERT_EQ(zv::PickCount(h.g(), 3), 3);
    zv::ReadKeys(h.g(), h.g().keys);
    // Pressed must report new presses only. Were the held Return seen as new here, the screen that
    // opened the dialog would act on it a second time.
    EXPECT_FALSE(h.g().keys.Pressed(kit::key::RETURN));
}

// ---- the acquisition report ----

class Acquired : public Warehouse {
protected:
    // Fills slots 0 and 2 and leaves slot 1 without a drop, so rows and slots differ: row 1 of the
    // report shows slot 2. It writes into the current game and so has to follow Start.
    void Drops() {
        zv::MissionState& m = g().mission;
        m.drops[0].itemIndex = 1;
        m.drops[0].count = 2;
        m.drops[2].itemIndex = 3;
        m.drops[2].count = 1;
        m.drops[3].itemIndex = 0;
        m.drops[3].count = 0;  // rolled nothing: not listed
    }
    std::string Messages() {
        std::ifstream in("messages.txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(Acquired, ListsTheDropsAndTellsWhatLiesUnderTheMouse) {
    const zv::AcquiredLayout l = zv::LayoutAcquired();
    // The mouse hovers over the second row from frame 30. Escape at 40 asks whether to end, and
    // after the question has opened, Left chooses Yes and Return confirms it.
    Start(Centre(l.row[1], 30) + Tap(40, "ESCAPE") + Tap(80, "LEFT") + Tap(85, "RETURN"));
    Drops();
    zv::ShowAcquired(g());
    EXPECT_TRUE(Drew(U8(u8"応急修理工具×2個")));
    EXPECT_TRUE(Drew(U8(u8"補給箱×1個")));
    EXPECT_FALSE(Drew(U8(u8"軍資金袋×0個")));
    EXPECT_TRUE(Drew(U8(u8"名称:補給箱"))) << "the second row shows the third slot's drop";
    EXPECT_TRUE(Drew(U8(u8"一行目3")));
    EXPECT_TRUE(Drew(U8(u8"二行目")));
}

TEST_F(Acquired, EndingAsksAndOnlyYesEndsIt) {
    const zv::AcquiredLayout l = zv::LayoutAcquired();
    // The first question is answered No (its default), the second Yes.
    Start(Click(30, l.end.x + 5, l.end.y + 5) + Tap(75, "RETURN") + Click(130, l.end.x + 5, l.end.y + 5) +
          Tap(175, "LEFT") + Tap(180, "RETURN") + Tap(400, "ESCAPE"));
    // Neither script nor test presses the take button, so these drops are all still pending when
    // the report ends.
    Drops();
    setenv("ZV_MESSAGE_LOG", "messages.txt", 1);
    zv::ShowAcquired(g());
    unsetenv("ZV_MESSAGE_LOG");
    EXPECT_EQ(Messages(), U8(u8"獲得物報告を|終わりますか？\n獲得物報告を|終わりますか？\n"));
    // The second question is answered at 180, while the spare Escape waits at 400. Ending below
    // 300 shows that Yes closed the report.
    EXPECT_LT(game->kit().FrameCount(), 300u);
    EXPECT_EQ(zv::PendingDrops(g().mission.drops, zv::DropSlots), 0) << "what was not taken is gone";
}

TEST_F(Acquired, TakingTwiceStoresEachDropOnce) {
    const zv::AcquiredLayout l = zv::LayoutAcquired();
    Start(Click(30, l.take.x + 5, l.take.y + 5) + Click(40, l.take.x + 5, l.take.y + 5) + Tap(50, "ESCAPE") +
          Tap(95, "LEFT") + Tap(100, "RETURN"));
    Drops();
    zv::ShowAcquired(g());
    // The second press stores only what the first left pending.
    EXPECT_LE(zv::WarehouseCount(g().items, 1), 2);
    // Two items of index 1 and one of index 3 were dropped. Storing them twice would give 4 and 2
    // and break these limits.
    EXPECT_LE(zv::WarehouseCount(g().items, 3), 1);
}

TEST_F(Acquired, WithoutDropsThereIsNothingToReport) {
    Start(Tap(300, "ESCAPE"));
    zv::ShowAcquired(g());
    // The report returns before it draws a single frame. Escape at 300 is there only to end it if
    // it should open.
    EXPECT_EQ(game->kit().FrameCount(), 0u);
}

// ---- trying the screens ----

TEST_F(Warehouse, TheTrialStarterSetOnlyInAFolderWithoutASaveAndWithNothingOwned) {
    struct Case {
        const char* name;
        bool save, owned, expectSet;
    } cases[] = {{"fresh folder", false, false, true}, {"a save exists", true, false, false}, {"items owned", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(Tap(30, "ESCAPE"));
        g().items.defs.resize(9);
        if (c.save) game->dir.Write("Data/SaveGame.dat", "x");
        // A single item in a carried slot is enough to count as owning something, even with an
        // empty warehouse.
        if (c.owned) Put(g().items.carried[4], 3, 1);
        setenv("ZV_SHOW_SCREEN", "warehouse", 1);
        zv::ShowScreenFromEnvironment(g());
        unsetenv("ZV_SHOW_SCREEN");
        EXPECT_GE(game->kit().FrameCount(), 30u) << "the warehouse opened";
        // Both sides are truth values, so one line covers both outcomes: the set must be there in
        // full when it is expected and must not be there when it is not.
        EXPECT_EQ(zv::WarehouseCount(g().items, 0) == 107, c.expectSet);
        EXPECT_EQ(zv::CarriedCount(g().items, 2) == 2, c.expectSet);
    }
}

TEST_F(Acquired, TheTrialReportShowsTheFirstItemsAndAnUnknownScreenNothing) {
    Start(Tap(40, "ESCAPE") + Tap(80, "LEFT") + Tap(85, "RETURN"));
    setenv("ZV_SHOW_SCREEN", "acquired", 1);
    zv::ShowScreenFromEnvironment(g());
    EXPECT_TRUE(Drew(U8(u8"軍資金袋×3個")));
    EXPECT_TRUE(Drew(U8(u8"応急修理工具×1個")));
    EXPECT_TRUE(Drew(U8(u8"予備錨×2個")));
    // The count is taken after the report has closed. The same game is used again, and an unknown
    // name must add no frame to it.
    const std::uint64_t frames = game->kit().FrameCount();
    setenv("ZV_SHOW_SCREEN", "lighthouse", 1);
    zv::ShowScreenFromEnvironment(g());
    unsetenv("ZV_SHOW_SCREEN");
    EXPECT_EQ(game->kit().FrameCount(), frames);
}

TEST_F(Acquired, TheHarborLookRunsUntilEscape) {
    Start(Tap(30, "ESCAPE"));
    const std::uint64_t frames = game->kit().FrameCount();
    setenv("ZV_SHOW_SCREEN", "harbor", 1);
    zv::ShowScreenFromEnvironment(g());
    unsetenv("ZV_SHOW_SCREEN");
    // Escape comes at 30, so a screen that returned at once or ran past the key would fall outside
    // the range of 25 to 39 added frames.
    EXPECT_GE(game->kit().FrameCount(), frames + 25);  // drawn frame after frame until Escape
    EXPECT_LT(game->kit().FrameCount(), frames + 40);
}

}  // namespace
