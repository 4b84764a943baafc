// zvtool tables: the report of a data folder's block and cannon tables, run in-process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tool_run.h"
#include "zvtool/command.h"

namespace {

using zvtest::Tool;
using Result = zvtest::ToolResult;

// Views the UTF-8 bytes of a u8 literal as a plain string; no conversion takes place.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Splits the tables over two folders: the block list is under Data and the cannon list under Mod.
// A run with --data Mod has to combine them, while a run without the option finds no cannon list.
class ZvtoolTables : public ::testing::Test {
protected:
    void SetUp() override {
        // A plain row named in CP932 ("主砲" is 8E E5 96 43) with a capped level, and a texture row.
        dir_.Write("Data/BlockList.txt",
                   "Block,\x8E\xE5\x96\x43,1,m.mqo,120,35.5,800,0,12.5,10000,1,d,2.5,3,,600,1.5\r\n"
                   "Tex,Deck,-2,x,4,10\r\n");
        // The first row asks for 12 barrels, above the limit of 10. The second names Ship.dat
        // where the first has a model file.
        dir_.Write("Mod/CannonList.txt",
                   "Cannon,\x8E\xE5\x96\x43,0,120,12,6,s.mqo,9.5,20.5,0.1,110,f.wav,e.wav,1,1,2\r\n"
                   "Cannon,Plane,-5,300,1,0,Ship.dat,4,0,0.5,f.wav,e.wav,1,0,0\r\n");
        // The file named by the Plane row. It holds just the header word, and the report counts it
        // as one carried ship.
        dir_.Write("Ship.dat", "zvShip");
    }
    zvtest::TempDir dir_;
};

TEST_F(ZvtoolTables, ReportsBothTablesByFieldName) {
    const Result r = Tool({"--data", "Mod", "tables"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["blocks"].size(), 2u);  // the mod has no block list: the standard one is read
    const auto& b = j["blocks"][0];
    EXPECT_EQ(b["Name"], U8(u8"主砲"));
    EXPECT_EQ(b["Kind"], 1);
    // The row says 10000; the level is held down to 9999.
    EXPECT_EQ(b["UnlockLevel"], 9999);
    EXPECT_EQ(b["Weight"], 35.5);
    EXPECT_EQ(b["SoundRadius"], 1.5);  // the empty sound path shifted the plain row
    // With the empty field gone, 1.5 moves up into the radius and nothing is left for the scale,
    // which stays at 1.0.
    EXPECT_EQ(b["Scale"], 1.0);
    EXPECT_EQ(b["Encoded"], 0);
    EXPECT_EQ(j["blocks"][1]["TexValue"], 4);
    // Guards the key names themselves, since they are what readers of the JSON depend on.
    for (const char* key : {"Name", "Kind", "TexValue", "Durability", "Weight", "Price", "PlacedValueA",
                            "ExplosivePower", "Params", "UnlockLevel", "PlacedValueB", "Description", "AnimMode",
                            "SoundRadius", "Scale", "ExtraText", "Encoded"}) {
        EXPECT_TRUE(b.contains(key)) << key;
    }
    ASSERT_EQ(j["cannons"].size(), 2u);
    const auto& c = j["cannons"][0];
    // 12 in the row, held down to 10.
    EXPECT_EQ(c["Barrels"], 10);
    // An exact comparison: a float 0.1 simply widened to double would print as 0.10000000149 and
    // fail here.
    EXPECT_EQ(c["Spread"], 0.1);
    EXPECT_EQ(c["ShellFactor"], 0.12);
    EXPECT_EQ(c["ShellDrag"], 0.992);
    EXPECT_EQ(j["cannons"][1]["Penetration"], 0);
    EXPECT_EQ(j["cannons"][1]["Aimed"], 0);
    EXPECT_EQ(j["carriedShips"], 1);
}

TEST_F(ZvtoolTables, MissingTablesGiveEmptyListsAndArgumentsAreUsageErrors) {
    // Mod/CannonList.txt is still there, so the empty cannon list below also shows that Mod is not
    // searched without --data.
    std::filesystem::remove_all(dir_.Path() / "Data");
    const Result r = Tool({"tables"});
    // Missing tables are reported on stderr but are not a failure; stdout still holds valid JSON
    // with two empty lists.
    EXPECT_EQ(r.code, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["blocks"].empty());
    EXPECT_TRUE(j["cannons"].empty());
    EXPECT_NE(r.err.find("BlockList.txt"), std::string::npos);
    const Result extra = Tool({"tables", "more"});
    EXPECT_EQ(extra.code, 2);
    EXPECT_NE(extra.err.find("usage: zvtool tables"), std::string::npos);
}

}  // namespace
