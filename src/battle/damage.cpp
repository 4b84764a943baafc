// Destroying one block and what follows for its ship: weight, weapons, engines, the automatic
// items, the crew's reports, the ship's loss; and the blocks' destruction animations.
#include "battle/damage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "battle/battle.h"
#include "battle/battle_sound.h"
#include "campaign/items.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "util/cp932.h"

namespace zv {
namespace {

constexpr int kDamageReducingItem = 6;
constexpr int kRevivalItem = 7;
constexpr int kQuickDamageReducing = 0;  // quick-use slot of each automatic item
constexpr int kQuickRevival = 1;
// The item table has no column for it: a damage-reducing item halves the block's explosion.
constexpr float kDamageReducingFactor = 0.5f;
constexpr int kTimedEvasion = 1;           // computer ships lose the player's ship from their aim
constexpr int kFlagshipKind = -4;
constexpr std::int16_t kDestructionAnim = 4;
constexpr std::int16_t kEnclosed = -1, kArmed = -2, kGone = -3;

// A look at all 4,096 cells of every ship each frame costs more than the rest of the world step, and
// destruction animations are rare: a ship is looked at while it may have one. It may once one starts
// here, and whenever it has changed since it was last found without one (its blocks, weight or
// starting count, or a frame between: a rebuild or a new battle can bring back cells whose block
// row asks for animation mode 4).
struct AnimWatch {
    bool clear = false;
    int liveBlocks = 0;
    int initialBlocks = 0;
    float weight = 0.0f;
    std::uint64_t frame = 0;
};

struct GameWatch {
    const Game* game = nullptr;
    const BattleShip* slots = nullptr;
    AnimWatch ships[ShipSlotTotal];
};

AnimWatch& WatchOf(const Game& g, int slot) {
    static GameWatch watch;  // the world step runs on one thread
    if (watch.game != &g || watch.slots != &g.ships[0]) {
        watch = GameWatch{};
        watch.game = &g;
        watch.slots = &g.ships[0];
    }
    return watch.ships[slot];
}

void MayAnimate(const Game& g, int slot) { WatchOf(g, slot).clear = false; }

bool KnownClear(const Game& g, int slot) {
    const AnimWatch& w = WatchOf(g, slot);
    const BattleShip& ship = g.ships[slot];
    return w.clear && w.frame + 1 == g.battle.frame && w.liveBlocks == ship.liveBlocks &&
           w.initialBlocks == ship.initialBlocks && w.weight == ship.weight;
}

void NoteClear(const Game& g, int slot, bool clear) {
    AnimWatch& w = WatchOf(g, slot);
    const BattleShip& ship = g.ships[slot];
    w.clear = clear;
    w.liveBlocks = ship.liveBlocks;
    w.initialBlocks = ship.initialBlocks;
    w.weight = ship.weight;
    w.frame = g.battle.frame;
}

// Peers and the shell camera come later; these are where they hook in.
void SendBlockEventHook(Game&, int /*cause*/, int /*slot*/, int /*l*/, int /*r*/, int /*c*/) {}
void ClearShellCamMarkHook(Game&, int /*slot*/, int /*l*/, int /*r*/, int /*c*/) {}

bool IsAttack(int cause) { return cause == CauseCharge || cause == CauseChain || cause == CausePenetration; }
bool InGrid(int v) { return v >= 0 && v < ShipGrid; }
int PlayerSide(const Game& g) {
    return ShipSlots::Valid(g.run.PlayerShipSlot) ? g.ships[g.run.PlayerShipSlot].side : -1;
}
// -1 silent, 0 generic wording, 1 the block's name (any other stored value counts as 1).
int MessageMode(std::int16_t stored) { return stored == -1 ? -1 : (stored == 0 ? 0 : 1); }
int Roll(Game& g) { return g.battle.rng.Upto(10); }
void Post(Game& g, int priority, const std::string& text) {
    if (!text.empty()) PostMessage(g, priority, text, 0);
}

// ---- automatic items -------------------------------------------------------------------------

const ItemDef* ItemAt(const Game& g, int item) { return ItemDefAt(g.items, item); }

void SelectNext(Game& g, int quick, int kind) {
    QuickItem& q = g.mission.quickItems[quick];
    q.item = -1;
    q.count = 0;
    for (const ItemStack& s : g.items.carried) {
        const ItemDef* d = ItemAt(g, s.itemIndex);
        if (!d || d->kind != kind || s.count < 1) continue;
        q.item = s.itemIndex;
        q.count = CarriedCount(g.items, s.itemIndex);
        return;
    }
}

// The carried item of `kind` selected for automatic use, or -1. A selection that no longer names
// a carried item of that kind moves on to the next one. Network battles carry no items.
int SelectedAutoItem(Game& g, int quick, int kind) {
    if (g.mission.info.netShipCount > 0) return -1;
    const QuickItem& q = g.mission.quickItems[quick];
    const ItemDef* d = ItemAt(g, q.item);
    if (!d || d->kind != kind || CarriedCount(g.items, q.item) < 1) SelectNext(g, quick, kind);
    return g.mission.quickItems[quick].item;
}

void UseOneCarried(Game& g, int item) {
    for (ItemStack& s : g.items.carried) {
        if (s.itemIndex != item || s.count < 1) continue;
        if (--s.count < 1) s = ItemStack{};
        return;
    }
}

// ---- one destruction ---------------------------------------------------------------------------

int DestroyCell(Game& g, int slot, int l, int r, int c, int noArm, int quiet, int cause, int fromPeer, bool figures);

void RecomputeFigures(Game& g, int slot) {
    const int current = g.ships.current;
    g.ships.current = slot;
    ComputeBounds(g);
    MarkEnclosed(g);
    g.ships.current = current;
}

struct Loss {
    Game& g;
    int slot, l, r, c;
    int noArm, quiet, cause;
    BattleShip& ship;
    ShipCell& cell;
    const BlockDef* def;  // nullptr: the block has no type
    int kind;             // the block's kind before it went
    int mode;             // message mode
    bool player, attack, wasAnimating, wasAlive;
    bool silentEngines = false;
    bool outcomeRun = false;
};

const char* BlockName(const Loss& x) { return x.def ? x.def->Name : ""; }

int WeaponAt(const BattleShip& ship, int l, int r, int c) {
    const int w = ship.weaponOfCell[l][r][c];
    if (w >= 0 && w < ship.weaponCount && w < MountCapacity) return w;
    for (int i = 0; i < ship.weaponCount && i < MountCapacity; ++i)
        if (ship.weaponLayer[i] == l && ship.weaponRow[i] == r && ship.weaponColumn[i] == c) return i;
    return -1;
}

bool AnyUsableWeapon(const BattleShip& ship) {
    for (int i = 0; i < ship.weaponCount && i < MountCapacity; ++i)
        if (ship.weaponLayer[i] >= 0) return true;
    return false;
}

// The ship has run out of weight or blocks: the report, the outcome and the parked launchers.
void RunOut(Loss& x) {
    BattleShip& ship = x.ship;
    ship.weight = 0.0f;
    ship.pendingExplosions = 0;
    ship.liveBlocks = 0;
    if (!x.attack) return;
    if (x.g.battle.FocusTarget == x.slot) x.g.battle.FocusTarget = -1;
    if (ship.slotRole != -3) {
        if (ship.initialBlocks != 0) {
            if (ship.side == PlayerSide(x.g)) {
                ++x.g.battle.Report.lostA;
            } else {
                ++x.g.battle.Report.sunkB;
            }
        }
        ship.initialBlocks = 0;
    }
    if (!x.quiet && x.wasAlive && !x.outcomeRun) {
        x.outcomeRun = true;
        OnShipSunk(x.g, x.slot);
    }
    for (int i = 0; i < ship.weaponCount && i < MountCapacity; ++i) {
        if (ship.mounts[i].def.WeaponType != WeaponCarriedShip || ship.weaponLayer[i] < 0) continue;
        ship.savedWeaponLayer[i] = ship.weaponLayer[i];
        ship.weaponLayer[i] = -3;
    }
}

// A block that leaves its cell opens its six neighbours: those marked enclosed become normal blocks
// again (drawn, picked and counted in the bounds).
void OpenNeighbours(BattleShip& ship, int l, int r, int c) {
    static const int kSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& d : kSteps) {
        const int nl = l + d[0], nr = r + d[1], nc = c + d[2];
        if (!InGrid(nl) || !InGrid(nr) || !InGrid(nc)) continue;
        ShipCell& n = ship.cells[nl][nr][nc];
        if (n.state == kEnclosed) n.state = 0;
    }
}

bool HasFlagshipBlock(const BattleShip& ship) {
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c)
                if (ship.cells[l][r][c].present == 1 && ship.cells[l][r][c].blockKind == kFlagshipKind) return true;
    return false;
}

