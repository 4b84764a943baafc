// The real game against the real game server on a free loopback port, by input script: the first
// start makes an account on the account screen and shows the server's news; the next start logs in
// with the remembered ID, shows the news again and posts an article on the text board, which the
// board then lists from the server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/game_run.h"
#include "e2e/script_builder.h"

namespace {

namespace fs = std::filesystem;
using zvtest::LinkCopy;
using zvtest::Read;
using zvtest::Script;
using zvtest::Write;

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A port nobody listens on now (the kernel's choice for an ephemeral bind).
int FreeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool Accepts(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// zelvane-server from the built game folder, stopped when the test ends.
class LiveServer {
public:
    explicit LiveServer(const fs::path& data) {
        for (int attempt = 0; attempt < 3 && !port_; ++attempt) {
            const int port = FreeLoopbackPort();
            const std::string binary = fs::path(ZV_GAME_DIR) / "zelvane-server";
            const std::string dataArg = data.string(), portArg = std::to_string(port);
            char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--data"),
                            const_cast<char*>(dataArg.c_str()), const_cast<char*>("--port"),
                            const_cast<char*>(portArg.c_str()), nullptr};
            if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv, environ) != 0) return;
            for (int i = 0; i < 200; ++i) {
                if (Accepts(port)) {
                    port_ = port;
                    break;
                }
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {  // the port was taken meanwhile
                    pid_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
    }
    ~LiveServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

// Runs the game of `folder` with the script; the dialogs it showed come back in `messages`.
int Play(const fs::path& folder, const fs::path& script, const char* screen, std::string& messages) {
    const fs::path log = folder / "messages.log";
    fs::remove(log);
    setenv("ZV_INPUT_SCRIPT", script.c_str(), 1);
    setenv("ZV_MESSAGE_LOG", log.c_str(), 1);
    if (screen) setenv("ZV_SHOW_SCREEN", screen, 1);
    unsetenv("ZV_KIT");  // the real window, under the test's display, for screenshots worth looking at
    const int code = zvtest::RunProgramIn(folder, "zelvane", {}, 150);
    unsetenv("ZV_SHOW_SCREEN");
    unsetenv("ZV_MESSAGE_LOG");
    unsetenv("ZV_INPUT_SCRIPT");
    messages = Read(log);
    return code;
}

void QuitAt(Script& s, int f) {
    s.Add(f, "quit");
    s.Key(f + 40, "LEFT");
    s.Key(f + 50, "RETURN");
}

// The screen's pixels inside the message window that are lighter than its panel: lines of text.
int TextInMessageWindow(const fs::path& shot) {
    zvtest::Shot s(shot.string());
    if (!s.surface) return -1;
    return s.Count(30, 445, 770, 520, [](const Uint8* p) { return p[0] > 180 && p[1] > 180 && p[2] > 180; });
}

TEST(EndToEndOnline, AnAccountIsMadeTheNewsShownAndABoardArticlePostedAndListed) {
    const fs::path root = fs::path(ZV_SCRATCH_DIR) / "online-e2e";
    fs::remove_all(root);
    fs::create_directories(root / "server" / "news");
    Write(root / "server" / "news" / "news.txt",
          U8(u8"2015041804\n@TXT,港湾組合からのお知らせ\n@TXT,新しい艦隊演習が始まりました。\n@P\n"));
    LiveServer server(root / "server");
    ASSERT_NE(server.port(), 0) << "the server started on a loopback port";

    const fs::path game = root / "game", shots = root / "shots";
    LinkCopy(ZV_GAME_DIR, game);
    fs::create_directories(shots);
    // A settings file of its own (the copy's files are links into the built folder).
    fs::remove(game / "Data" / "Data.txt");
    Write(game / "Data" / "Data.txt", "server:127.0.0.1\r\nserverPort:" + std::to_string(server.port()) + "\r\n");
    auto shot = [&](Script& s, int f, const char* name) { s.Add(f, "shot " + (shots / name).string() + ".png"); };

    // The first start: no ID yet, so the account screen opens to make one.
    Script make;
    make.Key(90, "RETURN");       // what an ID is
    make.Key(160, "X");           // not now: the web page
    make.Click(240, 400, 190);    // the ID field
    make.Add(250, U8(u8"text 提督"));
    make.Key(255, "RETURN");
    make.Click(270, 400, 310);    // the password field
    make.Add(280, "text abcd1234");
    make.Key(285, "RETURN");
    make.Click(300, 150, 375);    // remember the ID
    shot(make, 310, "account");
    make.Click(340, 220, 485);    // 作成
    make.Key(400, "RETURN");      // "この設定でIDを作成して|よろしいですか？" はい
    make.Key(500, "RETURN");      // made
    shot(make, 600, "news");
    make.Key(640, "RETURN");      // past the news
    QuitAt(make, 760);
    Write(root / "make.txt", make.Text());
    std::string messages;
    ASSERT_EQ(Play(game, root / "make.txt", nullptr, messages), 0);
    EXPECT_NE(messages.find(U8(u8"Qoz! IDを作成しました。")), std::string::npos) << messages;
    EXPECT_EQ(messages.find(U8(u8"再度作成")), std::string::npos) << messages;
    EXPECT_GT(TextInMessageWindow(shots / "news.png"), 400) << "the news scene shows its lines";
    const std::string settings = Read(game / "Data" / "Data.txt");
    EXPECT_NE(settings.find("Qoz! ID:\x92\xf1\x93\xc2\r\n"), std::string::npos) << "the ID is remembered";
    EXPECT_NE(settings.find("serverPort:" + std::to_string(server.port()) + "\r\n"), std::string::npos);

    // The next start: the remembered ID, the password typed, logged in; then the text board.
    Script board;
    board.Click(70, 400, 310);
    board.Add(80, "text abcd1234");
    board.Key(85, "RETURN");
    board.Click(100, 220, 485);   // ログイン
    shot(board, 200, "news_again");
    board.Key(300, "RETURN");     // past the news
    shot(board, 500, "board_empty");
    board.Click(520, 450, 104);   // 新規作成
    board.Click(560, 400, 167);   // the title
    board.Add(570, U8(u8"text 演習の相手求む"));
    board.Key(575, "RETURN");
    board.Click(590, 400, 315);   // the body
    board.Add(600, U8(u8"text 週末に艦隊戦をしませんか。"));
    board.Key(605, "RETURN");
    shot(board, 615, "board_new_article");
    board.Click(630, 300, 495);   // 決定
    board.Key(700, "RETURN");     // "記事を作成しました。"
    shot(board, 800, "board");
    QuitAt(board, 820);
    Write(root / "board.txt", board.Text());
    ASSERT_EQ(Play(game, root / "board.txt", "board", messages), 0);
    // A log-in refused would have said so and kept the account screen open; the post would then fail.
    EXPECT_EQ(messages, U8(u8"記事を作成しました。\n終了しますか？\n"));
    EXPECT_GT(TextInMessageWindow(shots / "news_again.png"), 400);
    // The list the board read after posting, as the server sent it.
    const std::string list = Read(game / "Data" / "tmp.dat");
    EXPECT_EQ(list.rfind("@Title,", 0), 0u) << list;
    EXPECT_NE(list.find(U8(u8",演習の相手求む\r\n@User,提督\r\n")), std::string::npos) << list;
    EXPECT_NE(list.find(U8(u8"週末に艦隊戦をしませんか。")), std::string::npos) << list;

    // The listed article is the board's first row, chosen: the row's frame is drawn on the board
    // shot, and not on the empty board's.
    zvtest::Shot empty((shots / "board_empty.png").string()), listed((shots / "board.png").string());
    ASSERT_TRUE(empty.surface && listed.surface);
    auto rowFrame = [](const zvtest::Shot& s) {
        return s.Count(90, 170, 710, 206, [](const Uint8* p) { return p[2] > 90 && p[2] > p[0] + 30; });
    };
    EXPECT_GT(rowFrame(listed), rowFrame(empty) + 2000);
}

}  // namespace
