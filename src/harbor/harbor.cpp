// The harbor screen: the entry after start-up or a battle, the frames in which the player builds
// the ship in place, the ship panel, the hot keys, the harbor menu and the paused battle's menu.
#include "harbor/harbor.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/spine.h"
#include "battle/battle.h"
#include "battle/battle_draw.h"
#include "battle/battle_sound.h"
#include "battle/camera.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "battle/hud.h"
#include "battle/mechanism.h"
#include "campaign/added_models.h"
#include "campaign/inventory.h"
#include "campaign/scene_player.h"
#include "harbor/block_info.h"
#include "harbor/block_list.h"
#include "harbor/editor.h"
#include "harbor/harbor_menu.h"
#include "harbor/save_slots.h"
#include "harbor/unlock.h"
#include "kit/keys.h"
#include "kit/platform.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "ship/save_game.h"
#include "ship/ship_dialogs.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kReach = 120.0f;  // how near an added model must be for its name and activation

const char* const kMenuImage = "Media\\IMG\\Menu\\EditMenuA.png";
const char* const kControlsImage = "Media\\Img\\Menu\\操作1.png";
const char* const kPausedMenuImage = "Media\\IMG\\Menu\\menu1.png";
const char* const kAircraftNotice = "Data\\ADV\\系統説明.txt";
const char* const kAircraftNoticeSeen = "Data\\ADV\\系統説明1.txt";
constexpr int kHarborTrack = 1;

bool Ctrl(const KeyCounters& k) { return k.Held(kit::key::LCONTROL) || k.Held(kit::key::RCONTROL); }

BattleShip& Player(Game& g) { return g.ships[g.run.PlayerShipSlot]; }

// Deletes the handle already held before loading, so entering the harbor again does not pile up
// images. A handle of kInvalid is not passed to DeleteImage.
void ReplaceImage(Game& g, int& image, const char* path) {
    if (image != kit::kInvalid) g.kit.DeleteImage(image);
    image = g.kit.LoadImage(path);
}

// The harbor camera (what scenes move) and the first-person camera the harbor walks with look along
// (cos yaw, sin pitch, sin yaw) and (-cos yaw, -sin pitch, sin yaw) respectively.
void BattleCameraFromHarbor(Game& g) {
    BattleCamera& c = g.battle.camera;
    c.eye[0] = g.camera.x;
    c.eye[1] = g.camera.y;
    c.eye[2] = g.camera.z;
    // The two cameras differ in the sign of x, and pi - yaw flips the cosine while keeping the
    // sine. Harbor yaw 0 looks along +x and becomes pi, where -cos(pi) is again 1. Harbor yaw
    // -pi/2 gives 3pi/2, which the next line wraps to -pi/2.
    c.yaw = kPi - g.camera.yaw;
    if (c.yaw > kPi) c.yaw -= 2.0f * kPi;
    c.pitch = -g.camera.pitch;
    // With the previous eye equal to the new one, the jump leaves no difference between them that
    // could count as movement.
    for (int k = 0; k < 3; ++k) c.previousEye[k] = c.eye[k];
}

// The inverse of BattleCameraFromHarbor: pi - yaw undoes itself, and so does the change of the
// pitch's sign. The yaw is not wrapped here, so battle yaws from -pi to pi come out between 0 and
// 2 pi.
void HarborCameraFromBattle(Game& g) {
    const BattleCamera& c = g.battle.camera;
    g.camera.x = c.eye[0];
    g.camera.y = c.eye[1];
    g.camera.z = c.eye[2];
    g.camera.yaw = kPi - c.yaw;
    g.camera.pitch = -c.pitch;
}

// Reads the live GameState, so the answer changes as soon as ApplyPausedChoice sets Sortie or
// Quit. RunHarbor therefore keeps one copy for the whole frame.
bool PausedBattle(const Game& g) { return g.run.GameState == HarborFromBattle; }

// ---- drawing ----

