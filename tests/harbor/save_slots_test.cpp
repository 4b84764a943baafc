// The save slot screen: what each slot shows, the page walk, loading with its refusals and the
// money of the refund credits, saving with the overwrite question and the first save's credit, and
// a failed write that leaves the slot file as it was.
#include "harbor/save_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "campaign/item_screens.h"
#include "harbor_fixture.h"
#include "support/script.h"

namespace {

using zvtest::HarborGame;
using zvtest::Click;
using zvtest::Tap;
using zvtest::U8;


// ---- what a slot shows ----

TEST(SaveSlots, SlotFilesAreNumberedFromZero) {
    // Slots count from 0 to 26, three on each of the nine pages. The game's paths use backslashes,
    // while the fixture's SlotDisk names the same file with slashes.
    EXPECT_EQ(zv::SlotFilePath(0), "Data\\Ship\\ShipData0.dat");
    EXPECT_EQ(zv::SlotFilePath(26), "Data\\Ship\\ShipData26.dat");
}

// Slot 0 carries the tag of the standard folder and slot 1 none, and both show なし. Slots 3 and 4
// exist but cannot be read as ships, so they keep their save time, while slot 5 has no file and
// therefore an empty time line.
TEST(SaveSlots, EntriesShowTheNameTheModTagAndTheLocalSaveTime) {
    HarborGame h;
    h.WriteSlot(0, "大和", "Data");
    // A file whose lines after the note are all empty names no data folder.
    std::string untagged = h.SlotBytes("Kongo", "");
    // This takes out only the 0 before the empty tag line and keeps both line breaks. If the
    // written file no longer ended its data this way, rfind would find nothing and replace would
    // throw instead of testing the wrong bytes.
    untagged.replace(untagged.rfind("0\r\n\r\n"), 5, "\r\n\r\n");
    h.hg.dir.Write(HarborGame::SlotDisk(1), untagged);
    h.WriteSlot(2, "Fuso", "MyMod");
    h.hg.dir.Write(HarborGame::SlotDisk(3), h.SlotBytes("Broken", "Data").substr(0, 3000));  // cut inside the grid
    h.hg.dir.Write(HarborGame::SlotDisk(4), "just some notes\r\n");
    // The times are set after all the files are written, because writing a file renews its time.
    for (int k = 0; k <= 4; ++k) h.SetWriteTime(k, 1429326245);  // 2015-04-18 03:04:05 UTC

    const char* oldTz = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer hold after setenv changes
    // the variable.
    const std::string keptTz = oldTz ? oldTz : "";
    // POSIX counts the offset westward, so JST-9 means nine hours ahead of UTC: 03:04 UTC becomes
    // 12:04 local time. Fixing the zone makes the expected text the same on every machine.
    setenv("TZ", "JST-9", 1);
    tzset();
    struct Case {
        int slot;
        std::string name, time;
    } const cases[] = {
        {0, "艦名：大和  Mod:なし", "保存日時：2015/4/18 12:04"},
        {1, "艦名：Kongo  Mod:なし", "保存日時：2015/4/18 12:04"},
        {2, "艦名：Fuso  Mod:MyMod", "保存日時：2015/4/18 12:04"},
        {3, "艦名：（読み込めない艦です）", "保存日時：2015/4/18 12:04"},
        {4, "艦名：（読み込めない艦です）", "保存日時：2015/4/18 12:04"},
        {5, "保存されている艦はありません。", ""},
    };
    for (const Case& c : cases) {
        const zv::SlotEntry e = zv::ReadSlotEntry(h.g(), c.slot);
        EXPECT_EQ(zv::SlotNameLine(e), c.name) << c.slot;
        EXPECT_EQ(zv::SlotTimeLine(e), c.time) << c.slot;
    }
    // An unset TZ is not the same as an empty one, so the variable is removed again if it was not
    // there before. The second tzset makes the library take up the restored zone for the tests
    // that follow.
    if (oldTz) setenv("TZ", keptTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// ---- the screen ----

TEST(SaveSlots, PagesWalkFromOneToNineAndNoFurther) {
    // Eight steps right reach page 9; a ninth and a click where "次へ" stands elsewhere change nothing.
    std::string script = zvtest::Taps(5, 26, 3, "RIGHT") + Tap(30, "RIGHT") + Click(34, zv::LayoutSlotScreen(0).next) +
                         Tap(45, "ESCAPE");
    HarborGame h(script);
    h.PlayerShip("Mine");
    h.WriteSlot(0, "First");
    h.WriteSlot(24, "S24");
    h.WriteSlot(26, "S26");
    EXPECT_EQ(zv::SaveSlotScreen(h.g(), 1), 1) << "left without loading";

    // What was drawn on each page, by the page label drawn first in each frame.
    std::map<std::string, std::set<std::string>> byPage;
    // The label seen last tells which page the following strings belong to. The sets gather the
    // strings of all frames in which a page was drawn.
    std::string page;
    for (const std::string& s : h.Drawn()) {
        // A label such as "1/9" has three bytes. The length limit keeps save times, which contain
        // slashes as well, from being taken for labels.
        if (s.size() <= 4 && s.find('/') != std::string::npos) page = s;
        else if (!page.empty()) byPage[page].insert(s);  // the heading comes before the first label
    }
    ASSERT_EQ(byPage.size(), 9u);
    EXPECT_EQ(page, "9/9") << "the walk ends on the last page";
    const std::set<std::string>& first = byPage["1/9"];
    const std::set<std::string>& last = byPage["9/9"];
    EXPECT_TRUE(first.count(U8(u8"艦名：First  Mod:なし")));
    EXPECT_TRUE(first.count(U8(u8"次へ")));
    EXPECT_FALSE(first.count(U8(u8"前へ")));
    // Page 9 starts at slot (9 - 1) * 3 = 24. Slot 25 was left without a file, so the page shows
    // two ships around an empty slot.
    EXPECT_TRUE(last.count(U8(u8"艦名：S24  Mod:なし")));
    EXPECT_TRUE(last.count(U8(u8"保存されている艦はありません。"))) << "slot 25";
    EXPECT_TRUE(last.count(U8(u8"艦名：S26  Mod:なし")));
    EXPECT_FALSE(last.count(U8(u8"艦名：First  Mod:なし")));
    EXPECT_FALSE(last.count(U8(u8"次へ")));
    EXPECT_TRUE(last.count(U8(u8"前へ")));
    EXPECT_TRUE(byPage["5/9"].count(U8(u8"次へ")) && byPage["5/9"].count(U8(u8"前へ")));
    EXPECT_TRUE(last.count(U8(u8"戻る")));
}

// Mode 1 opens the screen for loading. It returns 0 after a load and 1 when the player leaves
// without one; in that case the ship must still be "Mine".
TEST(SaveSlots, TheScreenLoadsTheChosenSlotAndLeavesWithoutOne) {
    const zv::SlotLayout l = zv::LayoutSlotScreen(0);
    struct Case {
        const char* name;
        std::string script;
        int result;
        int loadedSlot;  // -1 none
    } const cases[] = {
        {"down then enter", Tap(5, "DOWN") + Tap(8, "RETURN") + Tap(40, "ESCAPE"), 0, 1},
        {"z on the first", Tap(5, "Z") + Tap(40, "ESCAPE"), 0, 0},
        {"a click", Click(5, l.entry[2]), 0, 2},
        {"up goes round to the back button", Tap(5, "UP") + Tap(8, "RETURN") + Tap(40, "ESCAPE"), 1, -1},
        {"x", Tap(5, "X") + Tap(40, "ESCAPE"), 1, -1},
        {"the back button", Click(5, l.back) + Tap(40, "ESCAPE"), 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarborGame h(c.script);
        h.PlayerShip("Mine");
        for (int k = 0; k < 3; ++k) h.WriteSlot(k, ("Slot" + std::to_string(k)).c_str());
        EXPECT_EQ(zv::SaveSlotScreen(h.g(), 1), c.result);
        // The Escape at frame 40 in most scripts only ends a screen that stayed open too long.
        // Staying under 30 frames shows that the earlier key or click closed it.
        EXPECT_LT(h.hg.kit().FrameCount(), 30u) << "closed at once";
        const std::string expected = c.loadedSlot < 0 ? "Mine" : "Slot" + std::to_string(c.loadedSlot);
        EXPECT_EQ(std::string(h.g().ships[0].name), expected);
    }
}

// ---- loading ----

struct LoadCase {
    const char* name;
    int currentSlot;
    int loaded;
    int funds;        // after the load, from 1000
    int currentAfter;
};

// Going from slot 2 to slot 5 takes back the old slot's credit and applies the new one: 1000 +
// (-30) - (-120) = 1090. Reloading the same slot, or loading with no slot in use, leaves the money
// at 1000.
TEST(SaveSlots, LoadingMovesTheCreditDifferenceOnlyBetweenTwoSlots) {
    const LoadCase cases[] = {
        {"the slot in use", 2, 2, 1000, 2},
        {"another slot", 2, 5, 1000 + (-30) - (-120), 5},
        {"no slot in use yet", -1, 5, 1000, 5},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        HarborGame h;
        h.PlayerShip("Mine");
        h.WriteSlot(2, "Two");
        h.WriteSlot(5, "Five");
        zv::Game& g = h.g();
        g.run.Funds = 1000;
        g.run.ShipUnsaved = 4;
        g.campaign.CurrentSlot = c.currentSlot;
        g.campaign.SlotCredit[2] = -120;
        g.campaign.SlotCredit[5] = -30;
        // Two finished steps stand for edits of the old design. Undoing them after the load would
        // apply them to a ship they were not made on, so the count has to fall to 0.
        g.harbor.editor.history.steps.resize(2);
        g.harbor.editor.history.done = 2;

        ASSERT_EQ(zv::LoadFromSlot(g, c.loaded), 0);
        EXPECT_EQ(g.run.Funds, c.funds);
        EXPECT_EQ(g.campaign.CurrentSlot, c.currentAfter);
        EXPECT_EQ(g.run.ShipUnsaved, 0);
        EXPECT_EQ(std::string(g.campaign.ShipPath), zv::SlotFilePath(c.loaded));
        EXPECT_EQ(std::string(g.ships[0].name), c.loaded == 2 ? "Two" : "Five");
        // The slot file fills layer 1 and the fixture's own ship layer 0. One cell from each layer
        // therefore shows both that the new design came in and that the old one was cleared.
        EXPECT_EQ(g.ships[0].cells[1][0][0].blockType, zvtest::kEngine);
        EXPECT_EQ(g.ships[0].cells[0][0][0].blockType, -1) << "the old design is gone";
        EXPECT_EQ(g.ships.working->cells[1][0][1].blockType, zvtest::kEngine) << "the editor builds on the loaded design";
        EXPECT_EQ(g.harbor.editor.history.done, 0) << "nothing of the old design can be undone into this one";
        EXPECT_TRUE(h.hg.dir.Exists("Data/SaveGame.dat")) << "the progress was saved";
        EXPECT_TRUE(h.messages.empty());
    }
}

// An empty slot gives 1 without a message, an unreadable file -1 with one. In either case nothing
// may change: design, funds, slot in use, unsaved count, and no progress save is written.
TEST(SaveSlots, AFailedOrRefusedLoadKeepsTheDesignAndTheMoney) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        int result;
        std::vector<std::string> messages;
    };
    HarborGame maker;
    // Sixteen blocks are written and half of the bytes kept, so the file starts like a real ship
    // and breaks off early.
    const std::string whole = maker.SlotBytes("Cut", "Data", 16);
    const Case cases[] = {
        {"an empty slot", "", 1, {}},
        {"a grid cut short", whole.substr(0, whole.size() / 2), -1, {"艦の読込に失敗しました"}},
        {"not a ship file", "zvSea,1,0\r\n", -1, {"艦の読込に失敗しました"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarborGame h;
        h.PlayerShip("Mine");
        if (!c.bytes.empty()) h.hg.dir.Write(HarborGame::SlotDisk(7), c.bytes);
        zv::Game& g = h.g();
        g.run.Funds = 500;
        g.run.ShipUnsaved = 3;
        g.campaign.CurrentSlot = 1;
        // With a credit on the slot, a load that moved money before it had read the file would
        // show up in Funds.
        g.campaign.SlotCredit[7] = -80;
        EXPECT_EQ(zv::LoadFromSlot(g, 7), c.result);
        EXPECT_EQ(h.messages, c.messages);
        EXPECT_EQ(std::string(g.ships[0].name), "Mine");
        EXPECT_EQ(g.ships[0].cells[0][0][2].blockType, zvtest::kGun) << "the design in the ship is kept";
        EXPECT_EQ(g.run.Funds, 500);
        EXPECT_EQ(g.campaign.CurrentSlot, 1);
        EXPECT_EQ(g.run.ShipUnsaved, 3);
        EXPECT_FALSE(h.hg.dir.Exists("Data/SaveGame.dat"));
    }
}

// The notice informs and asks nothing: the load goes on and returns 0 with the new ship in place.
TEST(SaveSlots, AShipFromAnotherDataFolderLoadsWithANotice) {
    HarborGame h;
    h.PlayerShip("Mine");
    h.WriteSlot(3, "Fuso", "MyMod");
    ASSERT_EQ(zv::LoadFromSlot(h.g(), 3), 0);
    EXPECT_EQ(h.messages, std::vector<std::string>{"[MyMod]で|造船されています。|性能や一部ブロック等が異なります。"});
    EXPECT_EQ(std::string(h.g().ships[0].name), "Fuso");
}

TEST(SaveSlots, EditorModeWritesNoSaveGameAndAModFolderBothSaves) {
    struct Case {
        const char* name;
        int editor;
        const char* folder;
        bool main, mod;
    } const cases[] = {
        {"editor", 1, "Data", false, false},
        {"plain", 0, "Data", true, false},
        {"mod", 0, "MyMod", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round saves and the second loads, since both write the progress afterwards and
        // must follow the same rule about where.
        for (int load = 0; load < 2; ++load) {
            HarborGame h;
            // Writing any file creates the folder, so that the mod's own save has a place to go.
            h.hg.dir.Write("MyMod/keep", "");
            h.PlayerShip("Mine");
            h.WriteSlot(0, "Zero", c.folder);
            h.g().run.EditorMode = c.editor;
            util::CopyText(h.g().run.DataFolder, c.folder);
            // Slot 0 is already filled, so the saving round needs a Yes to overwrite it. The
            // loading round does not use the answer.
            h.answers = {zv::AnswerYes};
            ASSERT_EQ(load ? zv::LoadFromSlot(h.g(), 0) : zv::SaveToSlot(h.g(), 0), 0);
            EXPECT_EQ(h.hg.dir.Exists("Data/SaveGame.dat"), c.main) << load;
            EXPECT_EQ(h.hg.dir.Exists("MyMod/SaveGame.dat"), c.mod) << load;
        }
    }
}

// ---- saving ----

TEST(SaveSlots, TheFirstSaveHandsTheNoSlotCreditToTheSlot) {
    struct Case {
        const char* name;
        int currentSlot;
        int creditAfter[2];  // slots 4 and 6
        int noSlotAfter;
    } const cases[] = {
        {"no slot yet", -1, {-75, -10}, 0},
        {"a slot in use", 6, {0, -10}, -75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HarborGame h;
        h.PlayerShip("Mine");
        zv::Game& g = h.g();
        g.campaign.CurrentSlot = c.currentSlot;
        g.campaign.NoSlotCredit = -75;
        g.campaign.SlotCredit[6] = -10;
        g.run.ShipUnsaved = 2;
        ASSERT_EQ(zv::SaveToSlot(g, 4), 0);
        EXPECT_EQ(g.campaign.SlotCredit[4], c.creditAfter[0]);
        EXPECT_EQ(g.campaign.SlotCredit[6], c.creditAfter[1]);
        EXPECT_EQ(g.campaign.NoSlotCredit, c.noSlotAfter);
        EXPECT_EQ(g.campaign.CurrentSlot, 4);
        EXPECT_EQ(g.run.ShipUnsaved, 0);
        EXPECT_EQ(std::string(g.campaign.ShipPath), "Data\\Ship\\ShipData4.dat");
        EXPECT_TRUE(h.messages.empty()) << "an empty slot is written without a question";
        // Reading the slot back through the list's own code shows that the written file is a ship
        // file with the right name and tag.
        EXPECT_EQ(zv::SlotNameLine(zv::ReadSlotEntry(g, 4)), "艦名：Mine  Mod:なし");
    }
}

TEST(SaveSlots, SavingMakesTheShipFolderWhenItIsMissing) {
    HarborGame h;
    h.PlayerShip("Mine");
    // The relative path works because the game's test folder is the working folder. The fixture
    // had created Data/Ship by writing a file into it.
    std::filesystem::remove_all("Data/Ship");
    EXPECT_EQ(zv::SaveToSlot(h.g(), 0), 0);
    EXPECT_TRUE(h.messages.empty());
    EXPECT_EQ(zv::SlotNameLine(zv::ReadSlotEntry(h.g(), 0)), "艦名：Mine  Mod:なし");
}

// Only Yes returns 0, replaces the file, clears the unsaved count and makes slot 8 the current
// one. No returns 1 and leaves all of these as they were, with the current slot still at -1.
TEST(SaveSlots, AnOccupiedSlotIsOverwrittenOnlyOnYes) {
    for (const int answer : {zv::AnswerNo, zv::AnswerYes}) {
        SCOPED_TRACE(answer == zv::AnswerYes ? "yes" : "no");
        HarborGame h;
        h.PlayerShip("Mine");
        h.WriteSlot(8, "Old");
        const std::string before = h.ReadSlot(8);
        h.g().run.ShipUnsaved = 1;
        h.answers = {answer};
        EXPECT_EQ(zv::SaveToSlot(h.g(), 8), answer == zv::AnswerYes ? 0 : 1);
        EXPECT_EQ(h.messages, std::vector<std::string>{"艦が保存されていますが|上書きしますか？"});
        EXPECT_EQ(h.ReadSlot(8) == before, answer == zv::AnswerNo);
        EXPECT_EQ(h.g().run.ShipUnsaved, answer == zv::AnswerYes ? 0 : 1);
        EXPECT_EQ(h.g().campaign.CurrentSlot, answer == zv::AnswerYes ? 8 : -1);
    }
    HarborGame h;  // the question starts on No
    h.PlayerShip("Mine");
    h.WriteSlot(8, "Old");
    // With no answers listed, the fixture gives back the starting choice, so the result 1 shows
    // that this choice is No.
    h.answers.clear();
    EXPECT_EQ(zv::SaveToSlot(h.g(), 8), 1);
}

TEST(SaveSlots, AFailedWriteLeavesTheOldSlotFileWholeAndSaysSo) {
    HarborGame h;
    h.PlayerShip("Mine");
    h.WriteSlot(4, "Old");
    const std::string before = h.ReadSlot(4);
    // The new file is written beside the slot file first; a folder in its place makes that fail.
    std::filesystem::create_directories("Data/Ship/ShipData4.dat.tmp" + std::to_string(static_cast<long>(getpid())));
    zv::Game& g = h.g();
    g.run.ShipUnsaved = 5;
    g.campaign.CurrentSlot = 1;
    // The overwrite is agreed to, so the -1 comes from the write itself and not from a refusal.
    h.answers = {zv::AnswerYes};
    EXPECT_EQ(zv::SaveToSlot(g, 4), -1);
    EXPECT_EQ(h.messages, (std::vector<std::string>{"艦が保存されていますが|上書きしますか？", "艦の保存に失敗しました"}));
    // The old file must stay byte for byte, and the unsaved count, current slot and ship path must
    // not claim a save that did not happen.
    EXPECT_EQ(h.ReadSlot(4), before);
    EXPECT_EQ(g.run.ShipUnsaved, 5);
    EXPECT_EQ(g.campaign.CurrentSlot, 1);
    EXPECT_STREQ(g.campaign.ShipPath, "");
}

TEST(SaveSlots, SavingOnTheScreenRefreshesTheListAndStaysOpen) {
    // Enter saves into the first slot; the list then shows the ship; Escape leaves with 0.
    HarborGame h(Tap(5, "RETURN") + Tap(20, "ESCAPE"));
    h.PlayerShip("Mine");
    // Mode 0 opens the screen for saving. Unlike a load, a save does not close it, and leaving
    // with Escape returns 0.
    EXPECT_EQ(zv::SaveSlotScreen(h.g(), 0), 0);
    // Enter came at frame 5 and Escape at 20, so at least 19 frames mean the screen was still open
    // after the save.
    EXPECT_GE(h.hg.kit().FrameCount(), 19u);
    const std::vector<std::string> drawn = h.Drawn();
    const auto saved = std::find(drawn.begin(), drawn.end(), U8(u8"艦名：Mine  Mod:なし"));
    ASSERT_NE(saved, drawn.end());
    // The search covers only what was drawn before the ship's name first appeared. Getting back
    // anything but the end of that range means the empty-slot line was found there.
    EXPECT_TRUE(std::find(drawn.begin(), saved, U8(u8"保存されている艦はありません。")) != saved)
        << "empty before the save";
    EXPECT_TRUE(h.hg.dir.Exists("Data/Ship/ShipData0.dat"));
}

}  // namespace

namespace {

// ZV_SHOW_SCREEN picks the screen to open by name. Each case looks for a string that tells its
// screen apart: the page label for the slots, the ship's name for the naming panel.
TEST(SaveSlots, TheTrialVariableOpensTheSlotsAndTheNamingPanel) {
    struct Case {
        const char* screen;
        std::string shown;  // drawn only by that screen
    } const cases[] = {{"slots", "1/9"}, {"name", "Mine"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        zvtest::HarborGame h(zvtest::Tap(40, "ESCAPE"));
        h.PlayerShip("Mine");
        // The Yes is for the naming panel, which asks before it lets Escape cancel it.
        h.answers = {zv::AnswerYes};
        setenv("ZV_SHOW_SCREEN", c.screen, 1);
        zv::ShowScreenFromEnvironment(h.g());
        // The variable belongs to the whole process, so it is removed before the checks and cannot
        // reach later tests.
        unsetenv("ZV_SHOW_SCREEN");
        const std::vector<std::string> drawn = h.Drawn();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.shown), drawn.end());
    }
}

}  // namespace
