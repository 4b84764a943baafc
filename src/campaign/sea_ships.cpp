// The sea file's ships: the ship-block commands, placing a ship in its slot, the shares of the
// ships that split their side's rest, and the name plates the mission hides.
#include <cmath>
#include <cstring>
#include <string>

#include "app/game.h"
#include "campaign/sea_loader.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"
#include "util/cp932.h"

namespace zv::sea {

namespace {

// Turns the commands of a ship block into a ship in the slot numbered ShipCount. BeginShip opens
// the block, ShipBlockLine gathers its fields in the mission's placement record, and PlaceShip
// builds the ship from that record and moves ShipCount on. The computer control is written
// straight into the entry of the current ShipCount, so @SetAI has to come before @EndShip16.
// DistributeShares needs the finished slots, because a share of -1 can be worked out only when the
// rest of its side is known.
bool ValidSide(int side) { return side >= 0 && side < SideCount; }

// @SetAI and @NetShip16: the computer control of the ship being built.
void SetAi(MissionState& m, Args& a) {
    // Indexes by ShipCount without a test, so the count must be a valid slot here. Fields are
    // taken in file order, and a missing one reads as 0.
    ShipAi& ai = m.ai[m.ShipCount];
    ClearAiWork(ai);
    ai.startDelay = a.Int();
    ai.behaviour = a.Int();
    ai.behaviourParam = a.Float();
    // An entry holding its own index is in use; ResetForLoad sets -1, and DistributeShares tests
    // for this match.
    ai.slot = m.ShipCount;
}

// Turns every cell of the ship about the vertical line through (pivot, pivot) of the grid plane.
void TurnCells(BattleShip& ship, float heading, float pivot) {
    // Heights stay as they are. With a heading of 90 degrees and pivot 10, a cell at (12, 10) has
    // dx 2 and dz 0 and moves to (10, 8).
    const float cs = std::cos(heading), sn = std::sin(heading);
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                float* o = ship.cells[l][r][c].offset;
                const float dx = o[0] - pivot, dz = o[2] - pivot;
                o[0] = pivot + dx * cs + dz * sn;
                o[2] = pivot + dz * cs - dx * sn;
            }
    ForgetLineBoxes(ship);
}

// A slot without weight takes part in neither the opening counts nor the share split.
bool Alive(const BattleShip& ship) { return ship.weight > 0.0f; }

// One column of shares (sink or disable): the ships of a side with -1 split what the others leave.
template <typename Share, typename Starts, typename Extra>
void SplitShares(Game& g, int count, Share share, Starts starts, Extra extra) {
    // The player's ship neither uses up part of the 100 nor receives a share. With shares 30, -1
    // and -1 on a side, 70 is left and each open ship gets 35; where the extra applies, the first
    // gets 35.1.
    const int player = g.run.PlayerShipSlot;
    bool marked[ShipSlotTotal] = {};
    for (int i = 0; i < count; ++i) {
        const BattleShip& first = g.ships[i];
        if (i == player || !Alive(first) || marked[i] || !starts(first)) continue;
        double total = 100.0;
        int n = 0;
        for (int j = 0; j < count; ++j) {
            BattleShip& ship = g.ships[j];
            if (j == player || !Alive(ship) || ship.side != first.side) continue;
            // The value -1 is an exact marker; other numbers, negative ones included, count as
            // fixed shares.
            if (share(ship) != -1.0)
                total -= share(ship);
            else
                ++n;
            // Marks the whole side, fixed shares too, so that a later ship of it does not start a
            // second split over values already filled in.
            marked[j] = true;
        }
        // With no open ship there is nothing to hand out, and the division below would be by zero.
        if (n == 0) continue;
        const double each = total / n;
        bool firstOfSide = true;
        for (int j = 0; j < count; ++j) {
            BattleShip& ship = g.ships[j];
            if (j == player || !Alive(ship) || ship.side != first.side || share(ship) != -1.0) continue;
            double value = each;
            // The bracket is what rounding lost in the division, normally about 0; the first open
            // ship in slot order takes it with the 0.1.
            if (firstOfSide && extra(total, n)) value = each + (total - n * each) + 0.1;
            firstOfSide = false;
            share(ship) = value;
        }
    }
}

}  // namespace

