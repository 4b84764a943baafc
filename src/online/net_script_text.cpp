// The net texts as the game reads them: a fetched script rewritten into "Data\tmp1.dat" lines, and
// the IP echo's answer. Pure: the server calls and the fuzzers use them alike.
#include <cstring>
#include <string>
#include <vector>

#include "online/http.h"
#include "online/server_api.h"
#include "online/web_text.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

// Splits text into lines the way a line-at-a-time read with a `bytes`-byte buffer sees them: each
// line keeps its LF, and a longer line goes on as the next one.
std::vector<std::string> Lines(std::string_view text, std::size_t bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (next - pos > bytes) next = pos + bytes;
        lines.emplace_back(text.substr(pos, next - pos));
        pos = next;
    }
    return lines;
}

std::string WithoutLineEnd(std::string line) {
    util::CutLineEnd(line);
    return line;
}

// "@ShowImg,<name>,<rest>" with a picture fetched becomes "@ShowImg,Data\<name>,<rest>".
std::string ShowImgLine(const std::string& line, const std::function<bool(const std::string&)>& fetchImage) {
    const std::size_t first = line.find(',');
    if (first == std::string::npos || line.compare(0, first, "@ShowImg") != 0) return line;
    const std::size_t second = line.find(',', first + 1);
    const std::string name = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!IsPlainFileName(name) || !fetchImage || !fetchImage(name)) return line;
    std::string changed = "@ShowImg,Data\\" + name + "," + (second == std::string::npos ? "" : line.substr(second + 1));
    const std::size_t slash = changed.find('/');
    if (slash != std::string::npos) changed[slash] = '\\';
    return changed;
}

}  // namespace

std::string RewriteNetScript(std::string_view text, int kind, int takeServerDate, int& result, char (&serverDate)[16],
                             const std::function<bool(const std::string&)>& fetchImage) {
    const std::vector<std::string> lines = Lines(text, 1023);
    const long long last3 = static_cast<long long>(lines.size()) - 3;
    const int firstKind = kind;
    std::string out;
    int written = 0, sinceBreak = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        if (takeServerDate == 1 && static_cast<long long>(j) == last3) {
            util::CopyText(serverDate, line);
            continue;
        }
        if (static_cast<long long>(j) >= last3 && result == 0 && (kind == 1 || kind == 2)) {
            // The version line: from here on nothing is written.
            result = util::ParseInt(line) > ClientVersion ? NetFetchedCode : NothingNewerCode;
            kind = 0;
            continue;
        }
        const std::string bare = WithoutLineEnd(line);
        if (bare.empty()) continue;
        if (kind == 1) {
            out += "\r\n@TXT,";
            out += line;
            ++written;
            ++sinceBreak;
            if (written == 6 || (written > 6 && sinceBreak == 5)) {
                out += "\r\n@P";
                sinceBreak = 0;
            }
        } else if (kind == 2 || kind == 3) {
            out += ShowImgLine(bare, fetchImage);
            out += "\r\n";
        }
    }
    if (firstKind == 1) out += "\r\n@P";
    return out;
}

bool ReadEchoAddress(std::string_view text, std::uint8_t out[4]) {
    std::memset(out, 0, 4);
    const std::vector<std::string> lines = Lines(text, 127);
    std::string address;
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) {
        if (lines[i].find("GetIP OK") != std::string::npos) {
            address = i == 0 ? lines[0] : lines[i - 1];
            break;
        }
        address = lines[i];
    }
    if (address.size() <= 4) return false;
    address = WithoutLineEnd(address);
    if (address.find('.') == std::string::npos) return false;
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = address.find('.', pos);
        out[i] = static_cast<std::uint8_t>(util::ParseInt(std::string_view(address).substr(pos, dot == std::string::npos ? std::string::npos : dot - pos)));
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return true;
}

}  // namespace zv
