// The 3D pass's pixel saving: picture files whose alpha channel is full everywhere draw as opaque
// (no see-through test in the shader, so the depth test can come first), checked on real pixels
// against the pass without it; only pictures with no see-through texel at all count as solid.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/sdl/gl_renderer.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/view3d.h"
#include "cube3d_support.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

TEST(FullAlphaTest, OnlyEveryPixelOfEveryRowCounts) {
    struct Case {
        const char* name;
        int w, h, pitch;
        int clearAt;  // byte whose value becomes 0 (-1: none)
        bool expected;
    };
    const Case cases[] = {
        {"all full", 3, 2, 12, -1, true},
        {"the last pixel's alpha", 3, 2, 12, 23, false},
        {"the first pixel's alpha", 3, 2, 12, 3, false},
        {"a colour byte is not alpha", 3, 2, 12, 4, true},
        {"row padding is not a pixel", 3, 2, 16, 13, true},
        {"a padded row's pixel", 3, 2, 16, 16 + 11, false},
        {"no pixels", 0, 2, 12, -1, false},
        {"no rows", 3, 0, 12, -1, false},
        {"a pitch shorter than a row", 3, 2, 8, -1, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(64, 255);
        if (c.clearAt >= 0) bytes[static_cast<std::size_t>(c.clearAt)] = 0;
        EXPECT_EQ(kit::FullAlpha(bytes.data(), c.w, c.h, c.pitch), c.expected) << c.name;
    }
    EXPECT_FALSE(kit::FullAlpha(nullptr, 3, 2, 12));
}

class PixelSavingTest : public FoggedView3DTest {
protected:
    void SetUp() override { SetUpView({0, 0, -200}, {0, 0, 0}); }
    // A 16 x 16 RGBA picture file: stripes, or when `clear` see-through but for one corner texel.
    int Picture(const char* name, bool clear) {
        EXPECT_TRUE(WritePng(name, 16, 16, [clear](int x, int y) -> std::uint32_t {
            if (clear && (x < 15 || y < 15)) return 0x00ffffffu;
            return (y / 4) % 2 ? 0xff2060c0u : 0xffe0e0f0u;
        }));
        const int image = backend->LoadImage(name);
        EXPECT_NE(image, kit::kInvalid);
        return image;
    }
    // A red cube far behind, a textured cube in front, a sky box round it all (drawn first, shown
    // last where nothing stands).
    Shot Scene(bool saving, int front, int sky) {
        renderer->SetPixelSaving(saving);
        backend->Clear();
        backend->SetView3D(view);
        kit::RenderState3D inside = state;
        inside.backCulling = false;
        backend->SetRenderState3D(inside);
        auto skyData = MakeCube(2000, {{1, 1, 1}});
        const kit::Mat4 skyWorld = kit::Translation({0, 0, 0});
        kit::ModelDrawItem skyItem;
        skyItem.data = skyData;
        skyItem.frameWorld = &skyWorld;
        skyItem.frameCount = 1;
        skyItem.textures = &sky;
        skyItem.textureCount = 1;
        skyItem.role = kit::ModelRole::Backdrop;
        backend->DrawModel(skyItem);
        backend->SetRenderState3D(state);
        DrawCopy(*backend, MakeCube(150, {{1, 0, 0}}), {0, 0, 300});
        CopyLook textured;
        textured.texture = front;
        DrawCopy(*backend, MakeCube(40, {{1, 1, 1}}), {0, 0, 0}, 1.0f, textured);
        backend->FillRect(0, 0, 1, 1, 0);  // draws the queue
        Shot s = Screen();
        backend->Present();
        return s;
    }
    static int Worst(const Shot& a, const Shot& b, int* differ) {
        int worst = 0;
        *differ = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const Pixel p = a.At(x, y), q = b.At(x, y);
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                worst = std::max(worst, d);
                *differ += d > 0 ? 1 : 0;
            }
        return worst;
    }

};

TEST_F(PixelSavingTest, OpaquePicturesWithAnAlphaChannelDrawTheSame) {
    const int solid = Picture("solid.png", false), sky = Picture("sky.png", false);
    const Shot before = Scene(false, solid, sky);
    const Shot after = Scene(true, solid, sky);
    ASSERT_EQ(before.w, after.w);
    int differ = 0;
    const int worst = Worst(before, after, &differ);
    EXPECT_LE(worst, 1) << differ << " pixels differ";
    // The front cube hides the red one.
    const Pixel middle = after.At(kit::kScreenWidth / 2, kit::kScreenHeight / 2);
    EXPECT_FALSE(middle.r > middle.g + 60 && middle.r > middle.b + 60);
}

TEST_F(PixelSavingTest, OnlyPicturesWithNoSeeThroughTexelAreSolid) {
    kit::GlRenderer images;  // shares the backend's current context
    ASSERT_TRUE(images.Init());
    struct Case {
        const char* file;
        std::function<std::uint32_t(int, int)> colour;
        bool solid;
    };
    const Case cases[] = {
        {"opaque.png", [](int, int) { return 0xff2060c0u; }, true},
        {"one_clear.png", [](int x, int y) { return x == 15 && y == 15 ? 0x002060c0u : 0xff2060c0u; }, false},
        {"one_faint.png", [](int x, int y) { return x == 3 && y == 0 ? 0xfe2060c0u : 0xff2060c0u; }, false},
        {"all_clear.png", [](int, int) { return 0x00000000u; }, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePng(c.file, 16, 16, c.colour));
        const int image = images.LoadImage(c.file);
        const kit::GlImage* img = images.Textures().Image(image);
        ASSERT_NE(img, nullptr) << c.file;
        EXPECT_TRUE(img->alpha) << c.file << ": the file has an alpha channel";
        EXPECT_EQ(img->solid, c.solid) << c.file;
        // A part of a picture is as solid as the picture.
        const kit::GlImage* part = images.Textures().Image(images.SubImage(image, 0, 0, 8, 8));
        ASSERT_NE(part, nullptr) << c.file;
        EXPECT_EQ(part->solid, c.solid) << c.file;
    }
    images.Shutdown();
}

}  // namespace
}  // namespace zvtest
