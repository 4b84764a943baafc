// Editing the player's ship in the harbor: placing, removing and turning blocks with their money and
// refund credit, clearing the ship, the wheel's block choice, undo and redo, and the editing input.
#include "harbor/editor.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/assets.h"
#include "app/dialog.h"
#include "app/game.h"
#include "app/spine.h"
#include "battle/battle_sound.h"
#include "battle/damage.h"
#include "data/block_table.h"
#include "kit/keys.h"
#include "ship/assembly.h"
#include "util/text.h"

namespace zv {

namespace {

constexpr float kQuarter = 1.57079632679f;
constexpr float kFullTurn = 6.28318530718f;
constexpr int kMouseHomeX = 400, kMouseHomeY = 300;

const char* const kNoMoney = "資金が不足しています。";
const char* const kOneCommand = "司令部は1個しか配置不可能です。";
const char* const kTenWeapons = "兵装は10個しか配置不可能です。";
const char* const kClearQuestion =
    "設置しているブロックを|一括削除しますがよろしいですか？|右クリックの削除と同じく資金は|戻ります。";

BattleShip* PlayerShip(Game& g) {
    return ShipSlots::Valid(g.run.PlayerShipSlot) ? &g.ships[g.run.PlayerShipSlot] : nullptr;
}

int Saturate(std::int64_t v) {
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// The credit the edits move: the current save slot's, or the no-slot credit.
int CreditSlot(const Game& g) {
    const int slot = g.campaign.CurrentSlot;
    return slot >= 0 && slot < SaveSlotCount ? slot : -1;
}
int& Credit(Game& g, int slot) { return slot >= 0 ? g.campaign.SlotCredit[slot] : g.campaign.NoSlotCredit; }

// Moves the credit by `delta`; a credit never rises above 0.
void MoveCredit(Game& g, int slot, std::int64_t delta) {
    int& credit = Credit(g, slot);
    const int v = Saturate(credit + delta);
    credit = v >= 0 ? 0 : v;
}

// A quarter turn on from `angle`, kept to 0, pi/2, pi or 3pi/2 (a full turn is 0 again).
float QuarterOn(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    const long q = std::lround(std::fmod(angle, kFullTurn) / kQuarter);
    const long next = ((q + 1) % 4 + 4) % 4;
    return static_cast<float>(next) * kQuarter;
}

DesignCell DesignOf(const ShipCell& cell) {
    DesignCell d;
    d.present = cell.present;
    d.blockType = cell.blockType;
    for (int k = 0; k < 3; ++k) d.rotation[k] = cell.rotation[k];
    return d;
}

// Takes a block off the grid without a sound, an explosion or a message.
void TakeBlock(Game& g, int slot, int l, int r, int c) {
    g.ships.current = slot;
    DestroyBlock(g, slot, l, r, c, 1, 1, CauseRemoval, 1);
}

void PutBlock(Game& g, int slot, int l, int r, int c, const DesignCell& d) {
    g.ships.current = slot;
    BattleShip& ship = g.ships[slot];
    PlaceCell(g, ship, l, r, c, d, true);
    ship.cells[l][r][c].state = 0;
}

// Sets a cell to what a design cell says: a turn only, or the block out and the new one in.
void ApplyCell(Game& g, int slot, const CellChange& change, bool after) {
    const DesignCell& to = after ? change.after : change.before;
    const ShipCell& now = g.ships[slot].cells[change.layer][change.row][change.column];
    if (now.present == 1 && to.present == 1 && now.blockType == to.blockType) {
        ShipCell& cell = g.ships[slot].cells[change.layer][change.row][change.column];
        for (int k = 0; k < 3; ++k) cell.rotation[k] = to.rotation[k];
        return;
    }
    if (now.present == 1) TakeBlock(g, slot, change.layer, change.row, change.column);
    if (to.present == 1) {
        PutBlock(g, slot, change.layer, change.row, change.column, to);
        return;
    }
    // An empty cell keeps its type and turn too: a design saved after the undo is the one before.
    ShipCell& cell = g.ships[slot].cells[change.layer][change.row][change.column];
    cell.blockType = to.blockType;
    for (int k = 0; k < 3; ++k) cell.rotation[k] = to.rotation[k];
}

// The ship's sums counted again from its blocks, so that a long run of edits never drifts (the
// battle's block loss keeps some of them on purpose; the harbor shows the design as it stands).
void RecountShip(Game& g, BattleShip& ship) {
    float weight = 0.0f, output = 0.0f;
    int live = 0, turrets = 0, deflectors = 0, kind = 0;
    ship.blockListCount = 0;
    std::memset(ship.lineBlockCount, 0, sizeof ship.lineBlockCount);
    std::memset(ship.lineTurnCount, 0, sizeof ship.lineTurnCount);
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1) continue;
                ++ship.lineBlockCount[l][c];
                ++ship.lineTurnCount[l][c];
                GridPos& p = ship.blockList[ship.blockListCount++];
                p.layer = static_cast<std::int8_t>(l);
                p.row = static_cast<std::int8_t>(r);
                p.column = static_cast<std::int8_t>(c);
                const BlockDef* def = FindBlock(g, cell.blockType);
                if (!def) continue;
                ++live;
                weight += def->Weight;
                if (def->Kind == BlockTurret) ++turrets;
                if (def->Kind == -2) ++deflectors;
                if (def->Kind == BlockMainEngine) output += static_cast<float>(FirstParam(def->Params));
                if (def->Kind == BlockCommand) kind = util::ParseInt(def->Params);
            }
    ship.weight = weight;
    ship.engineOutput = output;
    ship.liveBlocks = static_cast<std::int16_t>(live);
    ship.turretBlocks = static_cast<std::int16_t>(turrets);
    ship.deflectorBlocks = static_cast<std::int16_t>(deflectors);
    ship.kind = static_cast<std::int16_t>(kind);
    ship.leavesWake = ship.kind != 1 ? 1 : 0;
    ship.inUse = live > 0 || ship.inUse;
    RecomputePower(ship);
}

// After any change of cells: sums, weapon mounts, bounds, enclosed marks and block sounds.
void Rebuild(Game& g, int slot) {
    BattleShip& ship = g.ships[slot];
    g.ships.current = slot;
    RecountShip(g, ship);
    AssembleWeapons(g);
    ComputeBounds(g);
    MarkEnclosed(g);
    StartShipSounds(g, slot);
}

void Record(Game& g, EditStep step) {
    EditHistory& h = g.harbor.editor.history;
    if (h.done < 0 || h.done > static_cast<int>(h.steps.size())) h.done = static_cast<int>(h.steps.size());
    h.steps.resize(static_cast<std::size_t>(h.done));
    h.steps.push_back(std::move(step));
    if (h.steps.size() > static_cast<std::size_t>(EditHistoryLimit)) h.steps.erase(h.steps.begin());
    h.done = static_cast<int>(h.steps.size());
}

EditStep StartStep(Game& g) {
    EditStep s;
    s.fundsBefore = g.run.Funds;
    s.creditSlot = CreditSlot(g);
    s.creditBefore = Credit(g, s.creditSlot);
    return s;
}

void FinishStep(Game& g, EditStep& s) {
    s.fundsAfter = g.run.Funds;
    s.creditAfter = Credit(g, s.creditSlot);
}

// Refunds a block and takes it off (removing and clearing share it). The cell change is added to `step`.
void RefundAndTake(Game& g, int slot, int l, int r, int c, EditStep& step) {
    const ShipCell& cell = g.ships[slot].cells[l][r][c];
    CellChange change{l, r, c, DesignOf(cell), {}};
    if (const BlockDef* def = FindBlock(g, cell.blockType)) {
        g.run.Funds = Saturate(static_cast<std::int64_t>(g.run.Funds) + def->Price);
        MoveCredit(g, CreditSlot(g), -static_cast<std::int64_t>(def->Price));
    }
    TakeBlock(g, slot, l, r, c);
    change.after = DesignOf(g.ships[slot].cells[l][r][c]);
    step.cells.push_back(change);
}

bool CommandBlockPresent(const Game& g, const BattleShip& ship) {
    for (const auto& layer : ship.cells)
        for (const auto& row : layer)
            for (const ShipCell& cell : row) {
                if (cell.present != 1) continue;
                const BlockDef* def = FindBlock(g, cell.blockType);
                if (def && def->Kind == BlockCommand) return true;
            }
    return false;
}

bool Available(const Game& g, int row) {
    const BlockDef* def = FindBlock(g, row);
    return def && def->UnlockLevel <= g.run.SeaLevel;
}

// One step of the wheel's choice from `from`; `from` itself when nothing is there to step to.
int StepSelection(const Game& g, int from, int direction) {
    const int count = BlockCount(g);
    if (direction > 0) {
        for (int i = from < -1 ? 0 : from + 1; i < count; ++i)
            if (Available(g, i)) return i;
        return from;
    }
    if (from <= 0) return -1;  // back from row 0 is no block
    for (int i = (from > count ? count : from) - 1; i >= 0; --i)
        if (Available(g, i)) return i;
    return from;
}

bool Step(Game& g, bool redo) {
    EditHistory& h = g.harbor.editor.history;
    BattleShip* ship = PlayerShip(g);
    const int size = static_cast<int>(h.steps.size());
    if (!ship || h.done < 0 || h.done > size || (redo ? h.done >= size : h.done <= 0)) return false;
    const EditStep& s = h.steps[static_cast<std::size_t>(redo ? h.done : h.done - 1)];
    // Money and the credit in use move back by what the edit moved them: with nothing else in
    // between that is exactly where they were, and a save that handed the no-slot credit to its new
    // slot since then is kept.
    const std::int64_t fundsDelta = redo ? static_cast<std::int64_t>(s.fundsAfter) - s.fundsBefore
                                         : static_cast<std::int64_t>(s.fundsBefore) - s.fundsAfter;
    const std::int64_t creditDelta = redo ? static_cast<std::int64_t>(s.creditAfter) - s.creditBefore
                                          : static_cast<std::int64_t>(s.creditBefore) - s.creditAfter;
    if (fundsDelta < 0 && g.run.Funds + fundsDelta < 0) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        ShowMessage(g, kNoMoney);
        return false;
    }
    const int slot = g.run.PlayerShipSlot;
    if (redo) {
        for (const CellChange& c : s.cells) ApplyCell(g, slot, c, true);
    } else {
        for (auto it = s.cells.rbegin(); it != s.cells.rend(); ++it) ApplyCell(g, slot, *it, false);
    }
    g.run.Funds = Saturate(g.run.Funds + fundsDelta);
    MoveCredit(g, CreditSlot(g), creditDelta);
    h.done += redo ? 1 : -1;
    ++g.run.ShipUnsaved;
    Rebuild(g, slot);
    PlayInterfaceSound(g, g.assets.clickSound);
    return true;
}

}  // namespace

