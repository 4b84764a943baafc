// The headless backend's image books: sizes straight from file headers, parts that outlive their sheet.
#include <string>

#include <gtest/gtest.h>

#include "kit/headless/headless_backend.h"
#include "kit/headless/image_header.h"
#include "support/temp_dir.h"
#include "util/random.h"

namespace {

// Masking each byte lets negative numbers through in two's complement: -9 becomes F7 FF.
std::string Le16(int v) { return {char(v & 255), char((v >> 8) & 255)}; }
// Takes long long so that values above the int range, such as 0x80000000, can be written. The
// top-down bitmap's height of -9 comes out as F7 FF FF FF.
std::string Le32(long long v) { return Le16(int(v & 0xFFFF)) + Le16(int((v >> 16) & 0xFFFF)); }
std::string Be16(int v) { return {char((v >> 8) & 255), char(v & 255)}; }
std::string Be32(long long v) { return Be16(int((v >> 16) & 0xFFFF)) + Be16(int(v & 0xFFFF)); }
// The count is explicit because a literal with zero bytes would end at its first zero when turned
// into a string.
std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// The width sits at byte 16 and the height at byte 20, after the 8-byte signature, the chunk
// length and the chunk name. The checksum field holds the same filler for every size.
std::string Png(long long w, long long h) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x02\0\0\0", 5) + Be32(0x12345678) + Be32(0) + "IDAT";
}

// The file header takes 14 bytes, so the info header starts there, with the width at byte 18 and
// the height at byte 22. Everything together is 54 bytes, the pixel offset written near the front.
std::string BmpInfo(long long w, long long h) {
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(24) +
           Zeros(24);
}

// The older 12-byte header stores its sizes in 16 bits each. A reader has to look at the header
// size first to know which width it is about to read.
std::string BmpCore(int w, int h) { return "BM" + Le32(0) + Le32(0) + Le32(26) + Le32(12) + Le16(w) + Le16(h) + Le16(1) + Le16(24); }

// TGA has no signature at the front, so a reader can only judge by whether kind, depth and sizes
// make sense. The header is 18 bytes, with the width at byte 12 and the height at byte 14.
std::string Tga(int kind, int mapType, int w, int h, int depth) {
    std::string b;
    b += char(0);
    b += char(mapType);
    b += char(kind);
    b += Zeros(5) + Le16(0) + Le16(0) + Le16(w) + Le16(h);
    b += char(depth);
    b += char(0x20);
    return b + Zeros(16);
}

// The stored length counts its own two bytes but not the marker, hence the + 2; without it a
// reader would skip to the wrong place.
std::string Segment(int marker, const std::string& data) {
    return std::string{char(0xFF), char(marker)} + Be16(int(data.size()) + 2) + data;
}

// SOI, a JFIF segment, a Huffman table whose bytes would read as a size if taken for a frame header,
// fill bytes, then the frame header itself.
std::string Jpeg(int frameMarker, int w, int h) {
    std::string b{char(0xFF), char(0xD8)};
    b += Segment(0xE0, std::string("JFIF\0", 5) + Zeros(9));
    // Marker C4 lies among the frame markers C0 to CF. Mistaken for a frame, these bytes would
    // give precision 0, height 0x1122 = 4386 and width 0x3344 = 13124.
    b += Segment(0xC4, std::string("\x00\x11\x22\x33\x44\x55\x66", 7));
    b += std::string{char(0xFF), char(0xFF)};
    // A JPEG frame stores the height before the width, the reverse of PNG and BMP.
    b += Segment(frameMarker, std::string("\x08", 1) + Be16(h) + Be16(w) + std::string("\x03\x01\x22\x00", 4));
    b += Segment(0xDA, Zeros(10));
    return b;
}

// Here too the height comes first, at byte 12, with the width at byte 16. The whole header is 128
// bytes.
std::string Dds(int w, int h) { return "DDS " + Le32(124) + Le32(0x1007) + Le32(h) + Le32(w) + Zeros(108); }

struct HeaderCase {
    const char* name;
    std::string bytes;
    int w, h;  // 0, 0: refused
};

