// zvtool boards and rooms: reads a board list or a room list (the game's text) as the game does and
// prints its entries, texts in UTF-8. The room list's sea files are not fetched.
#include "net_files_command.h"

#include <nlohmann/json.hpp>

#include "online/board_list.h"
#include "online/server_api.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zvtool {
namespace {

// The named file's bytes (or `fallback`'s); false after saying why they cannot be had.
bool ReadList(const std::vector<std::string>& args, const char* fallback, std::string& text, std::ostream& err) {
    // Only the command-line name needs converting; the fallback is passed on as it stands. The
    // path stays CP932 for the file calls and is turned back to UTF-8 just for the message.
    const std::string path = args.empty() ? std::string(fallback) : util::Utf8ToCp932(args[0]);
    // Doubles as the result: null means the bytes were read, anything else is the reason that gets
    // printed.
    const char* why = nullptr;
    // The path test comes first, so a refused path is never looked up on disk.
    if (!util::IsSafeGamePath(path))
        why = "not a path inside the game folder";
    else if (!util::FileExists(path) || !util::ReadWholeFile(path, text))
        why = "no such file";
    if (why) err << "zvtool: cannot read " << util::Cp932ToUtf8(path) << ": " << why << '\n';
    return why == nullptr;
}

// True for more than one argument, an empty name or a word starting with "--", so a mistyped
// option is not taken for a file name. No argument at all is fine and selects the fallback. The
// size is tested before args[0] is touched, which keeps an empty list from being indexed.
bool BadArguments(const std::vector<std::string>& args) {
    return args.size() > 1 || (args.size() == 1 && (args[0].empty() || args[0].rfind("--", 0) == 0));
}

// Returns kOk so that a command can end with it. The replace handler keeps text that is not valid
// UTF-8 from making dump throw.
int Print(const nlohmann::ordered_json& j, std::ostream& out) {
    out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kOk;
}

std::string Address(const std::uint8_t a[4]) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

}  // namespace

int RunBoards(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    if (BadArguments(args)) return kUsage;
    std::string text;
    // ReadList has already written the reason to `err`, so only the exit code is left to give.
    if (!ReadList(args, "Data\\Net\\zelbbs.dat", text, err)) return kFailed;
    // Created as an array explicitly: a list without articles then prints as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const zv::BoardArticle& a : zv::ParseBoardList(text)) {
        nlohmann::ordered_json body = nlohmann::ordered_json::array();
        // Each body line is converted separately and stays its own array element, which preserves
        // the article's line breaks.
        for (const std::string& line : a.body) body.push_back(util::Cp932ToUtf8(line));
        list.push_back({{"number", a.number},
                        {"title", util::Cp932ToUtf8(a.title)},
                        {"poster", util::Cp932ToUtf8(a.poster)},
                        {"time", util::Cp932ToUtf8(a.time)},
                        {"second", util::Cp932ToUtf8(a.second)},
                        {"image", util::Cp932ToUtf8(a.imageName)},
                        {"body", body}});
    }
    return Print(list, out);
}

int RunRooms(const std::vector<std::string>& args, const Options&, std::ostream& out, std::ostream& err) {
    if (BadArguments(args)) return kUsage;
    std::string text;
    if (!ReadList(args, "Data\\Net\\ZelRoom.dat", text, err)) return kFailed;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The callback ignores the room it is handed and returns false, touching neither disk nor
    // network. Keep it that way, since the command promises that no sea file is fetched.
    for (const zv::RoomEntry& r : zv::ParseRoomList(text, "", [](const zv::RoomEntry&) { return false; })) {
        list.push_back({{"room", util::Cp932ToUtf8(r.RoomName)},
                        {"mission", util::Cp932ToUtf8(r.MissionName)},
                        {"players", r.PlayerCount},
                        {"limit", r.PlayerLimit},
                        {"host", util::Cp932ToUtf8(r.HostName)},
                        {"address", Address(r.HostAddress)},
                        {"lanAddress", Address(r.HostLanAddress)},
                        {"state", r.State},
                        {"seaDigest", r.SeaDigest},
                        {"blockListDigest", r.BlockListDigest},
                        {"cannonListDigest", r.CannonListDigest},
                        {"version", util::Cp932ToUtf8(r.Version)},
                        {"file", util::Cp932ToUtf8(r.FileName)}});
    }
    // A list with no rooms is still a success: it prints [] and returns kOk.
    return Print(list, out);
}

}  // namespace zvtool