// Steps 1 to 3: the block comes off the ship's sums and leaves its cell.
void TakeOff(Loss& x) {
    BattleShip& ship = x.ship;
    const bool counted = !(x.attack && x.wasAnimating);
    if (x.cell.present == 1 && counted) --ship.liveBlocks;
    if (x.def && counted) ship.weight -= x.def->Weight;
    if (ship.weight <= 0.0f || ship.liveBlocks < 1) RunOut(x);
    if (x.wasAnimating) return;
    if (ship.lineBlockCount[x.l][x.c] > 0) --ship.lineBlockCount[x.l][x.c];
    x.cell.present = 0;
    if (x.cell.state != kArmed) x.cell.state = kGone;  // a removal keeps a pending explosion
    x.cell.blockKind = 0;
    OpenNeighbours(ship, x.l, x.r, x.c);
    // Losing the last flagship block takes its bonus back from the fleet, once; other losses leave
    // the bonus alone (applying it again at every loss would compound it).
    if (x.player && x.attack && x.kind == kFlagshipKind && x.def && !HasFlagshipBlock(ship)) {
        const double f = FirstParam(x.def->Params);
        const float factor = static_cast<float>(f < 0.0 ? 0.0 : (f > 2.0 ? 2.0 : f));
        if (factor > 0.0f) ApplyFleetFactor(x.g, 1.0f / factor);
    }
}

