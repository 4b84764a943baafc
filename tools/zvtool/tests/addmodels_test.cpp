// zvtool addmodels: the added-model file as JSON in file order, texts in UTF-8, run in-process.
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
const char* kFile =
    "# 港の模型\r\n"
    "LoadDoc,Media\\Model\\Doc.mqo,0,0,0,0,0,0,1,1,1,16,4,16\r\n"
    "AddModel,水兵,Media\\Model\\Harbor\\Sailor.mqo,-110,14,40,1,0,90,0,Data\\SCR\\Harbor\\Sailor.txt,1,2,0.5\r\n"
    "AddModel, ,..\\outside.mqo,1,2,3\r\n";

// Runs the addmodels command in-process against files written to a temporary folder and checks its
// exit code and JSON. The first test covers the three ways of choosing the file: the default data
// folder, one given with --data, and a path named on the command line. The second covers the runs
// that must fail.
TEST(ZvtoolAddModels, TheDataFoldersFileThenDataAndANamedFile) {
    zvtest::TempDir dir;
    dir.Write("Data/AddModel.dat", kFile);
    dir.Write("Mod/AddModel.dat", "AddModel,Only,m.mqo,0,0,0,0\r\n");

    const Result r = Tool({"addmodels"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // The file has four lines, but the comment and the LoadDoc line give no entry, so the first
    // AddModel line is index 0.
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["index"], 0);
    EXPECT_EQ(j[0]["name"], U8(u8"水兵"));
    EXPECT_EQ(j[0]["modelFile"], "Media\\Model\\Harbor\\Sailor.mqo");
    EXPECT_EQ(j[0]["position"], nlohmann::json({-110, 14, 40}));
    EXPECT_EQ(j[0]["plateMode"], 1);
    // The file holds degrees and the report radians: 90 comes out as half of pi.
    EXPECT_NEAR(j[0]["rotation"][1].get<double>(), 1.5707963, 1e-6);
    EXPECT_EQ(j[0]["script"], "Data\\SCR\\Harbor\\Sailor.txt");
    EXPECT_EQ(j[0]["scale"], nlohmann::json({1, 2, 0.5}));
    // The sailor's line ends with the scale, so the values after it keep their default of 0.
    EXPECT_EQ(j[0]["activationDistance"], 0);
    EXPECT_EQ(j[0]["keepFacing"], 0);
    EXPECT_EQ(j[0]["plateHeight"], 0);
    EXPECT_EQ(j[1]["name"], "");
    // This line stops after the position, and a missing plate mode reads as -1, not 0.
    EXPECT_EQ(j[1]["plateMode"], -1);
    EXPECT_EQ(j[1]["modelFile"], "") << "an unsafe path is dropped";

    const Result mod = Tool({"--data", "Mod", "addmodels"});
    ASSERT_EQ(mod.code, 0) << mod.err;
    const auto m = nlohmann::json::parse(mod.out);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["name"], "Only");

    const Result named = Tool({"addmodels", "Mod\\AddModel.dat"});
    ASSERT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(nlohmann::json::parse(named.out).size(), 1u);
}

TEST(ZvtoolAddModels, FailuresAndArguments) {
    zvtest::TempDir dir;
    // Code 1 stands for a file that cannot be read and 2 for wrong arguments.
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"addmodels"}, 1},  // no file at all
        {{"addmodels", "Data\\none.dat"}, 1},
        {{"addmodels", "../outside.dat"}, 1},
        {{"addmodels", "a", "b"}, 2},
        {{"addmodels", "--x"}, 2},
    };
    for (const auto& c : cases) {
        const Result r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        // A failed run must leave standard output empty, so a reader of the JSON never gets half a
        // report.
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
