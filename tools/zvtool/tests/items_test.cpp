// zvtool items: the item table as JSON in file order, texts in UTF-8, run in-process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

// Plain literals here are CP932, as the game's files are.
const char* kTable =
    "# comment\r\n"
    "Item,軍資金袋,Media\\Img\\Item\\Item01.png,2,金貨の袋。|資金が増える。,1000,資金,0\r\n"
    "Itemx,not,an,item\r\n"
    "Item,錨,,9\r\n";

// The three tables have two, one and three items, so the size of the array alone tells which of
// them was read. In kTable the Itemx row is left out, which shows that the first field must be
// Item as a whole and not merely begin with it.
TEST(ZvtoolItems, TheDataFoldersTableThenDataAndANamedFile) {
    zvtest::TempDir dir;
    dir.Write("Data/ItemList.txt", kTable);
    dir.Write("Mod/ItemList.txt", "Item,Only,i.png,1,d,2.5,l,1\r\n");
    dir.Write("Data/Other.txt", "Item,A,,0\r\nItem,B,,0\r\nItem,C,,0\r\n");

    const Result r = Tool({"items"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["itemName"], U8(u8"軍資金袋"));
    EXPECT_EQ(j[0]["icon"], "Media\\Img\\Item\\Item01.png");
    EXPECT_EQ(j[0]["kind"], 2);
    EXPECT_EQ(j[0]["description"], U8(u8"金貨の袋。|資金が増える。"));
    EXPECT_EQ(j[0]["value"], 1000.0);
    EXPECT_EQ(j[0]["label"], U8(u8"資金"));
    EXPECT_EQ(j[0]["noBox"], 0);
    // This row stops after its fourth field and has an empty icon, and is listed all the same.
    EXPECT_EQ(j[1]["itemName"], U8(u8"錨"));
    EXPECT_EQ(j[1]["kind"], 9);

    const Result mod = Tool({"--data", "Mod", "items"});
    ASSERT_EQ(mod.code, 0) << mod.err;
    const auto m = nlohmann::json::parse(mod.out);
    ASSERT_EQ(m.size(), 1u);
    // The value is a real number: 2.5 must not be cut to 2.
    EXPECT_EQ(m[0]["value"], 2.5);
    EXPECT_EQ(m[0]["noBox"], 1);

    // The file was written with a forward slash and is named here with a backslash, so both must
    // lead to the same place.
    const Result named = Tool({"items", "Data\\Other.txt"});
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(nlohmann::json::parse(named.out).size(), 3u);
}

TEST(ZvtoolItems, FailuresAndArguments) {
    // Stays empty, but has to live until the end of the test so that the tool runs in a scratch
    // folder without an item table.
    zvtest::TempDir dir;
    // Code 1 stands for a table that cannot be read, 2 for wrong arguments.
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"items"}, 1},                      // no table at all
        {{"items", "Data\\none.txt"}, 1},
        {{"items", "../outside.txt"}, 1},    // not inside the game folder
        {{"items", "a", "b"}, 2},
        {{"items", "--mod"}, 2},
    };
    for (const auto& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
