// Putting a ship together in a slot: reset, blocks, weapons, bounds, enclosed blocks and name plate.
#include "ship/assembly.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "app/game.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {

namespace {

constexpr float kWeaponSoundRadius = 5024.0f;

// The setting is scaled by 2.55 and the fraction is cut, not rounded: 50 gives 127.
int Volume(const Game& g) { return static_cast<int>(g.settings.SeVolume * 2.55); }

// Layer runs along x, row along y and column along z, at 30 units a block: cell (2, 0, 15) sits at
// (60, 0, 450). The offset is relative to the ship; SetUpBlock adds the ship's position to it.
void GridOffset(ShipCell& cell, int l, int r, int c) {
    cell.offset[0] = static_cast<float>(l * CellSize);
    cell.offset[1] = static_cast<float>(r * CellSize);
    cell.offset[2] = static_cast<float>(c * CellSize);
}

// Only the values that SetUpBlock fills or the battle changes are cleared. Presence, type, turn,
// offset and the model and sound handles stay, so a caller that wants those gone must deal with
// them itself. An animIndex of -1 means no animation is attached, since 0 is a valid index.
void ClearCombat(ShipCell& cell) {
    cell.blockKind = 0;
    cell.durability = 0;
    cell.explosivePower = 0.0f;
    cell.placedValueA = 0;
    cell.messageMode = 0;
    cell.state = 0;
    cell.animKind = 0;
    cell.animIndex = -1;
    cell.animTime = 0.0f;
    cell.animLength = 0.0f;
    cell.animWeapon = 0;
}

// A mount owns its sound copies but not its model, which belongs to the turret's cell and is freed
// there. Handles go back to invalid, so a second call on the same mount deletes nothing twice.
void FreeMountSounds(kit::Kit& kit, WeaponMount& m) {
    for (int b = 0; b < MaxBarrels; ++b) {
        if (m.fireSounds[b] != kit::kInvalid) kit.DeleteSound(m.fireSounds[b]);
        if (m.secondSounds[b] != kit::kInvalid) kit.DeleteSound(m.secondSounds[b]);
        m.fireSounds[b] = m.secondSounds[b] = kit::kInvalid;
    }
}

// A parameter number; "nan", "inf" and the like count as no number, so they never reach the figures.
double FiniteNumber(const char* text) {
    const double v = util::ParseNumber(text);
    return std::isfinite(v) ? v : 0.0;
}

// Sum of the numbers in a parameter text (each read up to ':').
double ParamsNumber(const char* params) { return FirstParam(params); }

}  // namespace

// Kind 1 takes output times 30 and ignores weight; the other kinds lose 0.000019 per unit of
// weight. With output 5, kind 1 gets 150, while another kind weighing 100000 gets 5 - 1.9 = 3.1,
// and at 300000 the result would be -0.7 and is held at 0.
void RecomputePower(BattleShip& ship) {
    const double p = ship.kind == 1 ? ship.engineOutput * 30.0 : ship.engineOutput - ship.weight * 0.1 * 0.00019;
    ship.power = p <= 0.0 ? 0.0f : static_cast<float>(p);
}

int BlockCount(const Game& g) { return g.tables.blocks.BlockDefCount; }
const BlockDef* FindBlock(const Game& g, int index) { return g.tables.blocks.Find(index); }

// Text such as "12.5:3" is cut at the colon and gives 12.5; without a colon the whole text is
// read. Null gives 0.
double FirstParam(const char* params) {
    if (!params) return 0.0;
    std::string text(params);
    const std::size_t colon = util::FindAnyOf(text, ":");
    if (colon != std::string::npos) text.resize(colon);
    return FiniteNumber(text.c_str());
}

// For "12.5:3" the part after the colon gives 3. A text without a colon has no second number and
// gives 0, as null does.
double SecondParam(const char* params) {
    if (!params) return 0.0;
    std::string_view text(params);
    const std::size_t colon = util::FindAnyOf(text, ":");
    if (colon == std::string_view::npos) return 0.0;
    return FiniteNumber(std::string(text.substr(colon + 1)).c_str());
}

