// Command line, caption, start-up questions and the main loop on the headless kit.
#include "app/spine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game.h"
#include "ship/save_game.h"
#include "util/digest.h"
#include "headless_game.h"
#include "support/script.h"

namespace {

using zvtest::Taps;
using zvtest::U8;

using zvtest::HeadlessGame;

// The line is split at the first colon: what stands before it is the folder, the colon itself
// turns on editor mode and what follows is dropped. Only the empty line gives "Data" here. A lone
// ":" counts as named with an empty folder, and ApplyCommandLine is what turns that into "Data".
TEST(CommandLine, ParsesFolderAndEditorMode) {
    struct Case {
        const char* line;
        const char* folder;
        bool editor, named;
    };
    const Case cases[] = {
        {"", "Data", false, false},
        {"MyMod", "MyMod", false, true},
        {":", "", true, true},
        {"MyMod:", "MyMod", true, true},
        {"MyMod:extra", "MyMod", true, true},
        {"艦隊改", "艦隊改", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const zv::CommandLine cl = zv::ParseCommandLine(c.line);
        EXPECT_EQ(cl.dataFolder, c.folder);
        EXPECT_EQ(cl.editorMode, c.editor);
        EXPECT_EQ(cl.folderNamed, c.named);
    }
}

TEST(CommandLine, AcceptsOnlyFoldersThatHoldBothTables) {
    struct Case {
        const char* line;
        const char* folder;
        int editor;
        bool rejected;
    };
    // "full:" finds the folder Full but keeps the spelling that was typed. A folder lacking a
    // table falls back to Data, and this counts as rejected only outside editor mode, as the two
    // NoCannons rows show. A path that climbs out of the game folder or names a file is refused as
    // well.
    const Case cases[] = {
        {"", "Data", 0, false},
        {":", "Data", 1, false},
        {"Full", "Full", 0, false},
        {"full:", "full", 1, false},
        {"NoCannons", "Data", 0, true},
        {"NoCannons:", "Data", 1, false},
        {"Missing", "Data", 0, true},
        {"../Full", "Data", 0, true},
        {"Full/BlockList.txt", "Data", 0, true},
    };
    HeadlessGame h("", false);
    h.dir.Write("Full/BlockList.txt", "x");
    h.dir.Write("Full/CannonList.txt", "x");
    h.dir.Write("NoCannons/BlockList.txt", "x");
    // All rows share one game, so each call has to set all three fields afresh: the row after
    // "NoCannons" expects the rejected flag to be cleared again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zv::ApplyCommandLine(h.g(), c.line);
        EXPECT_STREQ(h.g().run.DataFolder, c.folder);
        EXPECT_EQ(h.g().run.EditorMode, c.editor);
        EXPECT_EQ(h.g().run.ModRejected, c.rejected);
    }
}

// The folder "Data" adds no Mod part, and EditMode comes before the mod's name when both apply.
TEST(Caption, NamesVersionModeAndMod) {
    const std::string base = reinterpret_cast<const char*>(u8"ゼルヴァ改　広域通信版　～ぜるゔぁ かい～ Ver2015041803");
    EXPECT_EQ(zv::MakeCaption("Data", false), base);
    EXPECT_EQ(zv::MakeCaption("Mod1", false), base + " Mod:Mod1");
    EXPECT_EQ(zv::MakeCaption("Data", true), base + " EditMode");
    EXPECT_EQ(zv::MakeCaption("Mod1", true), base + " EditMode Mod:Mod1");
}

TEST(StartWindow, ScriptedStartIsWindowedWithFontsAndFunds) {
    HeadlessGame h("", false);
    ASSERT_EQ(zv::StartWindow(h.g()), 0);
    EXPECT_EQ(h.g().run.WindowedMode, 1);
    EXPECT_NE(h.g().fonts.MainFont, kit::kInvalid);
    EXPECT_NE(h.g().fonts.SmallFont, kit::kInvalid);
    EXPECT_EQ(h.g().run.Funds, 10000);
    EXPECT_TRUE(h.dir.Exists("SS"));
    EXPECT_STREQ(h.g().run.BlockListDigest, "00000000000000000000000000000000");
}

TEST(StartWindow, EditorModeGetsItsMoneyAndLevel) {
    HeadlessGame h("", false);
    // Has to be set before StartWindow, which picks the starting money by it: 100000 here against
    // 10000 in normal play.
    h.g().run.EditorMode = 1;
    ASSERT_EQ(zv::StartWindow(h.g()), 0);
    EXPECT_EQ(h.g().run.Funds, 100000);
    EXPECT_EQ(h.g().run.SeaLevel, 9999);
}

// The two tables every game folder has; without them the start-up says so (tested on its own).
void WriteTables(const zvtest::TempDir& dir, const std::string& folder = "Data") {
    // The save test below marks a block by the name Hull, so this row and that mark have to change
    // together.
    dir.Write(folder + "/BlockList.txt", "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n");
    dir.Write(folder + "/CannonList.txt", "Cannon,Gun,0,60,3,5,s.mqo,10,5,1,20,f.wav,h.wav,0,0,0\r\n");
}

// Main is not meant to return: it ends through an exit call that reaches the test as ExitCalled,
// and the game can still be inspected afterwards. The key presses come well after the close at
// frame 200 so that the quit question is already open.
TEST(Main, RunsUntilThePlayerQuitsAndSavesNothingItDoesNotHave) {
    // Logo, then the main loop; the window is closed and the quit question answered Yes.
    HeadlessGame h("200 quit\n" + Taps(260, 262, 5, "LEFT") + Taps(270, 272, 5, "RETURN"), false);
    WriteTables(h.dir);
    h.dir.Write("Data/keep", "");
    try {
        zv::Main(h.g(), "");
        // FAIL leaves the test at once, so the checks below do not run on a game that never quit.
        FAIL() << "Main returned without quitting";
    } catch (const zvtest::ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(h.g().run.KitEnded, 1);
    EXPECT_STREQ(h.g().run.MissionName, "TestMisson");
    EXPECT_FALSE(h.dir.Exists("Data/SaveGame.dat"));
}

TEST(Main, LoadsTheSaveAtStartAndWritesItBackAtQuit) {
    HeadlessGame h("200 quit\n" + Taps(260, 262, 5, "LEFT") + Taps(270, 272, 5, "RETURN"), false);
    WriteTables(h.dir);
    zv::SaveState saved;
    // Differs from the 10000 that StartWindow hands out, so the check also shows that loading
    // comes after the starting money is set.
    saved.Funds = 4321;
    saved.SeaLevel = 6;
    zv::SaveBlockMark hull;
    std::strcpy(hull.Name, "Hull");
    hull.Unlocked = 1;
    saved.blocks = {hull};
    h.dir.Write("Data/SaveGame.dat", zv::FormatSave(saved, false, zv::VersionNumber));
    EXPECT_THROW(zv::Main(h.g(), ""), zvtest::ExitCalled);
    EXPECT_EQ(h.g().run.Funds, 4321);
    EXPECT_EQ(h.g().run.SeaLevel, 6);
    // Written again at quit, with its digest in the settings.
    const std::string bytes = h.dir.Read("Data/SaveGame.dat");
    zv::SaveState back;
    // The mark is given only its name; the Unlocked of 1 checked below has to come out of the
    // file, matched by that name.
    back.blocks = {zv::SaveBlockMark{}};
    std::strcpy(back.blocks[0].Name, "Hull");
    ASSERT_EQ(zv::ParseSave(bytes, false, back), zv::SaveOk);
    EXPECT_EQ(back.Funds, 4321);
    EXPECT_EQ(back.blocks[0].Unlocked, 1);
    // The digest is taken over the exact bytes found on disk, so the settings have to be written
    // with the digest of the final save.
    EXPECT_NE(h.dir.Read("Data/Data.txt").find("GSum:" + util::Md5Hex(bytes.data(), bytes.size()) + "\r\n"),
              std::string::npos);
}

// Here the marker file Data/update1 raises the question. A frame count of at least 370 shows that
// the game ran on to the scripted quit instead of stopping at the answer.
TEST(Main, DecliningTheUpdateGoesOnWithoutTouchingTheMarker) {
    // X answers No to the update question; the next X presses skip the logo.
    HeadlessGame h(Taps(40, 120, 10, "X") + "300 quit\n" + Taps(360, 362, 5, "LEFT") + Taps(370, 372, 5, "RETURN"),
                   false);
    WriteTables(h.dir);
    h.dir.Write("Data/update1", "");
    EXPECT_THROW(zv::Main(h.g(), ""), zvtest::ExitCalled);
    EXPECT_TRUE(h.dir.Exists("Data/update1"));
    EXPECT_GE(h.kit().FrameCount(), 370u);
}

TEST(Main, AcceptingTheUpdateWithoutTheSupportProgramSaysSoAndQuits) {
    HeadlessGame h(Taps(40, 400, 10, "RETURN"), false);
    WriteTables(h.dir);
    // An empty file is enough to raise the question. The script contains no window close, so the
    // exit has to come from Main itself after the notice.
    h.dir.Write("zelvanek_patchA.zip", "");
    EXPECT_THROW(zv::Main(h.g(), ""), zvtest::ExitCalled);
    EXPECT_EQ(h.g().run.KitEnded, 1);
    // The update question and the missing-program notice were both answered.
    EXPECT_GE(h.kit().FrameCount(), 70u);
}

TEST(Main, RejectedModIsToldAndTheDefaultFolderUsed) {
    HeadlessGame h(Taps(40, 100, 10, "RETURN") + "300 quit\n" + Taps(360, 362, 5, "LEFT") +
                       Taps(370, 372, 5, "RETURN"),
                   false);
    WriteTables(h.dir);
    // Half holds one of the two tables, which is not enough to be accepted. Data has both, so no
    // missing-table notice gets in the way.
    h.dir.Write("Half/BlockList.txt", "x");
    EXPECT_THROW(zv::Main(h.g(), "Half"), zvtest::ExitCalled);
    EXPECT_STREQ(h.g().run.DataFolder, "Data");
    EXPECT_TRUE(h.g().run.ModRejected);
}

TEST(Main, NoticeCopiesAlreadyShownAreRemoved) {
    // The first run's starting-ship choice says what it is first (Enter), then finds no ship list.
    HeadlessGame h(Taps(40, 180, 10, "RETURN") + "200 quit\n" + Taps(260, 262, 5, "LEFT") + Taps(270, 272, 5, "RETURN"),
                   false);
    WriteTables(h.dir);
    // The copy ending in 1 marks a notice as already shown, so the one delivered again is deleted
    // and the shown copy stays. The third file has no such copy and must be left alone.
    h.dir.Write(U8(u8"Data/ADV/装備説明.txt"), "new");
    h.dir.Write(U8(u8"Data/ADV/装備説明1.txt"), "old");
    h.dir.Write(U8(u8"Data/ADV/系統説明.txt"), "only");
    EXPECT_THROW(zv::Main(h.g(), ""), zvtest::ExitCalled);
    EXPECT_FALSE(h.dir.Exists(U8(u8"Data/ADV/装備説明.txt")));
    EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/装備説明1.txt")));
    EXPECT_TRUE(h.dir.Exists(U8(u8"Data/ADV/系統説明.txt")));
}

// The loop calls the harbor screen again and again until the state is Quit. The third call sets
// it, and the count of exactly 3 shows that no further screen runs after that.
TEST(MainLoop, LeavesWhenAScreenSetsQuit) {
    HeadlessGame h;
    int harborRuns = 0;
    h.g().screens.harbor = [&](zv::Game& g) {
        ++harborRuns;
        g.kit.Flip();
        if (harborRuns == 3) g.run.GameState = zv::Quit;
    };
    zv::RunMainLoop(h.g());
    EXPECT_EQ(harborRuns, 3);
}

TEST(MainLoop, RunsTheBattleOnSortie) {
    HeadlessGame h;
    int battles = 0;
    h.g().screens.harbor = [](zv::Game& g) { g.run.GameState = zv::Sortie; };
    // The first battle sets HarborEntry, which leads back to the harbor and from there to a second
    // sortie; the second battle sets Quit. A loop that skipped the way back would not reach 2.
    h.g().screens.battle = [&](zv::Game& g) { g.run.GameState = ++battles == 2 ? zv::Quit : zv::HarborEntry; };
    zv::RunMainLoop(h.g());
    EXPECT_EQ(battles, 2);
}

// A game folder whose tables are unreadable or hold no rows cannot build a ship: the player is told
// which file, and the game goes on to its title.
TEST(Main, TablesWithNoRowsAreTold) {
    struct Case {
        const char* blocks;   // nullptr: no file at all
        const char* cannons;
        bool blocksTold, cannonsTold;
    };
    const char* const blocks = "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n";
    const char* const cannons = "Cannon,Gun,0,60,3,5,s.mqo,10,5,1,20,f.wav,h.wav,0,0,0\r\n";
    // A missing file, a file with only a comment and a file that is no table at all count alike as
    // having no rows. The last row has both tables in order and expects neither notice.
    const Case cases[] = {
        {nullptr, nullptr, true, true},
        {"# nothing but a comment\r\n", cannons, true, false},
        {blocks, "\x89\x50\x4e\x47 not a table", false, true},
        {blocks, cannons, false, false},
    };
    for (const Case& c : cases) {
        HeadlessGame h(Taps(40, 200, 10, "RETURN") + "300 quit\n" + Taps(360, 362, 5, "LEFT") + Taps(370, 372, 5, "RETURN"),
                       false);
        if (c.blocks) h.dir.Write("Data/BlockList.txt", c.blocks);
        if (c.cannons) h.dir.Write("Data/CannonList.txt", c.cannons);
        const std::string log = (h.dir.Path() / "shown.txt").string();
        // Makes the game log its messages to a file in the temporary folder. It has to be set
        // before Main runs and is removed right after, so that other tests do not inherit it.
        setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
        EXPECT_THROW(zv::Main(h.g(), ""), zvtest::ExitCalled);
        unsetenv("ZV_MESSAGE_LOG");
        std::ifstream in(log);
        // If nothing was logged the file may not exist; the text is then empty and both searches
        // find nothing, which is what a row expecting no notice needs.
        std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(shown.find(U8(u8"Data\\BlockList.txtを読み込めません")) != std::string::npos, c.blocksTold) << shown;
        EXPECT_EQ(shown.find(U8(u8"Data\\CannonList.txtを読み込めません")) != std::string::npos, c.cannonsTold) << shown;
    }
}

}  // namespace
