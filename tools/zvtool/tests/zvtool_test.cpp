// zvtool: the model report and the command line, run in-process on documents written by the test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/model/animation.h"
#include "kit/model/mqo.h"
#include "zvtool/command.h"
#include "zvtool/model_command.h"
#include "support/temp_dir.h"

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Two objects (the second hidden and named in Japanese), one textured material of two.
const char* const kDoc =
    "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
    "Material 2 {\r\n\t\"grey\" col(0.5 0.5 0.5 1)\r\n\t\"deck\" tex(\"Deck.png\")\r\n}\r\n"
    "Object \"hull\" {\r\n\tvertex 3 {\r\n\t\t-10 0 0\r\n\t\t0 5 20\r\n\t\t10 -2 0\r\n\t}\r\n"
    "\tface 1 {\r\n\t\t3 V(0 1 2) M(1)\r\n\t}\r\n}\r\n"
    "Object \"煙突\" {\r\n\tdepth 1\r\n\tvisible 0\r\n\tvertex 1 {\r\n\t\t0 30 0\r\n\t}\r\n}\r\n"
    "Eof\r\n";

// Runs the two parsers and the report directly, without files or a command line. Both parsers fill
// the same ModelData.
TEST(ZvtoolModelReport, ListsFramesCountsTexturesAnimationsAndBoundsInUtf8) {
    kit::ModelData data;
    std::string error;
    ASSERT_TRUE(kit::mqo::Parse(kDoc, "Models", data, error)) << error;
    // The model has to be parsed first, because the animation's key line refers to its 煙突 frame by
    // name.
    ASSERT_TRUE(kit::anim::Parse(U8(u8"anim 出港 90\nkey 煙突 45 move 0 1 0\nanim idle 0\n"), data, error)) << error;
    const nlohmann::ordered_json j = zvtool::ModelReport(data);
    // The ordered type keeps keys in the order they were added; plain json would sort them and put
    // "animations" before "loaded".
    EXPECT_EQ(j.begin().key(), "loaded");
    EXPECT_EQ(j["loaded"], true);
    ASSERT_EQ(j["frames"].size(), 2u);
    EXPECT_EQ(j["frames"][0]["name"], "hull");
    EXPECT_EQ(j["frames"][0]["visible"], true);
    EXPECT_EQ(j["frames"][1]["name"], U8(u8"煙突"));
    EXPECT_EQ(j["frames"][1]["visible"], false);
    // Depth 1 makes the object a child of the nearest shallower one before it, here hull at index
    // 0.
    EXPECT_EQ(j["frames"][1]["parent"], 0);
    EXPECT_EQ(j["vertices"], 4);
    EXPECT_EQ(j["faces"], 1);
    EXPECT_EQ(j["materials"], 2);
    // The untextured grey material adds no entry. The path is the folder passed to the parser
    // joined to the name in the document.
    EXPECT_EQ(j["textures"], nlohmann::ordered_json::array({"Models\\Deck.png"}));
    ASSERT_EQ(j["animations"].size(), 2u);
    EXPECT_EQ(j["animations"][0]["name"], U8(u8"出港"));
    EXPECT_EQ(j["animations"][0]["totalTime"], 90.0);
    EXPECT_EQ(j["animations"][1]["name"], "idle");
    EXPECT_EQ(j["min"], nlohmann::ordered_json::array({-10.0, -2.0, 0.0}));
    // The 30 comes from the hidden 煙突 object, so hidden frames count towards the bounds.
    EXPECT_EQ(j["max"], nlohmann::ordered_json::array({10.0, 30.0, 20.0}));
}

// One run of the tool and what it must leave behind. The two text fields are fragments to search
// for, not whole outputs.
struct CommandLine {
    std::vector<std::string> args;
    int code;
    const char* stderrHas;  // a piece of what goes to stderr ("" for nothing)
    // Empty here makes no demand, unlike stderrHas, where empty means that stderr must be empty.
    const char* stdoutHas;
};

class ZvtoolCommandLine : public ::testing::TestWithParam<CommandLine> {
protected:
    zvtest::TempDir dir_;
};

// Writes the same three model files for every case, then checks the exit code and both streams.
// The animation file shares the model's base name, which is how loading ship.mqo also yields the
// "sail" animation.
TEST_P(ZvtoolCommandLine, ExitsWithItsCode) {
    dir_.Write("models/ship.mqo", kDoc);
    dir_.Write("models/ship.anim", "anim sail 10\n");
    // The first 120 bytes end in the middle of the word Object, just after the complete material
    // block, so the header is valid and the failure comes from the body.
    dir_.Write("models/bad.mqo", std::string(kDoc).substr(0, 120));
    std::ostringstream out, err;
    EXPECT_EQ(zvtool::Run(GetParam().args, out, err), GetParam().code);
    EXPECT_NE(err.str().find(GetParam().stderrHas), std::string::npos) << err.str();
    // Needed as a separate check because an empty string is found in any text, so the search above
    // would pass whatever was printed.
    if (*GetParam().stderrHas == '\0') {
        EXPECT_EQ(err.str(), "");
    }
    EXPECT_NE(out.str().find(GetParam().stdoutHas), std::string::npos) << out.str();
    // Codes 0 and 1 both promise valid JSON on stdout, so a script can parse a failed load too. A
    // usage error must leave stdout empty.
    if (GetParam().code == zvtool::kOk || GetParam().code == zvtool::kFailed) {
        EXPECT_TRUE(nlohmann::json::accept(out.str())) << out.str();
    } else {
        EXPECT_EQ(out.str(), "");
    }
}

// The first case differs from the file on disk in letter case and separator and must still load. A
// lone --data is reported as an unknown option because its value is missing. Passing --data Data
// works although no such folder is written, since the model command is given its own path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZvtoolCommandLine,
    ::testing::Values(
        CommandLine{{"model", "Models\\Ship.mqo"}, 0, "", "\"totalTime\": 10.0"},
        CommandLine{{"model", "models/ship.mqo"}, 0, "", "\"loaded\": true"},
        CommandLine{{"--data", "Data", "model", "models/ship.mqo"}, 0, "", "\"faces\": 1"},
        CommandLine{{"model", "models/none.mqo"}, 1, "zvtool: cannot load models/none.mqo: no such file",
                    "\"loaded\": false"},
        CommandLine{{"model", "/etc/passwd"}, 1, "not a path inside the game folder", "\"loaded\": false"},
        CommandLine{{"model", "models/bad.mqo"}, 1, "zvtool: cannot load models/bad.mqo: line ", "\"error\""},
        CommandLine{{}, 2, "usage: zvtool", ""},
        CommandLine{{"models"}, 2, "unknown command models", ""},
        CommandLine{{"model"}, 2, "usage: zvtool model FILE", ""},
        CommandLine{{"model", "a.mqo", "b.mqo"}, 2, "usage: zvtool model FILE", ""},
        CommandLine{{"--data"}, 2, "unknown option --data", ""},
        CommandLine{{"--verbose", "model", "models/ship.mqo"}, 2, "unknown option --verbose", ""}));

}  // namespace