// Handles are freed before the records holding them are overwritten, because the default records
// carry only invalid handles and the copies could no longer be reached. PlaceCell and SetUpBlock
// add to counts, lists and sums, so a rebuild has to start from the zeros set here.
void ResetSlot(Game& g, int slot, int keepMotion) {
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& ship = g.ships[slot];
    kit::Kit& kit = g.kit;
    // Read now because the flag is cleared at the end, while the decision about motion still needs
    // the old value.
    const bool inUse = ship.inUse != 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                ShipCell& cell = ship.cells[l][r][c];
                if (cell.model != kit::kInvalid) kit.DeleteModel(cell.model);
                if (cell.sound != kit::kInvalid) kit.DeleteSound(cell.sound);
                cell = ShipCell{};
                // A default cell has offset zero, so the grid position has to be written again
                // after the assignment.
                GridOffset(cell, l, r, c);
                ship.weaponOfCell[l][r][c] = -1;
                ship.cellStepsLeft[l][r][c] = 0;
            }
    // The mounts' models were cell copies and are already deleted by the loop above; only the
    // sounds are left to free here.
    for (WeaponMount& m : ship.mounts) {
        FreeMountSounds(kit, m);
        m = WeaponMount{};
    }
    if (ship.namePlate != kit::kInvalid) kit.DeleteImage(ship.namePlate);
    ship.namePlate = kit::kInvalid;
    ship.namePlateShown = 0;
    std::memset(ship.lineBlockCount, 0, sizeof ship.lineBlockCount);
    std::memset(ship.lineTurnCount, 0, sizeof ship.lineTurnCount);
    std::memset(ship.damageShown, 0, sizeof ship.damageShown);
    for (int i = 0; i < MountCapacity; ++i)
        ship.weaponLayer[i] = ship.weaponRow[i] = ship.weaponColumn[i] = ship.savedWeaponLayer[i] = 0;
    ship.kind = 0;
    ship.weight = ship.power = ship.engineOutput = 0.0f;
    ship.liveBlocks = ship.initialBlocks = ship.turretBlocks = ship.weaponCount = 0;
    ship.pendingExplosions = ship.explosionDelay = 0;
    ship.deflectorBlocks = ship.explosiveBlocks = 0;
    ship.blockListCount = 0;
    ship.soundCells.Clear();
    ship.clockCells.Clear();
    ship.explosiveCells.Clear();
    // The kept line boxes describe the old grid, so they are dropped whenever the grid changes;
    // PlaceCell does the same.
    ForgetLineBoxes(ship);
    ship.movingParts = 0;
    ship.submerged = 0;
    ship.reach = 0.0f;
    for (int k = 0; k < 3; ++k) ship.centre[k] = ship.middle[k] = 0.0f;
    // What the last battle left running must not carry into the next one.
    ship.shake = ShakeState{};
    ship.mechanism = Mechanism{};
    ship.collidedThisFrame = ship.touchingLand = ship.touchingShip = 0;
    ship.wakeTimer = 0;
    // Motion belongs to a slot in use; an unused slot keeps what its loader put there.
    if (inUse && !keepMotion) {
        for (int k = 0; k < 3; ++k) {
            ship.thrust[k] = ship.velocity[k] = ship.position[k] = ship.previousPosition[k] = 0.0f;
            ship.rotation[k] = ship.previousRotation[k] = 0.0f;
        }
        ship.throttleRamp = 0;
    }
    ship.inUse = 0;
}

