// The battle loop: entering the battle, the world step in its fixed order, the player's commands
// and focus-fire orders, target picking, and the loop that draws, paces and ends the battle.
#include "battle/battle.h"

#include <cmath>

#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/spine.h"
#include "battle/ai.h"
#include "battle/block_pose.h"
#include "battle/battle_digest.h"
#include "battle/battle_draw.h"
#include "battle/frame_stats.h"
#include "battle/battle_sound.h"
#include "battle/camera.h"
#include "battle/damage.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "battle/hud.h"
#include "battle/mechanism.h"
#include "battle/motion.h"
#include "battle/shell_camera.h"
#include "campaign/inventory.h"
#include "campaign/items.h"
#include "campaign/scene_player.h"
#include "ship/assembly.h"
#include "util/cp932.h"

namespace zv {
namespace {

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

void PlayClick(Game& g) { PlayInterfaceSound(g, g.assets.clickSound); }

void SetCameraMode(Game& g, int mode) {
    BattleState& b = g.battle;
    if (mode == 2) {
        const BattleShip& ship = g.ships[g.run.PlayerShipSlot];
        for (int k = 0; k < 3; ++k) b.camera.modeTwoOffset[k] = b.camera.eye[k] - ship.position[k];
    }
    b.CameraMode = mode;
    b.LabelY = -100;
    PlayClick(g);
}

// Step 6: the camera-mode keys and the battle report key.
void CameraModeKeys(Game& g) {
    BattleState& b = g.battle;
    if (b.MenuOpen > 0) return;
    if (g.keys.Pressed(kit::key::M) && !b.ShellCam) SetCameraMode(g, (b.CameraMode + 1) % 3);
    const int keys[3] = {kit::key::K1, kit::key::K2, kit::key::K3};
    for (int mode = 0; mode < 3; ++mode)
        if (g.keys.Pressed(keys[mode]) && b.CameraMode != mode) SetCameraMode(g, mode);
    BattleReportKey(g);
}

// Issues a focus-fire order to every alive computer ship of the player's side; returns how many.
int OrderFocus(Game& g, int order, int target) {
    const int side = g.ships[g.run.PlayerShipSlot].side;
    int ordered = 0;
    for (ShipAi& ai : g.mission.ai) {
        if (ai.slot < 0 || ai.slot == g.run.PlayerShipSlot || !ShipSlots::Valid(ai.slot)) continue;
        const BattleShip& ship = g.ships[ai.slot];
        if (!Alive(ship) || ship.side != side) continue;
        ai.action = order;
        ai.target = target;
        ai.actionTimer = 10;
        ++ordered;
    }
    return ordered;
}

bool FriendAlive(const Game& g) {
    const int player = g.run.PlayerShipSlot;
    const int side = g.ships[player].side;
    for (int i = 0; i < ShipSlotTotal; ++i)
        if (i != player && Alive(g.ships[i]) && g.ships[i].side == side) return true;
    return false;
}

// The right button: hold 30 frames over an enemy for order 101, click for order 100.
void FocusOrders(Game& g) {
    BattleState& b = g.battle;
    const bool down = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    const int target = b.TargetUnderCrosshair;
    const bool enemy = ShipSlots::Valid(target) && g.ships[target].side != g.ships[g.run.PlayerShipSlot].side;
    if (down) {
        ++b.RightHeld;
        if (enemy) {
            if (b.RightHeld >= 30 && FriendAlive(g)) {
                PostMessage(g, 5, "全艦に告ぐ、敵艦を|撃破するまで、集中砲火を|浴びせる！", 0);
                b.FocusTarget = target;
                OrderFocus(g, 101, target);
            }
        } else if (b.FocusTarget != -1) {
            PostMessage(g, 5, "全艦、集中砲火目標|解除", 0);
            b.FocusTarget = -1;
        }
        return;
    }
    if (b.RightHeld >= 1 && b.RightHeld <= 29 && enemy && FriendAlive(g)) {
        PostMessage(g, 5, "全艦、敵艦に対し、|集中砲撃開始！", 0);
        b.FocusTarget = target;
        b.FocusOrdered = OrderFocus(g, 100, target);
    }
    b.RightHeld = 0;
}

// The player's commands that belong to this loop (camera mode 2, menu closed); driving, heights
// and the anchor are the motion step's.
void PlayerCommands(Game& g) {
    BattleState& b = g.battle;
    if (b.CameraMode != 2 || b.MenuOpen > 0) {
        b.RightHeld = 0;
        return;
    }
    const bool ctrl = g.keys.Held(kit::key::LCONTROL) || g.keys.Held(kit::key::RCONTROL);
    if (ctrl && g.keys.Held(kit::key::A) &&
        (g.keys.Pressed(kit::key::A) || g.keys.Pressed(kit::key::LCONTROL) || g.keys.Pressed(kit::key::RCONTROL)))
        b.SalvoMode = b.SalvoMode ? 0 : 1;
    FocusOrders(g);
    PlayerGunnery(g);
}

// Step 13: the running item effect ends.
void StepItemEffect(Game& g) {
    TimedEffect& t = g.items.timed;
    if (t.framesLeft <= 0) return;
    if (--t.framesLeft > 0) return;
    const ItemDef* def = ItemDefAt(g.items, t.item);
    const char* name = def ? def->itemName : "";
    char text[160];
    std::snprintf(text, sizeof text, "%sの|効果の終了。", name);
    PostMessage(g, 1, text, 0);
    t = TimedEffect{};
}

// Step 24: the sky turns and the sky and sea follow the camera's look-at point.
void FollowCamera(Game& g) {
    BattleState& b = g.battle;
    b.SkyAngle += 0.025f;
    if (b.SkyAngle >= 360.0f) b.SkyAngle -= 360.0f;
    const MissionSetup& s = g.mission.setup;
    const float x = b.camera.lookAt[0], z = b.camera.lookAt[2];
    g.kit.SetModelPosition(s.skyModel, {x, 0.0f, z});
    g.kit.SetModelRotation(s.skyModel, {0.0f, b.SkyAngle * 3.1415927f / 180.0f, 0.0f});
    g.kit.SetModelPosition(s.waterModel, {x, 0.0f, z});
}

// The water's two texture layers drift and follow the camera.
void MeasureFrame(Game& g, int ms) {
    BattleState& b = g.battle;
    b.frameTimes[b.frameTimeCount % 60] = ms;
    if (++b.frameTimeCount % 60 == 0) {
        int sum = 0;
        for (int t : b.frameTimes) sum += t;
        b.AverageFrameTime = sum / 60;
    }
}

}  // namespace

int MuzzleBlocked(Game& g, int weapon, int layer, int row, int column) {
    return MuzzleLineBlocked(g, weapon, layer, row, column);
}

int PickTarget(Game& g) {
    const kit::Vec3 nearP = g.kit.ScreenToWorld({400.0f, 300.0f, 0.0f});
    const kit::Vec3 farP = g.kit.ScreenToWorld({400.0f, 300.0f, 1.0f});
    kit::Vec3 dir = farP - nearP;
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (!(len > 0.0f)) return -1;
    dir = dir * (1.0f / len);
    const kit::Vec3 eye = g.kit.CameraEye();
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        if (i == g.run.PlayerShipSlot) continue;
        const BattleShip& ship = g.ships[i];
        if (!Alive(ship)) continue;
        const kit::Vec3 c{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1],
                          ship.position[2] + ship.centre[2]};
        const kit::Vec3 screen = g.kit.WorldToScreen(c);
        if (!(screen.z > 0.0f && screen.z < 1.0f)) continue;
        const float radius = 180.0f * screen.z;
        const kit::Vec3 toC = c - nearP;
        const float along = toC.x * dir.x + toC.y * dir.y + toC.z * dir.z;
        const kit::Vec3 closest = nearP + dir * along;
        const kit::Vec3 off = c - closest;
        if (along < 0.0f || off.x * off.x + off.y * off.y + off.z * off.z > radius * radius) continue;
        const kit::Vec3 d = c - eye;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (best == -1 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best != -1 && g.mission.setup.landModel >= 0) {
        const BattleShip& ship = g.ships[best];
        const kit::Vec3 c{ship.position[0] + ship.centre[0], ship.position[1] + ship.centre[1],
                          ship.position[2] + ship.centre[2]};
        if (g.kit.CollideSegment(g.mission.setup.landModel, eye, c).hit) return -1;
    }
    return best;
}

