// The load run: one thread per simulated player, each with its own account, looping over what the
// game does most: log in, list rooms, list the board, and register, update and delete its own room.
#include "load.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace zvload {

namespace {

using Clock = std::chrono::steady_clock;

// The values index the arrays in Tally and kKindNames and set the order of the report rows. kKinds
// must stay last, as it is their count.
enum Kind { kLogin, kRoomAdd, kRoomUpdate, kRoomDelete, kRoomList, kBoardList, kKinds };
const char* const kKindNames[kKinds] = {"log-in", "room add", "room update", "room delete", "room list",
                                        "board list"};

// Out of 100: the rest of each draw is a room call (register when the player has no room, else
// mostly updates and now and then a delete).
constexpr int kLoginShare = 10, kRoomListShare = 35, kBoardListShare = 20;
constexpr int kArticles = 10;  // posted while setting up, so the board list has something to carry

// Results of one player. Each thread fills its own without a lock, and RunLoad merges them after
// the threads have ended.
struct Tally {
    std::array<std::vector<double>, kKinds> ms;
    std::array<long, kKinds> errors{};
    std::map<std::string, long> why;  // "kind: what went wrong" -> how often
    long setup_errors = 0;

    // Failed requests add their time as well, so the percentiles cover all requests sent and not
    // only the good ones.
    void Add(Kind kind, const Exchange& e, const std::string& fault) {
        ms[kind].push_back(e.seconds * 1000.0);
        if (fault.empty()) return;
        ++errors[kind];
        ++why[std::string(kKindNames[kind]) + ": " + fault];
    }
    void Merge(const Tally& other) {
        for (int k = 0; k < kKinds; ++k) {
            ms[k].insert(ms[k].end(), other.ms[k].begin(), other.ms[k].end());
            errors[k] += other.errors[k];
        }
        for (const auto& [text, n] : other.why) why[text] += n;
        setup_errors += other.setup_errors;
    }
};

// Without a line break find_first_of gives npos, and substr then takes the whole text.
std::string FirstLine(const std::string& text) {
    return Shown(text.substr(0, text.find_first_of("\r\n")), 80);
}

// Empty when the answer is what the game waits for: HTTP 200 and its confirmation line.
std::string Fault(const Exchange& e, const std::string& line) {
    // Every outcome but Answered returns here, so the status and body are looked at only when
    // there was an answer.
    switch (e.outcome) {
        case Outcome::Refused: return "connection refused";
        case Outcome::TimedOut: return "no answer in time";
        case Outcome::Closed: return "closed without an answer";
        case Outcome::Answered: break;
    }
    if (e.status != 200) return "HTTP " + std::to_string(e.status) + " " + FirstLine(e.body);
    // The confirmation may stand anywhere in the body but must end its line. An empty line skips
    // the check, which ListFault uses.
    if (!line.empty() && e.body.find(line + "\r\n") == std::string::npos) return "HTTP 200 without \"" + line + "\"";
    return "";
}

// The lists: HTTP 200 and an "x-FileSize" that matches what came (the game reads exactly that many).
std::string ListFault(const Exchange& e) {
    std::string fault = Fault(e, "");
    if (!fault.empty()) return fault;
    // Compared as text, so the header has to be the plain decimal size.
    if (e.Header("x-FileSize") != std::to_string(e.body.size())) return "x-FileSize does not match the list";
    return "";
}

// A sea file of the size the game registers, a few kilobytes of ship lines.
std::string SeaFile(int client) {
    std::string sea = "zvSea,load," + std::to_string(client) + ",\r\n";
    // Adds lines until 4096 bytes are reached, so the file ends less than one line above that. The
    // content depends only on the client number.
    for (int i = 0; sea.size() < 4096; ++i) sea += "@Ship," + std::to_string(i) + ",12,34,56,1,\r\n";
    return sea;
}

// One simulated player. Its own thread calls SetUp and Run, and the main thread calls CleanUp
// after the join, so nothing here needs a lock. The target is held by reference and must outlive
// the player.
class Player {
public:
    Player(const Target& target, std::string id, int index, std::uint64_t seed)
        : target_(target), id_(std::move(id)), index_(index), rng_(seed) {}

