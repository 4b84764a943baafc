// Url-encoded forms and multipart bodies read exactly as strictly as the game writes them.
#include "forms.h"

#include <iconv.h>

#include <charconv>

namespace zvs {

namespace {

// Turns raw request text into checked values: url-encoded pairs into a map, multipart bodies into
// a list of parts, single fields into a yes or no, a number or lines. The parsers return nothing
// at the first thing that does not fit, so a caller gets a whole result or none. ParseForm splits
// first and hands each half to PercentDecode, while ParseMultipart walks the body by position and
// leaves the head of each part to ParsePartHead. No state is kept between calls, and the results
// own their strings.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The value of a `key="value"` parameter in a Content-Disposition line.
std::optional<std::string> QuotedParameter(std::string_view line, std::string_view key) {
    // The leading "; " keeps a search for name from matching inside filename: `; filename="a"`
    // contains `name="` but not `; name="`.
    std::string pattern = "; " + std::string(key) + "=\"";
    std::size_t at = line.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t start = at + pattern.size();
    std::size_t end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(start, end - start));
}

// Reads the head of one part (up to its blank line) into `part`; returns the head's length.
std::optional<std::size_t> ParsePartHead(std::string_view rest, const MultipartLimits& limits,
                                         MultipartPart& part) {
    std::size_t end = rest.find("\r\n\r\n");
    if (end == std::string_view::npos || end > limits.max_header) return std::nullopt;
    std::string_view head = rest.substr(0, end);
    bool named = false;
    std::size_t pos = 0;
    while (pos <= head.size()) {
        std::size_t eol = head.find("\r\n", pos);
        if (eol == std::string_view::npos) eol = head.size();
        std::string_view line = head.substr(pos, eol - pos);
        if (StartsWith(line, "Content-Disposition: form-data")) {
            auto name = QuotedParameter(line, "name");
            // A part without a usable name fails the whole body, while a missing filename just
            // becomes empty.
            if (!name || name->empty()) return std::nullopt;
            part.name = *name;
            part.filename = QuotedParameter(line, "filename").value_or("");
            named = true;
        }
        // On the last line eol is the head's size, so this steps past it and ends the loop.
        pos = eol + 2;
    }
    if (!named) return std::nullopt;
    // The 4 covers the CR LF CR LF behind the head, so the caller lands on the first content byte.
    return end + 4;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and i + 2 is 2, so it fails.
            // "%41" has size 3 and gives 4 * 16 + 1 = 65, an "A".
            if (i + 2 >= text.size()) return std::nullopt;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<Form> ParseForm(std::string_view body, const FormLimits& limits) {
    Form form;
    std::size_t fields = 0;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) amp = body.size();
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its name or
        // value instead of ending it.
        std::string_view pair = body.substr(pos, amp - pos);
        pos = amp + 1;
        // Empty pairs, as in "a=1&&b=2", do not count towards max_fields; a repeated name does.
        if (pair.empty()) continue;
        if (++fields > limits.max_fields) return std::nullopt;
        std::size_t eq = pair.find('=');
        std::string_view raw_name = pair.substr(0, eq);
        // Only the first "=" divides, so "a=1=2" has the value "1=2". Without one the whole pair
        // is the name and the value is empty.
        std::string_view raw_value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        auto name = PercentDecode(raw_name);
        auto value = PercentDecode(raw_value);
        // The name is measured after decoding, so "%41" counts as one byte.
        if (!name || !value || name->empty() || name->size() > limits.max_name) return std::nullopt;
        form.emplace(std::move(*name), std::move(*value));
    }
    return form;
}

std::optional<std::string> MultipartBoundary(std::string_view content_type) {
    if (!StartsWith(content_type, "multipart/form-data")) return std::nullopt;
    std::size_t at = content_type.find("boundary=");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = content_type.substr(at + 9);
    std::size_t end = value.find(';');
    // Later parameters are cut off before the quotes are looked at: `"abc"; x=1` first becomes
    // `"abc"`, then abc.
    if (end != std::string_view::npos) value = value.substr(0, end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty() || value.size() > 70) return std::nullopt;
    return std::string(value);
}

