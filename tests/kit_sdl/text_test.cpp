// Japanese text with the SDL backend: font lookup, drawing with and without an edge, and metrics.
#include <gtest/gtest.h>
#include <unistd.h>

#include "kit/sdl/fonts.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

// Draws Japanese text through the started backend and judges the result by counting pixels of a
// colour inside rectangles. It doesn't compare stored pictures, because the glyph shapes depend on
// the font found on the machine. Most tests clear the screen, draw at a known place, take a shot
// with Screen and count, using StringWidth and FontHeight for the extent of the text.
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
const std::string kQuit = Utf8(u8"終了しますか？");

// The limits leave room for smoothed glyph borders, whose pixels lie between the text colour and
// what is behind it. No pixel can pass both this test and IsRed.
bool IsWhite(Pixel c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsRed(Pixel c) { return c.r > 150 && c.g < 60 && c.b < 60; }

class TextTest : public SdlBackendTest {};

// Needs no started backend, so a missing font shows up here by itself and not only as failed
// drawing.
TEST(FontFile, AJapaneseFontIsFound) {
    std::string file = kit::FindJapaneseFontFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(access(file.c_str(), R_OK), 0) << file;
}

TEST_F(TextTest, JapaneseTextLightsItsAreaOnly) {
    int font = backend->MakeFont(24, 3);
    ASSERT_GE(font, 0);
    backend->Clear();
    backend->DrawString(100, 100, kQuit, kit::Rgb(255, 255, 255), font, kit::kNoEdge);
    const int w = backend->StringWidth(kQuit, font), h = backend->FontHeight(font);
    Shot s = Screen();
    EXPECT_GT(s.Count(100, 100, 100 + w, 100 + h, IsWhite), 100);
    // Nothing left of, above, right of or below the text, and no edge colour anywhere.
    EXPECT_EQ(s.Count(0, 0, 800, 100, [](Pixel c) { return c != Pixel{}; }), 0);
    EXPECT_EQ(s.Count(0, 100, 100, 600, [](Pixel c) { return c != Pixel{}; }), 0);
    // One column on the right, and one row below in the next check, is left out as slack for the
    // rounding of the measured size.
    EXPECT_EQ(s.Count(100 + w + 1, 100, 800, 600, [](Pixel c) { return c != Pixel{}; }), 0);
    EXPECT_EQ(s.Count(0, 100 + h + 1, 800, 600, [](Pixel c) { return c != Pixel{}; }), 0);
    EXPECT_EQ(s.Count(0, 0, 800, 600, IsRed), 0);
}

TEST_F(TextTest, EdgeColourSurroundsTheGlyphs) {
    int font = backend->MakeFont(24, 3);
    ASSERT_GE(font, 0);
    backend->Clear();
    backend->DrawString(100, 100, kQuit, kit::Rgb(255, 255, 255), font, static_cast<int>(kit::Rgb(255, 0, 0)));
    const int w = backend->StringWidth(kQuit, font), h = backend->FontHeight(font);
    Shot s = Screen();
    // The box is the text area grown by one pixel on each side, to take in the outline: it runs
    // from 99 up to 101 + w and 101 + h.
    const int white = s.Count(99, 99, 102 + w, 102 + h, IsWhite);
    const int red = s.Count(99, 99, 102 + w, 102 + h, IsRed);
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 100);
    // Each white pixel on the glyph border touches red rather than the black background.
    int whiteNextToBlack = 0;
    // Looks at the four direct neighbours of each white pixel. One that touches black means a gap
    // in the outline there; diagonal neighbours are not examined.
    for (int y = 99; y < 102 + h; ++y)
        for (int x = 99; x < 102 + w; ++x)
            if (IsWhite(s.At(x, y)))
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    if (s.At(x + dx, y + dy) == Pixel{}) ++whiteNextToBlack;
    EXPECT_EQ(whiteNextToBlack, 0);
    // The outline stays within one pixel of the text box.
    EXPECT_EQ(s.Count(0, 0, 800, 98, [](Pixel c) { return c != Pixel{}; }), 0);
    EXPECT_EQ(s.Count(0, 0, 98, 600, [](Pixel c) { return c != Pixel{}; }), 0);
}

