// Header parsers for the headless image books. Every read is bounds-checked against the bytes held.
#include "kit/headless/image_header.h"

#include <cstdint>
#include <cstring>

namespace kit::headless {
namespace {

// Finds an image's width and height from header bytes, decoding no pixels. ReadImageSize picks a
// parser by the leading signature, and bytes that match none fall to Tga, which has to judge by
// plausible field values. Each parser checks how many bytes are held before it reads, then hands
// both sides to Accept. Accept writes w and h only on success, so a failed call leaves the
// caller's values as they were.
constexpr std::int64_t kMaxSide = 1 << 16;

// The cast keeps bytes of 0x80 and up from sign-extending where char is signed. There is no length
// test here, so callers must check b.size() first.
std::uint32_t Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
std::uint32_t Le16(std::string_view b, std::size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }
std::uint32_t Be16(std::string_view b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
std::uint32_t Le32(std::string_view b, std::size_t i) { return Le16(b, i) | Le16(b, i + 2) << 16; }
std::uint32_t Be32(std::string_view b, std::size_t i) { return Be16(b, i) << 16 | Be16(b, i + 2); }

// The 64-bit parameters let an unsigned 32-bit side above 2147483647 arrive as a large positive
// number and be refused, not wrap to a negative one. A side of exactly 65536 still passes.
bool Accept(std::int64_t width, std::int64_t height, int& w, int& h) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

bool Png(std::string_view b, int& w, int& h) {
    // Signature, then the IHDR chunk: length 13, type, width, height, five bytes, CRC.
    if (b.size() < 33 || Be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return false;
    return Accept(Be32(b, 16), Be32(b, 20), w, h);
}

bool Bmp(std::string_view b, int& w, int& h) {
    if (b.size() < 18) return false;
    const std::uint32_t headerSize = Le32(b, 14);
    if (headerSize == 12) {  // the old core header: 16-bit sides
        if (b.size() < 14 + 12) return false;
        return Accept(Le16(b, 18), Le16(b, 20), w, h);
    }
    if (headerSize < 16 || b.size() < 14 + 16) return false;
    const std::int64_t width = static_cast<std::int32_t>(Le32(b, 18));
    std::int64_t height = static_cast<std::int32_t>(Le32(b, 22));
    // Height was widened to 64 bits first, so even -2147483648 can be negated without overflow;
    // -480 becomes 480.
    if (height < 0) height = -height;  // stored top-down
    return Accept(width, height, w, h);
}

bool Jpeg(std::string_view b, int& w, int& h) {
    // Starts past the two-byte start marker and walks segment by segment until a frame header
    // turns up.
    std::size_t i = 2;
    while (i < b.size()) {
        if (Byte(b, i) != 0xFF) return false;
        while (i < b.size() && Byte(b, i) == 0xFF) ++i;  // fill bytes
        if (i >= b.size()) return false;
        const std::uint32_t marker = Byte(b, i++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0x00 || marker == 0xD9 || marker == 0xDA) return false;  // no frame header first
        if (i + 2 > b.size()) return false;
        const std::uint32_t length = Be16(b, i);
        if (length < 2 || i + length > b.size()) return false;
        // C4, C8 and CC lie inside the frame range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) {
            if (length < 7) return false;
            // After the two length bytes and one precision byte, height comes before width.
            return Accept(Be16(b, i + 5), Be16(b, i + 3), w, h);
        }
        // The length counts its own two bytes but not the marker: with i at 4 and a length of 16,
        // the next marker is at 20.
        i += length;
    }
    return false;
}

bool Dds(std::string_view b, int& w, int& h) {
    if (b.size() < 128 || Le32(b, 4) != 124) return false;
    // The DDS header stores height at 12, ahead of width at 16.
    return Accept(Le32(b, 16), Le32(b, 12), w, h);
}

// TGA has no signature: the header must look like one of the image kinds we know.
bool Tga(std::string_view b, int& w, int& h) {
    if (b.size() < 18) return false;
    const std::uint32_t mapType = Byte(b, 1), kind = Byte(b, 2), depth = Byte(b, 16);
    if (mapType > 1) return false;
    const bool knownKind = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (!knownKind || !knownDepth) return false;
    if ((kind == 1 || kind == 9) != (mapType == 1)) return false;  // colour-mapped kinds need a map
    return Accept(Le16(b, 12), Le16(b, 14), w, h);
}

}  // namespace

bool ReadImageSize(std::string_view b, int& w, int& h) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return Png(b, w, h);
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Bmp(b, w, h);
    if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) return Jpeg(b, w, h);
    if (b.size() >= 4 && b.substr(0, 4) == "DDS ") return Dds(b, w, h);
    return Tga(b, w, h);
}

}  // namespace kit::headless