// Only the path and the name mark are cleared. Side, shares, position and rotation stay in the
// placement record, so a block that omits one of those commands takes the value of the block
// before. A player ship block leaves the slot's contents alone.
void BeginShip(Load& load, bool playerShip) {
    MissionState& m = load.g.mission;
    if (!playerShip) {
        if (m.ShipCount < 0 || m.ShipCount >= ShipSlotTotal) return;
        ResetSlot(load.g, m.ShipCount, 0);
    }
    m.placement.loadPath[0] = '\0';
    m.placement.nameMark = 0;
}

// Keeps what the slot holds and moves on to the next. FinishLoad sets up the land model only while
// landPlaced is 1, so a skip calls that off unless a later line sets it again.
void SkipShip(Load& load) {
    MissionState& m = load.g.mission;
    if (m.ShipCount < 0 || m.ShipCount >= ShipSlotTotal) return;
    ++m.ShipCount;
    m.setup.landPlaced = 0;
}

// The first name found anywhere in the line wins. The leading @ keeps @RotShip16 from matching
// inside @CRotShip16. Each read from the argument reader uses up a field, so the order of reads is
// the order in the file.
bool ShipBlockLine(Load& load, const std::string& line) {
    MissionState& m = load.g.mission;
    ShipPlacement& p = m.placement;
    Args a(line);
    if (Has(line, "@LoadShip16")) {
        CopyArg(p.loadPath, a.Text());
        CopyArg(p.authorTag, a.Text());
    } else if (Has(line, "@IFFShip16")) {
        const int side = a.Int();
        // An unknown side falls back to 0, which keeps it usable as an index into tables by side.
        p.side = ValidSide(side) ? side : 0;
    } else if (Has(line, "@DCostShip16")) {
        p.sinkShare = a.Real();
    } else if (Has(line, "@DCost2Ship16")) {
        p.disableShare = a.Real();
    } else if (Has(line, "@DCost3Ship16")) {
        p.captureRate = a.Real();
    } else if (Has(line, "@PosShip16")) {
        for (float& v : p.position) v = a.Float();
    } else if (Has(line, "@RotShip16")) {
        for (float& v : p.rotation) v = a.Float() * DegreesToRadians;
    } else if (Has(line, "@CRotShip16")) {
        p.pivot = a.Float();
    } else if (Has(line, "@SetNameShip16")) {
        CopyArg(p.name, a.Text());
        p.nameMark = 1;
    } else if (Has(line, "@SetAI")) {
        SetAi(m, a);
    } else if (Has(line, "@EndShip16")) {
        PlaceShip(load);
    } else if (Has(line, "@NetShip16")) {
        // With the seats full the line still counts as handled, but the ship gets neither a seat
        // nor computer control from it.
        if (load.seatsFilled >= NetSeatCount) return true;
        m.setup.seats[load.seatsFilled++].slot = m.ShipCount;
        SetAi(m, a);
    } else {
        return false;
    }
    return true;
}

