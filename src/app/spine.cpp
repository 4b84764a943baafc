// Start-up, the main loop, the quit routine and shutdown.
#include "app/spine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/build_config.h"
#include "app/dialog.h"
#include "app/game.h"
#include "battle/battle.h"
#include "battle/battle_sound.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "harbor/harbor.h"
#include "online/startup.h"
#include "app/screen.h"
#include "campaign/added_models.h"
#include "campaign/item_screens.h"
#include "campaign/items.h"
#include "campaign/mission_list.h"
#include "campaign/result_screen.h"
#include "campaign/settings_screen.h"
#include "campaign/title_screen.h"
#include "campaign/transition.h"
#include "campaign/sea_file.h"
#include "app/media_catalogue.h"
#include "kit/credentials.h"
#include "kit/net.h"
#include "kit/platform.h"
#include "ship/assembly.h"
#include "ship/save_game.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// The window caption keeps a character the game's code page lacks, so it stays UTF-8.
const char* const kCaptionUtf8 = reinterpret_cast<const char*>(u8"ゼルヴァ改　広域通信版　～ぜるゔぁ かい～");

void PlayChime(Game& g) { PlayInterfaceSound(g, g.assets.refusalChime); }

// The support program shows itself by its process; wait up to 1.5 s for it to go away.
bool SupportRunning() {
    // When the program is absent at the first look, start-up goes on without any delay.
    if (!kit::ProgramRunning(build::SupportProgramUtf8)) return false;
    // Polls 15 times, 100 ms apart, and leaves at the first poll that no longer finds the process.
    // True therefore means it was still there after the full wait.
    for (int waited = 0; waited < 1500; waited += 100) {
        kit::SleepMs(100);
        if (!kit::ProgramRunning(build::SupportProgramUtf8)) return false;
    }
    return true;
}

// Draws with MainFont, so StartWindow may call this only after it has made the fonts.
void DrawLoadingLabel(Game& g) {
    g.kit.Clear();
    g.kit.DrawString(530, 540, "読み込み中・・・", colour::White, g.fonts.MainFont, colour::Black);
    g.kit.Flip();
}

// Setting ZV_SEED makes the start value repeatable; otherwise the kit's clock supplies it.
// StartWindow gives the one result to both random generators, so this must be called once and the
// value shared.
std::uint32_t StartSeed(Game& g) {
    if (const char* seed = std::getenv("ZV_SEED")) return static_cast<std::uint32_t>(util::ParseInt(seed));
    return static_cast<std::uint32_t>(g.kit.NowMs());
}

void LoadAllData(Game& g) {
    LoadEffectModels(g);
    LoadBlockList(g);
    InstallCarriedShipReader(g);
    LoadCannonList(g);
    LoadItemList(g);
    LoadMediaCatalogue(g);
    LoadInterfaceAssets(g);
    LoadDock(g);
    LoadAddedModels(g);
    ApplyRealTime(g);
    // Editor mode reads no save at all, so the funds and sea level that StartWindow set for it are
    // not replaced from one.
    if (!g.run.EditorMode) {
        LoadSave(g, SaveGamePath, false);
        // A data folder other than "Data" has its own SaveGame.dat read after the main save,
        // marked by the last argument. With the folder "Mod1", the main save comes first and then
        // the one in Mod1.
        if (std::strcmp(g.run.DataFolder, "Data") != 0) LoadSave(g, util::JoinPath(g.run.DataFolder, "SaveGame.dat"), true);
    }
}

// The quit routine and the shutdown keep the progress of a game that has a save (the first one is
// written by the starting-ship choice).
void WriteSaveOnQuit(Game& g) {
    // The file must already exist: RunStartupStory takes a missing save as the first run. Writing
    // one for a player who quits during the tutorial would skip the tutorial and the ship choice
    // next time.
    if (!g.run.EditorMode && util::FileExists(SaveGamePath)) WriteSave(g, SaveGamePath, false);
}