void EnterBattle(Game& g) {
    BattleState& b = g.battle;
    ClearMessages(g);
    const BattleShip& player = g.ships[g.run.PlayerShipSlot];
    const int w = b.SelectedWeapon;
    b.SelectedCell[0] = -1;
    if (w >= 0 && w < player.weaponCount) {
        b.SelectedCell[0] = player.weaponLayer[w];
        b.SelectedCell[1] = player.weaponRow[w];
        b.SelectedCell[2] = player.weaponColumn[w];
        b.reloadBarScale = player.mounts[w].barScale;
    }
    SetBattleCursor(g, false);
    g.kit.SetMouse(400, 300);
    ApplyViewSettings(g);  // the player's view distance (the sky scaled to it) and the sea's fog
    b.ShowResultScreen = 1;
    b.LabelY = 0;
    b.RightHeld = 0;
    b.MenuOpen = 0;
    b.TargetUnderCrosshair = -1;
}

// The player's flagship block (kind -4) lends the fleet its factor, between 0 and 2.
void ApplyFlagship(Game& g) {
    const BattleShip& ship = g.ships[g.run.PlayerShipSlot];
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (!cell.present || cell.blockKind != -4) continue;
                const BlockDef* def = FindBlock(g, cell.blockType);
                if (!def) continue;
                const double x = FirstParam(def->Params);
                ApplyFleetFactor(g, static_cast<float>(x < 0.0 ? 0.0 : x > 2.0 ? 2.0 : x));
                return;
            }
}

