// The unlock pass: which rows are marked and announced, messages once more than eight names wait
// with the save written after each, editor mode marking silently, and the notices played once.
#include "harbor/unlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "campaign/scene_player.h"
#include "harbor/block_fixture.h"
#include "ship/save_game.h"
#include "support/script.h"
#include "util/cp932.h"
#include "util/path.h"

namespace {

using zvtest::U8;

const std::string kHeading = U8(u8"以下の物が開発され、|造艦に使用可能になりました。| |");

// Runs the pass with every message answered; each message is kept (UTF-8) with the block marks the
// main save held when it was shown (empty when there was no save yet).
class UnlockPass : public ::testing::Test {
protected:
    void SetUp() override {
        game.reset();  // its folder goes first, so that the new one stays the working folder
        game = std::make_unique<zvtest::HeadlessGame>("", false);
        messages.clear();
        savedMarks.clear();
        played.clear();
        game->dir.Write("Data/BlockList.txt", "");
        zv::DialogAutomation().answer = [this](std::string_view text, int, int start) {
            messages.push_back(util::Cp932ToUtf8(text));
            savedMarks.push_back(SavedMarks(zv::SaveGamePath));
            return start;
        };
        zv::SceneAutomation().advancePages = true;
        zv::SceneAutomation().played = [this](std::string_view file) { played.push_back(util::Cp932ToUtf8(file)); };
    }
    void TearDown() override {
        zv::DialogAutomation() = zv::DialogHooks{};
        zv::SceneAutomation() = zv::SceneAutomationHooks{};
    }
    zv::Game& g() { return game->g(); }

    // The Unlocked mark of each row as the save at `path` holds it, e.g. "0110"; empty without a save.
    std::string SavedMarks(const std::string& path) {
        std::string bytes;
        if (!util::ReadWholeFile(path, bytes)) return "";
        // The save names its rows; they are read into the table's rows with every mark cleared first.
        zv::SaveState s = zv::CaptureSave(g());
        for (zv::SaveBlockMark& m : s.blocks) m.Unlocked = 0;
        if (zv::ParseSave(bytes, path != zv::SaveGamePath, s) != zv::SaveOk) return "unreadable";
        std::string marks;
        for (const zv::SaveBlockMark& m : s.blocks) marks += m.Unlocked ? '1' : '0';
        return marks;
    }
    std::string Marks() {
        std::string marks;
        for (int i = 0; i < g().tables.blocks.BlockDefCount; ++i) marks += g().tables.blocks.defs[i].Unlocked ? '1' : '0';
        return marks;
    }
    int Row(const char* name, int level, int grant = 0, int unlocked = 0, int kind = 0, const char* params = "") {
        const int row = zvtest::AddBlock(g(), {.name = name, .kind = kind, .params = params, .level = level});
        g().tables.blocks.defs[row].GrantState = grant;
        g().tables.blocks.defs[row].Unlocked = unlocked;
        return row;
    }

    std::unique_ptr<zvtest::HeadlessGame> game;
    std::vector<std::string> messages;
    std::vector<std::string> savedMarks;
    std::vector<std::string> played;
};

TEST_F(UnlockPass, ReachedAndGrantedRowsAreMarkedAnnouncedAndSaved) {
    Row("Start", 0);                     // available from the start: nothing to announce
    Row("Reached", 2);
    Row("Later", 5);
    Row("Told", 3, 0, 1);                // announced before
    const int sealed = Row("Sealed", 9999, 2);  // granted whatever its level
    Row("Given", 0, 2);                  // granted at level 0 still counts
    Row("Pending", 9999, 1);
    Row("Below", -1);
    g().run.SeaLevel = 3;
    zv::RunUnlockPass(g());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kHeading + "|Reached|Sealed|Given");
    EXPECT_EQ(Marks(), "01011100");
    EXPECT_EQ(g().tables.blocks.defs[sealed].UnlockLevel, 0);
    EXPECT_EQ(g().tables.blocks.defs[sealed].GrantState, 2);
    EXPECT_EQ(SavedMarks(zv::SaveGamePath), "01011100");
    EXPECT_FALSE(util::FileExists("Data\\SaveGame.dat.new"));

    // A second pass finds nothing new.
    messages.clear();
    zv::RunUnlockPass(g());
    EXPECT_TRUE(messages.empty());
}

