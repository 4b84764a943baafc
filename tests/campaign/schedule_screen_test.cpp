// The schedule screen on the headless kit: no quests, five titles a page and scrolling, the chosen
// quest's requester and overview, leaving, and where the screen does not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_game.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/quests.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "util/cp932.h"

namespace {

using Op = kit::HeadlessBackend::DrawOp;
using zvtest::Tap;
using zvtest::U8;

// The title and overview are plain literals here, while the tests look drawn text up through U8,
// because the draw log is compared as UTF-8.
zv::QuestRecord Quest(const std::string& title, int owner, const std::string& overview = "") {
    zv::QuestRecord q;
    util::CopyText(q.title, title);
    util::CopyText(q.overview, overview);
    q.ownerModel = owner;
    return q;
}

// The game pointer is empty until Start runs, so a test calls Start before it touches game. A
// second Start in the same test replaces the whole game, quests and input script included.
class Schedule : public ::testing::Test {
protected:
    void Start(const std::string& script, const std::vector<zv::QuestRecord>& quests) {
        game.reset();  // its folder goes first, so that the new one stays the working folder
        game = std::make_unique<zvtest::HeadlessGame>(script);
        static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()).recordDraws = true;
        // An empty list writes no quest file, so the screen is also tried without one. The file
        // has to be in place before ShowSchedule is called.
        if (!quests.empty()) game->dir.Write("Data/qustsav.dat", zv::FormatQuests(quests));
    }
    // The strings of the last frame drawn ("戻る" is drawn last in every frame).
    std::vector<Op> LastFrame() const {
        // Each drawn frame ends with the same string, so two neighbouring markers bound a frame.
        // With markers at log entries 5 and 12, entries 6 to 12 are the last frame.
        const auto& log = static_cast<kit::HeadlessBackend&>(game->kit().GetBackend()).drawLog;
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].kind == Op::Kind::String && log[i].text == U8(u8"戻る")) ends.push_back(i);
        std::vector<Op> out;
        if (ends.empty()) return out;
        // With a single marker the frame starts at the beginning of the log. With none the
        // function has already returned an empty list.
        const std::size_t from = ends.size() > 1 ? ends[ends.size() - 2] + 1 : 0;
        for (std::size_t i = from; i <= ends.back(); ++i)
            if (log[i].kind == Op::Kind::String) out.push_back(log[i]);
        return out;
    }
    // Gives the first exact match or null. The pointer leads into ops, so callers keep the frame
    // in a named vector for as long as they use the result.
    const Op* Find(const std::vector<Op>& ops, const std::string& utf8) const {
        for (const Op& op : ops)
            if (op.text == utf8) return &op;
        return nullptr;
    }
    std::vector<zv::QuestRecord> Six() {
        std::vector<zv::QuestRecord> q;
        // Quests 1 to 5 belong to owner 3 and the sixth to -1, so the requester line alone tells
        // whether the sixth is chosen.
        for (int i = 1; i <= 6; ++i) q.push_back(Quest("任務" + std::to_string(i), i == 6 ? -1 : 3, "概要" + std::to_string(i)));
        return q;
    }

    std::unique_ptr<zvtest::HeadlessGame> game;
};

