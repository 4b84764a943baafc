// The editor's load and save-as dialogs.
#include "ship/ship_dialogs.h"

#include <strings.h>

#include <cstdio>

#include "app/dialog.h"
#include "app/file_chooser.h"
#include "app/game.h"
#include "campaign/sea_file.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/files.h"

namespace zv {
namespace {

FileChooserOptions ShipFileOptions(FileChooserMode mode, const char* title) {
    FileChooserOptions o;
    o.mode = mode;
    o.title = title;
    o.filters = {{"ShipData(*.dat)", "*.dat"}, {"All files(*.*)", "*.*"}};
    o.defaultExtension = "dat";
    o.mustExist = mode == FileChooserMode::Open;
    o.confirmOverwrite = mode == FileChooserMode::Save;
    return o;
}

}  // namespace

// Compares the whole path, backslashes included, with each of the 21 names.
bool IsHarborSlotFile(const char* gamePath) {
    char name[64];
    for (int i = 0; i <= 20; ++i) {
        std::snprintf(name, sizeof name, "Data\\Ship\\ShipData%d.dat", i);
        if (strcasecmp(gamePath, name) == 0) return true;
    }
    return false;
}

int LoadShipDialog(Game& g) {
    const FileChooserResult r = ChooseFile(g, ShipFileOptions(FileChooserMode::Open, "読み込み"));
    if (!r.chosen) return -1;
    if (util::FileKind(r.path) == util::kFileSea) {
        // A sea file sets out its battle in the harbor: its ships take their slots from the first.
        g.mission.ShipCount = 0;
        LoadSea(g, r.path, 0, 0);
        return 1;
    }
    const int slot = g.ships.current;
    // Any failure becomes -1, but a file with a good header and a bad grid has already caused
    // ReadShipFile to reset the slot. The current path changes only after a full read.
    if (ReadShipFile(g, nullptr, slot, r.path, 1, 0, 1, 0) != 0) return -1;
    util::CopyText(g.ships.currentPath, r.path);
    return 0;
}

int SaveShipAsDialog(Game& g) {
    const FileChooserResult r = ChooseFile(g, ShipFileOptions(FileChooserMode::Save, "名前を付けて保存"));
    if (!r.chosen) return 0;
    // The question is asked only for a harbor name. Answering no writes nothing and still returns
    // 1, since 0 is kept for a chooser closed without a choice.
    if (IsHarborSlotFile(r.path.c_str()) &&
        ShowMessage(g, "保存ファイル名が「艦の保存」時のファイル名|と同じですが保存してもよろしいですか？", DialogYesNo,
                    AnswerNo) == AnswerNo) {
        return 1;
    }
    // A failed write is reported to the player here; the caller gets 1 either way and cannot tell
    // the two apart.
    if (WriteShipFile(g, r.path, g.ships.current) != 0) ShowMessage(g, "保存に失敗しました。|" + r.path);
    return 1;
}

}  // namespace zv
