// Feeds arbitrary bytes to the quest file reader and, as a mission file, to the clear-count rewrite:
// texts stay terminated, writing a schedule and reading it back keeps every quest, and a rewritten
// mission file reads back the count that was written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_folder.h"
#include "campaign/clear_count.h"
#include "campaign/quests.h"

namespace {

template <std::size_t N>
void CheckText(const char (&text)[N]) {
    if (std::memchr(text, '\0', N) == nullptr) std::abort();
}

const std::string& ScratchFolder() { return fuzzing::ScratchFolder("/tmp/zv-fuzz-quests-XXXXXX"); }

using fuzzing::InScratchFolder;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<zv::QuestRecord> quests = zv::ParseQuests(bytes);
    for (const zv::QuestRecord& q : quests) {
        CheckText(q.title);
        CheckText(q.requester);
        CheckText(q.overview);
    }
    if (zv::ParseQuests(zv::FormatQuests(quests)).size() != quests.size()) std::abort();

    InScratchFolder inside(ScratchFolder());
    std::FILE* f = std::fopen("m.txt", "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    if (zv::SetClearCount("m.txt", 7, 0) != 1 || zv::GetClearCount("m.txt") != 7) std::abort();
    if (zv::SetClearCount("m.txt", -1, 0) != 1 || zv::SetClearCount("m.txt", 3, 1) != 1) std::abort();
    if (zv::GetClearCount("m.txt") != -1) std::abort();
    return 0;
}
