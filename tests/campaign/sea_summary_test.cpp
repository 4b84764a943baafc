// The sea file's summary read: reward and cost, level gates, texts, camp names, first-match rules,
// the rolled drops, the piece rule for long lines, and files that cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "campaign/sea_fixture.h"
#include "data/table_fixture.h"

namespace {

using zvtest::SeaGame;

TEST(SeaSummary, RewardAndSortieCost) {
    struct Case {
        std::string line;
        int reward, cost;
    } cases[] = {
        {"@Reward,155,0", 155, 15},
        {"@Reward,155,-1", 155, 0},
        {"@Reward,5,0", 10, 1},
        {"@Reward,5,-1", 10, 0},
        {"@Reward,-39,0", 10, 1},     // the cost of -3 never stands: the small-reward rule wins
        {"@Reward,11,0", 11, 1},      // 11 / 10 rounds toward zero
        {"@Title,no reward", 10, 1},  // no @Reward: the small-reward rule
    };
    for (const Case& c : cases) {
        SeaGame s;
        s.Summary({c.line});
        EXPECT_EQ(s.info().reward, c.reward) << c.line;
        EXPECT_EQ(s.info().sortieCost, c.cost) << c.line;
    }
}

TEST(SeaSummary, ABattleLoadReadsNoSummaryCommandsAndEndsWithTenAndOne) {
    SeaGame s;
    s.Summary({"@Title,Kept", "@SeaLavel,4"});
    s.Battle({"@Reward,500,0", "@Title,Other", "@SeaLavel,9", "@NextSeaLavel,9", "@ShowRoomList", "@ClerFlag,3",
              "@SetDropItem,Gold,5,5,100", "@SetDayTimeLimit,20200101,1", "@CampNameB,Read in both"});
    EXPECT_EQ(s.info().reward, 10);
    EXPECT_EQ(s.info().sortieCost, 1);
    EXPECT_STREQ(s.info().title, "Kept");
    EXPECT_EQ(s.info().seaLevel, 4);
    EXPECT_EQ(s.info().nextSeaLevel, 0);
    EXPECT_EQ(s.info().showRoomList, 0);
    EXPECT_EQ(s.info().clearFlag, 0);
    EXPECT_STREQ(s.info().dayLimitDate, "");
    EXPECT_EQ(s.g().mission.dropsTaken, 0);
    EXPECT_STREQ(s.info().campNameB, "Read in both");
}

TEST(SeaSummary, LevelsAndTheNextLevelCap) {
    struct Case {
        const char* line;
        int next;
    } cases[] = {{"@NextSeaLavel,12000", 9998}, {"@NextSeaLavel,9998", 9998}, {"@NextSeaLavel,9997", 9997},
                 {"@NextSeaLavel,-4", -4}};
    for (const Case& c : cases) {
        SeaGame s;
        s.Summary({"@SeaLavel,7", c.line});
        EXPECT_EQ(s.info().seaLevel, 7) << c.line;  // "@NextSeaLavel" is not taken for "@SeaLavel"
        EXPECT_EQ(s.info().nextSeaLevel, c.next) << c.line;
    }
}

TEST(SeaSummary, TextsFieldsAndWhatAMissingCommandKeeps) {
    SeaGame s;
    s.Summary({"@Title,第一海域", "@Overview,敵艦隊を|撃滅せよ", "@ShowRoomList", "@CDelList,Data\\Sea\\t.txt",
               "@SetDayTimeLimit,20150418,3", "@ClerFlag,-1", "@ShipType,2", "@SeaUseModName,MyMod,1",
               "@SeaLavel,3", "@NextSeaLavel,4", "; a comment line", "Title,not a command"});
    const zv::MissionInfo& i = s.info();
    EXPECT_STREQ(i.title, "第一海域");
    EXPECT_STREQ(i.overview, "敵艦隊を|撃滅せよ");
    EXPECT_EQ(i.showRoomList, 1);
    EXPECT_STREQ(i.cdelList, "Data\\Sea\\t.txt");
    EXPECT_STREQ(i.dayLimitDate, "20150418");
    EXPECT_EQ(i.dayLimitValue, 3);
    EXPECT_EQ(i.clearFlag, -1);
    EXPECT_EQ(i.shipType, 2);
    EXPECT_STREQ(i.modName, "MyMod");
    EXPECT_EQ(i.modMode, 1);

    // The next file lacks them: title, overview, levels and the day value stay, the rest is reset.
    s.Summary({"@Title", "@Overview", "@ShipType"});
    EXPECT_STREQ(i.title, "第一海域");
    EXPECT_STREQ(i.overview, "敵艦隊を|撃滅せよ");
    EXPECT_EQ(i.seaLevel, 3);
    EXPECT_EQ(i.nextSeaLevel, 4);
    EXPECT_EQ(i.dayLimitValue, 3);
    EXPECT_EQ(i.showRoomList, 0);
    EXPECT_STREQ(i.cdelList, "");
    EXPECT_STREQ(i.dayLimitDate, "");
    EXPECT_EQ(i.clearFlag, 0);
    EXPECT_EQ(i.shipType, -1);
    EXPECT_STREQ(i.modName, "");
    EXPECT_EQ(i.modMode, 0);
}

TEST(SeaSummary, TextsAreCutAtTheirCapacityWithoutSplittingACharacter) {
    SeaGame s;
    std::string longTitle;
    for (int i = 0; i < 70; ++i) longTitle += "海";  // 140 bytes
    s.Summary({"@Title," + longTitle, "@CampNameA,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"});
    EXPECT_EQ(std::strlen(s.info().title), 126u);  // 63 characters: the 64th would need byte 127 and 128
    EXPECT_STREQ(s.info().campNameA, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST(SeaSummary, CampNamesAndTheirDefaults) {
    SeaGame s;
    s.Summary({"@CampNameA,連合艦隊", "@CampNameB,赤軍"});
    EXPECT_STREQ(s.info().campNameA, "連合艦隊");
    EXPECT_STREQ(s.info().campNameB, "赤軍");
    EXPECT_STREQ(s.setup().campNameA, "帝國海軍");  // the battle's copy keeps the defaults
    EXPECT_STREQ(s.setup().campNameB, "幻軍");

    s.Summary({"@CampNameA"});
    EXPECT_STREQ(s.info().campNameA, "帝國海軍");
    EXPECT_STREQ(s.info().campNameB, "幻軍");

    s.Battle({"@CampNameB,青軍"});
    EXPECT_STREQ(s.info().campNameB, "青軍");
    EXPECT_STREQ(s.setup().campNameB, "幻軍");
}

TEST(SeaSummary, FirstMatchOnlyWithinAGroup) {
    SeaGame s;
    // Common group: only the first command of the table acts, with the line's arguments.
    s.Summary({"@CampNameB,Second@CampNameA,x"});
    EXPECT_STREQ(s.info().campNameA, "Second@CampNameA");
    EXPECT_STREQ(s.info().campNameB, "幻軍");
    // The summary commands are each tested on their own, and the line goes on to the common group.
    s.Summary({"@Title,Both@Overview@CampNameB"});
    EXPECT_STREQ(s.info().title, "Both@Overview@CampNameB");
    EXPECT_STREQ(s.info().overview, "Both@Overview@CampNameB");
    EXPECT_STREQ(s.info().campNameB, "Both@Overview@CampNameB");
    // @ClerFlag keeps the line from the drops and the common group.
    s.Summary({"@ClerFlag,5,@CampNameA,@SetDropItem,Gold,1,1,100"});
    EXPECT_EQ(s.info().clearFlag, 5);
    EXPECT_STREQ(s.info().campNameA, "帝國海軍");
    EXPECT_EQ(s.g().mission.dropsTaken, 0);
}

TEST(SeaSummary, NetShipLinesAreCountedInBothModes) {
    SeaGame s;
    s.Summary({"@NetShip16,1,2,3", "@NetShip16", "xx @NetShip16"});  // the last one lacks the '@' start
    EXPECT_EQ(s.info().netShipCount, 2);
    EXPECT_EQ(s.setup().seats[0].slot, -1);  // seats are taken in battle mode only
    EXPECT_EQ(s.g().mission.ShipCount, 0);
}

TEST(SeaSummary, BattleCommandsAreIgnored) {
    SeaGame s;
    s.g().mission.ShipCount = 3;
    s.ship(0).namePlateShown = 1;
    s.hg.dir.Write("Media/Model/sky.mqo", zvtest::Mqo(true));
    s.Summary({"@SeaSkyModel,Media\\Model\\sky.mqo", "@SeaSetTimeLimit,60,5,end.txt", "@ShowShipName,3",
               "@BiginShip16", "@LoadShip16,Data\\Ship\\Small.dat", "@IFFShip16,4", "@EndShip16", "@SetAI,1,2,3",
               "@SkipShip16", "@SeaSetBGM,3"});
    EXPECT_EQ(s.setup().skyModel, -1);
    EXPECT_EQ(s.setup().timeLimit, 0);
    EXPECT_EQ(s.g().mission.ShipCount, 3);  // a summary read never touches the ship slots
    EXPECT_EQ(s.ship(3).liveBlocks, 0);
    EXPECT_EQ(s.ship(0).namePlateShown, 1);
    EXPECT_EQ(s.setup().namePlateMode, 3);   // read in both modes, applied only in battle mode
    EXPECT_EQ(s.g().mission.placement.side, 0);
    EXPECT_EQ(s.g().mission.ai[3].slot, -1);
}

TEST(SeaSummary, DropsWithCertainOutcomes) {
    SeaGame s;
    s.Summary({"@SetDropItem,Gold,5,5,100", "@SetDropItem,Nothing,3,1,100", "@SetDropItem,Anchor,0,1,100",
               "@SetDropItem,修理キット,7,9,250", "@SetDropItem,Anchor,2,2,-3"});
    const zv::MissionState& m = s.g().mission;
    ASSERT_EQ(m.dropsTaken, 3);
    // Percent 100 always drops; a minimum above the maximum gives the minimum.
    EXPECT_STREQ(m.drops[0].itemName, "Gold");
    EXPECT_EQ(m.drops[0].itemIndex, 2);
    EXPECT_EQ(m.drops[0].count, 5);
    EXPECT_EQ(m.drops[0].percent, 100);
    // An unknown item is skipped; maximum 0 is written but not committed, so the next line overwrites it.
    EXPECT_STREQ(m.drops[1].itemName, "修理キット");
    EXPECT_EQ(m.drops[1].itemIndex, 0);
    EXPECT_EQ(m.drops[1].count, 9);
    EXPECT_EQ(m.drops[1].percent, 100);
    EXPECT_EQ(m.drops[2].percent, 0);  // below 1 becomes 0
    EXPECT_EQ(m.drops[3].itemIndex, -1);
}

TEST(SeaSummary, PercentZeroDropsNothingUnlessTheDrawIsZero) {
    SeaGame s;
    s.g().kit.SeedRandom(11);
    const int draw = s.g().kit.Random(10000);
    ASSERT_NE(draw, 0);
    s.g().kit.SeedRandom(11);
    s.Summary({"@SetDropItem,Anchor,4,4,0"});
    const zv::DropEntry& d = s.g().mission.drops[0];
    EXPECT_EQ(s.g().mission.dropsTaken, 1);  // committed, with nothing in it
    EXPECT_EQ(d.itemIndex, 0);
    EXPECT_EQ(d.count, 0);
    EXPECT_STREQ(d.itemName, "Anchor");
}

TEST(SeaSummary, RandomCountsStayWithinTheirRange) {
    SeaGame s;
    bool sawNothing = false, sawOne = false;
    for (int seed = 1; seed <= 40; ++seed) {
        s.g().kit.SeedRandom(static_cast<std::uint32_t>(seed));
        s.Summary({"@SetDropItem,Gold,6,2,100", "@SetDropItem,Anchor,1,0,100"});
        const zv::DropEntry* d = s.g().mission.drops;
        EXPECT_GE(d[0].count, 2);
        EXPECT_LE(d[0].count, 6);
        EXPECT_EQ(d[0].itemIndex, 2);
        // A rolled count below 1 leaves nothing (index -1) with the maximum as the count.
        EXPECT_EQ(d[1].count, 1);
        if (d[1].itemIndex == -1) sawNothing = true;
        if (d[1].itemIndex == 1) sawOne = true;
        EXPECT_TRUE(d[1].itemIndex == -1 || d[1].itemIndex == 1);
    }
    EXPECT_TRUE(sawNothing);
    EXPECT_TRUE(sawOne);
}

TEST(SeaSummary, AtMostFiveDropsAndNoneWhenIgnored) {
    SeaGame s;
    std::vector<std::string> lines;
    for (int i = 1; i <= 7; ++i) lines.push_back("@SetDropItem,Gold," + std::to_string(i) + "," + std::to_string(i) + ",100");
    s.Summary(lines);
    const zv::MissionState& m = s.g().mission;
    ASSERT_EQ(m.dropsTaken, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.drops[i].count, i + 1);

    s.Summary(lines, "zvSea,1,0", 1);
    EXPECT_EQ(m.dropsTaken, 0);
    EXPECT_EQ(m.drops[0].itemIndex, -1);
}

TEST(SeaSummary, ALongLineIsReadInPiecesOfFiveHundredElevenBytes) {
    SeaGame s;
    const std::string first = "@Title," + std::string(504, 'x');  // exactly 511 bytes
    ASSERT_EQ(first.size(), 511u);
    s.Summary({first + "@CampNameA,Piece", std::string(600, 'y') + "@ShowRoomList"});
    EXPECT_EQ(std::string(s.info().title), std::string(127, 'x'));
    EXPECT_STREQ(s.info().campNameA, "Piece");
    EXPECT_EQ(s.info().showRoomList, 0);  // the second piece of that line does not start with '@'
}

TEST(SeaSummary, AFileThatCannotBeOpenedChangesOnlyThePlateModeAndTheContestFlag) {
    SeaGame s;
    s.Summary({"@Title,Kept", "@Reward,155,0", "@ShowShipName,2"});
    s.setup().capture.contested = 1;
    s.g().mission.ai[0].slot = 0;
    zv::LoadSea(s.g(), "Data\\Sea\\missing.txt", 1, 0);
    EXPECT_EQ(s.setup().namePlateMode, 0);
    EXPECT_EQ(s.setup().capture.contested, 0);
    EXPECT_STREQ(s.info().title, "Kept");
    EXPECT_EQ(s.info().reward, 155);
    EXPECT_EQ(s.info().sortieCost, 15);
    EXPECT_EQ(s.g().mission.ai[0].slot, 0);

    // Paths that leave the game folder are not opened either.
    s.hg.dir.Write("outside.txt", "zvSea\r\n@Title,Outside\r\n");
    zv::LoadSea(s.g(), "..\\outside.txt", 1, 0);
    zv::LoadSea(s.g(), "/etc/passwd", 1, 0);
    EXPECT_STREQ(s.info().title, "Kept");
}

TEST(SeaSummary, BinaryGarbageAndEmptyFilesLoadWithoutHarm) {
    SeaGame s;
    std::string garbage = "zvSea,\x01,\xff\r\n";
    for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>((i * 37) & 0xFF));
    garbage += "\r\n@\x82,\x82\r\n@Title,\x82\r\n@SetDropItem,\r\n@SetDropItem\r\n@Reward\r\n";
    s.hg.dir.Write("Data/Sea/g.txt", garbage);
    zv::LoadSea(s.g(), "Data\\Sea\\g.txt", 1, 0);
    EXPECT_STREQ(s.info().title, "\x82");  // a lone lead byte is kept as the file wrote it
    EXPECT_EQ(s.info().reward, 10);
    s.hg.dir.Write("Data/Sea/e.txt", "");
    zv::LoadSea(s.g(), "Data\\Sea\\e.txt", 0, 0);
    EXPECT_EQ(s.g().mission.ShipCount, 0);
    EXPECT_EQ(s.info().sortieCost, 1);
}

TEST(SeaSummary, ClosingTheWindowStopsBeforeTheEndSteps) {
    SeaGame s("0 quit\n");
    s.Summary({"@Reward,5,0"});
    EXPECT_EQ(s.info().reward, 10);      // the reset ran, the lines and the end steps did not
    EXPECT_EQ(s.info().sortieCost, 0);
}

}  // namespace
