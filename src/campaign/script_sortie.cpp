// @GoMission: the mission list's sortie in its reduced form, for missions that scripts start.
#include <algorithm>
#include <cmath>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "battle/battle.h"
#include "campaign/control_hint.h"
#include "campaign/mission_list.h"
#include "campaign/sea_file.h"
#include "campaign/script_run.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"

namespace zv {

// Sends the player's ship out to the mission of a sea file. Refusals that need no loading come
// first; LoadSea then fills the mission state, on which the ship kind test and the form of the
// control hint depend. The design is backed up before LaunchSortie, the last step, and 1 is
// returned only after it.
int ScriptSortie(Game& g, std::string_view seaFile) {
    const int slot = g.run.PlayerShipSlot;
    if (!ShipSlots::Valid(slot)) return 0;
    if (g.run.ShipUnsaved) {
        ShowMessage(g, "艦が保存されていないので|出撃できません。");
        return -3;
    }
    if (SortieCheck(g, slot) != 0) return -4;
    if (!ScriptPathAllowed(seaFile) || !util::FileExists(seaFile)) return -1;
    if (util::FileKind(seaFile) != util::kFileSea) return -2;

    g.battle.ended = 0;  // the last battle's end is not this one's
    g.mission.ShipCount = 0;
    LoadSea(g, seaFile, 0, 0);
    // Loading can end with the game quitting, in which case nothing more may be set up.
    if (g.run.GameState == Quit) return 0;
    DesignFromSlot(g.ships[slot], *g.ships.working);

    const int shipType = g.mission.info.shipType;
    // A ship type without a refusal text accepts ships of any kind.
    if (const char* refusal = CommandKindRefusal(shipType); refusal && g.ships[slot].kind != shipType) {
        ShowMessage(g, refusal);
        return 0;
    }
    if (g.battle.ended || g.run.KitEnded) return 0;

    const bool netSeats = g.ships.netShipCount > 0 || g.mission.info.netShipCount > 0;
    ShowControlHint(g, netSeats ? HintForm::ChatKeys : HintForm::StartPrompt, true);
    BackUpDesign(g, slot);
    util::CopyText(g.mission.info.path, seaFile);
    ApplyMissionFog(g);
    LaunchSortie(g, g.campaign.sortieCost, netSeats);
    return 1;
}

}  // namespace zv
