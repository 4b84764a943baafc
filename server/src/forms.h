// Plain parsers for what the game sends: url-encoded forms, the board uploads' multipart body, field checks.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvs {

// Field name -> decoded value. A name sent twice keeps its first value.
using Form = std::map<std::string, std::string>;

struct FormLimits {
    std::size_t max_fields = 32;
    std::size_t max_name = 32;
};

// Decodes "%XX" escapes and "+" (a blank). A bad escape ("%G1", "%4" at the end) fails.
std::optional<std::string> PercentDecode(std::string_view text);

// The other way, for the tools and tests that speak to the server: letters, digits and "-._~" stay,
// every other byte becomes "%XX".
inline std::string PercentEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

// Parses "a=1&b=2". Fails on a bad escape, too many fields or an overlong field name.
std::optional<Form> ParseForm(std::string_view body, const FormLimits& limits = {});

struct MultipartPart {
    std::string name;
    std::string filename;  // empty for a plain field
    std::string content;
};

struct MultipartLimits {
    std::size_t max_parts = 8;
    std::size_t max_header = 1024;
};

// The boundary parameter of a "multipart/form-data; boundary=..." content type; nothing if absent.
std::optional<std::string> MultipartBoundary(std::string_view content_type);

// Splits a multipart body on "--" + boundary. Fails when the body is malformed: no opening
// delimiter, a part without its blank line, a part without a name, or no closing delimiter.
std::optional<std::vector<MultipartPart>> ParseMultipart(std::string_view body, std::string_view boundary,
                                                         const MultipartLimits& limits = {});

// Field checks: every check also refuses control characters where text is shown in lists.
bool IsHexDigest(std::string_view text);          // exactly 32 hexadecimal digits
bool IsDottedIpv4(std::string_view text);         // four numbers 0..255 separated by dots
bool IsUtf8(std::string_view text);
// The game writes its board request files in its own text (CP932); nothing when a byte does not convert.
std::optional<std::string> Cp932ToUtf8(std::string_view text);  // well-formed UTF-8 (overlong leads refused)
bool IsShownText(std::string_view text, std::size_t max_bytes, bool allow_empty);
std::optional<int> SmallNumber(std::string_view text, int low, int high);

// Lines of a text split on LF, a CR before each LF removed.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zvs
