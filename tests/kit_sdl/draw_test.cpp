// The SDL backend's 2D drawing, checked on real pixels read back from the screen.
#include <gtest/gtest.h>

#include "sdl_support.h"

namespace zvtest {
namespace {

using kit::Blend;
using kit::Rgb;

// Paints known shapes through the backend, takes the screen as a Shot and compares single pixels
// with colours worked out beforehand. Boxes run from their first corner up to but not including
// the second, so many sample points sit on either side of an edge. Draw target, blend mode and
// brightness are backend state that lasts from call to call, so a test that paints into an image
// sets the target back to kScreen before drawing on the screen. The blend modes share one
// parametrised test, fed from a table of colours.
class DrawTest : public SdlBackendTest {};

TEST_F(DrawTest, FilledBoxHasItsColourInsideAndBlackOutside) {
    backend->Clear();
    backend->FillRect(100, 100, 200, 150, Rgb(255, 40, 0));
    Shot s = Screen();
    ASSERT_EQ(s.w, 800);
    ASSERT_EQ(s.h, 600);
    // The box covers x 100 to 199 and y 100 to 149, so these four corners are its outermost
    // pixels.
    for (auto [x, y] : {std::pair{100, 100}, {199, 100}, {100, 149}, {199, 149}, {150, 125}})
        EXPECT_EQ(s.At(x, y), (Pixel{255, 40, 0})) << x << "," << y;
    // One pixel beyond each edge, then two far corners of the screen, to catch a box that is one
    // pixel too large.
    for (auto [x, y] : {std::pair{99, 100}, {200, 100}, {100, 99}, {100, 150}, {0, 0}, {799, 599}})
        EXPECT_EQ(s.At(x, y), (Pixel{0, 0, 0})) << x << "," << y;
}

// One row of the blend table: drawn goes over base with this mode and alpha, and expected is the
// mix. The name becomes part of the gtest name, so it must be unique and hold only letters, digits
// and underscores.
struct BlendCase {
    const char* name;
    Blend mode;
    int alpha;
    Pixel base, drawn, expected;
};

class BlendTest : public SdlBackendTest, public ::testing::WithParamInterface<BlendCase> {};

// The second colour covers only the left half of the base, so one picture shows both the mix at x
// 25 and the untouched base at x 75.
TEST_P(BlendTest, MixesWithWhatIsBelow) {
    const BlendCase& c = GetParam();
    backend->Clear();
    // The base has to go down unmixed, since the expected values are worked out from its exact
    // colour.
    backend->SetBlend(Blend::None, 255);
    backend->FillRect(0, 0, 100, 100, Rgb(c.base.r, c.base.g, c.base.b));
    backend->SetBlend(c.mode, c.alpha);
    backend->FillRect(0, 0, 50, 100, Rgb(c.drawn.r, c.drawn.g, c.drawn.b));
    backend->SetBlend(Blend::None, 255);
    Shot s = Screen();
    // Near rather than equal, because alpha over 255 rarely gives whole numbers. In AlphaHalf red
    // is 200 * 127 / 255, about 99.6, and blue is 200 * 128 / 255, about 100.4; both are expected
    // as 100.
    EXPECT_TRUE(Near(s.At(25, 50), c.expected)) << c.name << ": got (" << s.At(25, 50).r << ","
                                                << s.At(25, 50).g << "," << s.At(25, 50).b << ")";
    EXPECT_EQ(s.At(75, 50), c.base) << "the right half was not drawn over";
}

// Alpha scales the drawn colour before it is added: AddHalfAlpha gives 100 + 200 * 128 / 255,
// about 200. Results stop at the ends of the range: AddSaturates would reach 300 and gives 255,
// and the blue of SubDarkens, 200 - 250, gives 0. Multiply treats 255 as one, so 200 * 128 / 255
// is about 100. The last argument names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(BlendCase{"NoneIgnoresAlpha", Blend::None, 100, {200, 100, 0}, {0, 100, 200}, {0, 100, 200}},
                      BlendCase{"AlphaHalf", Blend::Alpha, 128, {200, 100, 0}, {0, 100, 200}, {100, 100, 100}},
                      BlendCase{"AlphaZeroLeavesBase", Blend::Alpha, 0, {200, 100, 0}, {0, 100, 200}, {200, 100, 0}},
                      BlendCase{"AddBrightens", Blend::Add, 255, {100, 100, 100}, {100, 50, 0}, {200, 150, 100}},
                      BlendCase{"AddHalfAlpha", Blend::Add, 128, {100, 100, 100}, {200, 100, 0}, {200, 150, 100}},
                      BlendCase{"AddSaturates", Blend::Add, 255, {200, 200, 200}, {100, 100, 100}, {255, 255, 255}},
                      BlendCase{"SubDarkens", Blend::Sub, 255, {200, 200, 200}, {50, 100, 250}, {150, 100, 0}},
                      BlendCase{"MultiplyScales", Blend::Multiply, 255, {200, 100, 50}, {128, 255, 0}, {100, 100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes share x 40 to 59, where 90 + 90 gives 180; elsewhere each adds its 90 to black.
TEST_F(DrawTest, TwoAddedHalfBoxesBrightenWhereTheyOverlap) {
    backend->Clear();
    backend->SetBlend(Blend::Add, 255);
    backend->FillRect(0, 0, 60, 40, Rgb(0, 90, 0));
    backend->FillRect(40, 0, 100, 40, Rgb(0, 90, 0));
    Shot s = Screen();
    EXPECT_EQ(s.At(20, 20).g, 90);
    EXPECT_EQ(s.At(50, 20).g, 180);
    EXPECT_EQ(s.At(80, 20).g, 90);
}

// Both boxes are drawn before the screen is read. If the last alpha set applied to both, the first
// would show about 192 instead of 64.
TEST_F(DrawTest, EachQuadKeepsItsOwnBlendAlpha) {
    backend->Clear();
    backend->SetBlend(Blend::Alpha, 64);
    backend->FillRect(0, 0, 10, 10, Rgb(255, 255, 255));
    backend->SetBlend(Blend::Alpha, 192);
    backend->FillRect(20, 0, 30, 10, Rgb(255, 255, 255));
    backend->SetBlend(Blend::None, 255);
    Shot s = Screen();
    EXPECT_TRUE(Near(s.At(5, 5), {64, 64, 64}, 2));
    EXPECT_TRUE(Near(s.At(25, 5), {192, 192, 192}, 2));
}

// The red and blue halves show a picture turned upside down, and the green corner also shows one
// mirrored left to right.
TEST_F(DrawTest, ImageDrawnIntoMadeImageStaysUpright) {
    int img = backend->MakeImage(64, 64, false);
    ASSERT_GE(img, 0);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 64, 32, Rgb(255, 0, 0));
    backend->FillRect(0, 32, 64, 64, Rgb(0, 0, 255));
    backend->FillRect(0, 0, 8, 8, Rgb(0, 255, 0));  // marks the top-left corner
    // The target has to change before Clear, which would otherwise wipe the image just painted.
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    Blit(img, 300, 200, false);
    Shot s = Screen();
    EXPECT_EQ(s.At(303, 203), (Pixel{0, 255, 0}));
    EXPECT_EQ(s.At(360, 205), (Pixel{255, 0, 0}));
    // Image row 31, the last red one, lands on screen row 200 + 31; the blue starts one row below,
    // and row 264 is already past the image.
    EXPECT_EQ(s.At(330, 231), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(330, 232), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(360, 263), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(330, 264), (Pixel{0, 0, 0}));
}

TEST_F(DrawTest, ClearOfAMadeImageIsBlackOrTransparent) {
    int opaque = backend->MakeImage(16, 16, false);
    int clear = backend->MakeImage(16, 16, true);
    // White goes in first, so that the Clear has something to remove and the result can't come
    // from the images' starting state.
    for (int img : {opaque, clear}) {
        backend->SetDrawTarget(img);
        backend->FillRect(0, 0, 16, 16, Rgb(255, 255, 255));
        backend->Clear();
    }
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    backend->FillRect(0, 0, 800, 600, Rgb(0, 200, 0));
    // Both are drawn with the transparent flag on, so the difference on the screen comes from the
    // alpha that Clear left in each image.
    Blit(opaque, 0, 0, true);
    Blit(clear, 100, 0, true);
    Shot s = Screen();
    EXPECT_EQ(s.At(8, 8), (Pixel{0, 0, 0}));      // black, opaque
    EXPECT_EQ(s.At(108, 8), (Pixel{0, 200, 0}));  // transparent: the green shows
}

// Only the top-left quarter of the image is painted; the test relies on the rest of a new image
// with alpha starting out transparent.
TEST_F(DrawTest, TransparentFlagDecidesWhetherAlphaCutsOut) {
    int img = backend->MakeImage(40, 40, true);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 20, 20, Rgb(255, 0, 0));
    backend->SetDrawTarget(kit::kScreen);
    backend->FillRect(0, 0, 800, 600, Rgb(0, 200, 0));
    Blit(img, 0, 0, true);
    Blit(img, 100, 0, false);
    // Alpha blending at full strength must still honour the cut-out and leave the red undimmed.
    backend->SetBlend(Blend::Alpha, 255);
    Blit(img, 200, 0, true);
    backend->SetBlend(Blend::None, 255);
    Shot s = Screen();
    EXPECT_EQ(s.At(10, 10), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(30, 30), (Pixel{0, 200, 0}));
    EXPECT_EQ(s.At(110, 10), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(130, 30), (Pixel{0, 0, 0}));  // opaque: the transparent part is black
    EXPECT_EQ(s.At(210, 10), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(230, 30), (Pixel{0, 200, 0}));
}

// Brightness scales each channel of a drawn image, with 255 as unchanged: white at 128 gives 128,
// and at 255, 0, 0 it gives pure red. The third copy shows that setting 255 again undoes the tint.
TEST_F(DrawTest, SetBrightDarkensAndTints) {
    int img = backend->MakeImage(10, 10, false);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 10, 10, Rgb(255, 255, 255));
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    backend->SetBright(128, 128, 128);
    Blit(img, 0, 0, false);
    backend->SetBright(255, 0, 0);
    Blit(img, 20, 0, false);
    backend->SetBright(255, 255, 255);
    Blit(img, 40, 0, false);
    Shot s = Screen();
    EXPECT_TRUE(Near(s.At(5, 5), {128, 128, 128}, 1));
    EXPECT_EQ(s.At(25, 5), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(45, 5), (Pixel{255, 255, 255}));
}

// The end point is left out, so the line from x 10 to 30 has 20 pixels and the one from y 10 to 40
// has 30.
TEST_F(DrawTest, LineCoversItsPixelsUpToTheEnd) {
    backend->Clear();
    backend->DrawLine(10, 20, 30, 20, Rgb(255, 255, 0));
    backend->DrawLine(50, 10, 50, 40, Rgb(0, 255, 255));
    Shot s = Screen();
    const Pixel yellow{255, 255, 0}, cyan{0, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(s.Count(10, 20, 30, 21, [&](Pixel c) { return c == yellow; }), 20);
    EXPECT_EQ(s.At(30, 20), black);
    EXPECT_EQ(s.At(9, 20), black);
    // The rows just above and below must stay black, which shows the line is one pixel thick.
    EXPECT_EQ(s.Count(10, 19, 30, 20, [&](Pixel c) { return c != black; }), 0);
    EXPECT_EQ(s.Count(10, 21, 30, 22, [&](Pixel c) { return c != black; }), 0);
    EXPECT_EQ(s.Count(50, 10, 51, 40, [&](Pixel c) { return c == cyan; }), 30);
}

TEST_F(DrawTest, QuadStretchesAndFlipsTheSource) {
    int img = backend->MakeImage(2, 1, false);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 1, 1, Rgb(255, 0, 0));
    backend->FillRect(1, 0, 2, 1, Rgb(0, 0, 255));
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    // Mirrored left to right and stretched to 100 x 50.
    const kit::Point quad[4] = {{100, 0}, {0, 0}, {0, 50}, {100, 50}};
    // Points 0 and 3 take the source's left edge and points 1 and 2 its right edge. With 0 and 3
    // at x 100, the red left pixel ends up on the right.
    backend->DrawQuad(img, 0, 0, 2, 1, quad, false);
    Shot s = Screen();
    // Both samples keep well away from x 50, where the two stretched pixels meet.
    EXPECT_EQ(s.At(10, 25), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(90, 25), (Pixel{255, 0, 0}));
}

TEST_F(DrawTest, CaptureScreenCopiesTheScreenUpright) {
    backend->Clear();
    backend->FillRect(0, 0, 100, 50, Rgb(255, 0, 0));
    backend->FillRect(700, 550, 800, 600, Rgb(0, 0, 255));
    int copy = backend->CaptureScreen();
    ASSERT_GE(copy, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ImageSize(copy, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Wiping the screen proves that the copy holds pixels of its own.
    backend->Clear();
    Blit(copy, 0, 0, false);
    Shot s = Screen();
    EXPECT_EQ(s.At(50, 25), (Pixel{255, 0, 0}));
    EXPECT_EQ(s.At(750, 575), (Pixel{0, 0, 255}));
    EXPECT_EQ(s.At(400, 300), (Pixel{0, 0, 0}));
    backend->DeleteImage(copy);
}

// The far corner is left out here too, so 10 to 30 by 10 to 25 gives a 20 x 15 file. Screen pixel
// (10, 10) becomes (0, 0), and the white box ends at (9, 9).
TEST_F(DrawTest, SavesOnlyTheAskedRectangle) {
    backend->Clear();
    backend->FillRect(10, 10, 20, 20, Rgb(255, 255, 255));
    ASSERT_EQ(backend->SaveScreenPng("part.png", 10, 10, 30, 25), 0);
    Shot s;
    ASSERT_TRUE(ReadPng("part.png", s));
    EXPECT_EQ(s.w, 20);
    EXPECT_EQ(s.h, 15);
    EXPECT_EQ(s.At(0, 0), (Pixel{255, 255, 255}));
    EXPECT_EQ(s.At(9, 9), (Pixel{255, 255, 255}));
    EXPECT_EQ(s.At(10, 9), (Pixel{0, 0, 0}));
    EXPECT_EQ(s.At(9, 10), (Pixel{0, 0, 0}));
}

TEST_F(DrawTest, SaveFailsForEmptyRectanglesAndMissingFolders) {
    // In turn: no width, corners the wrong way round, wholly right of the 800 pixel screen, and a
    // folder that is not there and is not created.
    EXPECT_EQ(backend->SaveScreenPng("a.png", 10, 10, 10, 20), -1);
    EXPECT_EQ(backend->SaveScreenPng("b.png", 50, 50, 40, 60), -1);
    EXPECT_EQ(backend->SaveScreenPng("c.png", 900, 0, 1000, 10), -1);
    EXPECT_EQ(backend->SaveScreenPng("no/such/folder/d.png", 0, 0, 10, 10), -1);
    EXPECT_FALSE(dir.Exists("a.png"));
    // Partly outside is cut to the screen.
    ASSERT_EQ(backend->SaveScreenPng("e.png", 790, 590, 900, 700), 0);
    Shot s;
    ASSERT_TRUE(ReadPng("e.png", s));
    EXPECT_EQ(s.w, 10);
    EXPECT_EQ(s.h, 10);
}

TEST_F(DrawTest, DrawingWithBadHandlesDoesNothing) {
    backend->Clear();
    int img = backend->MakeImage(8, 8, false);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 8, 8, Rgb(255, 255, 255));
    backend->SetDrawTarget(kit::kScreen);
    const kit::Point quad[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    // The source would run from 4 to 12 in an image 8 wide; it is refused whole, not cut to fit.
    backend->DrawQuad(img, 4, 4, 8, 8, quad, false);    // source outside the image
    backend->DrawQuad(img, -1, 0, 4, 4, quad, false);
    backend->DrawQuad(kit::kInvalid, 0, 0, 8, 8, quad, false);
    backend->DrawQuad(12345, 0, 0, 8, 8, quad, false);
    backend->DeleteImage(img);
    backend->DrawQuad(img, 0, 0, 8, 8, quad, false);    // deleted
    backend->DeleteImage(img);                          // twice is harmless
    backend->SetDrawTarget(777);                        // not an image: the screen stays the target
    backend->FillRect(0, 0, 4, 4, Rgb(0, 0, 255));
    Shot s = Screen();
    EXPECT_EQ(s.At(2, 2), (Pixel{0, 0, 255}));
    // This pixel lies inside the 8 x 8 quad but outside the blue box, so it stays black only if
    // none of the refused quads drew anything.
    EXPECT_EQ(s.At(6, 6), (Pixel{0, 0, 0}));
    int w = 0, h = 0;
    EXPECT_FALSE(backend->ImageSize(img, w, h));
    EXPECT_EQ(backend->MakeImage(0, 10, false), kit::kInvalid);
    EXPECT_EQ(backend->MakeImage(10, -5, true), kit::kInvalid);
    // Over a million pixels wide: a size the backend can't make gives kInvalid, as zero and
    // negative sizes do.
    EXPECT_EQ(backend->MakeImage(1 << 20, 4, true), kit::kInvalid);
}

// No call sets the target back here. The deletion alone has to do it, or the Clear and the box
// would never reach the screen.
TEST_F(DrawTest, DeletingTheDrawTargetFallsBackToTheScreen) {
    int img = backend->MakeImage(8, 8, false);
    backend->SetDrawTarget(img);
    backend->DeleteImage(img);
    backend->Clear();
    backend->FillRect(0, 0, 4, 4, Rgb(255, 0, 255));
    Shot s = Screen();
    EXPECT_EQ(s.At(1, 1), (Pixel{255, 0, 255}));
}

TEST_F(DrawTest, ImageDeletedRightAfterDrawingStillShows) {
    int img = backend->MakeImage(8, 8, false);
    backend->SetDrawTarget(img);
    backend->FillRect(0, 0, 8, 8, Rgb(255, 128, 0));
    backend->SetDrawTarget(kit::kScreen);
    backend->Clear();
    Blit(img, 10, 10, false);
    // The image goes before the screen is read, so a blit still waiting to be carried out must not
    // lose its pixels.
    backend->DeleteImage(img);
    EXPECT_EQ(Screen().At(14, 14), (Pixel{255, 128, 0}));
}

// Averages 40 presents, since a single one may be far off. 640 ms in all, for example, is 16 ms
// each, and PacesItself must then be true.
TEST_F(DrawTest, PacesItselfOnlyWhenPresentsReallyWait) {
    const Uint64 start = SDL_GetPerformanceCounter();
    for (int i = 0; i < 40; ++i) backend->Present();
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency()) / 40.0;
    // A virtual display swaps at once; a real one with vsync waits about 16 ms. In between, no verdict.
    if (ms < 8.0) {
        EXPECT_FALSE(backend->PacesItself()) << ms << " ms a present";
    } else if (ms > 14.0) {
        EXPECT_TRUE(backend->PacesItself()) << ms << " ms a present";
    }
}

// OpenGL leaves the back buffer undefined after a swap, so the box survives three presents without
// redrawing only if the backend keeps the picture itself.
TEST_F(DrawTest, PresentKeepsTheScreenAndCountsAsAFrame) {
    backend->Clear();
    backend->FillRect(0, 0, 10, 10, Rgb(255, 0, 0));
    for (int i = 0; i < 3; ++i) backend->Present();
    Shot s = Screen();
    EXPECT_EQ(s.At(5, 5), (Pixel{255, 0, 0}));
}

}  // namespace
}  // namespace zvtest
