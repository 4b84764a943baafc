// The malformed run: broken requests to every script, in bursts, each burst followed by a normal
// request. A broken request must get a 4xx or a closed connection, never a 5xx, never a hang, and
// must change nothing: the lists (and the database file, when given) are compared before and after.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "load.h"

namespace zvload {

namespace {

using Clock = std::chrono::steady_clock;
using Rng = std::mt19937_64;

constexpr std::size_t kMaxBody = 4 * 1024 * 1024;  // the server's limit on a whole body
constexpr std::size_t kMaxSea = 1024 * 1024;       // and on a room's sea file
constexpr int kBurst = 25;

// An ID that never logs in: even a request that slipped through the checks could not write anything.
const std::string kNobody = "zvmalformed";

// A script with a well-formed body to break, and the limits of its fields.
struct Script {
    std::string path;
    bool reads_only;  // answering 200 to anything is fine for scripts that change nothing
    std::vector<std::pair<std::string, std::string>> fields;
};

struct Field {
    std::string name;
    std::size_t over;  // a value this long is refused
};

const std::vector<Script>& Scripts() {
    static const std::vector<Script> scripts = {
        // Every script that writes ends in a short field it cannot do without, so a body cut short
        // anywhere stays broken; the log-in calls end in "lip", which no cut leaves a full address.
        {"useradd.php", false, {{"name", kNobody}, {"pw", kPassword}, {"lip", "10.0.0.1"}}},
        {"userupdeat1.php", false, {{"name", kNobody}, {"pw", kPassword}, {"lip", "10.0.0.1"}}},
        {"zelroomadd.php", false, {{"rname", "r"}, {"mname", "Sea 1"}, {"pnum", "1"}, {"lip", "10.0.0.1"},
                                   {"cname", kNobody}, {"md5_sea", kDigest}, {"md5_BL", kDigest},
                                   {"md5_CL", kDigest}, {"fdata", "zvSea\r\n"}, {"plnum", "4"}}},
        {"zelroomdel.php", false, {{"cname", kNobody}, {"mname", "Sea 1"}, {"rname", "r"}}},
        {"zelroomup1.php", false, {{"rname", "r"}, {"mname", "Sea 1"}, {"cname", kNobody}, {"pnum", "2"},
                                   {"state", "1"}}},
        {"zelroomget.php", true, {}},
        {"zel_k.php", true, {{"Mode", "3"}, {"Name", kNobody}}},
        {"getip.php", true, {}},
        {"zelbbs.php", true, {{"mode", "1"}}},  // a form body asks for a list; uploads are multipart
        {"/zelRoom/0123456789abcdef.dat", true, {}},
        {"/zelBBS/img/0123456789abcdef.png", true, {}},
        {"account.html", true, {}},
        {"no-such-script.php", true, {}},
    };
    return scripts;
}

// The longest value each field takes; one byte more is refused.
std::size_t Limit(const std::string& field) {
    static const std::map<std::string, std::size_t> limits = {
        {"name", 64}, {"cname", 64}, {"Name", 64}, {"rname", 256}, {"mname", 256}, {"pw", 32}, {"md5_sea", 32},
        {"md5_BL", 32}, {"md5_CL", 32}, {"lip", 15}, {"pnum", 3}, {"plnum", 3}, {"state", 3}, {"mode", 1},
        {"Mode", 4}, {"fdata", kMaxSea}};
    auto it = limits.find(field);
    return it == limits.end() ? 64 : it->second;
}

struct Case {
    std::string kind;
    std::string bytes;
    bool reads_only = false;
    bool big = false;  // several megabytes: a longer timeout
    bool incomplete = false;  // the server cannot know the request has ended until our side closes
};

std::size_t Pick(Rng& rng, std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }

std::string RandomBytes(Rng& rng, std::size_t n) {
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

std::string FormBody(const Script& s) {
    std::string body;
    for (const auto& [name, value] : s.fields) body += (body.empty() ? "" : "&") + name + "=" + PercentEncode(value);
    return body;
}

// The game's head with a Content-Length of our choosing.
std::string Head(const std::string& host, const std::string& path, const std::string& length,
                 const std::string& type = "application/x-www-form-urlencoded") {
    std::string p = path[0] == '/' ? path : "/" + path;
    return "POST " + p + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + kAgent + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + length + "\r\n\r\n";
}

const char* const kBadEscapes[] = {"%", "%G1", "%4", "%%41", "abc%zz", "%0", "%-1", "%+F", "x%"};

// One broken request, chosen and filled by the generator.
Case Generate(Rng& rng, const std::string& host) {
    const auto& scripts = Scripts();
    const Script& s = scripts[Pick(rng, scripts.size())];
    const std::string body = FormBody(s);
    Case c;
    c.reads_only = s.reads_only;
    switch (Pick(rng, 10)) {
        case 0: {  // bytes with no meaning at all, sometimes behind a proper request line
            c.kind = "random bytes";
            c.incomplete = true;
            c.bytes = (rng() % 2 ? "POST /" + s.path + " HTTP/1.0\r\n" : "") + RandomBytes(rng, 1 + Pick(rng, 8192));
            break;
        }
        case 1: {  // a proper head, a random body
            c.kind = "random body";
            std::string junk = RandomBytes(rng, Pick(rng, 4096));
            c.bytes = Head(host, s.path, std::to_string(junk.size())) + junk + "\r\n";
            break;
        }
        case 2: {  // promises more than comes; our side closes after sending
            c.kind = "content-length over";
            c.incomplete = true;
            c.bytes = Head(host, s.path, std::to_string(body.size() + 3 + Pick(rng, 10000))) + body + "\r\n";
            break;
        }
        case 3: {  // promises less than comes: the server reads a cut body (at least 3 bytes short, past
                   // the 2 line-end bytes it reads on top for the game)
            c.kind = "content-length under";
            if (body.size() < 3) {
                c.bytes = Head(host, s.path, "0") + "garbage after the end\r\n";
            } else {
                std::size_t cut = 3 + Pick(rng, body.size() - 2);
                c.bytes = Head(host, s.path, std::to_string(body.size() - cut)) + body + "\r\n";
            }
            break;
        }
        case 4: {  // over the 4 MiB limit: only said, or really sent
            c.kind = "oversized body";
            std::size_t length = kMaxBody + 1 + Pick(rng, 65536);
            if (rng() % 4 == 0) {
                c.bytes = Head(host, s.path, std::to_string(length)) + std::string(length, 'a');
                c.big = true;
            } else {
                const char* huge[] = {"4194305", "99999999999999999999999", "18446744073709551615",
                                      "1099511627776"};
                c.bytes = Head(host, s.path, rng() % 2 ? std::to_string(length) : huge[Pick(rng, 4)]) +
                          RandomBytes(rng, 1024);
            }
            break;
        }
        case 5: {  // a Content-Length that is no number, or two of them
            c.kind = "bad content-length";
            const char* bad[] = {"abc", "-5", "1e3", " 12", "12 ", "0x10", "+7", "1 2", "7, 7"};
            if (rng() % 3 == 0) {
                std::string head = Head(host, s.path, std::to_string(body.size()));
                head.insert(head.size() - 2, "Content-Length: " + std::to_string(body.size() / 2) + "\r\n");
                c.bytes = head + body + "\r\n";
            } else {
                c.bytes = Head(host, s.path, bad[Pick(rng, 9)]) + body + "\r\n";
            }
            break;
        }
        case 6: {  // a broken escape in one field
            c.kind = "bad percent-encoding";
            std::string broken;
            if (s.fields.empty()) {
                broken = std::string("x=") + kBadEscapes[Pick(rng, 9)];
            } else {
                std::size_t at = Pick(rng, s.fields.size());
                for (std::size_t i = 0; i < s.fields.size(); ++i) {
                    const auto& [name, value] = s.fields[i];
                    std::string v = i == at ? PercentEncode(value) + kBadEscapes[Pick(rng, 9)] : PercentEncode(value);
                    broken += (i ? "&" : "") + name + "=" + v;
                }
            }
            c.bytes = FormPost(host, s.path, broken);
            break;
        }
        case 7: {  // one field past its limit, an overlong field name, or too many fields
            c.kind = "over-long field";
            std::string broken;
            std::size_t pick = Pick(rng, s.fields.size() + 2);
            if (pick == s.fields.size()) {
                broken = std::string(33 + Pick(rng, 5000), 'n') + "=1&" + body;
            } else if (pick == s.fields.size() + 1) {
                for (int i = 0; i < 33 + static_cast<int>(Pick(rng, 100)); ++i)
                    broken += "f" + std::to_string(i) + "=1&";
                broken += body;
            } else {
                for (std::size_t i = 0; i < s.fields.size(); ++i) {
                    const auto& [name, value] = s.fields[i];
                    std::string v = PercentEncode(value);
                    if (i == pick) {
                        std::size_t limit = Limit(name);
                        std::size_t room = kMaxBody - body.size() - limit - 64;
                        v = std::string(limit + 1 + Pick(rng, std::min<std::size_t>(room, rng() % 4 ? 300 : 200000)),
                                        '7');
                    }
                    broken += (i ? "&" : "") + name + "=" + v;
                }
            }
            c.bytes = FormPost(host, s.path, broken);
            break;
        }
        case 8: {  // the board upload, broken in one of its parts
            c.kind = "broken multipart";
            const std::string d = kDelimiter;
            std::string request = "0\r\nt\r\n" + kNobody + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
            std::string part = PartHead("upfile2", "G1.png");
            std::string fields = TextFields("Input", "0", "BBS");
            std::string closing = "\r\n" + d + "--\r\n\r\n";
            std::string boundary = kBoundary;
            std::string content;
            switch (Pick(rng, 9)) {
                case 0: boundary = "---------------------------Other_boundary"; content = part + request + fields + closing; break;
                case 1: boundary = ""; content = part + request + fields + closing; break;
                case 2: boundary = std::string(5000 + Pick(rng, 5000), '-'); content = part + request + fields + closing; break;
                case 3: content = fields + closing; break;                 // no request file
                case 4: content = part + request + fields; break;          // no closing line
                case 5:                                                    // a part head far past its limit
                    content = d + "\r\nContent-Disposition: form-data; name=\"upfile2\"; filename=\"" +
                              std::string(1024 + Pick(rng, 100000), 'g') + "\"\r\n\r\n" + request + fields + closing;
                    break;
                case 6: content = d + "\r\nContent-Disposition: form-data; name=\"upfile2\"\r\n" + request + closing; break;
                case 7: content = d + "\r\nContent-Type: text/plain\r\n\r\n" + request + closing; break;  // no name
                default:                                                   // more parts than an upload has
                    for (int i = 0; i < 9 + static_cast<int>(Pick(rng, 50)); ++i) content += part + request + "\r\n";
                    content += closing;
                    break;
            }
            c.bytes = MultipartHead(host, content.size() >= 4 ? content.size() - 4 : 0, boundary) + content;
            // To the boards this is an upload, which writes; elsewhere a body like any other.
            c.reads_only = false;
            if (rng() % 2) {
                c.bytes.replace(c.bytes.find("/zelbbs.php"), 11, "/" + s.path);
                c.reads_only = s.reads_only && s.path != "zelbbs.php";
            }
            break;
        }
        default: {  // heads the HTTP reader must refuse
            c.kind = "bad head";
            const std::string p = "/" + s.path;
            switch (Pick(rng, 8)) {
                case 0: c.bytes = "POST", c.incomplete = true; break;
                case 1: c.bytes = "POST " + p + " HTTP/9.9\r\n\r\n"; break;
                case 2: c.bytes = "POST " + p + " HTTP/1.0\r\nno colon here\r\n\r\n"; break;
                case 3: c.bytes = "POST " + p + " HTTP/1.0\r\nX-Long: " + std::string(100000, 'h') + "\r\n\r\n"; break;
                case 4:
                    c.bytes = "POST " + p + " HTTP/1.0\r\n";
                    for (int i = 0; i < 1000; ++i) c.bytes += "X-H" + std::to_string(i) + ": v\r\n";
                    c.bytes += "\r\n";
                    break;
                case 5: c.bytes = "GET " + p + "%00/../../zelvane.db HTTP/1.0\r\n\r\n"; break;
                case 6:
                    c.bytes = "POST " + p + " HTTP/1.0\r\nUser-Agent: " + kAgent +
                              "\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + body + "\r\n0\r\n\r\n";
                    break;
                default: c.bytes = "GET /" + std::string(20000, 'p') + " HTTP/1.0\r\n\r\n"; break;
            }
            break;
        }
    }
    return c;
}

// Every table of the SQLite file, row by row, folded into one 64-bit FNV-1a digest.
std::optional<std::uint64_t> DatabaseDigest(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 5000);
    std::uint64_t hash = 1469598103934665603ull;
    auto fold = [&hash](const void* data, std::size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    auto query = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
        if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    };
    std::vector<std::string> tables;
    bool ok = query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", [&](sqlite3_stmt* s) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    });
    for (const std::string& table : tables) {
        if (!ok) break;
        fold(table.data(), table.size() + 1);
        std::string quoted = "\"";
        for (char ch : table) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        quoted += "\"";
        ok = query("SELECT * FROM " + quoted + " ORDER BY 1", [&](sqlite3_stmt* s) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                unsigned char type = static_cast<unsigned char>(sqlite3_column_type(s, i));
                const void* data = sqlite3_column_blob(s, i);
                std::uint64_t n = static_cast<std::uint64_t>(sqlite3_column_bytes(s, i));
                fold(&type, 1);
                fold(&n, sizeof n);
                if (data) fold(data, n);
            }
        });
    }
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return hash;
}