PlaceResult PlaceBlock(Game& g) {
    HarborEditor& e = g.harbor.editor;
    const BlockDef* def = FindBlock(g, e.SelectedBlock);
    if (!def) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        return PlaceResult::NoSelection;
    }
    BattleShip* ship = PlayerShip(g);
    if (!ship || !e.targetValid) return PlaceResult::NoTarget;
    const int l = e.TargetCell[0], r = e.TargetCell[1], c = e.TargetCell[2];
    if (l < 0 || l >= ShipGrid || r < 0 || r >= ShipGrid || c < 0 || c >= ShipGrid) return PlaceResult::NoTarget;
    if (ship->cells[l][r][c].present > 0) return PlaceResult::Occupied;
    if (g.run.Funds < def->Price) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        ShowMessage(g, kNoMoney);
        return PlaceResult::NoMoney;
    }
    if (def->Kind == BlockCommand && CommandBlockPresent(g, *ship)) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        ShowMessage(g, kOneCommand);
        return PlaceResult::SecondCommand;
    }
    if (def->Kind == BlockTurret && ship->weaponCount + 1 > MaxWeapons) {
        PlayInterfaceSound(g, g.assets.refusalChime);
        ShowMessage(g, kTenWeapons);
        return PlaceResult::TooManyWeapons;
    }
    EditStep step = StartStep(g);
    ++g.run.ShipUnsaved;
    PlayInterfaceSound(g, g.assets.placeSound);
    g.run.Funds = Saturate(static_cast<std::int64_t>(g.run.Funds) - def->Price);
    MoveCredit(g, step.creditSlot, def->Price);
    CellChange change{l, r, c, DesignOf(ship->cells[l][r][c]), {}};
    DesignCell placed;
    placed.present = 1;
    placed.blockType = e.SelectedBlock;
    placed.rotation[1] = e.PlaceAngle;
    const int slot = g.run.PlayerShipSlot;
    PutBlock(g, slot, l, r, c, placed);
    change.after = DesignOf(ship->cells[l][r][c]);
    step.cells.push_back(change);
    Rebuild(g, slot);
    FinishStep(g, step);
    Record(g, std::move(step));
    return PlaceResult::Placed;
}