// What both the orderly shutdown and the quit routine release before the kit ends.
void ReleaseAll(Game& g) {
    // Everything here is given back while the kit still runs, so callers must end the kit only
    // afterwards.
    ReleaseInterfaceAssets(g);
    ReleaseMediaCatalogue(g);
    ReleaseItems(g.kit, g.items);
    ReleaseGunnery(g);
    ReleaseEffects(g);
    ReleaseShips(g);
    ReleaseAddedModels(g);
    ReleaseTables(g.kit, g.tables);
    // Each handle is set to kInvalid once its font is deleted, so no stale number is left in
    // g.fonts.
    for (int* font : {&g.fonts.MainFont, &g.fonts.MediumFont, &g.fonts.SmallFont}) {
        g.kit.DeleteFont(*font);
        *font = kit::kInvalid;
    }
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> out;
    util::Tokenizer tok;
    // A string_view need not end in a null, and the tokenizer takes a C string, so it walks a copy
    // that lives until the loop is done.
    const std::string copy(text);
    for (const char* a = tok.Next(copy.c_str(), " "); a; a = tok.Next(nullptr, " ")) out.emplace_back(a);
    return out;
}

}  // namespace

// Gives defaults for empty text. "Mod1" names a folder in normal mode; "Mod1:" names the same
// folder in editor mode, and whatever follows the colon is ignored. The folder is not checked
// here; ApplyCommandLine does that.
CommandLine ParseCommandLine(std::string_view commandLine) {
    CommandLine cl;
    if (commandLine.empty()) return cl;
    cl.folderNamed = true;
    if (util::FindAnyOf(commandLine, ":") != std::string_view::npos) {
        cl.editorMode = true;
        util::Tokenizer tok;
        const std::string copy(commandLine);
        const char* folder = tok.Next(copy.c_str(), ":");
        // Text with nothing but a colon yields no token; the folder is then empty but still counts
        // as named, so it goes through the folder check.
        cl.dataFolder = folder ? folder : "";
    } else {
        cl.dataFolder = std::string(commandLine);
    }
    return cl;
}

void ApplyCommandLine(Game& g, std::string_view commandLine) {
    RunValues& run = g.run;
    const CommandLine cl = ParseCommandLine(commandLine);
    run.EditorMode = cl.editorMode ? 1 : 0;
    run.ModRejected = false;
    util::CopyText(run.DataFolder, cl.dataFolder);
    // Only a named folder is tested. The default "Data" passes unchecked, and missing tables there
    // come to light in Main, when their definition counts are zero.
    if (cl.folderNamed && !UsableDataFolder(cl.dataFolder)) {
        util::CopyText(run.DataFolder, "Data");
        run.ModRejected = !cl.editorMode;
    }
}

bool UsableDataFolder(std::string_view folder) {
    // The path is judged before the disk is touched, so a refused path is never looked up.
    if (!util::IsSafeGamePath(folder) || !util::DirectoryExists(folder)) return false;
    return util::FileExists(util::JoinPath(folder, "BlockList.txt")) &&
           util::FileExists(util::JoinPath(folder, "CannonList.txt"));
}

std::string MakeCaption(std::string_view dataFolder, bool editorMode) {
    std::string caption = kCaptionUtf8;
    caption += " Ver" + std::to_string(VersionNumber);
    if (editorMode) caption += " EditMode";
    // The folder name is held in CP932 while the caption is UTF-8, so it is converted before being
    // joined. Folder "Mod1" in editor mode ends the caption with " EditMode Mod:Mod1".
    if (dataFolder != "Data") caption += " Mod:" + util::Cp932ToUtf8(dataFolder);
    return caption;
}

void ResetCamera(Game& g) { g.camera = HarborCamera{}; }

long long ProcessWorkingSetSize() { return kit::WorkingSetBytes(); }

