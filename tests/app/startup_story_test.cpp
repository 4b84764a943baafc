// Start-up's story steps: the first run's tutorial script, the notices shown once, notices delivered
// again after they were shown, and the start-up scripts in their order.
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "app/headless_game.h"
#include "app/spine.h"

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Each script adds its own amount, so the sum says which ran.
void WriteScripts(zvtest::TempDir& dir) {
    dir.Write(U8(u8"Data/SCR/教本S.txt"), "@Add_Money,1\r\n");
    dir.Write("Data/SCR/path.txt", "@Add_Money,10\r\n");
    dir.Write("Data/SCR/auto.txt", "@Add_Money,100\r\n");
}

TEST(StartupStory, TheFirstRunRunsTheTutorialScriptThenTheStartupScripts) {
    zvtest::HeadlessGame h("", false);
    WriteScripts(h.dir);
    h.g().run.Funds = 0;
    zv::RunStartupStory(h.g());
    // The tutorial script's 1 is gone: the starting-ship choice after it sets the money to 10000
    // (with no ship list it ends there); the start-up scripts run after the choice.
    EXPECT_EQ(h.g().run.Funds, 10000 + 10 + 100);
}

TEST(StartupStory, WithASaveTheNoticesPlayOnceAndTheTutorialDoesNot) {
    const struct {
        const char* what;
        int seaLevel;          // the block list's one block unlocks at level 2
        bool systemsShown;     // the systems notice needs a block the player can build
    } cases[] = {
        {"no block available yet", 1, false},
        {"a block available", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::HeadlessGame h("", false);
        WriteScripts(h.dir);
        h.dir.Write("Data/SaveGame.dat", "x");
        h.dir.Write(U8(u8"Data/ADV/系統説明.txt"), "@TXT,a\r\n");
        h.dir.Write(U8(u8"Data/ADV/装備説明.txt"), "@TXT,b\r\n");
        zv::Game& g = h.g();
        g.tables.blocks.defs.resize(2);
        g.tables.blocks.BlockDefCount = 1;
        g.tables.blocks.defs[0].UnlockLevel = 2;
        g.run.SeaLevel = c.seaLevel;
        g.run.Funds = 0;
        zv::RunStartupStory(g);
        EXPECT_EQ(g.run.Funds, 110);  // no tutorial script
        EXPECT_EQ(h.dir.Exists(U8(u8"Data/ADV/系統説明1.txt")), c.systemsShown);
        EXPECT_EQ(h.dir.Exists(U8(u8"Data/ADV/系統説明.txt")), !c.systemsShown);
        EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/装備説明1.txt")));
        EXPECT_FALSE(h.dir.Exists(U8(u8"Data/ADV/装備説明.txt")));
    }
}

TEST(StartupStory, ANoticeDeliveredAgainAfterItWasShownGoesUnplayed) {
    zvtest::HeadlessGame h("", false);
    zv::Game& g = h.g();
    g.run.EditorMode = 1;  // plays nothing, but still tidies and runs the start-up scripts
    WriteScripts(h.dir);
    h.dir.Write(U8(u8"Data/ADV/装備説明.txt"), "new");
    h.dir.Write(U8(u8"Data/ADV/装備説明1.txt"), "shown");
    h.dir.Write(U8(u8"Data/ADV/系統説明.txt"), "never shown");
    g.run.Funds = 0;
    zv::RunStartupStory(g);
    EXPECT_FALSE(h.dir.Exists(U8(u8"Data/ADV/装備説明.txt")));
    EXPECT_EQ(h.dir.Read(U8(u8"Data/ADV/装備説明1.txt")), "shown");
    EXPECT_EQ(h.dir.Read(U8(u8"Data/ADV/系統説明.txt")), "never shown");
    EXPECT_EQ(g.run.Funds, 110);
}

}  // namespace
