// Field splitting and number reading for the game's CP932 text files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// Position of the first character of `text` that is in `set` (single- or double-byte members),
// walking character by character; npos when none.
std::size_t FindAnyOf(std::string_view text, std::string_view set);
// Position of the first occurrence of `needle` that starts on a character boundary; npos when none.
std::size_t FindText(std::string_view text, std::string_view needle);

// Splits a text into non-empty fields, never inside a double-byte character. Next(text, seps)
// starts on a fresh copy of `text`; Next(nullptr, seps) goes on. Fields stay valid until the
// next new text; nullptr when the text is used up.
class Tokenizer {
public:
    const char* Next(const char* text, std::string_view separators);

private:
    std::string copy_;
    std::size_t pos_ = std::string::npos;
};

// Rewrites every ",," as ", ," so that empty fields come back from the tokenizer as one blank.
void SpaceEmptyFields(std::string& line);

// Optional blanks, optional sign, decimal digits up to the first non-digit; 0 for none.
// Too many digits wrap around like 32-bit two's complement arithmetic.
int ParseInt(const char* text);
int ParseInt(std::string_view text);
// A decimal number the way the C library reads it; 0.0 when there is none.
double ParseNumber(const char* text);

// Ends the text at its first LF, then at its first CR.
void CutLineEnd(std::string& text);

}  // namespace util
