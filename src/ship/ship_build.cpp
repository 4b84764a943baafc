// Rebuilding a slot from a design record (the editor's working copy, the staging record or a
// carried ship), and the name plate.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/settings.h"
#include "campaign/inventory.h"
#include "data/block_table.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv {

namespace {

// Fills a slot's cells from a design and finishes the ship; returns the price of its blocks.
int BuildFromDesign(Game& g, int slot, const ShipDesign& design, float placeAngle) {
    BattleShip& ship = g.ships[slot];
    // The assembly calls further down get only `g` and no slot, so the current slot has to be set
    // before them.
    g.ships.current = slot;
    int price = 0;
    for (int l = 0; l < ShipGrid; ++l)
        for (int r = 0; r < ShipGrid; ++r)
            for (int c = 0; c < ShipGrid; ++c) {
                // The price is summed from the slot's cell after PlaceCell, not from the design: a
                // cell that did not end up present, or whose type FindBlock does not know, adds
                // nothing.
                PlaceCell(g, ship, l, r, c, design.cells[l][r][c], true);
                if (ship.cells[l][r][c].present == 1)
                    if (const BlockDef* def = FindBlock(g, ship.cells[l][r][c].blockType)) price += def->Price;
            }
    // FitBytes stops at a whole character, so a two-byte character is not split; the name then
    // ends at its first CR or LF.
    std::string name(design.name, util::FitBytes(design.name, sizeof design.name - 1));
    const std::size_t cut = name.find_first_of("\r\n");
    if (cut != std::string::npos) name.resize(cut);
    util::CopyText(ship.name, name);
    BuildNamePlate(g, ship.name, slot, -1, 0);
    AssembleWeapons(g);
    ComputeBounds(g);
    MarkEnclosed(g);
    ship.leavesWake = ship.kind != 1 ? 1 : 0;
    SetQuickItems(g);  // the battle's two quick-use item slots
    // `placeAngle` is only a switch here; the angle is the slot's own rotation[1], in radians. At
    // a quarter turn (cos 0, sin 1) an offset of x 1, z 0 becomes x 0, z -1.
    if (placeAngle != 0.0f) {
        const float h = ship.rotation[1];
        const float cs = std::cos(h), sn = std::sin(h);
        for (int l = 0; l < ShipGrid; ++l)
            for (int r = 0; r < ShipGrid; ++r)
                for (int c = 0; c < ShipGrid; ++c) {
                    float* o = ship.cells[l][r][c].offset;
                    // Both old values are taken first, because the z formula still needs x after
                    // o[0] has been overwritten.
                    const float x = o[0], z = o[2];
                    o[0] = x * cs + z * sn;
                    o[2] = -x * sn + z * cs;
                }
    }
    // Comes after the turn so that it works on the final offsets.
    RefreshLineBoxes(ship);
    return price;
}

// Rows are the plate style; columns are 0 for a plate without a side, 1 for the player's side and
// 2 for another side, as BuildNamePlate picks them.
const char* const kPlateFiles[3][3] = {
    {"艦名.png", "艦名1a.png", "艦名1b.png"},
    {"艦名2.png", "艦名2a.png", "艦名2b.png"},
    {"艦名3.png", "艦名3a.png", "艦名3b.png"},
};

// Loads all three pictures of a style on the first request. The flag is set whatever LoadImage
// returned, so a style is not tried again until the flag is cleared. Both indexes must be 0 to 2.
int PlateImage(Game& g, int style, int which) {
    if (!g.ships.plateLoaded[style]) {
        for (int i = 0; i < 3; ++i)
            g.ships.plateImages[style][i] = g.kit.LoadImage(std::string("Media\\Img\\Menu\\") + kPlateFiles[style][i]);
        g.ships.plateLoaded[style] = 1;
    }
    return g.ships.plateImages[style][which];
}

}  // namespace

void BuildFromEditor(Game& g, int slot, float placeAngle) {
    if (!ShipSlots::Valid(slot)) return;
    ResetSlot(g, slot, placeAngle != 0.0f ? 1 : 0);
    BuildFromDesign(g, slot, *g.ships.working, placeAngle);
}

// Goes through the working copy, so whatever that held is replaced by the slot's design too.
void BackUpDesign(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    DesignFromSlot(g.ships[slot], *g.ships.working);
    *g.ships.backup = *g.ships.working;
}

void RebuildFromBackup(Game& g, int slot) {
    if (!ShipSlots::Valid(slot)) return;
    *g.ships.working = *g.ships.backup;
    BuildFromEditor(g, slot, 0.0f);
}

