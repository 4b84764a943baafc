// The GL renderer's batching and the text cache, driven directly on a hidden window's context.
#include <gtest/gtest.h>

#include "kit/sdl/fonts.h"
#include "kit/sdl/gl_renderer.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

// Checks how many draw calls the GL renderer makes for a run of drawing, and how often the font
// system renders a string anew, on a hidden 64 x 64 window with a 3.3 core context. SetUp builds
// SDL, window, context, renderer and fonts in that order, each needing the one before. The
// counting tests wrap their drawing in CallsFor, which reads the batch's running counter. The
// picture tests save part of the screen as a PNG and read the pixels back with ReadPng.
class RendererTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once and skips the test body, but GoogleTest still runs
    // TearDown, so the window and context may be null there.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // These attributes apply to contexts created afterwards, so they have to come before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("renderer", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        ASSERT_TRUE(renderer.Init());
        ASSERT_TRUE(fonts.Init());
    }
    // Fonts and renderer go first because GL objects can only be released while their context
    // exists.
    void TearDown() override {
        fonts.Shutdown();
        renderer.Shutdown();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // The counter runs on through the whole test, so the result is a difference. The first flush
    // keeps quads queued earlier out of the count, and the second brings in those that `draw` left
    // in the queue.
    std::uint64_t CallsFor(const std::function<void()>& draw) {
        renderer.Flush();
        const std::uint64_t before = renderer.Batch().DrawCalls();
        draw();
        renderer.Flush();
        return renderer.Batch().DrawCalls() - before;
    }
    void Draw(int image, float x) {
        const kit::Point quad[4] = {{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}};
        renderer.DrawQuad(image, 0, 0, 4, 4, quad, true);
    }

    TempDir dir;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    kit::GlRenderer renderer;
    // Holds a reference to `renderer`, so it must be declared after it: members are built in this
    // order and destroyed in reverse.
    kit::FontSystem fonts{renderer};
};

TEST_F(RendererTest, ConsecutiveQuadsOfOneImageAreOneDraw) {
    int a = renderer.MakeImage(4, 4, false);
    int b = renderer.MakeImage(4, 4, false);
    int partOfA = renderer.SubImage(a, 0, 0, 2, 2);
    EXPECT_EQ(CallsFor([&] {
                  for (int i = 0; i < 100; ++i) Draw(a, static_cast<float>(i));
              }), 1u);
    // Parts share their parent's texture; fills share the white texture, and the two go in one draw.
    EXPECT_EQ(CallsFor([&] {
                  Draw(a, 0);
                  const kit::Point quad[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
                  renderer.DrawQuad(partOfA, 0, 0, 2, 2, quad, false);
                  renderer.FillRect(0, 0, 5, 5, 0xFF0000);
                  renderer.FillRect(5, 5, 9, 9, 0x00FF00);
                  renderer.DrawLine(0, 0, 9, 9, 0x0000FF);
              }), 1u);
    // Images on textures of their own share a draw too, up to the batch's texture slots.
    EXPECT_EQ(CallsFor([&] {
                  for (int i = 0; i < 10; ++i) Draw(i % 2 ? a : b, static_cast<float>(i));
              }), 1u);
    std::vector<int> many;
    // One image more than a batch has texture slots, for the overflow case below.
    for (int i = 0; i < kit::QuadBatch::kSlots + 1; ++i) many.push_back(renderer.MakeImage(4, 4, false));
    // The second round uses the same kSlots textures again, so each must find the slot it already
    // has. Taking a new slot per quad would overflow the batch and give a second draw.
    EXPECT_EQ(CallsFor([&] {
                  for (int round = 0; round < 2; ++round)
                      for (int i = 0; i < kit::QuadBatch::kSlots; ++i) Draw(many[static_cast<std::size_t>(i)], 0);
              }), 1u);
    EXPECT_EQ(CallsFor([&] {
                  for (int image : many) Draw(image, 0);
              }), 2u) << "one texture more than the slots starts a second draw";
    // Flushing an empty queue must not count as a draw call.
    EXPECT_EQ(CallsFor([] {}), 0u);
}

// Quads on different textures batched together still land in the order they were drawn, each with
// its own picture.
TEST_F(RendererTest, BatchedTexturesKeepTheirPicturesAndOrder) {
    std::vector<int> images;
    const kit::Colour colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xFFFFFF, 0x804000};
    for (kit::Colour c : colours) {
        const int image = renderer.MakeImage(4, 4, false);
        // Each image gets its colour by being drawn into, so the test needs no picture files.
        renderer.SetDrawTarget(image);
        renderer.FillRect(0, 0, 4, 4, c);
        images.push_back(image);
    }
    renderer.SetDrawTarget(kit::kScreen);
    renderer.Clear();
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The nine squares are 8 wide and 10 apart: they start at 0, 10 and so on up to 80, and
        // the last ends at 88, inside the 100 wide shot.
        const float x = static_cast<float>(i) * 10.0f;
        const kit::Point quad[4] = {{x, 0}, {x + 8, 0}, {x + 8, 8}, {x, 8}};
        renderer.DrawQuad(images[i], 0, 0, 4, 4, quad, false);
    }
    // The last one covers the first two halfway: drawn after them, it shows on top.
    const kit::Point over[4] = {{4, 0}, {14, 0}, {14, 8}, {4, 8}};
    // Spans x 4 to 14, which is the right half of square 0 (4 to 8) and the left half of square 1
    // (10 to 14).
    renderer.DrawQuad(images[3], 0, 0, 4, 4, over, false);
    ASSERT_EQ(renderer.SaveScreenPng("batched.png", 0, 0, 100, 10), 0);
    Shot shot;
    ASSERT_TRUE(ReadPng("batched.png", shot));
    auto at = [&shot](int x, int y) {
        const Pixel p = shot.At(x, y);
        // Packs the pixel as 0xRRGGBB, the form of the `colours` table.
        return static_cast<kit::Colour>((p.r << 16) | (p.g << 8) | p.b);
    };
    EXPECT_EQ(at(1, 4), colours[0]);
    EXPECT_EQ(at(6, 4), colours[3]) << "the later quad on top";
    EXPECT_EQ(at(12, 4), colours[3]);
    // Starts at 2 because squares 0 and 1 are partly covered. The sample is the middle of each
    // square, for example x = 24 for square 2.
    for (std::size_t i = 2; i < images.size(); ++i) EXPECT_EQ(at(static_cast<int>(i) * 10 + 4, 4), colours[i]) << i;
}

