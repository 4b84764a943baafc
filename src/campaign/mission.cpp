// The loaded mission's small helpers.
#include "campaign/mission.h"

#include "battle/effects.h"
#include "battle/gunnery.h"

namespace zv {

void ClearAiWork(ShipAi& ai) {
    const ShipAi keep = ai;
    ai = ShipAi{};
    ai.slot = keep.slot;
    ai.startDelay = keep.startDelay;
    ai.behaviour = keep.behaviour;
    ai.behaviourParam = keep.behaviourParam;
    ai.weapon = 0;
    ai.aimLayer = 0;
    ai.target = 0;
    ai.steerTarget = 0;
}

void ClearDrops(MissionState& m) {
    for (DropEntry& d : m.drops) d = DropEntry{};
    m.dropsTaken = 0;
}

void FreeBattleTables(Game& g) {
    ResetGunnery(g);  // the shells in flight and their models
    ResetEffects(g);  // every effect (their sounds) and every smoke emitter
}

void ReopenPeerEndpoints(Game&) {}

}  // namespace zv