void DrawHarborWorld(Game& g) {
    // Clears and draws but does not flip. Both DrawHarbor and the scene hook build on this
    // picture, and whoever calls them shows the finished frame.
    g.kit.Clear();
    const MissionSetup& s = g.mission.setup;
    g.kit.SetFogColour(s.fogColour[0], s.fogColour[1], s.fogColour[2]);
    g.kit.DrawModel(s.skyModel);
    g.kit.DrawModel(s.waterModel);
    // A paused battle keeps its land; the harbor itself has the dock.
    if (PausedBattle(g) && s.landModel != kit::kInvalid) g.kit.DrawModel(s.landModel);
    if (g.addedModels.dock != kit::kInvalid) g.kit.DrawModel(g.addedModels.dock);
    DrawAddedModels(g);
    DrawShips(g);
}

void DrawShipPanel(Game& g, int top) {
    const std::vector<FigureLine> lines = FigurePanel(g, g.run.PlayerShipSlot);
    int y = top;
    for (const FigureLine& line : lines) {
        // A line without a value prints its label alone, without the colon.
        const std::string text = line.value.empty() ? line.label : line.label + "：" + line.value;
        g.kit.DrawString(10, y, text, colour::White, g.fonts.SmallFont, colour::Black);
        y += 18;
    }
}

void DrawBlockInformation(Game& g, int top) {
    HarborEditor& e = g.harbor.editor;
    if (e.infoFrames <= 0) return;  // the editor counts the frames down
    int y = top;
    for (const std::string& line : BlockInfoLines(g, e.SelectedBlock)) {
        g.kit.DrawString(10, y, line, colour::White, g.fonts.SmallFont, colour::Black);
        y += 18;
    }
}

// Frame timing for the diagnostics line. The mean and the rate change only on every 60th tick and
// stay 0 until the first 60 frames have passed.
struct FrameClock {
    int times[60] = {};
    int count = 0;
    int meanMs = 0;
    int lastMs = 0;
    double fps = 0.0;
    int windowStart = 0;
    void Tick(int now) {
        // The first tick has no earlier time to compare with, so it records 0 instead of the whole
        // clock value.
        const int spent = lastMs ? now - lastMs : 0;
        lastMs = now;
        times[count % 60] = spent;
        // At each multiple of 60 the ring has just been filled once more, so the sum covers
        // exactly the last 60 frames and needs no running total.
        if (++count % 60 == 0) {
            int sum = 0;
            for (int t : times) sum += t;
            meanMs = sum / 60;
            // 60 frames times 1000 ms, divided by the window's length: a window of 1500 ms gives
            // 40 frames a second. The test keeps a window of no length from dividing by zero.
            fps = now > windowStart ? 60000.0 / (now - windowStart) : 0.0;
            windowStart = now;
        }
    }
};

void DrawDiagnostics(Game& g, const FrameClock& clock) {
    const BattleCamera& c = g.battle.camera;
    char text[160];
    std::snprintf(text, sizeof text, "%.1fF %dms M:%uMb X:%.2f Y:%.2f Z:%.2f", clock.fps, clock.meanMs,
                  static_cast<unsigned>(ProcessWorkingSetSize() / 1024000), c.eye[0], c.eye[1], c.eye[2]);
    g.kit.DrawString(2, 2, text, colour::White, g.fonts.SmallFont, colour::Black);
}

// A negative hovered means that no added model is near enough, and no name is drawn; RunHarbor
// also passes -1 for the picture behind a menu entry's screen.
void DrawHarbor(Game& g, const FrameClock& clock, int hovered) {
    DrawHarborWorld(g);
    // The same condition under which RunHarbor updates the target, so the cube is not drawn from a
    // target left over from another view mode.
    if (!PausedBattle(g) && g.harbor.viewMode <= 1) DrawCursorCube(g);
    if (hovered >= 0)
        g.kit.DrawString(20, 560, AddedModelName(g, hovered), colour::White, g.fonts.MainFont, colour::Black);
    DrawShipPanel(g, g.run.EditorMode ? 24 : 10);
    // The block information starts ten rows of 18 below the panel's top: at 204 in editor mode and
    // at 190 otherwise. A panel of more than ten lines would run into it.
    DrawBlockInformation(g, (g.run.EditorMode ? 24 : 10) + 18 * 10);
    if (g.run.EditorMode) DrawDiagnostics(g, clock);
}