// Works on the slot in ships.current and expects the cell's presence and offset to be set already,
// as PlaceCell does. Model and sound are replaced, but weight, output and the block counts are
// added to, so setting up the same cell twice without a reset counts it twice.
void SetUpBlock(Game& g, int blockType, int layer, int row, int column) {
    const BlockDef* def = FindBlock(g, blockType);
    if (!def || layer < 0 || layer >= ShipGrid || row < 0 || row >= ShipGrid || column < 0 || column >= ShipGrid)
        return;
    BattleShip& ship = g.ships[g.ships.current];
    ShipCell& cell = ship.cells[layer][row][column];
    // The type is stored even for a cell that is not present; the rest applies to present blocks
    // only.
    cell.blockType = blockType;
    if (cell.present != 1) return;
    ++ship.liveBlocks;
    ship.inUse = 1;

    kit::Kit& kit = g.kit;
    // The cell owns its copy, so the former one is freed before the handle is overwritten.
    if (cell.model != kit::kInvalid) kit.DeleteModel(cell.model);
    cell.model = def->Model != kit::kInvalid ? kit.DuplicateModel(def->Model) : kit::kInvalid;
    if (cell.model != kit::kInvalid) {
        const int m = cell.model;
        kit.SetModelOutline(m, 0.01f, 0.2f);
        if (kit.FrameCount(m) > 0) kit.SetFrameVisible(m, 0, def->FirstFrameVisible != 0);
        const float s = def->Scale * 3.0f;
        kit.SetModelScale(m, kit::Vec3{s, s, s});
        kit.SetupCollision(m, 2, 2, 2);
        cell.animIndex = static_cast<std::int16_t>(kit.AttachAnimation(m, 0));
        cell.animLength = kit.AnimationTotalTime(m, 0);
        // One animation does not count as a moving part; it takes at least two in the model.
        if (kit.AnimationCount(m) > 1) ship.movingParts = 1;
    }
    if (cell.sound != kit::kInvalid) kit.DeleteSound(cell.sound);
    cell.sound = kit::kInvalid;
    if (def->Sound != kit::kInvalid) {
        cell.sound = kit.DuplicateSound(def->Sound);
        if (cell.sound != kit::kInvalid) {
            kit.SetSoundRadius(cell.sound, def->SoundRadius);
            // The sound starts at the block's place in the world, which is why the offset must be
            // right before this call.
            kit.SetSoundPosition(cell.sound, ship.position[0] + cell.offset[0], ship.position[1] + cell.offset[1],
                                 ship.position[2] + cell.offset[2]);
            kit.SetSoundVolume(cell.sound, Volume(g));
        }
    }

    cell.durability = static_cast<std::int16_t>(def->Durability);
    cell.blockKind = static_cast<std::int16_t>(def->Kind);
    cell.explosivePower = def->ExplosivePower;
    cell.placedValueA = static_cast<std::int16_t>(def->PlacedValueA);
    cell.messageMode = static_cast<std::int16_t>(def->PlacedValueB);
    cell.animKind = static_cast<std::int16_t>(def->AnimMode);
    // The sets are filled last because they test the sound, animation and explosive values written
    // above. The battle searches them instead of the whole grid, so a block that gains one of
    // these values elsewhere must be added too.
    if (cell.sound != kit::kInvalid) ship.soundCells.Add(layer, row, column);
    if (cell.animIndex >= 0 && cell.animKind >= 1 && cell.animKind <= 3) ship.clockCells.Add(layer, row, column);
    if (cell.explosivePower > 0.0f) ship.explosiveCells.Add(layer, row, column);

    if (def->Kind == -2) ++ship.deflectorBlocks;
    ship.weight += def->Weight;
    if (def->Kind == BlockTurret) ++ship.turretBlocks;
    // An engine's first parameter is its output; its second is the fuel use that SumParams reads.
    if (def->Kind == BlockMainEngine) ship.engineOutput += static_cast<float>(FirstParam(def->Params));
    // Power is worked out before a command block sets the kind: blocks after it see the new kind.
    RecomputePower(ship);
    if (def->Kind == BlockCommand) {
        ship.kind = static_cast<std::int16_t>(util::ParseInt(def->Params));
        ship.leavesWake = ship.kind != 1 ? 1 : 0;
    }
}

// With setUp, the ship passed in must be the current slot, because SetUpBlock looks the ship up
// through ships.current and not through this reference. Each block adds to the line counts and the
// block list, so the slot should have been emptied first.
void PlaceCell(Game& g, BattleShip& ship, int l, int r, int c, const DesignCell& from, bool setUp) {
    ShipCell& cell = ship.cells[l][r][c];
    ClearCombat(cell);
    // A type that the block table does not know is placed as an empty cell with type -1, so later
    // code can look up the row of a present cell.
    const bool block = from.present == 1 && FindBlock(g, from.blockType) != nullptr;
    cell.present = block ? 1 : 0;
    cell.blockType = block ? from.blockType : -1;
    for (int k = 0; k < 3; ++k) cell.rotation[k] = from.rotation[k];
    if (!block) return;
    // The list has room for 4096 entries, one for each cell; the test keeps repeated placing from
    // writing past its end.
    if (ship.blockListCount < ShipGrid * ShipGrid * ShipGrid) {
        GridPos& p = ship.blockList[ship.blockListCount++];
        p.layer = static_cast<std::int8_t>(l);
        p.row = static_cast<std::int8_t>(r);
        p.column = static_cast<std::int8_t>(c);
    }
    ++ship.lineBlockCount[l][c];
    ++ship.lineTurnCount[l][c];
    GridOffset(cell, l, r, c);
    ForgetLineBoxes(ship);
    if (setUp) SetUpBlock(g, from.blockType, l, r, c);
}

