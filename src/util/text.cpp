// The game's one tokenizer and its number readers. Everything walks CP932 text by characters,
// so a trail byte of 0x5C or 0x2C is never taken for a separator.
#include "util/text.h"

#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/cp932.h"

namespace util {
namespace {

// True when the character `ch` (one or two bytes) is a member of `set`, itself walked by characters.
bool InSet(std::string_view ch, std::string_view set) {
    for (std::size_t i = 0; i < set.size();) {
        const std::size_t n = CharacterLength(set, i);
        if (set.substr(i, n) == ch) return true;
        i += n;
    }
    return false;
}

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::size_t FindAnyOf(std::string_view text, std::string_view set) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = CharacterLength(text, pos);
        if (InSet(text.substr(pos, n), set)) return pos;
        pos += n;
    }
    return std::string_view::npos;
}

std::size_t FindText(std::string_view text, std::string_view needle) {
    if (needle.empty()) return 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterLength(text, pos)) {
        if (text.compare(pos, needle.size(), needle) == 0) return pos;
    }
    return std::string_view::npos;
}

const char* Tokenizer::Next(const char* text, std::string_view separators) {
    if (text) {
        std::string fresh(text);  // `text` may point into copy_
        copy_.swap(fresh);
        pos_ = 0;
    }
    if (pos_ == std::string::npos || pos_ > copy_.size()) return nullptr;
    while (copy_[pos_] != '\0') {
        // The copy ends at its first terminator, including the ones written for earlier fields.
        const std::string_view rest(copy_.data() + pos_, std::strlen(copy_.data() + pos_));
        const std::size_t found = FindAnyOf(rest, separators);
        if (found == std::string_view::npos) {
            const char* field = rest.data();
            pos_ = std::string::npos;
            return field;
        }
        const std::size_t sepLength = CharacterLength(rest, found);
        if (found > 0) {
            const std::size_t start = pos_;
            std::memset(copy_.data() + pos_ + found, 0, sepLength);
            pos_ += found + sepLength;
            return copy_.data() + start;
        }
        pos_ += sepLength;  // an empty field: step over its separator
    }
    pos_ = std::string::npos;
    return nullptr;
}

void SpaceEmptyFields(std::string& line) {
    std::string out;
    out.reserve(line.size() + 8);
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t n = CharacterLength(line, pos);
        out.append(line, pos, n);
        if (n == 1 && line[pos] == ',' && pos + 1 < line.size() && line[pos + 1] == ',') out.push_back(' ');
        pos += n;
    }
    line.swap(out);
}

// Wraps like 32-bit two's complement when the digits do not fit.
int ParseInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    std::uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

int ParseInt(const char* text) { return text ? ParseInt(std::string_view(text)) : 0; }

double ParseNumber(const char* text) {
    if (!text) return 0.0;
    // Data files always use '.', whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!cLocale) return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, cLocale);
}

void CutLineEnd(std::string& text) {
    // LF and CR are never trail bytes, so a byte search is safe here.
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos) text.resize(lf);
    const std::size_t cr = text.find('\r');
    if (cr != std::string::npos) text.resize(cr);
}

}  // namespace util