// `source` is -1 for the staging record or an index into the carried ships; anything else returns
// 0 before the slot is touched. The design is copied out before the reset, and the result is the
// price of the blocks placed.
int BuildFromCatalogue(Game& g, int slot, int source) {
    if (!ShipSlots::Valid(slot)) return 0;
    auto design = std::make_unique<ShipDesign>();
    const BattleShip* from = nullptr;
    if (source == -1) {
        from = g.ships.staging.get();
        DesignFromSlot(*from, *design);
    } else if (source >= 0 && source < static_cast<int>(g.ships.carried.size())) {
        *design = g.ships.carried[source]->design;
    } else {
        return 0;
    }
    ResetSlot(g, slot, 1);
    BattleShip& ship = g.ships[slot];
    if (from) {
        // The record's own values come along; its handles stay with the staging record.
        ship.side = from->side;
        ship.slotRole = from->slotRole;
        ship.sinkShare = from->sinkShare;
        ship.disableShare = from->disableShare;
        ship.captureRate = from->captureRate;
        for (int k = 0; k < 3; ++k) {
            ship.position[k] = from->position[k];
            ship.rotation[k] = from->rotation[k];
            ship.spawnPosition[k] = from->spawnPosition[k];
            ship.spawnRotation[k] = from->spawnRotation[k];
        }
        util::CopyText(ship.designNote, from->designNote);
    } else {
        // A carried ship brings only its design and note, so side, position and rates stay as
        // ResetSlot left them.
        util::CopyText(ship.designNote, g.ships.carried[source]->designNote);
    }
    return BuildFromDesign(g, slot, *design, 0.0f);
}

void BuildNamePlate(Game& g, std::string_view name, int slot, int player, int withPlayer) {
    (void)withPlayer;  // player names come from the fleet room, which draws them itself for now
    if (!ShipSlots::Valid(slot)) return;
    BattleShip& ship = g.ships[slot];
    kit::Kit& kit = g.kit;
    if (ship.namePlate != kit::kInvalid) kit.DeleteImage(ship.namePlate);
    // Cleared at once, so the early returns below leave no handle to the deleted image.
    ship.namePlate = kit::kInvalid;
    if (player == -1) util::CopyText(ship.name, name);
    if (name.empty()) return;
    const int plate = kit.MakeImage(256, 128, true);
    if (plate == kit::kInvalid) return;
    ship.namePlate = plate;

    const int style = (g.settings.NameType >= 0 && g.settings.NameType <= 2) ? g.settings.NameType : 0;
    int which = 0;
    if (player != -1) {
        const int own = g.ships[g.run.PlayerShipSlot].side;
        which = ship.side == own ? 1 : 2;
    }
    kit.SetDrawTarget(plate);
    const int bg = PlateImage(g, style, which);
    if (bg != kit::kInvalid) kit.DrawStretched(0, 0, 256, 80, bg, true);
    const int font = g.fonts.MainFont;
    // Style 0 starts at 15, style 1 is centred and style 2 ends at 241. A name 100 wide starts at
    // 15, 78 or 141; one 300 wide would start at -22 when centred and is moved to 0.
    int x = 15;
    if (style == 1) x = (256 - kit.StringWidth(name, font)) / 2;
    if (style == 2) x = 241 - kit.StringWidth(name, font);
    kit.DrawString(x < 0 ? 0 : x, 30, name, kit::Rgb(255, 255, 255), font, kit::Rgb(0, 0, 0));
    ship.namePlateShown = 1;
    // Without this, later drawing would still go into the plate.
    kit.SetDrawTarget(kit::kScreen);  // the kit keeps the 3D view and fog across draw targets
}

// Clearing the flag is what makes PlateImage load again. Plates already drawn are images of their
// own and keep their look until rebuilt.
void ReloadPlateImages(Game& g, int style) {
    if (style < 0 || style > 2) return;
    for (int& image : g.ships.plateImages[style]) {
        if (image != kit::kInvalid) g.kit.DeleteImage(image);
        image = kit::kInvalid;
    }
    g.ships.plateLoaded[style] = 0;
    PlateImage(g, style, 0);
}

void ReleaseShips(Game& g) {
    for (int slot = 0; slot < ShipSlotTotal; ++slot) {
        g.ships[slot].inUse = 1;  // so that the reset also clears motion
        ResetSlot(g, slot, 0);
    }
    for (int style = 0; style < 3; ++style) {
        for (int& image : g.ships.plateImages[style]) {
            if (image != kit::kInvalid) g.kit.DeleteImage(image);
            image = kit::kInvalid;
        }
        g.ships.plateLoaded[style] = 0;
    }
    g.ships.carried.clear();
}

void InstallCarriedShipReader(Game& g) {
    Game* game = &g;
    g.ships.carried.clear();
    // The reader keeps a pointer to `g`, which must outlive it. A failed read adds nothing to the
    // list, so indexes count successes: if the second of three entries fails, the third gets index
    // 1.
    g.tables.readCarriedShip = [game](const CarriedShipEntry& entry) {
        std::string bytes;
        if (!util::IsSafeGamePath(entry.Path) || !util::ReadWholeFile(entry.Path, bytes, ShipFileMaxBytes))
            return false;
        auto data = std::make_unique<ShipFileData>();
        if (ParseShipFile(bytes, nullptr, BlockCount(*game), *data) != ShipReadOk) return false;
        auto carried = std::make_unique<CarriedShip>();
        util::CopyText(carried->design.name, entry.Name);  // a carried ship takes its cannon's name
        std::memcpy(carried->design.cells, data->cells, sizeof data->cells);
        util::CopyText(carried->designNote, data->designNote);
        game->ships.carried.push_back(std::move(carried));
        return true;
    };
}

}  // namespace zv
