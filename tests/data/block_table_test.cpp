// The block table: columns of "Block", "BlockE" and "Tex" rows with their shifts and caps, the
// data-folder fallback, models and sounds through the headless kit, and hostile files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/block_table.h"
#include "data/table_text.h"
#include "table_fixture.h"
#include "util/digest.h"

namespace {

using zv::BlockDef;
using zv::BlockTable;
using zv::ParseBlockList;

// The null kit means no model or sound is loaded, so the tests built on this helper need no media
// files and see kit::kInvalid in those fields. The media tests further down call ParseBlockList
// themselves with a real kit.
BlockTable Parse(const std::string& text) {
    BlockTable t;
    ParseBlockList(text, t, nullptr);
    return t;
}

// Only the columns are encoded; the tag and its comma stay readable, because the parser picks the
// row type by the tag. The caller adds the line end.
std::string Encoded(const std::string& columns) { return "BlockE," + util::Base64Encode(columns); }

// Column order after the tag: name, kind, model path, durability, weight, price, first placed
// value, explosive power, unlock level, second placed value, description, params, animation mode,
// sound path, sound radius, scale. The shorter rows in the tests below stop somewhere along this
// list.
const char* kFullRow =
    "Block,主砲塔,1,Media\\Model\\Hull.mqo,120,35.5,800,0,12.5,3,1,強力な砲塔|二連装,2.5,3,"
    "Media\\Snd\\Engine.wav,600,1.5\r\n";

TEST(BlockList, PlainRowFillsEveryColumn) {
    const BlockTable t = Parse(kFullRow);
    ASSERT_EQ(t.BlockDefCount, 1);
    const BlockDef& d = t.defs[0];
    EXPECT_STREQ(d.Name, "主砲塔");
    EXPECT_EQ(d.Kind, zv::BlockTurret);
    EXPECT_EQ(d.Durability, 120);
    EXPECT_FLOAT_EQ(d.Weight, 35.5f);
    EXPECT_EQ(d.Price, 800);
    EXPECT_EQ(d.PlacedValueA, 0);
    EXPECT_FLOAT_EQ(d.ExplosivePower, 12.5f);
    EXPECT_EQ(d.UnlockLevel, 3);
    EXPECT_EQ(d.PlacedValueB, 1);
    EXPECT_STREQ(d.Description, "強力な砲塔|二連装");
    // Params stays text even when it looks like a number; other rows here put values such as
    // "3:1.5" in the same column.
    EXPECT_STREQ(d.Params, "2.5");
    EXPECT_EQ(d.AnimMode, 3);
    EXPECT_FLOAT_EQ(d.SoundRadius, 600.0f);
    EXPECT_FLOAT_EQ(d.Scale, 1.5f);
    EXPECT_EQ(d.Encoded, 0);
    EXPECT_STREQ(d.ExtraText, "");
    EXPECT_EQ(d.GrantState, 0);
    EXPECT_EQ(d.Unlocked, 0);
    EXPECT_EQ(d.TexValue, 0);
    // Without a kit nothing is loaded.
    EXPECT_EQ(d.Model, kit::kInvalid);
    EXPECT_EQ(d.Sound, kit::kInvalid);
}

TEST(BlockList, RowsKeepFileOrderWithOneSpareEntry) {
    // The three row types share one numbering in file order, and a line with an unknown tag takes
    // no index. "note line" therefore leaves no gap: A, B and C get 0, 1 and 2.
    const BlockTable t = Parse("Block,A,0,m\r\nnote line\r\nTex,B,0\r\n" + Encoded("C,0") + "\r\n");
    ASSERT_EQ(t.BlockDefCount, 3);
    ASSERT_EQ(t.defs.size(), 4u);
    EXPECT_STREQ(t.defs[0].Name, "A");
    EXPECT_STREQ(t.defs[1].Name, "B");
    EXPECT_STREQ(t.defs[2].Name, "C");
    EXPECT_STREQ(t.defs[3].Name, "");
    // Find checks the index against BlockDefCount and not against the size of defs, so index 3
    // gives null although defs[3] exists.
    EXPECT_EQ(t.Find(2), &t.defs[2]);
    EXPECT_EQ(t.Find(3), nullptr);  // the spare entry is no block
    EXPECT_EQ(t.Find(-1), nullptr);
}

TEST(BlockList, OnlyExactTagsCount) {
    // Tags are compared byte for byte: case matters, a prefix or a longer word does not match, and
    // a blank on either side of the tag is enough to lose the row.
    const char* ignored[] = {"block", "BLOCK", "Blocks", "BlockEE", "blockE", "tex", "Texture", "Te", " Block", "Block "};
    for (const char* tag : ignored) {
        const BlockTable t = Parse(std::string(tag) + ",X,1,m,5\r\n");
        EXPECT_EQ(t.BlockDefCount, 0) << tag;
        // A table without any block still holds the spare entry, so defs is not empty after a
        // parse.
        EXPECT_EQ(t.defs.size(), 1u) << tag;
    }
}

TEST(BlockList, EmptySoundPathShiftsPlainRowsButNotEncodedOnes) {
    // The sound path, column 14, is empty. A plain row treats ",," as one separator, so "800" is
    // taken as the sound path, "2" as the radius, and nothing is left for the scale, which falls
    // back to 1.
    const std::string columns = "Engine,2,m.mqo,50,10,100,0,0,0,0,desc,3:1.5,2,,800,2";
    const BlockTable plain = Parse("Block," + columns + "\r\n");
    ASSERT_EQ(plain.BlockDefCount, 1);
    // The radius moved into the sound column, the scale into the radius, and the scale is missing.
    EXPECT_FLOAT_EQ(plain.defs[0].SoundRadius, 2.0f);
    EXPECT_FLOAT_EQ(plain.defs[0].Scale, 1.0f);

    // An encoded row keeps its empty columns, so 800 and 2 stay in place. The added comma only
    // opens an empty column after the scale, where an encoded row has its extra text.
    const BlockTable enc = Parse(Encoded(columns + ",") + "\r\n");
    ASSERT_EQ(enc.BlockDefCount, 1);
    EXPECT_FLOAT_EQ(enc.defs[0].SoundRadius, 800.0f);
    EXPECT_FLOAT_EQ(enc.defs[0].Scale, 2.0f);
    EXPECT_EQ(enc.defs[0].Encoded, 1);
}

TEST(BlockList, EmptyFieldsEarlyInARowMoveEveryLaterColumn) {
    // The model path is empty: durability lands in the model column.
    const BlockTable plain = Parse("Block,Hull,0,,40,7,90,0,0,1,0,d,,0\r\n");
    // Traced through the plain row: "40" becomes the model path, "7" the durability and "90" the
    // weight. The encoded row with the same columns reads 40 and 7 where they were written.
    EXPECT_EQ(plain.defs[0].Durability, 7);
    EXPECT_FLOAT_EQ(plain.defs[0].Weight, 90.0f);
    const BlockTable enc = Parse(Encoded("Hull,0,,40,7,90,0,0,1,0,d,,0") + "\r\n");
    EXPECT_EQ(enc.defs[0].Durability, 40);
    EXPECT_FLOAT_EQ(enc.defs[0].Weight, 7.0f);
    EXPECT_STREQ(enc.defs[0].Params, " ");  // an empty encoded field reads as a blank
}

// A plain row takes the smaller of its level and 9999, with no lower limit, so -4 passes. Encoded
// and "Tex" rows keep what they say, which lets 10000 and above occur only through them.
TEST(BlockList, UnlockLevelCapAppliesToPlainRowsOnly) {
    struct Case {
        const char* tag;
        const char* level;
        int want;
    };
    const Case cases[] = {
        {"Block", "10000", 9999}, {"Block", "9999", 9999},   {"Block", "9998", 9998},
        {"Block", "2000000000", 9999}, {"Block", "-4", -4},  {"BlockE", "10000", 10000},
        {"BlockE", "123456", 123456},  {"Tex", "10000", 10000},
    };
    for (const Case& c : cases) {
        std::string row;
        const std::string level = c.level;
        if (std::string(c.tag) == "Block") row = "Block,N,0,m,1,1,1,0,0," + level + ",0,d,p,0";
        if (std::string(c.tag) == "BlockE") row = Encoded("N,0,m,1,1,1,0,0," + level + ",0,d,p,0");
        // The level sits one column further right than in the other two rows, because a "Tex" row
        // has its index (7 here) between the ignored path column and the durability.
        if (std::string(c.tag) == "Tex") row = "Tex,N,0,x,7,1,1,1,0,0," + level + ",0,d,p";
        const BlockTable t = Parse(row + "\r\n");
        ASSERT_EQ(t.BlockDefCount, 1) << c.tag << " " << c.level;
        EXPECT_EQ(t.defs[0].UnlockLevel, c.want) << c.tag << " " << c.level;
    }
}

TEST(BlockList, TexRowsTakeAnIndexAndHaveNoModelOrScale) {
    // The fourth column is skipped and the fifth is the index; from durability on, the order is
    // that of a "Block" row up to the params.
    const BlockTable t = Parse("Tex,Deck,-2,ignored,17,30,2.5,40,1,3.5,6,-1,床板,p\r\n");
    ASSERT_EQ(t.BlockDefCount, 1);
    const BlockDef& d = t.defs[0];
    EXPECT_STREQ(d.Name, "Deck");
    EXPECT_EQ(d.Kind, -2);
    EXPECT_EQ(d.TexValue, 17);
    EXPECT_EQ(d.Durability, 30);
    EXPECT_FLOAT_EQ(d.Weight, 2.5f);
    EXPECT_EQ(d.Price, 40);
    EXPECT_EQ(d.PlacedValueA, 1);
    EXPECT_FLOAT_EQ(d.ExplosivePower, 3.5f);
    EXPECT_EQ(d.UnlockLevel, 6);
    EXPECT_EQ(d.PlacedValueB, -1);
    EXPECT_STREQ(d.Description, "床板");
    EXPECT_STREQ(d.Params, "p");
    EXPECT_EQ(d.Model, kit::kInvalid);
    EXPECT_EQ(d.Sound, kit::kInvalid);
    // The default scale of 1 belongs to rows that have a scale column; a "Tex" row leaves the
    // field at 0.
    EXPECT_FLOAT_EQ(d.Scale, 0.0f);
    EXPECT_EQ(d.Encoded, 0);

    // ",," shifts a "Tex" row too: the ignored column is empty, so the index comes from durability.
    const BlockTable shifted = Parse("Tex,Deck,-2,,17,30\r\n");
    EXPECT_EQ(shifted.defs[0].TexValue, 30);
}

TEST(BlockList, ScaleDefaultsToOne) {
    struct Case {
        const char* tail;
        float want;
    };
    // A scale that is missing, zero, negative or not a number becomes 1. Positive values are kept,
    // even below 1, as 0.25 shows.
    const Case cases[] = {{"", 1.0f}, {",s.wav,5,0", 1.0f}, {",s.wav,5,-2", 1.0f}, {",s.wav,5,2.5", 2.5f},
                          {",s.wav,5,abc", 1.0f}, {",s.wav,5,0.25", 0.25f}};
    for (const Case& c : cases) {
        // The fixed part ends with the animation mode, so each tail supplies sound path, radius
        // and scale, and the empty tail leaves out all three.
        const BlockTable t = Parse(std::string("Block,N,0,m,1,1,1,0,0,0,0,d,p,0") + c.tail + "\r\n");
        EXPECT_FLOAT_EQ(t.defs[0].Scale, c.want) << c.tail;
    }
}

TEST(BlockList, ExtraTextOnlyFromEncodedRows) {
    // The same 17 columns go through both row types. The last one is dropped from the plain row,
    // and the level of 10000 shows that the encoded row also escapes the cap.
    const std::string columns = "Ram,0,m,1,1,1,0,0,10000,0,d,p,0,s.wav,5,1,北方海域の戦い";
    const BlockTable plain = Parse("Block," + columns + "\r\n");
    EXPECT_STREQ(plain.defs[0].ExtraText, "");
    const BlockTable enc = Parse(Encoded(columns) + "\r\n");
    EXPECT_STREQ(enc.defs[0].ExtraText, "北方海域の戦い");
    EXPECT_EQ(enc.defs[0].UnlockLevel, 10000);
}

TEST(BlockList, EncodedRowWithoutPaddingKeepsItsLastColumnClean) {
    // 18 bytes encode to 24 characters with no '=': the line end must not reach the decoder.
    const std::string columns = "B,0,m,1,1,1,0,0,0,";  // any row; pad to a multiple of 3 below
    // The two parts have 18 and 21 bytes, 39 together, which encode to 52 characters without
    // padding. The loop below adds nothing now; it keeps the length a multiple of 3 if the text is
    // ever edited.
    std::string row = columns + "0,d,p,0,s,5,1,Mission";
    while (row.size() % 3) row += "x";
    const BlockTable t = Parse(Encoded(row) + "\r\n");
    ASSERT_EQ(t.BlockDefCount, 1);
    // The expected text is cut from the row itself after its last comma, so any "x" added by the
    // loop is expected too.
    EXPECT_EQ(std::string(t.defs[0].ExtraText), row.substr(row.rfind(',') + 1));
}

TEST(BlockList, TextsAreCutAtTheirCapacityWithoutSplittingCharacters) {
    std::string name;
    for (int i = 0; i < 20; ++i) name += "ソ";  // 0x83 0x5C each
    std::string description(200, 'd');
    std::string params(100, '7');
    const BlockTable t = Parse("Block," + name + ",0,m,1,1,1,0,0,0,0," + description + "," + params + ",0\r\n");
    // The limits count bytes. The name ends after 30 of them, on a whole character; half a
    // character at the end would garble the text. The one-byte texts run to 127 and 63.
    EXPECT_EQ(std::string(t.defs[0].Name), name.substr(0, 30));
    EXPECT_EQ(std::string(t.defs[0].Description), description.substr(0, 127));
    EXPECT_EQ(std::string(t.defs[0].Params), params.substr(0, 63));
}

// The break is inside the encoded text, so it does not end the row in the file. It survives
// decoding, and the description then stops in front of it: "second" is dropped.
TEST(BlockList, EncodedDescriptionLoosesItsLineBreak) {
    const BlockTable t = Parse(Encoded("N,0,m,1,1,1,0,0,0,0,first\r\nsecond,p,0") + "\r\n");
    EXPECT_STREQ(t.defs[0].Description, "first");
}

TEST(BlockList, NonNumericAndMissingColumnsReadAsZero) {
    const BlockTable t = Parse("Block,N,kind,m,tough,heavy\r\nBlock\r\n");
    // The second row is a bare tag without a comma. It still counts as a block, with an empty name
    // and the default scale.
    ASSERT_EQ(t.BlockDefCount, 2);
    EXPECT_EQ(t.defs[0].Kind, 0);
    EXPECT_EQ(t.defs[0].Durability, 0);
    EXPECT_FLOAT_EQ(t.defs[0].Weight, 0.0f);
    EXPECT_STREQ(t.defs[0].Description, "");
    EXPECT_STREQ(t.defs[1].Name, "");
    EXPECT_FLOAT_EQ(t.defs[1].Scale, 1.0f);
}

TEST(BlockList, NumbersOutsideTheFloatRangeReadAsZero) {
    // "nan", "inf" and values past the float range are no numbers for a block: they read as 0
    // (and the scale then falls back to 1.0) instead of poisoning weights and sizes.
    for (const char* bad : {"nan", "-nan", "inf", "-inf", "infinity", "1e39", "-1e39"}) {
        const std::string b = bad;
        // The bad text goes into the four float columns: weight, explosive power, sound radius and
        // scale. The columns around it hold ordinary values, so each zero comes from the number
        // itself and not from a shifted column.
        const BlockTable t = Parse("Block,N,0,m,1," + b + ",1,0," + b + ",0,0,d,p,0,s.wav," + b + "," + b + "\r\n");
        ASSERT_EQ(t.BlockDefCount, 1) << bad;
        // Exact comparison is enough here, and a NaN that slipped through would fail it, since NaN
        // equals nothing.
        EXPECT_EQ(t.defs[0].Weight, 0.0f) << bad;
        EXPECT_EQ(t.defs[0].ExplosivePower, 0.0f) << bad;
        EXPECT_EQ(t.defs[0].SoundRadius, 0.0f) << bad;
        EXPECT_EQ(t.defs[0].Scale, 1.0f) << bad;
    }
    const BlockTable big = Parse("Block,N,0,m,1,3e38,1\r\n");  // still a float
    EXPECT_FLOAT_EQ(big.defs[0].Weight, 3e38f);
}

TEST(BlockList, HostileBytesNeverCrash) {
    std::string garbage;
    // Because 131 is odd, the formula runs through all 256 byte values before repeating, so the
    // 4096 bytes hold each value 16 times, and the input is the same in every run.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    const std::vector<std::string> inputs = {
        "",
        "\r\n\r\n",
        garbage,
        "Block,",
        "Block,N,0,m,1,1,1,0,0,0,0,d",  // truncated, no line end
        "BlockE,!!!!@@@@",
        "BlockE",
        "BlockE," + util::Base64Encode(std::string(3000, ',')),
        "Block," + std::string(5000, 'x') + ",1",  // longer than a line
        std::string("Block,N\0,1,2", 12),
        "Block,\x83",  // a lead byte at the end
    };
    for (const std::string& in : inputs) {
        const BlockTable t = Parse(in);
        // Whatever the input, the table must keep one entry more than it has blocks, since code
        // may rely on the spare entry being there.
        EXPECT_EQ(t.defs.size(), static_cast<std::size_t>(t.BlockDefCount) + 1);
    }
    EXPECT_EQ(Parse("Block," + std::string(5000, 'x') + ",1").defs[0].Kind, 0);  // the rest was cut
}