// Needs the blocks set up first: it finds turrets by the blockKind, and takes the model copies,
// that SetUpBlock stored. The scan runs from the highest column, then row, then layer, downwards,
// and that order decides the weapon numbers and which turrets get a mount when there are more than
// MaxWeapons.
void AssembleWeapons(Game& g) {
    BattleShip& ship = g.ships[g.ships.current];
    kit::Kit& kit = g.kit;
    // All mounts give up their sounds before any is refilled, because the assignment below would
    // otherwise lose the handles. It also covers mounts left over when the ship now has fewer
    // weapons.
    for (WeaponMount& m : ship.mounts) FreeMountSounds(kit, m);
    int i = 0;
    for (int c = ShipGrid - 1; c >= 0; --c)
        for (int r = ShipGrid - 1; r >= 0; --r)
            for (int l = ShipGrid - 1; l >= 0; --l) {
                ShipCell& cell = ship.cells[l][r][c];
                ship.weaponOfCell[l][r][c] = -1;
                cell.animWeapon = -1;  // a turret's recoil follows its own weapon's reload
                // A turret beyond the tenth remains a block but keeps -1 in both links set above,
                // so it is not a weapon.
                if (cell.present != 1 || cell.blockKind != BlockTurret || i >= MaxWeapons) continue;
                WeaponMount& m = ship.mounts[i];
                m = WeaponMount{};
                const BlockDef* block = FindBlock(g, cell.blockType);
                m.cannon = block ? FindCannon(g.tables.cannons, block->Name) : -1;
                // A turret whose name matches no cannon row still takes a mount and a number, with
                // the default definition.
                if (const CannonDef* def = g.tables.cannons.Find(m.cannon)) m.def = *def;
                m.model = cell.model;
                m.reloadTime = m.def.ReloadFrames;
                // The factor turns frames into a share of 100: with 200 reload frames it is 0.5,
                // so 200 frames make 100. Zero frames leave it at 0 and avoid the division.
                if (m.def.ReloadFrames != 0) m.barScale = 100.0f / static_cast<float>(m.def.ReloadFrames);
                // The sign of the barrel count is ignored and the count is held to the size of the
                // per-barrel arrays.
                const int barrels = std::min(MaxBarrels, std::abs(static_cast<int>(m.def.Barrels)));
                for (int b = 0; b < barrels; ++b) {
                    char frame[16];
                    std::snprintf(frame, sizeof frame, "FirePos%d", b);
                    // Barrels are looked up by frame name from FirePos0 upwards; -1 marks a turret
                    // without a model.
                    m.muzzleFrames[b] = cell.model != kit::kInvalid ? kit.FindFrame(cell.model, frame) : -1;
                    for (int which = 0; which < 2; ++which) {
                        const int src = which == 0 ? m.def.FireSound : m.def.SecondSound;
                        int& dst = which == 0 ? m.fireSounds[b] : m.secondSounds[b];
                        dst = src != kit::kInvalid ? kit.DuplicateSound(src) : kit::kInvalid;
                        if (dst == kit::kInvalid) continue;
                        kit.SetSoundVolume(dst, Volume(g));
                        kit.SetSoundRadius(dst, kWeaponSoundRadius);
                    }
                }
                ship.weaponLayer[i] = static_cast<std::int16_t>(l);
                ship.weaponRow[i] = static_cast<std::int16_t>(r);
                ship.weaponColumn[i] = static_cast<std::int16_t>(c);
                ship.weaponOfCell[l][r][c] = static_cast<std::int16_t>(i);
                cell.animWeapon = static_cast<std::int16_t>(i);
                ++i;
            }
    ship.weaponCount = static_cast<std::int16_t>(i);
}

