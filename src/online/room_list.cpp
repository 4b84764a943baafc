// The server's room list: "key,value," lines, one entry per room, completed by its "fName," line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "online/server_api.h"
#include "online/web_text.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

constexpr std::size_t kLineBytes = 1023;

// The lines of the list as the game reads them: each cut at 1023 bytes (the rest of a longer line
// becomes the next one), then at its first LF and its first CR.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    // `next` starts as the byte after the LF and is pulled back when the piece would pass 1023
    // bytes. A line of 1500 bytes plus its LF therefore arrives as pieces of 1023 and 478 bytes.
    // `pos` moves on by at least one byte each round, so the loop ends.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (next - pos > kLineBytes) next = pos + kLineBytes;
        std::string line(text.substr(pos, next - pos));
        // A NUL byte ends the piece here, but `pos` still skips the whole piece, so bytes between
        // the NUL and the end of the piece are dropped.
        line.resize(std::strlen(line.c_str()));
        util::CutLineEnd(line);
        f(line);
        pos = next;
    }
}

// Callers pass the key with its comma, so a longer key that merely starts the same way does not
// match.
bool HasKey(const std::string& line, const char* key) { return line.compare(0, std::strlen(key), key) == 0; }

// The text between the first and the second comma.
std::string Value(const std::string& line) {
    // For "State,1," the commas are at 5 and 7, which gives "1". Without a second comma the rest
    // of the line is the value; without a first the value is empty.
    const std::size_t first = line.find(',');
    if (first == std::string::npos) return {};
    const std::size_t second = line.find(',', first + 1);
    return line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Fills all four bytes whatever the input: "10.1" gives 10, 1, 0, 0. Each part is narrowed to a
// byte, and anything after a fourth part is ignored.
void ReadAddress(const std::string& value, std::uint8_t out[4]) {
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = value.find('.', pos);
        out[i] = static_cast<std::uint8_t>(util::ParseInt(std::string_view(value).substr(pos, dot == std::string::npos ? std::string::npos : dot - pos)));
        if (dot == std::string::npos) {
            for (int k = i + 1; k < 4; ++k) out[k] = 0;
            return;
        }
        pos = dot + 1;
    }
}

// The entry keeps these numbers in a signed byte, so they run from -128 to 127.
std::int8_t SmallNumber(const std::string& value) { return static_cast<std::int8_t>(util::ParseInt(value)); }

bool IsAdministrator(const RoomEntry& room, std::string_view admin) {
    // Without this test an empty administrator name would match a room whose host name is empty.
    if (admin.empty()) return false;
    // Both names are padded with zeros to 16 bytes, so the comparison covers their lengths too:
    // "abc" and "abcd" differ at the fourth byte. A longer administrator name counts by its first
    // 16 bytes, while a host name over 16 never matches.
    char name[16] = {}, host[16] = {};
    std::memcpy(name, admin.data(), std::min<std::size_t>(admin.size(), 16));
    std::memcpy(host, room.HostName, std::min<std::size_t>(std::strlen(room.HostName), 16));
    return std::strlen(room.HostName) <= 16 && std::memcmp(name, host, 16) == 0;
}

}  // namespace

void ComposeDescription(RoomEntry& room) {
    const char* format = room.State == 1   ? "%s|状態:待機中|作成者：%s|参加人数:%d/%d|Ver %d"
                         : room.State == 2 ? "%s|状態:出撃中|作成者：%s|参加人数:%d/%d|Ver %d"
                                           : "%s|状態:不明|作成者：%s|参加人数:%d/%d|Ver %d";
    // The number shown is what follows the first blank of the version text, so "Zelvane 105" gives
    // 105. Without a blank it is 0.
    const char* blank = std::strchr(room.Version, ' ');
    const int version = blank ? util::ParseInt(blank + 1) : 0;
    std::string text(1024, '\0');
    const int n = std::snprintf(text.data(), text.size(), format, room.MissionName, room.HostName, room.PlayerCount,
                                room.PlayerLimit, version);
    // snprintf returns the length the full text would have needed, so it is capped at the 1023
    // bytes really written; a negative result leaves the text empty.
    text.resize(n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - 1) : 0);
    util::CopyText(room.Description, text);
}

std::vector<RoomEntry> ParseRoomList(std::string_view text, std::string_view admin,
                                     const std::function<bool(const RoomEntry&)>& fetchSea) {
    // Two passes: the first counts "RoomName," lines so that the vector gets its final size, the
    // second fills the entries. `at` moves on only at an "fName," line, so repeated keys before it
    // overwrite the same entry, and entries never completed stay at their defaults.
    std::size_t count = 0;
    ForEachLine(text, [&](const std::string& line) { count += HasKey(line, "RoomName,"); });
    std::vector<RoomEntry> rooms(count);
    std::size_t at = 0;
    ForEachLine(text, [&](const std::string& line) {
        if (at >= count) return;
        RoomEntry& r = rooms[at];
        const std::string v = Value(line);
        if (HasKey(line, "RoomName,")) util::CopyText(r.RoomName, v);
        else if (HasKey(line, "mName,")) util::CopyText(r.MissionName, v);
        else if (HasKey(line, "pnum,")) r.PlayerCount = SmallNumber(v);
        else if (HasKey(line, "plnum,")) r.PlayerLimit = SmallNumber(v);
        else if (HasKey(line, "cip,")) ReadAddress(v, r.HostAddress);
        else if (HasKey(line, "clip,")) ReadAddress(v, r.HostLanAddress);
        else if (HasKey(line, "cName,")) util::CopyText(r.HostName, v);
        else if (HasKey(line, "State,")) r.State = SmallNumber(v);
        else if (HasKey(line, "md5_sea,")) util::CopyText(r.SeaDigest, v);
        else if (HasKey(line, "md5_BL,")) util::CopyText(r.BlockListDigest, v);
        else if (HasKey(line, "md5_CL,")) util::CopyText(r.CannonListDigest, v);
        else if (HasKey(line, "Ver,")) util::CopyText(r.Version, v);
        else if (HasKey(line, "fName,")) {
            util::CopyText(r.FileName, v);
            // A name that is cut or not plain fetches nothing, as when its fetch fails.
            r.seaFetched = v.size() < sizeof r.FileName && IsPlainFileName(r.FileName) && fetchSea && fetchSea(r);
            // The description is built from the fields read so far, so the server has to send
            // "fName," last for each room. A room whose sea file did not come keeps an empty
            // description.
            if (r.seaFetched) ComposeDescription(r);
            r.administrator = IsAdministrator(r, admin);
            ++at;
        }
    });
    return rooms;
}

}  // namespace zv
