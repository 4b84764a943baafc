// MD5 digests in the game's lower-case hexadecimal form, and Base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

std::string Md5Hex(const void* bytes, std::size_t length);  // 32 lower-case hex digits
std::string DigestHex(const std::uint8_t digest[16]);
// MD5 of the file's first 4096 bytes (all of it when shorter). False and 16 zero bytes when the
// file cannot be read or is empty.
bool FileDigest(std::string_view gamePath, std::uint8_t out[16]);
std::string FileDigestHex(std::string_view gamePath);  // 32 zeros when FileDigest fails

// Standard alphabet, '=' padding, no line breaks. Encoding stops at a NUL byte.
std::string Base64Encode(std::string_view text);
// Stops at the first '=' or the end; characters outside the alphabet count as 0.
std::string Base64Decode(std::string_view text);

}  // namespace util