// Sets a shared hook that outlives this call, so RemoveWorldView must follow on every way out of
// the harbor. The lambda captures nothing and works on the game it is handed.
void InstallWorldView(Game& g) {
    SceneViewHooks().worldView = [](Game& game) {
        // Scenes move the harbor camera; the view follows it.
        BattleCameraFromHarbor(game);
        AimCamera(game);
        DrawHarborWorld(game);
    };
    g.harbor.inHarbor = true;
}

void RemoveWorldView(Game& g) {
    SceneViewHooks().worldView = nullptr;
    g.harbor.inHarbor = false;
}

// Runs something that may play scenes (scripts, notices) from the view the player has now.
template <typename F>
void WithSceneCamera(Game& g, F&& run) {
    // Copies the player's view out so a scene starts from it, and copies the camera back
    // afterwards so the player goes on from where the scene left it. Without the first copy a
    // scene would start from an old harbor camera.
    HarborCameraFromBattle(g);
    run();
    BattleCameraFromHarbor(g);
}

// ---- entering ----

void AircraftNoticeAtFirstHarbor(Game& g) {
    if (g.settings.SaveDigestPresent) return;
    int shipType = 0;
    // Stops at the first available Kind 3 block whose first parameter is not 0. Only that block
    // decides: if its value is 2, the notice is not played even when a later block has 1.
    for (int i = 0; i < BlockCount(g) && shipType == 0; ++i) {
        const BlockDef* def = FindBlock(g, i);
        if (!def || def->Kind != 3 || def->UnlockLevel > g.run.SeaLevel || !def->Unlocked) continue;
        shipType = static_cast<int>(FirstParam(def->Params));
    }
    if (shipType != 1 || !util::FileExists(kAircraftNotice)) return;
    WithSceneCamera(g, [&] { PlayScene(g, kAircraftNotice, SceneNoOwner, 0, 0); });
    // The renamed file no longer passes the FileExists test above, which is what keeps the notice
    // from playing a second time.
    util::RenameFile(kAircraftNotice, kAircraftNoticeSeen);
}

void WriteSaves(Game& g) {
    if (g.run.EditorMode) return;
    WriteSave(g, SaveGamePath, false);
    // The second file is written only when the data folder is not the plain "Data", and with the
    // last argument true instead of false.
    if (std::string_view(g.run.DataFolder) != "Data") WriteSave(g, util::JoinPath(g.run.DataFolder, "SaveGame.dat"), true);
}

void AfterCompletedMission(Game& g) {
    SetCursorVisible(g, true);
    if (g.screens.resultScreen) g.screens.resultScreen(g);
    ShowAcquired(g);
    // Runs after ShowAcquired, which still finds the new blocks at state 1, and before WriteSaves,
    // so the saves are written with the blocks already at 2.
    for (int i = 0; i < BlockCount(g); ++i) {
        BlockDef* def = const_cast<BlockDef*>(FindBlock(g, i));
        if (def && def->GrantState == 1) def->GrantState = 2;
    }
    WriteSaves(g);
    // EnterHarbor comes here on a result of 2; clearing it keeps the next entry from showing the
    // result again.
    g.battle.Result = 0;
}

// A paused battle keeps its camera, effects and gunnery, since it will resume. Other entries reset
// them, and only HarborEntry also loads the added models, handles a completed mission and runs the
// unlock pass. It then changes the state to Sortie, under which the harbor's own frames run.
void EnterHarbor(Game& g) {
    const bool paused = PausedBattle(g);
    const bool fresh = g.run.GameState == HarborEntry;
    StartBlockSounds(g);
    g.kit.SetMouse(400, 300);
    // The stored position moves together with the real cursor, so the jump to the centre does not
    // look like a mouse movement.
    g.keys.mouseX = 400;
    g.keys.mouseY = 300;
    if (!paused) {
        LoadDock(g);
        ResetCamera(g);
        BattleCameraFromHarbor(g);
        ReplaceImage(g, g.harbor.menuImage, kMenuImage);
        ReplaceImage(g, g.harbor.controlsImage, kControlsImage);
        ResetGunnery(g);
        ResetEffects(g);
        ResetEditor(g);
        g.harbor.viewMode = 0;
        AircraftNoticeAtFirstHarbor(g);
    }
    StopMusic(g);
    PlayMusic(g, kHarborTrack);
    if (fresh) {
        if (!g.run.EditorMode) LoadAddedModels(g);
        BuildNamePlate(g, Player(g).name, g.run.PlayerShipSlot, -1, 0);
        if (g.battle.Result == 2) AfterCompletedMission(g);
        WithSceneCamera(g, [&] { RunUnlockPass(g); });
        g.run.GameState = Sortie;
    }
    ReadSettings(g.settings, g.credentials);
    ApplyViewSettings(g);
    SetCursorVisible(g, false);
    g.run.CursorShown = 0;
    SpendInput(g.keys);
}

