// The mission list: the walk of the sea folder, the "通:" titles, the level and date filters, the
// sortie question, every sortie refusal and a sortie that spends the last of the funds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "campaign/inventory.h"
#include "campaign/mission_list.h"
#include "campaign/sea_fixture.h"
#include "data/block_table.h"
#include "util/cp932.h"

namespace {

using zvtest::SeaGame;

// Builds a mission with only the fields the filters look at. An empty date means no date limit,
// and level 0 is open to every player.
zv::MissionInfo Dated(const char* date, int days, int level = 0) {
    zv::MissionInfo info;
    util::CopyText(info.dayLimitDate, date);
    info.dayLimitValue = days;
    info.seaLevel = level;
    return info;
}

TEST(MissionList, LevelAndDateFilters) {
    // Dates are numbers in the form year, month, day, and a mission is shown from its date up to
    // and including that date plus its days. Three days from 20260130 end on 20260202. Two days
    // from 20270227 reach March 1, but in 2028 February 29 uses up the second day. A day past the
    // end of its month rolls over, so 20260132 means 20260201. The level has to be met as well.
    struct Case {
        const char* why;
        zv::MissionInfo info;
        int seaLevel, today;
        bool shown;
    } cases[] = {
        {"level 5 at level 4", Dated("", 0, 5), 4, 20260101, false},
        {"level 5 at level 5", Dated("", 0, 5), 5, 20260101, true},
        {"no date, no level", Dated("", 0), 0, 19000101, true},
        {"0 days: the day before", Dated("20260314", 0), 0, 20260313, false},
        {"0 days: on its date", Dated("20260314", 0), 0, 20260314, true},
        {"0 days: the day after", Dated("20260314", 0), 0, 20260315, false},
        {"3 days across January's end: last day", Dated("20260130", 3), 0, 20260202, true},
        {"3 days across January's end: one past", Dated("20260130", 3), 0, 20260203, false},
        {"across February's end, not a leap year", Dated("20270227", 2), 0, 20270301, true},
        {"across February's end, a leap year", Dated("20280227", 2), 0, 20280301, false},
        {"across the year's end", Dated("20261231", 1), 0, 20270101, true},
        {"a date past its month's end is normalised", Dated("20260132", 0), 0, 20260201, true},
        {"a date past its month's end is not read as text", Dated("20260132", 0), 0, 20260132, false},
        {"in its days but below the level", Dated("20260314", 2, 3), 2, 20260315, false},
        {"in its days and at the level", Dated("20260314", 2, 3), 3, 20260315, true},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::MissionVisible(c.info, c.seaLevel, c.today), c.shown) << c.why;
}

TEST(MissionList, FilteringKeepsOrderAndClearsTheDropsOfHiddenMissions) {
    std::vector<zv::MissionEntry> all(3);
    // With the player at level 1 only the middle mission is hidden. The rewards 100 to 102 mark
    // the entries, so the result shows which ones stayed and in what order.
    const int levels[] = {0, 9, 1};
    for (int i = 0; i < 3; ++i) {
        all[i].info.seaLevel = levels[i];
        all[i].info.reward = 100 + i;
        util::CopyText(all[i].drops[0].itemName, "Gold");
    }
    const std::vector<zv::MissionEntry> shown = zv::VisibleMissions(all, 1, 20260101);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].info.reward, 100);
    EXPECT_EQ(shown[1].info.reward, 102);
    EXPECT_STREQ(shown[1].drops[0].itemName, "Gold");
    // The filter changes the list it is given: the hidden mission loses its drops in the caller's
    // own vector, while those of the visible ones stay.
    EXPECT_STREQ(all[1].drops[0].itemName, "");
    EXPECT_STREQ(all[2].drops[0].itemName, "Gold");
}