    // The account, and for the first few players an article on the text board.
    bool SetUp(Tally& tally) {
        Exchange e = Send(target_, FormPost(target_.host, "useradd.php", Credentials()));
        std::string fault = Fault(e, "UserAdd OK");
        // Only players 0 to 9 post. The article goes up after the account was made, as it carries
        // the player's ID.
        if (fault.empty() && index_ < kArticles) {
            std::string request = "0\r\nload test " + std::to_string(index_) + "\r\n" + id_ + "\r\n";
            for (int i = 0; i < 6; ++i) request += "line " + std::to_string(i) + " of a test article\r\n";
            e = Send(target_, BoardUpload(target_.host, request, "Input", "0", "BBS"));
            fault = Fault(e, "zelBBS OK");
        }
        if (fault.empty()) return true;
        // Counted apart from the request kinds, so set-up does not show in the measured figures.
        ++tally.setup_errors;
        ++tally.why["setup of " + id_ + ": " + fault];
        return false;
    }

    // The deadline is checked only between requests. One already under way is finished, so the run
    // can last a little longer than asked.
    void Run(Clock::time_point deadline, Tally& tally) {
        bool logged_in = false;
        while (Clock::now() < deadline) {
            // Draws 0 to 9 log in, 10 to 44 list rooms, 45 to 64 list the board, and 65 to 99 work
            // on the player's own room.
            int draw = static_cast<int>(rng_() % 100);
            // Until one log-in has worked, every draw becomes a log-in. This puts more of them in
            // the figures than the share says when the server refuses them.
            if (!logged_in || draw < kLoginShare) {
                Exchange e = Send(target_, FormPost(target_.host, "userupdeat1.php", Credentials()));
                std::string fault = Fault(e, "UserUpdeat1 OK");
                // A later failed log-in is counted as an error but does not send the player back
                // to the start.
                logged_in = logged_in || fault.empty();
                tally.Add(kLogin, e, fault);
            } else if (draw < kLoginShare + kRoomListShare) {
                Exchange e = Send(target_, FormPost(target_.host, "zelroomget.php", ""));
                std::string fault = ListFault(e);
                // A player's own room stays listed until it deletes it.
                if (fault.empty() && has_room_ && e.body.find("cName," + id_ + ",\r\n") == std::string::npos)
                    fault = "the player's own room is missing from the list";
                tally.Add(kRoomList, e, fault);
            } else if (draw < kLoginShare + kRoomListShare + kBoardListShare) {
                Exchange e = Send(target_, FormPost(target_.host, "zelbbs.php", "mode=1"));
                std::string fault = ListFault(e);
                // rfind with position 0 tests only the start of the body. Set-up posted at least
                // one article, so the list must open with a title.
                if (fault.empty() && e.body.rfind("@Title,", 0) != 0) fault = "the board list lost its articles";
                tally.Add(kBoardList, e, fault);
            } else if (!has_room_) {
                Exchange e = Send(target_, FormPost(target_.host, "zelroomadd.php", RoomForm()));
                std::string fault = Fault(e, "zelRoomAdd OK");
                // After a failed registration the player still has no room, so its next room draw
                // registers again.
                has_room_ = fault.empty();
                tally.Add(kRoomAdd, e, fault);
            } else if (rng_() % 5 == 0) {
                Delete(tally);
            } else {
                // Picks a player count from 1 to 4 and a state of 1 or 2.
                std::string body = RoomKey() + "&pnum=" + std::to_string(1 + rng_() % 4) +
                                   "&state=" + std::to_string(1 + rng_() % 2);
                Exchange e = Send(target_, FormPost(target_.host, "zelroomup1.php", body));
                tally.Add(kRoomUpdate, e, Fault(e, "zelRoomUp1 OK"));
            }
        }
    }

