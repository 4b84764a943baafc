// The small pictures the models wear: teak planks, steel plates and rust, written beside every model
// folder that uses them (a model's textures must lie in or below its own folder).
#include <algorithm>
#include <cmath>

#include "files.h"
#include "models_common.h"

namespace media::models {

namespace {

std::uint8_t Clamp(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

void Put(Image& img, int x, int y, float r, float g, float b) {
    std::uint8_t* p = img.At(x, y);
    p[0] = Clamp(r), p[1] = Clamp(g), p[2] = Clamp(b), p[3] = 255;
}

// Planks running along v, with seams, grain and a few darker boards.
Image Teak() {
    Image img(64, 64);
    Rng rng(11);
    float shade[8];
    for (float& s : shade) s = rng.Range(0.85f, 1.08f);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int plank = x / 8;
            const int joint = (plank * 23) % 64;
            float k = shade[plank] * (0.94f + 0.06f * std::sin((y + plank * 7) * 0.9f + x * 0.3f));
            k *= 0.96f + 0.04f * rng.Unit();
            if (x % 8 == 0 || y == joint) k *= 0.45f;  // caulked seams
            Put(img, x, y, 168 * k, 122 * k, 76 * k);
        }
    }
    return img;
}

// Light grey plates with seams and rivet rows; the material colour tints it.
Image Steel() {
    Image img(64, 64);
    Rng rng(23);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            float k = 0.92f + 0.05f * rng.Unit();
            if (x % 32 == 0 || y % 32 == 0) k = 0.62f;
            else if ((x % 32 == 3 || x % 32 == 29) && y % 4 == 2) k = 1.05f;
            else if ((y % 32 == 3 || y % 32 == 29) && x % 4 == 2) k = 1.05f;
            Put(img, x, y, 235 * k, 237 * k, 240 * k);
        }
    }
    return img;
}

// Grey steel streaked with rust running down from its seams.
Image Rust() {
    Image img(64, 64);
    Rng rng(37);
    float streak[64];
    for (float& s : streak) s = rng.Unit() < 0.25f ? rng.Range(0.3f, 1.0f) : 0.0f;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float run = streak[x] * std::max(0.0f, 1.0f - (y % 32) / 24.0f);
            const float n = 0.9f + 0.1f * rng.Unit();
            const float r = (130 * (1 - run) + 120 * run) * n, g = (134 * (1 - run) + 66 * run) * n,
                        b = (138 * (1 - run) + 36 * run) * n;
            const float seam = (y % 32 == 0) ? 0.6f : 1.0f;
            Put(img, x, y, r * seam, g * seam, b * seam);
        }
    }
    return img;
}

}  // namespace

int WriteTextures(const std::filesystem::path& root) {
    const Image teak = Teak(), steel = Steel(), rust = Rust();
    int bad = 0;
    for (const char* folder : {"Model/Tex/", "Model/Block/Tex/", "Model/Harbor/Tex/"}) {
        const std::string f = folder;
        bad += WritePng(root, f + "teak.png", teak) != 0;
        bad += WritePng(root, f + "steel.png", steel) != 0;
        bad += WritePng(root, f + "rust.png", rust) != 0;
    }
    return bad ? -1 : 0;
}

}  // namespace media::models