void PlaceShip(Load& load) {
    Game& g = load.g;
    MissionState& m = g.mission;
    const int k = m.ShipCount;
    // A full table drops the ship and leaves ShipCount unchanged.
    if (!ShipSlots::Valid(k)) return;
    ShipPlacement& p = m.placement;
    static const BattleShip kEmptyShip;  // a ship record is too large for a temporary on the stack
    m.initial[k] = kEmptyShip;
    // Without a path the ship already in the slot is kept and only receives the block's placement.
    const bool loaded = p.loadPath[0] != '\0';
    if (loaded) {
        if (std::strcmp(p.loadPath, "PCShip_Load") == 0)
            BuildFromEditor(g, k, 0.0f);
        else
            ReadShipFile(g, p.authorTag, k, p.loadPath, 0, 0, 0, 0);
    }
    BattleShip& ship = g.ships[k];
    // Written after the load, so the block's values stand whatever the load left in these fields.
    ship.side = p.side;
    ship.sinkShare = p.sinkShare;
    ship.disableShare = p.disableShare;
    ship.captureRate = p.captureRate;
    // A role left from an earlier battle (a launched craft, a player-loss rule) does not carry over.
    ship.slotRole = k == g.run.PlayerShipSlot && m.setup.playerSunkRead ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        ship.position[i] = ship.previousPosition[i] = ship.spawnPosition[i] = p.position[i];
        ship.rotation[i] = ship.previousRotation[i] = ship.spawnRotation[i] = p.rotation[i];
    }
    // Only the heading, rotation[1], is turned into the cell offsets; at exactly 0 they stay as
    // loaded and the pivot has no effect.
    if (p.rotation[1] != 0.0f) TurnCells(ship, p.rotation[1], p.pivot);
    // The figures after the turn: bounds and centre, and the blocks the ship starts with.
    g.ships.current = k;
    ComputeBounds(g);
    ship.initialBlocks = ship.liveBlocks;
    if (k == g.run.PlayerShipSlot && loaded) DesignFromSlot(ship, *g.ships.working);
    if (p.nameMark) BuildNamePlate(g, p.name, k, -1, 0);
    // Copied last, so the stored ship has its turned cells, bounds and side. Shares of -1 are
    // still open in this copy, since DistributeShares writes to g.ships.
    m.initial[k] = ship;
    ++m.ShipCount;
    p.loadPath[0] = '\0';
}

void DistributeShares(Game& g) {
    MissionState& m = g.mission;
    // Keeps the loops within the slot table even if ShipCount is negative or too large.
    const int count = m.ShipCount < 0 ? 0 : m.ShipCount > ShipSlotTotal ? ShipSlotTotal : m.ShipCount;
    const int player = g.run.PlayerShipSlot;
    const int ownSide = ShipSlots::Valid(player) ? g.ships[player].side : 0;

    // Opening counts; ships run as one formation (behaviour -900) count once per camp.
    int sortied[2] = {}, formation[2] = {};
    for (int i = 0; i < count; ++i) {
        const BattleShip& ship = g.ships[i];
        if (!Alive(ship) || ship.initialBlocks <= 0) continue;
        const int camp = ship.side == ownSide ? 0 : 1;
        // Three ships of one camp with behaviour -900 add 1 to its count, not 3.
        if (m.ai[i].slot == i && m.ai[i].behaviour == -900) {
            if (formation[camp]++ > 0) continue;
        }
        ++sortied[camp];
    }
    g.battle.Report.sortiedA = sortied[0];
    g.battle.Report.metB = sortied[1];

    // A ship without blocks cannot start a side's split, though it is counted once another ship
    // does. The 0.1 is added only while something is left to hand out.
    SplitShares(
        g, count, [](BattleShip& s) -> double& { return s.sinkShare; },
        [](const BattleShip& s) { return s.initialBlocks > 0; },
        [](double total, int) { return total > 0.0; });
    // Here an odd number of open ships brings the 0.1: three sharing 100 get about 33.43, 33.33
    // and 33.33, while two get 50 each.
    SplitShares(
        g, count, [](BattleShip& s) -> double& { return s.disableShare; }, [](const BattleShip&) { return true; },
        [](double, int n) { return n % 2 == 1; });
}

// Mode 1 hides the plates of the other sides, 2 those of the player's side, 3 both. Plates are
// only switched off here, so another mode leaves them as they were.
void ApplyNamePlateMode(Game& g) {
    const int mode = g.mission.setup.namePlateMode;
    if (mode < 1 || mode > 3) return;
    const int player = g.run.PlayerShipSlot;
    const int ownSide = ShipSlots::Valid(player) ? g.ships[player].side : 0;
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        const bool own = ship.side == ownSide;
        if (mode == 3 || (mode == 1 && !own) || (mode == 2 && own)) ship.namePlateShown = 0;
    }
}

}  // namespace zv::sea