// ---- the menus ----

void HideCursorAgain(Game& g) {
    // The counterpart of SetCursorVisible(g, true) before a screen: hides and centres the cursor,
    // then spends the input so that the keys used in the screen do not act on the harbor too.
    g.run.CursorShown = 0;
    SetCursorVisible(g, false);
    g.kit.SetMouse(400, 300);
    g.keys.mouseX = 400;
    g.keys.mouseY = 300;
    SpendInput(g.keys);
}

// Back from the mission list without a mission: the harbor as it was before the sortie entry.
void RestoreAfterMissionList(Game& g) {
    // This empties the player's slot as well, so BuildFromEditor must fill it again below, and the
    // name plate, which takes its name from that slot, comes after.
    for (int i = 0; i < ShipSlotTotal; ++i) ResetSlot(g, i, 0);
    g.mission.ShipCount = 0;
    LoadDock(g);
    ResetCamera(g);
    BattleCameraFromHarbor(g);
    BuildFromEditor(g, g.run.PlayerShipSlot, 0.0f);
    BuildNamePlate(g, Player(g).name, g.run.PlayerShipSlot, -1, 0);
    StartBlockSounds(g);
    StopMusic(g);
    PlayMusic(g, kHarborTrack);
}

// Returns true when the harbor ends (a mission was chosen).
bool SortieEntry(Game& g) {
    if (g.run.EditorMode) {
        ShowMessage(g, "エディタモードでは|出撃出来ません。");
        return false;
    }
    if (g.run.ShipUnsaved > 0) {
        ShowMessage(g, "艦が保存されていないので|出撃できません。");
        return false;
    }
    ShowLoading(g, "", 0, 0);
    const int slot = g.run.PlayerShipSlot;
    BackUpDesign(g, slot);
    // Any result but 0 keeps the player in the harbor, before the mission list has touched the
    // slots, so nothing needs restoring.
    if (SortieCheck(g, slot) != 0) return false;
    if (!g.screens.missionList) {
        ShowMessage(g, "任務一覧はまだ用意されていません。");
        return false;
    }
    g.screens.missionList(g);
    // The harbor's own frames run under Sortie too: a begun sortie is what tells a chosen mission.
    if (g.harbor.sortieBegun || g.run.GameState == Quit) return true;
    RestoreAfterMissionList(g);
    return false;
}

void LoadEntry(Game& g) {
    // In editor mode a result of 1 or 0 copies the slot into the working design, and only 1 clears
    // the unsaved count; other results change nothing. ResetEditor follows each load because the
    // undo history belongs to the replaced ship.
    if (g.run.EditorMode) {
        const int loaded = LoadShipDialog(g);
        if (loaded == 1) {
            // A sea file placed its ships; the player's slot is the one being built again.
            DesignFromSlot(Player(g), *g.ships.working);
            g.run.ShipUnsaved = 0;
            ResetEditor(g);
        } else if (loaded == 0) {
            DesignFromSlot(Player(g), *g.ships.working);
            ResetEditor(g);
        }
        return;
    }
    if (g.run.ShipUnsaved > 0) {
        ShowMessage(g, "艦の保存していないと|読込はできません。");
        return;
    }
    if (SaveSlotScreen(g, 1) == 0) {
        g.run.ShipUnsaved = 0;
        ResetEditor(g);
    }
}