TEST_F(TextTest, ColourAndBrightnessApply) {
    int font = backend->MakeFont(20, 3);
    backend->Clear();
    // Brightness scales each channel, so white text under (255, 0, 0) comes out red.
    backend->SetBright(255, 0, 0);
    backend->DrawString(10, 10, kQuit, kit::Rgb(255, 255, 255), font, kit::kNoEdge);
    // Must be set back before the next draw: blue text under a red-only brightness would come out
    // black.
    backend->SetBright(255, 255, 255);
    backend->DrawString(10, 60, kQuit, kit::Rgb(0, 0, 255), font, kit::kNoEdge);
    Shot s = Screen();
    EXPECT_GT(s.Count(0, 0, 400, 50, IsRed), 50);
    EXPECT_EQ(s.Count(0, 0, 400, 50, IsWhite), 0);
    EXPECT_GT(s.Count(0, 50, 400, 100, [](Pixel c) { return c.b > 200 && c.r < 50 && c.g < 50; }), 50);
}

TEST_F(TextTest, MetricsFollowTheSize) {
    int last = 0;
    for (int size : {12, 16, 24, 40}) {
        int font = backend->MakeFont(size, 3);
        ASSERT_GE(font, 0) << size;
        const int h = backend->FontHeight(font);
        // The bounds are whole-number fractions of the size: for 16 the height must lie between 12
        // and 20, and the seven characters must be at least 80 wide.
        EXPECT_GE(h, size * 8 / 10) << size;
        EXPECT_LE(h, size * 5 / 4) << size;
        const int w = backend->StringWidth(kQuit, font);
        EXPECT_GT(w, last) << size;  // seven full-width characters grow with the size
        EXPECT_GE(w, size * 5) << size;
        last = w;
    }
}

TEST_F(TextTest, ThickFontsAreBold) {
    int thin = backend->MakeFont(24, 1);
    int bold = backend->MakeFont(24, 9);
    ASSERT_GE(thin, 0);
    ASSERT_GE(bold, 0);
    backend->Clear();
    backend->DrawString(0, 0, kQuit, kit::Rgb(255, 255, 255), thin, kit::kNoEdge);
    backend->DrawString(0, 100, kQuit, kit::Rgb(255, 255, 255), bold, kit::kNoEdge);
    Shot s = Screen();
    // The bold line must have over a tenth more white pixels than the thin one. Both lines hold
    // the same text at the same size, each in its own 100 rows.
    EXPECT_GT(s.Count(0, 100, 800, 200, IsWhite), s.Count(0, 0, 800, 100, IsWhite) * 11 / 10);
}

TEST_F(TextTest, BadFontsAndEmptyTextDrawNothing) {
    int font = backend->MakeFont(16, 3);
    backend->DeleteFont(font);
    backend->Clear();
    backend->DrawString(10, 10, kQuit, kit::Rgb(255, 255, 255), font, kit::kNoEdge);
    backend->DrawString(10, 10, kQuit, kit::Rgb(255, 255, 255), kit::kInvalid, kit::kNoEdge);
    backend->DrawString(10, 10, kQuit, kit::Rgb(255, 255, 255), 99, kit::kNoEdge);
    EXPECT_EQ(backend->StringWidth(kQuit, font), 0);
    // Made only after the draws with the deleted handle, so that handle cannot have been taken
    // over by a live font while it is tested.
    int live = backend->MakeFont(16, 3);
    backend->DrawString(10, 10, "", kit::Rgb(255, 255, 255), live, kit::kNoEdge);
    // One check covers all four draws: the deleted font, the invalid one, the unknown one and the
    // empty text.
    EXPECT_EQ(Screen().Count(0, 0, 800, 600, [](Pixel c) { return c != Pixel{}; }), 0);
    EXPECT_EQ(backend->FontHeight(kit::kInvalid), 0);
    EXPECT_EQ(backend->StringWidth("", live), 0);
}

}  // namespace
}  // namespace zvtest
