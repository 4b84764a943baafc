// Computer ships: the decision step that picks a new action when the old one has run its time, the
// action step that drives, turns, climbs or dives, and the focus-fire orders.
#include "battle/ai.h"

#include <cmath>

#include "app/game.h"
#include "battle/gunnery.h"
#include "battle/motion.h"

namespace zv {
namespace {

constexpr float kSteerMiss = 480.0f;  // actions 4 and 5 turn while the target lies this far off the bow

bool Alive(const BattleShip& s) { return s.weight > 0.0f; }

int Draw(Game& g) { return g.battle.rng.Upto(32767); }

// The record that drives `slot`, or nullptr: a record only ever drives its own slot.
ShipAi* RecordOf(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return nullptr;
    ShipAi& ai = g.mission.ai[slot];
    return ai.slot == slot ? &ai : nullptr;
}

float HorizontalDistance(const BattleShip& a, const BattleShip& b) {
    const float dx = (b.position[0] + b.centre[0]) - (a.position[0] + a.centre[0]);
    const float dz = (b.position[2] + b.centre[2]) - (a.position[2] + a.centre[2]);
    return std::sqrt(dx * dx + dz * dz);
}

float Distance(const BattleShip& a, const BattleShip& b) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = (b.position[k] + b.centre[k]) - (a.position[k] + a.centre[k]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

float MovedThisFrame(const BattleShip& s) {
    const float dx = s.position[0] - s.previousPosition[0];
    const float dy = s.position[1] - s.previousPosition[1];
    const float dz = s.position[2] - s.previousPosition[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Actions 4 and 5 of the decision table steer at the ship the target choice finds.
void SteerAtTarget(Game& g, ShipAi& ai) {
    ChooseTarget(g, -1, ai.slot);
    ai.steerTarget = ai.target;
}

void Set(ShipAi& ai, int action, int timer) {
    ai.action = action;
    ai.actionTimer = timer;
}

// Behaviour 0. False when the draw chose nothing (the choice is made again next frame).
bool ChooseFreely(Game& g, ShipAi& ai, const BattleShip& ship) {
    const int player = g.run.PlayerShipSlot;
    const int r = Draw(g);
    if (ShipSlots::Valid(player) && Distance(ship, g.ships[player]) > g.settings.ViewFar) {
        ai.steerTarget = player;
        Set(ai, r % 10 > 3 ? 5 : 4, 3000);
        return true;
    }
    switch (r % 7) {
        case 0: Set(ai, 1, 300); return true;
        case 1: Set(ai, 2, 600); return true;
        case 2: Set(ai, 3, 600); return true;
        case 3: Set(ai, 4, 1500); SteerAtTarget(g, ai); return true;
        case 4: Set(ai, 5, 1500); SteerAtTarget(g, ai); return true;
        case 5: Set(ai, ship.kind == 1 ? 5 : 6, 600); return true;
        default: return false;
    }
}

// Aircraft and submarines sometimes climb or dive for part of the new action's time.
void ChooseVertical(Game& g, ShipAi& ai, const BattleShip& ship) {
    if (ship.kind != 1 && ship.kind != 2) return;
    if (Draw(g) % 10 >= 4) return;
    ai.verticalAction = Draw(g) % 10 < 4 ? 1 : 2;
    ai.verticalTimer = (ai.actionTimer > 0 ? Draw(g) % ai.actionTimer : 0) + 1;
}

void Decide(Game& g, ShipAi& ai) {
    BattleShip& ship = g.ships[ai.slot];
    const int player = g.run.PlayerShipSlot;
    switch (ai.behaviour) {
        case 0:
            if (!ChooseFreely(g, ai, ship)) return;
            break;
        case -1: Set(ai, 1, 1000); break;
        case -2:
            ai.steerTarget = player;
            Set(ai, Draw(g) % 10 > 3 ? 5 : 4, 1500);
            break;
        case -3: ai.steerTarget = player; Set(ai, 4, 1500); break;
        case -4: ai.steerTarget = player; Set(ai, 5, 1500); break;
        case -5:
            Set(ai, Draw(g) % 10 > 3 ? 5 : 4, 1500);
            SteerAtTarget(g, ai);
            break;
        case -6: Set(ai, 4, 1500); SteerAtTarget(g, ai); break;
        case -7: Set(ai, 5, 1500); SteerAtTarget(g, ai); break;
        default:
            // Holding still (an aircraft flies straight on: nothing to steer at); formations (-900)
            // stay here.
            ai.steerTarget = -1;
            Set(ai, ship.kind == 1 ? 4 : 0, 180);
            ship.throttleRamp = 0;
            return;
    }
    ChooseVertical(g, ai, ship);
    ship.throttleRamp = 25;
}

// Actions 4 and 5: forward, turning (by `sign`) until the steer target lies near the bow line
// (distances taken on the sea plane).
void Steer(Game& g, ShipAi& ai, int sign) {
    const int slot = ai.slot;
    DriveComputer(g, slot, 1);
    if (!ShipSlots::Valid(ai.steerTarget)) {
        ai.action = 1;
        return;
    }
    const BattleShip& s = g.ships[slot];
    const BattleShip& t = g.ships[ai.steerTarget];
    const float d = HorizontalDistance(s, t);
    const float h = s.rotation[1];
    const float px = s.position[0] + s.centre[0] + std::sin(h) * d;
    const float pz = s.position[2] + s.centre[2] + std::cos(h) * d;
    const float mx = t.position[0] + t.centre[0] - px, mz = t.position[2] + t.centre[2] - pz;
    if (mx * mx + mz * mz > kSteerMiss * kSteerMiss)
        TurnShip(g, slot, static_cast<float>(sign) * TurnAngleFor(MovedThisFrame(s)));
}

// Orders 100 and 101 wait out their timer, then fire once at the focus target.
void FocusOrder(Game& g, ShipAi& ai) {
    if (ai.actionTimer > 1) return;
    BattleState& b = g.battle;
    const int found = ChooseTarget(g, b.FocusTarget, ai.slot);
    if (ai.action == FocusFireShort && --b.FocusOrdered <= 0) {
        b.FocusOrdered = 0;
        b.FocusTarget = -1;  // every ordered ship has acted on the short order
    }
    if (found == 0 && ChooseWeapon(g, ai.slot) == 1) AimAndFire(g, ai.slot);
}

void ApplyAction(Game& g, ShipAi& ai) {
    const int slot = ai.slot;
    const BattleShip& s = g.ships[slot];
    switch (ai.action) {
        case 1: DriveComputer(g, slot, 1); break;
        case 2:
            DriveComputer(g, slot, 1);
            TurnShip(g, slot, -TurnAngleFor(MovedThisFrame(s)));
            break;
        case 3:
            DriveComputer(g, slot, 1);
            TurnShip(g, slot, TurnAngleFor(MovedThisFrame(s)));
            break;
        case 4: Steer(g, ai, -1); break;
        case 5: Steer(g, ai, 1); break;
        case 6: DriveComputer(g, slot, -1); break;
        case FocusFireShort:
        case FocusFireUntilSunk: FocusOrder(g, ai); break;
        default: break;  // 0: the ship drifts
    }
}

}  // namespace

float ComputerElevation(float distance, int rowDelta) {
    float theta = distance <= 8000.0f ? distance * 0.0001f * 0.15f : distance * 0.0001f * 0.265f;
    const float rise = static_cast<float>(rowDelta) * 30.0f;
    theta -= rowDelta < 1 ? rise * 0.0004f : rise * 0.0005f;
    return theta;
}

void DecideAll(Game& g) {
    for (int i = 0; i < ShipSlotTotal; ++i) {
        ShipAi* ai = RecordOf(g, i);
        if (!ai) continue;
        if (ai->startDelay >= 1) {
            --ai->startDelay;
            continue;
        }
        if (ai->actionTimer >= 0) {
            --ai->actionTimer;
            continue;
        }
        Decide(g, *ai);
    }
}

void ActAll(Game& g) {
    for (int slot = 1; slot < ShipSlotTotal; ++slot) ActShip(g, slot);
}

void ActShip(Game& g, int slot) {
    ShipAi* rec = RecordOf(g, slot);
    if (!rec || rec->startDelay > 0 || !Alive(g.ships[slot])) return;
    ShipAi& ai = *rec;
    BattleShip& s = g.ships[slot];
    if (s.kind != 1) AvoidObstacles(g, slot);
    if (ai.actionTimer < 1) return;
    // The world step has already moved the player's ship and run its weapons this frame.
    const bool player = slot == g.run.PlayerShipSlot;
    if (!player) StepMotion(g, slot);
    if (Draw(g) % 30 + 1 < 5 && ChooseTarget(g, g.battle.FocusTarget, slot) == 0 && ChooseWeapon(g, slot) == 1)
        AimAndFire(g, slot);
    if (!player) StepWeapons(g, slot);
    if (ai.verticalTimer > 0) {
        --ai.verticalTimer;
        if (ai.verticalAction == 1 || ai.verticalAction == 2) ChangeHeight(g, slot, ai.verticalAction == 1 ? 1 : 0);
    }
    ApplyAction(g, ai);
}

}  // namespace zv
