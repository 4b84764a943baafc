// Straight into a battle without the harbor: the testing and modding door ZV_START_MISSION.
#include <cstdio>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/battle.h"
#include "campaign/sea_file.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"

namespace zv {

int StartMissionFromEnvironment(Game& g, std::string_view path) {
    if (!util::IsSafeGamePath(path) || util::FileKind(path) != util::kFileSea) {
        std::fprintf(stderr, "ZV_START_MISSION: %s is not a sea file inside the game folder\n",
                     util::Cp932ToUtf8(path).c_str());
        ShowMessage(g, "海域ファイルを読み込めません。");
        return -1;
    }
    g.mission.ShipCount = 0;
    LoadSea(g, path, 0, 0);
    if (g.run.GameState == Quit) return -1;
    if (g.mission.ShipCount < 1 || g.ships[g.run.PlayerShipSlot].weight <= 0.0f) {
        std::fprintf(stderr, "ZV_START_MISSION: %s places no ship for the player\n", util::Cp932ToUtf8(path).c_str());
        ShowMessage(g, "自艦が配置されていません。");
        return -1;
    }
    util::CopyText(g.mission.info.path, path);
    ApplyMissionFog(g);
    BeginSortie(g);
    PlayInterfaceSound(g, g.media.battleSound);
    return 0;
}

}  // namespace zv
