// One battle however it is shown: the real game fights the gunnery test mission from a seed and an
// input script that makes the player fire, drawn under a display with frame skipping forced on,
// drawn every frame with the kill camera off, and on the headless kit; zvsim replays the same input.
// Every run must end with the same battle digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kMission = "Data\\Sea\\91_sim_gunnery.txt";
constexpr const char* kSeed = "4242";
constexpr int kBattleFrames = 2000;

// The player's input in battle frames: lift the view onto the destroyer, fire every 90 frames, switch
// to salvo fire half way. `first` is the script frame of the battle's first frame; a quit (answered
// yes in the game) ends the battle after kBattleFrames.
std::string BattleScript(int first, bool forGame) {
    std::ostringstream s;
    auto at = [&](int frame) -> std::ostream& { return s << first + frame << ' '; };
    at(1) << "mouse 400 300\n";
    at(3) << "mouse 400 150\n";
    at(900) << "key LCONTROL down\n";
    at(901) << "key A down\n";
    at(903) << "key A up\n";
    at(904) << "key LCONTROL up\n";
    for (int f = 60; f < kBattleFrames - 10; f += 90) {
        at(f) << "button left down\n";
        at(f + 2) << "button left up\n";
    }
    at(kBattleFrames) << "quit\n";
    if (forGame) {  // the quit question: Yes
        at(kBattleFrames + 50) << "key LEFT down\n";
        at(kBattleFrames + 52) << "key LEFT up\n";
        at(kBattleFrames + 60) << "key RETURN down\n";
        at(kBattleFrames + 62) << "key RETURN up\n";
    }
    return s.str();
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Digest {
    std::string line;   // the digest
    int firstFrame = -1;
};

Digest ReadDigest(const std::filesystem::path& p) {
    Digest d;
    std::istringstream in(ReadAll(p));
    std::getline(in, d.line);
    std::string word;
    if (in >> word >> d.firstFrame && word != "first-frame") d.firstFrame = -1;
    return d;
}

// The settings file of the game folder, put back as it was when the test ends.
class SettingsFile {
public:
    SettingsFile() : path_(std::filesystem::path(ZV_GAME_DIR) / "Data" / "Data.txt") {
        had_ = std::filesystem::exists(path_);
        if (had_) saved_ = ReadAll(path_);
    }
    ~SettingsFile() { Restore(); }
    void KillCam(int on) { std::ofstream(path_, std::ios::binary) << "KillCam:" << on << "\r\n"; }
    void Restore() {
        std::error_code ec;
        if (had_) std::ofstream(path_, std::ios::binary) << saved_;
        else std::filesystem::remove(path_, ec);
    }

private:
    std::filesystem::path path_;
    bool had_ = false;
    std::string saved_;
};

struct GameRun {
    const char* name;
    bool headless;
    bool frameSkip;
    int killCam;
};

TEST(EndToEndDeterminism, GameDrawnOrNotAndZvsimFightTheSameBattle) {
    zvtest::TempDir dir;
    SettingsFile settings;
    setenv("ZV_START_MISSION", kMission, 1);
    setenv("ZV_SEED", kSeed, 1);

    // Where the battle begins in the game's frames: a short run that only quits.
    const std::filesystem::path probe = dir.Path() / "probe.txt";
    dir.Write("probe_script.txt", "600 quit\n650 key LEFT down\n652 key LEFT up\n660 key RETURN down\n662 key RETURN up\n");
    setenv("ZV_BATTLE_DIGEST", probe.string().c_str(), 1);
    ASSERT_EQ(zvtest::RunGame((dir.Path() / "probe_script.txt").string(), 120, true), 0);
    const int first = ReadDigest(probe).firstFrame;
    ASSERT_GT(first, 0) << ReadAll(probe);
    ASSERT_LT(first, 590) << "the battle began before the probe's quit";

    dir.Write("game_script.txt", BattleScript(first, true));
    const GameRun runs[] = {
        {"drawn, frame skipping forced on, kill camera on", false, true, 1},
        {"drawn every frame, kill camera off", false, false, 0},
        {"headless kit, kill camera on", true, false, 1},
    };
    std::vector<Digest> digests;
    for (const GameRun& run : runs) {
        SCOPED_TRACE(run.name);
        settings.KillCam(run.killCam);
        const std::filesystem::path out = dir.Path() / (std::to_string(digests.size()) + ".txt");
        setenv("ZV_BATTLE_DIGEST", out.string().c_str(), 1);
        if (run.frameSkip) setenv("ZV_FRAME_SKIP", "1", 1);
        const int code = zvtest::RunGame((dir.Path() / "game_script.txt").string(), 280, run.headless);
        unsetenv("ZV_FRAME_SKIP");
        ASSERT_EQ(code, 0);
        digests.push_back(ReadDigest(out));
        EXPECT_EQ(digests.back().firstFrame, first);
        settings.Restore();
    }
    unsetenv("ZV_BATTLE_DIGEST");
    unsetenv("ZV_START_MISSION");
    unsetenv("ZV_SEED");

    // zvsim: the same seed, the same input counted from the battle's first frame.
    dir.Write("sim_script.txt", BattleScript(0, false));
    const std::string json = (dir.Path() / "sim.json").string();
    ASSERT_EQ(zvtest::RunProgram("zvsim",
                                 {kMission, "--seed", kSeed, "--input-script", (dir.Path() / "sim_script.txt").string(),
                                  "--frames", std::to_string(kBattleFrames + 100)},
                                 120, json),
              0);
    const std::string answer = ReadAll(json);
    const std::size_t at = answer.find("\"digest\": \"");
    ASSERT_NE(at, std::string::npos) << answer;
    const std::size_t begin = at + 11;
    std::string simDigest = answer.substr(begin, answer.find('"', begin) - begin);
    // JSON writes the path separators of the end scene doubled.
    for (std::size_t p = simDigest.find("\\\\"); p != std::string::npos; p = simDigest.find("\\\\", p + 1))
        simDigest.erase(p, 1);

    const std::string& reference = digests[0].line;
    EXPECT_NE(reference.find("frames " + std::to_string(kBattleFrames) + " "), std::string::npos) << reference;
    for (std::size_t i = 1; i < digests.size(); ++i) EXPECT_EQ(digests[i].line, reference) << runs[i].name;
    EXPECT_EQ(simDigest, reference) << "zvsim";
}

}  // namespace