void BeginSortie(Game& g) {
    BattleState& b = g.battle;
    const BattleCamera keepCamera = b.camera;
    const int mode = b.CameraMode, weapon = b.SelectedWeapon, anchors = b.AnchorsLeft;
    ClearMessages(g);
    g.kit.DeleteImage(b.ResultImage);
    b.ResultImage = -1;
    const util::Rng rng = b.rng;
    const ReportCounts opening = b.Report;  // the loader counted the ships that sortied and were met
    b = BattleState{};
    b.rng = rng;
    b.Report.sortiedA = opening.sortiedA;
    b.Report.metB = opening.metB;
    b.camera = keepCamera;
    b.CameraMode = mode;
    b.SelectedWeapon = weapon;
    b.AnchorsLeft = anchors;
    util::CopyText(b.Report.campNameA, g.mission.info.campNameA);
    util::CopyText(b.Report.campNameB, g.mission.info.campNameB);
    const MissionSetup& s = g.mission.setup;
    const BattleShip& player = g.ships[g.run.PlayerShipSlot];
    BattleCamera& c = b.camera;
    if (s.cameraSet) {
        for (int k = 0; k < 3; ++k) c.eye[k] = s.cameraPosition[k];
        c.yaw = s.cameraYaw;
        c.pitch = s.cameraPitch;
    } else {
        // Behind and above the player's ship, looking along its heading.
        const float h = player.rotation[1];
        const float cx = player.position[0] + player.centre[0], cz = player.position[2] + player.centre[2];
        c.eye[0] = cx - std::sin(h) * 420.0f;
        c.eye[1] = player.position[1] + player.centre[1] + 160.0f;
        c.eye[2] = cz - std::cos(h) * 420.0f;
        c.yaw = 1.5707964f + h;  // the view runs along (-cos yaw, sin yaw): the ship's (sin h, cos h)
        c.pitch = 0.25f;
    }
    for (int k = 0; k < 3; ++k) {
        c.previousEye[k] = c.eye[k];
        c.modeTwoOffset[k] = c.eye[k] - player.position[k];
    }
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        if (Alive(ship) && ship.initialBlocks == 0) ship.initialBlocks = ship.liveBlocks;
        ship.lastLimitHeight = 0.0f;  // the last battle's height messages do not silence this one's
        // The offsets as the loaders left them (turned at the sea's placing, or edited in the harbor):
        // from here the battle's own turns, moving parts and rebuilds keep the boxes.
        RefreshLineBoxes(ship);
    }
    g.items.timed = TimedEffect{};  // an item's effect ends with the battle it was used in
    ResetGunnery(g);
    ResetEffects(g);
    ConnectEffectHooks(g);
    g.gunnery.hooks.startShellCamera = StartShellCamera;
    g.gunnery.hooks.startMechanism = StartMechanism;
    ApplyFlagship(g);
    StartBlockSounds(g);
    g.run.GameState = Sortie;
    g.harbor.sortieBegun = true;
}

