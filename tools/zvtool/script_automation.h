// What stands in for the player while zvtool runs an event script headless: Yes/No answers and scene
// choices taken from the command line in order, pages that go on by themselves, and a record of the
// dialogs shown, the scene files played and the mission started.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {
struct Game;
}

namespace zvtool {

class ScriptAutomation {
public:
    // Installs the dialog, scene, warehouse and sortie hooks; the destructor removes them.
    ScriptAutomation(std::vector<int> answers, std::vector<int> choices);
    ~ScriptAutomation();
    ScriptAutomation(const ScriptAutomation&) = delete;
    ScriptAutomation& operator=(const ScriptAutomation&) = delete;

    // A Yes/No dialog takes the next answer given, else `start` (its default); OK takes OK. When the
    // warehouse screen was asked for (a full warehouse) and no answers are left, the question that
    // follows takes yes: no one can make room, so the items that do not fit are thrown away.
    int Answer(std::string_view text, int kind, int start);
    // The warehouse screen: nothing is moved.
    void MakeRoom() { roomAsked_ = true; }
    // A page with `count` choices takes the next index given, else the first.
    int Choose(int count);
    // @GoMission: 1 (recorded) when the sea file is a safe game path to a sea file, else 0.
    int Sortie(zv::Game& g, std::string_view seaFile);

    const std::vector<std::string>& Dialogs() const { return dialogs_; }  // CP932, in order
    const std::vector<std::string>& Scenes() const { return scenes_; }    // game paths, in order
    const std::optional<std::string>& Mission() const { return mission_; }

private:
    std::vector<int> answers_, choices_;
    std::size_t nextAnswer_ = 0, nextChoice_ = 0;
    bool roomAsked_ = false;
    std::vector<std::string> dialogs_, scenes_;
    std::optional<std::string> mission_;
};

}  // namespace zvtool
