// The interpreter's inside: one run's state and the command handlers the script files share.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/quests.h"

namespace zv {

struct Game;

struct ScriptRun {
    explicit ScriptRun(Game& game) : g(game) {}
    Game& g;
    std::string path;    // the script's own file
    int owner = -1;      // the added model the run works for, or -1
    int depth = 0;       // nesting of @NetScript runs
    long budget = 0;     // lines the run may still read
    std::FILE* file = nullptr;
    int skip = 0;        // above 0 while a false conditional block is skipped
    int rTmp = 0;
    QuestRecord quest;   // the quest being built
    bool buildingQuest = false;
    int announceQuest = 0;
    bool deleteSelf = false;
    int result = 0;      // 1 once a mission was started
    bool ended = false;
};

using Fields = std::vector<std::string>;

const std::string& FieldText(const Fields& f, std::size_t i);  // "" when missing
int FieldInt(const Fields& f, std::size_t i);                   // 0 when missing
bool HasField(const Fields& f, std::size_t i);

// A path a command names: relative, inside the game folder, no drive, leading separator or "..".
bool ScriptPathAllowed(std::string_view path);
// The owner's flag row, or nullptr for a run without an owner.
signed char* OwnerFlags(ScriptRun& run);
bool IsConditional(std::string_view command);
bool IsEndIf(std::string_view command);
// A conditional's test (false for anything it cannot judge).
bool TestCondition(ScriptRun& run, const Fields& f);
// Acts on one action command; unknown commands do nothing.
void RunAction(ScriptRun& run, const Fields& f, const std::string& line);

// @GoMission's sortie: 1 started, 0 given up, -1 no file, -2 not a sea file, -3 ship not saved,
// -4 the sortie check refused.
int ScriptSortie(Game& g, std::string_view seaFile);

// A nested run of a fetched script (no owner).
int RunScriptAt(Game& g, std::string_view path, int owner, int depth, long lineBudget, int* rTmpOut = nullptr);

}  // namespace zv