// Changes what is on screen now, not run.CursorShown, which keeps the wanted state. That is why a
// dialog can show the pointer and RestoreCursor can bring the wanted state back.
void SetCursorVisible(Game& g, bool shown) {
    g.cursorVisible = shown;
    g.kit.ShowCursor(shown);
}

void RestoreCursor(Game& g) { SetCursorVisible(g, g.run.CursorShown != 0); }

void HandleCloseRequest(Game& g) {
    if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
}

// Returns 0 when ready, -1 when the kit fails to start and -2 when the player cancels; Main treats
// both failures alike. ApplyCommandLine must have run first, since the digests and the caption
// depend on the data folder and mode.
int StartWindow(Game& g) {
    RunValues& run = g.run;
    run.CursorShown = 1;
    util::CopyText(run.BlockListDigest, util::FileDigestHex(util::JoinPath(run.DataFolder, "BlockList.txt")));
    util::CopyText(run.CannonListDigest, util::FileDigestHex(util::JoinPath(run.DataFolder, "CannonList.txt")));

    kit::StartOptions options;
    options.caption = MakeCaption(run.DataFolder, run.EditorMode != 0);
    options.windowClass = "Zelvane Kai";
    options.iconResource = 723;
    options.soundUnit = 30.0f;

    run.WindowedMode = 1;
    // Editor mode is not asked and always opens in a window.
    if (!run.EditorMode) {
        const kit::BoxAnswer answer = g.kit.NativeMessageBox(options.caption, "ウィンドウモードで起動しますか？",
                                                             kit::BoxButtons::YesNoCancel, kit::BoxIcon::Question,
                                                             kit::BoxAnswer::Yes);
        // The kit has not been started yet, so a cancel has nothing to shut down.
        if (answer == kit::BoxAnswer::Cancel) return -2;
        if (answer == kit::BoxAnswer::No) {
            run.WindowedMode = 0;
            run.CursorShown = 1;
        }
    }
    options.windowed = run.WindowedMode != 0;
    if (g.kit.Init(options) < 0) return -1;

    g.kit.SetArchiveKey(build::ArchiveKey);
    // While the game is inactive the pointer is shown straight through the kit, leaving
    // g.cursorVisible as it was; on return CursorShown decides again. The handler holds a
    // reference to g, so g must outlive its use by the kit.
    g.kit.SetActivationHandler([&g](bool active) {
        g.run.AppActive = active ? 1 : 0;
        if (active) {
            RestoreCursor(g);
        } else {
            g.kit.ShowCursor(true);
        }
    });
    RestoreCursor(g);
    g.kit.SetDrawTarget(kit::kScreen);

    g.fonts.MainFont = g.kit.MakeFont(20, 3);
    g.fonts.MediumFont = g.kit.MakeFont(18, 3);
    g.fonts.SmallFont = g.kit.MakeFont(14, 1);

    util::CopyText(g.ships[run.PlayerShipSlot].name, "無名艦");
    util::CopyText(g.ships.working->name, "無名艦");
    run.Funds = 10000;
    if (run.EditorMode) {
        run.SeaLevel = 9999;
        run.Funds = 100000;
    }
    DrawLoadingLabel(g);

    const std::uint32_t seed = StartSeed(g);
    g.kit.SeedRandom(seed);
    g.battle.rng.Seed(seed);
    util::CopyText(g.settings.ImageFolder, util::Utf8ToCp932(kit::WorkingFolder()) + "\\SS");
    util::MakeDirectory("SS");
    run.StartTime = g.kit.NowMs();
    return 0;
}

// Either variable counts as soon as it is set, whatever its value.
bool DeveloperDoorOpen() { return std::getenv("ZV_START_MISSION") || std::getenv("ZV_SHOW_SCREEN"); }