// Step 4: an attacked block with a second animation plays it before it goes.
void StartAnimation(Loss& x) {
    if (x.wasAnimating) {
        x.noArm = 1;
        x.quiet = 1;
        return;
    }
    kit::Kit& kit = x.g.kit;
    const int model = x.cell.model;
    if (!x.attack || model < 0 || kit.AnimationCount(model) < 2) return;
    kit.AttachAnimation(model, 1);
    kit.SetAnimationTime(model, 0.0f);
    x.cell.animIndex = 1;
    x.cell.animKind = kDestructionAnim;
    MayAnimate(x.g, x.slot);
    x.cell.animLength = kit.AnimationTotalTime(model, 1);
    x.cell.animTime = 0.0f;
    x.cell.present = 1;
    ++x.ship.lineBlockCount[x.l][x.c];
    if (x.ship.weight > 0.0f) {  // a lost ship stays lost
        if (x.def) x.ship.weight += x.def->Weight;
        ++x.ship.liveBlocks;
    }
}

void ReduceExplosion(Loss& x) {
    if (!x.player || !x.attack || x.quiet || x.cell.explosivePower <= 0.0f) return;
    const int item = SelectedAutoItem(x.g, kQuickDamageReducing, kDamageReducingItem);
    if (item < 0) return;
    x.cell.explosivePower *= kDamageReducingFactor;
    UseOneCarried(x.g, item);
    const ItemDef* d = ItemAt(x.g, item);
    x.g.items.timed = TimedEffect{kTimedEvasion, EffectFrames(d->value), item};
    PostItemUsed(x.g, 1, item);
    SelectNext(x.g, kQuickDamageReducing, kDamageReducingItem);
}

void FreeMountSounds(kit::Kit& kit, WeaponMount& m) {
    for (int b = 0; b < MaxBarrels; ++b) {
        if (m.fireSounds[b] != kit::kInvalid) kit.DeleteSound(m.fireSounds[b]);
        if (m.secondSounds[b] != kit::kInvalid) kit.DeleteSound(m.secondSounds[b]);
        m.fireSounds[b] = m.secondSounds[b] = kit::kInvalid;
    }
}

void MarkWeaponDestroyed(BattleShip& ship, int w) {
    if (w < 0) return;
    ship.weaponLayer[w] = ship.weaponRow[w] = ship.weaponColumn[w] = -1;
}

