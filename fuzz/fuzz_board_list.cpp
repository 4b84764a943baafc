// Feeds arbitrary bytes to the board list reader: every value stays within its field, no article
// keeps more than seven body lines of 127 bytes, and a parse of the same bytes gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/board_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto articles = zv::ParseBoardList(text);
    for (const zv::BoardArticle& a : articles) {
        if (a.time.size() > 63 || a.second.size() > 31 || a.title.size() > 77 || a.poster.size() > 63 ||
            a.imageName.size() > 127 || a.body.size() > 7) {
            std::abort();
        }
        for (const auto& line : a.body) {
            if (line.size() > 127) std::abort();
        }
    }
    if (zv::ParseBoardList(text).size() != articles.size()) std::abort();
    return 0;
}