void SaveEntry(Game& g) {
    if (g.run.EditorMode) {
        if (SaveShipAsDialog(g) == 1) g.run.ShipUnsaved = 0;
        return;
    }
    SaveSlotScreen(g, 0);
}

// Returns true when the harbor ends.
bool ApplyHarborChoice(Game& g, int choice) {
    switch (choice) {
        case HarborMenuLoad:
            LoadEntry(g);
            break;
        case HarborMenuSave:
            SaveEntry(g);
            break;
        case HarborMenuRename:
            // A new name counts as an unsaved change, so sortie and load from the menu are refused
            // until the ship is saved.
            if (NameShipScreen(g) == 1) ++g.run.ShipUnsaved;
            break;
        case HarborMenuSettings:
            if (Hooks().openSettings) Hooks().openSettings(g, false);
            break;
        case HarborMenuSortie:
            if (SortieEntry(g)) return true;
            break;
        case HarborMenuLeave:
            if (g.run.ShipUnsaved > 0 &&
                ShowMessage(g, "艦を保存していませんが|終了しますか？", DialogYesNo, AnswerNo) != AnswerYes)
                break;
            g.run.GameState = Quit;
            return true;
        // A menu left without a choice gives a negative number, which ends here and keeps the
        // harbor running.
        default:
            break;
    }
    return false;
}

// Returns true when the harbor ends (the battle resumes or the game quits).
bool ApplyPausedChoice(Game& g, int choice, int cameraMode) {
    if (choice == 0) {
        g.run.GameState = Sortie;
        // Puts back the camera mode RunHarbor noted on entry, in case the harbor's frames changed
        // it. A negative bgmIndex below leaves the harbor's music playing.
        g.battle.CameraMode = cameraMode;
        if (g.mission.setup.bgmIndex >= 0) {
            StopMusic(g);
            PlayMusic(g, g.mission.setup.bgmIndex);
        }
        return true;
    }
    if (choice == 1 && ShowMessage(g, "終了しますか？", DialogYesNo, AnswerNo) == AnswerYes) {
        g.run.GameState = Quit;
        return true;
    }
    return false;
}

// ---- each frame ----

void ModeKeys(Game& g) {
    const KeyCounters& k = g.keys;
    if (k.Pressed(kit::key::K1)) g.harbor.viewMode = 0;
    if (k.Pressed(kit::key::K2)) g.harbor.viewMode = 1;
    // M goes from 0 to 1 and from every other mode back to 0.
    if (k.Pressed(kit::key::M)) g.harbor.viewMode = g.harbor.viewMode == 0 ? 1 : 0;
    if (k.Pressed(kit::key::R)) CameraToPlayer(g);
}

// Up and Down run the ship's moving parts forward and back, one motion at a time.
void MovingPartKeys(Game& g) {
    const int slot = g.run.PlayerShipSlot;
    BattleShip& s = g.ships[slot];
    // Keys pressed while a motion runs are dropped, not queued.
    if (s.mechanism.framesLeft == 0) {
        if (g.keys.Pressed(kit::key::UP)) {
            StartMechanism(g, slot, 0, 0);
            s.mechanism.step = 0;
            s.mechanism.direction = 0;
        } else if (g.keys.Pressed(kit::key::DOWN)) {
            // One step back, but not below 0: 3 becomes 2, while 1 and 0 both become 0. It is
            // worked out first because StartMechanism takes the new step.
            s.mechanism.step = static_cast<std::int16_t>(s.mechanism.step - 1 < 1 ? 0 : s.mechanism.step - 1);
            StartMechanism(g, slot, 1, s.mechanism.step);
            s.mechanism.direction = 1;
        }
    }
    // A separate test, not an else, so a motion started above already advances in this frame.
    if (s.mechanism.framesLeft != 0) AdvanceMechanism(g, slot);
}