    // A room still open at the end goes, as the game deletes its room when the battle ends.
    bool CleanUp(Tally& tally) {
        // False means there was no room to delete. Whether the delete itself worked is in the
        // tally.
        if (!has_room_) return false;
        Delete(tally);
        return true;
    }

private:
    std::string Credentials() const { return "name=" + PercentEncode(id_) + "&pw=" + kPassword + "&lip=192.168.0.10"; }
    // Must give the same room name, map name and player as RoomForm, since updates and deletes
    // name the room by these three. Change both together.
    std::string RoomKey() const {
        return "rname=" + PercentEncode("load room " + std::to_string(index_)) + "&mname=" + PercentEncode("Sea 1") +
               "&cname=" + PercentEncode(id_);
    }
    std::string RoomForm() const {
        return "rname=" + PercentEncode("load room " + std::to_string(index_)) + "&mname=" + PercentEncode("Sea 1") +
               "&pnum=1&plnum=4&lip=192.168.0.10&cname=" + PercentEncode(id_) + "&md5_sea=" + kDigest +
               "&md5_BL=" + kDigest + "&md5_CL=" + kDigest + "&fdata=" + PercentEncode(SeaFile(index_));
    }
    void Delete(Tally& tally) {
        Exchange e = Send(target_, FormPost(target_.host, "zelroomdel.php", RoomKey()));
        std::string fault = Fault(e, "zelRoomDel OK");
        // Cleared only on success. After a failed delete the room lists are still expected to show
        // the room, and a later draw or CleanUp tries again.
        if (fault.empty()) has_room_ = false;
        tally.Add(kRoomDelete, e, fault);
    }

    const Target& target_;
    std::string id_;
    int index_;
    std::mt19937_64 rng_;
    bool has_room_ = false;
};

// Nearest-rank percentile of values in ascending order; 0 when there are none. For 5 values and p
// = 0.5, ceil(2.5) = 3 picks the third; for 10 values and p = 0.99, ceil(9.9) = 10 picks the
// largest. The clamp keeps the rank inside the list for p = 0.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void PrintErrors(const Tally& t) {
    for (const auto& [text, n] : t.why) std::printf("  %6ld x %s\n", n, text.c_str());
}

}  // namespace

