// The built zvsim run in a scratch game folder (the built game's Data and Media beside a few broken
// sea files): exit codes and complaints for bad command lines and missions, and its JSON.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the built zvsim through the shell in a new scratch game folder for each test, then checks
// its exit code, stderr and JSON. The fixture lays out the folder, Sim runs one command and
// collects what it left behind, and SimJson adds the checks for a successful run and parses the
// output. Sim sends output to bare file names and reads them back through dir_, so the test
// process has to be working in the scratch folder.
struct SimRun {
    int code = -1;
    std::string out, err;
};

// Inside single quotes the shell takes everything literally, including the backslashes of game
// paths. A quote in the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty argument becomes '' and so still reaches the program.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// GoogleTest makes a new fixture object for each test, so files that one test writes are not seen
// by the next.
class Zvsim : public ::testing::Test {
protected:
    void SetUp() override {
        // The built Data and Media folders are expected beside the zvsim program.
        const fs::path game = fs::path(ZVSIM_PATH).parent_path();
        // A fatal failure in SetUp keeps the test body from running, so missing content shows up
        // as one clear message.
        ASSERT_TRUE(fs::exists(game / "Data" / "BlockList.txt")) << "build the content first";
        // Data is copied because broken sea files are added to it below, while Media is only
        // linked. Having a Data folder here also makes zvsim stay in the scratch folder instead of
        // moving to its own.
        fs::copy(game / "Data", dir_.Path() / "Data", fs::copy_options::recursive);
        fs::create_directory_symlink(game / "Media", dir_.Path() / "Media");
        // An existing folder without tables, for the --data case that must complain about
        // BlockList.txt.
        fs::create_directory(dir_.Path() / "Mod");
        // Two ways for a sea file to be wrong: this one has the sea header but no ships, the next
        // one starts with a ship file's header.
        dir_.Write("Data/Sea/zz_no_ships.txt", "zvSea,1,0\r\n@Title,empty\r\n");
        dir_.Write("Data/Sea/zz_ship_file.txt", "zvShip,1\r\n");
    }

    // Both output files are overwritten by the next call, so they are read into the result before
    // returning.
    SimRun Sim(const std::vector<std::string>& args) {
        std::string command = Quote(ZVSIM_PATH);
        for (const std::string& a : args) command += " " + Quote(a);
        command += " >out.txt 2>err.txt";
        SimRun r;
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. The code is only meaningful after a
        // normal exit; otherwise -1 stands for it, which no test expects.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = dir_.Read("out.txt");
        r.err = dir_.Read("err.txt");
        return r;
    }

    // The checks here are not fatal, so the caller goes on after a failure. The last argument of
    // parse turns exceptions off: bad output gives a discarded value, and the text is shown in the
    // message.
    Json SimJson(const std::vector<std::string>& args) {
        const SimRun r = Sim(args);
        EXPECT_EQ(r.code, 0) << r.err;
        Json j = Json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }

    zvtest::TempDir dir_;
};

const std::string kDuel = "Data\\Sea\\01_duel.txt";

