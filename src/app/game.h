// The game context: the run-wide values and subsystems that main creates once and hands to every
// screen. Tests make a fresh one on the headless kit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/assets.h"
#include "kit/kit.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/settings.h"
#include "battle/battle_state.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "campaign/added_models.h"
#include "campaign/campaign_state.h"
#include "campaign/items.h"
#include "campaign/mission.h"
#include "campaign/quests.h"
#include "data/tables.h"
#include "harbor/harbor_state.h"
#include "ship/battle_ship.h"

namespace kit {
class CredentialStore;
}

namespace zv {

// Main-loop states.
enum GameStateValue : int {
    Sortie = 0,
    Quit = 1,
    HarborFromBattle = 2,
    HarborEntry = 3,
};

constexpr int VersionNumber = 2015041803;
constexpr int ShipSlotCount = 41;

// Values that start-up sets and every screen may read.
struct RunValues {
    char DataFolder[260] = "Data";
    int EditorMode = 0;
    int WindowedMode = 1;
    int CursorShown = 1;
    std::uint8_t AppActive = 1;
    int GameState = HarborEntry;
    int KitEnded = 0;
    int RoomRegistered = 0;
    std::uint8_t LocalAddress[4] = {127, 0, 0, 1};
    std::uint8_t OwnAddress[4] = {127, 0, 0, 1};
    char MissionName[128] = "TestMisson";
    char BlockListDigest[33] = "";
    char CannonListDigest[33] = "";
    int Funds = 0;
    int SeaLevel = 0;
    int PlayerShipSlot = 0;
    int StartTime = 0;
    bool ModRejected = false;  // the command line named a folder that is not a usable mod
    int ShipUnsaved = 0;  // the harbor's mark: the player's design changed since it was last saved
    int LoggedIn = 0;     // logged in to the game server (the online layer sets it)
    // Set by the mission list's sortie: the battle fades in from black and out to black, and its
    // end scene plays before the fade out instead of at the end of the battle loop.
    int SceneTransitionFlag = 0;
};

struct Fonts {
    int MainFont = kit::kInvalid;    // 20 px, thickness 3
    int MediumFont = kit::kInvalid;  // 18 px, thickness 3
    int SmallFont = kit::kInvalid;   // 14 px, thickness 1
};

namespace colour {
constexpr kit::Colour Black = kit::Rgb(0, 0, 0);
constexpr kit::Colour White = kit::Rgb(255, 255, 255);
constexpr kit::Colour LightBlue = kit::Rgb(0, 200, 255);
constexpr kit::Colour Green = kit::Rgb(0, 128, 0);
}  // namespace colour

// The harbor camera that start-up and the harbor reset.
struct HarborCamera {
    float x = 0.0f, y = 120.0f, z = -200.0f;
    float pitch = 0.0f;
    float yaw = 1.5707964f;
    float motion[4] = {};
};

// The screens the main loop alternates between. Until a screen exists its slot holds a stand-in
// that only waits for the player to quit.
struct Screens {
    std::function<void(Game&)> harbor;
    std::function<void(Game&)> battle;
    std::function<void(Game&)> missionList;   // the sortie's list of missions (begins a sortie or not)
    std::function<void(Game&)> resultScreen;  // the reward after a completed mission
};

class ShipMeshes;
class HttpTransport;
struct OnlineState;

struct Game {
    explicit Game(kit::Kit& k) : kit(k) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    kit::Kit& kit;
    kit::CredentialStore* credentials = nullptr;  // the desktop's password store, or none
    RunValues run;
    Settings settings;
    Fonts fonts;
    Assets assets;
    MediaCatalogue media;  // battle and harbor media: effects, HUD images, sounds, music
    Tables tables;  // block types and cannons
    ShipSlots ships;  // the 41 ship slots (slot 0 is the player's), the editor's design and its backup
    MissionState mission;  // the loaded sea: summary, drops, battle settings, computer-ship records
    CampaignState campaign;  // progress kept in the save game beside Funds and SeaLevel
    Items items;           // the item table, the warehouse and the carried items
    Quests quests;         // the schedule as the last quest operation left "Data\qustsav.dat"
    BattleState battle;    // the running battle's values
    Gunnery gunnery;       // the shells in flight, the next shot's dispersion, the player's aim
    Effects effects;       // splashes, explosions, smoke and wake rings; the smoke emitters
    std::shared_ptr<ShipMeshes> shipMeshes;  // the ships' merged blocks, made on the first battle draw
    // The way to the web: main sets the socket one, tests a fake; none means every call fails as
    // when the server cannot be reached.
    std::shared_ptr<HttpTransport> http;
    std::shared_ptr<OnlineState> online;  // the room list, the server's date; made on first use
    KeyCounters keys;  // held counters of the screen that runs now
    bool quitQuestionOpen = false;
    bool cursorVisible = true;
    bool passwordNoticeShown = false;  // the cursor as the screen shows it now
    HarborCamera camera;
    HarborState harbor;       // the harbor screen's values while the player is in it
    AddedModels addedModels;  // the harbor's added models (entries 0..19) and the unused entry 20
    Screens screens;
    // Ends the process; QuitGame calls it once the game has shut down. Tests replace it.
    std::function<void(int code)> exitProcess;
    // Draws the title scene behind a message dialog that asks for it (set by the title screen).
    std::function<void()> drawTitleScene;
};

}  // namespace zv