// Sets up all players, lets them start together, joins them, deletes leftover rooms and prints the
// table. Returns the number of errors, at most 1000000, so 0 means every request got the answer it
// should.
int RunLoad(const Target& target, const LoadOptions& options) {
    // IDs fresh for every run, so a second run against the same server makes its own accounts.
    char prefix[32];
    // Mixes the time with the process ID and keeps 24 bits, which is six hex digits. Two runs
    // started in the same second still differ in most cases.
    std::snprintf(prefix, sizeof prefix, "zvload%06llx-",
                  static_cast<unsigned long long>((std::time(nullptr) ^ (getpid() << 8)) & 0xffffff));
    std::printf("zvload: %d clients for %d s against %s (port %d); IDs %s0..%d\n", options.clients, options.seconds,
                target.host.c_str(), target.port, prefix,
                options.clients - 1);
    std::printf("  mix out of 100: log-in %d, room list %d, board list %d, room add/update/delete %d\n", kLoginShare,
                kRoomListShare, kBoardListShare, 100 - kLoginShare - kRoomListShare - kBoardListShare);
    std::fflush(stdout);

    std::vector<Player> players;
    // The threads keep references into players and tallies, so both get their full size before the
    // first thread starts and do not grow afterwards.
    players.reserve(static_cast<std::size_t>(options.clients));
    // The factor keeps the random streams of neighbouring seeds apart: seed 1 starts at 1000003
    // and seed 2 at 2000006, so they would overlap only with more than a million clients.
    for (int i = 0; i < options.clients; ++i)
        players.emplace_back(target, prefix + std::to_string(i), i, options.seed * 1000003 + static_cast<unsigned>(i));
    std::vector<Tally> tallies(players.size());
    std::atomic<long> setup_failures{0};
    Clock::time_point setup_start = Clock::now(), start, deadline;
    // The function runs once, after the last player has arrived and before any is let go. So start
    // and deadline are set without a lock, and all players see the same values. The barrier's
    // count must equal the number of threads.
    std::barrier ready(options.clients, [&]() noexcept {
        start = Clock::now();
        deadline = start + std::chrono::seconds(options.seconds);
    });
    std::atomic<int> cleaned{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] {
            // Counted before the barrier, so that after it every thread sees all the failures.
            if (!players[i].SetUp(tallies[i])) ++setup_failures;
            // A player whose set-up failed has to arrive too, or the others would wait forever.
            ready.arrive_and_wait();
            // One failure stops the load for all players, since fewer clients would give figures
            // for a different load.
            if (setup_failures.load() != 0) return;
            players[i].Run(deadline, tallies[i]);
        });
    }
    for (auto& t : threads) t.join();
    // Taken after the last join and not from options.seconds, because requests under way at the
    // deadline still finish and are counted.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double setup_seconds = std::chrono::duration<double>(start - setup_start).count();

    Tally total;
    for (const Tally& t : tallies) total.Merge(t);
    if (total.setup_errors != 0) {
        std::printf("zvload: setting up the accounts failed %ld times; no load was run\n", total.setup_errors);
        PrintErrors(total);
        // The cap keeps the count within an int on its way from long.
        return static_cast<int>(std::min<long>(total.setup_errors, 1000000));
    }

    // Rooms still open are deleted outside the measured time.
    Tally cleanup;
    // Runs one player after another in this thread and fills a separate tally, so these deletes
    // stay out of the table.
    for (Player& p : players) cleaned += p.CleanUp(cleanup) ? 1 : 0;

    std::printf("  set-up: %d accounts (and %d board articles) in %.1f s\n", options.clients,
                std::min(options.clients, kArticles), setup_seconds);
    std::printf("  %-12s %9s %9s %9s %9s %9s %7s\n", "kind", "requests", "req/s", "p50 ms", "p99 ms", "max ms",
                "errors");
    std::vector<double> all;
    long errors = 0;
    for (int k = 0; k < kKinds; ++k) {
        std::vector<double>& v = total.ms[k];
        std::sort(v.begin(), v.end());
        all.insert(all.end(), v.begin(), v.end());
        errors += total.errors[k];
        std::printf("  %-12s %9zu %9.1f %9.1f %9.1f %9.1f %7ld\n", kKindNames[k], v.size(),
                    static_cast<double>(v.size()) / elapsed, Percentile(v, 0.5), Percentile(v, 0.99),
                    v.empty() ? 0.0 : v.back(), total.errors[k]);
    }
    // The lists were each sorted, but strung together they are not, and Percentile needs the
    // order.
    std::sort(all.begin(), all.end());
    std::printf("  %-12s %9zu %9.1f %9.1f %9.1f %9.1f %7ld\n", "all", all.size(),
                static_cast<double>(all.size()) / elapsed, Percentile(all, 0.5), Percentile(all, 0.99),
                all.empty() ? 0.0 : all.back(), errors);
    std::printf("  measured over %.1f s; %d rooms deleted afterwards\n", elapsed, cleaned.load());
    // Failed clean-up deletes count towards the returned errors, though the table above leaves
    // them out.
    for (int k = 0; k < kKinds; ++k) errors += cleanup.errors[k];
    if (errors != 0) {
        std::printf("errors:\n");
        // Merged only now that the table is printed; from here on only the reasons are used.
        total.Merge(cleanup);
        PrintErrors(total);
    }
    std::fflush(stdout);
    return static_cast<int>(std::min<long>(errors, 1000000));
}

}  // namespace zvload
