// Reading the block table: rows, encoded rows and texture rows, with each row's model and sound.
#include "data/block_table.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "data/table_text.h"
#include "util/cp932.h"
#include "util/digest.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

// Turns the text of a block list into an array of BlockDef rows and finds rows by index.
// ParseBlockList empties the table, counts the tagged lines to size the array, then walks the
// lines again and fills one entry per tagged line. The column readers take fields strictly in
// order from one Columns cursor, so the order of their statements is the file format. Models and
// sounds are loaded row by row and belong to the table until ReleaseBlockTable. Find tests both
// the row count and the array size, which keeps the spare last entry out of reach.
const BlockDef* BlockTable::Find(int index) const {
    return index >= 0 && index < BlockDefCount && index < static_cast<int>(defs.size()) ? &defs[index] : nullptr;
}

// Casting const away is sound here because this overload is called on a table that is itself not
// const.
BlockDef* BlockTable::Find(int index) {
    return const_cast<BlockDef*>(static_cast<const BlockTable&>(*this).Find(index));
}

namespace {

// Has to accept the same tags as the branches in ParseBlockList, since the count made with it
// sizes the array and ends the pass.
bool IsBlockTag(std::string_view tag) { return tag == "Block" || tag == "BlockE" || tag == "Tex"; }

bool UsablePath(std::string_view path, const char* what) {
    // An empty path means the row has no file and is refused silently; only an unsafe one is
    // reported.
    if (path.empty() || util::IsSafeGamePath(path)) return !path.empty();
    std::fprintf(stderr, "block list: %s path outside the game folder ignored\n", what);
    return false;
}

// Model with the block outline, first-frame visibility and uniform scale.
void LoadBlockModel(kit::Kit* kit, const std::string& path, BlockDef& d) {
    // Needs d.Scale to be set already. When the load is skipped or fails, FirstFrameVisible keeps
    // its 0.
    if (!kit || !UsablePath(path, "model")) return;
    d.Model = kit->LoadModel(path);
    if (d.Model == kit::kInvalid) return;
    kit->SetModelOutline(d.Model, 0.01f, 0.2f);
    d.FirstFrameVisible = kit->FrameCount(d.Model) > 0 && kit->FrameVisible(d.Model, 0) ? 1 : 0;
    kit->SetModelScale(d.Model, kit::Vec3{d.Scale, d.Scale, d.Scale});
}

void LoadBlockSound(kit::Kit* kit, const std::string& path, BlockDef& d) {
    if (!kit || !UsablePath(path, "sound") || !util::FileExists(path)) return;
    d.Sound = kit->LoadSound(path, true);
}

// Columns 1 to 16 (17 for encoded rows).
void ReadBlockColumns(Columns& c, BlockDef& d, bool encoded, kit::Kit* kit) {
    util::CopyText(d.Name, c.Text());
    d.Kind = c.Int();
    // Held back until the end of the row, because the model needs the scale from column 16.
    const std::string modelPath(c.Text());
    d.Durability = c.Int();
    d.Weight = c.Number();
    d.Price = c.Int();
    d.PlacedValueA = c.Int();
    d.ExplosivePower = c.Number();
    d.UnlockLevel = c.Int();
    // A plain row with level 12000 ends up at 9999; an encoded one keeps 12000.
    if (!encoded && d.UnlockLevel >= kPlainBlockLevelCap) d.UnlockLevel = kPlainBlockLevelCap;
    d.PlacedValueB = c.Int();
    std::string description(c.Text());
    util::CutLineEnd(description);
    util::CopyText(d.Description, description);
    util::CopyText(d.Params, c.Text());
    d.AnimMode = c.Int();
    const std::string soundPath(c.Text());
    d.SoundRadius = c.Number();
    const char* scale = c.Next();
    d.Scale = TableNumber(scale);
    // A missing column reads as 0, so missing, zero and negative scales all become 1.0.
    if (!(d.Scale > 0.0f)) d.Scale = 1.0f;
    if (encoded) util::CopyText(d.ExtraText, c.Text());
    d.Encoded = encoded ? 1 : 0;
    LoadBlockModel(kit, modelPath, d);
    LoadBlockSound(kit, soundPath, d);
}

void ReadTexColumns(Columns& c, BlockDef& d) {
    util::CopyText(d.Name, c.Text());
    d.Kind = c.Int();
    // The column must still be consumed, or every later field would be read one place too early.
    c.Next();  // not used
    d.TexValue = c.Int();
    d.Durability = c.Int();
    d.Weight = c.Number();
    d.Price = c.Int();
    d.PlacedValueA = c.Int();
    d.ExplosivePower = c.Number();
    d.UnlockLevel = c.Int();
    d.PlacedValueB = c.Int();
    std::string description(c.Text());
    util::CutLineEnd(description);
    util::CopyText(d.Description, description);
    util::CopyText(d.Params, c.Text());
    d.Model = kit::kInvalid;
    // The scale stays 0 here, without the fallback to 1.0 that the other rows get.
    d.Scale = 0.0f;
}

}  // namespace

