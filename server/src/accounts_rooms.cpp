// Accounts, the room registry and its files, the address echo, update notes, news and net scripts.
#include <openssl/rand.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include "forms.h"
#include "server.h"

namespace zvs {

namespace {

// Answers the game's account, room and script requests: each handler checks the request first,
// then reads or changes the storage and wraps the outcome in a Reply. A login stores the caller's
// address and time, and RoomAdd later accepts the player by name, address and age of that login,
// without a password. Changing or removing a room depends on the address that registered it. Rooms
// live only while they are refreshed, so several room calls drop stale ones before they look at
// the list.
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxRoomText = 256;
constexpr std::size_t kMaxScriptFile = 256 * 1024;

const char* kBadRequest = "リクエストが正しくありません。\r\n";

// Name and password digest of the account calls, checked; nothing when a field is missing or bad.
struct Credentials {
    // `lip` must be a well-formed address but is not used further: the account calls record the
    // peer address of the connection.
    std::string name, pw, lip;
};

std::optional<Credentials> ReadCredentials(const std::string& body) {
    auto form = ParseForm(body);
    if (!form) return std::nullopt;
    Credentials c;
    c.name = (*form)["name"], c.pw = (*form)["pw"], c.lip = (*form)["lip"];
    if (!IsShownText(c.name, kMaxName, false) || !IsHexDigest(c.pw) || !IsDottedIpv4(c.lip)) return std::nullopt;
    // Upper and lower case spellings of a digest must count as the same password. The inner cast
    // is needed because tolower is undefined for negative char values.
    for (char& ch : c.pw) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return c;
}

// "Zelvane 2015041803": the game's name, a blank and its version number.
bool IsGameAgent(const std::string& agent) {
    const std::string prefix = "Zelvane ";
    // At least one digit must follow the 8-byte prefix, and the total of 31 leaves room for 23.
    if (agent.size() <= prefix.size() || agent.size() > 31 || agent.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < agent.size(); ++i)
        if (agent[i] < '0' || agent[i] > '9') return false;
    return true;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t max = kMaxScriptFile) {
    // The size is looked up before opening, so an oversized file is refused without being loaded.
    // A missing file, a folder and a failed open all give nothing as well.
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > max || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// For names that become part of a path: a slash fails the character test, and a leading dot or
// ".." anywhere is refused, so the result stays inside its folder.
bool IsPlainName(const std::string& name, std::size_t max) {
    if (name.empty() || name.size() > max || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return name.find("..") == std::string::npos;
}

bool IsVersionNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The day is counted in UTC, not in the server's local time.
std::string Today(std::int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return text;
}

}  // namespace

// Leaves the other Reply fields at their defaults; handlers that need a content type or
// `file_size` set them afterwards.
Reply Text(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Eight random bytes become 16 hex digits, high half first: 0x3c gives "3c". Without random bytes
// it throws instead of returning a predictable name.
std::string RandomName() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string name;
    for (unsigned char b : bytes) {
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

GameServer::GameServer(Storage& storage, ServerOptions options)
    : storage_(storage), options_(std::move(options)), throttle_(options_.throttle) {}

// A clock given in the options replaces the system clock, and the handlers here take their time
// from this one place. Sessions and room timeouts count in seconds.
std::int64_t GameServer::Now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool GameServer::SignedIn(const std::string& name, const std::string& peer) {
    auto account = storage_.FindAccount(name);
    // The limit is inclusive: with a session of 3600 seconds, a login at 1000 holds up to and
    // including 4600.
    return account && account->login_address == peer && Now() - account->login_at <= options_.session_seconds;
}

Reply GameServer::UserAdd(const Request& r) {
    auto c = ReadCredentials(r.body);
    if (!c) return Text(400, kBadRequest);
    Account account;
    account.name = c->name;
    SetPassword(account, c->pw, options_.password_iterations);
    if (!storage_.AddAccount(account)) return Text(409, "そのIDは既に使われています。\r\n");
    // Registering counts as a login from this address.
    storage_.RecordLogin(c->name, r.peer, Now());
    return Text(200, "UserAdd OK\r\n");
}

Reply GameServer::UserLogin(const Request& r) {
    auto c = ReadCredentials(r.body);
    if (!c) return Text(400, kBadRequest);
    // The prefixes keep the two kinds of key apart, so an ID spelled like an address does not
    // share that address's failures.
    const std::string account_key = "id:" + c->name, address_key = "ip:" + r.peer;
    std::int64_t now = Now();
    // Comes before the password check, so a locked caller is turned away without the cost of
    // hashing.
    if (throttle_.Locked(account_key, now) || throttle_.Locked(address_key, now))
        return Text(429, "ログインの失敗が続いた為、|しばらく待ってから再度ログインして下さい。\r\n");
    auto account = storage_.FindAccount(c->name);
    bool good = false;
    if (account) {
        good = CheckPassword(*account, c->pw);
    } else {
        // An unknown ID costs as much time as a wrong password, so the answer time tells nothing.
        Account dummy;
        dummy.salt = std::string(16, '\0');
        dummy.hash = std::string(32, '\0');
        dummy.iterations = options_.password_iterations;
        // The result is dropped on purpose: `good` stays false whatever the comparison says.
        CheckPassword(dummy, c->pw);
    }
    if (!good) {
        throttle_.Failed(account_key, now);
        throttle_.Failed(address_key, now);
        return Text(403, "IDまたはパスワードが違います。\r\n");
    }
    // Only the ID's failures are cleared. The address keeps its own, so logging in to one account
    // does not wipe out failed tries on others.
    throttle_.Succeeded(account_key);
    storage_.RecordLogin(c->name, r.peer, now);
    return Text(200, "UserUpdeat1 OK\r\n");
}

Reply GameServer::RoomAdd(const Request& r) {
    auto form = ParseForm(r.body);
    if (!form || !IsGameAgent(r.user_agent)) return Text(400, kBadRequest);
    Form& f = *form;
    Room room;
    room.rname = f["rname"], room.mname = f["mname"], room.cname = f["cname"];
    room.clip = f["lip"], room.md5_sea = f["md5_sea"], room.md5_bl = f["md5_BL"], room.md5_cl = f["md5_CL"];
    room.sea = f["fdata"];
    // Out-of-range or unreadable numbers come back empty and are refused with the other fields
    // below.
    auto pnum = SmallNumber(f["pnum"], 0, 127), plnum = SmallNumber(f["plnum"], 1, 127);
    if (!IsShownText(room.rname, kMaxRoomText, false) || !IsShownText(room.mname, kMaxRoomText, false) ||
        !IsShownText(room.cname, kMaxName, false) || !IsDottedIpv4(room.clip) || !IsHexDigest(room.md5_sea) ||
        !IsHexDigest(room.md5_bl) || !IsHexDigest(room.md5_cl) || !pnum || !plnum || room.sea.empty() ||
        room.sea.size() > options_.max_sea)
        return Text(400, kBadRequest);
    if (!SignedIn(room.cname, r.peer)) return Text(403, "ログインしていません。\r\n");
    std::int64_t now = Now();
    // Stale rooms go first, so that an abandoned one neither blocks its name nor counts towards
    // `max_rooms`. With a timeout of 60 at time 10000, the cutoff is 9940.
    storage_.DropRoomsBefore(now - options_.room_timeout_seconds);
    auto existing = storage_.FindRoom(room.rname, room.mname, room.cname);
    if (existing && existing->cip != r.peer) return Text(403, "同じ名前の部屋が既にあります。\r\n");
    // A room that already exists is exempt from the limit, so its owner can register it again
    // while the list is full.
    if (!existing && storage_.ListRooms().size() >= options_.max_rooms) return Text(503, "部屋が一杯です。\r\n");
    room.pnum = *pnum, room.plnum = *plnum, room.state = 1;
    // `cip` is the address the server sees, while `clip` is the one the form claims. Later updates
    // and deletions are compared with `cip`.
    room.cip = r.peer;
    room.version = r.user_agent;
    room.file_name = RandomName();
    room.updated_at = now;
    storage_.PutRoom(room);
    return Text(200, "zelRoomAdd OK\r\n");
}

Reply GameServer::RoomDelete(const Request& r) {
    auto form = ParseForm(r.body);
    if (!form) return Text(400, kBadRequest);
    Form& f = *form;
    if (!IsShownText(f["rname"], kMaxRoomText, false) || !IsShownText(f["mname"], kMaxRoomText, false) ||
        !IsShownText(f["cname"], kMaxName, false))
        return Text(400, kBadRequest);
    // The three names together identify a room; the address check then decides whether the caller
    // may remove it.
    auto room = storage_.FindRoom(f["rname"], f["mname"], f["cname"]);
    // A room already gone (dropped as stale) counts as deleted, so the game stops asking.
    if (!room) return Text(200, "zelRoomDel OK\r\n");
    if (room->cip != r.peer) return Text(403, "この部屋は削除出来ません。\r\n");
    storage_.DeleteRoom(room->id);
    return Text(200, "zelRoomDel OK\r\n");
}

Reply GameServer::RoomUpdate(const Request& r) {
    auto form = ParseForm(r.body);
    if (!form) return Text(400, kBadRequest);
    Form& f = *form;
    auto pnum = SmallNumber(f["pnum"], 0, 127), state = SmallNumber(f["state"], 0, 127);
    if (!IsShownText(f["rname"], kMaxRoomText, false) || !IsShownText(f["mname"], kMaxRoomText, false) ||
        !IsShownText(f["cname"], kMaxName, false) || !pnum || !state)
        return Text(400, kBadRequest);
    std::int64_t now = Now();
    // Dropping before the lookup means an update that comes too late gets 404 instead of reviving
    // the room.
    storage_.DropRoomsBefore(now - options_.room_timeout_seconds);
    auto room = storage_.FindRoom(f["rname"], f["mname"], f["cname"]);
    if (!room) return Text(404, "部屋がありません。\r\n");
    if (room->cip != r.peer) return Text(403, "この部屋は更新出来ません。\r\n");
    // Passing `now` along with the counts is what keeps a hosted room from going stale.
    storage_.UpdateRoom(room->id, *pnum, *state, now);
    return Text(200, "zelRoomUp1 OK\r\n");
}

std::string FormatRoomList(const std::vector<Room>& rooms) {
    std::string out;
    // Every value is closed by a comma and CR LF, so a `pnum` of 3 becomes "pnum,3,". No rooms
    // give an empty body.
    auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += value;
        out += ",\r\n";
    };
    for (const Room& room : rooms) {
        line("RoomName,", room.rname);
        line("mName,", room.mname);
        line("pnum,", std::to_string(room.pnum));
        line("plnum,", std::to_string(room.plnum));
        line("cip,", room.cip);
        line("clip,", room.clip);
        line("cName,", room.cname);
        line("State,", std::to_string(room.state));
        line("md5_sea,", room.md5_sea);
        line("md5_BL,", room.md5_bl);
        line("md5_CL,", room.md5_cl);
        line("Ver,", room.version);
        line("fName,", room.file_name);
    }
    return out;
}

Reply GameServer::RoomList(const Request&) {
    // Listing also cleans up, so players are not offered rooms whose host has gone quiet.
    storage_.DropRoomsBefore(Now() - options_.room_timeout_seconds);
    Reply reply = Text(200, FormatRoomList(storage_.ListRooms()));
    reply.file_size = true;
    return reply;
}

Reply GameServer::RoomFile(const Request& r) {
    auto sea = storage_.RoomSea(r.match);
    if (!sea) return Text(404, "Not Found\r\n");
    Reply reply = Text(200, std::move(*sea));
    reply.content_type = "application/octet-stream";
    return reply;
}

// Mode 1 (update notes) and 2 (news): "news/update.txt" and "news/news.txt", whose first line is the
// version number and the rest the scene lines. The answer: scene lines, today's date, the number, "UpDate OK".
// Mode 3 and up: "news/script<mode>/<Name>.txt" for that player, else "news/script<mode>.txt", sent as it is.
Reply GameServer::NetScript(const Request& r) {
    auto form = ParseForm(r.body);
    if (!form) return Text(400, kBadRequest);
    auto mode = SmallNumber((*form)["Mode"], 1, 9999);
    const std::string& name = (*form)["Name"];
    if (!mode || !IsShownText(name, kMaxName, true)) return Text(400, kBadRequest);
    const std::filesystem::path folder = options_.data_dir / "news";
    if (*mode >= 3) {
        std::string stem = "script" + std::to_string(*mode);
        std::optional<std::string> text;
        // An empty name, or one unfit for a path, does not fail the request: it skips the personal
        // file and gets the shared script.
        if (IsPlainName(name, kMaxName)) text = ReadSmallFile(folder / stem / (name + ".txt"));
        if (!text) text = ReadSmallFile(folder / (stem + ".txt"));
        if (!text) return Text(404, "Not Found\r\n");
        return Text(200, std::move(*text));
    }
    auto text = ReadSmallFile(folder / (*mode == 1 ? "update.txt" : "news.txt"));
    // A missing file is no error here: the answer then has no scene lines, just the date, version
    // "0" and the closing line.
    std::vector<std::string> lines = text ? SplitLines(*text) : std::vector<std::string>{};
    std::string version = "0";
    if (!lines.empty() && IsVersionNumber(lines[0])) version = lines[0];
    std::string out;
    // Starts at 1 because the first line is reserved for the version, and is left out even when it
    // is no number. Lines "12", "Hello", "", "Bye" send "Hello" and "Bye", then the date and "12".
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty()) out += lines[i] + "\r\n";
    }
    out += Today(Now()) + "\r\n" + version + "\r\nUpDate OK\r\n";
    return Text(200, std::move(out));
}

// The address on a line of its own, then "GetIP OK": both lines end in LF alone.
Reply GameServer::GetIp(const Request& r) { return Text(200, r.peer + "\nGetIP OK\n"); }

// Pictures and scripts that "@ShowImg" lines name, from the data folder's "public" folder.
Reply GameServer::PublicFile(const Request& r) {
    // The name comes from the request and goes into a path, so an unfit one gets the same 404 as a
    // missing file.
    if (!IsPlainName(r.match, kMaxName)) return Text(404, "Not Found\r\n");
    auto text = ReadSmallFile(options_.data_dir / "public" / r.match, options_.max_image);
    if (!text) return Text(404, "Not Found\r\n");
    Reply reply = Text(200, std::move(*text));
    reply.content_type = "application/octet-stream";
    return reply;
}

}  // namespace zvs
