// The effect image sequences: water splashes (a white column rising and falling back into foam)
// and explosions (a flash, a fire ball that grows, cools to smoke, rises and fades), and the smoke
// puff. Every frame is drawn from the same particles at its own time, so the numbered files play
// as one motion.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "images_theme.h"

namespace media {
namespace {

using namespace draw;
using theme::Save;

// A soft particle: density falls smoothly to 0 at radius r; heat 1 is white-hot, 0 cold smoke.
struct Puff {
    float x, y, r, density, heat;
};

struct Field {
    int size;
    std::vector<float> density, heat;
    explicit Field(int s) : size(s), density(static_cast<std::size_t>(s) * s, 0.0f), heat(density.size(), 0.0f) {}
    void Add(const Puff& p) {
        const int x0 = std::max(0, static_cast<int>(p.x - p.r)), x1 = std::min(size - 1, static_cast<int>(p.x + p.r));
        const int y0 = std::max(0, static_cast<int>(p.y - p.r)), y1 = std::min(size - 1, static_cast<int>(p.y + p.r));
        const float inv = 1.0f / (p.r * p.r);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float dx = x + 0.5f - p.x, dy = y + 0.5f - p.y;
                const float q = 1 - (dx * dx + dy * dy) * inv;
                if (q <= 0) continue;
                const float w = q * q * p.density;
                const std::size_t i = static_cast<std::size_t>(y) * size + x;
                density[i] += w;
                heat[i] += w * p.heat;
            }
    }
};

// Random numbers of one particle, fixed by its index.
float R(int i, int k, unsigned seed) { return Hash01(i, k, seed); }

Colour FireColour(float heat) {
    // cold smoke .. dark red .. orange .. yellow .. white
    const Colour stops[5] = {Rgb(58, 54, 52), Rgb(120, 40, 18), Rgb(236, 110, 30), Rgb(255, 210, 90), Rgb(255, 250, 226)};
    const float h = Clamp01(heat) * 4;
    const int i = std::min(3, static_cast<int>(h));
    return Mix(stops[i], stops[i + 1], h - i);
}

// Turns a field into pixels: noise breaks up the density, heat picks the colour.
Image Shade(const Field& f, unsigned seed, float t, float opacity, float noiseScale, bool water) {
    Image img(f.size, f.size);
    const float drift = t * 3.0f;
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * f.size + x;
            const float d = f.density[i];
            if (d <= 0.002f) continue;
            const float n = Fbm(x / noiseScale + drift, y / noiseScale - drift * 0.7f, seed, 4);
            const float dens = d * (0.35f + 1.3f * n);
            const float a = (1 - std::exp(-dens * 2.2f)) * opacity;
            if (a <= 0.004f) continue;
            Colour c;
            if (water) {
                const float shade = Clamp01(0.55f + 0.6f * n + 0.2f * d);
                c = Mix(Rgb(120, 150, 176), Rgb(250, 252, 255), shade);
            } else {
                const float heat = f.heat[i] / d;
                c = FireColour(heat * (0.75f + 0.5f * n));
                c = Scale(c, 0.8f + 0.35f * n);
            }
            c.a = Clamp01(a);
            Set(img, x, y, c);
        }
    return img;
}

// An explosion frame at time t (0..1) of `frames`; size in pixels.
Image ExplosionFrame(int size, float t, unsigned seed, int puffs) {
    Field f(size);
    const float s = size / 256.0f, cx = size / 2.0f, cy = size * 0.6f;
    const float fade = 1 - SmoothStep(0.55f, 1.0f, t);
    for (int i = 0; i < puffs; ++i) {
        const float ang = R(i, 0, seed) * 6.2831853f;
        const float reach = (28 + 50 * R(i, 1, seed)) * s;
        const float delay = 0.08f * R(i, 2, seed);
        const float lt = std::max(0.0f, t - delay);
        if (t < delay) continue;
        const float out = 1 - std::exp(-lt * 9);
        const float rise = (30 + 24 * R(i, 3, seed)) * s * lt * lt;
        const float x = cx + std::cos(ang) * reach * out * 1.1f;
        const float y = cy + std::sin(ang) * reach * out * 0.75f - rise;
        const float r = (16 + 20 * R(i, 4, seed)) * s * (0.5f + 1.1f * std::sqrt(std::min(1.0f, lt * 2.5f)) + 0.5f * lt);
        const float heat = std::exp(-lt / (0.12f + 0.10f * R(i, 5, seed)));
        f.Add({x, y, r, (0.9f + 0.5f * R(i, 6, seed)) * fade, heat});
    }
    // The hot core early on.
    if (t < 0.3f) {
        const float k = 1 - t / 0.3f;
        f.Add({cx, cy - 6 * s * t, (26 + 60 * t) * s, 1.6f * k, 1.0f});
    }
    Image img = Shade(f, seed, t, 1.0f, 18 * s, false);
    // The flash.
    if (t < 0.12f) {
        const float k = 1 - t / 0.12f;
        SoftBlob(img, cx, cy, (40 + 700 * t) * s, Rgb(255, 244, 200, 0.9f * k));
    }
    // Sparks flying out.
    if (t < 0.35f) {
        for (int i = 0; i < 14; ++i) {
            const float ang = R(i, 10, seed) * 6.2831853f, sp = (190 + 120 * R(i, 11, seed)) * s;
            const float d0 = 20 * s + sp * t, d1 = 20 * s + sp * (t + 0.05f);
            const float a = 1 - t / 0.35f;
            Line(img, cx + std::cos(ang) * d0, cy + std::sin(ang) * d0 - 40 * s * t, cx + std::cos(ang) * d1,
                 cy + std::sin(ang) * d1 - 40 * s * t, 1.6f * s + 0.6f, Rgb(255, 226, 140, a));
        }
    }
    return img;
}

