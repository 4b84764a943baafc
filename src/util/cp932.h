// CP932 text: the game's own encoding. Conversion to and from UTF-8 happens only at the edges
// (drawing, file names on disk, the server, typed text), and cutting never splits a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// A byte that starts a double-byte character (0x81..0x9F, 0xE0..0xFC).
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes that cannot be converted become '?' (to UTF-8) or are dropped (to CP932).
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
// Like Utf8ToCp932, but false (and `out` empty) when any byte or character does not convert.
bool Utf8ToCp932Exact(std::string_view utf8, std::string& out);

// Bytes of the character at `pos`: 2 for a lead byte that is not the last byte, else 1; 0 at the end.
// Walk from the start: a trail byte can look like a lead byte.
std::size_t CharacterLength(std::string_view text, std::size_t pos);

// Length of the longest prefix of `text` that fits in `capacity` bytes without splitting a character.
std::size_t FitBytes(std::string_view text, std::size_t capacity);
// Copies `text` into a fixed buffer of `size` bytes (terminator included), cut by FitBytes.
void CopyText(char* dest, std::size_t size, std::string_view text);
template <std::size_t N>
void CopyText(char (&dest)[N], std::string_view text) { CopyText(dest, N, text); }

// Removes the last character (one or two bytes) of CP932 text; nothing when empty.
void PopCharacter(std::string& text);
// True when every character is single-byte (ASCII or half-width katakana); a lone lead byte
// at the end counts as double-byte.
bool IsHalfWidth(std::string_view text);

}  // namespace util
