// PNG chunks by hand: signature, IHDR, one zlib IDAT, IEND.
#include "kit/headless/png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kit::headless {
namespace {

// Builds a complete PNG in memory, then writes it to disk in one go. WriteBlackPng compresses
// zeroed rows, and PutChunk frames the header, the data and the empty end chunk, using PutBe32 for
// the big-endian numbers. The order of the chunks is fixed by the format.
void PutBe32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>((v >> 16) & 255));
    out.push_back(static_cast<char>((v >> 8) & 255));
    out.push_back(static_cast<char>(v & 255));
}

// The length covers the data alone, while the CRC covers type and data, hence the joined body. An
// empty data string gives a valid chunk of length 0.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    PutBe32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WriteBlackPng(const std::string& diskPath, int w, int h) {
    // At the limit the raw rows take 16384 * 49153 = 805322752 bytes, which still fits the 32-bit
    // uLong some platforms have.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    // Each row: filter byte 0, then w black RGB pixels.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(w) * 3;
    const std::vector<Bytef> raw(rowBytes * static_cast<std::size_t>(h), 0);
    // The worst-case size goes in; compress2 replaces it with the real one, to which packed is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::string header;
    PutBe32(header, static_cast<std::uint32_t>(w));
    PutBe32(header, static_cast<std::uint32_t>(h));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

    std::string file("\x89PNG\r\n\x1A\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", std::string());

    std::FILE* f = std::fopen(diskPath.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose runs first so the file is closed even after a short write, and its result catches
    // failures in flushing buffered bytes.
    return std::fclose(f) == 0 && written;
}

}  // namespace kit::headless