int Main(Game& g, std::string_view commandLine) {
    RunValues& run = g.run;
    if (SupportRunning()) {
        g.kit.NativeMessageBox(kCaptionUtf8, "ゼルヴァ改_支援が起動しています。\nゼルヴァ改_支援を終了させて下さい。",
                               kit::BoxButtons::Ok, kit::BoxIcon::Error, kit::BoxAnswer::Ok);
        return -1;
    }
    ApplyCommandLine(g, commandLine);

    if (StartWindow(g) != 0) return -1;
    // Looks again because the support program may have been started while the window question
    // stood open. No save or table is loaded yet, so nothing needs saving before the kit ends.
    if (SupportRunning()) {
        run.KitEnded = 1;
        g.kit.End();
        return -1;
    }

    // The settings must be read before ApplyViewSettings, which takes the fog and view distance
    // from them.
    ReadSettings(g.settings, g.credentials);
    ApplyViewSettings(g);
    LoadAllData(g);
    ResetCamera(g);

    // Either leftover suggests an unfinished update. Yes quits without the usual question and
    // hands " -ref" to the support program; No carries on with start-up.
    if (util::FileExists("zelvanek_patchA.zip") || util::FileExists("Data\\update1")) {
        if (ShowMessage(g, "更新中、もしくは更新に|失敗した可能性があります。|再度更新しますか？", DialogYesNo) == AnswerYes) {
            QuitGame(g, 1, " -ref");
        }
        RestoreCursor(g);
    }
    if (run.ModRejected && !run.EditorMode) {
        PlayChime(g);
        ShowMessage(g, "存在しないModの為|標準の設定を読込みます。");
        RestoreCursor(g);
    }
    // Without its tables the game can build no ship: the player must know which file to mend.
    for (const auto& [count, file] : {std::pair{g.tables.blocks.BlockDefCount, "BlockList.txt"},
                                      std::pair{g.tables.cannons.CannonDefCount, "CannonList.txt"}}) {
        // Each table is checked separately, so two empty tables give two messages. Start-up
        // continues after them.
        if (count > 0) continue;
        char text[512];  // room for the longest data folder name
        std::snprintf(text, sizeof text, "%s\\%sを読み込めません。|ファイルが壊れているか、|読めない状態です。|ゲームのフォルダを確認してください。",
                      run.DataFolder, file);
        PlayChime(g);
        ShowMessage(g, text);
        RestoreCursor(g);
    }
    if (run.EditorMode) {
        PlayChime(g);
        ShowMessage(g, "＊注意事項|エディタモードで起動中|エディタモードでは幾つかの|制限があります。|"
                       "このモードは開発用で、主に|敵艦や味方艦を作る専用です。");
        ShowMessage(g, "資金が100000になります。|海域レベルが9999になります。|出撃が出来ません。|NPC等が登場しません。");
        RestoreCursor(g);
    }
    DrawLoadingLabel(g);

    g.kit.Network().OwnAddress(run.LocalAddress);
    std::copy(std::begin(run.LocalAddress), std::end(run.LocalAddress), run.OwnAddress);
    util::CopyText(run.MissionName, "TestMisson");
    RunOnlineStartup(g);

    InstallSettingsScreen(g);  // the pause menu's and the harbor's settings entry
    // Filled only when still empty, so an entry already installed is kept.
    if (!TitleScreenHooks().showSettings) TitleScreenHooks().showSettings = ShowSettings;
    ShowLogo(g);
    if (!DeveloperDoorOpen()) SceneTransition(g, TransitionFadeIn, 1, 1, 0);
    // The story may leave GameState at Quit or Sortie, and RunMainLoop honours both, so it has to
    // come first.
    RunStartupStory(g);
    RunMainLoop(g);
    return Shutdown(g);
}