// Step 8.
void LoseTurret(Loss& x) {
    BattleShip& ship = x.ship;
    --ship.turretBlocks;
    const int w = WeaponAt(ship, x.l, x.r, x.c);
    if (w >= 0) FreeMountSounds(x.g.kit, ship.mounts[w]);
    if (x.player) {
        if (x.quiet) return;
        MarkWeaponDestroyed(ship, w);
        if (x.mode < 0) return;
        const int roll = Roll(x.g);
        std::string text = TurretText(x.mode, roll, x.cause, BlockName(x));
        if (!AnyUsableWeapon(ship)) text += roll > 4 ? "|全兵装沈黙！" : "|全砲塔沈黙！";
        Post(x.g, 1, text);
        return;
    }
    for (ShipAi& ai : x.g.mission.ai) {
        if (ai.slot != x.slot || ai.gunLayer != x.l || ai.gunRow != x.r || ai.gunColumn != x.c) continue;
        ai.gunLayer = -1;
        ai.aimLayer = -1;
    }
    MarkWeaponDestroyed(ship, w);
    if (!x.quiet) OnWeaponBlockLost(x.g, x.slot);
}

// Step 9. The check value is the output of the engines still on the ship: "half" when it is half the
// ship's engine output, "silent" when none is left. The drive power keeps the full output.
void LoseEngine(Loss& x) {
    const BattleShip& ship = x.ship;
    double k = 0.0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1 || cell.blockKind != BlockMainEngine) continue;
                if (const BlockDef* d = FindBlock(x.g, cell.blockType)) k += FirstParam(d->Params);
            }
    const double h = 0.5 * ship.engineOutput;
    const bool silent = k <= 0.0;
    const bool half = !silent && std::fabs(k - h) <= 1e-4 * std::fmax(1.0, std::fabs(h));
    const bool aircraft = ship.kind == 1;
    x.silentEngines = aircraft && silent;
    if (!x.player || x.quiet || x.mode < 0) return;
    const char* suffix = "";
    if (silent) suffix = aircraft ? "|エンジン沈黙！！" : "|主機関沈黙！！";
    if (half) suffix = aircraft ? "|エンジン出力半減！" : "|主機関出力半減！";
    Post(x.g, 2, EngineText(x.mode, Roll(x.g), x.cause, aircraft ? 1 : 0, BlockName(x), suffix));
}

void Revive(Loss& x, int item) {
    Game& g = x.g;
    UseOneCarried(g, item);
    PostItemUsed(g, 5, item);
    RebuildInBattle(g, x.slot);
    x.ship.initialBlocks = x.ship.liveBlocks;
    g.battle.AnchorsLeft = 1;
    g.battle.AnchorTimer = 120;
    const ItemDef* d = ItemAt(g, item);
    if (d && std::strcmp(d->itemName, "zu様の御守り") == 0)
        g.items.timed = TimedEffect{kRevivalItem, EffectFrames(d->value), item};
    SelectNext(g, kQuickRevival, kRevivalItem);
}

// Step 10. False when a revival item saved the ship.
bool LoseShip(Loss& x) {
    if (!x.attack || x.quiet) return true;
    if (!(x.kind == BlockCommand || x.ship.kind == 2 || x.silentEngines)) return true;
    Game& g = x.g;
    if (x.player) {
        const int item = SelectedAutoItem(g, kQuickRevival, kRevivalItem);
        if (item >= 0) {
            Revive(x, item);
            return false;
        }
        // A result already fixed keeps its scene (a chain explosion may sink the ship after the win).
        if (!g.battle.ResultLocked) util::CopyText(g.battle.EndScene, g.mission.setup.playerSunkScene);
        if (x.ship.slotRole == 1 && g.run.GameState == Sortie) EndMission(g, 0);
    }
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                ShipCell& cell = x.ship.cells[l][r][c];
                if (cell.present != 1 || cell.animKind == kDestructionAnim) continue;
                cell.durability = 0;
                DestroyCell(g, x.slot, l, r, c, 1, 1, CauseChain, 1, false);  // figures once, at the end
            }
    RunOut(x);  // animating blocks keep their counts until they end: the ship goes now
    const int roll = Roll(g);
    const int roll2 = roll > 4 && x.ship.kind != 1 ? Roll(g) : 0;
    Post(g, 3, LossText(x.ship.side == PlayerSide(g) ? 1 : 0, x.ship.kind == 1 ? 1 : 0, roll, roll2, x.ship.name));
    for (ShipAi& ai : g.mission.ai)
        if (ai.slot == x.slot) ai.slot = -1;
    return true;
}

