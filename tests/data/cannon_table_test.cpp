// The cannon table: columns and their limits and defaults, encoded rows, carried ships of type -5,
// lookup by exact name, the data-folder fallback and hostile files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/cannon_table.h"
#include "table_fixture.h"
#include "util/digest.h"

namespace {

using zv::CannonDef;
using zv::CannonTable;
using zv::ParseCannonList;

// The kit is null, so shell models and sounds stay kit::kInvalid. The reader decides whether a
// carried ship is accepted; with the empty default the parser goes by the ship file on disk.
CannonTable Parse(const std::string& text, const zv::CarriedShipReader& reader = {}) {
    CannonTable t;
    ParseCannonList(text, t, nullptr, reader);
    return t;
}

// Columns 1 to 15 of an ordinary gun with the given name, type and barrels.
std::string Gun(const std::string& name, int type, int barrels) {
    // The order is name, type, reload frames, barrels, salvo value, shell model, muzzle speed,
    // charge, spread, penetration, fire sound, second sound, the two modes and the muzzle effect.
    // Shell factor, shell drag and the extra value are left off so that tests can append them or
    // do without. The row's tag and line end are also the caller's.
    return name + "," + std::to_string(type) + ",120," + std::to_string(barrels) +
           ",6,Media\\Model\\Shell.mqo,9.5,20.5,0.75,110,Media\\Snd\\Fire.wav,Media\\Snd\\Echo.wav,1,1,2";
}

TEST(CannonList, PlainRowFillsEveryColumn) {
    const CannonTable t = Parse("Cannon," + Gun("35.6cm砲", 0, 3) + ",0.2,0.95,1\r\n");
    ASSERT_EQ(t.CannonDefCount, 1);
    // As in the block table, defs has one entry more than there are cannons.
    ASSERT_EQ(t.defs.size(), 2u);
    const CannonDef& d = t.defs[0];
    EXPECT_STREQ(d.Name, "35.6cm砲");
    EXPECT_EQ(d.WeaponType, 0);
    EXPECT_EQ(d.ReloadFrames, 120);
    EXPECT_EQ(d.Barrels, 3);
    EXPECT_EQ(d.SalvoValue, 6);
    EXPECT_FLOAT_EQ(d.MuzzleSpeed, 9.5f);
    EXPECT_FLOAT_EQ(d.Charge, 20.5f);
    EXPECT_FLOAT_EQ(d.Spread, 0.75f);
    EXPECT_EQ(d.Penetration, 110);
    EXPECT_EQ(d.ModeA, 1);
    EXPECT_EQ(d.ModeB, 1);
    EXPECT_EQ(d.MuzzleEffect, 2);
    EXPECT_FLOAT_EQ(d.ShellFactor, 0.2f);
    EXPECT_FLOAT_EQ(d.ShellDrag, 0.95f);
    EXPECT_EQ(d.ExtraValue, 1);
    // Aimed has no column of its own; it follows from the weapon type, here 0. ShotCount is not
    // read from the row either and starts at 0.
    EXPECT_EQ(d.Aimed, 1);
    EXPECT_FLOAT_EQ(d.ShotCount, 0.0f);
    EXPECT_EQ(d.ShellModel, kit::kInvalid);
    EXPECT_EQ(d.FireSound, kit::kInvalid);
}

TEST(CannonList, BarrelsAreLimitedToTen) {
    // The limit works on both sides: 12 becomes 10 and -12 becomes -10, while the sign and
    // everything between, including 0, are kept.
    const int cases[][2] = {{12, 10}, {10, 10}, {9, 9}, {0, 0}, {-9, -9}, {-10, -10}, {-12, -10}, {70000, 10}};
    for (const auto& c : cases) {
        const CannonTable t = Parse("Cannon," + Gun("G", 0, c[0]) + "\r\n");
        EXPECT_EQ(t.defs[0].Barrels, c[1]) << c[0];
    }
}

// Each missing column takes its own default, so a row that gives only the factor still gets a drag
// of 0.992. Missing is not the same as blank: a blank factor reads as 0 and is then raised to
// 0.05, not set to 0.12.
TEST(CannonList, MissingLastColumnsTakeTheirDefaults) {
    const CannonTable t = Parse("Cannon," + Gun("G", 0, 1) + "\r\n");
    EXPECT_FLOAT_EQ(t.defs[0].ShellFactor, 0.12f);
    EXPECT_FLOAT_EQ(t.defs[0].ShellDrag, 0.992f);
    EXPECT_EQ(t.defs[0].ExtraValue, 0);
    const CannonTable one = Parse("Cannon," + Gun("G", 0, 1) + ",0.3\r\n");
    EXPECT_FLOAT_EQ(one.defs[0].ShellFactor, 0.3f);
    EXPECT_FLOAT_EQ(one.defs[0].ShellDrag, 0.992f);
}

TEST(CannonList, ShellFactorAndDragLimits) {
    struct Case {
        int type;
        const char* factor;
        const char* drag;
        float wantFactor;
        float wantDrag;
    };
    // Two types are exempt from one lower limit each. The factor is raised to at least 0.05 except
    // for type -2, which keeps 0.01 and even -1. The drag is held between 0.1 and 1, but type -3
    // may go below 0.1 and keeps 0.02. Text that is no number reads as 0 and then meets the same
    // limits.
    const Case cases[] = {
        {0, "0.01", "1.5", 0.05f, 1.0f},    {0, "0.05", "1", 0.05f, 1.0f},   {0, "0.06", "0.005", 0.06f, 0.1f},
        {-2, "0.01", "0.01", 0.01f, 0.1f},  {-2, "-1", "0.5", -1.0f, 0.5f},  {-3, "0", "0.02", 0.05f, 0.02f},
        {0, "x", "y", 0.05f, 0.1f},
    };
    for (const Case& c : cases) {
        const CannonTable t = Parse("Cannon," + Gun("G", c.type, 1) + "," + c.factor + "," + c.drag + ",0\r\n");
        EXPECT_FLOAT_EQ(t.defs[0].ShellFactor, c.wantFactor) << c.type << " " << c.factor;
        EXPECT_FLOAT_EQ(t.defs[0].ShellDrag, c.wantDrag) << c.drag;
    }
}

TEST(CannonList, NumbersOutsideTheFloatRangeReadAsZeroBeforeTheLimits) {
    struct Case {
        int type;
        const char* bad;
        float wantFactor;
    };
    // Type -2 has no lower limit on the factor, so it shows the 0 as it was read; type 0 shows the
    // same 0 raised to 0.05.
    const Case cases[] = {{0, "nan", 0.05f}, {0, "inf", 0.05f}, {0, "1e39", 0.05f},
                          {-2, "nan", 0.0f}, {-2, "-inf", 0.0f}, {-2, "-1e39", 0.0f}};
    for (const Case& c : cases) {
        const std::string b = c.bad;
        // The bad text is also the cannon's name, which does no harm because a name is plain text.
        // The numbers under test are muzzle speed, charge, spread, factor and drag.
        const std::string row = c.bad + std::string(",") + std::to_string(c.type) + ",60,1,0,m.mqo," + b + "," + b +
                                "," + b + ",10,f.wav,s.wav,0,0,0," + b + "," + b + ",0";
        const CannonTable t = Parse("Cannon," + row + "\r\n");
        ASSERT_EQ(t.CannonDefCount, 1) << c.bad;
        const CannonDef& d = t.defs[0];
        EXPECT_EQ(d.MuzzleSpeed, 0.0f) << c.bad;
        EXPECT_EQ(d.Charge, 0.0f) << c.bad;
        EXPECT_EQ(d.Spread, 0.0f) << c.bad;
        EXPECT_EQ(d.ShellFactor, c.wantFactor) << c.type << " " << c.bad;
        EXPECT_EQ(d.ShellDrag, 0.1f) << c.bad;  // read as 0, then raised
    }
}

TEST(CannonList, AimedExceptCarriersAndTorpedoes) {
    // Of these types only -3 is not aimed. Type -5 is not aimed either, but it needs a ship path
    // in its row and is checked with the carried ships below.
    const int cases[][2] = {{0, 1}, {-2, 1}, {-3, 0}, {-4, 1}, {-6, 1}, {7, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Parse("Cannon," + Gun("G", c[0], 1) + "\r\n").defs[0].Aimed, c[1]) << c[0];
    }
}

TEST(CannonList, EncodedRowsKeepEmptyFields) {
    // Four columns are empty: the shell model, both sounds and the shell factor. Two of them lie
    // side by side, so the plain row closes up over a run of three commas as well.
    const std::string columns = "G,0,60,2,3,,8,1,0.5,40,,,1,0,1,,0.5,2";
    const CannonTable plain = Parse("Cannon," + columns + "\r\n");
    const CannonTable enc = Parse("CannonE," + util::Base64Encode(columns) + "\r\n");
    ASSERT_EQ(enc.CannonDefCount, 1);
    // Encoded: the empty model path is kept, so the columns stay in place.
    EXPECT_FLOAT_EQ(enc.defs[0].MuzzleSpeed, 8.0f);
    EXPECT_EQ(enc.defs[0].Penetration, 40);
    EXPECT_EQ(enc.defs[0].ModeA, 1);
    EXPECT_FLOAT_EQ(enc.defs[0].ShellFactor, 0.05f);  // the blank column reads 0, then the limit
    EXPECT_FLOAT_EQ(enc.defs[0].ShellDrag, 0.5f);
    EXPECT_EQ(enc.defs[0].ExtraValue, 2);
    // Plain: consecutive commas are one separator, so everything after the gap moves up.
    EXPECT_FLOAT_EQ(plain.defs[0].MuzzleSpeed, 1.0f);
    // In the closed-up row "0.5", written as the drag, lands in the first mode column, which holds
    // whole numbers and so reads 0.
    EXPECT_EQ(plain.defs[0].ModeA, 0);
}

TEST(CannonList, OnlyExactTagsCount) {
    // "CannonE" is a valid tag, but one letter more or less, another case or a leading blank makes
    // the line an unknown one that is skipped.
    for (const char* tag : {"cannon", "Cannons", "CannonEE", "CANNON", " Cannon"}) {
        const CannonTable t = Parse(std::string(tag) + "," + Gun("G", 0, 1) + "\r\n");
        EXPECT_EQ(t.CannonDefCount, 0) << tag;
    }
}

TEST(CannonList, FindCannonNeedsTheExactName) {
    // The first and third cannon share a name and differ only in their barrels, and the second
    // name begins with the first. This tells an exact match from a prefix match and shows which of
    // two equals is found.
    const CannonTable t = Parse("Cannon," + Gun("12.7cm", 0, 2) + "\r\nCannon," + Gun("12.7cm連装", 0, 2) +
                                "\r\nCannon," + Gun("12.7cm", 0, 4) + "\r\n");
    EXPECT_EQ(zv::FindCannon(t, "12.7cm"), 0);  // the first of two equal names
    EXPECT_EQ(zv::FindCannon(t, "12.7cm連装"), 1);
    EXPECT_EQ(zv::FindCannon(t, "12.7cm連装砲"), -1);
    EXPECT_EQ(zv::FindCannon(t, "12.7"), -1);
    // An empty name matches nothing, and a table that was never parsed can be searched as well;
    // both give -1.
    EXPECT_EQ(zv::FindCannon(t, ""), -1);
    EXPECT_EQ(zv::FindCannon(CannonTable{}, "12.7cm"), -1);
    // Three cannons take indexes 0 to 2; index 3 is the spare entry and counts as none.
    EXPECT_EQ(t.Find(3), nullptr);
}

class CarriedShips : public ::testing::Test {
protected:
    // The tests without a reader need a ship file that is really there; these few bytes are enough
    // for it to be accepted.
    void SetUp() override { dir_.Write("Data/Ship/Plane.dat", "zvShip"); }
    zvtest::TempDir dir_;
};

// Type -5: column 6 is a ship file, column 10 is absent.
std::string Carrier(const std::string& name, const std::string& ship) {
    // With no penetration column, the launch sound follows the spread directly. The second sound
    // is left empty on purpose, so a plain row built from this closes up by one column there.
    return name + ",-5,300,1,0," + ship + ",4,0,0.5,Media\\Snd\\Launch.wav,,1,0,0,0.2,0.9,1";
}

TEST_F(CarriedShips, ShipPathRowsSkipThePenetrationColumn) {
    const CannonTable t = Parse("Cannon," + Carrier("艦載機", "Data\\Ship\\Plane.dat") + "\r\n");
    ASSERT_EQ(t.CannonDefCount, 1);
    const CannonDef& d = t.defs[0];
    EXPECT_EQ(d.ShellModel, kit::kInvalid);
    EXPECT_EQ(d.Penetration, 0);  // index of the carried ship
    EXPECT_FLOAT_EQ(d.MuzzleSpeed, 4.0f);
    EXPECT_FLOAT_EQ(d.Spread, 0.5f);
    // The empty second sound closed up in a plain row: every later column moved one to the left.
    EXPECT_EQ(d.ModeA, 0);
    // From the gap on, "1" is taken as the second sound, the zeros as the two modes, "0.2" as the
    // muzzle effect, "0.9" as the factor and "1" as the drag. Nothing is left for the extra value,
    // so it takes its default of 0.
    EXPECT_FLOAT_EQ(d.ShellFactor, 0.9f);
    EXPECT_FLOAT_EQ(d.ShellDrag, 1.0f);
    EXPECT_EQ(d.ExtraValue, 0);
    EXPECT_EQ(d.Aimed, 0);
    ASSERT_EQ(t.CarriedShipCount, 1);
    EXPECT_STREQ(t.carriedShips[0].Name, "艦載機");
    EXPECT_EQ(t.carriedShips[0].Path, "Data\\Ship\\Plane.dat");
    // The link runs both ways: the cannon's Penetration gives the place in carriedShips, and
    // CannonIndex leads back to the cannon.
    EXPECT_EQ(t.carriedShips[0].CannonIndex, 0);
}

TEST_F(CarriedShips, EncodedCarrierGoesOnAfterTheShipPath) {
    // Nothing is empty here and the row is encoded, so each value stays in its column: after the
    // spread of 0.5 come the two sounds, then modes 1 and 1 and muzzle effect 2.
    const std::string columns = "Boat,-5,300,1,0,Data\\Ship\\Plane.dat,4,7,0.5,f.wav,s.wav,1,1,2,0.3,0.9,1";
    const CannonTable t = Parse("CannonE," + util::Base64Encode(columns) + "\r\n");
    ASSERT_EQ(t.CarriedShipCount, 1);
    EXPECT_EQ(t.defs[0].Penetration, 0);
    EXPECT_FLOAT_EQ(t.defs[0].Charge, 7.0f);
    EXPECT_EQ(t.defs[0].ModeA, 1);
    EXPECT_EQ(t.defs[0].MuzzleEffect, 2);
    EXPECT_FLOAT_EQ(t.defs[0].ShellFactor, 0.3f);
}

TEST_F(CarriedShips, UnreadableShipsAreNotAddedAndCountOnlyTheGoodOnes) {
    const std::string text = "Cannon," + Carrier("A", "Data\\Ship\\Missing.dat") + "\r\n" +
                             "Cannon," + Carrier("B", "Data\\Ship\\Plane.dat") + "\r\n" +
                             "Cannon," + Carrier("C", "..\\Plane.dat") + "\r\n" +
                             "Cannon," + Carrier("D", "Data\\Ship\\Plane.dat") + "\r\n";
    const CannonTable t = Parse(text);
    ASSERT_EQ(t.CannonDefCount, 4);
    // A cannon whose ship is refused stays in the table, so later cannons keep their indexes; -1
    // marks that it carries nothing. Code that uses Penetration as an index must check for it
    // first.
    EXPECT_EQ(t.defs[0].Penetration, -1);
    EXPECT_EQ(t.defs[1].Penetration, 0);
    EXPECT_EQ(t.defs[2].Penetration, -1);
    // Carried ships are numbered on their own: D is cannon 3 but carried ship 1, because A and C
    // were refused.
    EXPECT_EQ(t.defs[3].Penetration, 1);
    ASSERT_EQ(t.CarriedShipCount, 2);
    EXPECT_STREQ(t.carriedShips[1].Name, "D");
}

TEST_F(CarriedShips, TheReaderHookDecides) {
    std::vector<std::string> asked;
    // The reader gets an entry whose name is already filled in, and its answer alone decides.
    // "Bad" is refused although its file exists, and "Good" is accepted although its file does
    // not.
    const auto reader = [&](const zv::CarriedShipEntry& e) {
        asked.push_back(e.Name);
        return std::string(e.Name) != "Bad";
    };
    const CannonTable t = Parse("Cannon," + Carrier("Bad", "Data\\Ship\\Plane.dat") + "\r\nCannon," +
                                    Carrier("Good", "Data\\Ship\\Nowhere.dat") + "\r\n",
                                reader);
    // The reader is asked once for each row, in file order.
    EXPECT_EQ(asked, (std::vector<std::string>{"Bad", "Good"}));
    EXPECT_EQ(t.defs[0].Penetration, -1);
    EXPECT_EQ(t.defs[1].Penetration, 0);
    ASSERT_EQ(t.CarriedShipCount, 1);
    EXPECT_EQ(t.carriedShips[0].Path, "Data\\Ship\\Nowhere.dat");
}

TEST(CannonList, CarriedShipIndexesStayWithinTheirField) {
    std::string text;
    // The row stops right after the ship path, the last column needed here. There are 32768 rows,
    // one more than the carried ships that can be numbered.
    for (int i = 0; i < 32768; ++i) text += "Cannon,C,-5,1,1,1,S.dat\n";
    // Accepting every ship in the reader keeps the test off the disk, so that only the index limit
    // can refuse one.
    const CannonTable t = Parse(text, [](const zv::CarriedShipEntry&) { return true; });
    ASSERT_EQ(t.CannonDefCount, 32768);
    // Indexes run from 0 to 32766, which makes 32767 ships. The last cannon is still listed, but
    // without a ship.
    EXPECT_EQ(t.defs[32766].Penetration, 32766);
    EXPECT_EQ(t.defs[32767].Penetration, -1);  // no index left for it
    EXPECT_EQ(t.CarriedShipCount, 32767);
}

TEST(CannonList, HostileBytesNeverCrash) {
    std::string garbage;
    // The odd factor 37 takes the bytes through all 256 values, in a different order from the
    // block table's garbage and the same in every run.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    const std::vector<std::string> inputs = {
        "", garbage, "Cannon", "Cannon,", "Cannon,G,-5", "Cannon,G,-5,1,1,1", "CannonE,%%%%",
        "CannonE," + util::Base64Encode(std::string(2000, ',')), "Cannon," + std::string(3000, '9'),
        std::string("Cannon,G\0,0,1", 13),
    };
    for (const std::string& in : inputs) {
        const CannonTable t = Parse(in);
        EXPECT_EQ(t.defs.size(), static_cast<std::size_t>(t.CannonDefCount) + 1);
        // Two of the inputs are of type -5 but end before the ship path in column 6, and a carrier
        // without a path must not add a ship.
        EXPECT_EQ(t.CarriedShipCount, 0);
    }
}