TEST(MissionList, WalkOrderTitlesAndDrops) {
    SeaGame s;
    // The files are written out of order, so the sorted result cannot come from the order in which
    // they were made.
    s.hg.dir.Write("Data/Sea/c.txt", zvtest::Lines({"zvSea,1,0", "@Title,Third"}));
    s.hg.dir.Write("Data/Sea/b/z.txt", zvtest::Lines({"zvSea,1,0", "@Title,Second", "@NetShip16,1,1,1"}));
    s.hg.dir.Write("Data/Sea/a.txt",
                   zvtest::Lines({"zvSea,1,0", "@Title,First", "@Reward,300,0", "@SetDropItem,Gold,4,4,100"}));
    // The walk takes every file it meets but keeps only those whose first line marks a sea. These
    // notes and the ship file next to them must not show up as missions.
    s.hg.dir.Write("Data/Sea/b/notes.txt", "just notes\r\n");
    s.hg.dir.Write("Data/Sea/b/y.txt", zvtest::Lines({"zvShip,10", "not a sea"}));
    s.hg.dir.Write("Data/Sea/d/e/f.txt", zvtest::Lines({"zvSea,1,0", "@Title,第四の海"}));

    const std::vector<zv::MissionEntry> list = zv::BuildMissionList(s.g());
    ASSERT_EQ(list.size(), 4u);
    const char* paths[] = {"Data\\Sea\\a.txt", "Data\\Sea\\b\\z.txt", "Data\\Sea\\c.txt", "Data\\Sea\\d\\e\\f.txt"};
    const char* titles[] = {"First", "通:Second", "Third", "第四の海"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(list[i].info.path, paths[i]) << i;
        EXPECT_STREQ(list[i].info.title, titles[i]) << i;
    }
    // The "通:" is put before the shown title only, because this file has a network seat. The title
    // as written in the file is kept separately, and the sortie needs it to grant blocks.
    EXPECT_STREQ(list[1].fileTitle, "Second");
    EXPECT_EQ(list[0].info.reward, 300);
    EXPECT_STREQ(list[0].drops[0].itemName, "Gold");
    EXPECT_EQ(list[0].drops[0].count, 4);
    // Each file starts with empty drops: the first file's roll does not carry into the second.
    EXPECT_STREQ(list[1].drops[0].itemName, "");
    EXPECT_EQ(list[1].drops[0].itemIndex, -1);
}

TEST(MissionList, NoSeaFolderGivesAnEmptyList) {
    SeaGame s;
    EXPECT_TRUE(zv::BuildMissionList(s.g()).empty());
}

TEST(MissionList, SortieQuestion) {
    zv::DropEntry drops[zv::DropSlots];
    zv::DropEntry named[zv::DropSlots];
    // The names stand in slots 1 and 3 with empty slots around them, so the question has to skip
    // the gaps instead of stopping at the first one.
    util::CopyText(named[1].itemName, "Gold");
    util::CopyText(named[3].itemName, "錨");
    // The text is put together from parts: the notice for playing alone, the cost, the question
    // and the list of drops. A cost of 0 leaves its line out, and the wording of the cost differs
    // between a normal sortie and one played alone. The drops follow after "|| |", and only when
    // at least one has a name.
    struct Case {
        int cost;
        bool alone;
        const zv::DropEntry* drops;
        std::string question;
    } cases[] = {
        {0, false, drops, "出撃しますか？"},
        {15, false, drops, "出撃費用:15必要です。|出撃しますか？"},
        {0, true, drops, "ログインしていない為|通信を使った機能を|使用出来ません。|出撃しますか？"},
        {7, true, drops, "ログインしていない為|通信を使った機能を|使用出来ません。|出撃費用:7が掛かります。|出撃しますか？"},
        {1, false, named, "出撃費用:1必要です。|出撃しますか？|| |出現物|Gold|錨"},
        {0, false, named, "出撃しますか？|| |出現物|Gold|錨"},
    };
    for (const Case& c : cases) {
        zv::MissionInfo info;
        info.sortieCost = c.cost;
        EXPECT_EQ(zv::SortieQuestion(info, c.drops, zv::DropSlots, c.alone), c.question) << c.cost << c.alone;
    }
}

// A game with a seaworthy surface ship and every dialog answered by the test, which records them.
class Sortie : public ::testing::Test {
protected:
    explicit Sortie(const std::string& script = "") : s(script) {
        const int blocks[] = {zvtest::kBridge, zvtest::kGun, zvtest::kMagazine, zvtest::kEngine, zvtest::kTank};
        // Puts the five blocks side by side in one row, which gives the bridge, gun, magazine,
        // engine and tank the sortie checks can work with.
        for (int c = 0; c < 5; ++c) s.Put(0, 0, c, blocks[c]);
        s.Build(0);
        // Takes the place of the player in every dialog. Each text is recorded in order, yes-or-no
        // questions get the answer the test has set, and other kinds are simply confirmed.
        zv::DialogAutomation().answer = [this](std::string_view text, int kind, int) {
            shown.emplace_back(text);
            return kind == zv::DialogYesNo ? answer : zv::AnswerYes;
        };
    }
    // The function set in the constructor holds a pointer to this object, so it has to be removed
    // before the object is gone.
    ~Sortie() override { zv::DialogAutomation().answer = nullptr; }

