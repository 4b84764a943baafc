// Straight into a battle without the harbor: the testing and modding door ZV_START_MISSION.
#include <cstdio>
#include <vector>

#include "app/build_config.h"
#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/battle.h"
#include "campaign/sea_file.h"
#include "campaign/starting_ship.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

// Without a harbor the player has no ship yet: the first starting ship of "Data\ShipData.txt"
// stands in, as if the player had just chosen it.
void GiveStartingShip(Game& g) {
    const int slot = g.run.PlayerShipSlot;
    if (g.ships[slot].weight > 0.0f) return;
    std::vector<StartingShip> ships;
    ReadStartingShips(ships);
    for (const StartingShip& ship : ships) {
        if (ReadShipFile(g, build::MakerMark, slot, ship.path, 0, 0, 0, 0) == ShipReadOk) {
            DesignFromSlot(g.ships[slot], *g.ships.working);
            return;
        }
    }
}

int StartMissionFromEnvironment(Game& g, std::string_view path) {
    if (!util::IsSafeGamePath(path) || util::FileKind(path) != util::kFileSea) {
        std::fprintf(stderr, "ZV_START_MISSION: %s is not a sea file inside the game folder\n",
                     util::Cp932ToUtf8(path).c_str());
        ShowMessage(g, "海域ファイルを読み込めません。");
        return -1;
    }
    GiveStartingShip(g);
    // The design the player sorties with: the harbor gets it back after the battle.
    BackUpDesign(g, g.run.PlayerShipSlot);
    g.mission.ShipCount = 0;
    LoadSea(g, path, 0, 0);
    if (g.run.GameState == Quit) return -1;
    if (g.mission.ShipCount < 1 || g.ships[g.run.PlayerShipSlot].weight <= 0.0f) {
        std::fprintf(stderr, "ZV_START_MISSION: %s places no ship for the player\n", util::Cp932ToUtf8(path).c_str());
        ShowMessage(g, "自艦が配置されていません。");
        return -1;
    }
    util::CopyText(g.mission.info.path, path);
    // A trial of a mission being written: a win must not rewrite its file, delete its delete-on-clear
    // path or raise the campaign's level.
    g.mission.recordsProgress = 0;
    ApplyMissionFog(g);
    BeginSortie(g);
    PlayInterfaceSound(g, g.media.battleSound);
    return 0;
}

}  // namespace zv
