// Update notes, news, net scripts, the address echo and the public files, from the operator's data folder.
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace zvs::test {
namespace {

// Writes the operator's files into the data folder, sends requests to the server and compares its
// answers byte for byte. Write puts a file under dir_, so a test lays out its files first and then
// asks. Files may also change between two requests of one test, since the server's next answer
// must already reflect them.
class NewsTest : public ServerTest {
protected:
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = std::filesystem::path(dir_.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps CRLF, bare LF and zero bytes exactly as the test spells them on every
        // platform.
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(NewsTest, UpdateAndNewsAnswersEndWithDateVersionAndConfirmation) {
    // The first line is the version, which the answer repeats after the date. The blank line is
    // dropped and the bare LF of the last line comes back as CRLF.
    Write("news/update.txt", "2015041804\r\n@TXT,new ships\r\n\r\n@ShowImg,ship.png,1\n");
    Write("news/news.txt", "0\n\xE3\x81\x8A\xE7\x9F\xA5\xE3\x82\x89\xE3\x81\x9B\n");
    Answer update = Post("zel_k.php", "Mode=1");
    EXPECT_EQ(update.status, 200);
    EXPECT_EQ(update.body, "@TXT,new ships\r\n@ShowImg,ship.png,1\r\n20261218\r\n2015041804\r\nUpDate OK\r\n");
    EXPECT_EQ(Post("zel_k.php", "Mode=2").body,
              "\xE3\x81\x8A\xE7\x9F\xA5\xE3\x82\x89\xE3\x81\x9B\r\n20261218\r\n0\r\nUpDate OK\r\n");
}

TEST_F(NewsTest, WithoutFilesOrWithABadVersionLineNothingIsNewer) {
    EXPECT_EQ(Post("zel_k.php", "Mode=1").body, "20261218\r\n0\r\nUpDate OK\r\n");
    // "soon" is no number, so the version falls back to 0, yet the line below it is still served.
    Write("news/news.txt", "soon\nline\n");
    EXPECT_EQ(Post("zel_k.php", "Mode=2").body, "line\r\n20261218\r\n0\r\nUpDate OK\r\n");
}

TEST_F(NewsTest, NetScriptsArePerPlayerWhenTheOperatorWroteOneElseShared) {
    Write("news/script3.txt", "@Shared\r\n");
    Write("news/script3/Kaiten.txt", "@ForKaiten\r\n");
    // From news/script3/ the decoded name ../../x would lead exactly to this file, so the shared
    // script in the answer shows that the name was not followed.
    Write("x.txt", "secret");
    struct Case {
        std::string body, answer;
    } cases[] = {
        {"Mode=3&Name=Kaiten", "@ForKaiten\r\n"},
        {"Mode=3&Name=Other", "@Shared\r\n"},
        {"Mode=3&Name=..%2F..%2Fx", "@Shared\r\n"},
        {"Mode=3", "@Shared\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Post("zel_k.php", c.body).body, c.answer) << c.body;
    // A script mode with no file at all is a 404, unlike modes 1 and 2, which still confirm.
    EXPECT_EQ(Post("zel_k.php", "Mode=4&Name=Kaiten").status, 404);
    for (const char* bad : {"Mode=0", "Mode=x", "", "Mode=3&Name=a%0Ab"})
        EXPECT_EQ(Post("zel_k.php", bad).status, 400) << bad;
}

TEST_F(NewsTest, TheAddressEchoGivesTheCallersAddressThenTheConfirmationOnLineFeeds) {
    const std::string get = "GET /getip.php HTTP/1.0\r\nHost: localhost\r\nUser-Agent: Zelvane 2015041803\r\n\r\n";
    Answer answer = server_->Send(get);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "127.0.0.1\nGetIP OK\n");
    EXPECT_EQ(server_->Send(get, "127.0.0.9").body, "127.0.0.9\nGetIP OK\n");
}

TEST_F(NewsTest, PublicFilesAreServedByPlainNameOnly) {
    // The explicit length of 9 keeps the final zero byte, at which a plain literal would end.
    Write("public/ship.png", std::string("\x89PNG\r\n\x1a\n\0", 9));
    Write("zelvane.txt", "not public");
    Answer file = server_->Send("GET /ship.png HTTP/1.0\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, std::string("\x89PNG\r\n\x1a\n\0", 9));
    for (const char* path : {"/../zelvane.txt", "/public/ship.png", "/.hidden", "/missing.png"})
        EXPECT_EQ(server_->Send("GET " + std::string(path) + " HTTP/1.0\r\n\r\n").status, 404) << path;
}

}  // namespace
}  // namespace zvs::test
