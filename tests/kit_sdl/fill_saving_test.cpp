// The 3D pass's fill saving, checked on real pixels against the plain way of drawing: the sea's
// two layers in one pass, the sky drawn last where nothing stands, nearest copies first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/sdl/gl_renderer3d.h"
#include "kit/view3d.h"
#include "cube3d_support.h"
#include "sdl_support.h"

namespace zvtest {
namespace {

using kit::Vec3;

// A flat grid of n x n quads at height y facing up, its texture repeated `repeats` times across.
kit::FrameData Plane(int n, float half, float y, float repeats, int material) {
    kit::FrameData f;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            kit::Vertex v;
            v.position[0] = -half + 2 * half * static_cast<float>(i) / static_cast<float>(n);
            v.position[1] = y;
            v.position[2] = -half + 2 * half * static_cast<float>(j) / static_cast<float>(n);
            v.normal[1] = 1.0f;
            v.uv[0] = repeats * static_cast<float>(i) / static_cast<float>(n);
            v.uv[1] = repeats * static_cast<float>(j) / static_cast<float>(n);
            f.vertices.push_back(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = static_cast<std::uint32_t>(j * (n + 1) + i), b = a + 1,
                                c = a + static_cast<std::uint32_t>(n + 1), d = c + 1;
            f.indices.insert(f.indices.end(), {a, c, d, a, d, b});  // clockwise seen from above
        }
    f.ranges.push_back({material, 0, static_cast<std::uint32_t>(f.indices.size())});
    f.min = {-half, y, -half};
    f.max = {half, y, half};
    return f;
}

// The sea: waves, and ripples a hundredth of a unit above them (seen from far higher, as the sea is), repeated half as often again.
std::shared_ptr<kit::ModelData> Sea() {
    static std::uint64_t serial = 2'000'000;
    auto d = std::make_shared<kit::ModelData>();
    d->serial = serial++;
    d->frames.push_back(Plane(4, 500, 0.0f, 8.0f, 0));
    d->frames.push_back(Plane(4, 500, 0.01f, 12.0f, 1));
    for (float alpha : {1.0f, 0.8f}) {
        kit::MaterialData m;
        m.colour[3] = alpha;
        d->materials.push_back(m);
    }
    d->min = {-500, 0, -500};
    d->max = {500, 0.01f, 500};
    return d;
}

class FillSavingTest : public FoggedView3DTest {
protected:
    void SetUp() override {
        SetUpView({0, 40, -300}, {0, 0, 200});
        if (HasFatalFailure()) return;
        // Waves in two blues, ripples light where they show and clear elsewhere.
        waves = Pattern(false, kit::Rgb(20, 60, 120), kit::Rgb(60, 110, 160), 255);
        ripples = Pattern(true, kit::Rgb(230, 240, 250), kit::Rgb(230, 240, 250), 90);
    }
    int Pattern(bool alpha, kit::Colour a, kit::Colour b, int opacity) {
        const int image = backend->MakeImage(16, 16, alpha);
        backend->SetDrawTarget(image);
        backend->SetBlend(kit::Blend::Alpha, opacity);
        for (int y = 0; y < 16; y += 4)
            for (int x = (y / 4) % 2 * 4; x < 16; x += 8) backend->FillRect(x, y, x + 4, y + 4, a);
        backend->FillRect(2, 9, 14, 11, b);
        backend->SetBlend(kit::Blend::None, 255);
        backend->SetDrawTarget(kit::kScreen);
        return image;
    }
    void DrawSea(const std::shared_ptr<kit::ModelData>& sea, kit::ModelRole role) {
        const std::vector<kit::Mat4> world(2, kit::Translation({0, 0, 200}));
        const std::uint8_t visible[2] = {1, 1};
        const int textures[2] = {waves, ripples};
        const float scroll[4][2] = {{0.1f, 0.2f}, {0.35f, -0.15f}, {0, 0}, {0, 0}};
        kit::ModelDrawItem item;
        item.data = sea;
        item.frameWorld = world.data();
        item.frameVisible = visible;
        item.frameCount = 2;
        item.textures = textures;
        item.textureCount = 2;
        item.uvScroll = scroll;
        item.role = role;
        backend->DrawModel(item);
    }
    // The scene in the order a battle draws it: the sky first, the sea, then ships on it.
    Shot Scene(bool saving, std::uint64_t* calls = nullptr) {
        renderer->SetFillSaving(saving);
        backend->Clear();
        backend->SetView3D(view);
        backend->SetRenderState3D(state);
        const CopyLook plain;
        auto skyData = MakeCube(2000, {{0.5f, 0.7f, 0.95f}});
        kit::ModelDrawItem sky;
        const kit::Mat4 skyWorld = kit::Translation({0, 0, 0});
        const int none = kit::kInvalid;
        sky.data = skyData;
        sky.frameWorld = &skyWorld;
        sky.frameCount = 1;
        sky.textures = &none;
        sky.textureCount = 1;
        sky.role = kit::ModelRole::Backdrop;
        backend->SetRenderState3D([this] {
            kit::RenderState3D inside = state;
            inside.backCulling = false;  // the dome is seen from inside
            return inside;
        }());
        backend->DrawModel(sky);
        backend->SetRenderState3D(state);
        DrawSea(sea, kit::ModelRole::Layers);
        DrawCopy(*backend, MakeCube(20, kSix), {-60, 10, 100}, 1.0f, plain);
        DrawCopy(*backend, MakeCube(20, kSix), {60, 10, 400}, 1.0f, plain);
        DrawCopy(*backend, MakeCube(20, kSix), {0, 10, 3000}, 1.0f, plain);  // beyond the sky: hidden by it
        backend->FillRect(0, 0, 1, 1, 0);  // draws the queue
        if (calls) *calls = renderer->DrawCalls3D();
        Shot s = Screen();
        backend->Present();
        return s;
    }

