// Event scripts: the campaign's small text programs under "Data\SCR\" that test and change the
// campaign, give money and items, manage quests, play scenes, unlock blocks and start missions.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct Game;

constexpr std::size_t ScriptLineBytes = 1023;
// Lines a run may read before it is cut short: "@SEEK" can loop, and a loop must not hang the game.
constexpr long ScriptLineBudget = 200000;
constexpr int ScriptNestingLimit = 4;   // @NetScript runs inside runs at most this deep

// One line as the interpreter reads it: a hidden line ("@ScrictE," and Base64) decoded, the line
// end and anything after a NUL cut, the ",," rule applied and the fields split at ','. `fields`
// is empty for a comment (a line whose first byte is not '@'); fields[0] is the command.
struct ScriptLine {
    bool hidden = false;
    std::string text;
    std::vector<std::string> fields;
};
ScriptLine ReadScriptLine(std::string_view raw);

// Runs the script at a game path on behalf of added model `owner` (0..20) or of no one (-1).
// 1 when it started a mission (the caller then enters the battle), 0 otherwise, -1 when the file
// cannot be opened or the path is not a safe game path.
int RunScript(Game& g, std::string_view path, int owner);
// The same with another line budget (the fuzz target keeps its runs short).
int RunScript(Game& g, std::string_view path, int owner, long lineBudget);

// What a run ended with: RunScript's result and the run's last rTmp (0 when the file never opened).
struct ScriptOutcome {
    int result = -1;
    int rTmp = 0;
};
int RunScript(Game& g, std::string_view path, int owner, ScriptOutcome& outcome);

// Automation for headless tools (the game never sets these): when `sortie` is set, @GoMission hands
// it the sea file instead of sending the player's ship out; 1 from it counts as the mission started.
// `holdSaves`: @UnlockBlock leaves the save games unwritten (the tool writes them when asked).
struct ScriptHooks {
    std::function<int(Game& g, std::string_view seaFile)> sortie;
    bool holdSaves = false;
};
ScriptHooks& ScriptAutomation();

}  // namespace zv
