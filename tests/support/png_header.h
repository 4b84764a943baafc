// The start of a PNG file: enough for the headless kit to take its size and load it as an image.
#pragma once

#include <string>

namespace zvtest {

inline std::string Be32(int v) {
    return {char((v >> 24) & 255), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}

inline std::string Png(int w, int h) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x02\0\0\0", 5) + Be32(0x12345678) + Be32(0) + "IDAT";
}

}  // namespace zvtest
