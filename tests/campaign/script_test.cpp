// Event scripts run on a headless game in a scratch game folder: conditionals and their skip depth,
// the operators, flags, random numbers, money, hidden lines, paths that leave the game folder,
// files, quests, block unlocks, added models, the harbor camera, @GoMission's refusals and the
// network commands while no server can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "app/spine.h"
#include "campaign/added_models.h"
#include "campaign/items.h"
#include "campaign/quests.h"
#include "campaign/script.h"
#include "campaign/script_run.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/ship_fixture.h"
#include "support/script.h"
#include "util/cp932.h"
#include "util/digest.h"

namespace {

namespace fs = std::filesystem;

// The order matters: Anchor becomes item 0 and Gold item 1, and the item test uses these indexes
// directly.
const char* const kItems = "Item,Anchor,Media\\Icon\\b.png,9,錨,0,anchor,1\r\nItem,Gold,Media\\Icon\\c.png,2,money,500,gold,0\r\n";

// A game whose kit is not started: dialogs are logged (ZV_MESSAGE_LOG) and answered at once, so
// that every message a script shows can be checked without a player.
class Script : public ::testing::Test {
protected:
    // The environment variable must be set before a script shows its first message. The block and
    // item lists are loaded here because the ship, unlock and item tests look their entries up by
    // type or name.
    Script() : hg("", false) {
        hg.dir.Write("Data/SCR/keep.txt", "");
        log = (hg.dir.Path() / "messages.log").string();
        setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
        zv::ParseBlockList(zvtest::kBlockList, g().tables.blocks, nullptr);
        zv::ParseItemList(kItems, g().items, nullptr);
    }
    // The variable belongs to the whole process, so it is removed here to keep later tests from
    // logging into a folder that is gone.
    ~Script() override { unsetenv("ZV_MESSAGE_LOG"); }

    zv::Game& g() { return hg.g(); }
    // Each call overwrites the same script file, but funds, flags and items carry over between
    // calls in one test. The result is 0 after an ordinary run, 1 when a sortie started and -1
    // when the script could not be opened. Owner -1 means the script belongs to no added model.
    int Run(const std::string& text, int owner = -1) {
        hg.dir.Write("Data/SCR/t.txt", text);
        return zv::RunScript(g(), "Data\\SCR\\t.txt", owner);
    }
    // The messages shown so far, as UTF-8 lines.
    std::vector<std::string> Messages() {
        // The log grows over all runs of a test unless the test deletes it. Only text closed by a
        // newline is returned, and line breaks inside a dialog appear as "|".
        std::vector<std::string> out;
        std::string text = hg.dir.Read("messages.log"), line;
        for (char c : text) {
            if (c == '\n') out.push_back(line), line.clear();
            else line += c;
        }
        return out;
    }
    // A ship in the player's slot that passes the sortie check.
    void GiveSeaworthyShip() {
        // The five blocks lie side by side in the working ship. Without a bridge the sortie check
        // refuses the ship for lack of a headquarters.
        const int blocks[] = {zvtest::kBridge, zvtest::kGun, zvtest::kMagazine, zvtest::kEngine, zvtest::kTank};
        for (int c = 0; c < 5; ++c) {
            g().ships.working->cells[0][0][c].present = 1;
            g().ships.working->cells[0][0][c].blockType = blocks[c];
        }
        // The cells are only the editor's plan. Slot 0 gets its ship from this build, so it must
        // come after the cells are filled.
        zv::BuildFromEditor(g(), 0, 0.0f);
    }