    zv::Game& g() { return s.g(); }
    // Writes the lines into a real sea file and reads it back through the mission list, so the
    // tests cover the file's commands too. The player's ship is added here. Each call overwrites
    // the same file, which keeps the list at one entry.
    zv::MissionEntry Mission(const std::vector<std::string>& lines) {
        s.hg.dir.Write("Data/Sea/m.txt", zvtest::Lines({"zvSea,1,0", "@BiginShipPC16", "@EndShip16"}) + zvtest::Lines(lines));
        const std::vector<zv::MissionEntry> list = zv::BuildMissionList(g());
        EXPECT_EQ(list.size(), 1u);
        // The check above reports a wrong size but does not stop the test, so an empty list must
        // not be indexed.
        return list.empty() ? zv::MissionEntry{} : list[0];
    }

    SeaGame s;
    std::vector<std::string> shown;
    int answer = zv::AnswerYes;
};

TEST_F(Sortie, Refusals) {
    // messages is the complete sequence of dialogs, so a case also proves that nothing was asked
    // after the refusal. A reward of 100 costs 10 to sortie, and funds of 9 are just one short.
    // That refusal comes only after the player has agreed to the cost.
    struct Case {
        const char* why;
        std::vector<std::string> lines;
        int answer;
        int funds;
        std::vector<std::string> messages;
    } cases[] = {
        {"an aircraft mission", {"@ShipType,1"}, zv::AnswerYes, 100, {"航空系の司令部の艦しか|参加出来ません。"}},
        {"a submarine mission", {"@ShipType,2"}, zv::AnswerYes, 100, {"潜水艦系の司令部の艦しか|参加出来ません。"}},
        {"a mod asked about, No", {"@SeaUseModName,MyMod,0"}, zv::AnswerNo, 100,
         {"MyMod|使用MODが違いますが|出撃しますか？"}},
        {"a mod that stops the sortie", {"@SeaUseModName,MyMod,1"}, zv::AnswerYes, 100,
         {"MyMod|使用MODが違います。|出撃を中止します。"}},
        {"the question answered No", {"@Reward,100,0"}, zv::AnswerNo, 100, {"出撃費用:10必要です。|出撃しますか？"}},
        {"a cost above the funds", {"@Reward,100,0"}, zv::AnswerYes, 9,
         {"出撃費用:10必要です。|出撃しますか？", "出撃費用が不足しています。"}},
        {"network seats while logged in", {"@NetShip16,1,1,1"}, zv::AnswerYes, 100,
         {"通信を使った任務は|まだ遂行出来ません。"}},
    };
    for (const Case& c : cases) {
        const zv::MissionEntry m = Mission(c.lines);
        shown.clear();
        answer = c.answer;
        // All cases share one game, so funds, login and state are set anew each time and not left
        // over from the case before.
        g().run.Funds = c.funds;
        // Searching at position 0 only tests whether the line begins with the command, so just the
        // case with network seats is played as logged in.
        g().run.LoggedIn = c.lines[0].rfind("@NetShip16", 0) == 0 ? 1 : 0;
        g().run.GameState = zv::HarborEntry;
        EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Refused) << c.why;
        EXPECT_EQ(shown, c.messages) << c.why;
        // A refusal must have no effect on the game: the cost is not taken and the state stays in
        // the harbor.
        EXPECT_EQ(g().run.Funds, c.funds) << c.why;
        EXPECT_EQ(g().run.GameState, zv::HarborEntry) << c.why;
    }
}

TEST_F(Sortie, ModNamesThatAreNoMismatch) {
    // The game now runs with the folder MyMod. A mission naming that folder, naming Data or naming
    // no mod at all must pass without a question about mods, even with the strict setting 1.
    util::CopyText(g().run.DataFolder, "MyMod");
    const char* lines[] = {"@SeaUseModName,Data,1", "@SeaUseModName,MyMod,1", "@Title,no mod"};
    for (const char* line : lines) {
        // With this reward line the sortie costs nothing, so the question is the plain one without
        // a cost line.
        const zv::MissionEntry m = Mission({line, "@Reward,0,-1"});
        shown.clear();
        EXPECT_FALSE(zv::ModMismatch(m.info, g().run.DataFolder)) << line;
        EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Sortie) << line;
        EXPECT_EQ(shown, std::vector<std::string>{"出撃しますか？"}) << line;
    }
}