// Step 11.
void StoreMessage(Loss& x) {
    if (!x.player || x.quiet || x.mode < 0) return;
    if (x.kind != BlockMagazine && x.kind != BlockFuelTank) return;
    const int roll = Roll(x.g), roll2 = Roll(x.g);
    Post(x.g, 4, x.kind == BlockMagazine ? MagazineText(x.mode, roll, roll2, x.cause, BlockName(x))
                                         : FuelTankText(x.mode, roll, roll2, x.cause, BlockName(x)));
}

// Step 13: hull damage, each level announced once a battle.
void HullMessage(Loss& x) {
    if (!x.player || x.quiet) return;
    BattleShip& ship = x.ship;
    static const double kShare[3] = {0.8, 0.7, 0.6};
    static const char* const kShipLevel[3] = {"艦が小破！", "艦が中破！！", "艦が大破！！！"};
    static const char* const kAirLevel[3] = {"機体が小破！", "機体が中破！！", "機体が大破！！！"};
    int newest = -1;
    for (int i = 0; i < 3; ++i) {
        if (static_cast<int>(kShare[i] * ship.initialBlocks) < ship.liveBlocks || ship.damageShown[i]) continue;
        ship.damageShown[i] = 1;
        newest = i;
    }
    if (x.mode < 0) return;
    const bool aircraft = ship.kind == 1;
    const char* level = newest < 0 ? "" : (aircraft ? kAirLevel[newest] : kShipLevel[newest]);
    const int priority = newest < 0 ? 0 : 3;
    if (x.kind == BlockNormal) {
        Post(x.g, priority, HullText(x.mode, Roll(x.g), aircraft ? 1 : 0, BlockName(x), level));
    } else if (newest >= 0) {
        Post(x.g, priority, level);
    }
}

// Step 16: the block's model and sound go, and the ship's figures follow.
void Finish(Loss& x, bool figures) {
    kit::Kit& kit = x.g.kit;
    ShipCell& cell = x.cell;
    if (cell.animKind != kDestructionAnim) {
        if (cell.model != kit::kInvalid) {
            for (WeaponMount& m : x.ship.mounts)
                if (m.model == cell.model) m.model = kit::kInvalid;
            kit.DeleteModel(cell.model);
        }
        cell.model = kit::kInvalid;
    } else {
        ClearShellCamMarkHook(x.g, x.slot, x.l, x.r, x.c);
    }
    if (cell.sound != kit::kInvalid) kit.DeleteSound(cell.sound);
    cell.sound = kit::kInvalid;
    if (figures) RecomputeFigures(x.g, x.slot);
}

// DestroyBlock; `figures` false leaves the ship's bounds to the caller (the loss of a whole ship).
int DestroyCell(Game& g, int slot, int layer, int row, int column, int noArm, int quiet, int cause, int fromPeer,
                bool figures) {
    if (!ShipSlots::Valid(slot) || !InGrid(layer) || !InGrid(row) || !InGrid(column)) return 1;
    BattleShip& ship = g.ships[slot];
    ShipCell& cell = ship.cells[layer][row][column];
    if (cell.present != 1) return 1;  // nothing left in the cell
    const BlockDef* def = FindBlock(g, cell.blockType);
    Loss x{g,    slot, layer, row, column, noArm, quiet, cause, ship, cell, def, def ? cell.blockKind : 0,
           MessageMode(cell.messageMode), slot == g.run.PlayerShipSlot, IsAttack(cause),
           cell.animKind == kDestructionAnim, ship.weight > 0.0f};
    TakeOff(x);
    StartAnimation(x);
    if (!fromPeer) SendBlockEventHook(g, cause, slot, layer, row, column);
    const bool plain = x.kind == BlockNormal && cell.explosivePower <= 0.0f && ship.kind != 2;
    if (!plain) {
        ReduceExplosion(x);
        if (x.kind == BlockTurret) LoseTurret(x);
        if (x.kind == BlockMainEngine) LoseEngine(x);
        if (!LoseShip(x)) return 0;
        StoreMessage(x);
    }
    if (!x.noArm && x.attack && ship.weight > 0.0f) {
        cell.state = kArmed;
        ++ship.pendingExplosions;
        ship.explosionDelay = 10;
    }
    HullMessage(x);
    if (ship.pendingExplosions < 1 && !x.quiet) OnWeaponBlockLost(g, slot);
    RecomputePower(ship);
    Finish(x, figures);
    return 1;
}

}  // namespace

