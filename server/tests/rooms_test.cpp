// The room registry over the wire: the list file byte for byte, the sea files, owners only, stale rooms.
#include "fixture.h"

namespace zvs::test {
namespace {

class RoomTest : public ServerTest {
protected:
    void SetUp() override { ASSERT_EQ(Account("useradd.php", "Host'1", kPw).status, 200); }

    // The "fName," value of the n-th room in a list.
    static std::string FileName(const std::string& list, int n = 0) {
        std::size_t at = 0;
        // Each pass searches from the end of the previous hit, and 6 is the length of "fName,".
        // The list must hold at least n + 1 rooms, because a failed search is not detected here.
        for (int i = 0; i <= n; ++i) at = list.find("fName,", at) + 6;
        return list.substr(at, list.find(',', at) - at);
    }
    Answer Update(const std::string& rname, const std::string& cname, int pnum, int state,
                  const std::string& source = "127.0.0.1") {
        return Post("zelroomup1.php", "rname=" + PercentEncode(rname) + "&mname=" + PercentEncode("Sea 1") + "&cname=" +
                                          PercentEncode(cname) + "&pnum=" + std::to_string(pnum) +
                                          "&state=" + std::to_string(state),
                    source);
    }
    Answer Delete(const std::string& rname, const std::string& cname, const std::string& source = "127.0.0.1") {
        return Post("zelroomdel.php",
                    "rname=" + PercentEncode(rname) + "&mname=" + PercentEncode("Sea 1") + "&cname=" + PercentEncode(cname), source);
    }
};

TEST_F(RoomTest, ARegisteredRoomIsListedInTheGamesLineFormatWithItsSize) {
    // The quotes would break a query built by pasting text together.
    const std::string rname = "\xE8\x89\xA6\xE9\x9A\x8A 'x\"";  // Japanese text and quotes, stored as they came
    Answer added = AddRoom(rname, "Host'1", "Sea file\r\nline 2\r\n");
    EXPECT_EQ(added.status, 200);
    EXPECT_EQ(added.body, "zelRoomAdd OK\r\n");
    Answer list = Post("zelroomget.php", "");
    ASSERT_EQ(list.status, 200);
    // The header must count bytes, not characters, and the Japanese name makes the two differ.
    EXPECT_EQ(list.Header("x-FileSize"), std::to_string(list.body.size()));
    std::string name = FileName(list.body);
    EXPECT_EQ(name.size(), 16u);
    // The whole body is compared, so field order, the comma before each CRLF and the spelling of
    // each label are all fixed. A change to any of them fails here.
    EXPECT_EQ(list.body, "RoomName," + rname + ",\r\nmName,Sea 1,\r\npnum,1,\r\nplnum,4,\r\ncip,127.0.0.1,\r\n"
                         "clip,192.168.0.10,\r\ncName,Host'1,\r\nState,1,\r\nmd5_sea," + kDigest + ",\r\nmd5_BL," +
                         kDigest + ",\r\nmd5_CL," + kDigest + ",\r\nVer,Zelvane 2015041803,\r\nfName," + name + ",\r\n");
}

TEST_F(RoomTest, TheSeaFileComesBackByTheGamesDoubleSlashPathWithItsLength) {
    const std::string sea = "zvSea\r\n\xE6\xB5\xB7,1,2\r\n";
    ASSERT_EQ(AddRoom("r", "Host'1", sea).status, 200);
    std::string name = FileName(RoomList());
    // The script name already starts with a slash, which gives the double slash in the request
    // path that the game sends.
    Answer file = Post("/zelRoom/" + name + ".dat", "");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, sea);
    EXPECT_EQ(file.Header("Content-Length"), std::to_string(sea.size()));
    // The name has the right length and form but belongs to no room, so this tests the lookup and
    // not the name check.
    EXPECT_EQ(Post("/zelRoom/0000000000000000.dat", "").status, 404);
    // A real sea file runs to several kilobytes, far past what small form posts usually carry.
    std::string big;
    // The loop stops at the first size of 12288 bytes or more. The running number makes each line
    // different, so a lost or repeated block would show in the comparison.
    for (int i = 0; big.size() < 12 * 1024; ++i) big += "@Ship," + std::to_string(i) + ",\xE9\xA7\x86\r\n";
    ASSERT_EQ(AddRoom("big", "Host'1", big).status, 200);
    // Index 1 is the second room in the list, since "r" from above is still registered.
    EXPECT_EQ(Post("/zelRoom/" + FileName(RoomList(), 1) + ".dat", "").body, big);
    EXPECT_EQ(Post("/zelRoom/../zelvane.db", "").status, 404);
}

TEST_F(RoomTest, UpdatesAndDeletionsByTheOwnerChangeTheList) {
    ASSERT_EQ(AddRoom("r", "Host'1", "sea").status, 200);
    Answer up = Update("r", "Host'1", 3, 2);
    EXPECT_EQ(up.body, "zelRoomUp1 OK\r\n");
    std::string list = RoomList();
    EXPECT_NE(list.find("pnum,3,\r\n"), std::string::npos);
    EXPECT_NE(list.find("State,2,\r\n"), std::string::npos);
    EXPECT_EQ(Delete("r", "Host'1").body, "zelRoomDel OK\r\n");
    EXPECT_EQ(RoomList(), "");
    // Deleting again (a room already gone) still confirms, so the game stops retrying.
    EXPECT_EQ(Delete("r", "Host'1").body, "zelRoomDel OK\r\n");
}

TEST_F(RoomTest, AnotherAddressOrAnotherIdCannotTouchTheRoom) {
    ASSERT_EQ(AddRoom("r", "Host'1", "sea").status, 200);
    const std::string before = RoomList();
    EXPECT_EQ(Update("r", "Host'1", 3, 2, "127.0.0.2").status, 403);
    // The id is part of what identifies a room, so a wrong id finds none and gets 404, while a
    // wrong address finds the room and gets 403.
    EXPECT_EQ(Update("r", "Intruder", 3, 2).status, 404);
    EXPECT_EQ(Delete("r", "Host'1", "127.0.0.2").status, 403);
    // The status is not checked, because deleting a room that does not exist is confirmed as well.
    // What counts is the unchanged list at the end.
    Delete("r", "Intruder");
    ASSERT_EQ(Account("useradd.php", "Host'1x", kPw, "127.0.0.2").status, 200);
    EXPECT_EQ(AddRoom("r", "Host'1", "other sea", "127.0.0.2").status, 403) << "not logged in from there";
    EXPECT_EQ(RoomList(), before);
}

TEST_F(RoomTest, OnlyALoggedInIdMayRegisterAndTheSameRoomAgainReplacesIt) {
    EXPECT_EQ(AddRoom("r", "Stranger", "sea").status, 403);
    EXPECT_EQ(RoomList(), "");
    ASSERT_EQ(AddRoom("r", "Host'1", "sea 1").status, 200);
    ASSERT_EQ(AddRoom("r", "Host'1", "sea 2").status, 200);
    std::string list = RoomList();
    // The second search starts one past the first hit, so npos means the list holds a single room.
    EXPECT_EQ(list.find("RoomName,", list.find("RoomName,") + 1), std::string::npos) << list;
    EXPECT_EQ(Post("/zelRoom/" + FileName(list) + ".dat", "").body, "sea 2");
}

TEST_F(RoomTest, MalformedRoomRequestsGet400AndChangeNothing) {
    // The room gives the final comparison something to lose, and the update cases below name this
    // very room, so their 400 comes from the bad field and not from a failed lookup.
    ASSERT_EQ(AddRoom("r", "Host'1", "sea").status, 200);
    const std::string before = RoomList();
    // The well-formed end of a registration, so that a case using it fails for the fault named in
    // its "why". The first case would otherwise put a forged "State,9" line into the list.
    const std::string tail = "&md5_sea=" + kDigest + "&md5_BL=" + kDigest + "&md5_CL=" + kDigest + "&fdata=x";
    struct Case {
        const char* why;
        const char* script;
        // A std::string because several bodies are joined at run time. The sea file of 17 * 1024 =
        // 17408 bytes stays below the size that gets 413, so the room script itself has to refuse
        // it.
        std::string body;
    } cases[] = {
        {"line end in the room name", "zelroomadd.php",
         "rname=a%0D%0AState,9&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=Host%271" + tail},
        {"player limit too big", "zelroomadd.php", "rname=a&mname=m&pnum=1&plnum=999&lip=1.2.3.4&cname=Host%271" + tail},
        {"no sea file", "zelroomadd.php",
         "rname=a&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=Host%271&md5_sea=" + kDigest + "&md5_BL=" + kDigest +
             "&md5_CL=" + kDigest},
        {"sea file too big", "zelroomadd.php",
         "rname=a&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=Host%271&md5_sea=" + kDigest + "&md5_BL=" + kDigest +
             "&md5_CL=" + kDigest + "&fdata=" + std::string(17 * 1024, 'x')},
        {"bad digest", "zelroomadd.php", "rname=a&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=Host%271&md5_sea=zz" + tail},
        {"room name too long", "zelroomadd.php",
         "rname=" + std::string(257, 'a') + "&mname=m&pnum=1&plnum=4&lip=1.2.3.4&cname=Host%271" + tail},
        {"state not a number", "zelroomup1.php", "rname=r&mname=Sea%201&cname=Host%271&pnum=1&state=x"},
        {"no count", "zelroomup1.php", "rname=r&mname=Sea%201&cname=Host%271&state=1"},
        {"broken escape", "zelroomdel.php", "rname=r%&mname=Sea%201&cname=Host%271"},
        {"no room name", "zelroomdel.php", "mname=Sea%201&cname=Host%271"},
    };
    for (const Case& c : cases) EXPECT_EQ(Post(c.script, c.body).status, 400) << c.why;
    EXPECT_EQ(RoomList(), before);
}

TEST_F(RoomTest, ARoomFromAnotherProgramThanTheGameIsRefused) {
    std::string request = FormPost("zelroomadd.php", "rname=r");
    // 18 is the length of "Zelvane 2015041803". If the request did not contain that text, replace
    // would throw and the test would fail instead of passing for nothing.
    request.replace(request.find("Zelvane 2015041803"), 18, "curl/8.0");
    EXPECT_EQ(server_->Send(request).status, 400);
    EXPECT_EQ(RoomList(), "");
}

TEST_F(RoomTest, RoomsNotUpdatedWithinTheTimeoutLeaveTheList) {
    ASSERT_EQ(AddRoom("old", "Host'1", "sea").status, 200);
    // Counting from 0, "old" is registered at 0 and "young" at 300. At 599 "old" is still there to
    // be updated, and at 901 only "young" has gone too long without an update.
    now_ += 300;
    ASSERT_EQ(AddRoom("young", "Host'1", "sea").status, 200);
    now_ += 299;
    ASSERT_EQ(Update("old", "Host'1", 2, 1).status, 200);  // keeps "old" alive
    now_ += 302;                                         // "young" is 601 s old, "old" 302 s
    std::string list = RoomList();
    EXPECT_NE(list.find("RoomName,old,"), std::string::npos);
    EXPECT_EQ(list.find("RoomName,young,"), std::string::npos);
    // Now "old" is 902 s past its last update. A stale room is gone for updates too, hence the 404
    // below.
    now_ += 600;
    EXPECT_EQ(RoomList(), "");
    EXPECT_EQ(Update("old", "Host'1", 2, 1).status, 404);
}

TEST_F(RoomTest, ABodyOverTheLimitIsRefusedWithoutReadingIt) {
    // 70 * 1024 = 71680 bytes exceed the limit on the whole body, so the answer is 413 and not the
    // 400 that a merely oversized sea file gets.
    Answer answer = AddRoom("r", "Host'1", std::string(70 * 1024, 'x'));
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(RoomList(), "");
}

}  // namespace
}  // namespace zvs::test