void StepWorld(Game& g) {
    BattleState& b = g.battle;
    ++b.frame;
    StepShellCameraLinger(g);
    AimCommandView(g);  // picking and aiming see the player's view, never the shell camera's
    b.TargetUnderCrosshair = PickTarget(g);
    CameraModeKeys(g);
    // Moving parts: the player's ship, and computer ships too, whose transformation weapon would
    // otherwise stay locked behind a motion that never runs.
    for (int i = 0; i < ShipSlotTotal; ++i)
        if (Alive(g.ships[i]) && g.ships[i].mechanism.framesLeft != 0) AdvanceMechanism(g, i);
    for (int i = 0; i < ShipSlotTotal; ++i) StepBlockAnimations(g, i);
    StepWeapons(g, g.run.PlayerShipSlot);
    StepDrive(g, g.run.PlayerShipSlot);
    PlayerCommands(g);
    DecideAll(g);
    ClearCollisionMarks(g);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        if (!Alive(ship)) continue;
        if (ship.pendingExplosions > 0) {
            if (ship.explosionDelay > 0) {
                --ship.explosionDelay;
            } else {
                StepChainExplosion(g, i);
            }
            if (!Alive(ship)) continue;
        }
        if (ship.kind != 1) StepCollisions(g, i);
        StepShake(g, i);
    }
    for (int i = 0; i < ShipSlotTotal; ++i) StepDestructionAnimations(g, i);
    StepItemEffect(g);
    UpdateCamera(g, b.CameraMode);
    ActAll(g);
    StepCapturePoint(g);
    StepTimeLimit(g);
    StepMessages(g);
    if (b.ResultBannerTimer > 0) --b.ResultBannerTimer;
    StepCameraLabel(g);
    FollowCamera(g);
    StepShells(g);
    ScrollSea(g);
    // The ship pass runs every frame for every ship; drawing only draws the blocks.
    for (int i = 0; i < ShipSlotTotal; ++i) {
        if (!Alive(g.ships[i])) continue;
        StepWake(g, i);
        FollowBlockSounds(g, i);
    }
    StepSmoke(g);
    StepEffects(g);
    if (g.run.GameState != Sortie && b.EndCountdown > 0) --b.EndCountdown;
    FoldWorldFrame(g);
}

void StepWorldWithoutCommands(Game& g) {
    BattleState& b = g.battle;
    const KeyCounters held = g.keys;
    const int menu = b.MenuOpen;
    g.keys = KeyCounters{};
    g.keys.mouseX = held.mouseX;
    g.keys.mouseY = held.mouseY;
    if (b.MenuOpen == 0) b.MenuOpen = 1;  // the pause menu's hold: no commands, no mouse look
    StepWorld(g);
    b.MenuOpen = menu;
    g.keys = held;
}

