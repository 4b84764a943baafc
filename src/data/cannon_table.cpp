// Reading the cannon table: rows, encoded rows and the carried ships they name.
#include "data/cannon_table.h"

#include <cstdio>

#include "app/game.h"
#include "data/table_text.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

// Builds the array of guns from a cannon list, along with a second list of the ships that some
// guns launch. ParseCannonList releases the old contents, counts the tagged lines, then reads each
// row through ReadCannonColumns in strict column order. A type -5 row goes through AddCarriedShip,
// which links the two lists both ways: the gun's Penetration holds the ship's index and the ship's
// CannonIndex holds the gun's. Loaded models and sounds belong to the table until
// ReleaseCannonTable. Find refuses an index outside the rows read, so the spare last entry is not
// handed out.
const CannonDef* CannonTable::Find(int index) const {
    return index >= 0 && index < CannonDefCount && index < static_cast<int>(defs.size()) ? &defs[index] : nullptr;
}

int FindCannon(const CannonTable& table, std::string_view name) {
    // Bounded by both the count and the array size. With two rows of the same name, at 3 and 7
    // say, the answer is 3.
    for (int i = 0; i < table.CannonDefCount && i < static_cast<int>(table.defs.size()); ++i) {
        if (name == table.defs[i].Name) return i;
    }
    return -1;
}

namespace {

bool IsCannonTag(std::string_view tag) { return tag == "Cannon" || tag == "CannonE"; }

bool SafePath(std::string_view path, const char* what) {
    // An empty path is an ordinary missing file and gives no message.
    if (path.empty()) return false;
    if (util::IsSafeGamePath(path)) return true;
    std::fprintf(stderr, "cannon list: %s path outside the game folder ignored\n", what);
    return false;
}

// Takes the path by value because the line end is cut from it in place. The radius is set only on
// a handle that loaded.
int LoadCannonSound(kit::Kit* kit, std::string path) {
    util::CutLineEnd(path);
    if (!kit || !SafePath(path, "sound")) return kit::kInvalid;
    const int sound = kit->LoadSound(path, true);
    if (sound != kit::kInvalid) kit->SetSoundRadius(sound, kCannonSoundRadius);
    return sound;
}

// The carried ship of a type -5 row: added under the cannon's name when it can be read.
void AddCarriedShip(CannonTable& table, int cannonIndex, std::string_view path, CannonDef& d,
                    const CarriedShipReader& reader) {
    // Set first, so that each early return below leaves the mark for a ship that could not be
    // read.
    d.Penetration = -1;
    // The index has to fit the row's short field.
    if (table.CarriedShipCount >= 32767 || !SafePath(path, "carried ship")) return;
    CarriedShipEntry entry;
    util::CopyText(entry.Name, d.Name);
    entry.Path.assign(path);
    entry.CannonIndex = cannonIndex;
    // The reader sees a complete entry that is not yet in the table; if it answers false, the
    // entry is discarded.
    const bool read = reader ? reader(entry) : util::FileExists(path);
    if (!read) return;
    // The count before the push is the new entry's index: the first ship gets 0. The push and the
    // increment have to stay together, or later indices would point at the wrong ship.
    d.Penetration = static_cast<short>(table.CarriedShipCount);
    table.carriedShips.push_back(entry);
    ++table.CarriedShipCount;
}

void ReadCannonColumns(Columns& c, CannonTable& table, int index, kit::Kit* kit, const CarriedShipReader& reader) {
    CannonDef& d = table.defs[index];
    util::CopyText(d.Name, c.Text());
    d.WeaponType = static_cast<short>(c.Int());
    d.ReloadFrames = c.Int();
    int barrels = c.Int();
    // The limit keeps the sign: 25 becomes 10 and -25 becomes -10.
    if (barrels >= 10) barrels = 10;
    if (barrels <= -10) barrels = -10;
    d.Barrels = static_cast<short>(barrels);
    d.SalvoValue = c.Int();
    // Column 6 has two meanings, chosen by the weapon type: a ship file for type -5, a shell model
    // for the rest.
    const std::string column6(c.Text());
    d.ShellModel = kit::kInvalid;
    if (d.WeaponType == WeaponCarriedShip) {
        // The name has to be in d by now, because the carried ship is given a copy of it.
        AddCarriedShip(table, index, column6, d, reader);
    } else if (kit && SafePath(column6, "shell model")) {
        d.ShellModel = kit->LoadModel(column6);
    }
    d.MuzzleSpeed = c.Number();
    d.Charge = c.Number();
    d.Spread = c.Number();
    // In a type -5 row the field already holds the ship index, and no column is taken for it. The
    // fire sound is therefore column 10 there and column 11 in other rows.
    if (d.WeaponType != WeaponCarriedShip) d.Penetration = static_cast<short>(c.Int());
    // Carried ships and torpedoes get 0, all other types 1.
    d.Aimed = d.WeaponType == WeaponCarriedShip || d.WeaponType == WeaponTorpedo ? 0 : 1;
    const std::string fire(c.Text());
    const std::string second(c.Text());
    d.FireSound = LoadCannonSound(kit, fire);
    d.SecondSound = LoadCannonSound(kit, second);
    d.ModeA = c.Int();
    d.ModeB = static_cast<short>(c.Int());
    d.MuzzleEffect = static_cast<short>(c.Int());
    const char* factor = c.Next();
    // Next is used instead of Number so that a missing column can be told from a written 0:
    // missing gives 0.12, while 0 goes on to the floor below.
    d.ShellFactor = factor ? TableNumber(factor) : kDefaultShellFactor;
    // A factor of 0.02 is raised to 0.05, except for type -2, which keeps what the row says.
    if (d.ShellFactor <= 0.05f && d.WeaponType != WeaponDeflected) d.ShellFactor = 0.05f;
    const char* drag = c.Next();
    d.ShellDrag = drag ? TableNumber(drag) : kDefaultShellDrag;
    if (d.ShellDrag <= 0.01f) d.ShellDrag = 0.1f;
    // The factor is applied to the speed per frame, so a value above 1 would make the shell gain
    // speed in flight; 1.3 becomes 1.
    if (d.ShellDrag >= 1.0f) d.ShellDrag = 1.0f;
    const char* extra = c.Next();
    d.ExtraValue = extra ? util::ParseInt(extra) : 0;
    d.ShotCount = 0.0f;
}

}  // namespace

