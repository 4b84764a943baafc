// The sea file's ships in battle mode: placement, the pivot turn, the shares of the -1 ships, the
// opening counts, the limits of 41 ships and six seats, scrambled files and missing ship files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "campaign/sea_fixture.h"

namespace {

using zvtest::SeaGame;
using zvtest::ShipBlock;

// Flattens the blocks in order into the one line list that Battle takes. The order is what
// matters: each ship block takes the next free slot, so a block's position in the list is its slot
// number in the checks below.
std::vector<std::string> Join(std::vector<std::vector<std::string>> blocks) {
    std::vector<std::string> out;
    for (auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// The ship under test is the second block, so a loader that wrote into slot 0 regardless would
// fail. Position, previous position and spawn position must all start equal, and so must the three
// rotations.
TEST(SeaShips, PlacementIsWrittenIntoTheSlotAndItsInitialCopy) {
    SeaGame s;
    s.Battle(Join({ShipBlock("Data\\Ship\\Small.dat", 0),
                   ShipBlock("Data\\Ship\\Big.dat", 3,
                             {"@DCostShip16,30", "@DCost2Ship16,45.5", "@DCost3Ship16,2.5", "@PosShip16,100,-5,2000",
                              "@RotShip16,10,0,-20", "@SetAI,120,3,900.5"})}));
    ASSERT_EQ(s.g().mission.ShipCount, 2);
    const zv::BattleShip& b = s.ship(1);
    EXPECT_STREQ(b.name, "Big");
    EXPECT_EQ(b.liveBlocks, 5);
    EXPECT_EQ(b.initialBlocks, 5);
    EXPECT_GT(b.weight, 0.0f);
    EXPECT_EQ(b.side, 3);
    EXPECT_DOUBLE_EQ(b.sinkShare, 30.0);
    EXPECT_DOUBLE_EQ(b.disableShare, 45.5);
    EXPECT_DOUBLE_EQ(b.captureRate, 2.5);
    const float expectPos[3] = {100.0f, -5.0f, 2000.0f};
    // The file gives angles in degrees and the slot holds radians, so 10 becomes about 0.1745 and
    // -20 about -0.3491.
    const float expectRot[3] = {10.0f * 3.1415927f / 180.0f, 0.0f, -20.0f * 3.1415927f / 180.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(b.position[k], expectPos[k]);
        EXPECT_FLOAT_EQ(b.previousPosition[k], expectPos[k]);
        EXPECT_FLOAT_EQ(b.spawnPosition[k], expectPos[k]);
        EXPECT_FLOAT_EQ(b.rotation[k], expectRot[k]);
        EXPECT_FLOAT_EQ(b.previousRotation[k], expectRot[k]);
        EXPECT_FLOAT_EQ(b.spawnRotation[k], expectRot[k]);
    }
    const zv::ShipAi& ai = s.g().mission.ai[1];
    EXPECT_EQ(ai.slot, 1);
    EXPECT_EQ(ai.startDelay, 120);
    EXPECT_EQ(ai.behaviour, 3);
    EXPECT_FLOAT_EQ(ai.behaviourParam, 900.5f);
    // The first block has no @SetAI, so its entry keeps the defaults: slot -1 for no control and a
    // start delay of 360.
    EXPECT_EQ(s.g().mission.ai[0].slot, -1);
    EXPECT_EQ(s.g().mission.ai[0].startDelay, 360);

    // The initial copy has to be taken after both the ship file and the placement are in the slot.
    // Checking a cell as well as the side and position shows that the whole ship is copied.
    const zv::BattleShip& copy = s.g().mission.initial[1];
    EXPECT_EQ(copy.side, 3);
    EXPECT_EQ(copy.liveBlocks, 5);
    EXPECT_FLOAT_EQ(copy.position[2], 2000.0f);
    EXPECT_EQ(copy.cells[1][0][1].present, 1);
}

// The second block is empty between its begin and end lines, so everything it has comes from what
// the first block left behind. Side, share and position carry over, while the ship path and the
// name are used up by one ship.
TEST(SeaShips, PlacementValuesCarryOverToTheNextBlock) {
    SeaGame s;
    s.Battle({"@BiginShip16", "@LoadShip16,Data\\Ship\\Small.dat", "@IFFShip16,2", "@DCostShip16,12",
              "@PosShip16,1,2,3", "@SetNameShip16,Alpha", "@EndShip16", "@BiginShip16", "@EndShip16"});
    ASSERT_EQ(s.g().mission.ShipCount, 2);
    const zv::BattleShip& second = s.ship(1);
    EXPECT_EQ(second.side, 2);
    EXPECT_DOUBLE_EQ(second.sinkShare, 12.0);
    EXPECT_FLOAT_EQ(second.position[2], 3.0f);
    EXPECT_EQ(second.liveBlocks, 0);  // the load path was cleared: an empty ship
    EXPECT_STREQ(second.name, "");    // and the name mark
    EXPECT_STREQ(s.ship(0).name, "Alpha");
    // The plate handle is -1 when there is none, so a name given by @SetNameShip16 must also have
    // produced a plate.
    EXPECT_NE(s.ship(0).namePlate, -1);
}

// The blocks set no share of their own, so the third header field reaches both ships through the
// carried placement value. A header without that field gives 0. The 199.9 case stays just under
// 200, where the file would be taken as scrambled.
TEST(SeaShips, TheHeaderNumberIsTheFirstSinkShare) {
    struct Case {
        const char* header;
        double share;
    } cases[] = {{"zvSea", 0.0}, {"zvSea,1", 0.0}, {"zvSea,1,35.5", 35.5}, {"zvSea,1,199.9", 199.9}};
    for (const Case& c : cases) {
        SeaGame s;
        s.Battle(Join({ShipBlock("Data\\Ship\\Small.dat", 0), ShipBlock("Data\\Ship\\Small.dat", 0)}), c.header);
        ASSERT_EQ(s.g().mission.ShipCount, 2) << c.header;
        EXPECT_DOUBLE_EQ(s.ship(1).sinkShare, c.share) << c.header;
    }
}

// A third header field of 200 or more makes the reader unscramble what follows. The key position
// must run on from line to line, so the file is tried scrambled as one run, then line by line,
// then with a header below the limit.
TEST(SeaShips, AScrambledFileCarriesTheKeyAcrossLines) {
    const std::vector<std::string> lines = Join(
        {ShipBlock("Data\\Ship\\Small.dat", 0), ShipBlock("Data\\Ship\\Big.dat", 4), {"@CampNameA,暗号"}});
    SeaGame s;
    // The header stays plain, because the reader needs its number before it can know that the rest
    // is scrambled.
    s.hg.dir.Write("Data/Sea/s.txt", "zvSea,1,250\r\n" + zvtest::ScrambledLines(lines));
    // LoadSea is called directly here and not through Battle, so the test sets the count to zero
    // itself and the 2 below counts this file's ships alone.
    s.g().mission.ShipCount = 0;
    zv::LoadSea(s.g(), "Data\\Sea\\s.txt", 0, 0);
    ASSERT_EQ(s.g().mission.ShipCount, 2);
    EXPECT_STREQ(s.ship(1).name, "Big");
    EXPECT_EQ(s.ship(1).side, 4);
    EXPECT_DOUBLE_EQ(s.ship(1).sinkShare, 250.0);  // no share left to split: 100 - 250 and no -1 ship
    EXPECT_STREQ(s.info().campNameA, "暗号");

    // Scrambling each line from key position 0 is not what the reader undoes.
    std::string perLine;
    for (const std::string& l : lines) {
        std::string one = l + "\r\n";
        int position = 0;
        // Descramble does the scrambling here. The position is set back to 0 for every line, while
        // the reader carries its own position on, so the two drift apart after the first line.
        zv::Descramble(one.data(), position, one.size());
        perLine += one;
    }
    SeaGame t;
    t.hg.dir.Write("Data/Sea/s.txt", "zvSea,1,250\r\n" + perLine);
    t.g().mission.ShipCount = 0;
    zv::LoadSea(t.g(), "Data\\Sea\\s.txt", 0, 0);
    // The camp name is on the last line, well after the positions have parted, so its command is
    // not recognised and the default name stays.
    EXPECT_STREQ(t.info().campNameA, "帝國海軍");

    // Below 200 the same bytes are not unscrambled.
    SeaGame u;
    u.hg.dir.Write("Data/Sea/s.txt", "zvSea,1,199\r\n" + zvtest::ScrambledLines(lines));
    u.g().mission.ShipCount = 0;
    zv::LoadSea(u.g(), "Data\\Sea\\s.txt", 0, 0);
    // With 199 in the header the scrambled bytes are read as plain text, and no line in them
    // begins a ship.
    EXPECT_EQ(u.g().mission.ShipCount, 0);
}

// Each side has 100 to share out. The fixed shares are taken off first, the rest is divided evenly
// among that side's -1 ships, and the first of them gets 0.1 more when the rest is not negative.
TEST(SeaShips, SinkSharesOfMinusOneSplitTheRestAndTheFirstGetsATenth) {
    SeaGame s;
    const std::string big = "Data\\Ship\\Big.dat";
    s.Battle(Join({ShipBlock(big, 0, {"@DCostShip16,-1"}),  // the player's ship keeps its own values
                   ShipBlock(big, 1, {"@DCostShip16,-1"}), ShipBlock(big, 1, {"@DCostShip16,40"}),
                   ShipBlock(big, 1, {"@DCostShip16,-1"}), ShipBlock(big, 1, {"@DCostShip16,-1"}),
                   ShipBlock(big, 2, {"@DCostShip16,-1"}), ShipBlock(big, 2, {"@DCostShip16,-1"}),
                   ShipBlock("Data\\Ship\\None.dat", 2, {"@DCostShip16,-1"}),  // no ship: takes no part
                   ShipBlock(big, 3, {"@DCostShip16,60"}), ShipBlock(big, 3, {"@DCostShip16,70"}),
                   ShipBlock(big, 3, {"@DCostShip16,-1"})}));
    // Slots follow the block order: 0 is the player, 1 to 4 are side 1, 5 to 7 are side 2 and 8 to
    // 10 are side 3.
    ASSERT_EQ(s.g().mission.ShipCount, 11);
    EXPECT_DOUBLE_EQ(s.ship(0).sinkShare, -1.0);
    // Side 1 has one fixed share of 40 and three -1 ships: (100 - 40) / 3 = 20 each, and the first
    // gets 20.1.
    EXPECT_NEAR(s.ship(1).sinkShare, 20.1, 1e-9);
    EXPECT_DOUBLE_EQ(s.ship(2).sinkShare, 40.0);
    EXPECT_DOUBLE_EQ(s.ship(3).sinkShare, 20.0);
    EXPECT_DOUBLE_EQ(s.ship(4).sinkShare, 20.0);
    // Side 2 divides 100 by two, giving 50.1 and 50. Had the block without a ship been counted,
    // each share would be near 33.3.
    EXPECT_NEAR(s.ship(5).sinkShare, 50.1, 1e-9);
    EXPECT_DOUBLE_EQ(s.ship(6).sinkShare, 50.0);
    // A slot left out of the split keeps the raw -1 from its line.
    EXPECT_DOUBLE_EQ(s.ship(7).sinkShare, -1.0);
    // Side 3 is overspent: the -1 ship gets the negative rest, without the extra tenth.
    EXPECT_DOUBLE_EQ(s.ship(10).sinkShare, -30.0);
}

// Disable shares split like the sink shares, but the added 0.1 depends on the number of -1 ships.
// Four ships get 25 each. Three get 33.33 each, with the rounding rest and 0.1 added to the first.
// A single ship gets 100.1.
TEST(SeaShips, DisableSharesGetTheExtraOnlyForAnOddCount) {
    struct Case {
        int ships;
        // The first value is for slot 1 and the second for the slots after it. With one ship the
        // loop over the others does not run, so that 0.0 is not compared.
        double first, others;
    } cases[] = {{4, 25.0, 25.0}, {3, 100.0 / 3 + (100.0 - 3 * (100.0 / 3)) + 0.1, 100.0 / 3}, {1, 100.1, 0.0}};
    for (const Case& c : cases) {
        SeaGame s;
        // A side 5 ship fills slot 0, because the player's slot keeps its own values and would not
        // join the split. The ships under test therefore start at slot 1.
        std::vector<std::vector<std::string>> blocks = {ShipBlock("Data\\Ship\\Small.dat", 5)};
        for (int i = 0; i < c.ships; ++i) blocks.push_back(ShipBlock("Data\\Ship\\Small.dat", 1, {"@DCost2Ship16,-1"}));
        s.Battle(Join(blocks));
        ASSERT_EQ(s.g().mission.ShipCount, c.ships + 1);
        EXPECT_NEAR(s.ship(1).disableShare, c.first, 1e-12) << c.ships;
        for (int i = 2; i <= c.ships; ++i) EXPECT_NEAR(s.ship(i).disableShare, c.others, 1e-12) << c.ships;
    }
}

// The second @SetAI value is the behaviour, and -900 marks a member of a formation. However many
// members a camp has, they add one to its count, while a ship with another behaviour, such as 5,
// counts by itself.
TEST(SeaShips, OpeningCountsCountAFormationOncePerCamp) {
    SeaGame s;
    const std::string small = "Data\\Ship\\Small.dat";
    s.Battle(Join({ShipBlock(small, 0), ShipBlock(small, 0), ShipBlock(small, 0, {"@SetAI,0,-900,0"}),
                   ShipBlock(small, 0, {"@SetAI,0,-900,0"}), ShipBlock(small, 6, {"@SetAI,0,-900,0"}),
                   ShipBlock(small, 7, {"@SetAI,0,-900,0"}), ShipBlock(small, 7, {"@SetAI,0,5,0"}),
                   ShipBlock("Data\\Ship\\None.dat", 7)}));
    // Slots 0 and 1 are single ships, and the two side 0 ships with -900 add one together: 2 + 1 =
    // 3.
    EXPECT_EQ(s.g().battle.Report.sortiedA, 3);  // two ships and one formation
    EXPECT_EQ(s.g().battle.Report.metB, 2);      // one formation and one ship; the empty slot is not counted
}

// Cells are 30 apart, with l along x, r along y and c along z, and the pivot is at x 240, z 240. A
// heading of 90 degrees maps (x, z) to (z, 480 - x). Cell (15, 3, 0) starts at x 450, y 90, z 0
// and ends at 0, 90, 30.
TEST(SeaShips, TheHeadingTurnsEveryCellAboutThePivot) {
    SeaGame s;
    s.Battle(ShipBlock("Data\\Ship\\Small.dat", 0, {"@RotShip16,0,90,0", "@CRotShip16,240"}));
    const zv::BattleShip& ship = s.ship(0);
    EXPECT_FLOAT_EQ(ship.rotation[1], 90.0f * 3.1415927f / 180.0f);
    struct Case {
        int l, r, c;
        float x, y, z;
    } cases[] = {
        {0, 0, 0, 0.0f, 0.0f, 480.0f},     // a block
        {0, 0, 2, 60.0f, 0.0f, 480.0f},    // a block further along the row
        {15, 3, 0, 0.0f, 90.0f, 30.0f},    // an empty cell turns too
        {8, 0, 8, 240.0f, 0.0f, 240.0f},   // the pivot stays
    };
    for (const Case& c : cases) {
        const float* o = ship.cells[c.l][c.r][c.c].offset;
        EXPECT_NEAR(o[0], c.x, 1e-3) << c.l << ' ' << c.r << ' ' << c.c;
        EXPECT_NEAR(o[1], c.y, 1e-3) << c.l << ' ' << c.r << ' ' << c.c;
        EXPECT_NEAR(o[2], c.z, 1e-3) << c.l << ' ' << c.r << ' ' << c.c;
    }
    // The bounds follow the turned blocks: they lie along z now.
    EXPECT_NEAR(ship.middle[0], 30.0f, 1e-3);
    // The turned blocks run from x 0 to x 60 at z 480, so the middle is x 30, z 480. Bounds taken
    // before the turn would give x 0, z 30.
    EXPECT_NEAR(ship.middle[2], 480.0f, 1e-3);
    // The initial copy holds the turned offsets too, so the turn must come before the copy is
    // taken.
    EXPECT_NEAR(s.g().mission.initial[0].cells[0][0][2].offset[0], 60.0f, 1e-3);

    // The pivot is set here but only the first angle is given, and that one must leave the cell
    // offsets alone: c = 2 stays at 2 * 30 = 60 along z.
    SeaGame flat;
    flat.Battle(ShipBlock("Data\\Ship\\Small.dat", 0, {"@RotShip16,45,0,0", "@CRotShip16,240"}));
    EXPECT_FLOAT_EQ(flat.ship(0).cells[0][0][2].offset[2], 60.0f);  // no heading, no turn
}

// The 45 blocks use sides 0 to 40 and then 0 to 3 again. If a block past the last slot were still
// applied, the carried side would end as 3, and an overwritten last slot would no longer show side
// 40.
TEST(SeaShips, AtMostFortyOneShips) {
    SeaGame s;
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < 45; ++i)
        blocks.push_back(ShipBlock("Data\\Ship\\Small.dat", i % 41, {"@SetAI,1,2,3", "@NetShip16,1,1,1"}));
    // These lines come when all slots are taken. Skipping and beginning a ship must not move the
    // count past 41, and the block left open must not swallow the camp name.
    blocks.push_back({"@SkipShip16", "@BiginShip16", "@CampNameA,Still read"});
    s.Battle(Join(blocks));
    const zv::MissionState& m = s.g().mission;
    EXPECT_EQ(m.ShipCount, 41);
    EXPECT_EQ(s.ship(40).side, 40);
    EXPECT_EQ(m.placement.side, 40);  // @IFFShip16 lines after the last slot are ignored
    EXPECT_EQ(m.ai[40].slot, 40);
    EXPECT_EQ(m.info.netShipCount, 45);  // still counted
    EXPECT_STREQ(m.info.campNameA, "Still read");
}

// Eight blocks ask for a seat with start delays 10 to 17. The first six get one and the last two
// get neither a seat nor control, although the mission still counts eight network ships.
TEST(SeaShips, SixSeatsAtMostAndTheWorldRandomIsSeeded) {
    SeaGame s;
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(ShipBlock("Data\\Ship\\Small.dat", 0, {"@NetShip16," + std::to_string(10 + i) + ",4,50"}));
    s.g().battle.rng.Seed(99);
    s.Battle(Join(blocks));
    const zv::MissionState& m = s.g().mission;
    EXPECT_EQ(m.info.netShipCount, 8);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.setup.seats[i].slot, i);
        EXPECT_STREQ(m.setup.seats[i].name, "無名");
        EXPECT_EQ(m.ai[i].slot, i);
        EXPECT_EQ(m.ai[i].startDelay, 10 + i);
    }
    EXPECT_EQ(m.ai[6].slot, -1);  // the seventh @NetShip16 finds no seat and sets no control
    // The world random was seeded with 99 before the load. Matching the first draw of a fresh
    // generator seeded with 723 shows that the load seeded it again and drew nothing from it
    // afterwards.
    util::Rng expected(723);
    EXPECT_EQ(s.g().battle.rng.Next(), expected.Next());
    EXPECT_EQ(m.info.reward, 10);
    EXPECT_EQ(m.info.sortieCost, 0);  // a network mission skips the small-reward rule

