// How a battle is decided: the victory and defeat gauges fed by sinkings, disabled sides, the time
// limit and the capture point, and the end of the mission.
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/game.h"
#include "battle/battle.h"
#include "campaign/clear_count.h"
#include "util/cp932.h"
#include "util/files.h"
#include "util/path.h"

namespace zv {
namespace {

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

int PlayerSide(const Game& g) { return g.ships[g.run.PlayerShipSlot].side; }

bool ValidSide(int side) { return side >= 0 && side < SideCount; }

// Fails the mission at once with a scene (the impossible and player-lost rules).
void FailWith(Game& g, const char* scene) {
    if (g.run.GameState != Sortie || g.battle.ResultLocked) return;
    util::CopyText(g.battle.EndScene, scene);
    EndMission(g, 0);
}

void RemoveClearedPath(const char* path) {
    if (!path[0] || !util::IsSafeGamePath(path)) return;
    if (util::DirectoryExists(path)) {
        util::DeleteTree(path);
    } else if (util::FileExists(path)) {
        util::RemoveFile(path);
    }
}

// A won battle's progress: the campaign level, the mission's delete-on-clear path and its clear
// count, which is written back into the mission file.
void RecordWin(Game& g) {
    MissionInfo& info = g.mission.info;
    if (info.nextSeaLevel >= g.run.SeaLevel) g.run.SeaLevel = info.nextSeaLevel;
    RemoveClearedPath(info.cdelList);
    // -1: not counted; a count that cannot grow stays as it is.
    if (info.clearFlag == -1 || info.clearFlag == INT_MAX || !info.path[0] || !util::IsSafeGamePath(info.path))
        return;
    if (SetClearCount(info.path, info.clearFlag + 1, 0) == 1) {
        info.clearFlag += 1;
    } else {
        std::fprintf(stderr, "battle: the clear count of %s was not written\n", util::Cp932ToUtf8(info.path).c_str());
    }
}

}  // namespace

void ApplyOutcome(Game& g, double value, std::string_view scene) {
    MissionSetup& s = g.mission.setup;
    if (g.battle.ResultLocked) return;  // the outcome is fixed: the gauges stay where they are
    if (value > 0.0) {
        s.VictoryGauge += value;
    } else {
        s.DefeatGauge += std::fabs(value);
    }
    if (g.run.GameState != Sortie) return;
    if (s.VictoryGauge >= 100.0) {
        util::CopyText(g.battle.EndScene, scene);
        EndMission(g, 1);
    } else if (s.DefeatGauge >= 100.0) {
        util::CopyText(g.battle.EndScene, scene);
        EndMission(g, 0);
    }
}

void OnShipSunk(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    BattleState& b = g.battle;
    MissionSetup& s = g.mission.setup;
    const BattleShip& lost = g.ships[slot];
    if (!b.ResultLocked) {
        // First whether the side can still be disabled at all, then the sink sums.
        const int side = lost.side;
        if (ValidSide(side) && s.winTable[side].disable != 0.0) {
            double remaining = 0.0;
            for (int j = 0; j < ShipSlotTotal; ++j) {
                const BattleShip& other = g.ships[j];
                if (j != slot && other.side == side && Alive(other) && other.liveBlocks >= 1)
                    remaining += other.disableShare;
            }
            if (remaining < 100.0) FailWith(g, s.impossibleScene);
        }
        // The ship counts with its side and share as they are now: a craft launched into the slot
        // later is a ship of its own and leaves this one counted.
        if (!b.sunkCounted[slot] && ValidSide(side)) {
            b.sunkCounted[slot] = 1;
            b.sunkShareOfSide[side] += lost.sinkShare;
            if (b.sunkFirstSlot[side] == 0 || slot + 1 < b.sunkFirstSlot[side]) b.sunkFirstSlot[side] = slot + 1;
        }
        // Sides in the order of their first sunk ship.
        for (int first = 1; first <= ShipSlotTotal && !b.ResultLocked; ++first)
            for (int k = 0; k < SideCount && !b.ResultLocked; ++k) {
                if (b.sunkFirstSlot[k] != first || b.sunkSideDone[k] || b.sunkShareOfSide[k] < 100.0) continue;
                b.sunkSideDone[k] = 1;
                ApplyOutcome(g, s.winTable[k].sink, s.winTable[k].sinkScene);
            }
    }
    if (slot == g.run.PlayerShipSlot) {
        if (lost.slotRole == 1 || s.DefeatGauge >= 100.0) FailWith(g, s.playerSunkScene);
    }
}

void OnWeaponBlockLost(Game& g, int slot) {
    (void)slot;
    BattleState& b = g.battle;
    MissionSetup& s = g.mission.setup;
    for (int i = 0; i < ShipSlotTotal && !b.ResultLocked; ++i) {
        const BattleShip& ship = g.ships[i];
        if (!Alive(ship) || ship.turretBlocks >= 1) continue;
        const int side = ship.side;
        if (!ValidSide(side) || b.disableSideDone[side]) continue;
        double sum = 0.0;
        for (int j = 0; j < ShipSlotTotal; ++j) {
            const BattleShip& other = g.ships[j];
            if (Alive(other) && other.side == side && other.turretBlocks < 1) sum += other.disableShare;
        }
        if (sum < 100.0) continue;
        b.disableSideDone[side] = 1;
        ApplyOutcome(g, s.winTable[side].disable, s.winTable[side].disableScene);
    }
}

void StepTimeLimit(Game& g) {
    MissionSetup& s = g.mission.setup;
    if (s.timeLimit <= 0) return;
    if (--s.timeLimit == 0) ApplyOutcome(g, s.timeLimitPoints, s.timeLimitScene);
}

void StepCapturePoint(Game& g) {
    MissionSetup& s = g.mission.setup;
    CapturePoint& cp = s.capture;
    if (!cp.enabled || g.battle.ResultLocked) return;
    const int playerSide = PlayerSide(g);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        const BattleShip& ship = g.ships[i];
        if (!Alive(ship)) continue;
        const float dx = ship.position[0] - cp.position[0];
        const float dy = ship.position[1] - cp.position[1];
        const float dz = ship.position[2] - cp.position[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > cp.radius) continue;
        s.CaptureProgress += ship.captureRate;
        if (s.CaptureProgress < 100.0) continue;
        if (ship.side == cp.side) {
            cp.enabled = 0;
            ApplyOutcome(g, cp.points, cp.scene);
        } else if (cp.contested && s.VictoryGauge < 100.0 && s.DefeatGauge < 100.0) {
            cp.enabled = 0;
            const double p = std::fabs(cp.points);
            const bool ours = ship.side == playerSide || cp.side == playerSide;
            const bool victory = ours ? cp.points < 0.0 : cp.points > 0.0;
            ApplyOutcome(g, victory ? p : -p, cp.contestedScene);
        }
        return;
    }
}

void EndMission(Game& g, int success) {
    if (g.run.GameState != Sortie || g.battle.ResultLocked) return;
    BattleState& b = g.battle;
    b.ResultBannerTimer = 180;
    b.ResultLocked = 1;
    g.kit.DeleteImage(b.ResultImage);
    b.ShowResultScreen = 1;
    g.run.GameState = HarborEntry;
    b.EndCountdown = (b.ShellCam ? b.camera.lingerFrames : 0) + 62;
    if (!success) {
        b.Result = 1;
        b.ResultImage = g.kit.LoadImage("Media\\Img\\Menu\\任務失敗.png");
        return;
    }
    b.Result = 2;
    b.ResultImage = g.kit.LoadImage("Media\\Img\\Menu\\任務完了.png");
    if (g.mission.recordsProgress) RecordWin(g);
}

}  // namespace zv