TEST(BlockList, RowsPastTheLimitAreIgnored) {
    std::string text;
    // The loop runs to the limit inclusive and so writes one row too many; that last row must be
    // dropped without an error.
    for (int i = 0; i <= zv::kTableRowLimit; ++i) text += "Tex,T\n";
    const BlockTable t = Parse(text);
    EXPECT_EQ(t.BlockDefCount, zv::kTableRowLimit);
}

TEST(BlockList, ModFolderFallsBackToTheStandardTable) {
    zvtest::TempDir dir;
    dir.Write("Data/BlockList.txt", "Block,Standard,0\r\n");
    dir.Write("MyMod/BlockList.txt", "Block,Modded,0\r\n");
    BlockTable t;
    EXPECT_EQ(zv::LoadBlockList(nullptr, "MyMod", t), 0);
    EXPECT_STREQ(t.defs[0].Name, "Modded");
    // A folder without its own table is no error: the load returns 0 and the standard table
    // replaces the modded one already in t.
    EXPECT_EQ(zv::LoadBlockList(nullptr, "OtherMod", t), 0);
    EXPECT_STREQ(t.defs[0].Name, "Standard");
    // A folder name that climbs out with ".." also ends at the standard table.
    EXPECT_EQ(zv::LoadBlockList(nullptr, "..\\Escape", t), 0);
    EXPECT_STREQ(t.defs[0].Name, "Standard");
}

