// zvtool script, run in-process: a script run headless against a scratch game folder (every command
// that needs no network or battle, answers, choices, the save written only when asked), the
// command-line errors, and --lines, the command lines as JSON with hidden lines decoded.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "campaign/quests.h"
#include "campaign/scene_player.h"
#include "campaign/script.h"
#include "ship/save_game.h"

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "util/digest.h"
#include "util/text.h"
#include "zvtool/script_automation.h"
#include "zvtool/tool_game.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

// The blank field between two commas is read as one space. A hidden line is listed as the command
// it decodes to, under the number of the line that holds it, and the last line counts without a
// line break.
TEST(ZvtoolScript, CommandLinesWithTheirFields) {
    zvtest::TempDir dir;
    // Plain literals here are CP932, as the game's files are.
    dir.Write("Data/SCR/a.txt", "; a comment\r\n@IF_Money,<,,5\r\n@ShowDialog,港へ|急げ,0\r\n\r\n@ScrictE," +
                                    util::Base64Encode("@Add_Money,100") + "\r\n@END");
    const Result r = Tool({"script", "Data\\SCR\\a.txt", "--lines"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["line"], 2);
    EXPECT_EQ(j[0]["command"], "@IF_Money");
    EXPECT_EQ(j[0]["fields"], nlohmann::json({"<", " ", "5"}));
    EXPECT_EQ(j[0]["hidden"], false);
    EXPECT_EQ(j[1]["fields"], nlohmann::json({U8(u8"港へ|急げ"), "0"}));
    EXPECT_EQ(j[2]["line"], 5);
    EXPECT_EQ(j[2]["command"], "@Add_Money");
    EXPECT_EQ(j[2]["fields"], nlohmann::json({"100"}));
    EXPECT_EQ(j[2]["hidden"], true);
    EXPECT_EQ(j[3]["command"], "@END");
    EXPECT_EQ(j[3]["fields"], nlohmann::json::array());
}

// The usage cases name an a.txt that does not exist and still give 2, not 1, so the arguments are
// judged before any file is opened. With --write a script that cannot be read fails just as it
// does without.
TEST(ZvtoolScript, Failures) {
    zvtest::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"script", "Data\\SCR\\none.txt"}, 1, "zvtool: cannot read Data\\SCR\\none.txt: no such file"},
        {{"script", "../a.txt"}, 1, "zvtool: cannot read ../a.txt: not a path inside the game folder"},
        {{"script"}, 2, nullptr},
        {{"script", "a.txt", "b.txt"}, 2, nullptr},
        {{"script", "a.txt", "--owner"}, 2, nullptr},
        {{"script", "a.txt", "--owner", "21"}, 2, nullptr},
        {{"script", "a.txt", "--owner", "x"}, 2, nullptr},
        {{"script", "a.txt", "--owner", "1", "--owner", "2"}, 2, nullptr},
        {{"script", "a.txt", "--answers", "yes,maybe"}, 2, nullptr},
        {{"script", "a.txt", "--choices", "1,-1"}, 2, nullptr},
        {{"script", "a.txt", "--choices", "1,,2"}, 2, nullptr},
        {{"script", "a.txt", "--lines", "--write"}, 2, nullptr},
        {{"script", "a.txt", "--loud"}, 2, nullptr},
        {{"script", "Data\\SCR\\none.txt", "--write"}, 1, "zvtool: cannot read Data\\SCR\\none.txt: no such file"},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.out.empty());
        if (c.message) EXPECT_EQ(r.err, std::string(c.message) + "\n");
    }
}