// An alpha value can differ from quad to quad within one draw, while a new blend mode has to send
// what is queued first. Three modes with one quad each therefore give three draws.
TEST_F(RendererTest, BlendModeChangesSplitBatchesButAlphaChangesDoNot) {
    int a = renderer.MakeImage(4, 4, false);
    EXPECT_EQ(CallsFor([&] {
                  renderer.SetBlend(kit::Blend::Alpha, 100);
                  Draw(a, 0);
                  renderer.SetBlend(kit::Blend::Alpha, 200);
                  Draw(a, 10);
              }), 1u);
    EXPECT_EQ(CallsFor([&] {
                  renderer.SetBlend(kit::Blend::Add, 255);
                  Draw(a, 0);
                  renderer.SetBlend(kit::Blend::Sub, 255);
                  Draw(a, 10);
                  renderer.SetBlend(kit::Blend::None, 255);
                  Draw(a, 20);
              }), 3u);
    // A change of target flushes what was queued for the old one.
    int target = renderer.MakeImage(8, 8, false);
    EXPECT_EQ(CallsFor([&] {
                  Draw(a, 0);
                  renderer.SetDrawTarget(target);
                  Draw(a, 0);
                  renderer.SetDrawTarget(kit::kScreen);
              }), 2u);
}

// char8_t is a type of its own in C++20 and does not convert to char, though the bytes are the
// same. The u8 prefix keeps the text UTF-8 whatever the compiler's character set is.
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST_F(RendererTest, SameTextIsRenderedOnce) {
    int font = fonts.MakeFont(16, 3);
    ASSERT_GE(font, 0);
    const std::string text = Utf8(u8"艦隊出撃");
    for (int i = 0; i < 100; ++i) fonts.DrawString(10, 10, text, 0xFFFFFF, font, kit::kNoEdge);
    EXPECT_EQ(fonts.RenderCount(), 1u);
    // Text colour, edge colour and font each make a separate entry: yellow text, a black edge, a
    // red edge and a second font of the same size add four to the first one, giving 5.
    fonts.DrawString(10, 30, text, 0xFFFF00, font, kit::kNoEdge);
    fonts.DrawString(10, 50, text, 0xFFFFFF, font, 0x000000);
    fonts.DrawString(10, 70, text, 0xFFFFFF, font, 0xFF0000);
    int other = fonts.MakeFont(16, 3);
    fonts.DrawString(10, 90, text, 0xFFFFFF, other, kit::kNoEdge);
    EXPECT_EQ(fonts.RenderCount(), 5u);
    EXPECT_EQ(fonts.CachedStrings(), 5u);
    for (int i = 0; i < 10; ++i) fonts.DrawString(10, 30, text, 0xFFFF00, font, kit::kNoEdge);
    EXPECT_EQ(fonts.RenderCount(), 5u);
    // Deleting a font drops its cached strings with it, here the single one drawn with `other`.
    fonts.DeleteFont(other);
    EXPECT_EQ(fonts.CachedStrings(), 4u);
}