std::vector<HeaderCase> HeaderCases() {
    // Kept in a variable because the truncated cases cut it relative to its length. The scan
    // segment is 14 bytes, so dropping 16 also takes the last 2 bytes of the frame header.
    const std::string jpeg = Jpeg(0xC0, 640, 480);
    // Several truncated cases still contain both sizes: the PNG cut at 28 has them complete by
    // byte 24, and the DDS cut at 100 by byte 20. They must be refused all the same, because the
    // header itself is incomplete.
    return {
        {"png", Png(300, 200), 300, 200},
        {"png truncated", Png(300, 200).substr(0, 28), 0, 0},
        {"png zero width", Png(0, 200), 0, 0},
        {"png absurd", Png(0x80000000LL, 4), 0, 0},
        {"png without IHDR first", std::string("\x89PNG\r\n\x1A\n", 8) + Be32(13) + "gAMA" + Zeros(30), 0, 0},
        {"bmp info", BmpInfo(17, 9), 17, 9},
        {"bmp top-down", BmpInfo(17, -9), 17, 9},
        {"bmp core", BmpCore(33, 44), 33, 44},
        {"bmp truncated", BmpInfo(17, 9).substr(0, 24), 0, 0},
        {"bmp zero height", BmpInfo(17, 0), 0, 0},
        {"bmp odd header size", "BM" + Le32(0) + Le32(0) + Le32(0) + Le32(8) + Zeros(40), 0, 0},
        {"jpeg baseline", jpeg, 640, 480},
        {"jpeg progressive", Jpeg(0xC2, 31, 17), 31, 17},
        {"jpeg lossless", Jpeg(0xCF, 5, 6), 5, 6},
        {"jpeg truncated in frame header", jpeg.substr(0, jpeg.size() - 16), 0, 0},
        {"jpeg truncated after start", jpeg.substr(0, 3), 0, 0},
        {"jpeg zero height", Jpeg(0xC0, 640, 0), 0, 0},
        {"jpeg scan before frame", std::string{char(0xFF), char(0xD8)} + Segment(0xDA, Zeros(4)), 0, 0},
        {"jpeg segment past the end", std::string{char(0xFF), char(0xD8), char(0xFF), char(0xE1), char(0x7F), char(0)}, 0, 0},
        {"tga truecolour", Tga(2, 0, 128, 64, 32), 128, 64},
        {"tga rle grey", Tga(11, 0, 7, 3, 8), 7, 3},
        {"tga colour-mapped", Tga(1, 1, 16, 16, 8), 16, 16},
        {"tga truncated", Tga(2, 0, 128, 64, 32).substr(0, 17), 0, 0},
        {"tga unknown kind", Tga(4, 0, 128, 64, 32), 0, 0},
        {"tga odd depth", Tga(2, 0, 128, 64, 12), 0, 0},
        {"tga zero size", Tga(2, 0, 0, 64, 24), 0, 0},
        {"dds", Dds(256, 128), 256, 128},
        {"dds truncated", Dds(256, 128).substr(0, 100), 0, 0},
        {"text", "hello, this is not an image at all", 0, 0},
        {"empty", "", 0, 0},
    };
}

TEST(HeadlessImageHeaders, SizesComeFromTheHeader) {
    for (const HeaderCase& c : HeaderCases()) {
        int w = -1, h = -1;
        const bool ok = kit::headless::ReadImageSize(c.bytes, w, h);
        EXPECT_EQ(ok, c.w != 0) << c.name;
        // The sizes are compared only when a good case was accepted; a wrong verdict is already
        // reported above and its sizes would only add noise.
        if (ok && c.w != 0) {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
        }
    }
}

TEST(HeadlessImageHeaders, EveryCutOfAGoodHeaderIsRefusedOrRight) {
    // No prefix of a good file may read past its end or give a wrong size.
    for (const HeaderCase& c : HeaderCases()) {
        if (c.w == 0) continue;
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            int w = 0, h = 0;
            // Either verdict is fine for a cut file, but an accepted one must have the full size.
            // The 300 x 200 PNG cut at 22 bytes has its width but only half of its height field,
            // and must not come out with some other height.
            if (kit::headless::ReadImageSize(std::string_view(c.bytes).substr(0, n), w, h)) {
                EXPECT_EQ(w, c.w) << c.name << " cut at " << n;
                EXPECT_EQ(h, c.h) << c.name << " cut at " << n;
            }
        }
    }
}

