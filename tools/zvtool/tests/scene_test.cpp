// zvtool scene: a scene file's command lines as the player reads them, texts in UTF-8, run in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ship/scramble.h"
#include "support/script.h"
#include "support/temp_dir.h"
#include "tool_run.h"

namespace {

using zvtest::Tool;
using zvtest::U8;
using Result = zvtest::ToolResult;

// Plain literals here are CP932, as the game's files are.
const std::string kScene = "# comment\r\n@TXT,見張員「艦影！」\r\n\r\nplain text\r\n@CASE,北へ,,Data\\ADV\\n.txt,3\r\n@P\r\n";

TEST(ZvtoolScene, CommandLinesWithTheirFieldsPlainOrScrambled) {
    zvtest::TempDir dir;
    dir.Write("plain.txt", kScene);
    std::string body = kScene;
    int position = 0;
    // Descramble is run on plain text to make the scrambled one, which works because applying it a
    // second time undoes the first. The position starts at 0 with the first byte after the mark,
    // and the mark line itself stays readable.
    zv::Descramble(body.data(), position, body.size());
    dir.Write("sealed.txt", "zvEnc,\r\n" + body);
    const Result plain = Tool({"scene", "plain.txt"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const auto j = nlohmann::json::parse(plain.out);
    EXPECT_EQ(j["scrambled"], false);
    ASSERT_EQ(j["lines"].size(), 3u);
    EXPECT_EQ(j["lines"][0]["line"], 2);
    EXPECT_EQ(j["lines"][0]["command"], "@TXT");
    EXPECT_EQ(j["lines"][0]["fields"], nlohmann::json::array({U8(u8"見張員「艦影！」")}));
    EXPECT_EQ(j["lines"][1]["line"], 5);
    EXPECT_EQ(j["lines"][1]["fields"], nlohmann::json::array({U8(u8"北へ"), " ", "Data\\ADV\\n.txt", "3"}))
        << "the ,, rule leaves a blank field";
    EXPECT_EQ(j["lines"][2]["command"], "@P");

    const Result sealed = Tool({"scene", "sealed.txt"});
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    const auto k = nlohmann::json::parse(sealed.out);
    EXPECT_EQ(k["scrambled"], true);
    ASSERT_EQ(k["lines"].size(), 3u);
    // Both forms must give the same commands and fields. Only the numbers move, by one, because
    // the mark takes up a line: @TXT goes from 2 to 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(k["lines"][i]["command"], j["lines"][i]["command"]);
        EXPECT_EQ(k["lines"][i]["fields"], j["lines"][i]["fields"]);
        EXPECT_EQ(k["lines"][i]["line"], j["lines"][i]["line"].get<int>() + 1) << "the mark is line 1";
    }
}

TEST(ZvtoolScene, FailuresAndUsage) {
    zvtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Data/folder.txt");
    // Five characters and three raw bytes, one of them zero, so the length 8 must be given.
    dir.Write("bad.txt", std::string("@TXT,\x81\x00\xff", 8));
    const Result garbage = Tool({"scene", "bad.txt"});
    EXPECT_EQ(garbage.code, 0) << garbage.err;
    // The JSON parser throws on text that is not valid UTF-8, so getting this far also shows that
    // the broken bytes were turned into something valid.
    EXPECT_EQ(nlohmann::json::parse(garbage.out)["lines"].size(), 1u);
    // Here the messages include the line break, as the whole error output is compared. With
    // nullptr only the exit code and the empty output count.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"scene", "none.txt"}, 1, "zvtool: cannot read none.txt: no such file\n"},
        {{"scene", "../x.txt"}, 1, "zvtool: cannot read ../x.txt: not a path inside the game folder\n"},
        {{"scene", "Data\\folder.txt"}, 1, "zvtool: cannot read Data\\folder.txt: no such file\n"},
        {{"scene"}, 2, nullptr},
        {{"scene", "a.txt", "b.txt"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.size();
        if (c.message) EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
