// The starting-ship choice: the candidate list, the funds left with their floor of 100, a candidate
// whose file is missing, the choice itself and a missing "Data\ShipData.txt".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog.h"
#include "campaign/sea_fixture.h"
#include "campaign/starting_ship.h"
#include "ship/save_game.h"

namespace {

using zvtest::SeaGame;

// Each case is funds, price and expected remainder. 10000 - 9900 lands exactly on the floor, 10000
// - 9899 keeps its 101, and 10000 - 9901 would leave 99 and is raised to 100. The floor also holds
// when nothing is paid, so 50 becomes 100. A negative price is subtracted like any other: 10000 -
// (-5) = 10005.
TEST(StartingShip, FundsLeftNeverFallBelowAHundred) {
    struct Case {
        int funds, price, left;
    } cases[] = {
        {10000, 0, 10000}, {10000, 9900, 100}, {10000, 9899, 101}, {10000, 9901, 100},
        {10000, 250000, 100}, {50, 0, 100}, {10000, -5, 10005},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::FundsAfterPurchase(c.funds, c.price), c.left) << c.funds << " " << c.price;
}

// Six rows go in and three ships come out, in file order. The comment, the Block row and the path
// that climbs out with ".." are dropped without failing the read. The Big row ends in a bare line
// feed, the others in CR LF, and both endings must parse.
TEST(StartingShip, TheListReadsShipRowsOnly) {
    SeaGame s;
    s.hg.dir.Write("Data/ShipData.txt",
                   "; starting ships\r\n"
                   "Ship,Data\\Ship\\Small.dat,小さな艇|安い\r\n"
                   "Block,not,a ship\r\n"
                   "Ship,..\\outside.dat,unsafe|path\r\n"
                   "Ship,Data\\Ship\\Big.dat,一行だけ\n"
                   "Ship,Data\\Ship\\None.dat\r\n");
    std::vector<zv::StartingShip> ships;
    ASSERT_TRUE(zv::ReadStartingShips(ships));
    ASSERT_EQ(ships.size(), 3u);
    EXPECT_EQ(ships[0].path, "Data\\Ship\\Small.dat");
    EXPECT_EQ(ships[0].lines[0], "小さな艇");
    EXPECT_EQ(ships[0].lines[1], "安い");
    EXPECT_EQ(ships[1].path, "Data\\Ship\\Big.dat");
    EXPECT_EQ(ships[1].lines[0], "一行だけ");
    // The description is split at "|"; without a second half the second line is empty, and without
    // any description the row still counts as a ship.
    EXPECT_EQ(ships[1].lines[1], "");
    EXPECT_EQ(ships[2].path, "Data\\Ship\\None.dat");
    EXPECT_EQ(ships[2].lines[0], "");
}

// All three candidates are loaded into slot 0 one after the other, so the order matters: the
// missing file comes last, when Big still fills the slot, and must clear it as well as cost 0.
TEST(StartingShip, PricesOfCandidatesAndAMissingFile) {
    SeaGame s;
    // Small: hull 5 + bridge 10 + gun 20; Big adds an engine 30 and a magazine 10.
    EXPECT_EQ(zv::LoadStartingShip(s.g(), {"Data\\Ship\\Small.dat", {}}, 0), 35);
    EXPECT_STREQ(s.ship(0).name, "小艇");
    EXPECT_EQ(zv::LoadStartingShip(s.g(), {"Data\\Ship\\Big.dat", {}}, 0), 75);
    EXPECT_EQ(zv::LoadStartingShip(s.g(), {"Data\\Ship\\None.dat", {}}, 0), 0);
    EXPECT_EQ(s.ship(0).liveBlocks, 0);  // an empty ship, not the one shown before
    EXPECT_STREQ(s.ship(0).name, "");
}

TEST(StartingShip, AMissingListReturnsAtOnceWithTenThousand) {
    SeaGame s("0 key RETURN down\n");  // nothing must wait for this key
    std::vector<std::string> shown;
    // The hook outlives this function and holds a reference to shown, so it has to be cleared once
    // the call is over.
    zv::DialogAutomation().answer = [&](std::string_view text, int, int) {
        shown.emplace_back(text);
        return zv::AnswerYes;
    };
    // A starting value of 3 proves that the 10000 was set by the call and not left from before.
    s.g().run.Funds = 3;
    zv::ChooseStartingShip(s.g());
    zv::DialogAutomation().answer = nullptr;
    EXPECT_EQ(s.g().run.Funds, 10000);
    EXPECT_EQ(shown, std::vector<std::string>{"初期で配備されている艦を|選択して下さい。|艦によって軍資金の初期値が|変わります。"});
    EXPECT_STREQ(s.g().campaign.ShipPath, "");
    EXPECT_FALSE(s.hg.dir.Exists("Data/SaveGame.dat"));
}

// Right moves to the second candidate, Enter chooses it; every question is answered Yes.
TEST(StartingShip, ChoosingTheSecondCandidate) {
    // Right is released at frame 4, well before Enter goes down at 8, so the two presses are read
    // apart.
    SeaGame s("3 key RIGHT down\n4 key RIGHT up\n8 key RETURN down\n9 key RETURN up\n");
    s.hg.dir.Write("Data/ShipData.txt", "Ship,Data\\Ship\\Small.dat,a|b\r\nShip,Data\\Ship\\Big.dat,c|d\r\n");
    std::vector<std::string> shown;
    zv::DialogAutomation().answer = [&](std::string_view text, int, int) {
        shown.emplace_back(text);
        return zv::AnswerYes;
    };
    zv::ChooseStartingShip(s.g());
    zv::DialogAutomation().answer = nullptr;
    // The opening message comes first and the confirmation second; the assertion also guards the
    // index below.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "この艦でよろしいですか？");
    EXPECT_STREQ(s.g().campaign.ShipPath, "Data\\Ship\\Big.dat");
    EXPECT_EQ(s.g().run.Funds, 10000 - 75);
    EXPECT_STREQ(s.g().ships.working->name, "Big");   // the harbor builds the chosen ship
    EXPECT_STREQ(s.g().ships.backup->name, "Big");
    // By the prices above Small has no engine, so this cell shows that the blocks of Big were
    // copied and not just its name.
    EXPECT_EQ(s.g().ships.backup->cells[1][0][0].blockType, zvtest::kEngine);
    EXPECT_FLOAT_EQ(s.ship(0).position[0], 0.0f);
    // The choice is saved at once, with the path of the ship as plain text in the file.
    EXPECT_NE(s.hg.dir.Read("Data/SaveGame.dat").find("Data\\Ship\\Big.dat"), std::string::npos);
    EXPECT_NE(s.g().run.GameState, zv::Quit);
}

// Yes to the quit question leaves everything unchosen: the path stays empty and no save file
// appears, though a valid candidate was on show.
TEST(StartingShip, EscapeAnsweredYesQuits) {
    SeaGame s("3 key ESCAPE down\n4 key ESCAPE up\n");
    s.hg.dir.Write("Data/ShipData.txt", "Ship,Data\\Ship\\Small.dat,a|b\r\n");
    std::vector<std::string> shown;
    zv::DialogAutomation().answer = [&](std::string_view text, int, int) {
        shown.emplace_back(text);
        return zv::AnswerYes;
    };
    zv::ChooseStartingShip(s.g());
    zv::DialogAutomation().answer = nullptr;
    EXPECT_EQ(s.g().run.GameState, zv::Quit);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "終了しますか？");
    EXPECT_STREQ(s.g().campaign.ShipPath, "");
    EXPECT_FALSE(s.hg.dir.Exists("Data/SaveGame.dat"));
}

}  // namespace