float NextAnimTime(int animMode, float time, int throttle, int reloadElapsed, float totalTime) {
    switch (animMode) {
        case 1: time += 1.0f; break;
        // The step is 1 at throttle 400, 0.5 at 200 and 0 at 0, so the animation stands still with
        // the engines stopped.
        case 2: time += 1.0f - std::fabs((400 - throttle) * 0.0025f); break;
        case 3: time = static_cast<float>(reloadElapsed); break;
        default: break;
    }
    // The overshoot is dropped, not carried over: 9.5 plus 1 with a total of 10 gives 0. A total
    // of 0 holds the time at 0.
    if (time >= totalTime) time = 0.0f;
    return time;
}

void ReleaseBlockTable(kit::Kit* kit, BlockTable& table) {
    // Pass the kit that loaded the handles; with null the rows are dropped and no handle is given
    // back.
    if (kit) {
        for (BlockDef& d : table.defs) {
            kit->DeleteModel(d.Model);
            kit->DeleteSound(d.Sound);
        }
    }
    table.defs.clear();
    table.BlockDefCount = 0;
}

void ParseBlockList(std::string_view bytes, BlockTable& table, kit::Kit* kit) {
    ReleaseBlockTable(kit, table);
    const int count = CountTableRows(bytes, IsBlockTag);
    // All entries are created up front, so the references taken below stay valid. This also resets
    // Unlocked and GrantState, so saved values have to be applied after the load.
    table.defs.assign(static_cast<std::size_t>(count) + 1, BlockDef{});

    int index = 0;
    ForEachTableLine(bytes, [&](std::string& line) {
        // Asked for each line, tagged or not, which keeps window messages moving while models
        // load.
        if (index >= count || WindowClosing(kit)) return false;
        util::Tokenizer tok;
        const char* first = tok.Next(line.c_str(), ",");
        if (!first) return true;
        const std::string tag(first);
        BlockDef& d = table.defs[index];
        if (tag == "Tex") {
            // The rewrite reaches the line buffer only: the tokenizer keeps its own copy, so
            // consecutive commas still count as one separator here.
            util::SpaceEmptyFields(line);
            Columns c(tok);
            ReadTexColumns(c, d);
        } else if (tag == "BlockE") {
            const char* encodedText = tok.Next(nullptr, ",");
            // The second field holds the whole row in Base64. The decoded text has no tag of its
            // own: its first column is the name. Overwriting the line is fine because encodedText
            // points into the tokenizer's copy.
            line = util::Base64Decode(encodedText ? encodedText : "");
            util::SpaceEmptyFields(line);  // empty fields of a decoded row are kept
            util::Tokenizer decoded;
            Columns c(decoded, line.c_str());
            ReadBlockColumns(c, d, true, kit);
        } else if (tag == "Block") {
            util::SpaceEmptyFields(line);  // as for "Tex": the tokenizer's copy is unchanged
            Columns c(tok);
            ReadBlockColumns(c, d, false, kit);
        } else {
            return true;
        }
        // Only tagged lines take an index, so a remark between two rows does not shift the second
        // one.
        ++index;
        return true;
    });
    // If the pass stopped early this is less than the array size, and Find goes by this count.
    table.BlockDefCount = index;
}

int LoadBlockList(kit::Kit* kit, std::string_view dataFolder, BlockTable& table) {
    std::string bytes;
    const int rc = ReadTableFile(dataFolder, "BlockList.txt", bytes);
    // Returning before the parse matters, since the parse starts by releasing the old table.
    if (rc < 0) return rc;
    ParseBlockList(bytes, table, kit);
    return 0;
}

void LoadBlockList(Game& g) { LoadBlockList(&g.kit, g.run.DataFolder, g.tables.blocks); }

}  // namespace zv