int DestroyBlock(Game& g, int slot, int layer, int row, int column, int noArm, int quiet, int cause, int fromPeer) {
    return DestroyCell(g, slot, layer, row, column, noArm, quiet, cause, fromPeer, true);
}

void StepDestructionAnimations(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    if (KnownClear(g, slot)) {
        NoteClear(g, slot, true);
        return;
    }
    BattleShip& ship = g.ships[slot];
    bool running = false;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                ShipCell& cell = ship.cells[l][r][c];
                if (cell.animKind != kDestructionAnim) continue;
                running = true;
                cell.animTime += 1.0f;
                if (cell.model != kit::kInvalid) g.kit.SetAnimationTime(cell.model, cell.animTime);
                if (cell.animTime < cell.animLength) continue;
                cell.animKind = 0;
                DestroyBlock(g, slot, l, r, c, 1, 1, CauseRemoval, 1);
            }
    // A block that ended this frame may have started another through its loss: look again next frame.
    NoteClear(g, slot, !running);
}

void ApplyFleetFactor(Game& g, float factor) {
    if (!(factor > 0.0f) || !std::isfinite(factor)) return;
    const int player = g.run.PlayerShipSlot;
    const int side = PlayerSide(g);
    for (int i = 0; i < ShipSlotTotal; ++i) {
        BattleShip& ship = g.ships[i];
        if (i == player || ship.weight <= 0.0f || ship.side != side) continue;
        for (int l = 0; l < ShipGrid; ++l)
            for (int r = 0; r < ShipGrid; ++r)
                for (int c = 0; c < ShipGrid; ++c) {
                    ShipCell& cell = ship.cells[l][r][c];
                    if (cell.present != 1) continue;
                    const double d = std::trunc(cell.durability * static_cast<double>(factor));
                    cell.durability = static_cast<std::int16_t>(d > 32767.0 ? 32767.0 : (d < -32768.0 ? -32768.0 : d));
                }
        ship.power *= factor;
        for (int w = 0; w < ship.weaponCount && w < MountCapacity; ++w) {
            WeaponMount& m = ship.mounts[w];
            m.def.Charge *= factor;
            const double reload = std::trunc(m.def.ReloadFrames / static_cast<double>(factor));
            m.def.ReloadFrames = reload <= 0.0 ? 0 : (reload > 1e9 ? 1000000000 : static_cast<int>(reload));
            m.reloadTime = m.def.ReloadFrames;
            m.barScale = m.def.ReloadFrames != 0 ? 100.0f / static_cast<float>(m.def.ReloadFrames) : 0.0f;
        }
    }
}

// ---- items at sea ---------------------------------------------------------------------------

int EffectFrames(double seconds) {
    const double f = seconds * 60.0;
    return std::isfinite(f) && f > 0.0 ? static_cast<int>(std::fmin(f, 1e9)) : 0;
}

void PostItemUsed(Game& g, int priority, int item) {
    const ItemDef* d = ItemAt(g, item);
    char text[128];
    std::snprintf(text, sizeof text, "%sを使用。", d ? d->itemName : "");
    Post(g, priority, text);
}

void RebuildInBattle(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    const int current = g.ships.current;
    BuildFromEditor(g, slot, 1.0f);  // non-zero: keeps the ship where it is, turned as it is
    MayAnimate(g, slot);
    StartShipSounds(g, slot);  // the rebuilt blocks bring fresh sound copies
    g.ships.current = current;
}

}  // namespace zv
