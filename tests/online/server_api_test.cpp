/*
 * Runs the online calls of a headless game against a fake web and checks three sides of each: the
 * bytes sent, the result returned, and what is left in settings, files and dialogs. The fixture
 * puts the fake transport into the game; a test sets an answer, makes the call and then reads the
 * recorded requests. Form posts are answered through one hook and plain addresses through another,
 * which matters where a call uses both. Requests and dialogs pile up over a test, so later checks
 * look at the last entry or at the total. The room list and echo address parsers are also tested
 * directly on text, without a game.
 */
#include "online/server_api.h"

#include <gtest/gtest.h>

#include "app/dialog.h"
#include "util/cp932.h"
#include "app/headless_game.h"
#include "online/fake_transport.h"
#include "online/web_text.h"
#include "online/http.h"

namespace {

// A game on the headless kit with a fake web, a game server set and every dialog recorded.
class OnlineTest : public ::testing::Test {
protected:
    OnlineTest() {
        std::filesystem::create_directories("Data");
        // The game and the fixture share one transport, so a test can change its answers and read
        // its requests while the game uses it.
        g().http = web;
        util::CopyText(g().settings.ServerHost, "game.example");
        // The answer is looked up when a dialog opens, so a test may change yesNoAnswer between
        // two calls.
        zv::DialogAutomation().answer = [this](std::string_view text, int, int) {
            dialogs.emplace_back(text);
            return yesNoAnswer;
        };
    }
    // The hook is global and points to this fixture, so it has to be removed before the fixture
    // goes; otherwise the next dialog would write into a destroyed object.
    ~OnlineTest() override { zv::DialogAutomation().answer = nullptr; }

    zv::Game& g() { return h.g(); }
    // Every post is answered with `body` and status code `code`.
    void AnswerAll(int code, std::string body) {
        // Code and body are copied into the function, because it is called long after AnswerAll
        // has returned. A later AnswerAll replaces the answer but keeps the requests recorded so
        // far.
        web->answer = [code, body](const zvtest::FakeTransport::Request&) { return zvtest::FakeAnswer{code, body}; };
    }

