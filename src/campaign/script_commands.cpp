// The event scripts' action commands: flags, money, blessing, items, quests, files, added models,
// the harbor camera, dialogs, scenes, block unlocks, the network commands and @GoMission.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "campaign/added_models.h"
#include "campaign/inventory.h"
#include "campaign/items.h"
#include "campaign/mission.h"
#include "campaign/scene_player.h"
#include "campaign/script.h"
#include "campaign/script_net.h"
#include "campaign/script_run.h"
#include "ship/save_game.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

namespace {

// Carries out the action commands of a script. RunAction picks the command by its exact name and
// acts in place or calls one of the helpers above it. They work on the shared ScriptRun: `rTmp`
// takes outcomes that a later @IF_rTmp can test, `result` and `ended` report a started mission and
// stop the interpreter loop, and the quest record is built up over several lines before it is
// stored. Missing fields read as "" or 0, so handlers check ranges before they index or store.
int ClampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// `format` must contain "%s", otherwise replace throws. The inserted text is not scanned again, so
// a percent sign in a title stays as it is.
std::string Format(const char* format, std::string_view text) {
    std::string out(format);
    const std::size_t at = out.find("%s");
    out.replace(at, 2, text);
    return out;
}

// "to" lies inside "from" (a folder copied into itself would never end).
bool CopiesIntoItself(std::string_view from, std::string_view to) {
    namespace fs = std::filesystem;
    // The paths are compared part by part, not as strings. From "Data\A", the target "Data\A\B"
    // counts as inside, while "Data\AB" differs at the second part.
    const fs::path a = fs::path(util::DiskPath(from)).lexically_normal();
    const fs::path b = fs::path(util::DiskPath(to)).lexically_normal();
    auto ai = a.begin(), bi = b.begin();
    for (; ai != a.end() && bi != b.end(); ++ai, ++bi) {
        if (ai->empty()) break;  // a trailing separator
        if (*ai != *bi) return false;
    }
    // True when all of `from` was matched, which includes two equal paths. If `to` ran out first,
    // the target is a parent folder and the copy may go ahead.
    return ai == a.end() || ai->empty();
}

void CopyDir(const Fields& f) {
    const std::string& from = FieldText(f, 1);
    const std::string& to = FieldText(f, 2);  // the line end and commas already ended it
    if (!ScriptPathAllowed(from) || !ScriptPathAllowed(to) || CopiesIntoItself(from, to)) return;
    util::CopyTree(from, to);
}

void DelFile(ScriptRun& run, const std::string& path) {
    if (!ScriptPathAllowed(path)) return;
    // The running script is still open here, so its removal waits until RunScriptAt has closed it.
    // The lines after this command still run.
    if (util::DiskPath(path) == util::DiskPath(run.path)) {
        run.deleteSelf = true;
        return;
    }
    if (util::FileExists(path)) util::RemoveFile(path);
}

void AddItem(ScriptRun& run, const Fields& f) {
    Game& g = run.g;
    // Clears the drops even when the item turns out to be unknown.
    ClearDrops(g.mission);
    const int item = FindItem(g.items, FieldText(f, 1));
    if (item < 0) {
        run.rTmp = -1;
        return;
    }
    const int count = FieldInt(f, 2);
    // What did not fit at the first try (the whole count when nothing did, so that a script can
    // tell a full warehouse from an unknown item).
    run.rTmp = AddItemWithRoom(g, count, item);
}

void EndQuest(ScriptRun& run) {
    if (!run.buildingQuest) return;
    // Cleared before the quest is stored, so a second @AddQustEnd without a new title does
    // nothing.
    run.buildingQuest = false;
    if (UpdateQuests(run.g, run.quest, QuestAdd) == 1 && run.announceQuest == 1)
        ShowMessage(run.g, Format("%s|を予定に追加しました。", run.quest.title));
}

void DeleteQuest(ScriptRun& run, const Fields& f) {
    QuestRecord q;
    // The title alone is filled in; the record serves as the search key.
    util::CopyText(q.title, FieldText(f, 1));
    if (UpdateQuests(run.g, q, QuestDelete) == -1 && FieldInt(f, 2) == 1)
        ShowMessage(run.g, Format("%s|を予定から削除しました。", q.title));
}

void UnlockBlock(Game& g, const std::string& name) {
    BlockTable& table = g.tables.blocks;
    BlockDef* found = nullptr;
    for (int i = 0; i < table.BlockDefCount && !found; ++i) {
        BlockDef* def = table.Find(i);
        if (def && name == def->Name) found = def;
    }
    if (!found) return;
    // Set before the saves below are written, so that they can include the unlock. If several
    // blocks share the name, the first one found is changed.
    found->Unlocked = 1;
    found->UnlockLevel = 0;
    found->GrantState = 0;
    // In editor mode the unlock stays in memory, with neither message nor save.
    if (g.run.EditorMode) return;
    ShowMessage(g, Format("以下の物が開発され、|造艦に使用可能になりました。| |%s", name));
    if (ScriptAutomation().holdSaves) return;
    WriteSave(g, SaveGamePath, false);
    // A data folder other than "Data" gets a second save of its own, provided the joined path
    // passes the path test.
    if (std::strcmp(g.run.DataFolder, "Data") != 0) {
        const std::string modSave = util::JoinPath(g.run.DataFolder, "SaveGame.dat");
        if (util::IsSafeGamePath(modSave)) WriteSave(g, modSave, true);
    }
}

// @SetPCPos: x from the third field when there is one (else the first), y from the second, z 0.
void SetHarborCamera(Game& g, const Fields& f) {
    if (f.size() < 2) {
        ResetCamera(g);
        return;
    }
    const auto real = [&](std::size_t i) { return HasField(f, i) ? util::ParseNumber(f[i].c_str()) : 0.0; };
    // "@SetPCPos,10,20" gives x 10, y 20 and both angles 0. "@SetPCPos,10,20,30,1.5" gives x 30, y
    // 20 and yaw 1.5.
    const double x = HasField(f, 3) ? real(3) : real(1), y = real(2), yaw = real(4), pitch = real(5);
    // All four values are tested before the first is stored, so one bad number leaves the camera
    // wholly unchanged. The limit also keeps the casts within the range of float.
    for (double v : {x, y, yaw, pitch}) {
        if (!std::isfinite(v) || std::fabs(v) > 1.0e30) return;
    }
    g.camera.x = static_cast<float>(x);
    g.camera.y = static_cast<float>(y);
    g.camera.z = 0.0f;
    g.camera.yaw = static_cast<float>(yaw);
    g.camera.pitch = static_cast<float>(pitch);
}

void ShowNetData(ScriptRun& run, const Fields& f) {
    if (!HasField(f, 3)) return;
    Game& g = run.g;
    const int mode = FieldInt(f, 1);
    const std::string& path = FieldText(f, 2);
    run.rTmp = ScriptFetchNetData(g, mode, path, FieldText(f, 3), FieldInt(f, 4), FieldInt(f, 5));
    if (run.rTmp != NetFetched) return;
    // The scene's return value is dropped, so rTmp still holds NetFetched for the script's next
    // test.
    PlayScene(g, "Data\\tmp1.dat", run.owner, -1, 0);
    // The question appears in mode 1 alone. On yes, the empty marker file is written before the
    // game is told to quit, and `ended` stops the script.
    if (mode == 1 && ShowMessage(g, "更新があります。更新を行わないと、|通信を使った機能が使用できません。|自動更新しますか？",
                                 DialogYesNo) == AnswerYes) {
        util::WriteFileAtomic("Data\\update1", "");
        run.ended = true;
        QuitGame(g, 1, " -update");
    }
}

void NetScript(ScriptRun& run, const Fields& f) {
    Game& g = run.g;
    run.rTmp = ScriptFetchNetScript(g, FieldInt(f, 1), FieldText(f, 2), FieldInt(f, 4));
    if (run.rTmp != NetFetched) return;
    std::string fetched;
    // When reading or writing fails, nothing runs, though rTmp already says NetFetched.
    if (!util::ReadWholeFile("Data\\tmp1.dat", fetched) || !util::WriteFileAtomic("Data\\tmp.dat", fetched)) return;
    // The nested run has no owner, so the flag commands do nothing in it. It starts with the lines
    // this run has left, and its rTmp is not handed back. A mission started inside ends this run
    // too, and so on outwards.
    if (RunScriptAt(g, "Data\\tmp.dat", -1, run.depth + 1, run.budget) == 1) {
        run.result = 1;
        run.ended = true;
    }
}

void NetFile(ScriptRun& run, const Fields& f) {
    const std::string& target = FieldText(f, 4);
    // Tested before the request, so a refused target leaves rTmp as it was and downloads nothing.
    if (!ScriptPathAllowed(target)) return;
    Game& g = run.g;
    run.rTmp = ScriptFetchUrl(g, util::Cp932ToUtf8(FieldText(f, 2)));
    // Any other status stays in rTmp for the script, and the target file is not touched.
    if (run.rTmp != 200) return;
    std::string fetched;
    if (util::ReadWholeFile("Data\\tmp.dat", fetched)) util::WriteFileAtomic(target, util::Utf8ToCp932(fetched));
}

void GoMission(ScriptRun& run, const Fields& f) {
    const auto& sortie = ScriptAutomation().sortie;
    // With the automation hook set, it replaces the real sortie. An answer other than 1 lets the
    // script go on with its next line, and the code is not put into rTmp.
    if ((sortie ? sortie(run.g, FieldText(f, 1)) : ScriptSortie(run.g, FieldText(f, 1))) != 1) return;
    ResetCamera(run.g);
    run.result = 1;
    run.ended = true;
}

}  // namespace