    zvtest::HeadlessGame hg;
    std::string log;
};

TEST_F(Script, FalseOuterTestSkipsInnerConditionalsAndTheirEndIfAndAnEnd) {
    // With no money the outer test opens a skip of depth 1 and the inner @IF_Bless raises it to 2.
    // The inner @EndIf lowers it to 1, so @END and the 2 are still skipped; @EndIF lowers it to 0
    // and only the 4 is added. Both spellings of the closing command count.
    const std::string text =
        "@IF_Money,>,100\n"
        "@IF_Bless,0\n"
        "@Add_Money,1\n"
        "@EndIf\n"
        "@END\n"
        "@Add_Money,2\n"
        "@EndIF\n"
        "@Add_Money,4\n";
    EXPECT_EQ(Run(text), 0);
    EXPECT_EQ(g().run.Funds, 4);  // the inner @EndIf did not end the skip; the skipped @END did not end the run

    g().run.Funds = 200;
    Run(text);
    EXPECT_EQ(g().run.Funds, 201);  // both tests true: the inner block ran, then @END ended the run
}

TEST_F(Script, EndIfWhileExecutingDoesNothingAndCommentsAreIgnored) {
    // Only the last two lines add money, 3 + 4 = 7. The lines with 50 start with a semicolon, lack
    // the "@" or have a blank before it. A carriage return or a missing last line end does no
    // harm.
    Run("@EndIf\n@EndIF\n; @Add_Money,50\nAdd_Money,50\n @Add_Money,50\n@Add_Money,3\r\n@Add_Money,4");
    EXPECT_EQ(g().run.Funds, 7);
}

TEST_F(Script, FourOperatorsAndTheValueFirstOrderOfSeaLevel) {
    // The comparisons are strict, so each operator is tried with a value on the limit and one
    // beside it. An unknown operator such as "<=" or an empty one makes the test false, even with
    // 4 against 5.
    struct Case {
        const char* line;
        int funds, level;
        bool taken;
    } cases[] = {
        {"@IF_Money,<,5", 4, 0, true},       {"@IF_Money,<,5", 5, 0, false},
        {"@IF_Money,>,5", 6, 0, true},       {"@IF_Money,>,5", 5, 0, false},
        {"@IF_Money,=,5", 5, 0, true},       {"@IF_Money,=,5", 6, 0, false},
        {"@IF_Money,!,5", 6, 0, true},       {"@IF_Money,!,5", 5, 0, false},
        {"@IF_Money,<=,5", 4, 0, false},     {"@IF_Money,,5", 4, 0, false},
        {"@IF_SeaLevel,5,<", 0, 4, true},    {"@IF_SeaLevel,5,<", 0, 6, false},
        {"@IF_SeaLevel,5,>", 0, 6, true},    {"@IF_SeaLevel,5,=", 0, 5, true},
        {"@IF_SeaLevel,<,5", 0, 4, false},   // the operator in the value's place is no operator
        {"@IF_rTmp,=,0", 0, 0, true},        {"@IF_rTmp,!,0", 0, 0, false},
        {"@IF_Bless,0", 0, 0, true},         {"@IF_Bless,1", 0, 0, false},
    };
    for (const Case& c : cases) {
        // One game serves all cases, so funds and sea level are set anew for each. The value rTmp
        // is not set: no case draws a number, and it stays at its starting 0.
        g().run.Funds = c.funds;
        g().run.SeaLevel = c.level;
        Run(std::string(c.line) + "\n@Add_Money,1000\n@EndIf\n");
        // A taken branch adds 1000, so 4 becomes 1004; a skipped one must leave the funds exactly
        // as set.
        EXPECT_EQ(g().run.Funds, c.funds + (c.taken ? 1000 : 0)) << c.line << " funds " << c.funds << " level " << c.level;
    }
}

TEST_F(Script, QuestTestBothWays) {
    zv::QuestRecord q;
    util::CopyText(q.title, "北方の護衛");
    // The two scripts ask opposite questions about one title: a 1 in the field after the title
    // turns the test into "is missing". They add different amounts, so the total tells which
    // branch ran.
    const std::string ifThere = "@IFQust,北方の護衛\n@Add_Money,1\n@EndIf\n";
    const std::string ifMissing = "@IFQust,北方の護衛,1\n@Add_Money,10\n@EndIf\n";
    Run(ifThere + ifMissing);
    EXPECT_EQ(g().run.Funds, 10);
    // Before this the quest is missing and only the 10 is added. Once it is stored only the 1 is
    // added, giving 11.
    ASSERT_EQ(zv::UpdateQuests(g(), q, zv::QuestAdd), 1);
    Run(ifThere + ifMissing);
    EXPECT_EQ(g().run.Funds, 11);
}

TEST_F(Script, RandomNumbers) {
    // This must come first, while rTmp still has its starting 0, or the test after the negative
    // bound would show nothing.
    std::string text = "@Get_Rand,-5\n@IF_rTmp,=,0\n@Add_Money,1000\n@EndIf\n";
    for (int i = 0; i < 200; ++i) text += "@Get_Rand,1\n@IF_rTmp,!,0\n@Add_Money,1\n@EndIf\n";
    // There is no operator for a range, so the draw is checked from both sides, below 0 and above
    // 2. A single bad draw would add 1 and spoil the total of exactly 1000.
    for (int i = 0; i < 200; ++i) text += "@Get_Rand,3\n@IF_rTmp,<,0\n@Add_Money,1\n@EndIf\n@IF_rTmp,>,2\n@Add_Money,1\n@EndIf\n";
    Run(text);
    EXPECT_EQ(g().run.Funds, 1000);  // -5 left rTmp at 0; ",1" always gave 0; ",3" stayed in 0..2

    // A negative bound leaves the last value: 7 once drawn from 0..7 stays when the bound is -1.
    std::string keep;
    // The first 7 leads into the inner test, which adds 1, and @END stops the run so that a later
    // 7 cannot add again. With even draws, the chance that 100 of them bring no 7 is about 1.6 in
    // a million.
    for (int i = 0; i < 100; ++i) keep += "@Get_Rand,8\n@IF_rTmp,=,7\n@Get_Rand,-1\n@IF_rTmp,=,7\n@Add_Money,1\n@END\n@EndIf\n@EndIf\n";
    // The first script left 1000 here, which would hide the single 1 expected below.
    g().run.Funds = 0;
    Run(keep);
    EXPECT_EQ(g().run.Funds, 1);
}

TEST_F(Script, FlagsWrapInEightBitsAndBelongToTheOwner) {
    // Flags are signed bytes: 120 + 10 = 130 is stored as 130 - 256 = -126, and 300 as 300 - 256 =
    // 44. Flag numbers 11 and -1 lie outside the row and are ignored.
    Run("@Set_sFlag,0,120\n@Add_sFlag,0,10\n@Set_sFlag,1,300\n@Add_sFlag,2,-1\n@Set_sFlag,11,5\n@Add_sFlag,-1,5\n", 3);
    const signed char* flags = g().campaign.ScriptFlags[3];
    EXPECT_EQ(flags[0], -126);
    EXPECT_EQ(flags[1], 44);
    EXPECT_EQ(flags[2], -1);
    // Looks at the flags of all models, because a write with a bad number could land in a
    // neighbouring row instead of failing visibly.
    for (int m = 0; m < zv::ScriptFlagModels; ++m)
        for (int n = 0; n < zv::ScriptFlagCount; ++n)
            if (m != 3 || n > 2) EXPECT_EQ(g().campaign.ScriptFlags[m][n], 0) << m << "," << n;

    // Flag 0 is -126, so the first test holds and adds 1. Flag 11 does not exist, and its test is
    // false even against 0, so the 10 is not added.
    Run("@IF_sFlag,0,<,0\n@Add_Money,1\n@EndIf\n@IF_sFlag,11,=,0\n@Add_Money,10\n@EndIf\n", 3);
    EXPECT_EQ(g().run.Funds, 1);
}

TEST_F(Script, WithoutAnOwnerThereAreNoFlags) {
    const std::string text = "@Set_sFlag,0,5\n@Add_sFlag,1,5\n@IF_sFlag,0,=,0\n@Add_Money,1\n@EndIf\n";
    Run(text, -1);
    EXPECT_EQ(g().run.Funds, 0);  // a flag test is false without an owner, even "= 0"
    // Owner 21 is the first number past the flag rows and must behave like having no owner. Owner
    // 20, tried below, still has a row.
    Run(text, 21);
    EXPECT_EQ(g().run.Funds, 0);
    for (const auto& row : g().campaign.ScriptFlags)
        for (signed char f : row) EXPECT_EQ(f, 0);
    // Here the flag is really set to 5, so "= 0" is false for an ordinary reason and the funds
    // stay at 0.
    Run(text, 20);
    EXPECT_EQ(g().campaign.ScriptFlags[20][0], 5);
    EXPECT_EQ(g().run.Funds, 0);
}

TEST_F(Script, MoneyMayGoDownAndStopsAtTheEndsOfItsRange) {
    Run("@Add_Money,500\n@Add_Money,-800\n");
    EXPECT_EQ(g().run.Funds, -300);
    // This is 647 below the largest 32-bit int, so adding 2000 would overflow. The sum must stop
    // at 2147483647 and not wrap to a negative amount.
    g().run.Funds = 2147483000;
    Run("@Add_Money,2000\n");
    EXPECT_EQ(g().run.Funds, 2147483647);
}

TEST_F(Script, DeletingItselfRunsToTheEndThenDeletes) {
    // The path differs from the real one in upper and lower case but still means the running
    // script. The file is there until the run ends, so @IF_isFile is true and the total is 7 + 1 =
    // 8.
    EXPECT_EQ(Run("@DelFile,data\\scr\\T.TXT\n@Add_Money,7\n@IF_isFile,Data\\SCR\\t.txt\n@Add_Money,1\n@EndIf\n"), 0);
    EXPECT_EQ(g().run.Funds, 8);
    EXPECT_FALSE(hg.dir.Exists("Data/SCR/t.txt"));
    EXPECT_TRUE(hg.dir.Exists("Data/SCR/keep.txt"));
}

TEST_F(Script, HiddenLineIsDecodedAndRun) {
    // The whole command with its fields is encoded, so after decoding it runs as if it had been
    // written openly.
    const std::string encoded = util::Base64Encode("@Add_Money,100");
    EXPECT_EQ(Run("@ScrictE," + encoded + "\r\n"), 0);
    EXPECT_EQ(g().run.Funds, 100);

    // The marker need not open the line: the "xx" before it is dropped, and the decoded text is
    // split at its commas like a plain line.
    const zv::ScriptLine line = zv::ReadScriptLine("xx@ScrictE," + encoded + "\r\n");
    EXPECT_TRUE(line.hidden);
    EXPECT_EQ(line.fields, (std::vector<std::string>{"@Add_Money", "100"}));
    // Without padding the line end is no part of the text; characters outside the alphabet read as 0.
    EXPECT_EQ(zv::ReadScriptLine("@ScrictE,QEVORA\r\n").fields, (std::vector<std::string>{"@END"}));
    EXPECT_EQ(zv::ReadScriptLine("@ScrictE,QEVO*A==").text, "@EN");
}

TEST_F(Script, EmptyFieldsReadAsBlanksAndMissingNumbersAsZero) {
    // The empty middle field is kept as a blank, so the 5 stays third. If it were dropped, the
    // number would slide into the operator's place.
    EXPECT_EQ(zv::ReadScriptLine("@IF_Money,,5").fields, (std::vector<std::string>{"@IF_Money", " ", "5"}));
    // The first two lines add 0. In "@IF_Money,=" the missing number counts as 0, which equals the
    // empty funds, so the 3 is added.
    Run("@Add_Money\n@Add_Money,,\n@IF_Money,=\n@Add_Money,3\n@EndIf\n");
    EXPECT_EQ(g().run.Funds, 3);
}

TEST_F(Script, SeekJumpsBackAndALoopIsCutShort) {
    // The loop adds 1 until the funds are 3. Then the test fails, the jump is skipped and the 100
    // follows, giving 103.
    EXPECT_EQ(Run("@Add_Money,1\n@IF_Money,<,3\n@SEEK,0\n@EndIf\n@Add_Money,100\n"), 0);
    EXPECT_EQ(g().run.Funds, 103);
    g().run.Funds = 0;
    // Byte 1, then one line dropped (the rest of the first): on from the second line.
    Run("@Add_Money,1\n@Add_Money,10\n@IF_Money,<,100\n@SEEK,1\n@EndIf\n");
    // The first line runs once and the second ten more times after its first pass: 11, 21 and so
    // on to 101, where the test against 100 fails.
    EXPECT_EQ(g().run.Funds, 101);
    g().run.Funds = 0;
    Run("@Add_Money,1\n@SEEK,0\n");
    // This loop has no exit of its own. Both of its lines count towards the budget and only one
    // adds money, hence half the budget.
    EXPECT_EQ(g().run.Funds, zv::ScriptLineBudget / 2);
}

TEST_F(Script, MissingOrUnsafeScriptCannotBeOpened) {
    EXPECT_EQ(zv::RunScript(g(), "Data\\SCR\\none.txt", -1), -1);
    hg.dir.Write("Data/SCR/t.txt", "@Add_Money,1\n");
    // The path would lead back to an existing script inside the game folder, yet a ".." part is
    // enough for refusal. The funds prove that no line ran.
    EXPECT_EQ(zv::RunScript(g(), "Data\\SCR\\..\\SCR\\t.txt", -1), -1);
    EXPECT_EQ(g().run.Funds, 0);
}

// A file beside the game folder that scripts must never reach.
class OutsideFile {
public:
    // The folder lies beside the game folder and takes its name from it, so "..\" and that name
    // would reach it if paths were not checked.
    explicit OutsideFile(const fs::path& gameFolder) : folder_(gameFolder.parent_path() / (gameFolder.filename().string() + "-out")) {
        fs::create_directories(folder_ / "sub");
        std::FILE* f = std::fopen((folder_ / "keep.txt").c_str(), "wb");
        std::fputs("keep", f);
        std::fclose(f);
    }
    ~OutsideFile() {
        std::error_code ec;
        // With an error code, remove_all reports failure without throwing, which matters in a
        // destructor.
        fs::remove_all(folder_, ec);
    }
    std::string Relative() const { return "..\\" + folder_.filename().string(); }
    const fs::path& Folder() const { return folder_; }

private:
    fs::path folder_;
};

TEST_F(Script, PathsOutsideTheGameFolderAreRefused) {
    OutsideFile outside(hg.dir.Path());
    hg.dir.Write("Data/in.txt", "in");
    const std::string rel = outside.Relative();
    // The list covers climbing from the game folder and through Data, both kinds of slash,
    // absolute paths, drive letters with and without a slash, and bare folders. The files behind
    // many of them really exist, so only a refusal makes @IF_isFile false.
    const std::string paths[] = {
        rel + "\\keep.txt", "Data\\..\\" + rel + "\\keep.txt", rel + "/keep.txt", (outside.Folder() / "keep.txt").string(),
        "\\" + (outside.Folder() / "keep.txt").string().substr(1), "C:\\keep.txt", "C:keep.txt", "..", rel,
    };
    for (const std::string& p : paths) {
        g().run.Funds = 0;
        // One script hands the path to each file command in turn, both as source and as target of
        // a copy. Only the @IF_isFile block adds money, so funds of 0 mean the file was not seen.
        Run("@IF_isFile," + p + "\n@Add_Money,1\n@EndIf\n@DelFile," + p + "\n@DelFolder," + p + "\n@CopyDir,Data," + p +
            "\\copied\n@CopyDir," + p + ",Data\\stolen\n@NetFile,0,http://x/,0," + p + "\n@ShowADV," + p + "\n");
        EXPECT_EQ(g().run.Funds, 0) << p;
        EXPECT_TRUE(fs::exists(outside.Folder() / "keep.txt")) << p;
        EXPECT_FALSE(fs::exists(outside.Folder() / "copied")) << p;
        EXPECT_FALSE(hg.dir.Exists("Data/stolen")) << p;
    }
    // The full listing catches stray files that the named checks above would miss. It is sorted
    // because directory iteration has no fixed order.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(outside.Folder())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.txt", "sub"}));

    // Without this check the loop above would also pass if @IF_isFile were false for every path.
    Run("@IF_isFile,data\\IN.txt\n@Add_Money,1\n@EndIf\n");
    EXPECT_EQ(g().run.Funds, 1);  // the same test on a path inside is true
}

TEST_F(Script, CopyAndDeleteFilesAndFolders) {
    hg.dir.Write("Data/Src/a.txt", "a");
    hg.dir.Write("Data/Src/deep/b.txt", "b");
    hg.dir.Write("Data/one.txt", "1");
    // The copies also create missing parent folders and give a single file a new name. Copying a
    // folder into its own subfolder would otherwise keep finding its own output.
    Run("@CopyDir,Data\\Src,Data\\New\\Place\n@CopyDir,Data\\one.txt,Data\\Far\\two.txt\n@CopyDir,Data\\Src,Data\\Src\\Inner\n");
    EXPECT_EQ(hg.dir.Read("Data/New/Place/a.txt"), "a");
    EXPECT_EQ(hg.dir.Read("Data/New/Place/deep/b.txt"), "b");
    EXPECT_EQ(hg.dir.Read("Data/Far/two.txt"), "1");
    EXPECT_FALSE(hg.dir.Exists("Data/Src/Inner"));  // a folder is never copied into itself

    // A missing folder and a folder given to @DelFile are passed over without ending the script;
    // the last line adds 1 to show it.
    Run("@DelFolder,Data\\New\n@DelFile,Data\\Far\\two.txt\n@DelFolder,Data\\Missing\n@DelFile,Data\\Src\n@Add_Money,1\n");
    EXPECT_FALSE(hg.dir.Exists("Data/New"));
    EXPECT_FALSE(hg.dir.Exists("Data/Far/two.txt"));
    EXPECT_TRUE(hg.dir.Exists("Data/Src/a.txt"));  // @DelFile deletes files, not folders
    EXPECT_EQ(g().run.Funds, 1);
}

TEST_F(Script, QuestsAreBuiltAddedAnnouncedAndDeleted) {
    // The title command opens a quest, the overview adds its text and @AddQustEnd stores it, with
    // other commands allowed in between. The overview keeps its comma although commas divide
    // fields. The last 1 in the title line asks for an announcement.
    const std::string add = "@AddQustTitle,北方の護衛,港長,5,1\n@Add_Money,1\n@AddQustOverview,船団を,護衛せよ|報酬あり\n@AddQustEnd\n";
    Run(add, 2);
    std::vector<zv::QuestRecord> quests;
    ASSERT_EQ(zv::ReadQuestFile(zv::QuestFilePath, quests), 0);
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_STREQ(quests[0].title, "北方の護衛");
    EXPECT_STREQ(quests[0].requester, "港長");
    EXPECT_EQ(quests[0].tag, 5);
    // The owner comes from the model that runs the script, here 2, and not from a field.
    EXPECT_EQ(quests[0].ownerModel, 2);
    EXPECT_STREQ(quests[0].overview, "船団を,護衛せよ|報酬あり");
    EXPECT_EQ(g().run.Funds, 1);
    Run(add, 2);  // the title exists: nothing is added or said
    // The first quest ends its title line in 0 and is stored quietly. The overview after it has no
    // open title, so the second @AddQustEnd stores nothing.
    Run("@AddQustTitle,静かな任務,x,0,0\n@AddQustEnd\n@AddQustOverview,stray\n@AddQustEnd\n");
    // The second deletion finds no quest and shows no message, and the third is quiet by its 0.
    // Together with the single announcement this leaves two messages.
    Run("@DelQust,北方の護衛,1\n@DelQust,北方の護衛,1\n@DelQust,静かな任務,0\n");
    ASSERT_EQ(zv::ReadQuestFile(zv::QuestFilePath, quests), 0);
    EXPECT_TRUE(quests.empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{zvtest::U8(u8"北方の護衛|を予定に追加しました。"),
                                                    zvtest::U8(u8"北方の護衛|を予定から削除しました。")}));
}

