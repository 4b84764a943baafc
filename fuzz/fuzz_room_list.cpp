// Fuzz target: arbitrary bytes as the server's room list, as the IP echo's answer and as a net
// script. Checks the entry count, that only plain names are asked for, and the fields' ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "online/server_api.h"
#include "online/web_text.h"

namespace {

// Prints the broken rule before aborting, as the crash alone would not tell which check failed.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_room_list: %s\n", what);
        std::abort();
    }
}

// Taking the array by reference gives the search the field's real size, so it stops at the end
// even when there is no terminator.
template <std::size_t N>
bool Terminated(const char (&field)[N]) { return std::memchr(field, 0, N) != nullptr; }

}  // namespace

// Callable on its own.
int FuzzRoomList(const std::uint8_t* data, std::size_t size) {
    // Larger inputs are skipped to keep each run short.
    if (size > 256 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t asked = 0;
    const auto rooms = zv::ParseRoomList(text, "admin", [&](const zv::RoomEntry& r) {
        Check(zv::IsPlainFileName(r.FileName), "only plain names are fetched");
        // Refuses the first room asked about, accepts the second and so on, so both answers are
        // tried within one list.
        return (++asked % 2) == 0;
    });
    // The word RoomName and a line break take nine bytes; the extra one allows for a last line
    // without a break, so 8 bytes may still give one entry.
    Check(rooms.size() <= size / 9 + 1, "no more entries than RoomName lines");
    for (const zv::RoomEntry& r : rooms) {
        Check(Terminated(r.RoomName) && Terminated(r.MissionName) && Terminated(r.HostName) &&
                  Terminated(r.Version) && Terminated(r.FileName) && Terminated(r.Description),
              "fields stay terminated");
        Check(!r.seaFetched || r.Description[0] != '\0', "a fetched room has its list line");
    }
    std::uint8_t address[4];
    // The address is not examined; the call is made for what the reader does with the bytes.
    zv::ReadEchoAddress(text, address);
    int result = 0;
    char date[16] = "";
    for (int kind = 0; kind <= 3; ++kind) {
        result = 0;
        // Kinds 1 and 3 pass a flag of 1, kinds 0 and 2 pass 0. The result is reset for each kind,
        // while date keeps what the earlier calls wrote.
        const std::string script = zv::RewriteNetScript(text, kind, kind & 1, result, date, [](const std::string& name) {
            Check(zv::IsPlainFileName(name), "only plain picture names are fetched");
            return true;
        });
        Check(Terminated(date), "the server date stays terminated");
        Check(result == 0 || result == 10 || result == 20, "the version result");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FuzzRoomList(data, size); }