TEST_F(Sortie, AModAnsweredYesGoesOnToTheQuestion) {
    const zv::MissionEntry m = Mission({"@SeaUseModName,Other,0", "@Reward,0,-1"});
    EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Sortie);
    // The order matters: the mod is asked about first, and a Yes there does not replace the sortie
    // question.
    EXPECT_EQ(shown, (std::vector<std::string>{"Other|使用MODが違いますが|出撃しますか？", "出撃しますか？"}));
}

TEST_F(Sortie, AFullWarehouseIsAskedAboutAndTheDropsAreCopied) {
    // Every entry is filled with 99 of another item, so Gold can neither join a stack nor find an
    // empty entry.
    for (zv::ItemStack& stack : g().items.warehouse) {
        stack.itemIndex = 1;
        stack.count = 99;
        util::CopyText(stack.name, "Anchor");
    }
    const zv::MissionEntry m = Mission({"@SetDropItem,Gold,2,2,100", "@Reward,0,-1"});
    // Clears the drops first, so the Gold found below can only have been copied by the check
    // itself.
    zv::ClearDrops(g().mission);
    answer = zv::AnswerNo;
    EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Refused);
    EXPECT_EQ(shown, std::vector<std::string>{"倉庫が満杯ですが|出撃しますか？"});
    // The drops are already in the game's mission although the player answered No, so the copy
    // takes place before the question.
    EXPECT_STREQ(g().mission.drops[0].itemName, "Gold");  // what the battle would pay

    shown.clear();
    answer = zv::AnswerYes;
    EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Sortie);
    EXPECT_EQ(shown, (std::vector<std::string>{"倉庫が満杯ですが|出撃しますか？", "出撃しますか？|| |出現物|Gold"}));

    // With room for the drops there is no warehouse question.
    g().items.warehouse[4] = zv::ItemStack{};
    shown.clear();
    // One free entry is enough to take the drop, and the first question disappears while the list
    // of drops stays.
    EXPECT_EQ(zv::CheckMissionSortie(g(), m), zv::SortieDecision::Sortie);
    EXPECT_EQ(shown, std::vector<std::string>{"出撃しますか？|| |出現物|Gold"});
}

TEST_F(Sortie, NetworkMissionsPlayedAloneWithoutLoggingIn) {
    // A room-list mission is sortied at once after the notice; one with seats only is asked about.
    const zv::MissionEntry rooms = Mission({"@ShowRoomList", "@Reward,100,0"});
    // Funds of 50 cover the cost of 10, so neither mission can be refused for lack of money.
    g().run.Funds = 50;
    EXPECT_EQ(zv::CheckMissionSortie(g(), rooms), zv::SortieDecision::SortieAlone);
    // This mission also costs 10, but the notice is the only dialog: neither the cost nor the
    // sortie is asked about.
    EXPECT_EQ(shown, std::vector<std::string>{"ログインしていない為|通信を使った機能を|使用出来ません。"});

    const zv::MissionEntry seats = Mission({"@NetShip16,1,1,1", "@Reward,100,0"});
    shown.clear();
    EXPECT_EQ(zv::CheckMissionSortie(g(), seats), zv::SortieDecision::SortieAlone);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "ログインしていない為|通信を使った機能を|使用出来ません。|出撃費用:10が掛かります。|出撃しますか？"});
}

// The start prompt waits for a key: the script presses Z a few times.
class FullSortie : public Sortie {
protected:
    // Presses and releases Z at frames 5, 30 and 90, so a later press is still to come if the
    // prompt opens after the first one.
    FullSortie() : Sortie("5 key Z down\n6 key Z up\n30 key Z down\n31 key Z up\n90 key Z down\n91 key Z up\n") {}
};