struct Snapshot {
    std::string rooms, text_board, image_board;
    std::string fault;  // why it could not be taken
};

Snapshot Take(const Target& target) {
    Snapshot s;
    auto list = [&](const std::string& path, const std::string& body, std::string& out) {
        Exchange e = Send(target, FormPost(target.host, path, body));
        if (e.outcome != Outcome::Answered || e.status != 200) {
            s.fault = path + " " + body + " did not answer 200";
            return;
        }
        out = e.body;
    };
    list("zelroomget.php", "", s.rooms);
    list("zelbbs.php", "mode=1", s.text_board);
    list("zelbbs.php", "mode=3", s.image_board);
    return s;
}

}  // namespace

int RunMalformed(const Target& target, const MalformedOptions& options) {
    std::printf("zvload: malformed requests for %d s against %s, seed %llu\n", options.seconds, target.host.c_str(),
                static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);
    int faults = 0;
    auto fault = [&faults](const std::string& text) {
        ++faults;
        if (faults <= 40) std::printf("  FAULT %s\n", text.c_str());
    };
    std::string why;
    std::optional<std::uint64_t> digest_before;
    if (!options.db_file.empty()) {
        digest_before = DatabaseDigest(options.db_file, why);
        if (!digest_before) {
            std::printf("zvload: cannot read %s: %s\n", options.db_file.c_str(), why.c_str());
            return 1;
        }
    }
    Snapshot before = Take(target);
    if (!before.fault.empty()) {
        std::printf("zvload: the server does not answer normal requests: %s\n", before.fault.c_str());
        return 1;
    }

    std::map<std::string, std::map<std::string, long>> outcomes;  // kind -> answer -> count
    std::map<std::string, double> slowest;                         // kind -> longest exchange, seconds
    const auto deadline = Clock::now() + std::chrono::seconds(options.seconds);
    long sent = 0, bursts = 0;
    bool down = false;
    while (Clock::now() < deadline && !down) {
        for (int i = 0; i < kBurst; ++i, ++sent) {
            // Each case from its own number, so "--seed K" with the printed case number repeats it.
            Rng rng(options.seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(sent));
            Case c = Generate(rng, target.host);
            SendOptions send;
            send.half_close_after_ms = c.incomplete ? 0 : 500;
            send.timeout_seconds = c.big ? 60 : 20;
            Exchange e = Send(target, c.bytes, send);
            std::string answer;
            switch (e.outcome) {
                case Outcome::Answered: answer = "HTTP " + std::to_string(e.status); break;
                case Outcome::Closed: answer = "closed"; break;
                case Outcome::Refused: answer = "refused"; break;
                case Outcome::TimedOut: answer = "no answer"; break;
            }
            ++outcomes[c.kind][answer];
            slowest[c.kind] = std::max(slowest[c.kind], e.seconds);
            const std::string where = "case " + std::to_string(sent) + " (" + c.kind + ", " + Shown(c.bytes, 100) + ")";
            bool fine = e.outcome == Outcome::Closed ||
                        (e.outcome == Outcome::Answered &&
                         ((e.status >= 400 && e.status < 500) || (c.reads_only && e.status == 200)));
            if (!fine) fault(where + ": " + answer + (e.body.empty() ? "" : " " + Shown(e.body, 80)));
        }
        ++bursts;
        // After every burst the server must still do its normal work.
        Exchange check = Send(target, FormPost(target.host, "zelroomget.php", ""));
        if (check.outcome != Outcome::Answered || check.status != 200) {
            fault("the server stopped answering after burst " + std::to_string(bursts));
            down = true;
        }
    }

    std::printf("  %ld malformed requests in %ld bursts, each burst followed by a room list\n", sent, bursts);
    for (const auto& [kind, answers] : outcomes) {
        std::printf("  %-22s", kind.c_str());
        for (const auto& [answer, n] : answers) std::printf(" %s: %ld", answer.c_str(), n);
        std::printf("  (slowest %.2f s)\n", slowest[kind]);
    }
    if (!down) {
        Snapshot after = Take(target);
        if (!after.fault.empty()) fault("after the run: " + after.fault);
        else if (after.rooms != before.rooms) fault("the room list changed");
        else if (after.text_board != before.text_board) fault("the text board changed");
        else if (after.image_board != before.image_board) fault("the image board changed");
        else std::printf("  room list and both boards unchanged\n");
    }
    if (digest_before) {
        auto digest_after = DatabaseDigest(options.db_file, why);
        if (!digest_after) fault("cannot read " + options.db_file + " afterwards: " + why);
        else if (*digest_after != *digest_before) fault("the database changed (" + options.db_file + ")");
        else std::printf("  database tables unchanged (digest %016llx)\n", static_cast<unsigned long long>(*digest_after));
    }
    std::printf(faults ? "  %d faults\n" : "  no faults\n", faults);
    std::fflush(stdout);
    return faults;
}

}  // namespace zvload
