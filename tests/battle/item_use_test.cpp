// Items used at sea from the item screen: each kind's effect, the rebuild and the repair of a
// damaged hand-made ship, and the quick-use slots of the battle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "battle/damage_fixture.h"
#include "campaign/inventory.h"
#include "campaign/mission.h"
#include "support/script.h"

namespace {

using namespace zvtest;

// The values are the row numbers of kSeaItems and serve as item indices, so the two must be kept
// in the same order.
enum Item { kGold, kPotion, kRebuild, kRepair, kDecoy, kGuard, kBuoy, kAnchor, kOdd };

// The fourth field is the item's kind, which decides the effect, and the sixth its amount: Gold
// adds 500 to the funds, while Potion's 10 gives 10 * 60 = 600 frames. Kind 12 has no effect and
// stands for an unknown one.
const char* const kSeaItems =
    "Item,Gold,i.png,2,d,500,l,0\r\n"
    "Item,Potion,i.png,1,d,10,l,0\r\n"
    "Item,Rebuild,i.png,3,d,0,l,0\r\n"
    "Item,Repair,i.png,4,d,0,l,0\r\n"
    "Item,Decoy,i.png,5,d,20,l,0\r\n"
    "Item,防爆隔壁材,i.png,6,d,20,l,0\r\n"
    "Item,救命浮環,i.png,7,d,0,l,0\r\n"
    "Item,錨,i.png,9,d,0,l,0\r\n"
    "Item,Odd,i.png,12,d,0,l,0\r\n";

// A battle whose dialogs are only logged (the kit counts as ended, so none waits for an answer).
class SeaItems {
public:
    // The path comes from the damage game's folder, so `d` has to be declared before `log`:
    // members are built in the order of their declaration.
    SeaItems() : log((d.hg.dir.Path() / "messages.txt").string()) {
        zv::ParseItemList(kSeaItems, g().items, nullptr);
        g().run.PlayerShipSlot = 0;
        setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
    }
    // The variable belongs to the whole process. Left set, it would still point later tests at a
    // file in this test's folder.
    ~SeaItems() { unsetenv("ZV_MESSAGE_LOG"); }
    zv::Game& g() { return d.g(); }
    std::string Dialogs() { return d.hg.dir.Read("messages.txt"); }
    // Builds a small ship in one row: bridge, hull, engine and gun in columns 0 to 3. The tests
    // name these columns when they destroy blocks, and calling this again builds the ship anew.
    zv::BattleShip& Player() {
        return d.Build(0, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDEngine}, {0, 0, 3, kDGun}});
    }

    DamageGame d;
    std::string log;
};