    // Without @NetShip16 the load must neither seed nor draw from the world random, so the next
    // number still belongs to seed 99, and no seat is taken.
    SeaGame solo;
    solo.g().battle.rng.Seed(99);
    solo.Battle(ShipBlock("Data\\Ship\\Small.dat", 0));
    util::Rng untouched(99);
    EXPECT_EQ(solo.g().battle.rng.Next(), untouched.Next());
    for (const zv::NetSeat& seat : solo.setup().seats) EXPECT_EQ(seat.slot, -1);
}

// Three paths give no ship: a missing file, a path out of the game folder and a file in the sea
// folder. Each still uses up its slot, otherwise the ships after it would move to lower numbers
// and miss their own settings.
TEST(SeaShips, AMissingShipFileIsStillPlacedAndCounted) {
    SeaGame s;
    s.Battle(Join({ShipBlock("Data\\Ship\\Small.dat", 0), ShipBlock("Data\\Ship\\Nowhere.dat", 2, {"@PosShip16,5,6,7"}),
                   ShipBlock("..\\..\\etc\\passwd", 3), ShipBlock("Data\\Sea\\t.txt", 4),
                   ShipBlock("Data\\Ship\\Small.dat", 5)}));
    ASSERT_EQ(s.g().mission.ShipCount, 5);
    for (int slot : {1, 2, 3}) {
        EXPECT_EQ(s.ship(slot).liveBlocks, 0) << slot;
        EXPECT_EQ(s.ship(slot).initialBlocks, 0) << slot;
    }
    EXPECT_EQ(s.ship(1).side, 2);
    EXPECT_FLOAT_EQ(s.ship(1).position[1], 6.0f);
    // The failed loads leave nothing behind that spoils the next one: the fifth block still gets
    // its three blocks and its own side.
    EXPECT_EQ(s.ship(4).liveBlocks, 3);
    EXPECT_EQ(s.ship(4).side, 5);
}

