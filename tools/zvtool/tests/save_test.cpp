// zvtool save: the report of a save game read against the folder's tables and settings, run
// in-process; the digest is checked but nothing is moved.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game.h"
#include "ship/save_game.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "util/digest.h"

namespace {

using zvtest::Tool;
using Result = zvtest::ToolResult;

// In C++20 a u8 literal is made of char8_t, which std::string does not accept. Reading the same
// bytes through a char pointer is allowed and changes nothing in them.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class ZvtoolSave : public ::testing::Test {
protected:
    // Builds a folder whose parts agree: the two marks in the save follow the order of the two
    // table rows, and the settings hold the digest of the save. A test that rewrites one part
    // breaks that agreement on purpose.
    void SetUp() override {
        dir_.Write("Data/BlockList.txt",
                   "Block,\x8E\xE5\x96\x43,1,m.mqo,120,35.5,800,0,12.5,10,1,d,2.5,3,,600,1.5\r\n"
                   "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n");
        zv::SaveState s;
        s.Funds = 1500;
        s.SeaLevel = 3;
        s.report[3] = 4;
        s.Result = 2;
        zv::SaveBlockMark gun;
        std::strcpy(gun.Name, "\x8E\xE5\x96\x43");  // 主砲
        gun.Unlocked = 1;
        zv::SaveBlockMark hull;
        std::strcpy(hull.Name, "Hull");
        s.blocks = {gun, hull};
        std::strcpy(s.campaign.campNameA, "\x8E\xE5\x96\x43");
        std::strcpy(s.campaign.ShipPath, "Data\\ShipData2.dat");
        s.campaign.PendingLevel = 4;
        // Flag 9 of the last of the 20 rows, so a report that cut the table short would lose it.
        s.campaign.ScriptFlags[19][9] = -7;
        s.campaign.Bless[1] = 1.25f;
        s.bank[0] = {"\x8E\xE5\x96\x43", 2, 6};
        s.carried[4] = {"x", 1, 1};
        // The false makes this the main save; the mod test below passes true.
        save_ = zv::FormatSave(s, false, zv::VersionNumber);
        dir_.Write("Data/SaveGame.dat", save_);
        // The digest is taken over the very bytes written to SaveGame.dat, so it has to be worked
        // out after save_ has its final content.
        dir_.Write("Data/Data.txt", "GSum:" + util::Md5Hex(save_.data(), save_.size()) + "\r\n");
    }
    zvtest::TempDir dir_;
    std::string save_;
};

TEST_F(ZvtoolSave, ReportsTheMainSaveWithItsDigestChecked) {
    const Result r = Tool({"save"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["read"], 0);
    EXPECT_EQ(j["digest"], "ok");
    EXPECT_EQ(j["cVer"], zv::VersionNumber);
    EXPECT_EQ(j["Funds"], 1500);
    EXPECT_EQ(j["PendingLevel"], 4);
    // Only report[3] was set in SetUp, so the three entries before it come out as 0.
    EXPECT_EQ(j["Report"], nlohmann::json::parse("[0,0,0,4]"));
    EXPECT_EQ(j["Result"], 2);
    EXPECT_EQ(j["campNameA"], U8(u8"主砲"));
    EXPECT_EQ(j["ShipPath"], "Data\\ShipData2.dat");
    EXPECT_EQ(j["CurrentSlot"], 2);  // from the ship path's file name
    EXPECT_EQ(j["SlotCredit"].size(), 27u);
    EXPECT_EQ(j["ScriptFlags"].size(), 20u);
    EXPECT_EQ(j["ScriptFlags"][19][9], -7);
    // 1.25 has an exact binary form, so the float survives the way through text and JSON and can
    // be compared without a tolerance.
    EXPECT_EQ(j["Bless"][1], 1.25);
    ASSERT_EQ(j["ItemBank"].size(), 30u);
    EXPECT_EQ(j["ItemBank"][0]["name"], U8(u8"主砲"));
    EXPECT_EQ(j["ItemBank"][0]["id"], 2);
    EXPECT_EQ(j["ItemBank"][0]["count"], 6);
    EXPECT_EQ(j["Items"][4]["id"], 1);
    ASSERT_EQ(j["blocks"].size(), 2u);
    EXPECT_EQ(j["blocks"][0]["Name"], U8(u8"主砲"));
    EXPECT_EQ(j["blocks"][0]["Unlocked"], 1);
    // The mark in the save was given no unlock level. The 10 stands in the gun's row of the block
    // table, which shows that the report joins the save with the table.
    EXPECT_EQ(j["blocks"][0]["UnlockLevel"], 10);
    EXPECT_EQ(j["blocks"][1]["Unlocked"], 0);
}

// Naming the main save by its path must not skip the digest check. The report is still printed
// although the exit code is 1.
TEST_F(ZvtoolSave, TamperedSaveIsReportedAndLeftWhereItIs) {
    std::string bytes = save_;
    // Turns over a single bit. XOR with a nonzero value always changes the byte, and the length
    // stays the same, so the digest is what gives the change away.
    bytes[30] = static_cast<char>(bytes[30] ^ 0x10);
    dir_.Write("Data/SaveGame.dat", bytes);
    const Result r = Tool({"save", "Data\\SaveGame.dat"});
    EXPECT_EQ(r.code, 1);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["digest"], "mismatch");
    EXPECT_EQ(j["read"], zv::SaveDamaged);
    EXPECT_EQ(dir_.Read("Data/SaveGame.dat"), bytes);
    EXPECT_FALSE(dir_.Exists("Data/SaveGame.dat.damaged"));
}

// The settings hold a digest for the main save only, so a mod save is reported as unchecked and
// still gives exit code 0.
TEST_F(ZvtoolSave, ModSaveHasNoCampaignFields) {
    zv::SaveState s;
    s.campaign.UseBless = 1;
    dir_.Write("Mod/SaveGame.dat", zv::FormatSave(s, true, zv::VersionNumber));
    const Result r = Tool({"save", "Mod/SaveGame.dat", "--mod"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["digest"], "unchecked");
    EXPECT_EQ(j["UseBless"], 1);
    EXPECT_FALSE(j.contains("Funds"));
    EXPECT_FALSE(j.contains("campNameA"));
}

TEST_F(ZvtoolSave, RefusalsAndUsage) {
    // Replaces the settings with ones that have no GSum line. The refusal below must then come
    // from the cut in the save, not from a digest that no longer fits.
    dir_.Write("Data/Data.txt", "BGMVol:50\r\n");
    dir_.Write("Data/SaveGame.dat", save_.substr(0, 500));
    Result r = Tool({"save"});
    EXPECT_EQ(r.code, 1);
    // A save that is too short still gets its JSON report, with the reason in read.
    EXPECT_EQ(nlohmann::json::parse(r.out)["read"], zv::SaveTruncated);
    EXPECT_EQ(Tool({"save", "Data\\None.dat"}).code, 1);
    EXPECT_EQ(Tool({"save", "../outside.dat"}).code, 1);
    EXPECT_EQ(Tool({"save", "a", "b"}).code, 2);
    EXPECT_EQ(Tool({"save", "--bogus"}).code, 2);
}

}  // namespace
