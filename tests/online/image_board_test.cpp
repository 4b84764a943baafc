// The image board against a fake server: the pictures fetched for the list (only under plain names),
// the article view and its delete, the new image article's checks, and the list's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/game.h"
#include "harbor/harbor_fixture.h"
#include "online/board_list.h"
#include "online/board_screens.h"
#include "support/png_header.h"
#include "support/script.h"

namespace {

using zvtest::Click;
using zvtest::HarborGame;
using zvtest::Tap;
using zvtest::U8;

// Stands in for the server through the functions a BoardCalls holds. Answers and requests pass
// through Data/tmp.dat, as a real exchange would: the list and picture calls leave their answer
// there, and the upload calls read the request the board has just written. The functions keep a
// pointer to this object, so it must stay where it is for as long as they can be called.
struct ImageServer {
    explicit ImageServer(HarborGame& game) : h(game) {}
    HarborGame& h;
    std::pair<int, std::string> list{0, ""};
    // Takes the file away while the list call still returns its code, so code 0 can come with
    // nothing to read.
    bool listUnreadable = false;
    std::vector<std::string> fetched;
    std::vector<std::string> uploads;  // "name/title/data: request" or "image PATH: request"
    int answer = 0;

    zv::BoardCalls Calls() {
        zv::BoardCalls c;
        c.list = [this](zv::Game&, int mode) {
            EXPECT_EQ(mode, 3);
            if (listUnreadable) {
                std::filesystem::remove("Data/tmp.dat");
            } else {
                h.hg.dir.Write("Data/tmp.dat", list.second);
            }
            return list.first;
        };
        c.fetchImage = [this](zv::Game&, std::string_view name) {
            fetched.emplace_back(name);
            // A name containing "missing" gets 404, yet text is still written to the answer file.
            // A board that went by the file instead of the code would store "Not Found" as a
            // picture.
            const bool missing = name.find("missing") != std::string_view::npos;
            h.hg.dir.Write("Data/tmp.dat", missing ? "Not Found" : zvtest::Png(64, 48));
            return missing ? 404 : 200;
        };
        c.upload = [this](zv::Game&, std::string_view name, std::string_view title, std::string_view data) {
            // The request is read during the call, because the next exchange writes over the same
            // file.
            uploads.push_back(std::string(name) + "/" + std::string(title) + "/" + std::string(data) + ": " +
                              h.hg.dir.Read("Data/tmp.dat"));
            return answer;
        };
        c.uploadImage = [this](zv::Game&, std::string_view path) {
            uploads.push_back("image " + std::string(path) + ": " + h.hg.dir.Read("Data/tmp.dat"));
            return answer;
        };
        return c;
    }
};

// One article as the server lists it. The number appears twice, as the id and inside the title:
// number 2 gives the title 絵2, and both come back in the delete request.
std::string Article(int number, const std::string& image, const std::string& poster) {
    return U8(u8"@Title,2026/12/18,") + image + "," + std::to_string(number) + U8(u8",絵") + std::to_string(number) +
           "\n@User," + poster + "\n@cnt,0," + image + "\n" + U8(u8"本文") + "\n";
}

struct Board {
    // The server's initialiser takes h, so h must stay declared first.
    HarborGame h;
    ImageServer server{h};
    // The ESCAPE taps are added behind every script, so a case that never leaves the board itself,
    // such as the one with an empty script, still ends.
    explicit Board(const std::string& script) : h(script + zvtest::Taps(500, 600, 20, "ESCAPE")) {
        h.g().run.LoggedIn = 1;
        // The player's own name decides which articles can be deleted: those posted by Kaze, not
        // those by Umi.
        util::CopyText(h.g().settings.OnlineId, "Kaze");
        h.hg.dir.Write("Data/Net/keep", "");
    }
    int Run() { return zv::ImageBoard(h.g(), server.Calls()); }
    // Compares whole strings, so a text that is only part of a longer drawn line does not count.
    bool Drew(const std::string& utf8) {
        const std::vector<std::string> d = h.Drawn();
        return std::find(d.begin(), d.end(), utf8) != d.end();
    }
};

// Articles 2 and 4 have a path in the picture's name and are refused before the server is asked,
// so the fetched list holds two names out of four. Article 3 has a plain name and is asked for,
// but fails.
TEST(ImageBoard, PicturesComeOnlyUnderPlainNames) {
    Board b("");
    b.server.list = {0, Article(1, "a.png", "Umi") + Article(2, "..\\..\\Data.txt", "Umi") + Article(3, "missing.png", "Umi") +
                            Article(4, "sub/b.png", "Umi")};
    EXPECT_EQ(b.Run(), 0);
    EXPECT_EQ(b.server.fetched, (std::vector<std::string>{"a.png", "missing.png"}));
    EXPECT_EQ(b.h.hg.dir.Read("Data/Net/a.png"), zvtest::Png(64, 48));
    EXPECT_FALSE(std::filesystem::exists("Data/Net/missing.png")) << "a failed fetch leaves the article without a picture";
    EXPECT_TRUE(b.Drew(U8(u8"絵4"))) << "an article without its picture is still listed";
}

TEST(ImageBoard, ListFailures) {
    const struct {
        const char* name;
        bool loggedIn;
        int code;
        bool unreadable;
        std::string message;
    } cases[] = {
        {"not logged in", false, 0, false, "ログインしていないと|利用が出来ません。"},
        {"no answer", true, -5, false, "通信に失敗しました。"},
        {"an answer that cannot be read", true, 0, true, "正常に情報を取得出来ませんでした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so messages and files of one case cannot reach the next.
        Board b("");
        b.h.g().run.LoggedIn = c.loggedIn ? 1 : 0;
        b.server.list = {c.code, ""};
        b.server.listUnreadable = c.unreadable;
        EXPECT_EQ(b.Run(), -1);
        EXPECT_EQ(b.h.messages, std::vector<std::string>{c.message});
    }
    // An empty list with code 0 is no failure: the board opens, returns 0 and draws the notice on
    // itself, where the failures above return -1 and show a message.
    Board empty("");
    EXPECT_EQ(empty.Run(), 0);
    EXPECT_TRUE(empty.Drew(U8(u8"参加可能な記事はありません。")));
}

TEST(ImageBoard, TheArticleViewAndItsDelete) {
    const zv::ImageBoardLayout l = zv::LayoutImageBoard();
    const zv::ArticleViewLayout v = zv::LayoutArticleView();
    {
        // Hovering names the article; a click opens it; the own article's delete goes to "ImgBBS".
        Board b(Click(10, l.cells[1]) + Click(20, v.remove));
        b.h.answers = {zv::AnswerYes};
        b.server.list = {0, Article(1, "a.png", "Umi") + Article(2, "b.png", "Kaze")};
        EXPECT_EQ(b.Run(), 0);
        EXPECT_TRUE(b.Drew(U8(u8"左クリックで記事内容表示")));
        EXPECT_TRUE(b.Drew(U8(u8"投稿者:Kaze 投稿時間:2026/12/18")));
        // The request's lines after the first are the title, the poster and the number of the
        // article that was clicked, here the second in the list.
        EXPECT_EQ(b.server.uploads, (std::vector<std::string>{"Show/Del/ImgBBS: 5\r\n絵2\r\nKaze\r\n2"}));
        EXPECT_EQ(b.h.messages, (std::vector<std::string>{"記事 絵2|を削除しますが、|よろしいですか?", "記事を削除しました。"}));
    }
    {
        // Someone else's article has no delete; a click on the picture enlarges it, another restores it.
        Board b(Click(10, l.cells[0]) + Click(20, v.remove) + Click(30, v.picture) + Click(40, v.picture) +
                Click(50, v.back));
        // The poster is Umi and the player Kaze, so the click where the delete would be must
        // neither send a request nor ask for confirmation.
        b.server.list = {0, Article(1, "a.png", "Umi")};
        EXPECT_EQ(b.Run(), 0);
        EXPECT_TRUE(b.server.uploads.empty());
        EXPECT_TRUE(b.h.messages.empty());
        EXPECT_TRUE(b.Drew(U8(u8"左クリックで元に戻る")));
    }
}

TEST(ImageBoard, ANewImageArticleNeedsAPicture) {
    const zv::ImageBoardLayout l = zv::LayoutImageBoard();
    const zv::BoardFormLayout f = zv::LayoutBoardForm(2);
    // Fills one field: click, type four frames later, RETURN two frames after that. A call
    // starting at frame 20 runs to 26, so the next may start at 30 without overlapping.
    auto fill = [](int frame, const zv::Rect& r, const std::string& text) {
        return Click(frame, r) + zvtest::Type(frame + 4, text) + Tap(frame + 6, "RETURN");
    };
    // OK at frame 40 is refused for want of a picture and the form stays open. ESCAPE at frame 50
    // then raises the question about giving up, which takes the one prepared answer.
    Board b(Click(10, l.create) + fill(20, f.fields[0], "T") + fill(30, f.fields[1], "x") + Click(40, f.ok) +
            Tap(50, "ESCAPE"));
    b.h.answers = {zv::AnswerYes};
    EXPECT_EQ(b.Run(), 0);
    EXPECT_EQ(b.h.messages, (std::vector<std::string>{"画像が選択されていません。", "記事の新規作成を取り止めますか？"}));
    EXPECT_TRUE(b.server.uploads.empty());
}

}  // namespace