// All of these fail in ReadArguments, before any folder or kit is touched, so each must give exit
// code 2, its own reason, the usage text and nothing on stdout.
TEST_F(Zvsim, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The numeric cases sit just outside the limits: 4294967296 is one past the largest seed,
    // 100000001 one past the largest frame count. "5," and ",5" each leave one half empty, and
    // 99999999999 fits a long long but not the behaviour's range.
    const std::vector<Case> cases = {
        {{}, "which sea file"},
        {{"--seed", "3"}, "which sea file"},
        {{kDuel, "--speed", "3"}, "unknown option --speed"},
        {{kDuel, "Data\\Sea\\02_fleet.txt"}, "second one"},
        {{kDuel, "--frames"}, "--frames needs a value"},
        {{kDuel, "--data", ""}, "--data needs a folder"},
        {{""}, "the sea file name is empty"},
        {{kDuel, "--seed", "abc"}, "--seed wants a whole number"},
        {{kDuel, "--seed", "-1"}, "--seed wants a whole number"},
        {{kDuel, "--seed", "4294967296"}, "--seed wants a whole number"},
        {{kDuel, "--seed", "12x"}, "--seed wants a whole number"},
        {{kDuel, "--seed", ""}, "--seed wants a whole number"},
        {{kDuel, "--frames", "0"}, "--frames wants a whole number"},
        {{kDuel, "--frames", "100000001"}, "--frames wants a whole number"},
        {{kDuel, "--frames", "1.5"}, "--frames wants a whole number"},
        {{kDuel, "--player-ai", "x"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "5"}, "--player-ai wants"},
        {{kDuel, "--player-ai", ",5"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "5,"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "-5,abc"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "-5,nan"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "-5,inf"}, "--player-ai wants"},
        {{kDuel, "--player-ai", "99999999999,5"}, "--player-ai wants"},
        {{kDuel, "--input-script"}, "--input-script needs a value"},
        {{kDuel, "--input-script", ""}, "--input-script needs a file name"},
        {{kDuel, "--player-ai", "Hunt"}, "--player-ai wants hunt or"},
        {{kDuel, "--player-ai", "hunt,5"}, "--player-ai wants hunt or"},
        {{kDuel, "--player-ship"}, "--player-ship needs a value"},
        {{kDuel, "--player-ship", ""}, "--player-ship needs a ship file"},
    };
    for (const Case& c : cases) {
        // The brackets keep empty arguments visible in the trace, as in [--seed][].
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const SimRun r = Sim(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: zvsim"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

// Here the command line is well formed and the failure comes later, so the exit code is 1. Stdout
// must stay empty, as the JSON is printed only after a battle that worked.
TEST_F(Zvsim, MissionsAndFoldersThatCannotBeFoughtFailWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Covers missing files, names that lead out of the game folder by ".." or an absolute path,
    // and files of the wrong kind, such as a sea file given as the player's ship.
    const std::vector<Case> cases = {
        {{"Data\\Sea\\missing.txt"}, "is not a sea file inside the game folder"},
        {{"..\\outside.txt"}, "is not a sea file inside the game folder"},
        {{"/etc/passwd"}, "is not a sea file inside the game folder"},
        {{"Data\\Sea\\zz_ship_file.txt"}, "is not a sea file inside the game folder"},
        {{"Data\\Sea\\zz_no_ships.txt"}, "places no ship for the player"},
        {{kDuel, "--data", "NoSuch"}, "the data folder NoSuch is not a folder"},
        {{kDuel, "--data", "..\\Data"}, "is not a folder inside the game folder"},
        {{kDuel, "--data", "Mod"}, "the data folder Mod has no BlockList.txt"},
        {{kDuel, "--input-script", "no_such_script.txt"}, "the input script"},
        {{kDuel, "--player-ship", "Data\\Ship\\missing.dat"}, "is not a ship file inside the game folder"},
        {{kDuel, "--player-ship", "..\\Data\\Ship\\Enemy\\BB_Zao.dat"}, "is not a ship file inside the game folder"},
        {{kDuel, "--player-ship", kDuel}, "is not a ship file inside the game folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const SimRun r = Sim(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Zvsim, PrintsTheOutcomeAndEveryShipOfTheMission) {
    const Json j = SimJson({"Data/Sea/01_duel.txt", "--frames", "40", "--seed", "7"});
    // Comparing the whole sorted list catches a field that was added as well as one that was lost.
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"defeatGauge", "digest", "endScene", "frames", "msPerFrame", "report",
                                              "result", "ships", "victoryGauge"}));
    // rfind at position 0 returning 0 means that the digest starts with this text.
    EXPECT_EQ(j["digest"].get<std::string>().rfind("frames 40 result 0 ", 0), 0u) << j["digest"];
    // Forty frames decide nothing; the count stops the run.
    EXPECT_EQ(j["result"], 0);
    EXPECT_EQ(j["frames"], 40);
    EXPECT_EQ(j["victoryGauge"], 0.0);
    EXPECT_EQ(j["defeatGauge"], 0.0);
    EXPECT_EQ(j["endScene"], "");
    EXPECT_GE(j["msPerFrame"].get<double>(), 0.0);
    for (const char* k : {"sortiedA", "lostA", "metB", "sunkB"}) EXPECT_TRUE(j["report"][k].is_number_integer()) << k;
    // Fatal, because the loop below indexes both ships.
    ASSERT_EQ(j["ships"].size(), 2u);
    for (int slot = 0; slot < 2; ++slot) {
        const Json& s = j["ships"][slot];
        EXPECT_EQ(s["slot"], slot);
        EXPECT_EQ(s["side"], slot);  // the player's side 0, the destroyer's side 1
        EXPECT_EQ(s["alive"], 1);
        EXPECT_GT(s["liveBlocks"].get<int>(), 10);
        EXPECT_GT(s["weight"].get<double>(), 0.0);
        EXPECT_GE(s["turretBlocks"].get<int>(), 1);
    }
}

TEST_F(Zvsim, TheSameSeedAndArgumentsGiveTheSameBattle) {
    // The time per frame depends on the machine's load and not on the battle, so it is dropped
    // before two results are compared.
    auto without = [](Json j) {
        j.erase("msPerFrame");
        return j;
    };
    const std::vector<std::string> fleet = {"Data\\Sea\\02_fleet.txt", "--frames", "400", "--seed", "11",
                                            "--player-ai", "-5,5000"};
    const Json a = SimJson(fleet);
    const Json b = SimJson(fleet);
    EXPECT_EQ(without(a), without(b));
    // Makes sure that the two equal results come from a battle that ran for all 400 frames.
    EXPECT_EQ(a["frames"], 400);
    EXPECT_EQ(a["ships"].size(), 7u);
    // '/' and '\' name the same file.
    EXPECT_EQ(without(SimJson({"Data/Sea/01_duel.txt", "--frames", "60"})),
              without(SimJson({"Data\\Sea\\01_duel.txt", "--frames", "60"})));
}

// An input script plays the player's part: its shots change the battle, and its quit ends the run on
// the script's frame, counted from the battle's first.
TEST_F(Zvsim, AnInputScriptFiresThePlayersGunsAndItsQuitEndsTheBattle) {
    const std::string mission = "Data\\Sea\\91_sim_gunnery.txt";
    std::string script = "1 mouse 400 300\n3 mouse 400 150\n";
    // Presses at frames 60, 150, 240, 330, 420 and 510, each released two frames later, so the
    // last release at 512 comes well before the quit at 600.
    for (int f = 60; f < 590; f += 90) script += std::to_string(f) + " button left down\n" + std::to_string(f + 2) + " button left up\n";
    dir_.Write("fire.txt", script + "600 quit\n");
    dir_.Write("idle.txt", "600 quit\n");
    // Mission, seed and quit frame are the same in both runs, so the mouse events are the only
    // difference between them.
    const Json fired = SimJson({mission, "--seed", "5", "--input-script", "fire.txt"});
    const Json idle = SimJson({mission, "--seed", "5", "--input-script", "idle.txt"});
    EXPECT_EQ(fired["frames"], 600);
    EXPECT_EQ(idle["frames"], 600);
    EXPECT_EQ(fired["result"], 0);
    EXPECT_NE(fired["digest"], idle["digest"]) << "the player's shots changed the battle";
    // Without a script the player idles: the same battle as the idle script's, up to its quit.
    const Json none = SimJson({mission, "--seed", "5", "--frames", "600"});
    // A quit at frame 600 and a limit of 600 frames must stop at the same point. The digest starts
    // with the frame count, so being one frame off would show here.
    EXPECT_EQ(none["digest"], idle["digest"]);
}

// A result other than 0 before the limit of 72000 frames shows that the battle was decided and not
// cut off.
TEST_F(Zvsim, AHuntingPlayerFightsTheDuelToItsEnd) {
    const std::vector<std::string> duel = {"Data\\Sea\\91_sim_duel.txt", "--seed", "2", "--frames", "72000"};
    std::vector<std::string> hunt = duel;
    hunt.insert(hunt.end(), {"--player-ai", "hunt"});
    const Json hunted = SimJson(hunt);
    EXPECT_NE(hunted["result"], 0);
    EXPECT_LT(hunted["frames"].get<int>(), 72000);
    // The last word counts: a record after "hunt" takes its place.
    std::vector<std::string> record = hunt;
    // The line now holds two --player-ai options. The result must equal that of a run which never
    // mentioned hunt, which proves that the earlier flag was cleared.
    record.insert(record.end(), {"--player-ai", "-1,1"});
    std::vector<std::string> recordOnly = duel;
    recordOnly.insert(recordOnly.end(), {"--player-ai", "-1,1"});
    auto without = [](Json j) {
        j.erase("msPerFrame");
        return j;
    };
    EXPECT_EQ(without(SimJson(record)), without(SimJson(recordOnly)));
}

}  // namespace

// Two frames are enough, since the checks look at what the ships are and not at how the battle
// goes.
TEST_F(Zvsim, ThePlayerSortiesWithTheShipFileItIsGiven) {
    const Json starter = SimJson({kDuel, "--frames", "2"});
    const Json battleship = SimJson({kDuel, "--frames", "2", "--player-ship", "Data/Ship/Enemy/BB_Zao.dat"});
    const Json& a = starter["ships"][0];
    const Json& b = battleship["ships"][0];
    EXPECT_EQ(b["side"], 0);
    // A factor of two leaves no doubt that another ship was loaded, where a small difference in
    // weight might have other causes.
    EXPECT_GT(b["weight"].get<double>(), 2.0 * a["weight"].get<double>()) << a << b;
    EXPECT_GT(b["turretBlocks"].get<int>(), a["turretBlocks"].get<int>());
    // The other side is the mission's own.
    EXPECT_EQ(battleship["ships"][1]["weight"], starter["ships"][1]["weight"]);
}