TEST_F(Schedule, WithoutQuestsItSaysSo) {
    Start(Tap(30, "ESCAPE"), {});
    zv::ShowSchedule(game->g());
    const std::vector<Op> last = LastFrame();
    const Op* none = Find(last, U8(u8"予定はありません。"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->quad[0].y, 210);
    EXPECT_EQ(Find(last, U8(u8"▽")), nullptr) << "nothing to scroll";
}

TEST_F(Schedule, FiveTitlesAPageAndTheKeysScrollToTheSixth) {
    Start(zvtest::Taps(30, 45, 3, "DOWN") + Tap(60, "ESCAPE"), Six());
    zv::ShowSchedule(game->g());
    const std::vector<Op> last = LastFrame();
    EXPECT_EQ(Find(last, U8(u8"任務1")), nullptr) << "scrolled off";
    for (int i = 2; i <= 6; ++i) {
        const Op* t = Find(last, U8(u8"任務") + std::to_string(i));
        ASSERT_NE(t, nullptr) << i;
        // The list has moved by one: title 2 takes the top row at 175 and title 6 the fifth row at
        // 175 + 40 * 4 = 335.
        EXPECT_EQ(t->quad[0].y, 175 + 40 * (i - 2));
    }
    EXPECT_NE(Find(last, U8(u8"△")), nullptr);
    // Both arrows are expected even though the list stands at its end.
    EXPECT_NE(Find(last, U8(u8"▽")), nullptr);
    const Op* requester = Find(last, U8(u8"依頼者：軍令部"));
    ASSERT_NE(requester, nullptr) << "the sixth quest is chosen; its owner is -1";
    EXPECT_EQ(requester->quad[0].x, 45);
    EXPECT_EQ(requester->quad[0].y, 403);
    EXPECT_NE(Find(last, U8(u8"概要6")), nullptr);
}

TEST_F(Schedule, TheFirstPageShowsFiveAndTheArrowsAndTheWheelScroll) {
    // The pointer position comes from the screen's own layout, so the test follows the arrow if it
    // is moved.
    const zv::ScheduleLayout l = zv::LayoutSchedule();
    // Pointing at the down arrow lights it; a click scrolls by one.
    std::string script = "30 mouse " + std::to_string(l.down.x + 4) + " " + std::to_string(l.down.y + 4) + "\n";
    Start(script + Tap(40, "ESCAPE"), Six());
    zv::ShowSchedule(game->g());
    std::vector<Op> last = LastFrame();
    EXPECT_NE(Find(last, U8(u8"任務1")), nullptr);
    EXPECT_EQ(Find(last, U8(u8"任務6")), nullptr);
    EXPECT_NE(Find(last, U8(u8"▼")), nullptr) << "the arrow under the mouse";

    // The pointer is already on the arrow at step 30. Press and release get a step each, and the
    // one click moves the list from titles 1 to 5 to titles 2 to 6.
    Start(script + "31 button left down\n32 button left up\n" + Tap(40, "ESCAPE"), Six());
    zv::ShowSchedule(game->g());
    last = LastFrame();
    EXPECT_EQ(Find(last, U8(u8"任務1")), nullptr);
    EXPECT_NE(Find(last, U8(u8"任務6")), nullptr);

    // Six quests leave just one row to scroll, so a turn of -9 must still end with the sixth title
    // in view.
    Start("30 wheel -9\n" + Tap(40, "ESCAPE"), Six());
    zv::ShowSchedule(game->g());
    last = LastFrame();
    EXPECT_NE(Find(last, U8(u8"任務6")), nullptr) << "the wheel turned towards the player goes down";
}

TEST_F(Schedule, TheRequesterAndAtMostSixOverviewLines) {
    const zv::ScheduleLayout l = zv::LayoutSchedule();
    // Pointing at the first row is enough to choose its quest; the script has no click. The
    // overview has seven parts divided by "|", one more than is shown.
    Start("30 mouse 400 " + std::to_string(l.row[0].y + 10) + "\n" + Tap(40, "ESCAPE"),
          {Quest("護衛", 3, "一|二|三|四|五|六|七")});
    zv::ShowSchedule(game->g());
    const std::vector<Op> last = LastFrame();
    EXPECT_NE(Find(last, U8(u8"依頼者：")), nullptr) << "an added model without a name";
    const char8_t* lines[] = {u8"一", u8"二", u8"三", u8"四", u8"五", u8"六"};
    for (int i = 0; i < 6; ++i) {
        const Op* op = Find(last, U8(lines[i]));
        ASSERT_NE(op, nullptr) << i;
        EXPECT_EQ(op->quad[0].x, 45);
        // The lines stand 26 apart, from 433 for the first to 433 + 26 * 5 = 563 for the sixth.
        EXPECT_EQ(op->quad[0].y, 433 + 26 * i);
    }
    EXPECT_EQ(Find(last, U8(u8"七")), nullptr);
}

TEST(Requester, LineByOwner) {
    zvtest::HeadlessGame h("", false);
    EXPECT_EQ(zv::RequesterLine(h.g(), -1), "依頼者：軍令部");
    // Only -1 names the general staff. The other negative owners get the bare label, just like
    // added models without a name.
    for (int owner : {0, 3, 20, 21, -2, -9999}) EXPECT_EQ(zv::RequesterLine(h.g(), owner), "依頼者：") << owner;
}

TEST_F(Schedule, LeavingRestoresTheMouseAndTheCursor) {
    // Escape, a right click and a left click at (620, 100) each close the screen. The mouse first
    // goes to (500, 500), so finding it at (123, 45) afterwards proves that it was put back.
    for (const std::string& leave : {Tap(30, "ESCAPE"), std::string("30 button right down\n31 button right up\n"),
                                     std::string("30 mouse 620 100\n31 button left down\n32 button left up\n")}) {
        Start("20 mouse 500 500\n" + leave, {});
        game->kit().SetMouse(123, 45);
        game->g().cursorVisible = false;
        zv::ShowSchedule(game->g());
        int x = 0, y = 0;
        game->kit().GetMouse(x, y);
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 45);
        EXPECT_FALSE(game->g().cursorVisible);
        // The last leaving input comes at step 32, so a count below 80 shows that the screen
        // closed soon after it.
        EXPECT_LT(game->kit().FrameCount(), 80u);
    }
}

TEST_F(Schedule, NotInEditorModeNorWithNetworkSeats) {
    // Each pass sets just one of the two conditions: editor mode with no network ships, then two
    // network ships outside editor mode. Either alone must keep the screen shut.
    for (int editor : {1, 0}) {
        Start(Tap(30, "ESCAPE"), Six());
        game->g().run.EditorMode = editor;
        game->g().mission.info.netShipCount = editor ? 0 : 2;
        zv::ShowSchedule(game->g());
        // No frame at all means the call returned before its loop, without waiting for the Escape
        // at step 30.
        EXPECT_EQ(game->kit().FrameCount(), 0u);
    }
}

}  // namespace
