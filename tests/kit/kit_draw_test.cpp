// What the kit asks the backend to draw: quads for images (whole, rotated, stretched, parts), boxes,
// strings in UTF-8, and frames cut from one sheet.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit_fixture.h"

namespace {

using zvtest::KitTest;
using zvtest::U8;
using Op = kit::HeadlessBackend::DrawOp;

// A PNG header of the given size: enough for the headless backend to know the image.
std::string PngHeader(int w, int h) {
    std::string b("\x89PNG\r\n\x1A\n", 8);
    // The length is passed explicitly because the text starts with zero bytes, at which a plain C
    // string would end.
    b += std::string("\0\0\0\x0DIHDR", 8);
    // Width, then height, each as four bytes with the highest first: 64 becomes 0, 0, 0, 64.
    for (int v : {w, h}) {
        b += char((v >> 24) & 255);
        b += char((v >> 16) & 255);
        b += char((v >> 8) & 255);
        b += char(v & 255);
    }
    // With the eight size bytes, these five make up the 13 bytes that the chunk length announces.
    b += std::string("\x08\x06\0\0\0", 5);
    b += std::string("\0\0\0\0", 4);  // CRC (not checked by a header reader)
    return b;
}

// Starts a headless kit with draw recording on and one 40 x 20 image, so a test can call the kit
// and read back from the log what reached the backend. The expected numbers below all derive from
// that image size.
class DrawTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Start();
        Backend().recordDraws = true;
        image_ = kit_->MakeImage(40, 20, true);
        ASSERT_NE(image_, kit::kInvalid);
    }
    // xy holds eight numbers, x before y for each corner, in the order top left, top right, bottom
    // right, bottom left of the unrotated image. The small tolerance absorbs rounding from the
    // sine and cosine of a rotation.
    void ExpectQuad(const Op& op, std::initializer_list<float> xy) {
        ASSERT_EQ(op.kind, Op::Kind::Quad);
        auto it = xy.begin();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(op.quad[i].x, *it++, 1e-3) << "corner " << i;
            EXPECT_NEAR(op.quad[i].y, *it++, 1e-3) << "corner " << i;
        }
    }
    const std::vector<Op>& Log() { return Backend().drawLog; }
    int image_ = kit::kInvalid;
};

TEST_F(DrawTest, ImageCoversItsSizeAtThePosition) {
    kit_->DrawImage(10, 5, image_, true);
    ASSERT_EQ(Log().size(), 1u);
    // The far corner is the position plus the image size: 10 + 40 = 50 and 5 + 20 = 25.
    ExpectQuad(Log()[0], {10, 5, 50, 5, 50, 25, 10, 25});
    EXPECT_EQ(Log()[0].image, image_);
    EXPECT_EQ(Log()[0].srcW, 40);
    EXPECT_EQ(Log()[0].srcH, 20);
    EXPECT_TRUE(Log()[0].transparent);
}

TEST_F(DrawTest, RotatedTurnsClockwiseAroundTheCentre) {
    kit_->DrawRotated(100, 100, 1.0, 0.0, image_, false);
    // With y pointing down, a clockwise quarter turn takes an offset (x, y) to (-y, x). The top
    // left corner of the half-size image lies at (-10, -5) from the centre, so it moves to (5,
    // -10), which is (105, 90) on the screen.
    kit_->DrawRotated(100, 100, 0.5, M_PI / 2, image_, false);
    ASSERT_EQ(Log().size(), 2u);
    ExpectQuad(Log()[0], {80, 90, 120, 90, 120, 110, 80, 110});
    // Half size (20 x 10) turned a quarter clockwise: the top edge now stands on the right.
    ExpectQuad(Log()[1], {105, 90, 105, 110, 95, 110, 95, 90});
}

TEST_F(DrawTest, StretchedAndPartQuads) {
    kit_->DrawStretched(0, 0, 400, 300, image_, false);
    // The arguments are the target position, the source position and the size. The part is not
    // scaled, so the target ends at 200 + 16 and 100 + 10.
    kit_->DrawPart(200, 100, 8, 4, 16, 10, image_, true);
    ASSERT_EQ(Log().size(), 2u);
    ExpectQuad(Log()[0], {0, 0, 400, 0, 400, 300, 0, 300});
    EXPECT_EQ(Log()[0].srcW, 40);
    ExpectQuad(Log()[1], {200, 100, 216, 100, 216, 110, 200, 110});
    EXPECT_EQ(Log()[1].srcX, 8);
    EXPECT_EQ(Log()[1].srcY, 4);
    EXPECT_EQ(Log()[1].srcW, 16);
    EXPECT_EQ(Log()[1].srcH, 10);
}

