// Start-up fills the game's tables from its data folder, block table first, then cannons.
#include <gtest/gtest.h>

#include "app/headless_game.h"
#include "data/tables.h"
#include "util/cp932.h"

namespace {

TEST(StartupTables, LoadIntoTheGameFromItsDataFolder) {
    zvtest::HeadlessGame hg;
    // A decoy with one block, against two in Fleet, so the count of 2 below shows that DataFolder
    // chose the file.
    hg.dir.Write("Data/BlockList.txt", "Block,Standard,0\r\n");
    hg.dir.Write("Fleet/BlockList.txt", "Block,Turret,1\r\nBlock,Hull,0\r\n");
    hg.dir.Write("Fleet/CannonList.txt", "Cannon,Turret,0,60,2,0,,1,1,1,1\r\n");
    util::CopyText(hg.g().run.DataFolder, "Fleet");
    zv::LoadBlockList(hg.g());
    zv::LoadCannonList(hg.g());
    // A reference, so the zero counts after ReleaseTables are seen through it too.
    const zv::Tables& t = hg.g().tables;
    ASSERT_EQ(t.blocks.BlockDefCount, 2);
    EXPECT_STREQ(t.blocks.Find(0)->Name, "Turret");
    EXPECT_EQ(zv::FindCannon(t.cannons, t.blocks.Find(0)->Name), 0);
    // Hull has a block row but no cannon row, so its lookup gives -1.
    EXPECT_EQ(zv::FindCannon(t.cannons, t.blocks.Find(1)->Name), -1);
    zv::ReleaseTables(hg.kit(), hg.g().tables);
    EXPECT_EQ(t.blocks.BlockDefCount, 0);
    EXPECT_EQ(t.cannons.CannonDefCount, 0);
}

TEST(StartupTables, TheCarriedShipHookIsUsedWhenInstalled) {
    zvtest::HeadlessGame hg;
    hg.dir.Write("Data/CannonList.txt", "Cannon,Wing,-5,60,1,0,Data\\Ship\\Wing.dat,1,1,1\r\n");
    int calls = 0;
    // The hook must be in place before LoadCannonList, which calls it while reading the row; calls
    // is captured by reference so the count gets out.
    hg.g().tables.readCarriedShip = [&](const zv::CarriedShipEntry& e) {
        ++calls;
        return std::string(e.Path) == "Data\\Ship\\Wing.dat";
    };
    zv::LoadCannonList(hg.g());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hg.g().tables.cannons.CarriedShipCount, 1);
}

}  // namespace
