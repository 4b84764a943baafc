// The storage interface on SQLite and on a PostgreSQL cluster the test starts itself.
#include <gtest/gtest.h>

#include "fixture.h"

namespace zvs::test {
namespace {

// One store per test: a SQLite file, or a database in a fresh PostgreSQL cluster.
class StorageTest : public testing::TestWithParam<std::string> {
protected:
    // Picks the backend by the test parameter, so each test body runs unchanged against both and
    // may use only the Storage interface.
    void SetUp() override {
        if (GetParam() == "sqlite") {
            storage_ = OpenSqliteStorage(dir_.path() + "/zelvane.db");
            return;
        }
        cluster_ = std::make_unique<PostgresCluster>();
        // Skipping in SetUp also keeps the test body from running, which matters because storage_
        // is still null here.
        if (!cluster_->available()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster_->why();
        storage_ = OpenPostgresStorage(cluster_->connection());
    }
    // Opens a second store on the same data while storage_ stays open. What it returns must have
    // come from the database and not from memory held by the first store.
    std::unique_ptr<Storage> Reopen() {
        return GetParam() == "sqlite" ? OpenSqliteStorage(dir_.path() + "/zelvane.db")
                                      : OpenPostgresStorage(cluster_->connection());
    }
    // Builds a room whose names carry both kinds of quote. The file name follows from rname, so
    // "a" gives "a-file". The id is not set here; the tests read it after PutRoom.
    static Room MakeRoom(const std::string& rname, std::int64_t at) {
        Room r;
        r.rname = rname, r.mname = "Sea 'one'", r.cname = "Host\"";
        r.pnum = 1, r.plnum = 4, r.state = 1, r.cip = "1.2.3.4", r.clip = "10.0.0.1";
        r.md5_sea = r.md5_bl = r.md5_cl = kDigest;
        r.version = "Zelvane 2015041803";
        r.file_name = rname + "-file";
        // The length of 7 is needed to get past the zero byte. The byte 0xff is not valid UTF-8,
        // so the sea must be stored as binary and not as text.
        r.sea = std::string("sea\0\xff\r\n", 7);
        r.updated_at = at;
        return r;
    }

    TempDir dir_;
    std::unique_ptr<PostgresCluster> cluster_;
    // Members are destroyed in reverse order, so the store closes before the cluster stops and
    // before the folder is removed. Keep it last.
    std::unique_ptr<Storage> storage_;
};

TEST_P(StorageTest, AccountsKeepEveryByteAndNamesAreUnique) {
    Account a;
    // A quote that ends a string and a comment sign must both be kept as plain characters of the
    // name.
    a.name = "O'Brien\"; --";
    a.salt = std::string("\0\x01\xff", 3);
    a.hash = std::string(32, '\0') + "";
    // The zero bytes around 0xfe show that the hash is neither cut at the first zero nor read as
    // text.
    a.hash[5] = '\xfe';
    a.iterations = 7;
    EXPECT_TRUE(storage_->AddAccount(a));
    // A taken name is reported by false, not by an exception.
    EXPECT_FALSE(storage_->AddAccount(a));
    storage_->RecordLogin(a.name, "127.0.0.1", 99);
    auto found = Reopen()->FindAccount(a.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->salt, a.salt);
    EXPECT_EQ(found->hash, a.hash);
    EXPECT_EQ(found->iterations, 7);
    EXPECT_EQ(found->login_address, "127.0.0.1");
    EXPECT_EQ(found->login_at, 99);
    // Only the case of the letters differs, so names must match exactly on both backends.
    EXPECT_FALSE(storage_->FindAccount("o'brien\"; --"));
}

TEST_P(StorageTest, RoomsAreReplacedUpdatedListedAndDroppedWhenStale) {
    Room first = MakeRoom("a", 100), second = MakeRoom("b", 200);
    storage_->PutRoom(first);
    storage_->PutRoom(second);
    Room again = MakeRoom("a", 150);
    again.file_name = "a-new";
    // Same rname, mname and cname as the first room, so it takes that room's place. The sea under
    // the old file name has to go with it.
    storage_->PutRoom(again);
    EXPECT_EQ(storage_->RoomSea("a-file"), std::nullopt);
    EXPECT_EQ(storage_->RoomSea("a-new"), std::string("sea\0\xff\r\n", 7));
    // Sets 3 players, state 2 and the time 300, which later decides what is stale.
    storage_->UpdateRoom(second.id, 3, 2, 300);
    auto rooms = storage_->ListRooms();
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].rname, "b");
    EXPECT_EQ(rooms[0].pnum, 3);
    EXPECT_EQ(rooms[0].state, 2);
    EXPECT_EQ(rooms[0].mname, "Sea 'one'");
    EXPECT_EQ(rooms[0].cname, "Host\"");
    EXPECT_TRUE(rooms[0].sea.empty()) << "lists carry no sea files";
    auto found = storage_->FindRoom("a", "Sea 'one'", "Host\"");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, again.id);
    // With the limit at 200, "a" from 150 is dropped and "b", moved from 200 to 300 by the update,
    // stays. The result is the number of rooms dropped.
    EXPECT_EQ(storage_->DropRoomsBefore(200), 1);
    EXPECT_EQ(storage_->ListRooms().size(), 1u);
    storage_->DeleteRoom(second.id);
    EXPECT_TRUE(storage_->ListRooms().empty());
}