// Blocks with a negative state are left out, so enclosed ones do not add to explosiveBlocks once
// MarkEnclosed has run. For cells spanning offsets (0, 0, 0) to (60, 30, 60) the diagonal is 90
// and reach 270; centre is (30, 30, 30), taking the highest row, while middle is (30, 15, 30).
void ComputeBounds(Game& g) {
    BattleShip& ship = g.ships[g.ships.current];
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    int counted = 0, explosive = 0, onRowZero = 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int c = 0; c < ShipGrid; ++c) {
            // A layer and column without any placed block is skipped whole, which relies on
            // PlaceCell having counted each block.
            if (ship.lineBlockCount[l][c] == 0) continue;
            for (int r = 0; r < ShipGrid; ++r) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1 || cell.state < 0) continue;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], cell.offset[k]);
                    hi[k] = std::max(hi[k], cell.offset[k]);
                }
                ++counted;
                if (cell.explosivePower > 0.0f) ++explosive;
                if (r == 0) ++onRowZero;
            }
        }
    ship.explosiveBlocks = static_cast<std::int16_t>(explosive);
    // Without a counted block lo and hi still hold their huge start values, so the results are set
    // to zero instead.
    if (counted == 0) {
        ship.reach = 0.0f;
        for (int k = 0; k < 3; ++k) ship.centre[k] = ship.middle[k] = 0.0f;
        return;
    }
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    ship.reach = std::sqrt(dx * dx + dy * dy + dz * dz) * 3.0f;
    ship.centre[0] = (lo[0] + hi[0]) / 2.0f;
    ship.centre[1] = hi[1];
    ship.centre[2] = (lo[2] + hi[2]) / 2.0f;
    for (int k = 0; k < 3; ++k) ship.middle[k] = (lo[k] + hi[k]) / 2.0f;
    // SetUpBlock turns the wake off for kind 1; this setting turns it back on when a counted block
    // lies on row 0.
    if (g.settings.Zizido == 1 && ship.kind == 1 && onRowZero > 0) ship.leavesWake = 1;
}

// A cell is enclosed when all six face neighbours are solid. The test reads presence and
// placedValueA, not state, so the scan order does not affect the result. An empty cell with six
// solid neighbours is marked as well.
void MarkEnclosed(Game& g) {
    BattleShip& ship = g.ships[g.ships.current];
    auto solid = [&](int l, int r, int c) {
        const ShipCell& n = ship.cells[l][r][c];
        // A block with a nonzero placedValueA does not count as cover for its neighbours.
        return n.present == 1 && n.placedValueA == 0;
    };
    // Cells on the grid's border are left out: they lack a neighbour on at least one side, and the
    // lookups would leave the array.
    for (int l = 1; l < ShipGrid - 1; ++l)
        for (int r = 1; r < ShipGrid - 1; ++r)
            for (int c = 1; c < ShipGrid - 1; ++c) {
                ShipCell& cell = ship.cells[l][r][c];
                // Armed and gone cells (-2 and -3) keep their state.
                if (cell.state < -1) continue;
                const int n = solid(l - 1, r, c) + solid(l + 1, r, c) + solid(l, r - 1, c) + solid(l, r + 1, c) +
                              solid(l, r, c - 1) + solid(l, r, c + 1);
                if (n == 6)
                    cell.state = -1;
                else if (cell.present != 1)
                    cell.state = 0;
            }
}

// Works from the block table's parameters and the cells' presence, not from the ship's running
// sums. An invalid slot gives 0.
double SumParams(const Game& g, int slot, int which) {
    if (!ShipSlots::Valid(slot)) return 0.0;
    const BattleShip& ship = g.ships[slot];
    double sum = 0.0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& cell = ship.cells[l][r][c];
                if (cell.present != 1) continue;
                const BlockDef* def = FindBlock(g, cell.blockType);
                if (!def) continue;
                switch (which) {
                    case 1: if (def->Kind == BlockTurret) sum += ParamsNumber(def->Params); break;
                    case 2: if (def->Kind == BlockMainEngine) sum += SecondParam(def->Params); break;
                    case 3: if (def->Kind == BlockCommand) sum += 1.0; break;
                    case 4: if (def->Kind == BlockMagazine) sum += ParamsNumber(def->Params); break;
                    case 5: if (def->Kind == BlockFuelTank) sum += ParamsNumber(def->Params); break;
                    default: return 0.0;
                }
            }
    return sum;
}

// The counterpart of PlaceCell: only what a design holds is taken, so durability, state and other
// battle values stay behind and are filled again from the block table on a rebuild.
void DesignFromSlot(const BattleShip& ship, ShipDesign& design) {
    util::CopyText(design.name, ship.name);
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                const ShipCell& from = ship.cells[l][r][c];
                DesignCell& to = design.cells[l][r][c];
                to.present = from.present;
                to.blockType = from.blockType;
                for (int k = 0; k < 3; ++k) to.rotation[k] = from.rotation[k];
            }
}

}  // namespace zv
