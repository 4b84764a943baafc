// Shared pieces of the kit tests: a headless kit in a fresh working folder, UTF-8 literals that survive
// the CP932 build, and a checker for the PNG files the headless backend writes.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kit/backend.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "support/script.h"
#include "support/temp_dir.h"

namespace zvtest {

// u8 literals stay UTF-8 whatever the execution character set is.

// Runs one frame the way the game loop does: show what was drawn, then read the input.
inline void Step(kit::Kit& k, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
        k.Flip();
        k.ProcessMessages();
    }
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit_ = kit::MakeKit(kit::Backends::Headless);
        ASSERT_TRUE(kit_);
    }
    // Writes the script, uses it and starts the kit.
    void StartScripted(const std::string& script) {
        dir_.Write("script.txt", script);
        ASSERT_TRUE(kit_->UseInputScript("script.txt"));
        Start();
    }
    void Start() {
        ASSERT_EQ(kit_->Init(kit::StartOptions{}), 0);
        kit_->ProcessMessages();
    }
    kit::HeadlessBackend& Backend() { return static_cast<kit::HeadlessBackend&>(kit_->GetBackend()); }

    TempDir dir_;
    std::unique_ptr<kit::Kit> kit_;
};

inline std::uint32_t Be32(std::string_view b, std::size_t i) {
    return std::uint32_t(std::uint8_t(b[i])) << 24 | std::uint32_t(std::uint8_t(b[i + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[i + 2])) << 8 | std::uint32_t(std::uint8_t(b[i + 3]));
}

// Checks a whole PNG file: signature, chunk CRCs, IHDR size, and image data that inflates to w x h
// black pixels. Returns an empty string when good, else what is wrong.
inline std::string CheckBlackPng(std::string_view png, int w, int h) {
    if (png.size() < 8 || png.substr(0, 8) != std::string_view("\x89PNG\r\n\x1A\n", 8)) return "signature";
    std::size_t pos = 8;
    std::string idat;
    bool sawHeader = false, sawEnd = false;
    int bytesPerPixel = 0;
    while (pos + 12 <= png.size() && !sawEnd) {
        const std::uint32_t length = Be32(png, pos);
        if (pos + 12 + length > png.size()) return "chunk runs past the end";
        const std::string_view type = png.substr(pos + 4, 4);
        const std::string_view data = png.substr(pos + 8, length);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + pos + 4), length + 4);
        if (crc != Be32(png, pos + 8 + length)) return "bad CRC in " + std::string(type);
        if (type == "IHDR") {
            if (length != 13) return "IHDR length";
            if (Be32(data, 0) != std::uint32_t(w) || Be32(data, 4) != std::uint32_t(h)) return "IHDR size";
            if (data[8] != 8) return "bit depth";
            bytesPerPixel = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
            if (bytesPerPixel == 0) return "colour type";
            sawHeader = true;
        } else if (type == "IDAT") {
            idat.append(data);
        } else if (type == "IEND") {
            sawEnd = true;
        }
        pos += 12 + length;
    }
    if (!sawHeader || !sawEnd) return "missing IHDR or IEND";
    const std::size_t row = 1 + std::size_t(w) * bytesPerPixel;
    std::string pixels(row * h + 1, '\x7f');
    uLongf size = pixels.size();
    if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   idat.size()) != Z_OK) {
        return "IDAT does not inflate";
    }
    if (size != row * h) return "IDAT size";
    for (int y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < row; ++x) {
            const bool alpha = bytesPerPixel == 4 && x > 0 && x % 4 == 0;
            const std::uint8_t want = alpha ? 255 : 0;
            if (std::uint8_t(pixels[y * row + x]) != want) return "pixel not black";
        }
    }
    return {};
}

}  // namespace zvtest
