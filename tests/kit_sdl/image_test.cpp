// Loading images from files and cutting them into parts with the SDL backend.
#include <gtest/gtest.h>

#include "sdl_support.h"

namespace zvtest {
namespace {

// Writes small image files, loads them through the backend, cuts parts out of them and checks
// sizes and pixels after drawing them on the screen. WriteQuadrants supplies a picture whose four
// colours tell which area a part was cut from. The part tests also fix who owns the pixels: parts
// share them with their parent and keep them alive after it is deleted.
class ImageTest : public SdlBackendTest {
protected:
    // 40 x 20: red, green / blue, white quadrants of 20 x 10; the top-right pixel is see-through.
    void WriteQuadrants(const std::string& path) {
        ASSERT_TRUE(WritePng(path, 40, 20, [](int x, int y) -> std::uint32_t {
            // The colours are alpha, red, green, blue from the top byte down. This pixel is white
            // under zero alpha, so a loader that dropped alpha would show white here.
            if (x == 39 && y == 0) return 0x00FFFFFF;
            if (y < 10) return x < 20 ? 0xFFFF0000 : 0xFF00FF00;
            return x < 20 ? 0xFF0000FF : 0xFFFFFFFF;
        }));
    }
};

TEST_F(ImageTest, LoadedPngHasItsSizeAndPixels) {
    WriteQuadrants("quad.png");
    int img = backend->LoadImage("quad.png");
    ASSERT_GE(img, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ImageSize(img, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    // Grey rather than black, so that a see-through pixel can't be mistaken for a black one.
    backend->FillRect(0, 0, 800, 600, kit::Rgb(50, 50, 50));
    Blit(img, 100, 100, true);
    Shot s = Screen();
    EXPECT_EQ(s.At(105, 105), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(135, 105), (Pixel{0, 255, 0}));
    EXPECT_EQ(s.At(105, 115), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(135, 115), (Pixel{255, 255, 255}));
    EXPECT_EQ(s.At(139, 100), (Pixel{50, 50, 50}));  // its alpha let the background through
}

TEST_F(ImageTest, OtherFormatsLoadToo) {
    // BMP through SDL itself; the loader picks the format from the bytes, not the name.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 10, 200, 30));
    ASSERT_EQ(SDL_SaveBMP(surface, "tile.bmp"), 0);
    SDL_FreeSurface(surface);
    int img = backend->LoadImage("tile.bmp");
    ASSERT_GE(img, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ImageSize(img, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 3);
    backend->Clear();
    // The file has no alpha, so even with the transparent flag on the whole tile must come out
    // opaque.
    Blit(img, 0, 0, true);
    EXPECT_EQ(Screen().At(3, 1), (Pixel{10, 200, 30}));
}

TEST_F(ImageTest, UnreadableFilesGiveInvalid) {
    WriteQuadrants("good.png");
    std::string png = dir.Read("good.png");
    dir.Write("garbage.png", "this is not an image at all");
    dir.Write("truncated.png", png.substr(0, png.size() / 3));
    dir.Write("empty.png", "");
    // The last entry is a folder, a path that exists but can't be read as a file.
    for (const char* path : {"missing.png", "garbage.png", "truncated.png", "empty.png", "."}) {
        EXPECT_EQ(backend->LoadImage(path), kit::kInvalid) << path;
    }
    // The same file that was cut short still loads whole, so the failures above come from the
    // bytes and leave the loader working.
    EXPECT_GE(backend->LoadImage("good.png"), 0);
}

TEST_F(ImageTest, SubImageDrawsItsPartAndOutlivesTheParent) {
    WriteQuadrants("quad.png");
    int parent = backend->LoadImage("quad.png");
    ASSERT_GE(parent, 0);
    int part = backend->SubImage(parent, 0, 10, 20, 10);  // the blue quadrant
    // The offset counts from the part, not from the parent: (10, 5) in the part is (10, 15) in the
    // picture, still blue.
    int corner = backend->SubImage(part, 10, 5, 10, 5);   // a part of a part
    ASSERT_GE(part, 0);
    ASSERT_GE(corner, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ImageSize(part, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    backend->DeleteImage(parent);
    EXPECT_FALSE(backend->ImageSize(parent, w, h));
    // A new image may take the freed handle; the part must keep its own pixels.
    int other = backend->MakeImage(40, 20, false);
    ASSERT_GE(other, 0);
    backend->Clear();
    Blit(part, 0, 0, false);
    Blit(corner, 100, 0, false);
    Shot s = Screen();
    // All 20 x 10 pixels must be blue. The two checks that follow look just past its right and
    // bottom edges, where the white quadrant would show if the part were drawn too large.
    EXPECT_EQ(s.Count(0, 0, 20, 10, [](Pixel c) { return c == Pixel{0, 0, 255}; }), 200);
    EXPECT_EQ(s.At(20, 5), (Pixel{0, 0, 0}));
    EXPECT_EQ(s.At(0, 10), (Pixel{0, 0, 0}));
    EXPECT_EQ(s.Count(100, 0, 110, 5, [](Pixel c) { return c == Pixel{0, 0, 255}; }), 50);
}

TEST_F(ImageTest, SubImageOutsideTheParentIsRefused) {
    int parent = backend->MakeImage(32, 16, false);
    ASSERT_GE(parent, 0);
    struct Case {
        int x, y, w, h;
    };
    // A part must fit whole and is never cut down: 30 + 4 passes the width of 32, and 14 + 4 the
    // height of 16. Zero and negative sizes are refused too.
    for (Case c : {Case{-1, 0, 4, 4}, {0, -1, 4, 4}, {30, 0, 4, 4}, {0, 14, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -2},
                   {0, 0, 33, 16}}) {
        EXPECT_EQ(backend->SubImage(parent, c.x, c.y, c.w, c.h), kit::kInvalid) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    // The full size is still allowed, which fixes the limit exactly.
    EXPECT_GE(backend->SubImage(parent, 0, 0, 32, 16), 0);
    EXPECT_EQ(backend->SubImage(kit::kInvalid, 0, 0, 1, 1), kit::kInvalid);
}

// The part is taken before anything is painted, so it can only turn green if it looks into the
// sheet's own pixels and not into a copy.
TEST_F(ImageTest, PartsOfAMadeImageSeeLaterDrawing) {
    int sheet = backend->MakeImage(20, 10, false);
    int right = backend->SubImage(sheet, 10, 0, 10, 10);
    ASSERT_GE(right, 0);
    backend->SetDrawTarget(sheet);
    backend->FillRect(10, 0, 20, 10, kit::Rgb(0, 255, 0));
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    Blit(right, 0, 0, false);
    EXPECT_EQ(Screen().At(5, 5), (Pixel{0, 255, 0}));
}

}  // namespace
}  // namespace zvtest