TEST_F(DrawTest, PartIsKeptInsideTheImage) {
    // Columns -4 to 16 are cut to 0 to 16, and the target moves right by the same 4 pixels, so
    // what remains stays where it would have been. Rows 10 to 30 end at the image height of 20,
    // which leaves 10.
    kit_->DrawPart(100, 100, -4, 10, 20, 20, image_, false);  // left and bottom stick out
    // Column 40 is the first one past the image, so nothing remains and no quad is logged.
    kit_->DrawPart(100, 100, 40, 0, 5, 5, image_, false);     // wholly outside
    ASSERT_EQ(Log().size(), 1u);
    ExpectQuad(Log()[0], {104, 100, 120, 100, 120, 110, 104, 110});
    EXPECT_EQ(Log()[0].srcX, 0);
    EXPECT_EQ(Log()[0].srcW, 16);
    EXPECT_EQ(Log()[0].srcH, 10);
}

TEST_F(DrawTest, InvalidImagesDrawNothing) {
    // Covers both the kit's own invalid value and a number that this test never got from the kit.
    for (int bad : {kit::kInvalid, 999}) {
        kit_->DrawImage(0, 0, bad, true);
        kit_->DrawRotated(0, 0, 1, 0, bad, true);
        kit_->DrawStretched(0, 0, 1, 1, bad, true);
        kit_->DrawPart(0, 0, 0, 0, 1, 1, bad, true);
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Backend().drawCalls, 0);
}

TEST_F(DrawTest, OutlineBoxIsFourOnePixelEdges) {
    // The right and bottom coordinates are exclusive: 15 - 10 gives 5 columns and 24 - 20 gives 4
    // rows.
    kit_->DrawBox(10, 20, 15, 24, kit::Rgb(1, 2, 3), false);
    ASSERT_EQ(Log().size(), 4u);
    // Every pixel of the 5 x 4 rim exactly once, none inside.
    int cover[4][5] = {};
    for (const Op& op : Log()) {
        ASSERT_EQ(op.kind, Op::Kind::Rect);
        EXPECT_EQ(op.colour, kit::Rgb(1, 2, 3));
        // A Rect uses just two points, the top left corner and the exclusive bottom right one,
        // unlike a Quad with its four corners.
        for (int y = int(op.quad[0].y); y < int(op.quad[1].y); ++y) {
            for (int x = int(op.quad[0].x); x < int(op.quad[1].x); ++x) {
                // Must be fatal: a pixel outside the box would index past the cover array.
                ASSERT_TRUE(x >= 10 && x < 15 && y >= 20 && y < 24) << x << "," << y;
                ++cover[y - 20][x - 10];
            }
        }
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool rim = x == 0 || x == 4 || y == 0 || y == 3;
            // Edges that overlapped at a corner would count 2 there, which would show once the box
            // is blended.
            EXPECT_EQ(cover[y][x], rim ? 1 : 0) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, FilledAndEmptyBoxes) {
    kit_->DrawBox(1, 2, 30, 40, 7, true);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].quad[0].x, 1);
    EXPECT_EQ(Log()[0].quad[1].y, 40);
    // Empty in two ways: no width here, and a bottom above the top in the next call.
    kit_->DrawBox(5, 5, 5, 9, 7, false);
    kit_->DrawBox(5, 9, 8, 5, 7, true);
    EXPECT_EQ(Log().size(), 1u) << "empty boxes draw nothing";
    // Top and bottom edge fall on the same row, so one rectangle covers the whole outline and no
    // pixel is drawn twice.
    kit_->DrawBox(0, 0, 3, 1, 7, false);
    EXPECT_EQ(Log().size(), 2u) << "a one-pixel-high outline is one edge";
}

TEST_F(DrawTest, StringsGoOutAsUtf8AndAreMeasured) {
    // The size of 20 sets the widths checked below: two kanji at 20 each, then a space and a
    // half-width kana at 10 each.
    const int font = kit_->MakeFont(20, 2);
    kit_->DrawString(3, 4, "航行 ｱ", kit::Rgb(9, 9, 9), font, kit::Rgb(0, 0, 0));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, U8(u8"航行 ｱ"));
    EXPECT_EQ(Log()[0].font, font);
    // Double-byte characters are a font size wide, single-byte ones half.
    EXPECT_EQ(kit_->StringWidth("航行 ｱ", font), 20 + 20 + 10 + 10);
    EXPECT_EQ(kit_->StringWidth("", font), 0);
    EXPECT_EQ(kit_->FontHeight(font), 20);
    kit_->DeleteFont(font);
    // A deleted font measures 0 instead of keeping its old height.
    EXPECT_EQ(kit_->FontHeight(font), 0);
}

TEST_F(DrawTest, DrawTargetAndStateReachTheBackend) {
    kit_->SetDrawTarget(image_);
    EXPECT_EQ(Backend().drawTarget, image_);
    kit_->SetDrawTarget(kit::kScreen);
    EXPECT_EQ(Backend().drawTarget, kit::kScreen);
    // Alpha and brightness are clamped to 0 to 255 before the backend sees them: 300 becomes 255,
    // and below -1 becomes 0.
    kit_->SetBlend(kit::Blend::Add, 300);
    EXPECT_EQ(Backend().blend, kit::Blend::Add);
    EXPECT_EQ(Backend().blendAlpha, 255);
    kit_->SetBright(-1, 128, 999);
    EXPECT_EQ(Backend().brightR, 0);
    EXPECT_EQ(Backend().brightG, 128);
    EXPECT_EQ(Backend().brightB, 255);
}