bool RemoveBlock(Game& g) {
    const HarborEditor& e = g.harbor.editor;
    BattleShip* ship = PlayerShip(g);
    if (!ship || !e.targetValid) return false;
    const int l = e.TargetCell[0], r = e.TargetCell[1], c = e.TargetCell[2];
    if (l < 0 || l >= ShipGrid || r < 0 || r >= ShipGrid || c < 0 || c >= ShipGrid) return false;
    if (ship->cells[l][r][c].present <= 0) return false;
    EditStep step = StartStep(g);
    ++g.run.ShipUnsaved;
    const int slot = g.run.PlayerShipSlot;
    RefundAndTake(g, slot, l, r, c, step);
    PlayInterfaceSound(g, g.assets.removeSound);
    Rebuild(g, slot);
    FinishStep(g, step);
    Record(g, std::move(step));
    return true;
}

void TurnBlocks(Game& g) {
    HarborEditor& e = g.harbor.editor;
    e.PlaceAngle = QuarterOn(e.PlaceAngle);
    BattleShip* ship = PlayerShip(g);
    if (!ship || !e.targetValid) return;
    const int l = e.TargetCell[0], r = e.TargetCell[1], c = e.TargetCell[2];
    if (l < 0 || l >= ShipGrid || r < 0 || r >= ShipGrid || c < 0 || c >= ShipGrid) return;
    ShipCell& cell = ship->cells[l][r][c];
    if (cell.present != 1) return;  // an empty cell has nothing to turn and nothing changed
    EditStep step = StartStep(g);
    CellChange change{l, r, c, DesignOf(cell), {}};
    cell.rotation[1] = QuarterOn(cell.rotation[1]);
    change.after = DesignOf(cell);
    step.cells.push_back(change);
    FinishStep(g, step);
    Record(g, std::move(step));
    ++g.run.ShipUnsaved;
}

