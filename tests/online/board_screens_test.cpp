// The text board and its forms driven by scripted clicks and typing against a fake server: the list,
// scrolling, the own article's delete, a new article, a search, and each failure's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/game.h"
#include "harbor/harbor_fixture.h"
#include "online/board_list.h"
#include "online/board_screens.h"
#include "support/script.h"

namespace {

using zvtest::Click;
using zvtest::HarborGame;
using zvtest::Tap;
using zvtest::Type;
using zvtest::U8;

// One recorded upload. The body is not among the call's arguments, so it is picked up from the
// file the game wrote beforehand. The defaulted comparison lets whole vectors of uploads be
// checked at once.
struct Upload {
    std::string name, title, data, request;  // request: "Data\tmp.dat" as uploaded, the game's text
    bool operator==(const Upload&) const = default;
};

// A board server: lists from a queue of (code, UTF-8 list) and uploads answered from a queue of
// (code, UTF-8 answer).
struct FakeBoard {
    HarborGame& h;
    std::deque<std::pair<int, std::string>> lists;
    std::deque<std::pair<int, std::string>> answers;
    int listed = 0;
    std::vector<Upload> uploads;

    // The callbacks capture this object, so it has to outlive the BoardCalls it returns. The
    // return value of each carries only the code; the text travels through Data/tmp.dat, as with
    // the real transport.
    zv::BoardCalls Calls() {
        zv::BoardCalls c;
        c.list = [this](zv::Game&, int mode) {
            EXPECT_EQ(mode, 1);
            ++listed;
            // With the queue used up the listing fails with -5, so an unexpected extra reload
            // shows up as a failure message. The pair is copied out before the pop, which destroys
            // the queued element.
            auto [code, body] = lists.empty() ? std::pair<int, std::string>{-5, ""} : lists.front();
            if (!lists.empty()) lists.pop_front();
            h.hg.dir.Write("Data/tmp.dat", body);
            return code;
        };
        c.upload = [this](zv::Game&, std::string_view name, std::string_view title, std::string_view data) {
            // The request has to be read before the answer is written, because both use the same
            // file.
            uploads.push_back({std::string(name), std::string(title), std::string(data), h.hg.dir.Read("Data/tmp.dat")});
            // An upload the test did not prepare for is answered with code 1 and no text.
            auto [code, body] = answers.empty() ? std::pair<int, std::string>{1, ""} : answers.front();
            if (!answers.empty()) answers.pop_front();
            h.hg.dir.Write("Data/tmp.dat", body);
            return code;
        };
        // Posts by this name are drawn in their own colour.
        c.adminName = "Admiral";
        return c;
    }
};

// The list as the server sends it (UTF-8): articles "記事1".. with numbers 11.., the first by `first`.
std::string List(int count, const std::string& first = "Kaze") {
    std::string out;
    for (int i = 1; i <= count; ++i) {
        // With i = 2 this gives "@Title,2026/12/02,-,12,記事2", posted by Umi. @cnt,0 announces the
        // one body line that follows. The day is built from "0" and i, so counts should stay below
        // ten.
        out += U8(u8"@Title,2026/12/0") + std::to_string(i) + ",-," + std::to_string(10 + i) + U8(u8",記事") +
               std::to_string(i) + "\r\n@User," + (i == 1 ? first : std::string("Umi")) + "\r\n@cnt,0\r\n" +
               U8(u8"本文") + std::to_string(i) + "\r\n";
    }
    return out;
}

// Matches a whole drawn string, not a part of one, so callers have to pass the full line as the
// board draws it.
bool Drew(HarborGame& h, const std::string& utf8) {
    const std::vector<std::string> drawn = h.Drawn();
    return std::find(drawn.begin(), drawn.end(), utf8) != drawn.end();
}

// What a script does on the board: the questions' answers, the server's answer to the upload, and
// what must come of it.
struct Exchange {
    // The listed count tells whether the board fetched its list again: 1 is the opening fetch
    // alone, 2 includes a reload.
    std::string script;
    std::deque<int> answers;
    std::pair<int, std::string> answer;
    std::vector<std::string> messages;
    std::vector<Upload> uploads;
    int listed;
};

struct Board {
    // The game has to be declared before the server, which is initialised with a reference to it.
    HarborGame h;
    FakeBoard server{h, {}, {}, 0, {}};
    // Escape ends whatever is open at the end: a form's question takes the starting choice.
    explicit Board(const std::string& script) : h(script + zvtest::Taps(500, 600, 20, "ESCAPE")) {
        // Logged in is the default; the test for a missing login resets it before Run.
        h.g().run.LoggedIn = 1;
        // This id decides which articles count as the player's own, and it goes out as the poster
        // of new articles and deletions.
        util::CopyText(h.g().settings.OnlineId, "Kaze");
        h.hg.dir.Write("Data/Net/keep", "");
    }
    int Run() { return zv::TextBoard(h.g(), server.Calls()); }
    // Plays the exchange over `lists` (the first listing and the reload).
    void Play(const Exchange& e, std::deque<std::pair<int, std::string>> lists) {
        // The answers and queues have to be in place before Run, which plays the whole script and
        // returns only when the board closes. One upload answer is queued, so a second upload
        // would get the failing default.
        h.answers = e.answers;
        server.lists = std::move(lists);
        server.answers = {e.answer};
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(h.messages, e.messages);
        EXPECT_EQ(server.uploads, e.uploads);
        EXPECT_EQ(server.listed, e.listed);
    }
};

TEST(TextBoard, ListingAndItsFailures) {
    // The first case queues a list that would succeed, so a result of -1 with no listing proves
    // that the login is checked before the server is asked.
    const struct {
        const char* name;
        bool loggedIn;
        std::pair<int, std::string> list;
        int result;
        std::vector<std::string> messages;
        int listed;
    } cases[] = {
        {"not logged in", false, {0, List(1)}, -1, {"ログインしていないと|利用が出来ません。"}, 0},
        {"the list does not come", true, {-5, ""}, -1, {"通信に失敗しました。"}, 1},
        {"a list", true, {0, List(2)}, 0, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b("");
        b.h.g().run.LoggedIn = c.loggedIn ? 1 : 0;
        b.server.lists = {c.list};
        EXPECT_EQ(b.Run(), c.result);
        EXPECT_EQ(b.h.messages, c.messages);
        EXPECT_EQ(b.server.listed, c.listed);
    }
}

TEST(TextBoard, ShowsFiveAtATimeAndTheChosenArticle) {
    const zv::TextBoardLayout l = zv::LayoutTextBoard();
    {
        // Rows count from 0, so rows[1] is the second article, whose poster, time and body must
        // then appear.
        Board b(Click(10, l.rows[1]));
        b.server.lists = {{0, List(7)}};
        EXPECT_EQ(b.Run(), 0);
        EXPECT_TRUE(Drew(b.h, U8(u8"記事5")));
        EXPECT_FALSE(Drew(b.h, U8(u8"記事6"))) << "five rows";
        EXPECT_TRUE(Drew(b.h, U8(u8"投稿者:Umi 投稿時間:2026/12/02")));
        EXPECT_TRUE(Drew(b.h, U8(u8"本文2")));
    }
    {
        // Seven articles in five rows leave two scroll steps. The third click must change nothing,
        // so the last row shows index 2 + 4 = 6, the seventh article.
        Board b(Click(10, l.down) + Click(20, l.down) + Click(30, l.down) + Click(40, l.rows[4]));
        b.server.lists = {{0, List(7)}};
        EXPECT_EQ(b.Run(), 0);
        EXPECT_TRUE(Drew(b.h, U8(u8"記事7")));
        EXPECT_TRUE(Drew(b.h, U8(u8"本文7"))) << "two steps down at most: row 5 is the seventh";
    }
    {
        Board b("");
        // An empty list that arrives with code 0 is a success: the board opens with a notice and
        // dashes in place of a poster and time.
        b.server.lists = {{0, ""}};
        EXPECT_EQ(b.Run(), 0);
        EXPECT_TRUE(Drew(b.h, U8(u8"表示可能な記事はありません。")));
        EXPECT_TRUE(Drew(b.h, U8(u8"投稿者:- 投稿時間:-")));
    }
}

TEST(TextBoard, OnlyTheOwnArticleCanBeDeleted) {
    const zv::TextBoardLayout l = zv::LayoutTextBoard();
    const std::string ask = "記事 記事1|を削除しますが、|よろしいですか?";
    // A deletion sends kind 5, the title, the poster and the article's number, 11 for the first.
    // Only a successful one fetches the list again, hence 2 listings against 1 after a refusal or
    // a "no". On another poster's article the same click must neither ask nor upload.
    const struct {
        const char* name;
        std::string firstPoster;
        Exchange e;
    } cases[] = {
        {"deleted and the list reloaded", "Kaze",
         {Click(10, l.remove), {zv::AnswerYes}, {0, "OK"}, {ask, "記事を削除しました。"},
          {{"Show", "Del", "BBS", "5\r\n記事1\r\nKaze\r\n11"}}, 2}},
        {"no to the question", "Kaze", {Click(10, l.remove), {zv::AnswerNo}, {0, ""}, {ask}, {}, 1}},
        {"the server refused", "Kaze",
         {Click(10, l.remove), {zv::AnswerYes}, {1, "NG"}, {ask, "正常に記事を削除出来ませんでした。|再度試してください。"},
          {{"Show", "Del", "BBS", "5\r\n記事1\r\nKaze\r\n11"}}, 1}},
        {"someone else's article shows no delete button", "Umi", {Click(10, l.remove), {}, {0, ""}, {}, {}, 1}},
        {"the second article is not ours", "Kaze", {Click(10, l.rows[1]) + Click(20, l.remove), {}, {0, ""}, {}, {}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b(c.e.script);
        // The second list is there for the reload; cases that expect one listing leave it in the
        // queue.
        b.Play(c.e, {{0, List(2, c.firstPoster)}, {0, List(1)}});
    }
}

TEST(TextBoard, NewArticleAndSearchForms) {
    const zv::TextBoardLayout l = zv::LayoutTextBoard();
    // The article form's fields 0 and 1 are the title and the body. In the search form, field 1 is
    // the poster.
    const zv::BoardFormLayout article = zv::LayoutBoardForm(2), search = zv::LayoutBoardForm(3);
    // Opens a field, types into it and confirms, all within six frames. The calls below start ten
    // frames apart so that one field is finished before the next click.
    auto fill = [](int frame, const zv::Rect& r, const std::string& text) {
        return Click(frame, r) + Type(frame + 4, text) + Tap(frame + 6, "RETURN");
    };
    // Forty bytes pass the 38-byte line, so two spill onto the second line and four empty lines
    // fill up the six.
    const std::string body(40, 'b');
    const std::string sentBody = std::string(38, 'b') + "\r\nbb\r\n\r\n\r\n\r\n\r\n";
    // Leaving the new-article form reloads the list even after a cancel, hence 2 listings there. A
    // search stays at 1, because its results come back as the answer to the upload itself. A
    // refusal shows the server's own text without its trailing LF and keeps the form open, so the
    // script still has to cancel and answer the question.
    const struct {
        const char* name;
        Exchange e;
        const char* drawn;  // a title the board shows at the end
    } cases[] = {
        {"a new article",
         {Click(10, l.create) + fill(20, article.fields[0], U8(u8"港")) + fill(30, article.fields[1], body) +
              Click(40, article.ok),
          {}, {0, "OK"}, {"記事を作成しました。"}, {{"Input", "0", "BBS", "0\r\n港\r\nKaze\r\n" + sentBody}}, 2},
         "記事1"},
        {"an empty title, an empty body, then cancelled",
         {Click(10, l.create) + Click(20, article.ok) + Tap(30, "RETURN") + fill(40, article.fields[0], "T") +
              Click(50, article.ok) + Tap(60, "ESCAPE") + Tap(70, "ESCAPE"),
          {zv::AnswerYes}, {0, ""},
          {"記事名を入力して下さい。|最低１文字は入力して下さい。", "本文を入力して下さい。|最低１文字は入力して下さい。",
           "記事の新規作成を取り止めますか？"},
          {}, 2},
         "記事1"},
        {"the server's refusal shown, then cancelled",
         {Click(10, l.create) + fill(20, article.fields[0], "T") + fill(30, article.fields[1], "x") +
              Click(40, article.ok) + Click(50, article.cancel),
          {zv::AnswerYes}, {1, U8(u8"連続投稿は出来ません。\n")}, {"連続投稿は出来ません。", "記事の新規作成を取り止めますか？"},
          {{"Input", "0", "BBS", "0\r\nT\r\nKaze\r\nx\r\n\r\n\r\n\r\n\r\n\r\n"}}, 2},
         "記事1"},
        {"a search by poster alone",
         {Click(10, l.search) + fill(20, search.fields[1], "Umi") + Click(30, search.ok), {}, {0, List(3, "Umi")}, {},
          {{"Search", "100", "BBS", "100\r\n\r\nUmi\r\n"}}, 1},
         "記事3"},
        {"a search of nothing",
         {Click(10, l.search) + Click(20, search.ok) + Tap(30, "ESCAPE") + Tap(40, "ESCAPE"), {zv::AnswerYes}, {0, ""},
          {"検索語句を入力して下さい。|最低１文字は入力して下さい。", "記事の検索を取り止めますか？"}, {}, 1},
         "記事1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b(c.e.script);
        // Both queued lists hold just one article, so 記事3 can only come from the search's answer.
        b.Play(c.e, {{0, List(1)}, {0, List(1)}});
        // The expected title is a CP932 literal while drawn text is recorded as UTF-8, so it is
        // converted before the comparison.
        EXPECT_TRUE(Drew(b.h, util::Cp932ToUtf8(c.drawn)));
    }
}

TEST(TextBoard, TheAdministratorsPostsTakeTheirColour) {
    Board b("");
    b.server.lists = {{0, List(1, "Admiral")}};
    // Recording has to be on before Run, since the colours are kept only in the draw log.
    b.h.Backend().recordDraws = true;
    EXPECT_EQ(b.Run(), 0);
    bool green = false;
    // There is no early exit, so the last time the line was drawn decides. If it was never drawn,
    // green stays false and the test fails.
    for (const auto& op : b.h.Backend().drawLog) {
        if (op.kind == kit::HeadlessBackend::DrawOp::Kind::String && op.text == U8(u8"投稿者:Admiral 投稿時間:2026/12/01")) {
            green = op.colour == zv::colour::Green;
        }
    }
    EXPECT_TRUE(green);
}

}  // namespace
