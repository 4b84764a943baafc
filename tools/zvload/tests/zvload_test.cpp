// zvload against our server on a free loopback port, and against servers with a fault it must report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "harness.h"

namespace zvs::test {
namespace {

// Runs the zvload program through the shell against a game server living in the test process, then
// checks its exit status and printed text. Served brings up storage, routes and a listening
// thread, and its port goes into the arguments given to Zvload. Tests of a sound server also look
// into its storage afterwards, while the fault tests put a wrong route in front of the real one
// and expect zvload to name the fault.
struct Outcome {
    // Stays -1 when the program could not be started, so it matches none of the expected statuses.
    int status = -1;
    std::string output;
};

// The shell splits `arguments`, so a caller must quote a value that is empty or has special
// characters. Joining stderr to stdout puts the usage and refusal texts in `output` too.
Outcome Zvload(const std::string& arguments) {
    Outcome run;
    std::string command = std::string(ZVLOAD_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    // Comes after reading to end of file: waiting earlier could hang, with the child blocked on a
    // full pipe that nobody empties.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Our server over a fresh SQLite file; `shadow` may register routes first, which then win over ours.
class Served {
public:
    explicit Served(std::function<void(httplib::Server&, Storage&)> shadow = {})
        : storage_(OpenSqliteStorage(db())), game_(*storage_, Options()) {
        if (shadow) shadow(http_, *storage_);
        MountRoutes(http_, game_);
        port_ = BindPort(http_, "127.0.0.1", 0);
        // Throwing here is still clean because the thread has not started; the destructor does not
        // run for a half-built object, and destroying a joinable std::thread ends the process.
        if (port_ <= 0) throw std::runtime_error("bind");
        // The wait that follows keeps the constructor from returning before the server runs, so
        // the destructor's stop cannot come ahead of the listening it has to end.
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop makes the listening call return, which lets join finish. Both must happen before the
    // members go, since the thread uses http_ and its routes use game_.
    ~Served() {
        http_.stop();
        thread_.join();
    }
    std::string db() const { return dir_.path() + "/zelvane.db"; }
    std::string port() const { return std::to_string(port_); }
    Storage& storage() { return *storage_; }

private:
    ServerOptions Options() const {
        ServerOptions options;
        options.data_dir = dir_.path();
        options.password_iterations = 1000;
        return options;
    }
    // The order of these members matters: db() and Options() read dir_ while storage_ and game_
    // are being built, and game_ is built on *storage_. Destruction runs backwards, so the
    // directory outlives the open database.
    TempDir dir_;
    std::unique_ptr<Storage> storage_;
    GameServer game_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ZvloadTest, LoadRunsEveryKindWithoutErrorsAndLeavesNoRoomsBehind) {
    Served server;
    Outcome run = Zvload("--port " + server.port() + " --clients 20 --seconds 3");
    EXPECT_EQ(run.status, 0) << run.output;
    // The line break, indent and trailing space tie each name to the start of a table row, so
    // "all" is not found inside some other word.
    for (const char* row : {"log-in", "room add", "room update", "room delete", "room list", "board list", "all"})
        EXPECT_TRUE(Has(run.output, std::string("\n  ") + row + " ")) << row << "\n" << run.output;
    EXPECT_FALSE(Has(run.output, "errors:")) << run.output;
    EXPECT_TRUE(server.storage().ListRooms().empty()) << "every room is deleted at the end";
    // The limit of 100 leaves room for a surplus to show: an eleventh article would make the size
    // 11.
    EXPECT_EQ(server.storage().ListArticles(Board::Text, 100).size(), 10u);
}

TEST(ZvloadTest, MalformedRunFindsNoFaultInOurServerAndChangesNothing) {
    Served server;
    // Something in every table, so that a change to any of them shows.
    Account account;
    account.name = "Kaiten";
    SetPassword(account, "5f933566e6a228758725650790720349", 1000);
    ASSERT_TRUE(server.storage().AddAccount(account));
    Room room;
    // This file name and the image name below are the ones Scripts() asks for, so those requests
    // name stored entries.
    room.rname = "r", room.mname = "Sea 1", room.cname = "Kaiten", room.file_name = "0123456789abcdef";
    room.sea = "sea", room.cip = "127.0.0.1", room.updated_at = 4102444800;  // far ahead: never stale
    server.storage().PutRoom(room);
    Article article;
    article.title = "t", article.poster = "Kaiten", article.body = {"b"}, article.board = Board::Image;
    article.image_name = "0123456789abcdef.png";
    server.storage().AddArticle(article, "\x89PNG\r\n\x1a\n");

    Outcome run = Zvload("--malformed --port " + server.port() + " --seconds 3 --seed 7 --db-file " + server.db());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "room list and both boards unchanged")) << run.output;
    EXPECT_TRUE(Has(run.output, "database tables unchanged")) << run.output;
    // Each case draws one of ten kinds, so a single burst of 25 misses a given kind about 7% of
    // the time (0.9 to the 25th). Seeing all seven relies on several bursts; the fixed seed keeps
    // the sequence of cases the same, though not how many fit in the time.
    for (const char* kind : {"random bytes", "oversized body", "broken multipart", "bad percent-encoding",
                             "over-long field", "content-length under", "content-length over"})
        EXPECT_TRUE(Has(run.output, kind)) << kind << "\n" << run.output;
}

// Sends a matching x-FileSize, so that the status or text under test is what zvload objects to,
// not the size.
void Answer(httplib::Server& http, const std::string& path, int status, const std::string& body) {
    http.Post(path, [status, body](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "text/plain");
        res.set_header("x-FileSize", std::to_string(body.size()));
    });
}

struct Faulty {
    const char* what;
    std::function<void(httplib::Server&, Storage&)> shadow;
    // Lacks --port, which is known only once the case's server has started.
    const char* arguments;
    const char* reported;
};

TEST(ZvloadTest, EachServerFaultIsReportedWithAFailingExitStatus) {
    const Faulty cases[] = {
        {"log-ins answered without the game's line", [](httplib::Server& h, Storage&) { Answer(h, "/userupdeat1.php", 200, "OK\r\n"); },
         "--clients 4 --seconds 1", "log-in: HTTP 200 without \"UserUpdeat1 OK\""},
        {"accounts refused at set-up", [](httplib::Server& h, Storage&) { Answer(h, "/useradd.php", 409, "taken\r\n"); },
         "--clients 3 --seconds 1", "setting up the accounts failed 3 times"},
        {"a room list that loses the players' rooms", [](httplib::Server& h, Storage&) { Answer(h, "/zelroomget.php", 200, ""); },
         "--clients 4 --seconds 2", "the player's own room is missing from the list"},
        {"a room list whose size header lies", [](httplib::Server& h, Storage&) {
             // The body is 13 bytes long while the header says 99.
             h.Post("/zelroomget.php", [](const httplib::Request&, httplib::Response& res) {
                 res.set_content("RoomName,x,\r\n", "text/plain");
                 res.set_header("x-FileSize", "99");
             });
         },
         "--clients 2 --seconds 1", "room list: x-FileSize does not match the list"},
        {"room updates failing inside the server", [](httplib::Server& h, Storage&) { Answer(h, "/zelroomup1.php", 500, "boom\r\n"); },
         "--clients 4 --seconds 2", "room update: HTTP 500 boom"},
        {"a broken request answered 500", [](httplib::Server& h, Storage&) { Answer(h, "/zelroomdel.php", 500, "boom\r\n"); },
         "--malformed --seconds 1", "FAULT case"},
        {"a broken account request accepted", [](httplib::Server& h, Storage&) { Answer(h, "/useradd.php", 200, "UserAdd OK\r\n"); },
         "--malformed --seconds 1", ": HTTP 200"},
        {"a broken request that writes anyway", [](httplib::Server& h, Storage& s) {
             h.Post(R"(/(useradd|userupdeat1|zelroomadd|zelroomdel|zelroomup1)\.php)", [&s](const httplib::Request&, httplib::Response& res) {
                 Article a;
                 a.title = "written", a.poster = "x", a.body = {"b"};
                 s.AddArticle(a, "");
                 // A 400 passes the check on each single answer, so only comparing the lists
                 // before and after the run can expose the write.
                 res.status = 400;
             });
         },
         "--malformed --seconds 1", "the text board changed"},
    };
    for (const Faulty& c : cases) {
        // A new server for each case keeps routes and stored data from leaking into the next.
        Served server(c.shadow);
        Outcome run = Zvload(std::string(c.arguments) + " --port " + server.port());
        // Exactly 1, since 2 would mean zvload rejected its arguments and never tested the server.
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
        EXPECT_TRUE(Has(run.output, c.reported)) << c.what << ": no \"" << c.reported << "\"\n" << run.output;
    }
}

TEST(ZvloadTest, HostsOutsideLoopbackAreRefusedBeforeAnyConnection) {
    for (const char* host : {"10.0.0.1", "192.168.1.20", "128.0.0.1", "0.0.0.0", "::2", "2001:db8::1",
                             "::ffff:10.0.0.1", "example.com", "127.0.0.1.example.com", ""}) {
        // Without the quotes the shell would drop the empty host, and --host would swallow
        // "--port" as its value.
        Outcome run = Zvload(std::string("--host '") + host + "' --port 8080 --clients 1 --seconds 1");
        EXPECT_EQ(run.status, 2) << host << "\n" << run.output;
        EXPECT_TRUE(Has(run.output, std::string("refusing ") + host + ": only a server on this machine's loopback"))
            << host << "\n" << run.output;
    }
    // Loopback addresses pass the check; with nothing listening the set-up fails and says why.
    for (const char* host : {"127.0.0.1", "127.3.2.1", "localhost", "::1"}) {
        Outcome run = Zvload(std::string("--host ") + host + " --port 1 --clients 1 --seconds 1");
        // Status 1 and not 2 shows that the host was accepted and the run itself failed, as set-up
        // failures count as errors.
        EXPECT_EQ(run.status, 1) << host << "\n" << run.output;
        EXPECT_TRUE(Has(run.output, "connection refused")) << host << "\n" << run.output;
    }
}

TEST(ZvloadTest, BadArgumentsGiveTheUsage) {
    // These stop at different checks in main: "" and "--clients 5" parse well but leave the port
    // at 0, a bare "--port" has no value to take, and the rest fail on a range, a non-number or an
    // unknown option.
    for (const char* arguments : {"", "--clients 5", "--port 0", "--port 70000", "--port 80 --clients 0",
                                  "--port 80 --seconds x", "--port 80 --frobnicate 1", "--port"}) {
        Outcome run = Zvload(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_TRUE(Has(run.output, "usage: zvload")) << arguments << "\n" << run.output;
    }
}

}  // namespace
}  // namespace zvs::test