TEST_F(UnlockPass, AMessageGoesOutOnceMoreThanEightNamesWaitWithTheSaveWrittenAfterEach) {
    const struct {
        int rows;
        std::vector<int> perMessage;
    } cases[] = {{8, {8}}, {9, {9}}, {10, {9, 1}}, {18, {9, 9}}, {19, {9, 9, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        SetUp();
        for (int i = 0; i < c.rows; ++i) Row(("B" + std::to_string(i)).c_str(), 1);
        Row("Locked", 2);  // after every name: it never joins a list
        g().run.SeaLevel = 1;
        zv::RunUnlockPass(g());
        ASSERT_EQ(messages.size(), c.perMessage.size());
        int first = 0;
        for (std::size_t m = 0; m < messages.size(); ++m) {
            std::string names;
            for (int i = first; i < first + c.perMessage[m]; ++i) names += "|B" + std::to_string(i);
            EXPECT_EQ(messages[m], kHeading + names);
            // The save shown with a message holds the names of the messages before it.
            const std::string before = std::string(static_cast<std::size_t>(first), '1') +
                                       std::string(static_cast<std::size_t>(c.rows + 1 - first), '0');
            EXPECT_EQ(savedMarks[m], m == 0 ? "" : before);
            first += c.perMessage[m];
        }
        EXPECT_EQ(SavedMarks(zv::SaveGamePath), std::string(static_cast<std::size_t>(c.rows), '1') + "0");
        TearDown();
    }
}

TEST_F(UnlockPass, AModFolderGetsItsOwnSaveToo) {
    game->dir.Write("Mod/BlockList.txt", "");
    util::CopyText(g().run.DataFolder, "Mod");
    Row("Reached", 1);
    g().run.SeaLevel = 1;
    zv::RunUnlockPass(g());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(SavedMarks(zv::SaveGamePath), "1");
    EXPECT_EQ(SavedMarks("Mod\\SaveGame.dat"), "1");
}

TEST_F(UnlockPass, EditorModeMarksWithoutAWordOrASave) {
    g().run.EditorMode = 1;
    for (int i = 0; i < 12; ++i) Row("B", 1);
    Row("Cockpit", 1, 0, 0, 3, "1");
    game->dir.Write(U8(u8"Data/ADV/系統説明.txt"), "@TXT,a\r\n");
    g().run.SeaLevel = 1;
    zv::RunUnlockPass(g());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Marks(), std::string(13, '1'));
    EXPECT_FALSE(util::FileExists(zv::SaveGamePath));
    EXPECT_EQ(played, (std::vector<std::string>{U8(u8"Data\\ADV\\系統説明.txt")})) << "the ship type is still noted";
}

TEST_F(UnlockPass, TheNoticesPlayOnceAndTheSystemsNoticeOnlyForAnAircraft) {
    const std::string systems = U8(u8"Data\\ADV\\系統説明.txt"), transform = U8(u8"Data\\ADV\\変形説明.txt");
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> commands;  // params and unlock level of command rows
        bool systemsPlayed;
    };
    const Case cases[] = {
        {"a new aircraft command block", {{"1", 1}}, true},
        {"a new surface command block", {{"0", 1}}, false},
        {"the first new command block decides", {{"2,1", 1}, {"1", 1}}, false},
        {"an aircraft command block available from the start is not new", {{"1", 0}}, false},
        {"no command block", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        game->dir.Write(U8(u8"Data/ADV/系統説明.txt"), "@TXT,a\r\n");
        game->dir.Write(U8(u8"Data/ADV/変形説明.txt"), "@TXT,b\r\n");
        Row("Hull", 1);
        for (const auto& [params, level] : c.commands) Row("Command", level, 0, 0, 3, params);
        g().run.SeaLevel = 1;
        zv::RunUnlockPass(g());
        std::vector<std::string> expected;
        if (c.systemsPlayed) expected.push_back(systems);
        expected.push_back(transform);
        EXPECT_EQ(played, expected);
        EXPECT_EQ(util::FileExists("Data\\ADV\\系統説明1.txt"), c.systemsPlayed);
        EXPECT_EQ(util::FileExists("Data\\ADV\\系統説明.txt"), !c.systemsPlayed);
        EXPECT_TRUE(util::FileExists("Data\\ADV\\変形説明1.txt"));
        EXPECT_FALSE(util::FileExists("Data\\ADV\\変形説明.txt"));

        // Once moved, the notices do not play again.
        played.clear();
        for (zv::BlockDef& d : g().tables.blocks.defs) d.Unlocked = 0;
        zv::RunUnlockPass(g());
        EXPECT_TRUE(played.empty());
        TearDown();
    }
}

}  // namespace
