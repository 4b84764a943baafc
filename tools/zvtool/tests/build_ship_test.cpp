// zvtool build-ship: text blueprints turned into ship files, run in-process in a scratch game folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ship/ship_file.h"
#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "zvtool/command.h"

namespace {

using zvtest::Tool;
using Result = zvtest::ToolResult;

using zvtest::U8;

// Plain literals are the game's CP932, as the converted tables in Data/ are.
const char* kBlocks =
    "Block,船体,0,m.mqo,30,10,50,0,0,0,0,hull,0,0\r\n"
    "Block,主砲塔,1,m.mqo,60,25,1500,1,0,0,1,gun,1,3\r\n"
    "Block,機関,2,m.mqo,40,30,800,0,10,0,1,engine,0.5:1,2\r\n"
    "Block,艦橋,3,m.mqo,60,15,500,1,0,0,1,bridge,0,0\r\n"
    "Block,弾薬庫,4,m.mqo,40,20,300,0,60,0,1,mag,10,0\r\n"
    "Block,燃料槽,5,m.mqo,30,15,200,0,40,0,1,fuel,20,0\r\n"
    "Block,操縦席,3,m.mqo,20,1,800,1,0,4,1,cockpit,1,0\r\n";
// The order follows the rows of kBlocks, because a cell's blockType is the row's index in the
// table: the turret is the second row, so kGun is 1. A row added to kBlocks needs its name at the
// same place here, and kBlockCount, now 7, is the table size handed to ParseShipFile.
enum { kHull, kGun, kEngine, kBridge, kMagazine, kFuel, kCockpit, kBlockCount };

// Sixteen dots, the full width of a grid row, so a blueprint padded with it can only go wrong by
// its number of rows.
const char* kEmptyRow = "................\n";

// Each test gets its own scratch folder holding the default block table. Blueprint and ship paths
// are mostly given relative to that folder, both to the tool and to dir_.
class BuildShip : public ::testing::Test {
protected:
    void SetUp() override { dir_.Write("Data/BlockList.txt", kBlocks); }

    // Parses the written ship with the game's own reader. The check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value, so after a failed parse the caller
    // still gets a ship object and its own checks run on whatever it holds.
    std::unique_ptr<zv::ShipFileData> ReadBack(const std::string& path) {
        auto data = std::make_unique<zv::ShipFileData>();
        EXPECT_EQ(zv::ParseShipFile(dir_.Read(path), nullptr, kBlockCount, *data), zv::ShipReadOk) << path;
        return data;
    }
    // Goes through the whole grid and counts only cells whose present is exactly 1, so a stray
    // block anywhere changes the total, even where a test does not look at that cell by itself.
    int CountBlocks(const zv::ShipFileData& d) {
        int n = 0;
        for (auto& layer : d.cells)
            for (auto& row : layer)
                for (auto& cell : row) n += cell.present == 1;
        return n;
    }