// A game folder with a block table, an item table, a save game (its digest in the settings), a
// quest file, a sea file with a clear count, a scene with a choice, and files to copy and delete.
class ZvtoolScriptRun : public ::testing::Test {
protected:
    // An item's id is its row in the item table: Anchor is 0 and Gold is 1, and the bank entry
    // must agree with that. The digest in the settings is taken from the finished save, as a save
    // that does not match it is refused.
    void SetUp() override {
        dir_.Write("Data/BlockList.txt",
                   "Block,\x8E\xE5\x96\x43,1,m.mqo,120,35.5,800,0,12.5,10,1,d,2.5,3,,600,1.5\r\n"
                   "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n");
        dir_.Write("Data/ItemList.txt",
                   "Item,Anchor,Media\\Icon\\b.png,9,錨,0,anchor,1\r\nItem,Gold,Media\\Icon\\c.png,2,money,500,gold,0\r\n");
        zv::SaveState s;
        s.Funds = 1000;
        s.SeaLevel = 2;
        zv::SaveBlockMark gun, hull;
        std::strcpy(gun.Name, "\x8E\xE5\x96\x43");
        gun.Unlocked = 1;
        std::strcpy(hull.Name, "Hull");
        s.blocks = {gun, hull};
        // Owner 2, flag 3. The big script never sets this flag, so finding the 4 in its report
        // shows that the flags were loaded from the save.
        s.campaign.ScriptFlags[2][3] = 4;
        s.bank[0] = {"Anchor", 0, 3};
        save_ = zv::FormatSave(s, false, zv::VersionNumber);
        dir_.Write("Data/SaveGame.dat", save_);
        // Kept as a member next to save_ so that tests can check that neither file was touched.
        settings_ = "GSum:" + util::Md5Hex(save_.data(), save_.size()) + "\r\n";
        dir_.Write("Data/Data.txt", settings_);

        zv::QuestRecord old;
        util::CopyText(old.title, "古い依頼");
        dir_.Write("Data/qustsav.dat", zv::FormatQuests({old}));
        dir_.Write("Data/Sea/m.txt", "zvSea\r\n@Title,T\r\n@ClerFlag,2\r\n");
        // Two choices with the values 1 and 2. Each leads to a scene that sets flag 9 to the same
        // value, so rTmp and flag 9 both tell which way was taken.
        dir_.Write("Data/ADV/s.txt",
                   "@TXT,どちらへ？\n@CASE,北へ,Data\\ADV\\north.txt,1\n@CASE,南へ,Data\\ADV\\south.txt,2\n@P\n");
        dir_.Write("Data/ADV/north.txt", "@TXT,N\n@Set_sFlag,9,1\n@P\n");
        dir_.Write("Data/ADV/south.txt", "@TXT,S\n@Set_sFlag,9,2\n@P\n");
        dir_.Write("Data/SCR/from.txt", "copied");
        dir_.Write("Data/SCR/gone.txt", "x");
    }
    // Runs the tool and parses its report. After a failed run it returns a null value instead of
    // parsing, since there may be no JSON in the output.
    nlohmann::json RunOk(const std::vector<std::string>& args) {
        const Result r = Tool(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
    }
    zvtest::TempDir dir_;
    std::string save_, settings_;
};

// Every command that runs without a network or a battle; each conditional's true branch sets a
// flag of owner 2, and a false one would set a wrong value.
const char* const kEverything =
    "; the first line: @SEEK,1 comes back to the line after it\r\n"
    "@Add_sFlag,0,1\r\n"
    "@IF_sFlag,0,<,3\r\n"
    "@SEEK,1\r\n"
    "@EndIf\r\n"
    "@Add_Money,500\r\n"
    "@IF_Money,=,1500\r\n"
    "@Set_sFlag,1,7\r\n"
    "@EndIf\r\n"
    "@IF_Money,<,100\r\n"
    "@Set_sFlag,1,99\r\n"
    "@EndIf\r\n"
    "@IF_SeaLevel,2,=\r\n"
    "@Add_sFlag,2,5\r\n"
    "@EndIf\r\n"
    "@Get_Rand,1\r\n"
    "@IF_rTmp,=,0\r\n"
    "@AddItem,Gold,150\r\n"
    "@EndIf\r\n"
    "@SubItem,Anchor,1\r\n"
    "@IF_ItemNum,2,=,Anchor\r\n"
    "@Set_sFlag,4,1\r\n"
    "@EndIf\r\n"
    "@AddQustTitle,北の海,提督,3,1\r\n"
    "@AddQustOverview,敵艦を,沈めよ\r\n"
    "@AddQustEnd\r\n"
    "@IFQust,北の海\r\n"
    "@Set_sFlag,5,1\r\n"
    "@EndIf\r\n"
    "@DelQust,古い依頼,1\r\n"
    "@IFQust,古い依頼,1\r\n"
    "@Set_sFlag,6,1\r\n"
    "@EndIf\r\n"
    "@Set_Bless,2,1.5\r\n"
    "@Use_Bless\r\n"
    "@IF_Bless,1\r\n"
    "@Set_sFlag,7,1\r\n"
    "@EndIf\r\n"
    "@IF_SeaCler,2,=,Data\\Sea\\m.txt\r\n"
    "@Set_sFlag,8,1\r\n"
    "@EndIf\r\n"
    "@CopyDir,Data\\SCR\\from.txt,Data\\SCR\\to.txt\r\n"
    "@IF_isFile,Data\\SCR\\to.txt\r\n"
    "@DelFile,Data\\SCR\\gone.txt\r\n"
    "@EndIf\r\n"
    "@UnlockBlock,Hull\r\n"
    "@SetAddModel,ブイ,Media\\Model\\buoy.mqo,1,2,3,0,0,90,0,Data\\SCR\\buoy.txt,1,1,1,0,5,100\r\n"
    "@ShowDialog,出港しますか？,1\r\n"
    "@ShowADV,Data\\ADV\\s.txt\r\n"
    "@END\r\n"
    "@Set_sFlag,10,1\r\n";

// Follows one long script by the marks it leaves: flag values, stacks, dialogs, scenes and files.
// A condition that goes the wrong way changes at least one of them, so read the expected values
// together with kEverything when adding a command.
TEST_F(ZvtoolScriptRun, EveryHeadlessCommandLeavesItsMark) {
    dir_.Write("Data/SCR/all.txt", kEverything);
    // Choices count from 0, so 1 takes the second way, to the south. The only question that uses
    // the answer no is the one about leaving port; the dialogs before it are notices.
    const auto j = RunOk({"script", "Data\\SCR\\all.txt", "--owner", "2", "--answers", "no", "--choices", "1"});
    EXPECT_EQ(j["result"], 0);
    EXPECT_EQ(j["rTmp"], 2) << "the value of the scene's choice";
    // The 1000 of the save and the 500 added. The script compares the sum with 1500 itself before
    // it sets flag 1 to 7.
    EXPECT_EQ(j["Funds"], 1500);
    EXPECT_EQ(j["SeaLevel"], 2);
    EXPECT_EQ(j["UseBless"], 1);
    EXPECT_EQ(j["Bless"], nlohmann::json::parse("[0,0,1.5,0,0]"));
    // 0: three turns of the @SEEK loop; 3: kept from the save; 9: the second choice's scene; 10: after @END.
    EXPECT_EQ(j["ScriptFlags"], nlohmann::json::parse("[3,7,5,4,1,1,1,1,1,2,0]"));
    ASSERT_EQ(j["warehouse"].size(), 30u);
    // Three anchors in the save less the one that @SubItem takes.
    EXPECT_EQ(j["warehouse"][0], nlohmann::json::parse(R"({"id":0,"count":2,"name":"Anchor"})"));
    // The 150 Gold are split into 99 and 51. They are added only if @Get_Rand,1 drew 0, so this
    // also shows which value was drawn.
    EXPECT_EQ(j["warehouse"][1], nlohmann::json::parse(R"({"id":1,"count":99,"name":"Gold"})"));
    EXPECT_EQ(j["warehouse"][2], nlohmann::json::parse(R"({"id":1,"count":51,"name":"Gold"})")) << "99 a stack";
    EXPECT_EQ(j["warehouse"][3]["count"], 0);
    EXPECT_EQ(j["dialogs"], nlohmann::json({U8(u8"北の海|を予定に追加しました。"), U8(u8"古い依頼|を予定から削除しました。"),
                                            U8(u8"以下の物が開発され、|造艦に使用可能になりました。| |Hull"),
                                            U8(u8"出港しますか？")}));
    // The scene reached through the choice is listed as well as the one the script opened.
    EXPECT_EQ(j["scenes"], nlohmann::json({"Data\\ADV\\s.txt", "Data\\ADV\\south.txt"}));
    EXPECT_TRUE(j["mission"].is_null());

    // Files change for real; the save game does not without --write.
    EXPECT_EQ(dir_.Read("Data/SCR/to.txt"), "copied");
    EXPECT_FALSE(dir_.Exists("Data/SCR/gone.txt"));
    std::vector<zv::QuestRecord> quests;
    // Read back with the game's own reader, using its relative path in the scratch folder. One
    // quest is left of two: the old one was deleted and the new one added.
    ASSERT_EQ(zv::ReadQuestFile(zv::QuestFilePath, quests), 0);
    ASSERT_EQ(quests.size(), 1u);
    EXPECT_STREQ(quests[0].title, "北の海");
    EXPECT_STREQ(quests[0].overview, "敵艦を,沈めよ");
    // The script line names no owner for the quest; it is the one given with --owner.
    EXPECT_EQ(quests[0].ownerModel, 2);
    EXPECT_EQ(dir_.Read("Data/SaveGame.dat"), save_);
    EXPECT_EQ(dir_.Read("Data/Data.txt"), settings_);
}

// An entry outside the offered choices is used up and means the first choice: with 5,1 the first
// scene goes north and the second south. The values of rTmp and flag 9 are those of the last scene
// played.
TEST_F(ZvtoolScriptRun, ChoicesGivenInOrderElseTheFirst) {
    dir_.Write("Data/SCR/two.txt", "@ShowADV,Data\\ADV\\s.txt\r\n@ShowADV,Data\\ADV\\s.txt\r\n");
    struct Case {
        std::vector<std::string> extra;
        const char* scenes;
        int rTmp, flag9;
    } cases[] = {
        {{}, R"(["Data\\ADV\\s.txt","Data\\ADV\\north.txt","Data\\ADV\\s.txt","Data\\ADV\\north.txt"])", 1, 1},
        {{"--choices", "1"}, R"(["Data\\ADV\\s.txt","Data\\ADV\\south.txt","Data\\ADV\\s.txt","Data\\ADV\\north.txt"])", 1, 1},
        {{"--choices", "0,1"}, R"(["Data\\ADV\\s.txt","Data\\ADV\\north.txt","Data\\ADV\\s.txt","Data\\ADV\\south.txt"])", 2, 2},
        {{"--choices", "5,1"}, R"(["Data\\ADV\\s.txt","Data\\ADV\\north.txt","Data\\ADV\\s.txt","Data\\ADV\\south.txt"])", 2, 2},
    };
    for (const Case& c : cases) {
        // An owner is given so that the report has a row of flags in which flag 9 can be read.
        std::vector<std::string> args = {"script", "Data\\SCR\\two.txt", "--owner", "0"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // The four fixed arguments come first, so index 5 is the list after --choices, when there
        // is one.
        SCOPED_TRACE(args.size() > 4 ? args[5] : "none");
        const auto j = RunOk(args);
        EXPECT_EQ(j["scenes"], nlohmann::json::parse(c.scenes));
        EXPECT_EQ(j["rTmp"], c.rTmp);
        EXPECT_EQ(j["ScriptFlags"][9], c.flag9);
    }
}

// Calls the message function directly with two answers, no and then yes. Question b takes the no
// although its default is yes, and c takes the yes against its default of no; d and e find the
// list empty and fall back to their own defaults.
TEST_F(ZvtoolScriptRun, QuestionsTakeTheAnswersInOrderElseTheirDefault) {
    zvtool::ToolGame tool;
    std::ostringstream err;
    // An ASSERT, because the next line dereferences the game, which is there only after a
    // successful start.
    ASSERT_TRUE(zvtool::StartToolGame(zvtool::Options{}, err, tool));
    zv::Game& g = *tool.g;
    {
        // Hooks itself into the dialogs, scenes and scripts for as long as it lives. The inner
        // block ends that life before the checks below, which expect the hooks to be empty again.
        zvtool::ScriptAutomation automation({zv::AnswerNo, zv::AnswerYes}, {});
        EXPECT_EQ(zv::ShowMessage(g, "a", zv::DialogOk), zv::AnswerYes) << "OK takes no answer";
        EXPECT_EQ(zv::ShowMessage(g, "b", zv::DialogYesNo), zv::AnswerNo);
        EXPECT_EQ(zv::ShowMessage(g, "c", zv::DialogYesNo, zv::AnswerNo), zv::AnswerYes);
        EXPECT_EQ(zv::ShowMessage(g, "d", zv::DialogYesNo, zv::AnswerNo), zv::AnswerNo) << "answers used up: the default";
        EXPECT_EQ(zv::ShowMessage(g, "e", zv::DialogYesNo), zv::AnswerYes);
        EXPECT_EQ(automation.Dialogs(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    }
    EXPECT_FALSE(zv::DialogAutomation().answer) << "the hooks go with the run";
    EXPECT_FALSE(zv::SceneAutomation().choose);
    EXPECT_FALSE(zv::ScriptAutomation().sortie);
    // From here on g refers to a game that is gone. The game is dropped first and the kit ended
    // after it.
    tool.g.reset();
    tool.kit->End();
}

// The second run arrives at 1250, not 1500, because the first one left the save at 1000.
TEST_F(ZvtoolScriptRun, WriteSavesTheGameAndWithoutItTheSaveIsUntouched) {
    dir_.Write("Data/SCR/w.txt", "@Add_Money,250\r\n@UnlockBlock,Hull\r\n");
    RunOk({"script", "Data\\SCR\\w.txt"});
    EXPECT_EQ(dir_.Read("Data/SaveGame.dat"), save_);
    EXPECT_EQ(dir_.Read("Data/Data.txt"), settings_);

    const auto j = RunOk({"script", "Data\\SCR\\w.txt", "--write"});
    EXPECT_EQ(j["Funds"], 1250);
    EXPECT_TRUE(j["ScriptFlags"].empty()) << "no owner";
    // The save command compares the file with the digest in the settings, so ok means that --write
    // renewed both together.
    const auto saved = RunOk({"save"});
    EXPECT_EQ(saved["digest"], "ok");
    EXPECT_EQ(saved["Funds"], 1250);
    // Hull is the second block and was locked in the save.
    EXPECT_EQ(saved["blocks"][1]["Unlocked"], 1);
}

// A mission that starts ends the script, so the money command after it does not run and Funds
// stays at 1000. A file that is no sea file is passed over and the script goes on to 1001.
TEST_F(ZvtoolScriptRun, GoMissionNamesTheSeaFileAndEndsTheRun) {
    dir_.Write("Data/SCR/go.txt", "@GoMission,Data\\Sea\\m.txt,0\r\n@Add_Money,1\r\n");
    // from.txt holds only the word copied, without the zvSea line that m.txt begins with.
    dir_.Write("Data/SCR/nogo.txt", "@GoMission,Data\\SCR\\from.txt,0\r\n@Add_Money,1\r\n");
    auto j = RunOk({"script", "Data\\SCR\\go.txt"});
    EXPECT_EQ(j["result"], 1);
    EXPECT_EQ(j["mission"], "Data\\Sea\\m.txt");
    EXPECT_EQ(j["Funds"], 1000);
    j = RunOk({"script", "Data\\SCR\\nogo.txt"});
    EXPECT_EQ(j["result"], 0) << "not a sea file";
    EXPECT_TRUE(j["mission"].is_null());
    EXPECT_EQ(j["Funds"], 1001);
}

// The question is asked again after each no, and once the answers run out its default is yes. The
// number of questions is therefore the number of no answers plus one.
TEST_F(ZvtoolScriptRun, AFullWarehouseAsksToThrowAwayUntilTheAnswersRunOut) {
    // 29 free stacks of 99 take 2,871 of 3,000: 129 do not fit.
    dir_.Write("Data/SCR/full.txt", "@AddItem,Gold,3000\r\n@Add_Money,1\r\n");
    struct Case {
        const char* answers;
        int questions;
    } cases[] = {{"", 1}, {"yes", 1}, {"no", 2}, {"no,no", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const auto j = RunOk({"script", "Data\\SCR\\full.txt", "--answers", c.answers});
        // rTmp keeps the number of items that found no room.
        EXPECT_EQ(j["rTmp"], 129);
        EXPECT_EQ(j["Funds"], 1001) << "the run goes on";
        // The last of the 30 slots is full. The first one holds the anchors, which leaves 29 for
        // Gold.
        EXPECT_EQ(j["warehouse"][29]["count"], 99);
        int questions = 0;
        // Other messages may be among the dialogs, so only those with the throw-away question are
        // counted; each match adds 1.
        for (const auto& d : j["dialogs"])
            questions += d.get<std::string>().find(U8(u8"を破棄しますか？")) != std::string::npos;
        EXPECT_EQ(questions, c.questions);
    }
}

// One extra byte at the end is enough for the digest in the settings not to fit. Unlike the save
// command, script prints no report then, and --write must not replace the damaged file.
TEST_F(ZvtoolScriptRun, ADamagedSaveIsNotRunOn) {
    dir_.Write("Data/SCR/a.txt", "@Add_Money,1\r\n");
    dir_.Write("Data/SaveGame.dat", save_ + "x");
    const Result r = Tool({"script", "Data\\SCR\\a.txt", "--write"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(dir_.Read("Data/SaveGame.dat"), save_ + "x") << "nothing moved aside or written";
}

}  // namespace