std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body, std::string_view boundary,
                                                         const MultipartLimits& limits) {
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + std::string(boundary);
    const std::string next = "\r\n" + delimiter;
    if (!StartsWith(body, delimiter)) return std::nullopt;
    std::vector<MultipartPart> parts;
    std::size_t pos = delimiter.size();
    // At the top of each round pos stands right behind a delimiter. Two dashes end the body, CR LF
    // opens another part, and anything else fails.
    while (true) {
        std::string_view rest = body.substr(pos);
        if (StartsWith(rest, "--")) return parts;  // the closing delimiter; the epilogue is ignored
        if (!StartsWith(rest, "\r\n")) return std::nullopt;
        rest.remove_prefix(2);
        // pos moves along with rest, because the head's length is counted from the start of rest
        // but added to pos.
        pos += 2;
        if (parts.size() >= limits.max_parts) return std::nullopt;
        MultipartPart part;
        auto head = ParsePartHead(rest, limits, part);
        if (!head) return std::nullopt;
        pos += *head;
        // The CR LF before a delimiter belongs to the delimiter, so the content keeps its own line
        // ends but not that one. An empty part matches right at pos and gets empty content.
        std::size_t end = body.find(next, pos);
        if (end == std::string_view::npos) return std::nullopt;
        part.content.assign(body.substr(pos, end - pos));
        parts.push_back(std::move(part));
        pos = end + next.size();
    }
}

bool IsHexDigest(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (HexValue(c) < 0) return false;
    return true;
}

bool IsDottedIpv4(std::string_view text) {
    int numbers = 0;
    std::size_t pos = 0;
    while (numbers < 4) {
        std::size_t end = pos;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // Three digits hold the value to 999, so from_chars cannot overflow and its result needs
        // no check. An empty number, as in "1..2.3", fails here too; leading zeros pass.
        if (end == pos || end - pos > 3) return false;
        int value = 0;
        std::from_chars(text.data() + pos, text.data() + end, value);
        if (value > 255) return false;
        ++numbers;
        // A dot must follow each of the first three numbers, and the fourth must end the text, so
        // "1.2.3.4." is refused.
        if (numbers < 4) {
            if (end >= text.size() || text[end] != '.') return false;
            ++end;
        } else if (end != text.size()) {
            return false;
        }
        pos = end;
    }
    return true;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell how many bytes follow: 0xE3 >> 4 is 0xE, so two. A
        // stray continuation byte such as 0x80 gives -1.
        int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 lie beyond U+10FFFF.
        // The size test keeps the loop below from reading past the end.
        if (follow < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4 || i + follow >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

std::optional<std::string> Cp932ToUtf8(std::string_view text) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 3 + 4, '\0');  // a CP932 character never takes more than 3 UTF-8 bytes
    // iconv wants a non-const pointer, but it only advances the pointer and does not write to the
    // text.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size(), outLeft = out.size();
    char* to = out.data();
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    // Closed before the result is judged, so a failed conversion does not leak the descriptor.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // outLeft is the unused room: two input bytes get a buffer of 10, and a three-byte result
    // leaves 7, so 3 remain.
    out.resize(out.size() - outLeft);
    return out;
}

bool IsShownText(std::string_view text, std::size_t max_bytes, bool allow_empty) {
    if (text.size() > max_bytes || (!allow_empty && text.empty())) return false;
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative and pass
    // for control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return IsUtf8(text);
}

std::optional<int> SmallNumber(std::string_view text, int low, int high) {
    // Nine digits reach at most 999999999, which fits an int.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing text such as "12a". from_chars accepts a minus sign, but no
    // plus and no leading blank.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A final line end adds no empty line, while blank lines in between stay: "a\r\n\r\nb\n" gives
    // "a", "" and "b".
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = eol + 1;
    }
    return lines;
}

}  // namespace zvs
