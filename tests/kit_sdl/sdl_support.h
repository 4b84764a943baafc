// Helpers for the SDL backend tests: a started backend in a temp folder, reading the screen back
// through SaveScreenPng, and small image and sound files made on the spot.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/sdl/gl_renderer3d.h"
#include "kit/sdl/sdl_backend.h"
#include "kit/view3d.h"
#include "support/temp_dir.h"

namespace zvtest {

struct Pixel {
    int r = 0, g = 0, b = 0;
    bool operator==(const Pixel&) const = default;
};

inline void PrintTo(const Pixel& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

inline bool Near(const Pixel& a, const Pixel& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Screen pixels read back from a PNG.
struct Shot {
    int w = 0, h = 0;
    std::vector<Pixel> pixels;
    Pixel At(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * w + x); }
    // Pixels inside [x1,x2) x [y1,y2) for which `pred` holds.
    int Count(int x1, int y1, int x2, int y2, const std::function<bool(Pixel)>& pred) const {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }
};

inline bool ReadPng(const std::string& path, Shot& shot) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return false;
    shot.w = rgb->w;
    shot.h = rgb->h;
    shot.pixels.resize(static_cast<std::size_t>(rgb->w) * rgb->h);
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + static_cast<std::size_t>(y) * rgb->pitch;
        for (int x = 0; x < rgb->w; ++x) shot.pixels[static_cast<std::size_t>(y) * rgb->w + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
    SDL_FreeSurface(rgb);
    return true;
}

// Writes an RGBA PNG whose pixels come from `colour(x, y)` as 0xAARRGGBB.
inline bool WritePng(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = colour(x, y);
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Writes a 16-bit PCM WAV; `sample(frame, channel)` gives each value.
inline void WriteWav(const std::string& path, int frames, int channels, int rate,
                     const std::function<std::int16_t(int, int)>& sample) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * channels * 2;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(sample(f, c)));
}

inline void WriteTone(const std::string& path, double seconds, int channels = 1, int rate = 22050) {
    WriteWav(path, static_cast<int>(seconds * rate), channels, rate, [rate](int f, int) {
        return static_cast<std::int16_t>(8000.0 * std::sin(f * 2.0 * M_PI * 440.0 / rate));
    });
}

// A started SDL backend with its own temp working folder.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        backend = kit::MakeSdlBackend();
        kit::StartOptions options;
        options.windowed = true;
        ASSERT_EQ(backend->Init(options, "Zelvane test"), 0);
    }
    void TearDown() override {
        if (backend) backend->Shutdown();
    }

    // The whole screen as it is now.
    Shot Screen() {
        Shot shot;
        EXPECT_EQ(backend->SaveScreenPng("shot.png", 0, 0, kit::kScreenWidth, kit::kScreenHeight), 0);
        EXPECT_TRUE(ReadPng("shot.png", shot));
        return shot;
    }
    void Blit(int image, int x, int y, bool transparent) {
        int w = 0, h = 0;
        ASSERT_TRUE(backend->ImageSize(image, w, h));
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const kit::Point quad[4] = {{fx, fy}, {fx + w, fy}, {fx + w, fy + h}, {fx, fy + h}};
        backend->DrawQuad(image, 0, 0, w, h, quad, transparent);
    }

    TempDir dir;
    std::unique_ptr<kit::Backend> backend;
};

// The started backend's 3D renderer with a view from `eye` to `target` and a render state of plain
// colours in a pale fog from 100 to 900: the frame the fill-saving tests compare their ways on.
class FoggedView3DTest : public SdlBackendTest {
protected:
    void SetUpView(kit::Vec3 eye, kit::Vec3 target) {
        SdlBackendTest::SetUp();
        renderer = kit::SdlRenderer3D(*backend);
        ASSERT_NE(renderer, nullptr);
        view.eye = eye;
        view.target = target;
        view.nearPlane = 1.0f;
        view.farPlane = 5000.0f;
        kit::UpdateView(view);
        state.lighting = false;
        state.fog = true;
        state.fogStart = 100.0f;
        state.fogEnd = 900.0f;
        state.fogColour = kit::Rgb(180, 200, 220);
    }

    kit::GlRenderer3D* renderer = nullptr;
    kit::View3D view;
    kit::RenderState3D state;
};

}  // namespace zvtest