// Adds no set-up of its own. The image from DrawTest is already live, so tests that count images
// compare with a number taken beforehand.
class FramesTest : public DrawTest {};

TEST_F(FramesTest, SheetIsCutRowByRow) {
    dir_.Write("Media/Img/Splash.png", PngHeader(64, 32));
    const int before = Backend().LiveImages();
    // Six frames, four across, 16 x 16 each: frame 5 is in column 1 of row 1 and so starts at (16,
    // 16).
    const auto frames = kit_->LoadImageFrames("Media\\Img\\Splash.png", 6, 4, 16, 16);
    ASSERT_EQ(frames.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        int w = 0, h = 0, x = -1, y = -1;
        ASSERT_TRUE(kit_->ImageSize(frames[i], w, h)) << i;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        ASSERT_TRUE(Backend().ImageOrigin(frames[i], x, y));
        EXPECT_EQ(x, (i % 4) * 16) << i;
        EXPECT_EQ(y, (i / 4) * 16) << i;
    }
    EXPECT_EQ(Backend().LiveImages(), before + 6) << "the whole sheet is let go";
}

TEST_F(FramesTest, TooSmallOrMissingSheetGivesInvalidFrames) {
    struct Case {
        const char* file;
        int w, h;
        int count, across;
    };
    const Case cases[] = {
        {"Media/Img/Narrow.png", 63, 32, 6, 4},  // four across need 64
        {"Media/Img/Short.png", 64, 31, 6, 4},   // two rows need 32
        {"Media/Img/Short2.png", 64, 16, 5, 4},  // a fifth frame starts a second row
    };
    const int before = Backend().LiveImages();
    for (const Case& c : cases) {
        dir_.Write(c.file, PngHeader(c.w, c.h));
        std::string gamePath = c.file;
        // Files are written with forward slashes but asked for with backslashes, the way game
        // paths are spelled.
        for (char& ch : gamePath) ch = ch == '/' ? '\\' : ch;
        const auto frames = kit_->LoadImageFrames(gamePath, c.count, c.across, 16, 16);
        // A failed load still returns as many entries as were asked for, so a caller can index
        // them without checking the length first.
        ASSERT_EQ(frames.size(), std::size_t(c.count)) << c.file;
        for (int f : frames) EXPECT_EQ(f, kit::kInvalid) << c.file;
    }
    const auto missing = kit_->LoadImageFrames("Media\\Img\\None.png", 3, 3, 8, 8);
    EXPECT_EQ(missing, std::vector<int>(3, kit::kInvalid));
    EXPECT_EQ(Backend().LiveImages(), before) << "nothing left behind";
    // With a count of zero the list is empty, even though the file does not exist.
    EXPECT_TRUE(kit_->LoadImageFrames("Media\\Img\\None.png", 0, 3, 8, 8).empty());
}

TEST_F(FramesTest, LoadImageResolvesGamePaths) {
    dir_.Write("Media/Img/Menu/Bar.png", PngHeader(120, 8));
    const int img = kit_->LoadImage("Media\\Img\\Menu\\Bar.png");
    int w = 0, h = 0;
    ASSERT_TRUE(kit_->ImageSize(img, w, h));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(kit_->LoadImage("Media\\Img\\Menu\\Gone.png"), kit::kInvalid);
}

TEST_F(FramesTest, CapturedScreenIsAnImageOfTheScreen) {
    const int shot = kit_->CaptureScreen();
    int w = 0, h = 0;
    ASSERT_TRUE(kit_->ImageSize(shot, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    kit_->DeleteImage(shot);
    EXPECT_FALSE(kit_->ImageSize(shot, w, h));
}

TEST_F(FramesTest, SaveScreenPngWritesTheRectangle) {
    // Writing a file creates the Shots folder. SaveScreenPng does not create folders itself, as
    // the last call with NoFolder shows.
    dir_.Write("Shots/keep", "");
    // The last two numbers are the right and bottom edges, not a size: 110 - 10 = 100 wide and 70
    // - 20 = 50 high.
    EXPECT_EQ(kit_->SaveScreenPng("Shots\\Part.png", 10, 20, 110, 70), 0);
    EXPECT_EQ(zvtest::CheckBlackPng(dir_.Read("Shots/Part.png"), 100, 50), "");
    // Left equals right, so the rectangle is empty: the call reports -1 and creates no file.
    EXPECT_EQ(kit_->SaveScreenPng("Shots\\Empty.png", 10, 20, 10, 70), -1);
    EXPECT_FALSE(dir_.Exists("Shots/Empty.png"));
    EXPECT_EQ(kit_->SaveScreenPng("NoFolder\\X.png", 0, 0, 8, 8), -1);
}

}  // namespace