TEST_F(Script, UnlockBlockChangesTheBlockShowsItAndSaves) {
    hg.dir.Write("Data/keep.txt", "");
    zv::BlockDef* gun = g().tables.blocks.Find(zvtest::kGun);
    // All three fields are set to the opposite of an unlocked block, so each change made by the
    // command can be seen.
    gun->Unlocked = 0;
    gun->UnlockLevel = 30;
    gun->GrantState = 1;
    // A longer name and a mere beginning must not match "Gun", and a failed search must not write
    // a save either.
    Run("@UnlockBlock,Gunx\n@UnlockBlock,Gu\n");
    EXPECT_EQ(gun->Unlocked, 0);
    EXPECT_FALSE(hg.dir.Exists("Data/SaveGame.dat"));

    Run("@UnlockBlock,Gun\n");
    EXPECT_EQ(gun->Unlocked, 1);
    EXPECT_EQ(gun->UnlockLevel, 0);
    EXPECT_EQ(gun->GrantState, 0);
    EXPECT_TRUE(hg.dir.Exists("Data/SaveGame.dat"));
    EXPECT_FALSE(hg.dir.Exists("Mod/SaveGame.dat"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{zvtest::U8(u8"以下の物が開発され、|造艦に使用可能になりました。| |Gun")}));
    EXPECT_NE(hg.dir.Read("Data/SaveGame.dat").find("Gun,1"), std::string::npos);

    // The save goes to the folder named in DataFolder. The file written next makes sure that the
    // folder exists.
    util::CopyText(g().run.DataFolder, "Mod");
    hg.dir.Write("Mod/keep.txt", "");
    Run("@UnlockBlock,Engine\n");
    EXPECT_TRUE(hg.dir.Exists("Mod/SaveGame.dat"));

    // Both saves are removed, so one found after the next run could only come from that run.
    fs::remove("Data/SaveGame.dat");
    fs::remove("Mod/SaveGame.dat");
    g().run.EditorMode = 1;
    Run("@UnlockBlock,Tank\n");
    EXPECT_EQ(g().tables.blocks.Find(zvtest::kTank)->Unlocked, 1);
    EXPECT_FALSE(hg.dir.Exists("Data/SaveGame.dat"));
    EXPECT_FALSE(hg.dir.Exists("Mod/SaveGame.dat"));
    // The two messages are those for Gun and Engine. In editor mode Tank is unlocked without a
    // message or a save.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(Script, AddedModelsFillTheFirstFreeEntry) {
    // After name and model file come three position values, the plate mode, three angles in
    // degrees, the script, three scales, the facing switch, the plate height and the activation
    // distance. Angles are stored in radians, so 90 becomes about 1.5708.
    const std::string line = "@SetAddModel,番兵,Media\\m.mqo,1,2,3,1,90,0,180,Data\\SCR\\a.txt,2,2,2,1,5.5,30\n";
    // With entry 0 taken, the first line must fill entry 1 and the second entry 2.
    g().addedModels.entries[0].inUse = 1;
    Run(line + "@SetAddModel,,Media\\m.mqo,0,0,0,0,0,0,0,,1,1,1,0,0,0\n");
    const zv::AddedModel& m = g().addedModels.entries[1];
    ASSERT_EQ(m.inUse, 1);
    EXPECT_STREQ(m.name, "番兵");
    EXPECT_STREQ(m.modelFile, "Media\\m.mqo");
    EXPECT_EQ(m.model, -1);  // no such model file: the entry stands without a model
    EXPECT_FLOAT_EQ(m.position[2], 3.0f);
    EXPECT_NEAR(m.rotation[0], 1.5707963, 1e-6);
    EXPECT_NEAR(m.rotation[2], 3.1415926, 1e-6);
    EXPECT_EQ(m.plateMode, 1);
    EXPECT_STREQ(m.script, "Data\\SCR\\a.txt");
    EXPECT_FLOAT_EQ(m.scale[1], 2.0f);
    EXPECT_EQ(m.keepFacing, 1);
    EXPECT_FLOAT_EQ(m.plateHeight, 5.5f);
    EXPECT_FLOAT_EQ(m.activationDistance, 30.0f);
    EXPECT_EQ(g().addedModels.entries[2].inUse, 1);
    EXPECT_EQ(g().addedModels.entries[2].plateMode, -1);  // no name, no plate

    struct Case {
        const char* why;
        const char* line;
    } refused[] = {
        {"model outside", "@SetAddModel,a,..\\m.mqo,0,0,0,0,0,0,0,,1,1,1,0,0,0"},
        {"no model", "@SetAddModel,a,,0,0,0,0,0,0,0,,1,1,1,0,0,0"},
        {"script outside", "@SetAddModel,a,m.mqo,0,0,0,0,0,0,0,/etc/x,1,1,1,0,0,0"},
        {"not finite", "@SetAddModel,a,m.mqo,1e999,0,0,0,0,0,0,,1,1,1,0,0,0"},
    };
    // Entry 3 is the next free one. It stays free through all cases, so each case is tested
    // against the same state. The number 1e999 is too large for a floating-point value and is
    // refused as not finite.
    for (const Case& c : refused) {
        Run(std::string(c.line) + "\n");
        EXPECT_EQ(g().addedModels.entries[3].inUse, 0) << c.why;
    }
    std::string many;
    // There are more lines than free entries, so the surplus must be dropped without touching
    // entry 20. The long name must be cut to fit its field.
    for (int i = 0; i < 25; ++i) many += "@SetAddModel,名前が三十一バイトを超えて長すぎる模型です,m.mqo,0,0,0,0,0,0,0,,1,1,1,0,0,0\n";
    Run(many);
    for (int i = 0; i < zv::AddedModelUsable; ++i) EXPECT_EQ(g().addedModels.entries[i].inUse, 1) << i;
    EXPECT_EQ(g().addedModels.entries[20].inUse, 0);
    EXPECT_LE(std::string(g().addedModels.entries[5].name).size(), 31u);
}

