// Accounts over the wire: creation, log-in, stored hashes, refusals and the brake on guessing.
#include "fixture.h"

namespace zvs::test {
namespace {

// Drives the account pages through the server and checks both the answers on the wire and what
// reaches storage. Most tests create an account with useradd.php and then log in with
// userupdeat1.php, varying the password or the sending address. The same name is created
// successfully in several tests, so each one relies on starting with empty storage. The lock tests
// move time by raising now_ instead of waiting.
TEST_F(ServerTest, AccountIsCreatedAndLogsInWithTheGamesExactAnswers) {
    Answer created = Account("useradd.php", "Kaiten", kPw);
    EXPECT_EQ(created.status, 200);
    EXPECT_EQ(created.body, "UserAdd OK\r\n");
    EXPECT_EQ(created.Header("Content-Length"), std::to_string(created.body.size()));
    Answer login = Account("userupdeat1.php", "Kaiten", kPw);
    EXPECT_EQ(login.status, 200);
    EXPECT_EQ(login.body, "UserUpdeat1 OK\r\n");
}

TEST_F(ServerTest, LogInFailsOnAWrongPasswordAnUnknownIdAndATakenIdCannotBeCreatedAgain) {
    ASSERT_EQ(Account("useradd.php", "Kaiten", kPw).status, 200);
    Answer again = Account("useradd.php", "Kaiten", kOtherPw);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body.find("UserAdd OK"), std::string::npos);
    // A wrong password and an unknown id must get the same status, so the status does not tell
    // which ids exist.
    for (auto [name, pw] : {std::pair{"Kaiten", kOtherPw}, std::pair{"Nobody", kPw}}) {
        Answer login = Account("userupdeat1.php", name, pw);
        EXPECT_EQ(login.status, 403) << name;
        EXPECT_EQ(login.body.find("UserUpdeat1 OK"), std::string::npos);
        EXPECT_NE(login.body.find("\r\n"), std::string::npos) << "the game shows the first line";
    }
    // The first password still holds: the second creation changed nothing.
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw).status, 200);
}

// Two accounts share one password, so a difference between their hashes can only come from the
// salt.
TEST_F(ServerTest, OnlyASaltedSlowHashIsStored) {
    ASSERT_EQ(Account("useradd.php", "a", kPw).status, 200);
    ASSERT_EQ(Account("useradd.php", "b", kPw).status, 200);
    auto a = storage_->FindAccount("a"), b = storage_->FindAccount("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->iterations, 1000);
    EXPECT_EQ(a->salt.size(), 16u);
    // 32 bytes is the full output of SHA-256.
    EXPECT_EQ(a->hash.size(), 32u);
    EXPECT_NE(a->salt, b->salt);
    EXPECT_NE(a->hash, b->hash) << "same password, different salts";
    EXPECT_EQ(a->hash.find(kPw), std::string::npos);
    EXPECT_TRUE(CheckPassword(*a, kPw));
    EXPECT_TRUE(CheckPassword(*a, "5F9706BFAF87B74CDA08AE7B830DC6D0")) << "the digest's letter case does not matter";
    EXPECT_FALSE(CheckPassword(*a, kOtherPw));
}

// The quotes would end a string literal if the name were pasted into SQL text. The log-in
// afterwards and the unchanged stored name show that it was handled as a plain value.
TEST_F(ServerTest, QuotesAndSqlInAnIdAreStoredAsTheyCame) {
    const std::string name = "O'Brien\"; DROP TABLE accounts;--";
    ASSERT_EQ(Account("useradd.php", name, kPw).status, 200);
    EXPECT_EQ(Account("userupdeat1.php", name, kPw).body, "UserUpdeat1 OK\r\n");
    auto stored = storage_->FindAccount(name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, name);
}

TEST_F(ServerTest, MalformedAccountRequestsGet400AndCreateNothing) {
    const std::string lip = "&lip=1.2.3.4";
    struct Case {
        const char* why;
        std::string body;
    } cases[] = {
        {"no password", "name=x" + lip},
        {"short digest", "name=x&pw=" + kPw.substr(1) + lip},
        {"not hex", "name=x&pw=" + std::string(32, 'g') + lip},
        {"bad address", "name=x&pw=" + kPw + "&lip=1.2.3"},
        {"empty name", "name=&pw=" + kPw + lip},
        {"line end in the name", "name=x%0D%0A&pw=" + kPw + lip},
        {"name too long", "name=" + std::string(65, 'x') + "&pw=" + kPw + lip},
        {"broken escape", "name=x%2&pw=" + kPw + lip},
        {"not UTF-8", "name=%82%A0&pw=" + kPw + lip},
    };
    // Each body breaks one field and keeps the others valid, so the 400 can be put down to that
    // field. For example, substr(1) leaves the digest one digit short, and the bytes 82 A0 cannot
    // begin a UTF-8 character. Both pages must refuse each body.
    for (const Case& c : cases) {
        EXPECT_EQ(Post("useradd.php", c.body).status, 400) << c.why;
        EXPECT_EQ(Post("userupdeat1.php", c.body).status, 400) << c.why;
    }
    EXPECT_FALSE(storage_->FindAccount("x"));
    EXPECT_TRUE(storage_->ListRooms().empty());
}

TEST_F(ServerTest, RepeatedFailuresLockTheAccountUntilTheWindowPasses) {
    ASSERT_EQ(Account("useradd.php", "Kaiten", kPw).status, 200);
    // These five failures stay under the limit. The sixth is still answered 403, and the lock
    // shows from the next request on.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kOtherPw).status, 403);
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kOtherPw).status, 403);  // the sixth failure locks
    // Locked: even the right password is refused, from this address or another.
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw).status, 429);
    // A second address that has not failed is refused too, so the lock belongs to the account and
    // not just to the sender.
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.2").status, 429);
    now_ += 3;
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.2").body, "UserUpdeat1 OK\r\n");
}