// The hot keys that open screens.
void HotKeys(Game& g) {
    const KeyCounters& k = g.keys;
    const bool editing = !PausedBattle(g);
    if (k.Pressed(kit::key::B) && editing) {
        BlockListWindow(g);
        SpendInput(g.keys);
    } else if (k.Pressed(kit::key::I)) {
        SetCursorVisible(g, true);
        ShowWarehouse(g, 0);
        HideCursorAgain(g);
    } else if (k.Pressed(kit::key::J)) {
        SetCursorVisible(g, true);
        ShowSchedule(g);
        HideCursorAgain(g);
    } else if (k.Pressed(kit::key::DELETE) && editing && g.harbor.viewMode <= 1) {
        // ClearShip hides the cursor and centres the mouse itself, so only the input is left to
        // spend.
        ClearShip(g);
        SpendInput(g.keys);
    } else if (Ctrl(k) && k.Pressed(kit::key::S) && editing) {
        SetCursorVisible(g, true);
        if (g.run.EditorMode) {
            SaveEntry(g);
        } else {
            SaveSlotScreen(g, 0);
        }
        HideCursorAgain(g);
    } else if (Ctrl(k) && k.Pressed(kit::key::L) && editing) {
        // The hot key goes straight to the slots (the menu's entry asks for a saved design first);
        // the slot screen itself can still be left without loading.
        SetCursorVisible(g, true);
        if (g.run.EditorMode) {
            LoadEntry(g);
        } else if (SaveSlotScreen(g, 1) == 0) {
            g.run.ShipUnsaved = 0;
        }
        HideCursorAgain(g);
    }
}

}  // namespace

// Each frame reads the keys once, moves the camera, edits, runs added models and hot keys, then
// draws. Ways out of the loop use break, not return, so the hook and block sounds are always
// cleaned up; the early return below comes before the hook is installed.
void RunHarbor(Game& g) {
    EnterHarbor(g);
    if (g.run.GameState == Quit) return;
    InstallWorldView(g);
    g.harbor.sortieBegun = false;
    const int cameraMode = g.battle.CameraMode;
    FrameClock clock;
    bool leave = false;
    while (!leave) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        clock.Tick(g.kit.NowMs());
        ReadKeys(g, g.keys);
        ModeKeys(g);
        const bool paused = PausedBattle(g);
        if (!paused) MovingPartKeys(g);
        g.battle.MenuOpen = 0;
        UpdateCamera(g, g.harbor.viewMode);
        AdvanceAddedModelAnimations(g, 1.0f);
        if (!paused && g.harbor.viewMode <= 1) {
            // Comes after UpdateCamera, so the target belongs to this frame's eye and not the last
            // one's.
            UpdateTargetCell(g);
            EditingInput(g);
        }
        const int hovered = HoveredAddedModel(g, kReach);
        if (!paused && hovered >= 0) {
            WithSceneCamera(g, [&] {
                if (AddedModelsInput(g, hovered) != 0) SpendInput(g.keys);
            });
            if (g.run.GameState == Quit) break;
            if (g.harbor.sortieBegun) break;  // a script started a mission
        }
        HotKeys(g);
        if (g.run.GameState == Quit) break;
        FollowBlockSounds(g, g.run.PlayerShipSlot);
        DrawHarbor(g, clock, hovered);
        g.kit.Flip();
        // Handled after the flip, so the menu opens over a complete picture of the current frame.
        if (g.keys.Pressed(kit::key::ESCAPE)) {
            SetCursorVisible(g, true);
            // EnterHarbor loads no menu images for a paused battle, so this one is loaded on first
            // use and then kept.
            if (paused && g.harbor.pausedMenuImage == kit::kInvalid)
                ReplaceImage(g, g.harbor.pausedMenuImage, kPausedMenuImage);
            const int choice = paused ? RunHarborMenu(g, g.harbor.pausedMenuImage, PausedMenuEntries)
                                      : RunHarborMenu(g, g.harbor.menuImage, HarborMenuEntries);
            if (choice >= 0) {
                // The screen the entry opens takes the harbor, not the menu, as its background.
                DrawHarbor(g, clock, -1);
                g.kit.Flip();
            }
            // Uses the frame's own copy of paused, because the choice itself may change GameState.
            leave = paused ? ApplyPausedChoice(g, choice, cameraMode) : ApplyHarborChoice(g, choice);
            if (!leave) HideCursorAgain(g);
        }
    }
    RemoveWorldView(g);
    StopBlockSounds(g);
}

}  // namespace zv
