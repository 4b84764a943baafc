// Image sizes read from file headers alone (PNG, BMP, JPEG, TGA, DDS), for the headless backend,
// which keeps the books of images without ever decoding pixels.
#pragma once

#include <string_view>

namespace kit::headless {

// The width and height written in the header of `bytes` (the file's beginning, or all of it for
// JPEG). False for unknown formats, truncated headers and zero or absurd sizes.
bool ReadImageSize(std::string_view bytes, int& w, int& h);

}  // namespace kit::headless