// A water splash frame at time t: a column thrown up fast, its top bursting into spray that falls
// back slower and spreads into mist, and foam widening at the base.
Image SplashFrame(int size, float t, unsigned seed, int drops) {
    Field f(size);
    const float s = size / 256.0f, cx = size / 2.0f, base = size * 0.86f;
    const float height = size * 0.66f;
    const float fade = 1 - SmoothStep(0.75f, 1.0f, t);
    for (int i = 0; i < drops; ++i) {
        const float v = 0.35f + 0.65f * std::sqrt(R(i, 0, seed));  // 1: the column's core
        const float peak = v * v, rise = 0.26f * v + 0.04f;       // height (of `height`) and time of the top
        const float fall = 2.3f * rise;
        if (t > rise + fall) continue;
        float h, down = 0;
        if (t < rise) {
            const float k = 1 - t / rise;
            h = peak * (1 - k * k);
        } else {
            down = (t - rise) / fall;
            h = peak * (1 - down * down);
        }
        const float side = R(i, 1, seed) - 0.5f;
        const float spread = (1.25f - v) * side * 70 * s * (t / rise) * (0.6f + 0.4f * std::min(1.0f, t / rise));
        const float x = cx + side * 14 * s + spread;
        const float y = base - h * height;
        const float r = (5 + 6 * R(i, 3, seed)) * s * (1 + 1.2f * h + 2.2f * down);
        const float d = (0.55f + 0.4f * R(i, 4, seed)) * (1 - 0.55f * down) * fade;
        f.Add({x, y, r, d, 0});
        if (t < rise * 1.3f) {  // the body of the column below a rising drop
            for (float part : {0.35f, 0.7f}) f.Add({cx + side * 12 * s + spread * part, base - h * height * part, r * 0.9f, d * 0.5f, 0});
        }
    }
    // Foam at the base, widening and thinning.
    const float ring = (16 + 72 * std::sqrt(t)) * s;
    const float foam = 0.8f * (1 - SmoothStep(0.15f, 1.0f, t));
    for (int i = 0; i < 36; ++i) {
        const float a = i / 36.0f * 6.2831853f;
        const float wobble = 0.8f + 0.4f * R(i, 8, seed);
        f.Add({cx + std::cos(a) * ring * wobble, base + std::sin(a) * ring * 0.16f * wobble, (10 + 6 * R(i, 9, seed)) * s,
               foam * 0.6f, 0});
    }
    return Shade(f, seed, t, 0.95f, 10 * s, true);
}

Image SmokePuff() {
    Field f(128);
    for (int i = 0; i < 14; ++i) {
        const float a = i / 14.0f * 6.2831853f + R(i, 3, 91);
        const float d = 12 + 20 * R(i, 0, 91);
        f.Add({64 + std::cos(a) * d, 66 + std::sin(a) * d * 0.85f, 16 + 14 * R(i, 2, 91), 0.8f + 0.4f * R(i, 1, 91), 0});
    }
    f.Add({64, 64, 34, 0.7f, 0});
    Image img = Shade(f, 91, 0, 0.9f, 9, false);
    // Lighter than the explosions' soot: the game darkens or tints it as it likes.
    // Lit from above left, with billows picked out by noise.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            std::uint8_t* p = img.At(x, y);
            const float light = 1.25f - 0.55f * (x + y) / 256.0f + 0.5f * (Fbm(x / 7.0f, y / 7.0f, 93, 3) - 0.5f);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255.0f, (p[c] + 140) / 2 * light));
        }
    return img;
}

// Thins the alpha towards the frame's border so that no billboard shows a straight edge.
void FadeBorder(Image& img) {
    const float margin = img.width * 0.08f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float d = std::min(std::min(x + 0.5f, img.width - x - 0.5f), std::min(y + 0.5f, img.height - y - 0.5f));
            if (d >= margin) continue;
            std::uint8_t* p = img.At(x, y);
            p[3] = static_cast<std::uint8_t>(p[3] * SmoothStep(0, margin, d));
        }
}

struct Sequence {
    const char* folder;
    const char* pattern;
    int first, last, size;
    bool water;
    unsigned seed;
    int particles;
};

}  // namespace

int WriteEffectImages(const std::filesystem::path& root) {
    int failures = 0;
    const Sequence sequences[] = {
        {"Img/EF_ws/", "Ef_ws%04d.png", 11, 120, 256, true, 101, 140},
        {"Img/EF_ws2/", "Ef_ws%04d.png", 3, 30, 128, true, 103, 60},
        {"Img/EXP4/", "EF_EXP%04d.png", 1, 110, 256, false, 105, 26},
        {"Img/EXP2/", "EF_EXP%04d.png", 3, 48, 128, false, 107, 16},
    };
    for (const Sequence& q : sequences) {
        for (int n = q.first; n <= q.last; ++n) {
            const float t = static_cast<float>(n - q.first) / (q.last - q.first);
            char name[64];
            std::snprintf(name, sizeof name, q.pattern, n);
            Image frame = q.water ? SplashFrame(q.size, t, q.seed, q.particles) : ExplosionFrame(q.size, t, q.seed, q.particles);
            FadeBorder(frame);
            Save(root, std::string(q.folder) + name, frame, failures);
        }
    }
    Image smoke = SmokePuff();
    FadeBorder(smoke);
    Save(root, "Img/EF_SM/bsmoke.png", smoke, failures);
    return failures;
}

}  // namespace media
