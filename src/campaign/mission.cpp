// The loaded mission's small helpers.
#include "campaign/mission.h"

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

void FreeBattleTables(Game&) {}

void ReopenPeerEndpoints(Game&) {}

}  // namespace zv
