// A new game: the old campaign goes, on disk and in memory; the player's ship files stay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/game.h"
#include "app/headless_game.h"
#include "campaign/new_game.h"
#include "data/block_table.h"

namespace {

// Since C++20 a u8 literal is an array of char8_t and no longer converts to std::string. The cast
// takes over the same UTF-8 bytes without changing them.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(NewGame, TheOldCampaignGoesAndTheShipsStay) {
    zvtest::HeadlessGame h("", false);
    zv::Game& g = h.g();
    // With a data folder of its own set, the saves and the quest file have to go from Mod as well
    // as from Data, and the table below lists both.
    std::strcpy(g.run.DataFolder, "Mod");
    const struct {
        std::string file;
        bool staysAfter;
    } files[] = {
        {"Data/SaveGame.dat", false},
        {"Data/SaveGame.dat.new", false},          // a save stopped half way
        {"Data/SaveGame.dat.damaged", true},       // moved aside once: the player's to keep
        {"Data/qustsav.dat", false},
        {"Mod/SaveGame.dat", false},
        {"Mod/SaveGame.dat.new", false},
        {"Mod/qustsav.dat", false},
        {"Data/Ship/MyShip.dat", true},
        {"Data/ShipData0.dat", true},
        {U8(u8"Data/ADV/系統説明1.txt"), false},   // shown: playable again under its own name
        {U8(u8"Data/ADV/装備説明1.txt"), false},
        {U8(u8"Data/ADV/変形説明1.txt"), false},
    };
    for (const auto& f : files) h.dir.Write(f.file, "x");
    // The three sea files cover the three cases of the clear flag: 3 goes back to 0, -1 stays as
    // it is, and a file without the line gets one with 0 at its end.
    h.dir.Write("Data/Sea/a.txt", "zvSea\r\n@ClerFlag,3\r\n");
    h.dir.Write("Data/Sea/Net/b.txt", "zvSea\r\n@ClerFlag,-1\r\n");
    h.dir.Write("Data/Sea/c.txt", "zvSea\r\n@Title,T\r\n");
    h.dir.Write("Mod/BlockList.txt", "Block,A,0,m,10,1,5,0,0,4\r\nBlock,B,0,m,10,1,5,0,0,0\r\n");
    // Block A ends in 4 and block B in 0. That last field is the unlock level the table holds
    // after loading, so the 0 set by hand below can be told from the 4 expected after the reset.
    zv::ParseBlockList(h.dir.Read("Mod/BlockList.txt"), g.tables.blocks, nullptr);
    g.tables.blocks.defs[0].Unlocked = 1;
    g.tables.blocks.defs[0].UnlockLevel = 0;  // unlocked by a script in the old game
    g.tables.blocks.defs[1].Unlocked = 1;

    // Each value set from here on differs from what a new game starts with, so a field the reset
    // skips shows up below.
    g.run.Funds = 12000;
    g.run.SeaLevel = 7;
    g.campaign.PendingLevel = 8;
    g.campaign.ScriptFlags[3][2] = 5;
    g.campaign.UseBless = 1;
    g.campaign.SlotCredit[4] = 900;
    g.items.warehouse[0] = zv::ItemStack{"x", 0, 9};
    g.items.carried[2] = zv::ItemStack{"x", 0, 1};
    g.quests.list.resize(2);

    zv::StartNewGame(g);

    for (const auto& f : files) EXPECT_EQ(h.dir.Exists(f.file), f.staysAfter) << f.file;
    // The scenes written as 系統説明1.txt and so on must come back without the 1. The table has
    // checked that the numbered names are gone, so together this is a rename and not a copy.
    EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/系統説明.txt")));
    EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/装備説明.txt")));
    EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/変形説明.txt")));
    EXPECT_EQ(h.dir.Read("Data/Sea/a.txt"), "zvSea\r\n@ClerFlag,0\r\n");
    EXPECT_EQ(h.dir.Read("Data/Sea/Net/b.txt"), "zvSea\r\n@ClerFlag,-1\r\n");
    EXPECT_EQ(h.dir.Read("Data/Sea/c.txt"), "zvSea\r\n@Title,T\r\n@ClerFlag,0\r\n");

    EXPECT_EQ(g.run.Funds, 0);
    EXPECT_EQ(g.run.SeaLevel, 0);
    EXPECT_EQ(g.campaign.PendingLevel, 0);
    EXPECT_EQ(g.campaign.ScriptFlags[3][2], 0);
    EXPECT_EQ(g.campaign.UseBless, 0);
    EXPECT_EQ(g.campaign.SlotCredit[4], 0);
    // An empty warehouse slot is marked by the index -1, because 0 is a valid item index, as the
    // stack put there above shows.
    EXPECT_EQ(g.items.warehouse[0].itemIndex, -1);
    EXPECT_EQ(g.items.carried[2].count, 0);
    EXPECT_TRUE(g.quests.list.empty());
    EXPECT_EQ(g.tables.blocks.defs[0].Unlocked, 0);
    // The level returns to the 4 of the block list, not to 0: clearing it would lose the condition
    // for unlocking the block again.
    EXPECT_EQ(g.tables.blocks.defs[0].UnlockLevel, 4);
    EXPECT_EQ(g.tables.blocks.defs[1].Unlocked, 0);
}

TEST(NewGame, NothingToDeleteIsNoFault) {
    zvtest::HeadlessGame h("", false);
    zv::StartNewGame(h.g());
    // With no old campaign on disk, the call must pass over the absent files and must not create a
    // save or a scene in their place.
    EXPECT_FALSE(h.dir.Exists("Data/SaveGame.dat"));
    EXPECT_FALSE(h.dir.Exists(U8(u8"Data/ADV/系統説明.txt")));
}

}  // namespace