void ReleaseCannonTable(kit::Kit* kit, CannonTable& table) {
    // Needs the kit that loaded the handles; with null only the lists are emptied.
    if (kit) {
        for (CannonDef& d : table.defs) {
            kit->DeleteModel(d.ShellModel);
            kit->DeleteSound(d.FireSound);
            kit->DeleteSound(d.SecondSound);
        }
    }
    table.defs.clear();
    table.CannonDefCount = 0;
    table.carriedShips.clear();
    table.CarriedShipCount = 0;
}

void ParseCannonList(std::string_view bytes, CannonTable& table, kit::Kit* kit, const CarriedShipReader& reader) {
    ReleaseCannonTable(kit, table);
    const int count = CountTableRows(bytes, IsCannonTag);
    // The array keeps its size for the whole pass, so the row reference held in ReadCannonColumns
    // stays valid while carried ships are appended to their own vector.
    table.defs.assign(static_cast<std::size_t>(count) + 1, CannonDef{});

    int index = 0;
    ForEachTableLine(bytes, [&](std::string& line) {
        if (index >= count || WindowClosing(kit)) return false;
        util::Tokenizer tok;
        const char* first = tok.Next(line.c_str(), ",");
        if (!first) return true;
        const std::string tag(first);
        if (tag == "CannonE") {
            const char* encodedText = tok.Next(nullptr, ",");
            // The decoded text replaces the line and starts directly with the name, so a fresh
            // tokenizer reads it from its first field.
            line = util::Base64Decode(encodedText ? encodedText : "");
            util::SpaceEmptyFields(line);  // empty fields of a decoded row are kept
            util::Tokenizer decoded;
            Columns c(decoded, line.c_str());
            ReadCannonColumns(c, table, index, kit, reader);
        } else if (tag == "Cannon") {
            Columns c(tok);  // consecutive commas count as one separator
            ReadCannonColumns(c, table, index, kit, reader);
        } else {
            return true;
        }
        ++index;
        // Raised only after the row is complete, so while a row is being read, Find does not
        // return it yet.
        table.CannonDefCount = index;
        return true;
    });
    table.CannonDefCount = index;
}

int LoadCannonList(kit::Kit* kit, std::string_view dataFolder, CannonTable& table, const CarriedShipReader& reader) {
    std::string bytes;
    const int rc = ReadTableFile(dataFolder, "CannonList.txt", bytes);
    // On failure the parse, which would first release the old table, is not reached.
    if (rc < 0) return rc;
    ParseCannonList(bytes, table, kit, reader);
    return 0;
}

void LoadCannonList(Game& g) {
    // An empty readCarriedShip is accepted: carried ships are then added on the file's existence
    // alone. A reader has to be installed before this call to have an effect.
    LoadCannonList(&g.kit, g.run.DataFolder, g.tables.cannons, g.tables.readCarriedShip);
}

}  // namespace zv
