// zvtool quests: the quest file's quests as JSON, in schedule order, texts in UTF-8, run in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

// The first quest fills in every field that is checked and the second gives only the least, so the
// defaults can be seen next to real values.
TEST(ZvtoolQuests, TheDefaultFileInScheduleOrder) {
    zvtest::TempDir dir;
    // Plain literals here are CP932, as the game's files are.
    dir.Write("Data/qustsav.dat",
              "zelQustSave,100\r\n\r\n"
              "@Title,護衛任務,軍令部,7,3\r\n@Overview,港へ|急げ, 今すぐ\r\n@End\r\n"
              "@Title,Old,r,1\r\n@End\r\n");
    const Result r = Tool({"quests"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["title"], U8(u8"護衛任務"));
    EXPECT_EQ(j[0]["requester"], U8(u8"軍令部"));
    EXPECT_EQ(j[0]["tag"], 7);
    EXPECT_EQ(j[0]["ownerModel"], 3);
    // The overview is the rest of its line after the first comma, so a comma inside the text is
    // kept and does not start a new field.
    EXPECT_EQ(j[0]["overview"], U8(u8"港へ|急げ, 今すぐ"));
    EXPECT_EQ(j[1]["title"], "Old");
    // The second @Title line ends after the tag. An owner that is not given reads as -9999, which
    // keeps it apart from owner 0.
    EXPECT_EQ(j[1]["ownerModel"], -9999);
    EXPECT_EQ(j[1]["overview"], "");
}

// An empty file and one with no readable quest both count as read: exit code 0 and an empty array.
// Only a file that cannot be opened is a failure.
TEST(ZvtoolQuests, AnotherFileGarbageAndFailures) {
    zvtest::TempDir dir;
    // The length is given because the text has a zero byte in it; without the 8 the string would
    // end after its first byte.
    dir.Write("Data/other.dat", std::string("\x81\x00@Title", 8));
    dir.Write("Data/none.dat", "");
    const Result ok = Tool({"quests", "Data\\none.dat"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(nlohmann::json::parse(ok.out), nlohmann::json::array());
    const Result garbage = Tool({"quests", "Data/other.dat"});
    EXPECT_EQ(garbage.code, 0) << garbage.err;
    EXPECT_EQ(nlohmann::json::parse(garbage.out), nlohmann::json::array());

    // A folder with a file's name must be refused in the same words as a missing file.
    std::filesystem::create_directories(dir.Path() / "Data/folder.dat");
    struct Case {
        std::vector<std::string> args;
        int code;
        // The whole complaint without its line break, with the path spelled as it was typed;
        // nullptr marks a usage error, where the usage text is looked for instead.
        const char* message;
    } cases[] = {
        {{"quests"}, 1, "zvtool: cannot read Data\\qustsav.dat: no such file"},
        {{"quests", "../q.dat"}, 1, "zvtool: cannot read ../q.dat: not a path inside the game folder"},
        {{"quests", "Data\\folder.dat"}, 1, "zvtool: cannot read Data\\folder.dat: no such file"},
        {{"quests", "a.dat", "b.dat"}, 2, nullptr},
        {{"quests", "--all"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(r.out.empty()) << c.args.back();
        if (c.message) EXPECT_EQ(r.err, std::string(c.message) + "\n");
        else EXPECT_NE(r.err.find("usage: zvtool quests"), std::string::npos) << r.err;
    }
}

}  // namespace
