// The result screen on the headless kit: the report's lines, the count-up of the reward with its
// sound, the money paid in whole units on leaving, and a reward of nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/headless_game.h"
#include "campaign/result_screen.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "support/wav.h"
#include "util/cp932.h"

namespace {

using Op = kit::HeadlessBackend::DrawOp;
using zvtest::Tap;
using zvtest::U8;

TEST(ResultTally, TheMoneyShownAndTheRewardLeft) {
    struct Case {
        int funds, reward, counted;
        long long shown, left;
    } cases[] = {
        {1000, 500, 0, 1000, 500},     {1000, 500, 1, 1005, 495},  {1000, 500, 50, 1250, 250},
        {1000, 500, 99, 1495, 5},      {1000, 500, 100, 1500, 0},  {1000, 500, 400, 1500, 0},
        {1000, 150, 1, 1001, 148},     {1000, 150, 100, 1150, 0},  {0, 0, 50, 0, 0},
        {INT_MAX, 1000, 100, static_cast<long long>(INT_MAX) + 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.funds) + " + " + std::to_string(c.reward) + " after " + std::to_string(c.counted));
        const zv::ResultTally t = zv::TallyAfter(c.funds, c.reward, c.counted);
        EXPECT_EQ(t.shownFunds, c.shown);
        EXPECT_EQ(t.rewardLeft, c.left);
    }
}

TEST(ResultTally, TheSumStaysAnInt) {
    EXPECT_EQ(zv::FundsAfterReward(100, 250), 350);
    EXPECT_EQ(zv::FundsAfterReward(INT_MAX - 5, 10), INT_MAX);
    EXPECT_EQ(zv::FundsAfterReward(10, -30), -20);
}

class Results : public ::testing::Test {
protected:
    void Run(const std::string& script, int funds, int reward, zv::ReportCounts counts = {4, 1, 6, 5}) {
        game = std::make_unique<zvtest::HeadlessGame>(script);
        Backend().recordDraws = true;
        game->dir.Write("Media/SE/C_SE.wav", zvtest::MakeWav(0.05));
        zv::Game& g = game->g();
        g.media.resultSound = g.kit.LoadSound("Media\\SE\\C_SE.wav", false);
        g.run.Funds = funds;
        g.campaign.reward = reward;
        zv::ReportCounts& r = g.battle.Report;
        r = counts;
        util::CopyText(r.campNameA, "味方");
        util::CopyText(r.campNameB, "敵");
        zv::ShowResults(g);
    }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()); }
    // The money line of every frame, in order.
    std::vector<std::string> MoneyLines() const {
        std::vector<std::string> out;
        for (const Op& op : static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()).drawLog)
            if (op.kind == Op::Kind::String && op.text.rfind(U8(u8"資金:"), 0) == 0) out.push_back(op.text);
        return out;
    }
    const Op* Line(const std::string& utf8) const {
        for (const Op& op : static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()).drawLog)
            if (op.kind == Op::Kind::String && op.text == utf8) return &op;
        return nullptr;
    }
    // The kit time the counting sound last started from its beginning (0: never).
    int LastSoundStart() {
        const auto* info = Backend().SoundInfo(game->g().media.resultSound);
        return info ? info->startMs : -1;
    }

    std::unique_ptr<zvtest::HeadlessGame> game;
};

TEST_F(Results, EveryLineAtItsPlace) {
    Run(Tap(40, "Z") + Tap(150, "Z"), 1000, 500);
    struct Expect {
        const char8_t* text;
        int x, y;
    } lines[] = {
        {u8"味方　出撃艦艇数:4隻", 385, 205},
        {u8"　　　　　損失艦艇数:1隻", 385, 245},
        {u8"　　　　　残存艦艇数:3隻", 385, 285},
        {u8"敵　会敵艦艇数:6隻", 385, 345},
        {u8"　　　　　撃沈艦艇数:5隻", 385, 405},
        {u8"　　　　　残存艦艇数:1隻", 385, 445},
        {u8"資金:1000 ＋500", 445, 505},
        {u8"資金:1500 ＋0", 445, 505},
    };
    for (const Expect& e : lines) {
        SCOPED_TRACE(U8(e.text));
        const Op* op = Line(U8(e.text));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->quad[0].x, e.x);
        EXPECT_EQ(op->quad[0].y, e.y);
    }
    int rules = 0;
    for (const Op& op : Backend().drawLog)
        if (op.kind == Op::Kind::String && op.text == "======================" && op.quad[0].y == 325) rules += op.quad[0].x == 405;
    EXPECT_GT(rules, 0) << "the first rule at (405, 325)";
}

