// What start-up plays and runs once the title has been left: on the first run the tutorial scene and
// its script, otherwise the notices that explain the game's systems once; then the start-up scripts.
#include <string>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "ship/assembly.h"
#include "app/settings.h"
#include "app/spine.h"
#include "campaign/scene_player.h"
#include "campaign/script.h"
#include "campaign/starting_ship.h"
#include "data/block_table.h"
#include "ship/save_game.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr const char* kTutorialScene = "Data\\SCR\\教本0.txt";
constexpr const char* kTutorialScript = "Data\\SCR\\教本S.txt";
constexpr const char* kSystemsNotice = "Data\\ADV\\系統説明";
constexpr const char* kEquipmentNotice = "Data\\ADV\\装備説明";
constexpr const char* kStartupScripts[] = {"Data\\SCR\\path.txt", "Data\\SCR\\auto.txt"};

std::string Shown(const char* notice) { return std::string(notice) + "1.txt"; }
std::string Playable(const char* notice) { return std::string(notice) + ".txt"; }

// Plays a notice that has not been shown yet and marks it shown.
void PlayNoticeOnce(Game& g, const char* notice) {
    const std::string file = Playable(notice);
    if (!util::FileExists(file)) return;
    PlayScene(g, file, -1, 0, 0);
    util::RenameFile(file, Shown(notice));
}

// Whether any block can already be built at the player's level.
bool AnyBlockAvailable(const Game& g) {
    for (int i = 0; i < g.tables.blocks.BlockDefCount; ++i)
        if (g.tables.blocks.defs[static_cast<std::size_t>(i)].UnlockLevel <= g.run.SeaLevel) return true;
    return false;
}

void FirstRun(Game& g) {
    // The opening movie; a missing or broken file is passed over without a word.
    StopMusic(g);
    if (!DeveloperDoorOpen() && g.kit.PlayMovie("Media\\Mov\\ゼルヴァ_開幕.ogv") == kit::kMovieClosed) HandleCloseRequest(g);
    if (g.run.GameState == Quit) return;
    ReadSettings(g.settings, g.credentials);
    g.camera = HarborCamera{};  // at (0, 120, -200), where the tutorial begins
    PlayScene(g, kTutorialScene, -1, 0, 0);
    if (g.run.GameState != Quit) RunScript(g, kTutorialScript, -1);
    ResetCamera(g);
    if (g.run.GameState != Quit && !DeveloperDoorOpen()) ChooseStartingShip(g);
}

// A notice delivered again after it was shown is not played twice.
void CleanUpNotices() {
    for (const char* notice : {kEquipmentNotice, kSystemsNotice})
        if (util::FileExists(Playable(notice)) && util::FileExists(Shown(notice))) util::RemoveFile(Playable(notice));
}

}  // namespace

void RunStartupStory(Game& g) {
    if (!g.run.EditorMode && g.run.GameState != Quit) {
        if (!util::FileExists(SaveGamePath)) {
            FirstRun(g);
        } else {
            if (AnyBlockAvailable(g)) PlayNoticeOnce(g, kSystemsNotice);
            if (g.run.GameState != Quit) PlayNoticeOnce(g, kEquipmentNotice);
        }
    }
    CleanUpNotices();
    ResetCamera(g);
    const int slot = g.run.PlayerShipSlot;
    BuildNamePlate(g, g.ships[slot].name, slot, -1, 0);
    for (const char* script : kStartupScripts) {
        if (g.run.GameState == Quit || g.run.GameState == Sortie) break;
        if (util::FileExists(script)) RunScript(g, script, -1);
    }
}

}  // namespace zv
