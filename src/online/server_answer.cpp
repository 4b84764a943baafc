// The server's answer in the game's text.
#include "online/server_answer.h"

#include "online/web_text.h"
#include "util/cp932.h"
#include "util/path.h"

namespace zv {
namespace {

constexpr std::size_t kLongestAnswer = 4u << 20;

// The read runs only after a successful conversion, so an older file at `to` is not taken for this
// answer.
bool Convert(std::string_view to, std::string& text) {
    return ConvertUtf8File("Data\\tmp.dat", to) == 0 && util::ReadWholeFile(to, text, kLongestAnswer);
}

}  // namespace

bool ConvertServerAnswer(std::string_view to) {
    std::string text;
    return Convert(to, text);
}

bool ServerAnswerFirstLine(std::string& line) {
    line.clear();
    std::string text;
    if (!Convert("Data\\tmp2.dat", text)) return false;
    // Without a CR or LF the search gives npos and the whole text counts as the first line; an
    // empty answer gives an empty line and still true.
    const std::string_view first = std::string_view(text).substr(0, text.find_first_of("\r\n"));
    line = first.substr(0, util::FitBytes(first, 1023));
    return true;
}

}  // namespace zv