// The harbor's ship is built into slot 0 first. The PC form of the begin line must place that ship
// without clearing its blocks.
TEST(SeaShips, SkipShipLeavesTheSlotAndBeginPcKeepsThePlayersShip) {
    SeaGame s;
    s.Put(0, 0, 0, zvtest::kHull);
    s.Put(0, 0, 1, zvtest::kBridge);
    s.Build(0);
    s.Battle({"@BiginShipPC16", "@IFFShip16,1", "@EndShip16", "@SkipShip16", "@BiginShip16", "@EndShip16"});
    // The player's block, the skipped slot and the empty block each take one slot, which makes 3.
    ASSERT_EQ(s.g().mission.ShipCount, 3);
    EXPECT_EQ(s.ship(0).liveBlocks, 2);  // the harbor's ship, placed as it was
    EXPECT_EQ(s.ship(0).side, 1);
    EXPECT_EQ(s.ship(0).initialBlocks, 2);
}

// PCShip_Load in place of a path takes the ship from the working copy. Nothing is built into the
// slot beforehand, so the name and the three blocks can only have come from there.
TEST(SeaShips, ThePlayersShipFromTheWorkingCopyOrFromAFile) {
    SeaGame s;
    s.Put(3, 0, 0, zvtest::kHull);
    s.Put(3, 0, 1, zvtest::kBridge);
    s.Put(3, 0, 2, zvtest::kEngine);
    std::strcpy(s.working().name, "Working");
    s.Battle(ShipBlock("PCShip_Load", 0));
    EXPECT_STREQ(s.ship(0).name, "Working");
    EXPECT_EQ(s.ship(0).liveBlocks, 3);

    // A file for the player's slot becomes the working copy; for another slot it does not.
    s.Battle(Join({ShipBlock("Data\\Ship\\Big.dat", 0), ShipBlock("Data\\Ship\\Small.dat", 1)}));
    // Small.dat is loaded after Big.dat, into slot 1. If every load wrote to the working copy, the
    // name here would be Small.
    EXPECT_STREQ(s.working().name, "Big");
    EXPECT_EQ(s.working().cells[1][0][0].blockType, zvtest::kEngine);
    // The engine put in this cell earlier is gone, so the load replaces the whole grid and does
    // not merge into it.
    EXPECT_EQ(s.working().cells[3][0][2].present, 0);
}

