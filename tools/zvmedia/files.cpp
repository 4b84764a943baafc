// Writing the generated files.
#include "files.h"

#include <png.h>

#include <cstdio>
#include <fstream>

namespace media {
namespace {

// Writes PNG images and raw bytes below a root folder. Both writers call MakeParent before opening
// the file, and failures go to stderr and come back as -1. Existing folders are no error, which is
// why the error code is tested and not the result of create_directories.
bool MakeParent(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) std::fprintf(stderr, "zvmedia: cannot make %s: %s\n", file.parent_path().c_str(), ec.message().c_str());
    return !ec;
}

}  // namespace

int WritePng(const std::filesystem::path& root, const std::string& relative, const Image& image) {
    const std::filesystem::path file = root / relative;
    if (!MakeParent(file)) return -1;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    if (!png_image_write_to_file(&png, file.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "zvmedia: cannot write %s: %s\n", file.c_str(), png.message);
        return -1;
    }
    return 0;
}

int WriteBytes(const std::filesystem::path& root, const std::string& relative, const std::string& bytes) {
    const std::filesystem::path file = root / relative;
    if (!MakeParent(file)) return -1;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state tested next.
    out.close();
    if (!out) {
        std::fprintf(stderr, "zvmedia: cannot write %s\n", file.c_str());
        return -1;
    }
    return 0;
}

}  // namespace media
