// zvsim: fights a mission headless from a seed and prints its outcome as JSON, for balancing
// missions. Works in the current folder when it is a game folder, else in the one it lies in.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zvtool/json_text.h"
#include "app/game.h"
#include "kit/kit.h"
#include "kit/platform.h"
#include "battle/gunnery.h"
#include "battle/simulate.h"
#include "campaign/items.h"
#include "data/tables.h"
#include "ship/assembly.h"
#include "util/cp932.h"
#include "util/path.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns a command line into one zv::SimOptions, settles the working folder, fights the battle on a
// headless kit and prints the outcome as indented JSON. Control runs from main through
// ReadArguments to Simulate, which passes the filled result to ResultJson. This code writes its
// complaints to stderr and the JSON to stdout, and only when both the loading and the battle
// succeeded. The working folder is process-wide state, so it has to be right before Simulate
// starts opening files by relative name.
constexpr int kOk = 0;
constexpr int kFailed = 1;  // the mission could not be read or fought
constexpr int kUsage = 2;   // the command line was wrong
// Stays below the int limit of 2147483647, so the cast of --frames to int cannot overflow.
constexpr long long kMaxFrames = 100000000;

void Usage() {
    std::cerr << "usage: zvsim SEAFILE [--data FOLDER] [--seed N] [--frames N] [--player-ai hunt|BEHAVIOUR,PARAM]"
                 " [--input-script FILE] [--player-ship SHIPFILE]\n"
                 "  SEAFILE    a sea file as a game path inside the game folder, e.g. 'Data\\Sea\\01_duel.txt'"
                 " ('/' works too)\n"
                 "  --data     the data folder whose block, cannon and item tables are used (default Data)\n"
                 "  --seed     the world's random seed, 0..4294967295 (default 1); the same seed gives the same"
                 " battle\n"
                 "  --frames   stop after N frames at most, 1.." << kMaxFrames << " (default "
              << zv::SimDefaultFrames << ", an hour of battle)\n"
                 "  --player-ai  hunt: the player's ship steers at the nearest enemy and fires at it as"
                 " computer ships fire (the stand-in for a player when balancing); BEHAVIOUR,PARAM: it fights"
                 " as a computer ship with this behaviour and range (e.g. -5,5000); without it the player's"
                 " ship idles\n"
                 "  --input-script  play this input script into the player's keys and mouse, frames counted from"
                 " the battle's first frame; its quit event ends the battle\n"
                 "  --player-ship  the player sorties with this ship file (a game path, e.g."
                 " 'Data\\Ship\\Enemy\\DD_Kirikaze.dat') instead of the first starting ship\n";
}

// A whole decimal integer within [lo, hi].
bool ReadInteger(const std::string& text, long long lo, long long hi, long long& out) {
    // Without this test an empty text would pass as 0: strtoll converts nothing and leaves end at
    // the start, which is then also the end of the text.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12x" stops at the x and "1.5" at the dot, and both are
    // refused. out keeps its old value on failure.
    if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A finite number, read like ReadInteger reads its own. strtod also accepts "nan" and "inf", so
// isfinite has to turn them away, and the 1e30 limit keeps the value inside the range of a float.
bool ReadReal(const std::string& text, float& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
    out = static_cast<float>(v);
    return true;
}

// The options, or a message and false.
bool ReadArguments(const std::vector<std::string>& args, zv::SimOptions& o) {
    bool havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The word after an option is its value whatever it looks like, so "--seed -1" reaches the
        // range check, and "--seed --frames" fails as a number.
        const bool hasValue = i + 1 < args.size();
        long long n = 0;
        if (a == "--data" || a == "--seed" || a == "--frames" || a == "--player-ai" || a == "--input-script" ||
            a == "--player-ship") {
            if (!hasValue) {
                std::cerr << "zvsim: " << a << " needs a value\n";
                return false;
            }
            // Moving i here keeps the loop from reading the value again as a sea file.
            const std::string& v = args[++i];
            if (a == "--player-ship") {
                if (v.empty()) {
                    std::cerr << "zvsim: --player-ship needs a ship file\n";
                    return false;
                }
                o.playerShip = util::Utf8ToCp932(v);
            } else if (a == "--input-script") {
                if (v.empty()) {
                    std::cerr << "zvsim: --input-script needs a file name\n";
                    return false;
                }
                o.inputScript = v;  // a disk path, as ZV_INPUT_SCRIPT
            } else if (a == "--data") {
                if (v.empty()) {
                    std::cerr << "zvsim: --data needs a folder name\n";
                    return false;
                }
                o.dataFolder = util::Utf8ToCp932(v);
            } else if (a == "--seed") {
                // The upper bound is 2^32 - 1, so the cast to 32 bits below keeps the value
                // unchanged.
                if (!ReadInteger(v, 0, 4294967295LL, n)) {
                    std::cerr << "zvsim: --seed wants a whole number from 0 to 4294967295, not '" << v << "'\n";
                    return false;
                }
                o.seed = static_cast<std::uint32_t>(n);
            } else if (a == "--frames") {
                if (!ReadInteger(v, 1, kMaxFrames, n)) {
                    std::cerr << "zvsim: --frames wants a whole number from 1 to " << kMaxFrames << ", not '" << v
                              << "'\n";
                    return false;
                }
                o.maxFrames = static_cast<int>(n);
            } else if (v == "hunt") {
                // Both flags are set in each of the two branches, so that the last --player-ai on
                // the line wins over earlier ones.
                o.playerHunt = true;
                o.playerAi = false;
            } else {
                // "-5,5000" splits into behaviour -5 and range 5000. Only the first comma splits,
                // so in "5,1,2" the range text is "1,2", which ReadReal refuses. "hunt,5" fails
                // because "hunt" is no number.
                const std::size_t comma = v.find(',');
                if (comma == std::string::npos ||
                    !ReadInteger(v.substr(0, comma), -2147483647LL, 2147483647LL, n) ||
                    !ReadReal(v.substr(comma + 1), o.playerParam)) {
                    std::cerr << "zvsim: --player-ai wants hunt or BEHAVIOUR,PARAM (a whole number and a range),"
                                 " not '"
                              << v << "'\n";
                    return false;
                }
                o.playerAi = true;
                o.playerHunt = false;
                o.playerBehaviour = static_cast<int>(n);
            }
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "zvsim: unknown option " << a << '\n';
            return false;
        } else if (havePath) {
            std::cerr << "zvsim: one sea file only ('" << a << "' is a second one)\n";
            return false;
        } else if (a.empty()) {
            std::cerr << "zvsim: the sea file name is empty\n";
            return false;
        } else {
            o.seaPath = util::Utf8ToCp932(a);  // the command line is UTF-8; game paths are CP932
            havePath = true;
        }
    }
    // Reached only when every word was accepted; a line holding nothing but options still fails
    // here.
    if (!havePath) std::cerr << "zvsim: which sea file?\n";
    return havePath;
}