TEST_F(Script, HarborCameraFromTheFields) {
    // With five numbers x comes from the third, y from the second, and z is 0; the last two are
    // yaw and pitch. With only two numbers, as below, x comes from the first.
    Run("@SetPCPos,1,2,3,0.5,0.25\n");
    EXPECT_FLOAT_EQ(g().camera.x, 3.0f);
    EXPECT_FLOAT_EQ(g().camera.y, 2.0f);
    EXPECT_FLOAT_EQ(g().camera.z, 0.0f);
    EXPECT_FLOAT_EQ(g().camera.yaw, 0.5f);
    EXPECT_FLOAT_EQ(g().camera.pitch, 0.25f);
    Run("@SetPCPos,7,8\n");
    EXPECT_FLOAT_EQ(g().camera.x, 7.0f);
    EXPECT_FLOAT_EQ(g().camera.y, 8.0f);
    Run("@SetPCPos\n");
    // A second game supplies the expected values, so they need not be written out here. It is
    // created after the last Run, since a new headless game takes over the working folder in which
    // scripts are looked up.
    zvtest::HeadlessGame fresh("", false);
    zv::ResetCamera(fresh.g());
    EXPECT_FLOAT_EQ(g().camera.x, fresh.g().camera.x);
    EXPECT_FLOAT_EQ(g().camera.y, fresh.g().camera.y);
    EXPECT_FLOAT_EQ(g().camera.z, fresh.g().camera.z);
    EXPECT_FLOAT_EQ(g().camera.yaw, fresh.g().camera.yaw);
}