void RunMainLoop(Game& g) {
    if (g.run.GameState == Quit) return;
    // A start-up script may have started a mission; otherwise the game goes to the harbor.
    if (g.run.GameState != Sortie) g.run.GameState = HarborEntry;
    // These defaults fill only empty hooks, so a screen routine set beforehand stays in use.
    if (!g.screens.battle) g.screens.battle = RunBattle;
    if (!g.screens.harbor) g.screens.harbor = RunHarbor;
    if (!g.screens.missionList) g.screens.missionList = ShowMissionList;
    if (!g.screens.resultScreen) g.screens.resultScreen = ShowResults;
    if (const char* mission = std::getenv("ZV_START_MISSION")) StartMissionFromEnvironment(g, util::Utf8ToCp932(mission));
    ShowScreenFromEnvironment(g);
    // A mission started by a script or the environment is fought before the harbor is entered for
    // the first time.
    if (g.run.GameState == Sortie) RunBattleAndReset(g);
    // A close request seen here ends the loop without a question; Main then goes on to Shutdown,
    // which saves.
    while (g.run.GameState != Quit && g.kit.ProcessMessages() == 0) {
        g.screens.harbor(g);
        if (g.run.GameState == Sortie) RunBattleAndReset(g);
        if (g.run.GameState == Quit) break;
    }
}

void RunBattleAndReset(Game& g) {
    RunBattleWithTransitions(g, g.screens.battle);
    g.harbor.sortieBegun = false;
    // Any other state, such as Quit, skips the reset and leaves the ships to the code that shuts
    // down.
    if (g.run.GameState != HarborEntry) return;
    // After a battle: damage never carries over into the harbor.
    ShowLoading(g, "", 0, 0);
    StopBlockSounds(g);
    ResetGunnery(g);
    ResetEffects(g);
    // This empties the player's slot too, so RebuildFromBackup must come after the loop or the
    // rebuilt ship would be wiped.
    for (int i = 0; i < ShipSlotTotal; ++i) ResetSlot(g, i, 0);
    g.mission.ShipCount = 0;
    RebuildFromBackup(g, g.run.PlayerShipSlot);
}

int Shutdown(Game& g) {
    // QuitGame may already have done all this and returned through a g.exitProcess hook; the flag
    // keeps the release from running twice.
    if (g.run.KitEnded) return 0;
    // The save is written before ReleaseAll, which lets go of the ships and tables.
    WriteSaveOnQuit(g);
    ReleaseAll(g);
    g.run.KitEnded = 1;
    g.kit.End();
    return 0;
}

void QuitGame(Game& g, int force, std::string_view supportArguments) {
    if (!g.run.KitEnded) {
        PlayChime(g);
        SetCursorVisible(g, true);
        if (!force) {
            // Drops the close request that may have led here, so that it is not still pending
            // while the question is open.
            g.kit.ClearCloseRequest();
            g.quitQuestionOpen = true;
            const int answer = ShowMessage(g, "終了しますか？", DialogYesNo, AnswerNo);
            g.quitQuestionOpen = false;
            // Only an explicit No keeps the game running; any other answer goes on to quit.
            if (answer == AnswerNo) {
                if (!g.run.CursorShown) g.kit.SetMouse(400, 300);
                RestoreCursor(g);
                // A close clicked during the question is dropped as well, or the next
                // HandleCloseRequest would ask again at once.
                g.kit.ClearCloseRequest();
                return;
            }
        }
        const std::string support = util::DiskPath(build::SupportProgram);
        // The warning needs a working kit, so it comes before the release, while the program
        // itself is started only after the kit has ended.
        if (!supportArguments.empty() && !util::FileExists(build::SupportProgram)) {
            ShowMessage(g, "ゼルヴァ改_支援が見つかりません。|更新は行われません。");
        }
        WriteSaveOnQuit(g);
        ReleaseAll(g);
        g.run.KitEnded = 1;
        g.kit.End();
        // Started last, when the save is written and the kit is down. If the program is absent,
        // the game still saves and exits.
        if (!supportArguments.empty() && util::FileExists(build::SupportProgram)) {
            kit::StartProgram(support, SplitArguments(supportArguments));
        }
    }
    // A hook set here replaces the real exit and may return; KitEnded is then set, so a later call
    // skips straight to this point.
    if (g.exitProcess) {
        g.exitProcess(0);
    } else {
        std::exit(0);
    }
}

}  // namespace zv
