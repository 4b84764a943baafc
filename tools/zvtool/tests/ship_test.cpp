// zvtool ship: the report of a ship file read with a data folder's tables, run in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

using zvtest::ShipBytes;

// Supplies a six-row block table, a cannon table with one row, and a ship using four of the
// blocks. The report's totals can be worked out by hand from these rows, so edit the rows and the
// expected figures together.
class ZvtoolShip : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("Data/BlockList.txt",
                   "Block,Hull,0,m.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
                   "Block,Gun,1,m.mqo,20,50,20,0,0,0,0,gun,2.5,0\r\n"
                   "Block,Engine,2,m.mqo,10,80,30,0,0,0,0,engine,3:1.5,1\r\n"
                   "Block,Bridge,3,m.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n"
                   "Block,Magazine,4,m.mqo,10,60,10,0,50,0,0,mag,10,0\r\n"
                   "Block,GunX,1,m.mqo,20,50,20,0,0,0,0,gunx,1,0\r\n");
        // Mounts find their cannon by block name. Gun has a row here and GunX has none, which
        // gives one known and one unknown weapon.
        dir_.Write("Data/CannonList.txt", "Cannon,Gun,0,60,3,5,s.mqo,10,5,1,20,f.wav,e.wav,0,0,0\r\n");
        // Cell 300 is 1*256 + 2*16 + 12, that is layer 1, row 2, column 12. Types are row numbers
        // of BlockList.txt: Bridge, Gun, Magazine and GunX. No cell uses type 2, the Engine.
        dir_.Write("ship.dat", ShipBytes({{0, 3}, {1, 1}, {2, 4}, {300, 5}}, "\r\nKongo\r\n100%\r\n0\r\nMod\r\n"));
    }
    zvtest::TempDir dir_;
};

TEST_F(ZvtoolShip, ReportsTheAssembledShip) {
    const Result r = Tool({"ship", "ship.dat"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["read"], 0);
    EXPECT_EQ(j["name"], "Kongo");
    // The percent sign must come back unchanged.
    EXPECT_EQ(j["designNote"], "100%");
    EXPECT_EQ(j["modTag"], "Mod");
    EXPECT_EQ(j["kind"], 0);
    // Bridge 40, Gun 50, Magazine 60 and GunX 50 add up to 200.
    EXPECT_FLOAT_EQ(j["weight"].get<float>(), 200.0f);
    EXPECT_EQ(j["liveBlocks"], 4);
    // Gun and GunX both count, since this goes by the block's kind and not by whether a cannon row
    // exists.
    EXPECT_EQ(j["turretBlocks"], 2);
    ASSERT_EQ(j["weaponCount"], 2);
    // Highest column first: the unknown gun at column 12 of layer 1 row 2 comes before column 1.
    EXPECT_EQ(j["mounts"][0]["layer"], 1);
    EXPECT_EQ(j["mounts"][0]["row"], 2);
    EXPECT_EQ(j["mounts"][0]["column"], 12);
    // A gun without a cannon row keeps its place in the list with a null cannon, so code that
    // reads the report must expect null here.
    EXPECT_TRUE(j["mounts"][0]["cannon"].is_null());
    EXPECT_EQ(j["mounts"][1]["cannon"], "Gun");
    EXPECT_EQ(j["mounts"][1]["Barrels"], 3);
    // Every block in grid order, with its cell, row and name.
    ASSERT_EQ(j["blocks"].size(), 4u);
    EXPECT_EQ(j["blocks"][0]["layer"], 0);
    EXPECT_EQ(j["blocks"][0]["column"], 0);
    EXPECT_EQ(j["blocks"][0]["name"], "Bridge");
    EXPECT_EQ(j["blocks"][2]["column"], 2);
    EXPECT_EQ(j["blocks"][2]["name"], "Magazine");
    EXPECT_EQ(j["blocks"][3]["layer"], 1);
    EXPECT_EQ(j["blocks"][3]["row"], 2);
    EXPECT_EQ(j["blocks"][3]["column"], 12);
    EXPECT_EQ(j["blocks"][3]["type"], 5);
    EXPECT_EQ(j["blocks"][3]["name"], "GunX");
    // A tenth of the weight: 200 / 10.
    EXPECT_DOUBLE_EQ(j["figures"]["displacement"].get<double>(), 20.0);
    // The 3 barrels of Gun alone; the unknown gun adds none.
    EXPECT_EQ(j["figures"]["barrels"], 3);
    // Gun's 2.5 plus GunX's 1. The unknown gun does count here, because the figure comes from the
    // block rows.
    EXPECT_DOUBLE_EQ(j["figures"]["ammoUse"].get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(j["figures"]["ammoSupply"].get<double>(), 10.0);
    EXPECT_DOUBLE_EQ(j["figures"]["commandBlocks"].get<double>(), 1.0);
    // No engine: the question, whose No keeps the ship in the harbor.
    EXPECT_EQ(j["sortieCheck"]["result"], 1);
    EXPECT_TRUE(j["sortieCheck"]["question"].get<bool>());
    // The cast is needed because a u8 literal is made of char8_t, which std::string::find does not
    // take.
    EXPECT_NE(j["sortieCheck"]["message"].get<std::string>().find(reinterpret_cast<const char*>(u8"主機関が存在しません。")),
              std::string::npos);
}

// A ship that can't be read still produces a JSON report, with exit code 1 and the reason in
// "read". Usage errors give exit code 2 and no report is parsed.
TEST_F(ZvtoolShip, FailuresAndUsage) {
    // A sea file's header, so the file exists but is not a ship. The same file gives -1 without
    // --mark and -3 with it.
    dir_.Write("sea.dat", "zvSea,1\r\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        int read;  // -99: no report expected
    } cases[] = {
        {{"ship", "missing.dat"}, 1, -2},
        {{"ship", "sea.dat"}, 1, -1},
        {{"ship", "sea.dat", "--mark", "abcdef"}, 1, -3},
        {{"ship"}, 2, -99},
        {{"ship", "a.dat", "b.dat"}, 2, -99},
        {{"ship", "ship.dat", "--mark"}, 2, -99},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.size();
        // Parsing must be skipped for usage errors: nlohmann's parse throws on text that isn't
        // JSON.
        if (c.read != -99) {
            const auto j = nlohmann::json::parse(r.out);
            EXPECT_EQ(j["read"], c.read);
            // The sortie check is filled in even when no ship was read.
            EXPECT_TRUE(j["sortieCheck"]["message"].is_string());
        }
    }
}

}  // namespace