    const std::vector<Rgbf> kSix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    std::shared_ptr<kit::ModelData> sea = Sea();
    int waves = kit::kInvalid, ripples = kit::kInvalid;
};

TEST_F(FillSavingTest, SamePictureWithFewerDraws) {
    std::uint64_t plainCalls = 0, savingCalls = 0;
    const Shot plain = Scene(false, &plainCalls);
    const Shot saving = Scene(true, &savingCalls);
    ASSERT_EQ(plain.w, saving.w);
    int differ = 0, worst = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
            const Pixel a = plain.At(x, y), b = saving.At(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differ += d > 2 ? 1 : 0;
        }
    // Rounding differs a little (the layers mixed before the screen's 8 bits, not after); a band a
    // pixel high where the ripples met the ships' waterline may change.
    EXPECT_LT(differ, plain.w * 2) << "worst difference " << worst;
    EXPECT_EQ(savingCalls + 1, plainCalls) << "the sea's two layers in one draw";
    // The picture holds what it should: sky above, the near ship, fogged sea below.
    const Pixel skyPixel = saving.At(400, 20);
    EXPECT_GT(skyPixel.b, skyPixel.r);
    const Vec3 front = kit::WorldToScreen(view, {-60, 10, 80});
    const Pixel ship = saving.At(static_cast<int>(front.x), static_cast<int>(front.y));
    EXPECT_GT(ship.r, ship.g + 40) << "the near cube's red front face, a little fogged";
    EXPECT_GT(ship.r, ship.b + 20);
}

TEST_F(FillSavingTest, ALayerThatDoesNotLieOnItsSurfaceIsDrawnOnItsOwn) {
    // The ripples moved across: no longer the waves lifted, so the two layers are drawn one by one
    // and the picture is the same either way.
    auto moved = Sea();
    for (kit::Vertex& v : moved->frames[1].vertices) v.position[0] += 130.0f;
    sea = moved;
    std::uint64_t plainCalls = 0, savingCalls = 0;
    const Shot plain = Scene(false, &plainCalls);
    const Shot saving = Scene(true, &savingCalls);
    EXPECT_EQ(savingCalls, plainCalls);
    int differ = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
            const Pixel a = plain.At(x, y), b = saving.At(x, y);
            differ += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 2 ? 1 : 0;
        }
    EXPECT_LT(differ, plain.w);
}

}  // namespace
}  // namespace zvtest