TEST(SeaItemUse, EachKind) {
    // The return value says whether an item was used up. Used items report in the battle's message
    // box, except for money, which reports in a dialog; refusals and explanations use dialogs and
    // return 0.
    struct Case {
        const char* name;
        int item;
        std::function<void(SeaItems&)> setUp;
        int used;
        const char* boxMessage;  // the battle's message box afterwards
        const char8_t* dialogs;
        int timedKind, timedFrames, anchorsLeft, funds;
    };
    const auto none = [](SeaItems&) {};
    const auto noAnchor = [](SeaItems& s) { s.g().battle.AnchorsLeft = 0; };
    const Case cases[] = {
        {"evasion starts timed effect 1", kPotion, none, 1, "Potionを使用。", u8"", 1, 600, 1, 0},
        {"the decoy starts timed effect 5", kDecoy, none, 1, "Decoyを使用。", u8"", 5, 1200, 1, 0},
        {"money at sea too", kGold, none, 1, "", u8"資金が500増えました。\n", 0, 0, 1, 500},
        {"the blast guard explains itself", kGuard, none, 0, "",
         u8"防爆隔壁材は|任務でブロックが爆発した際に|１つが自動使用されます。\n", 0, 0, 1, 0},
        {"the revival item explains itself", kBuoy, none, 0, "",
         u8"救命浮環は|任務で沈没した時|自動で一つ消費して艦が|出撃時の状態に戻る\n", 0, 0, 1, 0},
        {"the anchor is refused while the anchor exists", kAnchor, none, 0, "",
         u8"錨が存在するので|使用出来ません。\n", 0, 0, 1, 0},
        {"the anchor once it is gone", kAnchor, noAnchor, 1, "錨を使用。", u8"", 0, 0, 1, 0},
        {"no anchor for an aircraft", kAnchor, [](SeaItems& s) { s.g().battle.AnchorsLeft = 0, s.g().ships[0].kind = 1; }, 0, "",
         u8"航空機では|使用出来ません。\n", 0, 0, 0, 0},
        {"the rebuild gives the anchor back", kRebuild, noAnchor, 1, "Rebuildを使用。", u8"", 0, 0, 1, 0},
        {"the repair", kRepair, none, 1, "Repairを使用。", u8"", 0, 0, 1, 0},
        {"an unknown kind does nothing", kOdd, noAnchor, 0, "", u8"", 0, 0, 0, 0},
        {"an index outside the table", 900, none, 0, "", u8"", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeaItems s;
        s.Player();
        s.g().run.KitEnded = 1;
        // Runs after the ship is built, so a cleared anchor count or a changed ship kind is in
        // place when the item is used.
        c.setUp(s);
        EXPECT_EQ(zv::UseItem(s.g(), c.item, 1), c.used);
        EXPECT_STREQ(s.g().battle.lastMessage, c.boxMessage);
        EXPECT_EQ(s.Dialogs(), U8(c.dialogs));
        EXPECT_EQ(s.g().items.timed.kind, c.timedKind);
        EXPECT_EQ(s.g().items.timed.framesLeft, c.timedFrames);
        // Without a timed effect the item number means nothing, so it is compared just where an
        // effect was started.
        if (c.timedKind != 0) {
            EXPECT_EQ(s.g().items.timed.item, c.item);
        }
        EXPECT_EQ(s.g().battle.AnchorsLeft, c.anchorsLeft);
        EXPECT_EQ(s.g().run.Funds, c.funds);
    }
}

TEST(SeaItemUse, TheRebuildRestoresTheShipWhereItIsAndAsItIsTurned) {
    SeaItems s;
    zv::BattleShip& ship = s.Player();
    // Taken before the damage, as `ship` is a reference and changes with every block that is lost.
    const int blocks = ship.liveBlocks;
    const float weight = ship.weight;
    // Values away from zero, so that a rebuild which put the ship back to a fresh position and
    // heading would be noticed.
    ship.position[0] = 120.0f;
    ship.position[2] = -40.0f;
    ship.rotation[1] = 0.5f;
    s.d.Destroy(0, 0, 0, 1);
    s.d.Destroy(0, 0, 0, 3);
    // Makes sure that the damage took effect; otherwise the checks below would pass without a
    // rebuild.
    ASSERT_LT(ship.liveBlocks, blocks);
    s.g().battle.AnchorsLeft = 0;
    ASSERT_EQ(zv::UseItem(s.g(), kRebuild, 1), 1);
    EXPECT_EQ(ship.liveBlocks, blocks);
    EXPECT_FLOAT_EQ(ship.weight, weight);
    EXPECT_EQ(s.d.cell(0, 0, 0, 1).present, 1);
    EXPECT_EQ(s.d.cell(0, 0, 0, 3).present, 1);
    EXPECT_EQ(ship.weaponCount, 1);
    EXPECT_EQ(ship.weaponLayer[0], 0);
    EXPECT_FLOAT_EQ(ship.position[0], 120.0f);
    EXPECT_FLOAT_EQ(ship.position[2], -40.0f);
    EXPECT_FLOAT_EQ(ship.rotation[1], 0.5f);
    EXPECT_EQ(s.g().battle.AnchorsLeft, 1);
}

TEST(SeaItemUse, TheRepairPutsEveryDestroyedBlockBack) {
    SeaItems s;
    zv::BattleShip& ship = s.d.Build(0, 0,
                                     {{0, 0, 0, kDBridge},
                                      {0, 0, 1, kDHull},
                                      {0, 1, 1, kDHull},
                                      {0, 0, 2, kDEngine},
                                      {0, 0, 3, kDGun},
                                      {1, 0, 4, kDLight}});
    // A full copy of the undamaged ship, against which the repaired one is compared cell by cell
    // and total by total.
    const zv::BattleShip before = ship;
    s.d.Destroy(0, 0, 0, 1);                       // armed: a chain explosion is pending
    s.d.Destroy(0, 0, 0, 2, zv::CauseRemoval);     // the engine
    s.d.Destroy(0, 0, 0, 3);                       // the gun and its mount
    s.d.Destroy(0, 1, 0, 4, zv::CausePenetration);  // an outer block: the bounds change
    // These three conditions must hold before the repair for the test to mean anything: an
    // explosion is waiting, blocks are missing, and the gun's mount is marked destroyed with -1.
    ASSERT_GT(ship.pendingExplosions, 0);
    ASSERT_LT(ship.liveBlocks, before.liveBlocks);
    ASSERT_EQ(ship.weaponLayer[0], -1);
    s.d.cell(0, 9, 9, 9).blockType = 4000;  // a stray type in an empty cell stays empty

    ASSERT_EQ(zv::UseItem(s.g(), kRepair, 1), 1);
    EXPECT_EQ(ship.liveBlocks, before.liveBlocks);
    EXPECT_FLOAT_EQ(ship.weight, before.weight);
    EXPECT_EQ(ship.turretBlocks, before.turretBlocks);
    // The drive never lost the engine's output: repairing must not add it twice.
    EXPECT_FLOAT_EQ(ship.engineOutput, before.engineOutput);
    EXPECT_FLOAT_EQ(ship.power, before.power);
    EXPECT_EQ(ship.weaponCount, before.weaponCount);
    EXPECT_EQ(ship.weaponLayer[0], before.weaponLayer[0]);
    EXPECT_EQ(ship.weaponColumn[0], 3);
    EXPECT_EQ(ship.pendingExplosions, 0);
    EXPECT_FLOAT_EQ(ship.reach, before.reach);
    EXPECT_FLOAT_EQ(ship.middle[1], before.middle[1]);
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int r = 0; r < zv::ShipGrid; ++r)
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const zv::ShipCell& now = ship.cells[l][r][c];
                const zv::ShipCell& was = before.cells[l][r][c];
                // Stops at the first cell that differs in presence, since the other fields of such
                // a cell would just add more failures. The stray type put into the empty cell is
                // covered here too.
                ASSERT_EQ(now.present, was.present) << l << r << c;
                EXPECT_EQ(now.durability, was.durability);
                EXPECT_EQ(now.blockKind, was.blockKind);
                EXPECT_EQ(now.state, was.state);
                EXPECT_FLOAT_EQ(now.explosivePower, was.explosivePower);
                EXPECT_FLOAT_EQ(now.offset[0], was.offset[0]);
            }
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int c = 0; c < zv::ShipGrid; ++c) ASSERT_EQ(ship.lineBlockCount[l][c], before.lineBlockCount[l][c]);

    // Blocks lost after the repair go as any block does.
    EXPECT_EQ(s.d.Destroy(0, 0, 0, 3), 1);
    EXPECT_EQ(ship.turretBlocks, before.turretBlocks - 1);
}

