// A 3D scene drawn through the kit alone with the SDL backend: fog, a textured crate, an outlined
// block, a glowing billboard over a 2D sky and sea, saved as a picture and checked for each of them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/sdl/sdl_backend.h"
#include "support/temp_dir.h"

namespace {

using kit::Vec3;

struct Rgb8 {
    int r = 0, g = 0, b = 0;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb8> pixels;
    Rgb8 At(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return pixels[static_cast<std::size_t>(y) * w + x];
    }
    // Pixels of the box around (cx, cy) for which `pred` holds.
    int Count(int cx, int cy, int half, const std::function<bool(Rgb8)>& pred) const {
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool ReadPicture(const std::string& path, Picture& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    out.w = rgb->w;
    out.h = rgb->h;
    out.pixels.resize(static_cast<std::size_t>(rgb->w) * rgb->h);
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + static_cast<std::size_t>(y) * rgb->pitch;
        for (int x = 0; x < rgb->w; ++x) out.pixels[static_cast<std::size_t>(y) * rgb->w + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
    SDL_FreeSurface(rgb);
    return true;
}

constexpr Rgb8 kSky{150, 190, 230};  // also the fog's colour
constexpr Rgb8 kSea{30, 70, 120};

bool Close(Rgb8 a, Rgb8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class Scene3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        unsetenv("ZV_KIT");
        std::filesystem::copy(ZV_SCENE3D_FIXTURES, "Scene", std::filesystem::copy_options::recursive);
        kit::RegisterSdlBackend(&kit::MakeSdlBackend);
        k = kit::MakeKit(kit::Backends::Sdl);
        ASSERT_TRUE(k);
        ASSERT_FALSE(k->Headless());
        ASSERT_EQ(k->Init(kit::StartOptions{}), 0);
    }
    void TearDown() override {
        if (k) k->End();
    }
    // Screen position of a world point, as whole pixels.
    void Project(Vec3 p, int& x, int& y) const {
        const Vec3 s = k->WorldToScreen(p);
        x = static_cast<int>(s.x);
        y = static_cast<int>(s.y);
    }

    zvtest::TempDir dir;
    std::unique_ptr<kit::Kit> k;
};

TEST_F(Scene3DTest, SceneShowsEachOfItsParts) {
    const int crate = k->LoadModel("Scene\\Crate.mqo");
    const int block = k->LoadModel("Scene\\Block.mqo");
    const int spark = k->LoadImage("Scene\\Spark.png");
    ASSERT_NE(crate, kit::kInvalid);
    ASSERT_NE(block, kit::kInvalid);
    ASSERT_NE(spark, kit::kInvalid);
    const int farBlock = k->DuplicateModel(block);

    const Vec3 cratePos{-60, 15, 0}, blockPos{60, 15, 0}, farPos{-150, 15, 1500}, sparkPos{0, 35, -60};
    k->SetModelPosition(crate, cratePos);
    k->SetModelScale(crate, {3, 3, 3});
    k->SetModelRotation(crate, {0, 0.5f, 0});
    for (int b : {block, farBlock}) {
        k->SetModelScale(b, {3, 3, 3});
        k->SetModelRotation(b, {0, -0.4f, 0});
        k->SetModelOutline(b, 0.01f, 0.2f);
    }
    k->SetModelPosition(block, blockPos);
    k->SetModelPosition(farBlock, farPos);

    k->SetCamera({0, 60, -220}, {0, 15, 0});
    k->SetCameraNearFar(5.0f, 5000.0f);
    k->SetFog(true);
    k->SetFogRange(300.0f, 1900.0f);
    k->SetFogColour(kSky.r, kSky.g, kSky.b);

    const std::string shot = "scene3d.png";
    for (int frame = 0; frame < 2; ++frame) {  // the second frame reuses what the first one uploaded
        k->Clear();
        k->DrawBox(0, 0, 800, 150, kit::Rgb(kSky.r, kSky.g, kSky.b), true);
        k->DrawBox(0, 150, 800, 600, kit::Rgb(kSea.r, kSea.g, kSea.b), true);
        k->DrawModel(farBlock);
        k->DrawModel(crate);
        k->DrawModel(block);
        k->SetBlend(kit::Blend::Alpha, 255);
        k->DrawBillboard(sparkPos, 0.5f, 0.5f, 40.0f, 0.0f, spark, true);
        k->SetBlend(kit::Blend::None, 255);
        if (frame == 1) {
            ASSERT_EQ(k->SaveScreenPng(shot, 0, 0, 800, 600), 0);
        }
        k->Flip();
        k->ProcessMessages();
    }
    if (const char* keep = std::getenv("ZV_SCENE3D_SHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);

    Picture pic;
    ASSERT_TRUE(ReadPicture(shot, pic));
    ASSERT_EQ(pic.w, 800);
    ASSERT_EQ(pic.h, 600);
    int x = 0, y = 0;

    // The crate: its paint, red over yellow, upright.
    Project(cratePos, x, y);
    auto red = [](Rgb8 c) { return c.r > 90 && c.r > c.g + 60 && c.r > c.b + 60; };
    auto yellow = [](Rgb8 c) { return c.r > 90 && c.g > 70 && c.g > c.b + 60 && c.r > c.b + 60 && std::abs(c.r - c.g) < 70; };
    EXPECT_GT(pic.Count(x, y, 40, red), 300) << "the crate's red";
    EXPECT_GT(pic.Count(x, y, 40, yellow), 300) << "the crate's yellow";
    // The side facing the camera: red is the upper half, yellow the lower.
    EXPECT_GT(pic.Count(x - 25, y - 18, 10, red), 300);
    EXPECT_EQ(pic.Count(x - 25, y - 18, 10, yellow), 0);
    EXPECT_GT(pic.Count(x - 25, y + 18, 10, yellow), 300);
    EXPECT_EQ(pic.Count(x - 25, y + 18, 10, red), 0);

    // The block: lit grey faces with a dark rim around them, and the sea right outside.
    Project(blockPos, x, y);
    auto grey = [](Rgb8 c) { return c.r > 80 && std::abs(c.r - c.g) < 25 && c.b >= c.r - 5 && c.b < c.r + 60; };
    auto dark = [](Rgb8 c) { return c.r < 30 && c.g < 30 && c.b < 35; };
    EXPECT_GT(pic.Count(x, y, 30, grey), 1500) << "the block's faces";
    EXPECT_GT(pic.Count(x, y, 60, dark), 100) << "the block's outline";
    EXPECT_TRUE(Close(pic.At(x + 70, y), kSea, 2)) << "beside the block";

    // The far block: almost lost in the fog.
    Project(farPos, x, y);
    const Rgb8 fogged = pic.At(x, y);
    EXPECT_TRUE(Close(fogged, kSky, 45)) << fogged.r << "," << fogged.g << "," << fogged.b;
    EXPECT_FALSE(Close(fogged, kSky, 1)) << "still there";

    // The billboard: green glow in the middle, the sea through its see-through corners.
    Project(sparkPos, x, y);
    const Rgb8 glow = pic.At(x, y);
    EXPECT_GT(glow.g, 200);
    EXPECT_GT(glow.g, glow.r + 100);
    int cx = 0, cy = 0;
    Project(sparkPos + Vec3{-19, 19, 0}, cx, cy);
    EXPECT_TRUE(Close(pic.At(cx + 1, cy + 1), kSea, 2)) << "a transparent corner";
    Project(sparkPos + Vec3{-10, 0, 0}, cx, cy);
    const Rgb8 half = pic.At(cx, cy);  // partly see-through: between the glow and the sea
    EXPECT_GT(half.g, kSea.g + 40);
    EXPECT_LT(half.g, glow.g - 10);

    // The sky and the sea where nothing stands.
    EXPECT_TRUE(Close(pic.At(10, 10), kSky, 0));
    EXPECT_TRUE(Close(pic.At(10, 590), kSea, 0));
}

}  // namespace