TEST(CannonList, MissingTableLeavesTheTableAsItWasAndModsFallBack) {
    zvtest::TempDir dir;
    CannonTable t = Parse("Cannon," + Gun("Kept", 0, 1) + "\r\n");
    // Neither "Mod" nor "Data" has a table yet, so the load fails and the cannon parsed before
    // must survive. Once the standard table is written, the same call falls back to it and
    // replaces the contents.
    EXPECT_EQ(zv::LoadCannonList(nullptr, "Mod", t), -1);
    EXPECT_STREQ(t.defs[0].Name, "Kept");
    dir.Write("Data/CannonList.txt", "Cannon," + Gun("Standard", 0, 1) + "\r\n");
    EXPECT_EQ(zv::LoadCannonList(nullptr, "Mod", t), 0);
    EXPECT_STREQ(t.defs[0].Name, "Standard");
}

using CannonMedia = zvtest::TableKitTest;

TEST_F(CannonMedia, ShellModelsAndSoundsLoadThroughTheKit) {
    dir_.Write("Media/Snd/Fire.wav", zvtest::Wav());
    // The first row has its model and first sound but lacks the second; the other row is the
    // reverse, with a missing model, a first sound outside the folder and a good second one. One
    // failed load must not stop the others in its row.
    const std::string text = "Cannon,G,0,60,1,0,Media\\Model\\Hull.mqo,5,1,1,10,Media\\Snd\\Fire.wav,"
                             "Media\\Snd\\Missing.wav,0,0,0\r\n"
                             "Cannon,H,0,60,1,0,Media\\Model\\None.mqo,5,1,1,10,..\\Fire.wav,Media\\Snd\\Fire.wav\r\n";
    CannonTable t;
    ParseCannonList(text, t, kit_.get());
    ASSERT_EQ(t.CannonDefCount, 2);
    EXPECT_NE(t.defs[0].ShellModel, kit::kInvalid);
    EXPECT_NE(t.defs[0].FireSound, kit::kInvalid);
    EXPECT_EQ(t.defs[0].SecondSound, kit::kInvalid);
    EXPECT_EQ(t.defs[1].ShellModel, kit::kInvalid);
    EXPECT_EQ(t.defs[1].FireSound, kit::kInvalid);
    // The line end of a row that stops at the second sound is not part of its path.
    EXPECT_NE(t.defs[1].SecondSound, kit::kInvalid);
    // The table must be released with the kit that loaded it, since its handles mean something
    // only there.
    zv::ReleaseCannonTable(kit_.get(), t);
    EXPECT_EQ(t.CannonDefCount, 0);
}

}  // namespace