TEST(HeadlessImageHeaders, DamagedHeadersNeverGiveAbsurdSizes) {
    // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
    util::Rng rng(20240601);
    for (const HeaderCase& c : HeaderCases()) {
        // An empty string has no byte to damage, and the index below would be drawn with a bound
        // of -1.
        if (c.bytes.empty()) continue;
        for (int round = 0; round < 300; ++round) {
            std::string damaged = c.bytes;
            // The three positions may coincide, and a byte may get its old value back, so a round
            // can also leave the header good.
            for (int k = 0; k < 3; ++k) damaged[rng.Upto(int(damaged.size()) - 1)] = char(rng.Upto(255));
            int w = 0, h = 0;
            if (kit::headless::ReadImageSize(damaged, w, h)) {
                EXPECT_TRUE(w > 0 && h > 0 && w <= 65536 && h <= 65536) << c.name << " " << w << "x" << h;
            }
        }
    }
}

TEST(HeadlessImages, LoadsFilesByHeader) {
    zvtest::TempDir dir;
    kit::HeadlessBackend b;
    dir.Write("a.bmp", BmpInfo(12, 34));
    dir.Write("b.tga", Tga(2, 0, 3, 4, 24));
    // The cut at 20 bytes falls right between the width and the height.
    dir.Write("short.png", Png(5, 5).substr(0, 20));
    int w = 0, h = 0;
    ASSERT_TRUE(b.ImageSize(b.LoadImage("a.bmp"), w, h));
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 34);
    ASSERT_TRUE(b.ImageSize(b.LoadImage("b.tga"), w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(b.LoadImage("short.png"), kit::kInvalid);
    EXPECT_EQ(b.LoadImage("missing.png"), kit::kInvalid);
    EXPECT_EQ(b.LoadImage("."), kit::kInvalid) << "a folder is no image";
}

TEST(HeadlessImages, PartsAreBoundsCheckedAndOutliveTheirSheet) {
    kit::HeadlessBackend b;
    const int sheet = b.MakeImage(100, 50, true);
    struct Part {
        int x, y, w, h;
        bool ok;
    };
    // The edges are inclusive: 90 + 10 = 100 just fits the width, 91 + 10 = 101 does not. In the
    // last case x + w exceeds the largest int, so a bounds check that simply adds them would
    // overflow.
    const Part parts[] = {
        {0, 0, 100, 50, true}, {90, 40, 10, 10, true}, {91, 40, 10, 10, false}, {0, 41, 10, 10, false},
        {-1, 0, 5, 5, false},  {0, 0, 0, 5, false},    {0, 0, 5, -5, false},   {2147483600, 0, 100, 5, false},
    };
    for (const Part& p : parts) {
        const int part = b.SubImage(sheet, p.x, p.y, p.w, p.h);
        EXPECT_EQ(part != kit::kInvalid, p.ok) << p.x << "," << p.y << " " << p.w << "x" << p.h;
        if (part != kit::kInvalid) b.DeleteImage(part);
    }
    const int part = b.SubImage(sheet, 10, 20, 30, 30);
    // Origins add up in sheet coordinates: 10 + 5 = 15 and 20 + 5 = 25, as checked below once the
    // sheet is gone.
    const int partOfPart = b.SubImage(part, 5, 5, 10, 10);
    b.DeleteImage(sheet);
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_TRUE(b.ImageSize(part, w, h));
    EXPECT_EQ(w, 30);
    ASSERT_TRUE(b.ImageOrigin(partOfPart, x, y));
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    // These two checks of the dead handle must come before the next MakeImage, which gives the
    // same number to a new image.
    EXPECT_FALSE(b.ImageSize(sheet, w, h));
    EXPECT_EQ(b.SubImage(sheet, 0, 0, 1, 1), kit::kInvalid);
    // Freed slots are used again.
    EXPECT_EQ(b.MakeImage(4, 4, false), sheet);
    EXPECT_EQ(b.MakeImage(0, 4, false), kit::kInvalid);
}

}  // namespace