TEST_F(Script, ItemsAndBlessing) {
    // A leftover of three Gold waits in the pending slots. It must be cleared even though the item
    // added next does not exist.
    std::strcpy(g().mission.drops[0].itemName, "Gold");
    g().mission.drops[0].itemIndex = 1;
    g().mission.drops[0].count = 3;
    // An unknown item sets rTmp to -1. Its count test is false even against 0, so only the 1 is
    // added and not the 10.
    Run("@AddItem,NoSuchThing,1\n@IF_rTmp,=,-1\n@Add_Money,1\n@EndIf\n@IF_ItemNum,0,=,NoSuchThing\n@Add_Money,10\n@EndIf\n");
    EXPECT_EQ(g().run.Funds, 1);
    EXPECT_EQ(g().mission.drops[0].count, 0);  // the pending slots were emptied first
    EXPECT_EQ(g().mission.drops[0].itemIndex, -1);

    // Stored and taken: 150 as 99 + 51, 40 taken from the first stack; all fitted, so rTmp is 0.
    Run("@AddItem,Gold,150\n@IF_rTmp,=,0\n@Add_Money,10\n@EndIf\n"
        "@SubItem,Gold,40\n@IF_rTmp,=,0\n@Add_Money,100\n@EndIf\n@IF_ItemNum,110,=,Gold\n@Add_Money,1000\n@EndIf\n");
    // The total is 1 + 10 + 100 + 1000, one digit for each passed check. The last one finds 150 -
    // 40 = 110 Gold, with the number written before the operator.
    EXPECT_EQ(g().run.Funds, 1111);
    // A full warehouse: rTmp holds the whole count (not -1, which means no such item).
    for (zv::ItemStack& s : g().items.warehouse) s = zv::ItemStack{"Anchor", 0, 99};
    Run("@AddItem,Gold,7\n@IF_rTmp,=,7\n@Add_Money,10000\n@EndIf\n");
    EXPECT_EQ(g().run.Funds, 11111);

    // The numbers 5 and -1 lie outside the values from 0 to 4. They are passed over, and the run
    // still reaches @Use_Bless.
    Run("@Set_Bless,0,1.5\n@Set_Bless,4,0.25\n@Set_Bless,5,9\n@Set_Bless,-1,9\n@Use_Bless\n");
    EXPECT_FLOAT_EQ(g().campaign.Bless[0], 1.5f);
    EXPECT_FLOAT_EQ(g().campaign.Bless[4], 0.25f);
    EXPECT_FLOAT_EQ(g().campaign.Bless[1], 0.0f);
    EXPECT_EQ(g().campaign.UseBless, 1);
}