TEST_F(RendererTest, CacheStaysBoundedAndEvictedTextStillDraws) {
    int font = fonts.MakeFont(16, 3);
    ASSERT_GE(font, 0);
    renderer.Clear();
    fonts.DrawString(0, 0, "first", 0xFFFFFF, font, kit::kNoEdge);
    // Enough other strings to push "first" out of the cache.
    const int count = static_cast<int>(kit::FontSystem::kCacheSize) + 80;
    // Drawn at y = 700, far below the 30 rows saved, so white pixels in the shot can only come
    // from "first".
    for (int i = 0; i < count; ++i) fonts.DrawString(0, 700, "line " + std::to_string(i), 0xFFFFFF, font, kit::kNoEdge);
    EXPECT_LE(fonts.CachedStrings(), kit::FontSystem::kCacheSize);
    ASSERT_EQ(renderer.SaveScreenPng("text.png", 0, 0, 100, 30), 0);
    Shot s;
    ASSERT_TRUE(ReadPng("text.png", s));
    EXPECT_GT(s.Count(0, 0, 100, 30, [](Pixel c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 20);
    // Drawing it again renders it anew.
    const std::uint64_t before = fonts.RenderCount();
    fonts.DrawString(0, 0, "first", 0xFFFFFF, font, kit::kNoEdge);
    EXPECT_EQ(fonts.RenderCount(), before + 1);
}

// The font goes while the quad of its text may still be queued. The texture must last until that
// quad is drawn, or the saved picture would lack the text.
TEST_F(RendererTest, TextQueuedBeforeItsFontIsDeletedStillDraws) {
    int font = fonts.MakeFont(20, 3);
    ASSERT_GE(font, 0);
    renderer.Clear();
    fonts.DrawString(0, 0, Utf8(u8"撃沈"), 0xFFFFFF, font, kit::kNoEdge);
    fonts.DeleteFont(font);
    ASSERT_EQ(renderer.SaveScreenPng("text.png", 0, 0, 60, 30), 0);
    Shot s;
    ASSERT_TRUE(ReadPng("text.png", s));
    EXPECT_GT(s.Count(0, 0, 60, 30, [](Pixel c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 20);
}

TEST_F(RendererTest, ScreenFramebufferIsOpenForA3DPass) {
    // Zero would be the window's own framebuffer. The renderer draws into one of its own, so a
    // shot can be larger than the 64 x 64 window.
    EXPECT_NE(renderer.ScreenFramebuffer(), 0u);
    renderer.Clear();
    renderer.FillRect(0, 0, 10, 10, 0x00FF00);
    // Someone else binds another framebuffer and changes the state in between.
    renderer.Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, renderer.ScreenFramebuffer());
    glEnable(GL_SCISSOR_TEST);
    // If this 5 x 5 box were still in force after Rebind, the red square at x 100 to 110 would be
    // clipped away entirely.
    glScissor(20, 20, 5, 5);
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.Rebind();
    renderer.FillRect(100, 100, 110, 110, 0xFF0000);
    ASSERT_EQ(renderer.SaveScreenPng("s.png", 0, 0, 200, 200), 0);
    Shot s;
    ASSERT_TRUE(ReadPng("s.png", s));
    EXPECT_EQ(s.At(5, 5), (Pixel{0, 255, 0}));
    EXPECT_EQ(s.At(105, 105), (Pixel{255, 0, 0}));
}

}  // namespace
}  // namespace zvtest
