// The unlock pass: granted rows become available, rows the player's level has reached are marked
// and announced (nine names at most to a message, the save written after each), and the notices
// about aircraft and transformation play once.
#include "harbor/unlock.h"

#include <cstring>
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "campaign/scene_player.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/save_game.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr int kNamesPerMessage = 8;  // a message goes out once the list holds more than this
constexpr int kAircraft = 1;
constexpr const char* kSystemsNotice = "Data\\ADV\\系統説明.txt";
constexpr const char* kSystemsNoticeShown = "Data\\ADV\\系統説明1.txt";
constexpr const char* kTransformNotice = "Data\\ADV\\変形説明.txt";
constexpr const char* kTransformNoticeShown = "Data\\ADV\\変形説明1.txt";

void Announce(Game& g, const std::string& names) {
    ShowMessage(g, "以下の物が開発され、|造艦に使用可能になりました。| |" + names);
    WriteSave(g, SaveGamePath, false);
    if (std::strcmp(g.run.DataFolder, "Data") != 0) {
        const std::string modSave = util::JoinPath(g.run.DataFolder, "SaveGame.dat");
        if (util::IsSafeGamePath(modSave)) WriteSave(g, modSave, true);
    }
}

void PlayNoticeOnce(Game& g, const char* notice, const char* shown) {
    if (!util::FileExists(notice)) return;
    PlayScene(g, notice, SceneNoOwner, 0, 0);
    util::RenameFile(notice, shown);
}

}  // namespace

void RunUnlockPass(Game& g) {
    const bool announce = g.run.EditorMode == 0;
    std::string names;
    int count = 0;
    int shipType = -1;
    BlockTable& table = g.tables.blocks;
    for (int i = 0; i < table.BlockDefCount; ++i) {
        BlockDef* b = table.Find(i);
        if (!b) continue;
        const bool granted = b->GrantState == 2;
        if (granted) b->UnlockLevel = 0;
        if ((b->UnlockLevel > 0 || granted) && b->UnlockLevel <= g.run.SeaLevel && b->Unlocked == 0) {
            b->Unlocked = 1;
            names += '|';
            names.append(b->Name, strnlen(b->Name, sizeof b->Name));
            ++count;
            if (b->Kind == BlockCommand && shipType < 0) shipType = static_cast<int>(FirstParam(std::string(b->Params, strnlen(b->Params, sizeof b->Params)).c_str()));
        }
        if (count > kNamesPerMessage) {
            if (announce) Announce(g, names);
            names.clear();
            count = 0;
        }
    }
    if (count > 0 && announce) Announce(g, names);
    if (shipType == kAircraft) PlayNoticeOnce(g, kSystemsNotice, kSystemsNoticeShown);
    PlayNoticeOnce(g, kTransformNotice, kTransformNoticeShown);
}

}  // namespace zv