    zvtest::HeadlessGame h;
    std::shared_ptr<zvtest::FakeTransport> web = std::make_shared<zvtest::FakeTransport>();
    std::vector<std::string> dialogs;
    int yesNoAnswer = zv::AnswerYes;
};

// The same login is tried twice. The refused one returns 1 and must leave the old id, the empty
// password and the disk untouched; the confirmed one changes all of them.
TEST_F(OnlineTest, LogInSendsTheFormAndKeepsTheAccountOnlyWhenConfirmed) {
    g().run.LocalAddress[0] = 192, g().run.LocalAddress[1] = 168, g().run.LocalAddress[2] = 0, g().run.LocalAddress[3] = 7;
    util::CopyText(g().settings.OnlineId, "old");
    // Set for both attempts, so a missing Data.txt after the first comes from the refusal and not
    // from the setting.
    g().settings.SaveId = 1;
    AnswerAll(0, "UserUpdeat1 NG\n");
    EXPECT_EQ(zv::LogIn(g(), "new id", "pw"), 1);
    EXPECT_STREQ(g().settings.OnlineId, "old");
    EXPECT_STREQ(g().settings.OnlinePassword, "");
    EXPECT_EQ(g().run.LoggedIn, 0);
    EXPECT_FALSE(h.dir.Exists("Data/Data.txt"));
    ASSERT_EQ(web->requests.size(), 1u);
    const auto& r = web->requests[0];
    EXPECT_EQ(r.host, "game.example");
    EXPECT_EQ(r.port, 80);
    EXPECT_EQ(r.mode, zv::BodyOnly);
    // rfind with position 0 can only match at the start, so the result 0 means "begins with".
    EXPECT_EQ(r.bytes.rfind("POST /userupdeat1.php HTTP/1.0\r\n", 0), 0u);
    // MD5 of "pw".
    EXPECT_EQ(zvtest::FakeTransport::Body(r), "name=new%20id&pw=8fe4c11451281c094a6578e6ddbf5eed&lip=192.168.0.7");

    AnswerAll(0, "UserUpdeat1 OK\n");
    EXPECT_EQ(zv::LogIn(g(), "new id", "pw"), 0);
    EXPECT_STREQ(g().settings.OnlineId, "new id");
    EXPECT_STREQ(g().settings.OnlinePassword, "pw");
    EXPECT_EQ(g().run.LoggedIn, 1);
    EXPECT_NE(h.dir.Read("Data/Data.txt").find("Qoz! ID:new id"), std::string::npos);
}

// The body says OK in both halves, but a transport code other than 0 is returned as it is and the
// player is not logged in. The body counts only after the transport has succeeded.
TEST_F(OnlineTest, AccountCallsReturnTheTransportsCodeFirst) {
    AnswerAll(zv::HttpNoName, "UserAdd OK\n");
    EXPECT_EQ(zv::CreateAccount(g(), "a", "b"), zv::HttpNoName);
    EXPECT_EQ(g().run.LoggedIn, 0);
    AnswerAll(0, "UserAdd OK\n");
    EXPECT_EQ(zv::CreateAccount(g(), "a", "b"), 0);
    EXPECT_EQ(g().run.LoggedIn, 1);
    EXPECT_EQ(web->requests.back().bytes.rfind("POST /useradd.php ", 0), 0u);
}

TEST_F(OnlineTest, WithoutAServerNothingIsSentAndThePlayerIsToldHow) {
    // An empty host name is what "no server" means to these calls.
    g().settings.ServerHost[0] = '\0';
    EXPECT_NE(zv::LogIn(g(), "a", "b"), 0);
    EXPECT_EQ(zv::FetchRoomList(g()), -2);
    EXPECT_NE(zv::FetchNetScript(g(), 1, "zel_k.php", "UpDate OK", 2, 1), 0);
    EXPECT_NE(zv::DeleteRoom(g()), 0);  // silent: there is no room to take back
    EXPECT_TRUE(web->requests.empty());
    // Four calls, three dialogs: DeleteRoom fails like the others but without a word.
    ASSERT_EQ(dialogs.size(), 3u);
    for (const std::string& d : dialogs) {
        EXPECT_EQ(d, zv::NoServerMessage);
        EXPECT_NE(d.find("server:"), std::string::npos);
    }
}

TEST_F(OnlineTest, DeleteRoomCutsTheIdAt31EncodedCharacters) {
    util::CopyText(zv::Online(g()).RoomName, "R");
    util::CopyText(g().run.MissionName, "M");
    // Four characters in CP932, eight bytes. They become twelve bytes of UTF-8 and so 36 encoded
    // characters, of which 31 are sent: 27 for the first three characters and "%E3%" from the
    // fourth. The cut does not respect escapes.
    util::CopyText(g().settings.OnlineId, "\x82\xa0\x82\xa2\x82\xa4\x82\xa6");  // あいうえ
    g().run.RoomRegistered = 1;
    // An answer without the expected line counts as a refusal even though the transport succeeded,
    // and the room stays marked as registered.
    AnswerAll(0, "nothing\n");
    EXPECT_EQ(zv::DeleteRoom(g()), 1);
    EXPECT_EQ(g().run.RoomRegistered, 1);  // tried again at the next end of a room
    EXPECT_EQ(zvtest::FakeTransport::Body(web->requests[0]),
              "rname=R&mname=M&cname=%E3%81%82%E3%81%84%E3%81%86%E3%");
    AnswerAll(0, "zelRoomDel OK\n");
    EXPECT_EQ(zv::DeleteRoom(g()), 0);
    EXPECT_EQ(g().run.RoomRegistered, 0);
}

TEST_F(OnlineTest, RegisterRoomSendsTheSeaAndAsksWhenTheServerSaysNo) {
    // The sea file is CP932 on disk. The request carries it as percent-encoded UTF-8: the bytes 83
    // 65 go out as %E3%83%86, the blank as %20, the ampersand as %26 and each line end as %0D%0A.
    // An ampersand left bare would end the fdata field early.
    h.dir.Write("Data/sea.txt", "zvSea\r\n\x83\x65 &\r\n");
    util::CopyText(zv::Online(g()).RoomName, "room");
    zv::Online(g()).PlayerLimit = 4;
    util::CopyText(g().run.BlockListDigest, "b");
    util::CopyText(g().run.CannonListDigest, "c");
    AnswerAll(0, "zelRoomAdd OK\n");
    EXPECT_EQ(zv::RegisterRoom(g(), "Data\\sea.txt"), 0);
    EXPECT_EQ(g().run.RoomRegistered, 1);
    const std::string body = zvtest::FakeTransport::Body(web->requests[0]);
    // The prefix stops at md5_sea= so that the digest itself is not pinned here; the fields behind
    // it are searched for separately.
    EXPECT_EQ(body.rfind("rname=room&mname=TestMisson&pnum=1&plnum=4&lip=127.0.0.1&cname=&md5_sea=", 0), 0u) << body;
    EXPECT_NE(body.find("&md5_BL=b&md5_CL=c&fdata=zvSea%0D%0A%E3%83%86%20%26%0D%0A"), std::string::npos) << body;
    EXPECT_TRUE(dialogs.empty());

    // Cleared by hand, so that the check at the end shows that neither refused attempt set it
    // again.
    g().run.RoomRegistered = 0;
    AnswerAll(0, "zelRoomAdd NG\n");
    yesNoAnswer = zv::AnswerYes;  // sail without the network
    // The result 0 means "go on", not "registered": the player chose to sail although the server
    // refused. Only RoomRegistered tells whether the server knows the room.
    EXPECT_EQ(zv::RegisterRoom(g(), "Data\\sea.txt"), 0);
    yesNoAnswer = 1;  // abandon the sortie
    EXPECT_EQ(zv::RegisterRoom(g(), "Data\\sea.txt"), 1);
    EXPECT_EQ(g().run.RoomRegistered, 0);
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(OnlineTest, UpdateRoomBody) {
    util::CopyText(zv::Online(g()).RoomName, "r r");
    util::CopyText(g().settings.OnlineId, "me");
    AnswerAll(0, "zelRoomUp1 OK\n");
    // The first number goes out as pnum and the second as state; swapping the arguments would
    // still compile.
    EXPECT_EQ(zv::UpdateRoom(g(), 3, 2), 0);
    EXPECT_EQ(zvtest::FakeTransport::Body(web->requests[0]), "rname=r%20r&mname=TestMisson&cname=me&pnum=3&state=2");
}

// One room as the server lists it, one "key,value," pair to a line. fName must come last, because
// the parser closes the entry and asks for the sea file there.
std::string RoomLines(const char* name, const char* file) {
    return std::string("RoomName,") + name + ",\r\nmName,Sea,\r\npnum,2,\r\nplnum,4,\r\ncip,1.2.3.4,\r\nclip,10.0.0.9,\r\n"
           "cName,host,\r\nState,1,\r\nmd5_sea,aa,\r\nVer,Zelvane 2015041803,\r\nfName," + file + ",\r\n";
}

TEST(RoomList, EntriesFieldsAndDescriptions) {
    std::vector<std::string> fetched;
    // The function passed in is called once for each completed room, in list order, and what it
    // returns becomes seaFetched. The line that fits no key is skipped without harm to the room
    // after it.
    const auto rooms = zv::ParseRoomList(RoomLines("one", "f1") + "junk line\r\n" + RoomLines("two", "f2"), "",
                                         [&](const zv::RoomEntry& r) {
                                             fetched.push_back(r.FileName);
                                             return std::string(r.FileName) == "f1";
                                         });
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(fetched, (std::vector<std::string>{"f1", "f2"}));
    const zv::RoomEntry& a = rooms[0];
    EXPECT_STREQ(a.RoomName, "one");
    EXPECT_EQ(a.PlayerCount, 2);
    EXPECT_EQ(a.PlayerLimit, 4);
    EXPECT_EQ(a.HostAddress[3], 4);
    EXPECT_EQ(a.HostLanAddress[0], 10);
    EXPECT_EQ(a.State, 1);
    EXPECT_TRUE(a.seaFetched);
    // Built from mName, the state's wording, cName, pnum over plnum, and Ver without the program's
    // name. A room whose sea was not fetched gets no description.
    EXPECT_EQ(std::string(a.Description), "Sea|状態:待機中|作成者：host|参加人数:2/4|Ver 2015041803");
    EXPECT_FALSE(rooms[1].seaFetched);
    EXPECT_STREQ(rooms[1].Description, "");
}

TEST(RoomList, EdgeCases) {
    int fetches = 0;
    // Counts the call and reports success, so a seaFetched of false further down shows that it was
    // not called.
    auto count = [&](const zv::RoomEntry&) { return ++fetches, true; };
    // Two rooms announced, three completed: two entries.
    auto rooms = zv::ParseRoomList(RoomLines("a", "x") + RoomLines("b", "y") + "fName,z,\r\n", "", count);
    // The last fName has no RoomName of its own and so brings neither an entry nor a fetch.
    EXPECT_EQ(rooms.size(), 2u);
    EXPECT_EQ(fetches, 2);
    // Names that leave the folder fetch nothing.
    fetches = 0;
    // The room itself stays in the list; only its sea file is given up.
    for (const char* bad : {"../x", "a\\b", "C:x", "..", "a/b"}) {
        rooms = zv::ParseRoomList(RoomLines("a", bad), "", count);
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_FALSE(rooms[0].seaFetched) << bad;
    }
    EXPECT_EQ(fetches, 0);
    // Overlong values are cut to their fields; numbers wrap into a signed byte.
    rooms = zv::ParseRoomList("RoomName," + std::string(300, 'r') + ",\npnum,300,\nState,9,\nfName,q,\n", "", count);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(std::string(rooms[0].RoomName).size(), 77u);
    // 300 does not fit into a byte: 300 - 256 = 44.
    EXPECT_EQ(rooms[0].PlayerCount, 44);
    // State 9 has no wording of its own and is shown as unknown.
    EXPECT_NE(std::string(rooms[0].Description).find("状態:不明"), std::string::npos);
    EXPECT_TRUE(zv::ParseRoomList("", "", count).empty());
}

// The names must be equal as a whole. A host that is only the beginning of the administrator's
// name, or that goes on one character after it, is not marked, and an empty administrator name
// marks nobody.
TEST(RoomList, TheAdministratorsRoomIsMarked) {
    const std::string admin16 = "0123456789abcdef";
    struct Case {
        std::string host, admin;
        bool marked;
    } cases[] = {
        {"host", "host", true},
        {"host", "", false},
        {"host", "hostx", false},
        {admin16, admin16, true},
        {admin16 + "x", admin16, false},
    };
    for (const Case& c : cases) {
        std::string text = RoomLines("a", "x");
        // The 10 is the length of "cName,host", the text RoomLines puts there; the two have to
        // change together.
        text.replace(text.find("cName,host"), 10, "cName," + c.host);
        // No fetch function is given here: the list can be read without fetching seas.
        const auto rooms = zv::ParseRoomList(text, c.admin, nullptr);
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(rooms[0].administrator, c.marked) << c.host << " / " << c.admin;
    }
}

TEST_F(OnlineTest, FetchRoomListStoresTheListAndEachSea) {
    // Two requests are expected in this order, the list and then the sea that fName names.
    // Whatever else is asked for fails with code 1.
    web->answer = [](const zvtest::FakeTransport::Request& r) {
        if (r.bytes.rfind("POST /zelroomget.php", 0) == 0) return zvtest::FakeAnswer{0, RoomLines("one", "f1")};
        if (r.bytes.rfind("POST //zelRoom/f1.dat ", 0) == 0) return zvtest::FakeAnswer{0, "zvSea\r\n\xe3\x83\x86\r\n"};
        return zvtest::FakeAnswer{1, ""};
    };
    EXPECT_EQ(zv::FetchRoomList(g()), 0);
    ASSERT_EQ(web->requests.size(), 2u);
    EXPECT_EQ(web->requests[0].mode, zv::SizedByFileSize);
    EXPECT_EQ(web->requests[1].mode, zv::SizedByContentLength);
    ASSERT_EQ(zv::Online(g()).rooms.size(), 1u);
    EXPECT_TRUE(zv::Online(g()).rooms[0].seaFetched);
    // The sea arrives as UTF-8 and is stored as CP932, with its line ends unchanged.
    EXPECT_EQ(h.dir.Read("Data/Net/f1.dat"), "zvSea\r\n\x83\x65\r\n");
    EXPECT_TRUE(h.dir.Exists("Data/Net/ZelRoom.dat"));

    // A second fetch on the same game, now with the transport failing.
    AnswerAll(zv::HttpNoName, "");
    EXPECT_EQ(zv::FetchRoomList(g()), -2);
    EXPECT_FALSE(h.dir.Exists("Data/Net/f1.dat"));  // the folder is emptied first
    EXPECT_EQ(dialogs.back(), "通信に失敗しました。");
}

// One answer of the script page, with the arguments of the call, its result and the text expected
// afterwards in Data/tmp1.dat.
struct ScriptCase {
    const char* name;
    int kind, takeDate;
    std::string answer;
    int result;
    std::string script;
};

// The answer ends in a date, a version and a marker line. The date goes to ServerDate with its
// line end and never into the script. When the marker follows, the version is compared and dropped
// too: 2015041803 gives 20 and 2015041804 gives 10. Without the marker, the version and the line
// after it are treated as script text and the result is 1. Kind 1 wraps each line as @TXT: with
// eleven lines, one @P follows the sixth and two follow the last.
TEST_F(OnlineTest, FetchNetScriptVersionsDatesAndText) {
    const std::string tail = "20260101\r\n";
    const ScriptCase cases[] = {
        {"same version: nothing newer", 2, 1, "@A\r\n" + tail + "2015041803\r\nUpDate OK\r\n", 20, "@A\r\n"},
        {"newer version", 2, 1, "@A\r\n" + tail + "2015041804\r\nUpDate OK\r\n", 10, "@A\r\n"},
        {"no marker: lines written on", 2, 1, "@A\r\n" + tail + "2015041804\r\nOther\r\n", 1, "@A\r\n2015041804\r\nOther\r\n"},
        {"plain text with page breaks", 1, 1,
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n" + tail + "1\r\nUpDate OK\r\n", 20,
         "\r\n@TXT,1\r\n\r\n@TXT,2\r\n\r\n@TXT,3\r\n\r\n@TXT,4\r\n\r\n@TXT,5\r\n\r\n@TXT,6\r\n\r\n@P"
         "\r\n@TXT,7\r\n\r\n@TXT,8\r\n\r\n@TXT,9\r\n\r\n@TXT,10\r\n\r\n@TXT,11\r\n\r\n@P\r\n@P"},
    };
    for (const ScriptCase& c : cases) {
        AnswerAll(0, c.answer);
        EXPECT_EQ(zv::FetchNetScript(g(), 1, "zel_k.php", "UpDate OK", c.kind, c.takeDate), c.result) << c.name;
        // Each call has to replace the file as a whole; text left over from the case before would
        // show up here.
        EXPECT_EQ(h.dir.Read("Data/tmp1.dat"), c.script) << c.name;
        EXPECT_STREQ(zv::Online(g()).ServerDate, "20260101\r\n") << c.name;
        EXPECT_EQ(zvtest::FakeTransport::Body(web->requests.back()), "Mode=1");
    }
}

TEST_F(OnlineTest, FetchNetScriptShowImgLinesAndTheName) {
    util::CopyText(g().settings.OnlineId, "me you");
    // Pictures are fetched by address, where success is the HTTP status 200 and not 0 as for the
    // posts.
    web->answerUrl = [](const std::string& url) {
        return url == "http://game.example/pic.png" ? zvtest::FakeAnswer{200, "PNG"} : zvtest::FakeAnswer{404, ""};
    };
    AnswerAll(0, "@ShowImg,pic.png,1,2/3\r\n@ShowImg,gone.png,1\r\n@ShowImg,../x.png,1\r\n@Other,pic.png\r\n");
    EXPECT_EQ(zv::FetchNetScript(g(), 3, "zel_s.php", "", 3, 0), 10);
    EXPECT_EQ(h.dir.Read("Data/tmp1.dat"),
              "@ShowImg,Data\\pic.png,1,2\\3\r\n@ShowImg,gone.png,1\r\n@ShowImg,../x.png,1\r\n@Other,pic.png\r\n");
    EXPECT_EQ(h.dir.Read("Data/pic.png"), "PNG");
    EXPECT_EQ(web->urls.size(), 2u);  // the unsafe name is never asked for
    EXPECT_EQ(zvtest::FakeTransport::Body(web->requests.back()), "Mode=3&Name=me%20you");
}

TEST_F(OnlineTest, DiscoverGlobalIpThroughTheEchoAndTheFallback) {
    util::CopyText(g().settings.IpEchoHost, "echo.example");
    g().settings.IpEchoPort = 8080;
    // The echo is read raw, so the status line and the blank line are part of the text. The
    // address is still found, being the line just before the marker.
    AnswerAll(0, "HTTP/1.0 200 OK\r\n\r\n10.0.0.5\nGetIP OK\n");
    EXPECT_EQ(zv::DiscoverGlobalIp(g()), 200);
    EXPECT_EQ(g().run.OwnAddress[0], 10);
    EXPECT_EQ(g().run.OwnAddress[3], 5);
    EXPECT_EQ(web->requests[0].host, "echo.example");
    EXPECT_EQ(web->requests[0].port, 8080);
    EXPECT_EQ(web->requests[0].mode, zv::Raw);
    // The game server is not asked when the echo has answered.
    EXPECT_TRUE(web->urls.empty());

    AnswerAll(zv::HttpNoName, "");  // the echo is down: the game server answers, without an address
    web->answerUrl = [](const std::string&) { return zvtest::FakeAnswer{200, "GetIP OK\n"}; };
    EXPECT_EQ(zv::DiscoverGlobalIp(g()), 200);
    EXPECT_EQ(web->urls.back(), "http://game.example/getip.php");
    // The 10 from the first call must be gone: an answer without an address clears the old one
    // although the result is 200.
    EXPECT_EQ(g().run.OwnAddress[0], 0);

    AnswerAll(zv::HttpNoName, "");
    web->answerUrl = [](const std::string&) { return zvtest::FakeAnswer{500, ""}; };
    EXPECT_EQ(zv::DiscoverGlobalIp(g()), 500);
    // Only the last call, where both ways failed, told the player.
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST(EchoAddress, TheLineBeforeTheMarker) {
    struct Case {
        std::string text;
        bool found;
        int first, last;
    } cases[] = {
        {"10.0.0.5\nGetIP OK\n", true, 10, 5},
        {"10.0.0.5\r\nGetIP OK\r\n", true, 10, 5},
        {"GetIP OK\n", false, 0, 0},
        {"x\n1.2.3.4\nGetIP OK\n", true, 1, 4},
        {"1.2\n", false, 0, 0},  // four bytes or fewer
        {"1.2.3.40\n", true, 1, 40},  // no marker: the last line read
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that the zeros expected when nothing is found prove that the address
        // was cleared and not merely left alone.
        std::uint8_t a[4] = {9, 9, 9, 9};
        EXPECT_EQ(zv::ReadEchoAddress(c.text, a), c.found) << c.text;
        EXPECT_EQ(a[0], c.first) << c.text;
        EXPECT_EQ(a[3], c.last) << c.text;
    }
}

}  // namespace

namespace {

TEST_F(OnlineTest, UploadsStageTheRequestAndSendItWhole) {
    // The length is given because the zero byte in the middle would otherwise end the string after
    // "board".
    h.dir.Write("Data/tmp.dat", std::string("board\0data", 10));
    h.dir.Write("Data/pic.png", "PNG");
    AnswerAll(0, "ok");
    EXPECT_EQ(zv::UploadBoardRequest(g(), "\x83\x65", "t", "d"), 0);
    ASSERT_EQ(web->requests.size(), 1u);
    // The name is handed over in CP932 and must be in the request as UTF-8; the file's bytes go in
    // unchanged, zero byte included.
    const std::string expected = zv::BoardUploadRequest("game.example", "\xe3\x83\x86", "t", "d", std::string("board\0data", 10));
    EXPECT_EQ(web->requests[0].bytes, expected);
    EXPECT_EQ(web->requests[0].mode, zv::BodyOnly);
    // The request is staged in Data/tmp1.dat, the same file FetchNetScript leaves its script in,
    // so either call overwrites the other's result.
    EXPECT_EQ(h.dir.Read("Data/tmp1.dat"), expected);

    h.dir.Write("Data/tmp.dat", "list");
    EXPECT_EQ(zv::UploadImagePost(g(), "Data\\pic.png"), 0);
    EXPECT_EQ(web->requests[1].bytes, zv::ImageUploadRequest("game.example", "PNG", "", "", "", "list"));
    // Here the picture is missing, below it is Data/tmp.dat. Both give -1 before anything is sent,
    // which is why the count of requests stays at two.
    EXPECT_EQ(zv::UploadImagePost(g(), "Data\\none.png"), -1);
    std::filesystem::remove("Data/tmp.dat");
    EXPECT_EQ(zv::UploadBoardRequest(g(), "n", "t", "d"), -1);
    EXPECT_EQ(web->requests.size(), 2u);
}

}  // namespace
