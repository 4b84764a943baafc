// ZV_SHOW_SCREEN: opens one screen on its own once the game has loaded, so that it can be tried and
// looked at before the game reaches it (the names are in the README).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include <cmath>

#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"
#include "campaign/added_models.h"
#include "kit/keys.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/mission.h"
#include "harbor/block_list.h"
#include "harbor/save_slots.h"
#include "campaign/mission_list.h"
#include "campaign/starting_ship.h"
#include "battle/battle.h"
#include "campaign/result_screen.h"
#include "campaign/script_net.h"
#include "campaign/transition.h"
#include "campaign/settings_screen.h"
#include "ship/save_game.h"
#include "util/path.h"
#include "util/cp932.h"

namespace zv {
namespace {

bool NothingOwned(const Items& items) {
    for (const ItemStack& s : items.warehouse)
        if (!StackEmpty(s)) return false;
    for (const ItemStack& s : items.carried)
        if (!StackEmpty(s)) return false;
    return true;
}

void Put(Items& items, ItemStack& s, int item, int count) {
    if (item >= static_cast<int>(items.defs.size())) return;
    s.itemIndex = item;
    s.count = count;
    util::CopyText(s.name, items.defs[static_cast<std::size_t>(item)].itemName);
}

// The harbor's dock and people from the harbor camera, with their plates, until Escape: a look at
// them before the harbor screen exists. The mouse names the one under it.
void ShowHarborPreview(Game& g) {
    for (;;) {
        HandleCloseRequest(g);
        if (g.run.GameState == Quit || g.run.KitEnded) return;
        ReadKeys(g, g.keys);
        if (g.keys.Pressed(kit::key::ESCAPE)) break;
        const HarborCamera& c = g.camera;
        const kit::Vec3 eye{c.x, c.y, c.z};
        const kit::Vec3 ahead{eye.x + std::cos(c.yaw) * std::cos(c.pitch), eye.y + std::sin(c.pitch),
                              eye.z + std::sin(c.yaw) * std::cos(c.pitch)};
        g.kit.SetCamera(eye, ahead);
        g.kit.Clear();
        if (g.addedModels.dock != kit::kInvalid) g.kit.DrawModel(g.addedModels.dock);
        AdvanceAddedModelAnimations(g, 1.0f);
        DrawAddedModels(g);
        const int under = AddedModelUnderPoint(g, g.keys.mouseX, g.keys.mouseY);
        if (under >= 0)
            g.kit.DrawString(20, 560, AddedModelName(g, under).c_str(), colour::White, g.fonts.MainFont, colour::Black);
        g.kit.Flip();
    }
    SpendInput(g.keys);
}

// The result screen over the loaded mission's ships (ZV_START_MISSION), or over a made-up report.
void ShowTrialResults(Game& g) {
    ReportCounts& r = g.battle.Report;
    if (r.sortiedA == 0 && r.metB == 0) {
        r = ReportCounts{};
        r.sortiedA = 3;
        r.lostA = 1;
        r.metB = 5;
        r.sunkB = 4;
        util::CopyText(r.campNameA, "第一艦隊");
        util::CopyText(r.campNameB, "敵艦隊");
    }
    if (g.campaign.reward == 0) g.campaign.reward = 1500;
    ShowResults(g);
}

}  // namespace

void GiveTrialItems(Items& items) {
    // Item, count and entry: a few stacks to move, merge and swap, one nearly full stack, and two
    // carried slots for the battle's item screen.
    const int warehouse[][3] = {{0, 12, 0}, {1, 3, 1}, {2, 5, 2}, {4, 2, 3}, {5, 1, 4}, {6, 4, 5}, {0, 95, 10}, {8, 7, 11}};
    for (const auto& w : warehouse) Put(items, items.warehouse[w[2]], w[0], w[1]);
    Put(items, items.carried[0], 2, 2);
    Put(items, items.carried[1], 4, 1);
}

void GiveTrialDrops(Game& g) {
    const int counts[] = {3, 1, 2};
    ClearDrops(g.mission);
    for (int i = 0; i < 3 && i < static_cast<int>(g.items.defs.size()); ++i) {
        DropEntry& d = g.mission.drops[i];
        d.itemIndex = i;
        d.count = counts[i];
        d.percent = 100;
        util::CopyText(d.itemName, g.items.defs[static_cast<std::size_t>(i)].itemName);
    }
}

void ShowScreenFromEnvironment(Game& g) {
    const char* name = std::getenv("ZV_SHOW_SCREEN");
    if (!name || !*name) return;
    const std::string_view screen = name;
    if (screen == "warehouse") {
        // A fresh game folder has nothing to show: a starter set, which no save game will keep.
        if (NothingOwned(g.items) && !util::FileExists(SaveGamePath)) GiveTrialItems(g.items);
        ShowWarehouse(g, 0);
    } else if (screen == "acquired") {
        const bool mission = std::getenv("ZV_START_MISSION") != nullptr;
        if (!mission || PendingDrops(g.mission.drops, DropSlots) == 0) {
            if (mission) std::fprintf(stderr, "ZV_SHOW_SCREEN: the mission rolled no drops; the trial set is shown\n");
            GiveTrialDrops(g);
        }
        ShowAcquired(g);
    } else if (screen == "schedule") {
        ShowSchedule(g);
    } else if (screen == "harbor") {
        ShowHarborPreview(g);
    } else if (screen == "slots") {
        SaveSlotScreen(g, 0);  // the save screen lists the slots as the load screen does
    } else if (screen == "name") {
        NameShipScreen(g);
    } else if (screen == "blocklist") {
        BlockListWindow(g);
    } else if (screen == "missions") {
        // The list sorties with the ship the player has, or the first starting ship.
        GiveStartingShip(g);
        ShowMissionList(g);
    } else if (screen == "startship") {
        ChooseStartingShip(g);
    } else if (screen == "title") {
        SceneTransition(g, TransitionFadeIn, 1, 1, 0);
    } else if (screen == "results") {
        ShowTrialResults(g);
    } else if (screen == "fade") {
        // The battle that follows (ZV_START_MISSION) fades in and out as after a sortie.
        g.run.SceneTransitionFlag = 1;
        const std::function<void(Game&)> battle = g.screens.battle;
        g.screens.battle = [battle](Game& game) { RunBattleWithTransitions(game, battle); };
    } else if (screen == "settings") {
        ShowSettings(g, 0, -1);
    } else if (screen == "movie") {
        g.kit.PlayMovie("Media\\Mov\\ゼルヴァ_開幕.ogv");  // the opening of the first run
    } else if (screen == "board") {
        ScriptShowTextBoard(g);
    } else if (screen == "imageboard") {
        ScriptShowImageBoard(g);
    } else {
        std::fprintf(stderr, "ZV_SHOW_SCREEN: %s is none of warehouse, acquired, schedule, harbor, slots, name, blocklist, missions, startship, title, results, fade, settings, movie, board, imageboard\n", name);
    }
}

}  // namespace zv