TEST(BlockList, MissingOrOversizedTableLeavesTheTableAsItWas) {
    zvtest::TempDir dir;
    BlockTable t = Parse("Block,Kept,0\r\n");
    // The temporary folder is still empty, so neither the named folder nor the fallback has a
    // table. A failed load must return before it touches t, or the game would lose the blocks it
    // had.
    EXPECT_EQ(zv::LoadBlockList(nullptr, "Data", t), -1);
    EXPECT_EQ(t.BlockDefCount, 1);
    // One byte over the limit is enough for -2, which tells a table that is too large from one
    // that is missing (-1).
    dir.Write("Data/BlockList.txt", std::string(zv::kTableFileBytes + 1, '\n'));
    EXPECT_EQ(zv::LoadBlockList(nullptr, "Data", t), -2);
    EXPECT_STREQ(t.defs[0].Name, "Kept");
}

using BlockMedia = zvtest::TableKitTest;

TEST_F(BlockMedia, ModelsAndSoundsLoadWhenTheirFilesExist) {
    // Each row tests one case: everything present, a missing sound, a missing model, paths that
    // leave the folder, and a "Tex" row naming a model that does exist.
    const std::string text =
        "Block,Hull,0,Media\\Model\\Hull.mqo,1,1,1,0,0,0,0,d,p,1,Media\\Snd\\Engine.wav,300,2\r\n"
        "Block,Ghost,0,Media\\Model\\Ghost.mqo,1,1,1,0,0,0,0,d,p,1,Media\\Snd\\Missing.wav,300\r\n"
        "Block,Lost,0,Media\\Model\\Missing.mqo,1,1,1,0,0,0,0,d,p,1\r\n"
        "Block,Out,0,..\\Hull.mqo,1,1,1,0,0,0,0,d,p,1,..\\Engine.wav,3\r\n"
        "Tex,Tile,0,Media\\Model\\Hull.mqo,1\r\n";
    BlockTable t;
    ParseBlockList(text, t, kit_.get());
    ASSERT_EQ(t.BlockDefCount, 5);
    EXPECT_NE(t.defs[0].Model, kit::kInvalid);
    EXPECT_EQ(t.defs[0].FirstFrameVisible, 1);
    EXPECT_NE(t.defs[0].Sound, kit::kInvalid);
    EXPECT_NE(t.defs[1].Model, kit::kInvalid);
    // Ghost's model loads like Hull's, so the 0 comes from the model and not from a failed load.
    EXPECT_EQ(t.defs[1].FirstFrameVisible, 0);
    EXPECT_EQ(t.defs[1].Sound, kit::kInvalid);
    EXPECT_EQ(t.defs[2].Model, kit::kInvalid);  // still listed
    EXPECT_STREQ(t.defs[2].Name, "Lost");
    EXPECT_EQ(t.defs[3].Model, kit::kInvalid);
    EXPECT_EQ(t.defs[3].Sound, kit::kInvalid);
    // Hull.mqo would load, but a "Tex" row ignores that column.
    EXPECT_EQ(t.defs[4].Model, kit::kInvalid);
}

TEST_F(BlockMedia, ReloadingReleasesTheOldHandles) {
    const std::string text = "Block,Hull,0,Media\\Model\\Hull.mqo,1,1,1,0,0,0,0,d,p,1,Media\\Snd\\Engine.wav\r\n";
    BlockTable t;
    ParseBlockList(text, t, kit_.get());
    const int model = t.defs[0].Model;
    const int sound = t.defs[0].Sound;
    // Parsing into a filled table must release its old handles first. If they leaked, their slots
    // would still be taken and the second load would get different numbers.
    ParseBlockList(text, t, kit_.get());
    // The freed slots are reused by the second load.
    EXPECT_EQ(t.defs[0].Model, model);
    EXPECT_EQ(t.defs[0].Sound, sound);
    zv::ReleaseBlockTable(kit_.get(), t);
    EXPECT_EQ(t.BlockDefCount, 0);
    // The old handle has no frames any more, which shows that the kit itself dropped the model and
    // not only the table its number.
    EXPECT_EQ(kit_->FrameCount(model), 0);
}

}  // namespace