bool ClearShip(Game& g) {
    const bool yes = ShowMessage(g, kClearQuestion, DialogYesNo) == AnswerYes;
    BattleShip* ship = PlayerShip(g);
    if (yes && ship) {
        PlayInterfaceSound(g, g.assets.removeSound);
        const int slot = g.run.PlayerShipSlot;
        EditStep step = StartStep(g);
        for (int l = 0; l < ShipGrid; ++l)
            for (int r = 0; r < ShipGrid; ++r)
                for (int c = 0; c < ShipGrid; ++c)
                    if (ship->cells[l][r][c].present > 0) RefundAndTake(g, slot, l, r, c, step);
        if (!step.cells.empty()) {
            ++g.run.ShipUnsaved;
            Rebuild(g, slot);
            FinishStep(g, step);
            Record(g, std::move(step));
        }
    }
    SetCursorVisible(g, false);
    g.kit.SetMouse(kMouseHomeX, kMouseHomeY);
    return yes && ship;
}

void SelectWithWheel(Game& g, int steps) {
    HarborEditor& e = g.harbor.editor;
    const int direction = steps > 0 ? 1 : -1;
    for (int n = steps > 0 ? steps : -steps; n > 0; --n) {
        const int next = StepSelection(g, e.SelectedBlock, direction);
        if (next == e.SelectedBlock) break;
        e.SelectedBlock = next;
        PlayInterfaceSound(g, g.assets.clickSound);
        e.PlaceAngle = 0.0f;
        e.infoFrames = HarborInfoFrames;
    }
}

bool UndoEdit(Game& g) { return Step(g, false); }
bool RedoEdit(Game& g) { return Step(g, true); }

void EditingInput(Game& g) {
    HarborEditor& e = g.harbor.editor;
    const KeyCounters& k = g.keys;
    if (e.infoFrames > 0) --e.infoFrames;
    UpdateTargetCell(g);
    e.LeftHeldFrames = k.leftButton;
    e.RightHeldFrames = k.rightButton;
    // Each action after a change looks again, so that it acts where the cursor now points.
    bool moved = false;
    auto look = [&] {
        if (moved) UpdateTargetCell(g);
        moved = false;
    };
    if (e.LeftHeldFrames == 1 || e.LeftHeldFrames >= PlaceRepeatFrame) moved = PlaceBlock(g) == PlaceResult::Placed;
    look();
    if (e.RightHeldFrames == 1 || e.RightHeldFrames >= RemoveRepeatFrame) moved = RemoveBlock(g);
    look();
    if (const int wheel = g.kit.TakeWheel(); wheel != 0) SelectWithWheel(g, -wheel);  // the kit counts away as +
    if (k.Pressed(kit::key::Q)) TurnBlocks(g);
    if (k.Pressed(kit::key::T)) {
        e.SnapToFace = e.SnapToFace ? 0 : 1;
        PlayInterfaceSound(g, g.assets.clickSound);
        moved = true;
    }
    look();
    const bool control = k.Held(kit::key::LCONTROL) || k.Held(kit::key::RCONTROL);
    if (control && k.Pressed(kit::key::Z)) moved = UndoEdit(g);
    if (control && k.Pressed(kit::key::Y)) moved = RedoEdit(g) || moved;
    look();
}

void ResetEditor(Game& g) { g.harbor.editor = HarborEditor{}; }

}  // namespace zv
