// Writing the generated files: folders made on the way, PNG images from RGBA pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace media {

// An RGBA image, row by row from the top, 4 bytes a pixel.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Writes `image` as a PNG at root / relative (relative uses '/'; folders are made). 0 ok, -1 failure
// (said on stderr).
int WritePng(const std::filesystem::path& root, const std::string& relative, const Image& image);
// Writes bytes as a file at root / relative. 0 ok, -1 failure.
int WriteBytes(const std::filesystem::path& root, const std::string& relative, const std::string& bytes);

}  // namespace media
