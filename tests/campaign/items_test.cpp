// The item table: which rows count, their fields, the lookups and the owned counts.
#include "campaign/items.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless_game.h"
#include "kit/headless/headless_backend.h"
#include "support/png_header.h"
#include "util/cp932.h"

namespace {

using zvtest::Png;

TEST(ItemTable, OnlyItemRowsCountWithTheirFields) {
    zv::Items items;
    // Only a first field that is exactly "Item" makes a row count. The comment, "item", " Item",
    // "Items" and the row starting with two commas are dropped, which leaves four definitions. The
    // last argument is the kit that loads icons, and with nullptr the table is read without any.
    zv::ParseItemList("; items\r\n"
                      "Item,修理キット,Media\\Icon\\a.png,4,壊れた区画を|直す,12.5,repair,1\r\n"
                      "item,lower case,x.png,1,d,1,l,0\r\n"
                      " Item,leading blank,x.png,1,d,1,l,0\r\n"
                      "Items,longer tag,x.png,1,d,1,l,0\r\n"
                      ",Item,empty first field skipped,x.png,2\r\n"
                      ",,Item,a blank first field,x.png,2\r\n"
                      "Item,Gold,,2,,500,,\r\n"
                      "Item\r\n",
                      items, nullptr);
    ASSERT_EQ(items.defs.size(), 4u);
    const zv::ItemDef& a = items.defs[0];
    EXPECT_STREQ(a.itemName, "修理キット");
    EXPECT_EQ(a.kind, 4);
    EXPECT_STREQ(a.description, "壊れた区画を|直す");
    EXPECT_DOUBLE_EQ(a.value, 12.5);
    EXPECT_STREQ(a.label, "repair");
    EXPECT_EQ(a.noBox, 1);
    EXPECT_EQ(a.icon, -1);  // no kit: no icons
    // The tokenizer skips an empty first field, so ",Item" is an item row too; ",,Item" is not: the
    // ",," rule makes its first field a blank.
    EXPECT_STREQ(items.defs[1].itemName, "empty first field skipped");
    EXPECT_EQ(items.defs[1].kind, 2);
    // This row stops after its kind, so the description is missing altogether and stays "". That
    // differs from a field left empty between two commas, which reads as " " in the Gold row.
    EXPECT_STREQ(items.defs[1].description, "");
    // Empty fields keep their places: the ",," rule turns them into blanks.
    const zv::ItemDef& gold = items.defs[2];
    EXPECT_STREQ(gold.itemName, "Gold");
    EXPECT_EQ(gold.kind, 2);
    EXPECT_STREQ(gold.description, " ");
    EXPECT_DOUBLE_EQ(gold.value, 500.0);
    EXPECT_STREQ(gold.label, " ");
    // A row with nothing but its tag still takes an index. Dropping it would shift the index of
    // every item after it.
    EXPECT_STREQ(items.defs[3].itemName, "");
}

TEST(ItemTable, LongFieldsAreCutAndNumbersThatAreNoNumbersReadAsZero) {
    zv::Items items;
    const std::string name(100, 'n'), description(300, 'd');
    zv::ParseItemList("Item," + name + ",i.png,x," + description + ",inf,labellabellabellabellabellabellabel,z\r\n",
                      items, nullptr);
    ASSERT_EQ(items.defs.size(), 1u);
    // The lengths 63, 127 and 31 are one less than 64, 128 and 32, which leaves room for the end
    // of the string. The label has 35 characters and is cut like the others.
    EXPECT_EQ(std::string(items.defs[0].itemName), name.substr(0, 63));
    EXPECT_EQ(std::string(items.defs[0].description), description.substr(0, 127));
    EXPECT_EQ(std::string(items.defs[0].label).size(), 31u);
    EXPECT_EQ(items.defs[0].kind, 0);
    // The usual C conversion accepts "inf" as a number, so the reader has to turn it down itself
    // to get 0 here.
    EXPECT_EQ(items.defs[0].value, 0.0);
    EXPECT_EQ(items.defs[0].noBox, 0);
}

TEST(ItemTable, LookupsByExactNameAndTheFirstNamedItem) {
    zv::Items items;
    // The first row has no name but holds index 0. The empty name therefore finds it, while
    // FirstItem passes over it and gives 1.
    zv::ParseItemList("Item\r\nItem,Anchor,a,9\r\nItem,Anchor2,a,9\r\nItem,錨,a,9\r\n", items, nullptr);
    struct Case {
        std::string name;
        int index;
    } cases[] = {{"Anchor", 1}, {"Anchor2", 2}, {"錨", 3}, {"anchor", -1}, {"Anch", -1}, {"Anchor ", -1}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(zv::FindItem(items, c.name), c.index) << c.name;
    EXPECT_EQ(zv::FirstItem(items), 1);

    zv::Items none;
    EXPECT_EQ(zv::FirstItem(none), -1);
    EXPECT_EQ(zv::FindItem(none, "Anchor"), -1);

    // Only the first 30 items are looked at.
    std::string rows;
    // Thirty nameless rows fill the indices 0 to 29, so the only named item has index 30. FindItem
    // searches past that point and finds it, but FirstItem gives up with -1.
    for (int i = 0; i < 30; ++i) rows += "Item\r\n";
    rows += "Item,Late,a,1\r\n";
    zv::Items late;
    zv::ParseItemList(rows, late, nullptr);
    EXPECT_EQ(zv::FindItem(late, "Late"), 30);
    EXPECT_EQ(zv::FirstItem(late), -1);
}

TEST(ItemTable, WarehouseAndCarriedCounts) {
    zv::Items items;
    items.warehouse[0] = {"A", 2, 99};
    items.warehouse[7] = {"A", 2, 11};
    items.warehouse[8] = {"B", 3, 4};
    items.warehouse[29] = {"A", 2, 1};
    items.carried[0] = {"A", 2, 3};
    items.carried[4] = {"B", 3, 2};
    // Stacks of one item are added up across entries: 99 + 11 + 1 = 111. A total may therefore be
    // more than one entry can hold.
    EXPECT_EQ(zv::WarehouseCount(items, 2), 111);
    EXPECT_EQ(zv::WarehouseCount(items, 3), 4);
    EXPECT_EQ(zv::WarehouseCount(items, 5), 0);
    // A negative index names no item and gives -1, which callers can tell from the 0 of an item
    // that is simply not owned.
    EXPECT_EQ(zv::WarehouseCount(items, -1), -1);
    EXPECT_EQ(zv::CarriedCount(items, 2), 3);
    EXPECT_EQ(zv::CarriedCount(items, 3), 2);
    EXPECT_EQ(zv::CarriedCount(items, 0), 0);
    EXPECT_EQ(zv::CarriedCount(items, -7), -1);
}

TEST(ItemTable, LoadedFromTheModFolderOrFromDataWithIcons) {
    zvtest::HeadlessGame hg;
    zv::Game& g = hg.g();
    hg.dir.Write("Data/ItemList.txt", "Item,Plain,Media\\Icon\\a.png,2\r\n");
    hg.dir.Write("Media/Icon/a.png", Png(4, 4));
    EXPECT_EQ(zv::LoadItemList(g), 1);
    EXPECT_STREQ(g.items.defs[0].itemName, "Plain");
    EXPECT_NE(g.items.defs[0].icon, -1);

    // A table in the mod's folder replaces the one in Data and is not added to it, so the count
    // becomes 2 and not 3.
    hg.dir.Write("Mod/ItemList.txt", "Item,One,..\\a.png,1\r\nItem,Two,Media\\Icon\\none.png,1\r\n");
    util::CopyText(g.run.DataFolder, "Mod");
    EXPECT_EQ(zv::LoadItemList(g), 2);
    EXPECT_STREQ(g.items.defs[1].itemName, "Two");
    EXPECT_EQ(g.items.defs[0].icon, -1);  // an icon path outside the game folder is not loaded
    EXPECT_EQ(g.items.defs[1].icon, -1);

    util::CopyText(g.run.DataFolder, "Other");  // no table there: the one in "Data"
    EXPECT_EQ(zv::LoadItemList(g), 1);
    EXPECT_STREQ(g.items.defs[0].itemName, "Plain");

    std::filesystem::remove(hg.dir.Path() / "Data" / "ItemList.txt");
    // The previous table has to be cleared even when no file is found; otherwise Plain would still
    // be known here.
    EXPECT_EQ(zv::LoadItemList(g), 0);  // no table at all: no items
    EXPECT_TRUE(g.items.defs.empty());
    EXPECT_EQ(zv::FindItem(g.items, "Plain"), -1);
}

TEST(ItemTable, ReleasingFreesTheIcons) {
    zvtest::HeadlessGame hg;
    zv::Game& g = hg.g();
    hg.dir.Write("Media/Icon/a.png", Png(4, 4));
    auto& backend = static_cast<kit::HeadlessBackend&>(hg.kit().GetBackend());
    // The game may hold images of its own, so the test compares with this starting count and not
    // with zero.
    const int before = backend.LiveImages();
    zv::ParseItemList("Item,A,Media\\Icon\\a.png,1\r\nItem,B,Media\\Icon\\a.png,1\r\n", g.items, &hg.kit());
    // Both rows name the same file, yet each gets an image of its own. Each definition can then
    // release its icon without touching another's.
    EXPECT_EQ(backend.LiveImages(), before + 2);
    zv::ParseItemList("Item,C,Media\\Icon\\a.png,1\r\n", g.items, &hg.kit());  // replaces: the old icons go
    EXPECT_EQ(backend.LiveImages(), before + 1);
    zv::ReleaseItems(hg.kit(), g.items);
    EXPECT_EQ(backend.LiveImages(), before);
    EXPECT_TRUE(g.items.defs.empty());
}

}  // namespace
