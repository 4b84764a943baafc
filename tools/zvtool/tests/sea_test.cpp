// zvtool sea: the summary and the battle setup of a sea file read with a data folder's tables,
// run in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "zvtool/command.h"

namespace {

using zvtest::Tool;
using Result = zvtest::ToolResult;

using zvtest::U8;

// Builds a ship file whose text part is the given name, an empty design note, a 0 and the mod tag
// "Data". The leading line break matters, because the text starts straight after the last binary
// cell.
std::string ShipBytes(const std::vector<std::pair<int, int>>& blocks, const std::string& name) {
    // The qualifier is needed: a plain ShipBytes call would resolve to this function and recurse
    // without end.
    return zvtest::ShipBytes(blocks, "\r\n" + name + "\r\n\r\n0\r\nData\r\n");
}

// Holds one small game folder, rebuilt for each test because gtest makes a new fixture object per
// test. A test may therefore add files, as the data folder test does, without affecting the
// others. The expected numbers below are derived from the tables and the sea file written here, so
// a change to a row or a line usually changes several assertions.
class ZvtoolSea : public ::testing::Test {
protected:
    void SetUp() override {
        // A block's type is its row number here, so the order of the rows counts: Hull is 0,
        // Bridge is 1 and Wing is 2. The ship files below refer to the blocks by these numbers.
        dir_.Write("Data/BlockList.txt",
                   "Block,Hull,0,m.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
                   "Block,Bridge,3,m.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n"
                   "Block,Wing,3,m.mqo,10,40,10,0,0,0,0,wing,1,0\r\n");
        dir_.Write("Data/CannonList.txt", "");
        // Gold stands second on purpose of the lookup: its index is 1, which can't be mistaken for
        // a zero left by default.
        dir_.Write("Data/ItemList.txt", "Item,Anchor,a.png,9,d,0,l,0\r\nItem,Gold,g.png,2,d,500,l,0\r\n");
        // Cell 0 holds type 1 (Bridge) and cell 1 holds type 0 (Hull), which gives two live blocks
        // in columns 0 and 1 of the first row.
        dir_.Write("Data/Ship/A.dat", ShipBytes({{0, 1}, {1, 0}}, "Akagi"));
        dir_.Write("Data/Ship/W.dat", ShipBytes({{0, 2}}, "Wing"));
        // Plain literals here are CP932, as the game's files are.
        dir_.Write("Data/Sea/m.txt",
                   "zvSea,1,0\r\n"
                   "@Title,第一海域\r\n"
                   "@Overview,a|b\r\n@Reward,155,0\r\n@SeaLavel,2\r\n@NextSeaLavel,12000\r\n@ClerFlag,3\r\n"
                   "@SetDropItem,Gold,4,4,100\r\n@SetDropItem,Nothing,1,1,100\r\n"
                   "@CampNameB,Red\r\n@SeaUseModName,Mod,2\r\n@ShipType,0\r\n@ShowShipName,1\r\n"
                   "@SeaSetBGM,3\r\n@SeaSetFogStartEndRewite,10,900\r\n@SeaFogColor,1,2,3\r\n@SeaOPAdv,op.txt\r\n"
                   "@SetSeaWinCost,沈没,1,100,win.txt\r\n"
                   "@SetSeaPCDSAdv,sunk.txt\r\n@SeaSetTimeLimit,10,-100,time.txt\r\n"
                   "@SeaSetTGPos,1,5,6,7,300,40,cap.txt,1,con.txt\r\n"
                   "@BiginShip16\r\n@LoadShip16,Data\\Ship\\A.dat\r\n@EndShip16\r\n"
                   "@BiginShip16\r\n@LoadShip16,Data\\Ship\\W.dat\r\n@IFFShip16,1\r\n@DCostShip16,-1\r\n"
                   "@PosShip16,100,0,50\r\n@RotShip16,0,90,0\r\n@SetAI,60,2,1500\r\n@EndShip16\r\n"
                   "@BiginShip16\r\n@LoadShip16,Data\\Ship\\Missing.dat\r\n@NetShip16,5,1,10\r\n@EndShip16\r\n");
    }
    zvtest::TempDir dir_;
};

TEST_F(ZvtoolSea, SummaryWithDrops) {
    const Result r = Tool({"sea", "Data\\Sea\\m.txt", "--summary"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& i = j["missionInfo"];
    // The title is CP932 in the sea file and UTF-8 in the report, so the expected text has to be a
    // u8 literal. A plain literal would be compared in the wrong encoding.
    EXPECT_EQ(i["title"], U8(u8"第一海域"));
    EXPECT_EQ(i["overview"], "a|b");
    EXPECT_EQ(i["reward"], 155);
    EXPECT_EQ(i["sortieCost"], 15);
    EXPECT_EQ(i["seaLevel"], 2);
    // The file asks for 12000, and the report shows the value held down to 9998.
    EXPECT_EQ(i["nextSeaLevel"], 9998);
    EXPECT_EQ(i["clearFlag"], 3);
    // One of the three ship sections has a @NetShip16 line.
    EXPECT_EQ(i["netShipCount"], 1);
    // The file names camp B but not camp A, so this is the default name.
    EXPECT_EQ(i["campNameA"], U8(u8"帝國海軍"));
    EXPECT_EQ(i["campNameB"], "Red");
    EXPECT_EQ(i["modName"], "Mod");
    EXPECT_EQ(i["modMode"], 2);
    EXPECT_EQ(i["shipType"], 0);
    // The file sets two drops, yet the list has five entries. The size is asserted first because j
    // is const: reading past the end of a const array is undefined and could crash the run instead
    // of failing the test.
    ASSERT_EQ(j["drops"].size(), 5u);
    EXPECT_EQ(j["drops"][0]["itemName"], "Gold");
    EXPECT_EQ(j["drops"][0]["itemIndex"], 1);
    // The range in the file is 4 to 4, so the count is fixed and the check doesn't depend on
    // chance.
    EXPECT_EQ(j["drops"][0]["count"], 4);
    EXPECT_EQ(j["drops"][0]["percent"], 100);
    // No row of ItemList.txt is called Nothing, and -1 marks an entry without an item.
    EXPECT_EQ(j["drops"][1]["itemIndex"], -1);
}

TEST_F(ZvtoolSea, BattleSetup) {
    // The same sea file as in the summary test, this time with forward slashes; both separators
    // are accepted.
    const Result r = Tool({"sea", "Data/Sea/m.txt", "--battle"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["missionInfo"]["reward"], 10);  // a battle load does not read the reward
    EXPECT_EQ(j["missionInfo"]["sortieCost"], 0);  // a network mission: no small-reward rule
    // The third ship's file does not exist, but its section still takes a slot. Later slot numbers
    // therefore follow the sections in the file, not the ships that could be read.
    ASSERT_EQ(j["ships"].size(), 3u);
    const auto& a = j["ships"][0];
    EXPECT_EQ(a["slot"], 0);
    EXPECT_EQ(a["name"], "Akagi");
    EXPECT_EQ(a["liveBlocks"], 2);
    EXPECT_EQ(a["slotRole"], 1);
    EXPECT_EQ(a["namePlateShown"], 1);
    // Cells are left out unless --cells is given; the next test covers that case.
    EXPECT_FALSE(a.contains("cells"));
    const auto& w = j["ships"][1];
    EXPECT_EQ(w["side"], 1);
    EXPECT_EQ(w["kind"], 1);
    EXPECT_EQ(w["namePlateShown"], 0);  // mode 1 hides the other side's plates
    // The sink rule for side 1 is worth 100 and W is the one ship the file puts on that side, so
    // its share is that whole 100 plus 0.1. The comparison allows for rounding, since 100.1 has no
    // exact binary form.
    EXPECT_DOUBLE_EQ(w["sinkShare"].get<double>(), 100.1);
    EXPECT_EQ(w["position"], nlohmann::json::parse("[100, 0, 50]"));
    // The three numbers of @SetAI,60,2,1500 arrive in this order as delay, behaviour and
    // parameter.
    EXPECT_EQ(w["ai"]["startDelay"], 60);
    EXPECT_EQ(w["ai"]["behaviour"], 2);
    EXPECT_EQ(w["ai"]["behaviourParam"], 1500);
    const auto& missing = j["ships"][2];
    // A ship whose file is missing is an empty ship, not an error: the exit code stays 0 and its
    // AI entry still carries the slot number.
    EXPECT_EQ(missing["liveBlocks"], 0);
    EXPECT_EQ(missing["ai"]["slot"], 2);
    ASSERT_EQ(j["winTable"].size(), 2u);  // side 0 from the player-sunk rule, side 1 from the file
    EXPECT_EQ(j["winTable"][0]["side"], 0);
    EXPECT_EQ(j["winTable"][0]["sink"], -100);
    EXPECT_EQ(j["winTable"][1]["side"], 1);
    EXPECT_EQ(j["winTable"][1]["sinkScene"], "win.txt");
    // The file gives 10 and the report 60 times that, 600.
    EXPECT_EQ(j["timeLimit"], 600);
    EXPECT_EQ(j["timeLimitScene"], "time.txt");
    EXPECT_EQ(j["capturePoint"]["enabled"], 1);
    EXPECT_EQ(j["capturePoint"]["contestedScene"], "con.txt");
    EXPECT_EQ(j["namePlateMode"], 1);
    ASSERT_EQ(j["netSeats"].size(), 1u);
    EXPECT_EQ(j["netSeats"][0]["slot"], 2);
    // The @NetShip16 line carries no name, so the seat gets the default one.
    EXPECT_EQ(j["netSeats"][0]["name"], U8(u8"無名"));
    // These two counts add up to two although the battle has three ship slots.
    EXPECT_EQ(j["report"]["sortiedA"], 1);
    EXPECT_EQ(j["report"]["metB"], 1);
    EXPECT_EQ(j["bgmIndex"], 3);
    EXPECT_EQ(j["fog"]["mode"], 1);
    EXPECT_EQ(j["fog"]["end"], 900);
    EXPECT_EQ(j["fog"]["colour"], nlohmann::json::parse("[1, 2, 3]"));
    EXPECT_EQ(j["openingScene"], "op.txt");
    EXPECT_EQ(j["playerSunkScene"], "sunk.txt");
}

TEST_F(ZvtoolSea, CellsListThePresentBlocksWithTheirTurnedOffsets) {
    const Result r = Tool({"sea", "Data\\Sea\\m.txt", "--battle", "--cells"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // Two entries for the two occupied cells, although the ship file stores 4096.
    ASSERT_EQ(j["ships"][0]["cells"].size(), 2u);
    EXPECT_EQ(j["ships"][0]["cells"][1]["column"], 1);
    // Ship A is not turned, so column 1 lies one step of 30 along the third axis.
    EXPECT_EQ(j["ships"][0]["cells"][1]["offset"], nlohmann::json::parse("[0, 0, 30]"));
    // The aircraft turned by 90 degrees about the pivot 0: its block stays at the origin.
    ASSERT_EQ(j["ships"][1]["cells"].size(), 1u);
    // The list must be present even when empty, because looking up an absent key in a const json
    // object is not allowed.
    EXPECT_EQ(j["ships"][2]["cells"].size(), 0u);
}

TEST_F(ZvtoolSea, TheDataFolderOption) {
    // In this table Bridge is row 0. Ship A's cell 1, a Hull under the standard table, now counts
    // as a Bridge, while its cell 0 of type 1 has no row and drops out, which leaves one live
    // block.
    dir_.Write("Mod/BlockList.txt", "Block,Bridge,3,m.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n");
    dir_.Write("Mod/CannonList.txt", "");
    const Result r = Tool({"--data", "Mod", "sea", "Data\\Sea\\m.txt", "--battle"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ships"][0]["liveBlocks"], 1);  // block type 1 is not in the mod's one-row table
}

// Separates two kinds of failure: exit code 1 for a file that can't be used, with one exact
// message that repeats the path as typed, and 2 for a wrong command line, with the usage text. In
// both, stdout stays empty. The usage cases include neither mode, both modes, and --cells with
// --summary.
TEST_F(ZvtoolSea, FailuresAndUsage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        // Null means that the usage text is expected instead of an exact message.
        const char* message;
    } cases[] = {
        {{"sea", "Data\\Sea\\none.txt", "--summary"}, 1, "zvtool: cannot read Data\\Sea\\none.txt: no such file"},
        {{"sea", "Data\\Ship\\A.dat", "--battle"}, 1, "zvtool: cannot read Data\\Ship\\A.dat: not a sea file"},
        {{"sea", "../m.txt", "--summary"}, 1, "zvtool: cannot read ../m.txt: not a path inside the game folder"},
        {{"sea", "Data\\Sea\\m.txt"}, 2, nullptr},
        {{"sea", "Data\\Sea\\m.txt", "--summary", "--battle"}, 2, nullptr},
        {{"sea", "Data\\Sea\\m.txt", "--summary", "--cells"}, 2, nullptr},
        {{"sea", "--battle"}, 2, nullptr},
        {{"sea", "a.txt", "b.txt", "--battle"}, 2, nullptr},
        {{"sea", "Data\\Sea\\m.txt", "--battle", "--fast"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(r.out.empty()) << c.args.back();
        // Comparing the whole of stderr also shows that nothing else, such as a complaint about a
        // table, was written.
        if (c.message) EXPECT_EQ(r.err, std::string(c.message) + "\n");
        else EXPECT_NE(r.err.find("usage: zvtool sea"), std::string::npos) << r.err;
    }
}

}  // namespace
