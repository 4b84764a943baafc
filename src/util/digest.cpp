// MD5 through OpenSSL's EVP one-shot digest, and Base64 for the server's text messages.
#include "util/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util/path.h"

namespace util {
namespace {

// Turns bytes into MD5 digests and hex text, and text into Base64 and back. A failed digest leaves
// 16 zero bytes, so the hex helpers show 32 zeros instead of an error. This table and SixBits are
// inverses of each other and must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// `out` is filled on both paths, which lets Md5Hex ignore the result.
bool Md5(const void* bytes, std::size_t length, std::uint8_t out[16]) {
    unsigned int size = 0;
    unsigned char md[EVP_MAX_MD_SIZE];
    if (EVP_Digest(bytes, length, md, &size, EVP_md5(), nullptr) != 1 || size != 16) {
        std::memset(out, 0, 16);
        return false;
    }
    std::memcpy(out, md, 16);
    return true;
}

unsigned SixBits(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;  // outside the alphabet
}

}  // namespace

std::string Md5Hex(const void* bytes, std::size_t length) {
    std::uint8_t digest[16];
    // An empty input may come with a null pointer, so a valid address stands in for it.
    Md5(length ? bytes : "", length, digest);
    return DigestHex(digest);
}

std::string DigestHex(const std::uint8_t digest[16]) {
    char text[33];
    // Each call writes two digits and a terminator that the next pair overwrites; the last
    // terminator lands in text[32], hence 33 bytes.
    for (int i = 0; i < 16; ++i) std::snprintf(text + i * 2, 3, "%02x", digest[i]);
    return std::string(text, 32);
}

bool FileDigest(std::string_view gamePath, std::uint8_t out[16]) {
    // Cleared first so that each early return leaves zeros.
    std::memset(out, 0, 16);
    std::FILE* file = OpenFile(gamePath, "rb");
    if (!file) return false;
    unsigned char head[4096];
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    // The error flag has to be read before fclose ends the stream.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (n == 0 || readError) return false;
    return Md5(head, n, out);
}

std::string FileDigestHex(std::string_view gamePath) {
    std::uint8_t digest[16];
    FileDigest(gamePath, digest);
    return DigestHex(digest);
}

std::string Base64Encode(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, text.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group <<= 8;
            if (k < n) group |= static_cast<unsigned char>(text[i + k]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // n bytes fill n + 1 characters and the rest is padding: "A" (0x41) makes the group
            // 0x410000 and gives "QQ==".
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    const std::size_t pad = text.find('=');
    if (pad != std::string_view::npos) text = text.substr(0, pad);
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::size_t n = std::min<std::size_t>(4, text.size() - i);
        if (n < 2) break;  // one character holds less than a byte
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) group = (group << 6) | (k < n ? SixBits(text[i + k]) : 0);
        // n characters carry n - 1 whole bytes: "QQ" rebuilds 0x410000 and yields the single byte
        // 0x41.
        for (std::size_t k = 0; k + 1 < n; ++k) out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

}  // namespace util