TEST_F(ServerTest, TheLockWindowDoublesWithEachFurtherFailure) {
    ASSERT_EQ(Account("useradd.php", "Kaiten", kPw).status, 200);
    // Six failures start the first window. With the start as 0, the clock then reads 3 for the
    // seventh failure, whose window runs to 7: the try at 6 gets 429 and the one at 8 succeeds.
    for (int i = 0; i < 6; ++i) Account("userupdeat1.php", "Kaiten", kOtherPw, "127.0.0.3");
    now_ += 3;  // the first window (2 s) is over
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kOtherPw, "127.0.0.3").status, 403);
    now_ += 3;  // the second window is 4 s
    // Sent from an address without failures, so only the account's lock can cause the refusal.
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.4").status, 429);
    now_ += 2;
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.4").status, 200);
}

TEST_F(ServerTest, AnAddressGuessingManyIdsIsLockedButOthersAreNot) {
    ASSERT_EQ(Account("useradd.php", "Kaiten", kPw).status, 200);
    // Each id fails just once, so no account reaches the limit; the six failures add up on the
    // address alone. Kaiten itself has none, which is why the other address gets in.
    for (int i = 0; i < 6; ++i) Account("userupdeat1.php", "guess" + std::to_string(i), kPw, "127.0.0.5");
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.5").status, 429);
    EXPECT_EQ(Account("userupdeat1.php", "Kaiten", kPw, "127.0.0.6").status, 200);
}

}  // namespace
}  // namespace zvs::test

namespace zvs::test {
namespace {

// The game's CR LF after the body is read with it; another client's exact body is taken as it is,
// and headers the server uses inside cannot be slipped in from outside.
TEST_F(ServerTest, OtherClientsWithoutTheTrailingLineEndAreServedToo) {
    // Content-Length is the exact size of the body and nothing follows it, unlike the game's
    // requests.
    auto request = [](const std::string& path, const std::string& body, const std::string& extra_header) {
        return "POST /" + path + " HTTP/1.0\r\nUser-Agent: curl/8.0\r\n" + extra_header +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    EXPECT_EQ(server_->Send(request("useradd.php", "name=web&pw=" + kPw + "&lip=1.2.3.4", "")).body, "UserAdd OK\r\n");
    EXPECT_EQ(Account("userupdeat1.php", "web", kPw).body, "UserUpdeat1 OK\r\n");
    // The added header claims a multipart body while the real Content-Type says form data. Status
    // 200 shows that mode=1 was still read as a form field.
    Answer list = server_->Send(
        request("zelbbs.php", "mode=1", "X-Zel-Content-Type: multipart/form-data; boundary=x\r\n"));
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.Header("x-FileSize"), "0");
}

}  // namespace
}  // namespace zvs::test