    zvtest::TempDir dir_;
};

// A small complete ship: every grid position names where its cell must land.
const std::string kShip = U8(u8"# 試験艦\n"
                             u8"name: 試験艦 一号\n"
                             u8"note: 100% 試験用\n"
                             u8"\n"
                             u8"H = 船体\n"
                             u8"T = 主砲塔 rot 0,180,0\n"
                             u8"E=機関\n"
                             u8"B = 艦橋\n"
                             u8"M = 弾薬庫\n"
                             u8"F = 燃料槽\n"
                             u8"layer 0\n"
                             u8"HHHH\n"
                             u8".EMF\n"
                             u8"layer 2\n"
                             u8"................\n"
                             u8"................\n"
                             u8"................\n"
                             u8".....B.........T\n");

// Nine blocks are expected: four hulls and three others in layer 0, then the bridge and the turret
// in layer 2. In the last text row B follows five dots and T is the sixteenth character, which
// gives columns 5 and 15.
TEST_F(BuildShip, PlacesEveryCharacterAtItsCellWithItsTurn) {
    dir_.Write("bp.txt", kShip);
    const Result r = Tool({"build-ship", "bp.txt", "Data/Ship/Test/One.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = ReadBack("Data/Ship/Test/One.dat");
    // The ship file holds CP932, so these compare with plain literals. The same name is compared
    // in UTF-8 further down, where it comes from the JSON report.
    EXPECT_STREQ(d->name, "試験艦 一号");
    EXPECT_STREQ(d->designNote, "100% 試験用");
    // No --data is given, so the tag is the name of the default folder.
    EXPECT_STREQ(d->modTag, "Data");
    EXPECT_EQ(CountBlocks(*d), 9);
    // Blueprint layer = the game's row (height); text row = the game's layer (x); text column = column (z).
    struct Cell {
        // The first index is the text row and the second the blueprint layer. The turret in the
        // fourth row of layer 2 is therefore cells[3][2][15], not cells[2][3][15].
        int layer, row, column, type;
    } cells[] = {{0, 0, 0, kHull}, {0, 0, 3, kHull},     {1, 0, 1, kEngine}, {1, 0, 2, kMagazine},
                 {1, 0, 3, kFuel}, {3, 2, 5, kBridge},   {3, 2, 15, kGun}};
    for (const Cell& c : cells) {
        const zv::DesignCell& cell = d->cells[c.layer][c.row][c.column];
        EXPECT_EQ(cell.present, 1) << c.layer << ',' << c.row << ',' << c.column;
        EXPECT_EQ(cell.blockType, c.type) << c.layer << ',' << c.row << ',' << c.column;
    }
    EXPECT_EQ(d->cells[1][0][0].present, 0);  // '.' stays empty
    // The blueprint gives angles in degrees and the ship file holds radians: rot 0,180,0 must come
    // back as pi around the second axis and exactly zero around the first.
    EXPECT_NEAR(d->cells[3][2][15].rotation[1], 3.14159265f, 1e-6);
    EXPECT_EQ(d->cells[3][2][15].rotation[0], 0.0f);
    // The legend line for B has no rot, which means no turn.
    EXPECT_EQ(d->cells[3][2][5].rotation[1], 0.0f);

    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["name"], U8(u8"試験艦 一号"));
    EXPECT_EQ(j["kind"], 0);
    EXPECT_EQ(j["blocks"], 9);
    EXPECT_EQ(j["sortieCheck"]["result"], 0);
}

// The cockpit and the bridge share the type number 3 in the table and differ in their later
// fields, so this blueprint with a lone cockpit shows that the two are told apart when the kind is
// chosen.
TEST_F(BuildShip, KindComesFromTheCommandBlockAndTheReportShowsAFailingCheck) {
    dir_.Write("plane.txt", U8(u8"name: 試験機\nC = 操縦席\nlayer 5\nC\n"));
    const Result r = Tool({"build-ship", "plane.txt", "plane.dat"});
    // A ship that fails the sortie check is still a successful build: the exit code stays 0 and
    // only sortieCheck in the report tells of it.
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string bytes = dir_.Read("plane.dat");
    // The kind has a line of its own just before the mod tag. Searching for both together keeps
    // another lone 1 in the file from passing for it.
    EXPECT_NE(bytes.find("\r\n1\r\nData\r\n"), std::string::npos);  // kind line 1: an aircraft
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["kind"], 1);
    // No turret: the ship is written all the same, and the report says why it may not sortie.
    EXPECT_EQ(j["sortieCheck"]["result"], 1);
    EXPECT_EQ(j["sortieCheck"]["message"], U8(u8"砲塔が存在しません。|配置して下さい。"));
}

// Spaces around a row are trimmed before columns are counted, so the first H of the indented row
// lands in column 0. The blank line and the comment between the rows are not rows either: .H is
// text row 1, not 3.
TEST_F(BuildShip, ToleratesCommentsBlankLinesLineEndsAndAByteOrderMark) {
    dir_.Write("bp.txt", "\xEF\xBB\xBF" + U8(u8"  # a comment\r\n\r\nname:  艦  \r\nH = 船体   \r\n\r\n"
                                              u8"layer 15\r\n  H.H  \r\n\r\n# between rows\r\n.H\r\n"));
    const Result r = Tool({"build-ship", "bp.txt", "out.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = ReadBack("out.dat");
    EXPECT_STREQ(d->name, "艦");
    // The blueprint has no note line, which leaves the note empty and is no error.
    EXPECT_STREQ(d->designNote, "");
    EXPECT_EQ(CountBlocks(*d), 3);
    // Layer 15 is the highest one allowed, so this also covers the upper end of the range.
    EXPECT_EQ(d->cells[0][15][0].present, 1);
    EXPECT_EQ(d->cells[0][15][2].present, 1);
    EXPECT_EQ(d->cells[1][15][1].present, 1);
}

// Each case breaks one rule in an otherwise small blueprint. Complaints about a line carry its
// number, counted from 1; those about the blueprint as a whole, such as a missing name or no
// blocks, have none.
TEST_F(BuildShip, BadBlueprintsNameTheirLineAndWriteNothing) {
    const std::string head = U8(u8"name: 艦\nH = 船体\n");
    std::string seventeenRows = head + "layer 0\n";
    for (int i = 0; i < 17; ++i) seventeenRows += kEmptyRow;
    // The length cases sit just past their limits: sixteen two-byte characters make a name of 32
    // bytes against 31, and the note has 64 against 63. The long row has 17 columns against 16.
    struct Case {
        std::string text;
        std::string message;  // UTF-8, after "bp.txt"
    } cases[] = {
        {head + "layer 0\nHHX\n", ":4: unknown block 'X'"},
        {head + "layer 0\nH" + U8(u8"砲") + "\n", U8(u8":4: unknown block '砲'")},
        {head + "T = H\nlayer 0\nT\n", ":3: unknown block name 'H'"},
        {U8(u8"name: 艦\nG = 主砲\nlayer 0\nG\n"), U8(u8":2: unknown block name '主砲'")},
        {head + "H = " + U8(u8"船体") + "\n", ":3: 'H' is defined twice"},
        {head + ". = " + U8(u8"船体") + "\n", ":3: a legend character is one ASCII letter"},
        {head + U8(u8"砲 = 主砲塔") + "\n", ":3: a legend character is one ASCII letter"},
        {head + "T = " + U8(u8"主砲塔") + " rot 0,90\n", ":3: 'rot' takes three angles"},
        {head + "T = " + U8(u8"主砲塔") + " rot 0,x,0\n", ":3: 'rot' takes three angles"},
        {head + "layer 0\nHHHHHHHHHHHHHHHHH\n", ":4: a row has more than 16 columns"},
        {seventeenRows, ":20: layer 0 has more than 16 rows"},
        {head + "layer 16\nH\n", ":3: a layer is a number from 0 to 15"},
        {head + "layer top\nH\n", ":3: a layer is a number from 0 to 15"},
        {head + "layer 1\nH\nlayer 1\nH\n", ":5: layer 1 is given twice"},
        {head + "HH\n", ":3: expected 'name:', 'note:'"},
        {U8(u8"H = 船体\nlayer 0\nH\n"), ": no 'name:' line"},
        {U8(u8"name:\nH = 船体\nlayer 0\nH\n"), ": no 'name:' line"},
        {U8(u8"name: 一二三四五六七八九十一二三四五六\nH = 船体\nlayer 0\nH\n"), ":1: the name is longer than 31 bytes"},
        {U8(u8"name: 鷗\nH = 船体\nlayer 0\nH\n"), ":1: the name has characters the game's text cannot hold"},
        {head + "note: " + std::string(64, 'n') + "\nlayer 0\nH\n", ":3: the note is longer than 63 bytes"},
        {head + "name: again\nlayer 0\nH\n", ":3: a second 'name:' line"},
        {head + "layer 0\n...\n", ": no blocks in any layer"},
    };
    for (const Case& c : cases) {
        dir_.Write("bp.txt", c.text);
        const Result r = Tool({"build-ship", "bp.txt", "out.dat"});
        EXPECT_EQ(r.code, 1) << c.message;
        // rfind with position 0 matches only at the start of the text, so it is a starts-with
        // test. The messages above may therefore leave off the end of a complaint.
        EXPECT_EQ(r.err.rfind("bp.txt" + c.message, 0), 0u) << "expected bp.txt" << c.message << "\ngot " << r.err;
        // The JSON report belongs to a finished build, so a refused blueprint must leave standard
        // output empty.
        EXPECT_TRUE(r.out.empty()) << c.message;
        // Nothing removes out.dat between cases, so once one case has written it the later ones
        // fail here too; the first failure is the one to look at.
        EXPECT_FALSE(dir_.Exists("out.dat")) << c.message;
    }
}

// Exit code 1 means that the command was understood but could not be done, and 2 that the
// arguments were wrong. The word --x counts as a bad option, not as the name of a blueprint.
TEST_F(BuildShip, MissingFilesAndUsage) {
    dir_.Write("bp.txt", kShip);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;  // start of the complaint, or nullptr
    } cases[] = {
        {{"build-ship", "none.txt", "out.dat"}, 1, "none.txt: cannot read the blueprint"},
        {{"build-ship"}, 2, nullptr},
        {{"build-ship", "bp.txt"}, 2, nullptr},
        {{"build-ship", "bp.txt", "out.dat", "more"}, 2, nullptr},
        {{"build-ship", "--x", "out.dat"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.size();
        // For usage errors only the exit code is pinned down, so their wording can change without
        // touching this test.
        if (c.err) {
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        }
        EXPECT_FALSE(dir_.Exists("out.dat"));
    }
    // Without a table in Data/ at all (not run from a game folder).
    std::remove("Data/BlockList.txt");
    // The blueprint is a good one, so only the missing table can stop the run. The complaint has
    // to name the folder given with --data.
    const Result r = Tool({"--data", "Nowhere", "build-ship", "bp.txt", "out.dat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("zvtool: no block table in Nowhere", 0), 0u) << r.err;
    EXPECT_FALSE(dir_.Exists("out.dat"));
}

// MyMod's table has one row in front of the usual ones, which moves the hull from index 0 to 1. A
// tool that read Data's table by mistake would write 0.
TEST_F(BuildShip, DataFolderGivesTheTableAndTheModTagAndAbsolutePathsWork) {
    // The mod's table has the hull at another index.
    dir_.Write("MyMod/BlockList.txt", std::string("Block,Other,0,m.mqo,1,1,1,0,0,0,0,x,0,0\r\n") + kBlocks);
    dir_.Write("bp.txt", U8(u8"name: 改\nH = 船体\nlayer 0\nH\n"));
    // Neither deep nor deep/er exists yet, so the tool has to make the folders on the way to its
    // output.
    const std::string out = (dir_.Path() / "deep/er/ship.dat").string();
    const Result r = Tool({"--data", "MyMod", "build-ship", (dir_.Path() / "bp.txt").string(), out});
    ASSERT_EQ(r.code, 0) << r.err;
    auto d = std::make_unique<zv::ShipFileData>();
    // ReadBack does not serve here: it passes kBlockCount, and this table has one row more.
    ASSERT_EQ(zv::ParseShipFile(dir_.Read("deep/er/ship.dat"), nullptr, kBlockCount + 1, *d), zv::ShipReadOk);
    EXPECT_EQ(d->cells[0][0][0].blockType, kHull + 1);
    EXPECT_STREQ(d->modTag, "MyMod");
}

// The output path already holds text that is no ship. Parsing it back and finding the nine blocks
// of kShip shows that the new ship took its place.
TEST_F(BuildShip, RebuildingReplacesTheOldFile) {
    dir_.Write("out.dat", "old contents");
    dir_.Write("bp.txt", kShip);
    ASSERT_EQ(Tool({"build-ship", "bp.txt", "out.dat"}).code, 0);
    EXPECT_EQ(CountBlocks(*ReadBack("out.dat")), 9);
}

}  // namespace
