// The stand-in player of zvtool script: hooks into the dialog, the scene player and @GoMission.
#include "script_automation.h"

#include "app/dialog.h"
#include "campaign/inventory.h"
#include "campaign/scene_player.h"
#include "campaign/script.h"
#include "util/files.h"
#include "util/path.h"

namespace zvtool {

// Stands in for the player by storing lambdas that capture `this` in the dialog, scene, warehouse
// and script hooks. While a script runs, those hooks call back into this object, which uses up the
// given answers and choices by index and records the dialogs, scenes and mission. The object must
// therefore outlive the run, and its destructor resets all four hook sets.
ScriptAutomation::ScriptAutomation(std::vector<int> answers, std::vector<int> choices)
    : answers_(std::move(answers)), choices_(std::move(choices)) {
    zv::DialogAutomation().answer = [this](std::string_view text, int kind, int start) {
        return Answer(text, kind, start);
    };
    zv::SceneAutomationHooks& scenes = zv::SceneAutomation();
    scenes.advancePages = true;
    scenes.choose = [this](int count) { return Choose(count); };
    scenes.played = [this](std::string_view file) { scenes_.emplace_back(file); };
    zv::WarehouseAutomation().screen = [this](zv::Game&, int) { MakeRoom(); };
    zv::ScriptHooks& script = zv::ScriptAutomation();
    script.sortie = [this](zv::Game& g, std::string_view seaFile) { return Sortie(g, seaFile); };
    script.holdSaves = true;  // the save game is written only when the command line asks
}

ScriptAutomation::~ScriptAutomation() {
    zv::DialogAutomation() = zv::DialogHooks{};
    zv::SceneAutomation() = zv::SceneAutomationHooks{};
    zv::ScriptAutomation() = zv::ScriptHooks{};
    zv::WarehouseAutomation() = zv::WarehouseHooks{};
}

int ScriptAutomation::Answer(std::string_view text, int kind, int start) {
    dialogs_.emplace_back(text);
    if (kind != zv::DialogYesNo) return zv::AnswerYes;
    // The warehouse flag is read and cleared before the answers are looked at, so it covers one
    // Yes/No question even when a given answer settles it. An OK dialog returns earlier and leaves
    // the flag set.
    const bool roomAsked = roomAsked_;
    roomAsked_ = false;
    if (nextAnswer_ < answers_.size()) return answers_[nextAnswer_++];
    return roomAsked ? zv::AnswerYes : start;
}

int ScriptAutomation::Choose(int count) {
    if (nextChoice_ >= choices_.size()) return 0;
    const int taken = choices_[nextChoice_++];
    // An index too big for the page is still used up: with `count` 2, a given 5 takes choice 0.
    return taken < count ? taken : 0;
}

int ScriptAutomation::Sortie(zv::Game&, std::string_view seaFile) {
    if (!util::IsSafeGamePath(seaFile) || !util::FileExists(seaFile) || util::FileKind(seaFile) != util::kFileSea)
        return 0;
    mission_ = std::string(seaFile);
    return 1;
}

}  // namespace zvtool
