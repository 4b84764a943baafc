// zvtool script: an event script's command lines as JSON, hidden lines decoded, run in-process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"
#include "util/digest.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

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
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.out.empty());
        if (c.message) EXPECT_EQ(r.err, std::string(c.message) + "\n");
    }
}

}  // namespace
