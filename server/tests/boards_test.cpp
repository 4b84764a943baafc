// Both boards over the wire: posts as the game uploads them, the lists, pictures, searches and deletion.
#include "fixture.h"

namespace zvs::test {
namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(40, '\x7f');

class BoardTest : public ServerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(Account("useradd.php", "Kaiten", kPw).status, 200);
        ASSERT_EQ(Account("useradd.php", "Other", kPw).status, 200);
    }
    // The request file the game writes: kind, title, poster, then the body lines.
    static std::string RequestFile(int kind, const std::string& title, const std::string& poster,
                                   const std::string& rest) {
        // The last part depends on the kind: six body lines for a post (0 or 2), the article
        // number for a deletion (5), the body term for a search (100 or 101).
        return std::to_string(kind) + "\r\n" + title + "\r\n" + poster + "\r\n" + rest;
    }
    static std::string SixLines(const std::string& first) { return first + "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"; }

    Answer PostText(const std::string& title, const std::string& poster, const std::string& source = "127.0.0.1") {
        return server_->Send(BoardUpload(RequestFile(0, title, poster, SixLines("body")), "Input", "0", "BBS"), source);
    }
    Answer PostImage(const std::string& image, const std::string& title) {
        // The poster and the address are fixed, so a picture post here passes the log-in check and
        // a refusal points at the picture or the text.
        return server_->Send(ImagePost(image, RequestFile(2, title, "Kaiten", SixLines("pic"))));
    }
    Answer List(int mode) { return Post("zelbbs.php", "mode=" + std::to_string(mode)); }
    Answer Remove(const std::string& poster, std::int64_t number, const std::string& board,
                  const std::string& source = "127.0.0.1") {
        // The number stands where a post has its body lines, without a line end after it.
        return server_->Send(
            BoardUpload(RequestFile(5, "t", poster, std::to_string(number)), "Show", "Del", board), source);
    }
    Answer Search(int kind, const std::string& title, const std::string& poster, const std::string& body) {
        return server_->Send(BoardUpload(RequestFile(kind, title, poster, body), "Search", std::to_string(kind),
                                         kind == 101 ? "ImgBBS" : "BBS"));
    }
    // Lists hold the newest article first, so this is the number of the latest post. On an empty
    // board at(0) throws and the test fails there instead of going on with a made-up number.
    std::int64_t FirstNumber(int board) { return storage_->ListArticles(Board(board), 1).at(0).id; }
};

TEST_F(BoardTest, ATextArticleIsPostedAndListedInTheGamesFormat) {
    // The game writes "出撃" in its own text (CP932); the list gives it back in UTF-8.
    const std::string title = "\xE5\x87\xBA\xE6\x92\x83, 'go\"";
    Answer posted = PostText("\x8F\x6F\x8C\x82, 'go\"", "Kaiten");
    EXPECT_EQ(posted.status, 200) << posted.body;
    Answer list = List(1);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.Header("x-FileSize"), std::to_string(list.body.size()));
    std::int64_t id = FirstNumber(0);
    // An article without a picture has "-" where a picture article has its file name. The number
    // is read from the storage, so the test does not depend on where numbering starts.
    EXPECT_EQ(list.body, "@Title,2026/12/18 00:00,-," + std::to_string(id) + "," + title +
                             "\r\n@User,Kaiten\r\n@cnt,5\r\nbody\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    EXPECT_EQ(List(3).body, "") << "the image board is separate";
}

TEST_F(BoardTest, NewestArticlesComeFirst) {
    ASSERT_EQ(PostText("first", "Kaiten").status, 200);
    ASSERT_EQ(PostText("second", "Other").status, 200);
    std::string list = List(1).body;
    // The clock does not move between the two posts, so their times are equal and the order cannot
    // come from the time alone. The comma before and the line end after tie each match to the
    // title field.
    EXPECT_LT(list.find(",second\r\n"), list.find(",first\r\n"));
}