TEST(SeaItemUse, ALostShipIsNeitherRebuiltNorRepaired) {
    for (int item : {kRebuild, kRepair}) {
        SCOPED_TRACE(item);
        SeaItems s;
        zv::BattleShip& ship = s.Player();
        s.d.Destroy(0, 0, 0, 0);  // the bridge: the ship is lost
        // A weight of 0 is the sign of a lost ship. Both items must then return 0, so that nothing
        // is used up, and leave the weight and the block count at 0.
        ASSERT_EQ(ship.weight, 0.0f);
        EXPECT_EQ(zv::UseItem(s.g(), item, 1), 0);
        EXPECT_EQ(ship.weight, 0.0f);
        EXPECT_EQ(ship.liveBlocks, 0);
    }
}

TEST(QuickItems, EveryBuildSetsThemFromTheFirstItemAndWhatIsCarried) {
    struct Case {
        const char* name;
        const char* list;
        int netSeats;
        int item, count;
    };
    // The first row expects 3 + 2 = 5: the count adds up all stacks of the table's first item and
    // leaves out the 4 Potions. Without a table there is no first item, hence -1 and 0.
    const Case cases[] = {
        {"carried", kSeaItems, 0, kGold, 5},
        {"a network battle carries nothing", kSeaItems, 2, kGold, 0},
        {"no items", "", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeaItems s;
        zv::ParseItemList(c.list, s.g().items, nullptr);
        s.g().items.carried[0] = {"Gold", kGold, 3};
        s.g().items.carried[3] = {"Gold", kGold, 2};
        s.g().items.carried[1] = {"Potion", kPotion, 4};
        s.g().mission.info.netShipCount = c.netSeats;
        // Filled with a value that no case expects, so a slot which the build leaves alone shows
        // up.
        for (zv::QuickItem& q : s.g().mission.quickItems) q = {77, 77};
        s.Player();
        for (const zv::QuickItem& q : s.g().mission.quickItems) {
            EXPECT_EQ(q.item, c.item);
            EXPECT_EQ(q.count, c.count);
        }
        for (zv::QuickItem& q : s.g().mission.quickItems) q = {77, 77};
        // The second way to build a ship has to refill the slots as well, so they are spoiled once
        // more before it.
        zv::BuildFromCatalogue(s.g(), 1, -1);
        EXPECT_EQ(s.g().mission.quickItems[1].item, c.item);
        EXPECT_EQ(s.g().mission.quickItems[1].count, c.count);
    }
}

TEST(QuickItems, CountsFollowAnItemUsedFromTheItemScreen) {
    SeaItems s;
    zv::ParseItemList("Item,Rebuild,i.png,3,d,0,l,0\r\n", s.g().items, nullptr);
    s.g().items.carried[2] = {"Rebuild", 0, 3};
    s.Player();
    ASSERT_EQ(s.g().mission.quickItems[0].count, 3);
    // The screen uses one and takes it from its carried slot.
    ASSERT_EQ(zv::UseItem(s.g(), 0, 1), 1);
    --s.g().items.carried[2].count;
    zv::RefreshQuickItems(s.g());
    for (const zv::QuickItem& q : s.g().mission.quickItems) {
        EXPECT_EQ(q.item, 0);
        EXPECT_EQ(q.count, 2);
    }
    // An emptied stack must bring the count down to 0 instead of leaving the last number standing.
    s.g().items.carried[2] = zv::ItemStack{};
    zv::RefreshQuickItems(s.g());
    EXPECT_EQ(s.g().mission.quickItems[0].count, 0);
}

TEST(QuickItems, AutomaticItemsStillFindTheirKindAfterABuild) {
    SeaItems s;
    s.Player();
    s.d.Carry("防爆隔壁材", 2);
    s.d.Carry("救命浮環", 1);
    s.Player();  // quick-use slots now name the first item of the table, which is money
    ASSERT_EQ(s.g().mission.quickItems[0].item, kGold);
    s.g().battle.AnchorsLeft = 0;
    // Losing the bridge would normally sink the ship. The 0 returned means that no block was lost,
    // because the revival item was found by its kind among the carried items and not through the
    // quick slots.
    EXPECT_EQ(s.d.Destroy(0, 0, 0, 0), 0);  // the revival item saves the ship
    EXPECT_EQ(zv::CarriedCount(s.g().items, kBuoy), 0);
    EXPECT_STREQ(s.g().battle.lastMessage, "救命浮環を使用。");
}

}  // namespace