void RunAction(ScriptRun& run, const Fields& f, const std::string& line) {
    Game& g = run.g;
    const std::string& c = f[0];
    if (c == "@ShowADV") {
        const std::string& scene = FieldText(f, 1);
        if (ScriptPathAllowed(scene)) run.rTmp = PlayScene(g, scene, run.owner, 1, 0);
    } else if (c == "@Set_sFlag" || c == "@Add_sFlag") {
        signed char* flags = OwnerFlags(run);
        const int n = FieldInt(f, 1);
        if (!flags || n < 0 || n >= ScriptFlagCount) return;
        // Unsigned arithmetic wraps instead of overflowing, and the cast keeps the low 8 bits:
        // setting 200 stores -56, and adding 1 to 127 gives -128.
        const unsigned v = static_cast<unsigned>(FieldInt(f, 2));
        flags[n] = static_cast<signed char>(c == "@Set_sFlag" ? v : static_cast<unsigned>(flags[n]) + v);
    } else if (c == "@Get_Rand") {
        const int n = FieldInt(f, 1);
        // 0 and 1 give 0 without a draw; a negative count leaves rTmp alone.
        if (n >= 0) run.rTmp = n <= 1 ? 0 : g.kit.Random(n - 1);
    } else if (c == "@Add_Money") {
        // Summed in 64 bits and then clamped: 2000000000 plus 1000000000 becomes 2147483647
        // instead of wrapping to a debt.
        g.run.Funds = ClampToInt(static_cast<long long>(g.run.Funds) + FieldInt(f, 1));
    } else if (c == "@Set_Bless") {
        const int i = FieldInt(f, 1);
        const double x = util::ParseNumber(FieldText(f, 2).c_str());
        if (i >= 0 && i < BlessCount && std::isfinite(x) && std::fabs(x) < 1.0e30) g.campaign.Bless[i] = static_cast<float>(x);
    } else if (c == "@Use_Bless") {
        g.campaign.UseBless = 1;
    } else if (c == "@CopyDir") {
        CopyDir(f);
    } else if (c == "@ShowNetData") {
        ShowNetData(run, f);
    } else if (c == "@SetAddModel") {
        const int added = AddModelFromScript(g.addedModels, Fields(f.begin() + 1, f.end()));
        if (added >= 0) LoadAddedModel(g, added);
    } else if (c == "@ShowBBS") {
        ScriptShowTextBoard(g);
    } else if (c == "@ShowImgBBS") {
        ScriptShowImageBoard(g);
    } else if (c == "@AddItem") {
        AddItem(run, f);
    } else if (c == "@SubItem") {
        run.rTmp = RemoveFromWarehouse(g.items, FieldInt(f, 2), FindItem(g.items, FieldText(f, 1)));
    } else if (c == "@DelFile") {
        DelFile(run, FieldText(f, 1));
    } else if (c == "@DelFolder") {
        if (ScriptPathAllowed(FieldText(f, 1))) util::DeleteTree(FieldText(f, 1));
    } else if (c == "@AddQustTitle") {
        // A new title discards a quest that was begun but never closed with @AddQustEnd.
        run.quest = QuestRecord{};
        util::CopyText(run.quest.title, FieldText(f, 1));
        util::CopyText(run.quest.requester, FieldText(f, 2));
        run.quest.tag = FieldInt(f, 3);
        run.quest.ownerModel = run.owner;
        run.announceQuest = FieldInt(f, 4);
        run.buildingQuest = true;
    } else if (c == "@AddQustOverview") {
        if (run.buildingQuest) {
            // Taken from the whole line, not from the fields, because the overview text may
            // contain commas itself.
            const std::size_t comma = util::FindText(line, ",");
            util::CopyText(run.quest.overview, comma == std::string::npos ? std::string_view() : std::string_view(line).substr(comma + 1));
        }
    } else if (c == "@AddQustEnd") {
        EndQuest(run);
    } else if (c == "@DelQust") {
        DeleteQuest(run, f);
    } else if (c == "@UnlockBlock") {
        UnlockBlock(g, FieldText(f, 1));
    } else if (c == "@NetScript") {
        NetScript(run, f);
    } else if (c == "@ShowDialog") {
        // Any value but DialogYesNo shows the plain OK form. The answer is not kept, so a script
        // cannot branch on it.
        ShowMessage(g, FieldText(f, 1), FieldInt(f, 2) == DialogYesNo ? DialogYesNo : DialogOk);
    } else if (c == "@GoMission") {
        GoMission(run, f);
    } else if (c == "@NetFile") {
        NetFile(run, f);
    } else if (c == "@SetPCPos") {
        SetHarborCamera(g, f);
    }
}

}  // namespace zv