TEST_F(FullSortie, ACostEqualToTheFundsLeavesNothing) {
    zv::BlockDef* gun = g().tables.blocks.Find(zvtest::kGun);
    // The two blocks carry the two forms of the title. The gun has the one written in the file and
    // the tank the one shown in the list, which gets its "通:" from the network seat below.
    util::CopyText(gun->ExtraText, "北の海");
    zv::BlockDef* tank = g().tables.blocks.Find(zvtest::kTank);
    util::CopyText(tank->ExtraText, "通:北の海");
    const zv::MissionEntry m = Mission({"@Title,北の海", "@Reward,150,0", "@NextSeaLavel,3", "@CampNameA,味方",
                                        "@CDelList,Data\\Sea\\m.txt", "@ClerFlag,2", "@NetShip16,1,1,1"});
    // The reward of 150 gives a cost of 15. Funds equal to the cost have to be accepted, since
    // only a cost above them is refused.
    g().run.Funds = 15;
    g().run.GameState = zv::HarborEntry;
    const zv::SortieDecision how = zv::CheckMissionSortie(g(), m);
    ASSERT_EQ(how, zv::SortieDecision::SortieAlone);
    // The decision from the check is handed on, because the sortie itself has to know that it is
    // played alone. 0 means it went through.
    ASSERT_EQ(zv::SortieMission(g(), m, how), 0);
    EXPECT_EQ(g().run.Funds, 0);
    EXPECT_EQ(g().run.GameState, zv::Sortie);
    // The sortie writes the save file as part of its work.
    EXPECT_TRUE(s.hg.dir.Exists("Data/SaveGame.dat"));
    EXPECT_STREQ(g().mission.info.path, "Data\\Sea\\m.txt");
    const zv::CampaignState& c = g().campaign;
    EXPECT_EQ(c.reward, 150);
    EXPECT_EQ(c.sortieCost, 15);
    // The level, clear count, camp name and path to delete come straight from the lines of the sea
    // file. They are copied into the campaign at the sortie, so they no longer depend on the
    // mission list.
    EXPECT_EQ(c.PendingLevel, 3);
    EXPECT_EQ(c.ClearCount, 2);
    EXPECT_STREQ(c.campNameA, "味方");
    EXPECT_STREQ(c.clearDeletePath, "Data\\Sea\\m.txt");
    // The block named by the file's title is granted; the shown "通:" title grants nothing.
    EXPECT_EQ(gun->GrantState, 1);
    EXPECT_EQ(tank->GrantState, 0);
    EXPECT_GT(g().mission.ShipCount, 0);
}

}  // namespace

namespace {

TEST(MissionList, CursorMovesThenScrolls) {
    // top is the first mission on the page and chosen is counted from the start of the list, not
    // from the page. Five rows are visible: from row five, with top 0 and chosen 4, a step down
    // gives 1 and 5. At either end of the list nothing changes and the move reports false, as it
    // does for an empty list.
    struct Case {
        const char* why;
        int count, top, chosen, step;
        bool moved;
        int topAfter, chosenAfter;
    } cases[] = {
        {"down within the page", 7, 0, 2, 1, true, 0, 3},
        {"down from the fifth row scrolls", 7, 0, 4, 1, true, 1, 5},
        {"down from the fifth row at the end", 7, 2, 6, 1, false, 2, 6},
        {"up within the page", 7, 2, 4, -1, true, 2, 3},
        {"up from the top row scrolls", 7, 2, 2, -1, true, 1, 1},
        {"up at the first mission", 7, 0, 0, -1, false, 0, 0},
        {"four missions never scroll", 4, 0, 3, 1, false, 0, 3},
        {"an empty list", 0, 0, 0, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        zv::MissionCursor cursor{c.top, c.chosen};
        EXPECT_EQ(cursor.Move(c.step, c.count), c.moved) << c.why;
        EXPECT_EQ(cursor.top, c.topAfter) << c.why;
        EXPECT_EQ(cursor.chosen, c.chosenAfter) << c.why;
    }
}

}  // namespace

namespace {

TEST_F(FullSortie, AMissionWithoutThePlayersShipIsNotSortied) {
    // Written by hand because the fixture's Mission would add the player's ship, and its absence
    // is what matters here.
    s.hg.dir.Write("Data/Sea/m.txt", zvtest::Lines({"zvSea,1,0", "@Reward,100,0", "@Title,no ships"}));
    const std::vector<zv::MissionEntry> list = zv::BuildMissionList(g());
    ASSERT_EQ(list.size(), 1u);
    g().run.Funds = 50;
    g().run.GameState = zv::HarborEntry;
    // Calls the sortie directly without the check before it, so the sortie has to find the missing
    // ship itself and return -1.
    EXPECT_EQ(zv::SortieMission(g(), list[0], zv::SortieDecision::Sortie), -1);
    EXPECT_EQ(shown, std::vector<std::string>{"自艦が配置されていません。"});
    // The cost of 10 must not be taken, nor the state changed, before the ship has been found.
    // Otherwise the player would pay for a battle that never starts.
    EXPECT_EQ(g().run.Funds, 50);
    EXPECT_EQ(g().run.GameState, zv::HarborEntry);
    EXPECT_FALSE(g().harbor.sortieBegun);
}

}  // namespace