TEST_P(StorageTest, ArticlesAndTheirPicturesGoTogether) {
    Article text;
    text.board = Board::Text, text.title = "t'1", text.poster = "p", text.body = {"a", "", "c"};
    text.posted_text = "2026/12/18 00:00";
    storage_->AddArticle(text, "");
    // Copied from the text article, so the board and the image name are the differences set here.
    // The add below has to give it an id of its own, which the lookups use.
    Article image = text;
    image.board = Board::Image, image.image_name = "0123456789abcdef.png";
    const std::string picture("\x89PNG\0\xff", 6);
    storage_->AddArticle(image, picture);
    auto others = Reopen();
    EXPECT_EQ(others->Image(image.image_name), picture) << "a second process sees the picture";
    auto listed = others->ListArticles(Board::Text, 10);
    ASSERT_EQ(listed.size(), 1u);
    // The empty middle line must survive, so the body cannot be stored in a way that drops blank
    // lines.
    EXPECT_EQ(listed[0].body, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(listed[0].title, "t'1");
    // The board is part of the key: an image article's id finds nothing on the text board.
    EXPECT_FALSE(storage_->FindArticle(Board::Text, image.id));
    ASSERT_TRUE(storage_->FindArticle(Board::Image, image.id));
    // One call removes the article and its picture, and leaves the text board alone.
    storage_->DeleteArticle(Board::Image, image.id);
    EXPECT_FALSE(storage_->Image(image.image_name));
    EXPECT_TRUE(storage_->ListArticles(Board::Image, 10).empty());
    EXPECT_EQ(storage_->ListArticles(Board::Text, 10).size(), 1u);
}

// The parameter becomes the end of the test name, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Two server processes share one PostgreSQL database: an account made on one logs in on the other,
// and a picture posted on one is served by the other.
TEST(SharedDatabase, TwoServersAgreeOnAccountsAndPictures) {
    PostgresCluster cluster;
    if (!cluster.available()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster.why();
    TempDir dir;
    // Each server gets a store of its own, so the database is all they share.
    auto store_a = OpenPostgresStorage(cluster.connection()), store_b = OpenPostgresStorage(cluster.connection());
    ServerOptions options;
    options.data_dir = dir.path();
    options.password_iterations = 1000;
    LiveServer a(*store_a, options), b(*store_b, options);
    const std::string account = "name=Kaiten&pw=" + kPw + "&lip=10.0.0.1";
    ASSERT_EQ(a.Send(FormPost("useradd.php", account)).body, "UserAdd OK\r\n");
    EXPECT_EQ(b.Send(FormPost("userupdeat1.php", account)).body, "UserUpdeat1 OK\r\n");
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    Answer posted = a.Send(ImagePost(png, "2\r\nt\r\nKaiten\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));
    ASSERT_EQ(posted.status, 200) << posted.body;
    std::string list = b.Send(FormPost("zelbbs.php", "mode=3")).body;
    std::size_t at = list.find("@cnt,5,");
    ASSERT_NE(at, std::string::npos) << list;
    // "@cnt,5," is 7 characters long, and the picture name after it takes 20: 16 characters and
    // ".png".
    std::string name = list.substr(at + 7, 20);
    EXPECT_EQ(b.Send("GET /zelBBS/img/" + name + " HTTP/1.0\r\n\r\n").body, png);
}

}  // namespace
}  // namespace zvs::test