TEST_F(Script, GoMissionRefusals) {
    hg.dir.Write("Data/Sea/plain.txt", "not a sea\r\n");
    // The first two cases also name a file that is no sea file, yet they return -3 and -4. This
    // fixes the order: the ship is checked before the file is read.
    struct Case {
        const char* why;
        bool unsaved, seaworthy;
        const char* file;
        int result;
        const char8_t* message;
    } cases[] = {
        {"unsaved ship", true, true, "Data\\Sea\\plain.txt", -3, u8"艦が保存されていないので|出撃できません。"},
        {"sortie check", false, false, "Data\\Sea\\plain.txt", -4, u8"司令部が存在しません。|配置して下さい。"},
        {"no file", false, true, "Data\\Sea\\none.txt", -1, nullptr},
        {"unsafe file", false, true, "..\\plain.txt", -1, nullptr},
        {"not a sea file", false, true, "Data\\Sea\\plain.txt", -2, nullptr},
    };
    for (const Case& c : cases) {
        // Ship, log, state, funds and cost are set anew for each case, because all cases share one
        // game.
        g().run.ShipUnsaved = c.unsaved ? 1 : 0;
        if (c.seaworthy) GiveSeaworthyShip();
        else zv::ResetSlot(g(), 0, 0);
        // Removing the log leaves only the messages of this case, so the cases without a message
        // can expect an empty one.
        fs::remove(log);
        g().run.GameState = zv::HarborEntry;
        g().run.Funds = 100;
        g().campaign.sortieCost = 30;
        // Called directly as well, since the script command keeps the reason to itself: Run
        // returns 0 for each refusal. A message is therefore shown twice, and the check below
        // looks at the last one.
        EXPECT_EQ(zv::ScriptSortie(g(), c.file), c.result) << c.why;
        EXPECT_EQ(Run(std::string("@GoMission,") + c.file + ",0\n@Add_Money,1\n"), 0) << c.why;
        EXPECT_EQ(g().run.Funds, 101) << c.why;  // nothing paid, and the script went on
        EXPECT_EQ(g().run.GameState, zv::HarborEntry) << c.why;
        if (c.message) {
            const auto shown = Messages();
            ASSERT_FALSE(shown.empty()) << c.why;
            EXPECT_EQ(shown.back(), zvtest::U8(c.message)) << c.why;
        } else {
            EXPECT_TRUE(Messages().empty()) << c.why;
        }
    }
}