TEST_F(BoardTest, APictureIsStoredAndServedByTheNameTheListGives) {
    Answer posted = PostImage(kPng, "pic");
    ASSERT_EQ(posted.status, 200) << posted.body;
    Article stored = storage_->ListArticles(Board::Image, 1).at(0);
    const std::string& name = stored.image_name;
    // The name is 16 characters and then ".png", 20 in all.
    EXPECT_EQ(name.size(), 20u);
    EXPECT_EQ(name.substr(16), ".png");
    // The picture name must appear twice, in the title line in place of "-" and after the count,
    // because both places are compared byte by byte.
    EXPECT_EQ(List(3).body, "@Title,2026/12/18 00:00," + name + "," + std::to_string(stored.id) +
                                ",pic\r\n@User,Kaiten\r\n@cnt,5," + name + "\r\npic\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    Answer image = server_->Send("GET /zelBBS/img/" + name + " HTTP/1.0\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(image.status, 200);
    EXPECT_EQ(image.body, kPng);
    EXPECT_EQ(image.Header("Content-Type"), "image/png");
}

TEST_F(BoardTest, OnlyThePosterLoggedInFromTheAskingAddressDeletes) {
    ASSERT_EQ(PostText("mine", "Kaiten").status, 200);
    std::int64_t id = FirstNumber(0);
    // The refusals run before the real deletion, while the article still exists. A wrong poster or
    // address gives 403, but the right poster on the wrong board gives 404, since the number is
    // looked up on the named board.
    EXPECT_EQ(Remove("Other", id, "BBS").status, 403);
    EXPECT_EQ(Remove("Kaiten", id, "BBS", "127.0.0.2").status, 403) << "Kaiten never logged in from there";
    EXPECT_EQ(Remove("Kaiten", id, "ImgBBS").status, 404) << "not on the image board";
    // Shows that none of the three refused requests removed the article; otherwise the 200 below
    // would prove nothing.
    ASSERT_TRUE(storage_->FindArticle(Board::Text, id));
    Answer removed = Remove("Kaiten", id, "BBS");
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(List(1).body, "");
    EXPECT_EQ(Remove("Kaiten", id, "BBS").status, 404);
}

TEST_F(BoardTest, DeletingAPictureArticleDeletesThePicture) {
    ASSERT_EQ(PostImage(kPng, "pic").status, 200);
    // This copy is taken before the deletion, because the picture name is needed afterwards to
    // look for the file.
    Article stored = storage_->ListArticles(Board::Image, 1).at(0);
    ASSERT_EQ(Remove("Kaiten", stored.id, "ImgBBS").status, 200);
    EXPECT_FALSE(storage_->Image(stored.image_name));
    EXPECT_EQ(server_->Send("GET /zelBBS/img/" + stored.image_name + " HTTP/1.0\r\n\r\n").status, 404);
}

TEST_F(BoardTest, PostingNeedsALogInFromTheSameAddress) {
    EXPECT_EQ(PostText("t", "Kaiten", "127.0.0.2").status, 403);
    EXPECT_EQ(PostText("t", "Nobody").status, 403);
    // One second more than a day (86400 + 1). The server reads the clock through the fixture, so
    // the log-in ages without a restart.
    now_ += 86401;  // the log-in is too old
    EXPECT_EQ(PostText("t", "Kaiten").status, 403);
    EXPECT_EQ(List(1).body, "");
}

TEST_F(BoardTest, SearchesMatchEveryFilledTerm) {
    ASSERT_EQ(server_->Send(BoardUpload(RequestFile(0, "Fleet news", "Kaiten", SixLines("big guns")), "Input",
                                        "0", "BBS")).status, 200);
    ASSERT_EQ(server_->Send(BoardUpload(RequestFile(0, "Harbor", "Other", SixLines("big hull")), "Input", "0",
                                        "BBS")).status, 200);
    // An empty term does not filter, and filled terms must match together: "Fleet" alone finds one
    // article, but "Fleet" with poster "Other" finds none. A term may match inside a line, as
    // "hull" does in "big hull". Where both articles match, the newer one, "Harbor", is expected
    // first.
    struct Case {
        const char *title, *poster, *body;
        std::vector<std::string> found;
    } cases[] = {
        {"Fleet", "", "", {"Fleet news"}},
        {"", "Other", "", {"Harbor"}},
        {"", "", "big", {"Harbor", "Fleet news"}},
        {"", "", "hull", {"Harbor"}},
        {"Fleet", "Other", "", {}},
        {"", "", "4", {"Harbor", "Fleet news"}},
    };
    for (const Case& c : cases) {
        Answer answer = Search(100, c.title, c.poster, c.body);
        ASSERT_EQ(answer.status, 200);
        std::vector<std::string> titles;
        // Collects the titles in list order. From a line such as "@Title,2026/12/18
        // 00:00,-,2,Harbor" the text after the last comma is "Harbor", which works because the
        // titles posted here hold no comma.
        for (std::size_t at = answer.body.find("@Title,"); at != std::string::npos;
             at = answer.body.find("@Title,", at + 1)) {
            std::size_t eol = answer.body.find("\r\n", at);
            std::string line = answer.body.substr(at, eol - at);
            titles.push_back(line.substr(line.rfind(',') + 1));
        }
        EXPECT_EQ(titles, c.found) << c.title << "/" << c.poster << "/" << c.body;
    }
    EXPECT_EQ(Search(101, "Fleet", "", "").body, "");
    // With no filled term the search is refused; it does not return the whole board.
    EXPECT_EQ(Search(100, "", "", "").status, 400);
}

TEST_F(BoardTest, MalformedUploadsGet400AndStoreNothing) {
    const std::string good = RequestFile(0, "t", "Kaiten", SixLines("b"));
    // Each case breaks one rule in an otherwise complete upload. A body line starting with
    // "@Title," would look like another article in the list. Six body lines are accepted
    // elsewhere, and three more make nine, which is too many. The big picture has 56 + 9000 = 9056
    // bytes, over the 8192 allowed for a picture but well under the 65536 for a body, so it is the
    // picture limit that refuses it.
    struct Case {
        const char* why;
        std::string request;
    } cases[] = {
        {"unknown kind", BoardUpload(RequestFile(7, "t", "Kaiten", SixLines("b")), "Input", "0", "BBS")},
        {"no title", BoardUpload(RequestFile(0, "", "Kaiten", SixLines("b")), "Input", "0", "BBS")},
        {"a body line that reads as a new entry",
         BoardUpload(RequestFile(0, "t", "Kaiten", SixLines("@Title,x,y,1,z")), "Input", "0", "BBS")},
        {"too many body lines", BoardUpload(RequestFile(0, "t", "Kaiten", SixLines("b") + "7\r\n8\r\n9\r\n"), "Input",
                                            "0", "BBS")},
        {"control character", BoardUpload(RequestFile(0, "t\x01", "Kaiten", SixLines("b")), "Input", "0", "BBS")},
        {"picture post without a picture", BoardUpload(RequestFile(2, "t", "Kaiten", SixLines("b")), "Input", "2",
                                                       "ImgBBS")},
        {"not a picture", ImagePost("MZ\x90\x00 not an image", RequestFile(2, "t", "Kaiten", SixLines("b")))},
        {"picture too big", ImagePost(kPng + std::string(9000, 'x'), RequestFile(2, "t", "Kaiten", SixLines("b")))},
        {"deletion on no board", BoardUpload(RequestFile(5, "t", "Kaiten", "1"), "Show", "Del", "Other")},
        {"deletion without a number", BoardUpload(RequestFile(5, "t", "Kaiten", "x"), "Show", "Del", "BBS")},
    };
    for (const Case& c : cases) EXPECT_EQ(server_->Send(c.request).status, 400) << c.why;
    std::string broken = BoardUpload(good, "Input", "0", "BBS");
    // The search starts at "upfile2" to skip the blank line that ends the HTTP head. The body gets
    // two bytes shorter than its declared length, but the upload carries four bytes past that
    // length, so the server still receives enough and judges the body instead of waiting.
    broken.replace(broken.find("\r\n\r\n", broken.find("upfile2")), 4, "\r\n");  // a part head without its end
    EXPECT_EQ(server_->Send(broken).status, 400);
    std::string renamed = BoardUpload(good, "Input", "0", "BBS");
    // Old and new name have the same length, so Content-Length stays right and the unknown part
    // name is the sole difference.
    renamed.replace(renamed.find("upfile2"), 7, "upfile3");
    EXPECT_EQ(server_->Send(renamed).status, 400);
    // An unknown mode, an empty one, a broken escape and a missing field are all refused alike.
    for (const char* body : {"mode=2", "mode=", "mode=1%", "x=1"}) EXPECT_EQ(Post("zelbbs.php", body).status, 400);
    EXPECT_TRUE(storage_->ListArticles(Board::Text, 10).empty());
    EXPECT_TRUE(storage_->ListArticles(Board::Image, 10).empty());
}

}  // namespace
}  // namespace zvs::test
