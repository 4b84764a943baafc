// The bulletin boards' list reader and request writer.
#include "online/board_list.h"

#include <algorithm>

#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

// `text` cut to a field of `size` bytes with its terminator.
std::string Field(std::string_view text, std::size_t size) {
    // One byte is kept for the terminator: a size of 64 leaves 63. The size must be at least 1,
    // since 0 - 1 would wrap round.
    return std::string(text.substr(0, util::FitBytes(text, size - 1)));
}

// The next comma field of `rest` (and `rest` moves past it and its comma).
std::string_view NextField(std::string_view& rest) {
    const std::size_t comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    // Without a comma the whole text was the field and rest becomes empty, so later calls return
    // empty fields.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return field;
}

bool Starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

}  // namespace

std::vector<BoardArticle> ParseBoardList(std::string_view text) {
    std::vector<BoardArticle> articles;
    long long bodyDue = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        line = line.substr(0, line.find('\r'));
        if (Starts(line, "@Title,")) {
            std::string_view rest = line.substr(7);
            BoardArticle a;
            a.time = Field(NextField(rest), 64);
            a.second = Field(NextField(rest), 32);
            a.number = util::ParseInt(NextField(rest));
            // The title is what follows the third comma field, its own commas kept:
            // "@Title,t,s,12,a,b" gives number 12 and title "a,b".
            a.title = Field(rest, 78);
            articles.push_back(std::move(a));
            bodyDue = 0;
        } else if (articles.empty()) {
            continue;
        } else if (Starts(line, "@User,")) {
            articles.back().poster = Field(line.substr(6), 64);
        } else if (Starts(line, "@cnt,")) {
            std::string_view rest = line.substr(5);
            // One line more than the count is taken: "@cnt,2,p" makes three lines due. Widening
            // before the + 1 keeps the largest int from overflowing, and counts below -1 become 0.
            bodyDue = std::max(0LL, static_cast<long long>(util::ParseInt(NextField(rest))) + 1);
            articles.back().imageName = Field(NextField(rest), 128);
        } else if (bodyDue > 0) {
            // Counted down even when the body is full, so announced lines past the seventh are
            // consumed without being kept.
            --bodyDue;
            std::vector<std::string>& body = articles.back().body;
            if (body.size() < static_cast<std::size_t>(BoardStoredBody)) body.push_back(Field(line, 128));
        }
    }
    return articles;
}

std::string BoardRequest(int kind, std::string_view title, std::string_view poster,
                         const std::vector<std::string>& lines) {
    std::string out = std::to_string(kind) + "\r\n" + std::string(title) + "\r\n" + std::string(poster);
    const bool newArticle = kind == BoardNewText || kind == BoardNewImage;
    for (const std::string& line : lines) out += "\r\n" + line;
    if (newArticle) out += "\r\n";
    return out;
}

std::vector<std::string> SplitBoardBody(std::string_view body) {
    body = body.substr(0, util::FitBytes(body, BoardBodyBytes));
    constexpr std::size_t share = BoardBodyBytes / BoardBodyLines;
    std::vector<std::string> lines;
    for (int i = 0; i < BoardBodyLines - 1; ++i) {
        // The share is 228 / 6 = 38 bytes. A double-byte character lying across that limit leaves
        // 37 here and moves to the next line, so the last line can reach 228 - 5 * 37 = 43 bytes.
        const std::size_t n = util::FitBytes(body, share);
        lines.emplace_back(body.substr(0, n));
        body.remove_prefix(n);
    }
    lines.emplace_back(body);
    return lines;
}

}  // namespace zv