TEST_F(Script, GoMissionChecksTheCommandKindThenStartsTheBattle) {
    GiveSeaworthyShip();
    // The ship has command kind 0. That is why the mission with @ShipType,1 must refuse it and the
    // one with 0 accept it.
    ASSERT_EQ(g().ships[0].kind, 0);
    const std::string sea = "zvSea,1,0\r\n@BiginShipPC16\r\n@EndShip16\r\n";
    hg.dir.Write("Data/Sea/air.txt", sea + "@ShipType,1\r\n");
    hg.dir.Write("Data/Sea/surface.txt", sea + "@ShipType,0\r\n");
    g().run.Funds = 100;
    g().campaign.sortieCost = 30;
    // The blessing is armed with a factor of 2 for the engine. A refused sortie must leave it
    // armed, and a started one uses it up.
    g().campaign.UseBless = 1;
    g().campaign.Bless[1] = 2.0f;
    // Taken before the sortie, because the blessing changes this value in the ship itself.
    const float output = g().ships[0].engineOutput;

    EXPECT_EQ(Run("@GoMission,Data\\Sea\\air.txt,0\n@Add_Money,1\n"), 0);
    EXPECT_EQ(g().run.Funds, 101);
    EXPECT_NE(g().run.GameState, zv::Sortie);
    EXPECT_EQ(g().campaign.UseBless, 1);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), zvtest::U8(u8"航空系の司令部の艦しか|参加出来ません。"));

    g().run.Funds = 100;
    // A position unlike the usual one, so that the camera reset at the start of the sortie can be
    // noticed.
    g().camera.x = 55.0f;
    EXPECT_EQ(Run("@GoMission,Data\\Sea\\surface.txt,0\n@Add_Money,1\n"), 1);
    EXPECT_EQ(g().run.GameState, zv::Sortie);
    EXPECT_EQ(g().run.Funds, 70);  // the sortie cost paid; the line after @GoMission never ran
    EXPECT_EQ(g().campaign.UseBless, 0);
    EXPECT_FLOAT_EQ(g().ships[0].engineOutput, output * 2.0f);
    EXPECT_STREQ(g().mission.info.path, "Data\\Sea\\surface.txt");
    EXPECT_NE(g().camera.x, 55.0f);  // the harbor camera was reset
}