namespace {

// Behind a modal screen over the battle (a scene, the report) the world runs on without the
// player's hand, drawn without the head-up display.
void SceneWorldFrame(Game& g) {
    StepWorldWithoutCommands(g);
    DrawBattleWorld(g);
}

// The battle's world frame stands behind modal screens while the battle runs, and only then.
class LiveWorldDuringBattle {
public:
    LiveWorldDuringBattle() : outer_(Hooks().liveWorldFrame) { Hooks().liveWorldFrame = SceneWorldFrame; }
    ~LiveWorldDuringBattle() { Hooks().liveWorldFrame = outer_; }
    LiveWorldDuringBattle(const LiveWorldDuringBattle&) = delete;
    LiveWorldDuringBattle& operator=(const LiveWorldDuringBattle&) = delete;

private:
    std::function<void(Game&)> outer_;
};

}  // namespace

void RunBattle(Game& g) {
    BattleState& b = g.battle;
    const BattleAutomation automation = ReadBattleAutomation();
    const std::uint64_t firstFrame = g.kit.FrameCount();
    EnterBattle(g);
    if (g.mission.setup.bgmIndex >= 0 && g.media.playingTrack != g.mission.setup.bgmIndex)
        PlayMusic(g, g.mission.setup.bgmIndex);
    const LiveWorldDuringBattle liveWorld;
    FrameStats stats;
    // The mission's opening scene, once, before the battle's first frame (the fade into the battle
    // has already played it when the scene transitions are on: the scene player empties it).
    if (g.mission.setup.openingScene[0]) PlayScene(g, g.mission.setup.openingScene, SceneNoOwner, 0, 1);
    for (;;) {
        if (g.kit.ProcessMessages() != 0) {
            // Quitting ends the process: the battle as it stands is the digest (rewritten if it goes on).
            if (!automation.digestFile.empty()) WriteBattleDigest(g, automation.digestFile, firstFrame);
            stats.BattleEnded();  // the battle so far: quitting ends the process
            QuitGame(g, 0, "");  // asks first; No clears the request and the battle goes on
            if (g.run.GameState == Quit) break;
        }
        const int started = g.kit.NowMs();
        stats.FrameStarted();
        if ((b.AverageFrameTime < 30 && !automation.frameSkip) || b.FrameSkipPhase > 1) {
            b.FrameSkipPhase = 0;
        } else {
            ++b.FrameSkipPhase;
        }
        if (b.ShellCam && ++b.ShellCamCycle >= 15) {
            b.ShellCamCycle = 0;
            g.kit.Wait(80);
        }
        ReadKeys(g, g.keys);
        stats.WorldStarting();
        StepWorld(g);
        stats.WorldStepped();
        if (b.FrameSkipPhase == 0) DrawBattle(g);
        ItemScreenKey(g);
        StepPauseMenu(g);  // draws itself on drawn frames only
        MeasureFrame(g, g.kit.NowMs() - started);
        if (b.FrameSkipPhase == 0) g.kit.Flip();
        else g.kit.SkipFlip();  // input scripts and the frame clock count world frames
        stats.FrameEnded(b.FrameSkipPhase == 0);
        if (g.run.GameState != Sortie && b.EndCountdown <= 0) break;
    }
    stats.BattleEnded();
    if (!automation.digestFile.empty()) WriteBattleDigest(g, automation.digestFile, firstFrame);
    // A won or lost battle closes with its scene over the sea before the harbor (with the scene
    // transitions on, the fade out plays it).
    if (!g.run.SceneTransitionFlag && g.run.GameState != Quit && (b.Result == 1 || b.Result == 2) && b.EndScene[0])
        PlayScene(g, b.EndScene, SceneNoOwner, 0, 0);
    StopBlockSounds(g);
    for (int& k : g.keys.key) k = 0;
    g.keys.leftButton = 0;
    SetBattleCursor(g, true);
}

}  // namespace zv