// A line runs one command, the first in the table whose name appears anywhere in it, and that
// command reads the line's arguments from the first one on.
TEST(SeaShips, CommandsInTheShipBlockTakeTheFirstMatch) {
    SeaGame s;
    // The table's order decides, not the order on the line.
    s.Battle({"@BiginShip16", "@PosShip16,9,8,7,@IFFShip16", "@DCostShip16,7,@PosShip16", "@EndShip16"});
    // @IFFShip16 comes before @PosShip16 in the table, so the 9 is taken as the side and the
    // position stays 0.
    EXPECT_EQ(s.ship(0).side, 9);
    EXPECT_DOUBLE_EQ(s.ship(0).sinkShare, 7.0);
    EXPECT_FLOAT_EQ(s.ship(0).position[0], 0.0f);
    // A sea command keeps the line from the common group: the camp name is not read.
    s.Battle({"@SeaSetBGM,4,@CampNameA,X"});
    EXPECT_STREQ(s.info().campNameA, "帝國海軍");
    EXPECT_EQ(s.setup().bgmIndex, 4);
}

// Valid sides run from 0 to 40. A value outside becomes 0 and is not pulled to the nearest end, so
// 41 gives 0 and not 40.
TEST(SeaShips, SidesOutsideTheTableBecomeZero) {
    SeaGame s;
    s.Battle(Join({ShipBlock("Data\\Ship\\Small.dat", 41), ShipBlock("Data\\Ship\\Small.dat", -1),
                   ShipBlock("Data\\Ship\\Small.dat", 40)}));
    EXPECT_EQ(s.ship(0).side, 0);
    EXPECT_EQ(s.ship(1).side, 0);
    EXPECT_EQ(s.ship(2).side, 40);
}

// Mode 1 shows only the player's camp, mode 2 only the enemies and mode 3 no plate. Mode 4 lies
// outside the known modes and behaves like 0, with every plate shown.
TEST(SeaShips, NamePlateModesHideByCamp) {
    struct Case {
        int mode;
        int shown[4];  // player (side 0), ally (side 0), enemy (side 1), enemy (side 2)
    } cases[] = {{0, {1, 1, 1, 1}}, {1, {1, 1, 0, 0}}, {2, {0, 0, 1, 1}}, {3, {0, 0, 0, 0}}, {4, {1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SeaGame s;
        s.Battle(Join({{"@ShowShipName," + std::to_string(c.mode)}, ShipBlock("Data\\Ship\\Small.dat", 0),
                       ShipBlock("Data\\Ship\\Small.dat", 0), ShipBlock("Data\\Ship\\Small.dat", 1),
                       ShipBlock("Data\\Ship\\Small.dat", 2)}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.ship(i).namePlateShown, c.shown[i]) << c.mode << " slot " << i;
    }
}

}  // namespace