TEST_F(Script, ClosingWindowEndsTheRun) {
    // The window closes at step 0, so the run stops before its first line adds money. It still
    // counts as an ordinary end and returns 0.
    hg.dir.Write("close.txt", "0 quit\n");
    ASSERT_TRUE(g().kit.UseInputScript("close.txt"));
    EXPECT_EQ(Run("@Add_Money,1\n@Add_Money,1\n"), 0);
    EXPECT_EQ(g().run.Funds, 0);
}

TEST_F(Script, NetworkCommandsFailAsWithoutAServerAndWriteNothing) {
    // Run writes this file anyway. Creating it first puts it in the listing taken before, so it
    // does not look like a new file afterwards.
    hg.dir.Write("Data/SCR/t.txt", "");
    std::vector<std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(hg.dir.Path())) before.push_back(e.path().string());
    std::sort(before.begin(), before.end());
    // Each passed check adds its own power of ten, so 11111 means that all five held and a wrong
    // digit names the one that failed. @Get_Rand,1 clears the -5 left by the first command, so the
    // 0 found after the second @ShowNetData is not a leftover of the start.
    Run("@ShowNetData,1,zel_k.php,UpDate OK,2,1\n@IF_rTmp,=,-5\n@Add_Money,1\n@EndIf\n"
        "@Get_Rand,1\n@ShowNetData,1,zel_k.php\n@IF_rTmp,=,0\n@Add_Money,10\n@EndIf\n"
        "@NetScript,0,zel_s.php,0,3\n@IF_rTmp,=,-5\n@Add_Money,100\n@EndIf\n"
        "@NetFile,0,http://example.invalid/a.txt,0,Data\\got.txt\n@IF_rTmp,=,0\n@Add_Money,1000\n@EndIf\n"
        "@ShowBBS\n@ShowImgBBS\n@Add_Money,10000\n");
    EXPECT_EQ(g().run.Funds, 11111);
    std::vector<std::string> after;
    // The message log is left out, as the fixture writes it and not the network commands.
    for (const auto& e : fs::recursive_directory_iterator(hg.dir.Path()))
        if (e.path().filename() != "messages.log") after.push_back(e.path().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(hg.dir.Exists("Data/got.txt"));
    EXPECT_FALSE(hg.dir.Exists("Data/tmp.dat"));
}

}  // namespace