using zvtool::Num;

// The ordered JSON type prints the fields in the order they are listed here. A new field must also
// be added to the key list in the zvsim test, which compares the whole set.
Json ResultJson(const zv::SimResult& r) {
    Json ships = Json::array();
    for (const zv::SimShip& s : r.ships)
        ships.push_back({{"slot", s.slot},
                         {"side", s.side},
                         {"alive", s.alive},
                         {"liveBlocks", s.liveBlocks},
                         {"weight", Num(s.weight)},
                         {"turretBlocks", s.turretBlocks}});
    // The end scene is CP932 in the game and JSON must be UTF-8, hence the conversion. The time is
    // rounded to three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235.
    return {{"result", r.result},
            {"frames", r.frames},
            {"victoryGauge", r.victoryGauge},
            {"defeatGauge", r.defeatGauge},
            {"endScene", util::Cp932ToUtf8(r.endScene)},
            {"report",
             {{"sortiedA", r.report.sortiedA},
              {"lostA", r.report.lostA},
              {"metB", r.report.metB},
              {"sunkB", r.report.sunkB}}},
            {"ships", ships},
            {"digest", r.digest},
            {"msPerFrame", std::round(r.msPerFrame * 1000.0) / 1000.0}};
}

// Runs one battle from start to release. The game is built on the kit, so the kit is made first
// and ended last.
int Simulate(const zv::SimOptions& options) {
    std::unique_ptr<kit::Kit> kit = kit::MakeKit(kit::Backends::Headless);
    // Leaving here skips the releases below, as no game exists yet.
    if (kit->Init(kit::StartOptions{}) < 0) {
        std::cerr << "zvsim: the headless kit did not start\n";
        return kFailed;
    }
    auto g = std::make_unique<zv::Game>(*kit);
    g->exitProcess = [](int) {};  // nothing in a world step quits; a stray call must not end the run
    g->fonts.MainFont = kit->MakeFont(20, 3);
    g->fonts.MediumFont = kit->MakeFont(18, 3);
    g->fonts.SmallFont = kit->MakeFont(14, 1);
    zv::SimResult result;
    // Each step runs only when the one before returned 0. A failure does not return early, because
    // the releases below have to run either way.
    int code = zv::LoadSimTables(*g, options.dataFolder);
    if (code == 0) code = zv::RunSimulation(*g, options, result);
    // With the replace handler a byte sequence that is not valid UTF-8 prints as a replacement
    // character; the default handler would throw.
    if (code == 0) std::cout << ResultJson(result).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    // These calls need both the game and the kit, so they come before g.reset() and kit->End().
    zv::ReleaseGunnery(*g);
    zv::ReleaseShips(*g);
    zv::ReleaseItems(*kit, g->items);
    zv::ReleaseTables(*kit, g->tables);
    g.reset();
    kit->End();
    // Any nonzero code becomes kFailed, so it can't be mistaken for kUsage.
    return code == 0 ? kOk : kFailed;
}

}  // namespace

// The exit status is 0 for a battle fought, 1 for a mission or folder that failed and 2 for a bad
// command line, the only case that prints the usage text.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    zv::SimOptions options;
    if (!ReadArguments(args, options)) {
        Usage();
        return kUsage;
    }
    // The script is named from where zvsim was started, whatever folder it then works in.
    if (!options.inputScript.empty() && options.inputScript[0] != '/') {
        // This must happen before the chdir below, after which getcwd would name another folder.
        // Started in /home/a, "fire.txt" becomes "/home/a/fire.txt". If getcwd fails the name
        // stays relative.
        char here[4096];
        if (getcwd(here, sizeof here)) options.inputScript = std::string(here) + "/" + options.inputScript;
    }
    // A game folder is one with a Data folder; from anywhere else zvsim goes to its own.
    if (!util::DirectoryExists("Data")) {
        const std::string folder = kit::ExecutableFolder();
        // An empty folder name counts as a failure without trying chdir. After a successful chdir,
        // relative names are looked up in the program's own folder.
        if (folder.empty() || chdir(folder.c_str()) != 0) {
            std::cerr << "zvsim: cannot work in the game folder " << folder << '\n';
            return kFailed;
        }
    }
    return Simulate(options);
}