// Ships run as one formation count once when the battle opens and each when sunk: the sheet never
// shows fewer ships met than sunk, nor a negative remainder, on either side.
TEST_F(Results, AFormationSunkShipByShipLeavesNoNegativeCount) {
    Run(Tap(40, "Z") + Tap(150, "Z"), 1000, 500, {1, 2, 1, 2});
    for (const char8_t* text : {u8"味方　出撃艦艇数:2隻", u8"敵　会敵艦艇数:2隻", u8"　　　　　撃沈艦艇数:2隻"})
        EXPECT_NE(Line(U8(text)), nullptr) << U8(text);
    int zeros = 0;
    for (const Op& op : Backend().drawLog)
        if (op.kind == Op::Kind::String && op.text == U8(u8"　　　　　残存艦艇数:0隻")) ++zeros;
    EXPECT_GT(zeros, 0);
    for (const Op& op : Backend().drawLog)
        EXPECT_EQ(op.text.find(U8(u8"残存艦艇数:-")), std::string::npos) << op.text;
}

TEST_F(Results, TheRewardCountsUpOverAHundredFramesWithItsSoundAndIsPaid) {
    Run(Tap(40, "Z") + Tap(200, "RETURN"), 1000, 500);
    const std::vector<std::string> money = MoneyLines();
    // Before the press the reward waits; each counted frame moves 5; after 100 frames the sum.
    EXPECT_EQ(money[40], U8(u8"資金:1000 ＋500")) << "the frame that saw the press";
    EXPECT_EQ(money[41], U8(u8"資金:1005 ＋495"));
    EXPECT_EQ(money[90], U8(u8"資金:1250 ＋250"));
    EXPECT_EQ(money[139], U8(u8"資金:1495 ＋5"));
    EXPECT_EQ(money[140], U8(u8"資金:1500 ＋0"));
    EXPECT_EQ(money.back(), U8(u8"資金:1500 ＋0"));
    EXPECT_EQ(game->g().run.Funds, 1500);
    // The sound goes with count frames 1, 21, 41, 61 and 81 (kit frames 41 .. 121), not after.
    EXPECT_NEAR(LastSoundStart(), 121 * 1000 / 60, 17);
}

TEST_F(Results, LeavingDuringTheCountPaysTheWholeReward) {
    // 1 % of 150 is 1.5 a frame: the money shown has a fraction when the player leaves.
    Run(Tap(40, "Z") + Tap(47, "Z"), 1000, 150);
    const std::vector<std::string> money = MoneyLines();
    EXPECT_EQ(money[41], U8(u8"資金:1001 ＋148"));
    EXPECT_EQ(money[47], U8(u8"資金:1150 ＋0")) << "leaving shows the sum";
    EXPECT_EQ(game->g().run.Funds, 1150);
}

TEST_F(Results, ARewardOfNothingCountsNothingAndAddsNothing) {
    Run(Tap(40, "Z") + Tap(60, "Z"), 1000, 0);
    for (const std::string& line : MoneyLines()) EXPECT_EQ(line, U8(u8"資金:1000 ＋0"));
    EXPECT_EQ(game->g().run.Funds, 1000);
    EXPECT_EQ(LastSoundStart(), 0) << "the counting sound never played";
}

TEST_F(Results, TheScreenFadesInAndOutOverThirtyFiveFrames) {
    Run(Tap(40, "Z") + Tap(160, "Z"), 0, 100);
    // 40 frames waiting, 100 counting from the press, then the frames until the second press and
    // 35 frames fading out.
    EXPECT_EQ(MoneyLines().size(), 161u + 35u);
    EXPECT_EQ(game->g().run.Funds, 100);
}

}  // namespace
