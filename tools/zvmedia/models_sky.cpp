// The four skies (dawn, day, dusk, night: a dome seen from inside with a painted picture) and the
// four seas (a wide plane of two layers, waves and lighter ripples, whose pictures tile and scroll).
#include <algorithm>
#include <cmath>
#include <string>

#include "files.h"
#include "models_common.h"

namespace media::models {

namespace {

constexpr float kPi = 3.14159265f;

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Noise that wraps: a sum of sines with whole frequencies over the picture and seeded phases.
struct WrapNoise {
    float phase[6][2];
    explicit WrapNoise(std::uint32_t seed) {
        Rng rng(seed);
        for (auto& p : phase) p[0] = rng.Range(0, 2 * kPi), p[1] = rng.Range(0, 2 * kPi);
    }
    // u, v in 0..1; value about -1..1.
    float At(float u, float v, int base) const {
        float s = 0, w = 1, total = 0;
        for (int i = 0; i < 6; ++i) {
            const float f = static_cast<float>(base << (i / 2));
            const float fu = f + (i % 2), fv = f + ((i + 1) % 2);
            s += w * std::sin(2 * kPi * fu * u + phase[i][0]) * std::sin(2 * kPi * fv * v + phase[i][1]);
            total += w;
            w *= 0.6f;
        }
        return s / total * 1.6f;
    }
};

struct SkyLook {
    Rgb zenith, horizon, glow, cloud;
    float glowU;      // where the sun stands (0..1 round the dome), < 0 none
    float cloudCover; // 0 clear .. 1 overcast
    bool stars;
};

Image SkyPicture(const SkyLook& s, std::uint32_t seed) {
    // Wide, as the dome is round: a texel stays about as wide as it is high near the horizon.
    constexpr int W = 1024, Hgt = 256;
    Image img(W, Hgt);
    const WrapNoise clouds(seed), fine(seed * 7 + 3);
    Rng rng(seed);
    for (int y = 0; y < Hgt; ++y) {
        for (int x = 0; x < W; ++x) {
            const float u = x / static_cast<float>(W), v = y / static_cast<float>(Hgt - 1);  // v 0 zenith .. 1 below
            const float h = std::min(v / 0.9f, 1.0f);
            Rgb c = Mix(s.zenith, s.horizon, std::pow(h, 2.2f));
            if (s.glowU >= 0) {
                float du = std::fabs(u - s.glowU);
                du = std::min(du, 1 - du);
                const float g = std::exp(-du * du * 40) * std::pow(h, 3.0f);
                c = Mix(c, s.glow, std::clamp(g, 0.0f, 1.0f));
            }
            // Clouds thicken towards the horizon, never overhead at full.
            const float n = clouds.At(u, v * 0.5f, 3) * 0.7f + fine.At(u, v * 0.5f, 12) * 0.3f;
            float cover = std::clamp((n + s.cloudCover * 1.2f - 0.5f) * 2.5f, 0.0f, 1.0f);
            cover *= std::clamp((v - 0.15f) * 2.0f, 0.0f, 1.0f) * std::clamp((0.97f - v) * 12.0f, 0.0f, 1.0f);
            c = Mix(c, s.cloud, cover * 0.85f);
            std::uint8_t* p = img.At(x, y);
            p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = 255;
        }
    }
    if (s.stars) {
        // Stars: points of two texels upright (the dome stretches texels across towards the horizon).
        for (int i = 0; i < 900; ++i) {
            const int x = static_cast<int>(rng.Next() % W), y = static_cast<int>(rng.Next() % (Hgt * 85 / 100));
            const float b = rng.Range(0.5f, 1.0f);
            for (int dy = 0; dy < 2 && y + dy < Hgt; ++dy) {
                std::uint8_t* p = img.At(x, y + dy);
                p[0] = std::max(p[0], Byte(b)), p[1] = std::max(p[1], Byte(b)), p[2] = std::max(p[2], Byte(b * 0.95f));
            }
        }
    }
    return img;
}

// The dome: radius 500, 300 high, with a skirt below the horizon; its faces look inwards.
Document SkyDome(int index) {
    Document d;
    Object& o = d.Add("Sky");
    const int m = d.AddUnlit("sky", {1, 1, 1, 1}, "Tex/sky" + std::to_string(index) + ".png");
    const int segments = 32, rings = 12;
    auto at = [&](int ring, int seg) {
        // ring 0 the zenith .. rings - 2 the horizon, the last ring the skirt's foot.
        const float t = static_cast<float>(ring) / static_cast<float>(rings - 1);
        const float lat = (90.0f - 100.0f * t) * kPi / 180.0f;
        const float lon = 2 * kPi * static_cast<float>(seg % segments) / static_cast<float>(segments);
        return Vec{500 * std::cos(lat) * std::cos(lon), 300 * std::sin(lat), 500 * std::cos(lat) * std::sin(lon)};
    };
    for (int r = 0; r < rings - 1; ++r) {
        for (int s = 0; s < segments; ++s) {
            const float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
            const float v0 = static_cast<float>(r) / (rings - 1), v1 = static_cast<float>(r + 1) / (rings - 1);
            if (r == 0) {
                o.PolyUvToward({at(0, s), at(1, s + 1), at(1, s)}, m, {(u0 + u1) / 2, 0, u1, v1, u0, v1}, {0, 0, 0});
            } else {
                o.PolyUvToward({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)}, m, {u0, v0, u1, v0, u1, v1, u0, v1},
                               {0, 0, 0});
            }
        }
    }
    o.smooth = true;
    o.facet = 89;
    return d;
}

struct SeaLook {
    Rgb deep, crest, ripple;
};

// Gradient noise on a lattice that wraps every `period` cells, so a picture made of it tiles without
// a seam; unlike sums of sines it has no grain running along the picture's axes.
struct TileNoise {
    std::uint32_t seed;
    explicit TileNoise(std::uint32_t s) : seed(s) {}

    float Gradient(int ix, int iy, int period, float dx, float dy) const {
        std::uint32_t h = static_cast<std::uint32_t>((ix % period + period) % period) * 73856093u;
        h ^= static_cast<std::uint32_t>((iy % period + period) % period) * 19349663u;
        h ^= seed * 83492791u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
        const float angle = static_cast<float>(h >> 16) / 65536.0f * 2 * kPi;
        return std::cos(angle) * dx + std::sin(angle) * dy;
    }
    // u, v in 0..1 over the picture; about -0.7..0.7.
    float At(float u, float v, int period) const {
        const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = x - fx, ty = y - fy;
        const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10), sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
        const float a = Gradient(ix, iy, period, tx, ty), b = Gradient(ix + 1, iy, period, tx - 1, ty);
        const float c = Gradient(ix, iy + 1, period, tx, ty - 1), d = Gradient(ix + 1, iy + 1, period, tx - 1, ty - 1);
        const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
        return top + (bottom - top) * sy;
    }
    // Octaves from `period` up, each twice as fine and `gain` as strong; about -1..1.
    float Fractal(float u, float v, int period, int octaves, float gain) const {
        float sum = 0, amp = 1, total = 0;
        for (int i = 0; i < octaves; ++i, period *= 2, amp *= gain) {
            sum += amp * At(u, v, period);
            total += amp;
        }
        return sum / total * 1.6f;
    }
};

constexpr int kWaterPicture = 256;

// Waves: swells a few to a picture, chop riding on them, lighter crests where both rise. The swells'
// place is pushed about by a slower field, so their rows bend instead of running straight.
Image WavePicture(const SeaLook& s, std::uint32_t seed) {
    Image img(kWaterPicture, kWaterPicture);
    const TileNoise swell(seed), chop(seed + 11), warp(seed + 23);
    for (int y = 0; y < kWaterPicture; ++y) {
        for (int x = 0; x < kWaterPicture; ++x) {
            const float u = static_cast<float>(x) / kWaterPicture, v = static_cast<float>(y) / kWaterPicture;
            const float wu = u + 0.08f * warp.At(u, v, 2), wv = v + 0.08f * warp.At(u + 0.5f, v + 0.5f, 2);
            const float n = swell.Fractal(wu, wv, 3, 3, 0.5f) * 0.65f + chop.Fractal(u, v, 12, 3, 0.55f) * 0.35f;
            const float crest = std::pow(std::clamp(n * 0.75f + 0.5f, 0.0f, 1.0f), 2.2f);
            const Rgb c = Mix(s.deep, s.crest, crest);
            std::uint8_t* p = img.At(x, y);
            p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = 255;
        }
    }
    return img;
}

// Ripples: thin, broken glints along the ridges of a finer field, thick in some patches and gone in
// others, see-through between them.
Image RipplePicture(const SeaLook& s, std::uint32_t seed) {
    Image img(kWaterPicture, kWaterPicture);
    const TileNoise ridges(seed), patches(seed + 5), breaks(seed + 9);
    for (int y = 0; y < kWaterPicture; ++y) {
        for (int x = 0; x < kWaterPicture; ++x) {
            const float u = static_cast<float>(x) / kWaterPicture, v = static_cast<float>(y) / kWaterPicture;
            const float ridge = 1.0f - std::fabs(ridges.Fractal(u, v, 6, 2, 0.45f));
            const float patch = std::clamp(patches.Fractal(u, v, 2, 2, 0.5f) * 0.8f + 0.55f, 0.0f, 1.0f);
            const float broken = std::clamp(breaks.At(u, v, 24) * 2.0f + 0.6f, 0.0f, 1.0f);
            const float alpha = std::pow(ridge, 6.0f) * patch * broken * 0.4f;
            std::uint8_t* p = img.At(x, y);
            p[0] = Byte(s.ripple.r), p[1] = Byte(s.ripple.g), p[2] = Byte(s.ripple.b), p[3] = Byte(alpha);
        }
    }
    return img;
}

void SeaLayer(Object& o, int m, float y, float repeats) {
    const int n = 8;
    const float half = 500, step = 2 * half / n;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const float x0 = -half + i * step, z0 = -half + j * step;
            const float u0 = repeats * i / n, u1 = repeats * (i + 1) / n, v0 = repeats * j / n, v1 = repeats * (j + 1) / n;
            o.PolyUvToward({{x0, y, z0}, {x0 + step, y, z0}, {x0 + step, y, z0 + step}, {x0, y, z0 + step}}, m,
                           {u0, v0, u1, v0, u1, v1, u0, v1}, {x0, y + 100, z0});
        }
    }
}

Document Sea(int index) {
    Document d;
    const std::string n = std::to_string(index);
    const int wave = d.AddMaterial("wave", {1, 1, 1, 1}, 0.25f, "Tex/water" + n + "_wave.png", 0.4f, 30);
    const int ripple = d.AddMaterial("ripple", {1, 1, 1, 0.8f}, 0.2f, "Tex/water" + n + "_ripple.png", 0.6f, 40);
    Object& w = d.Add("Wave");
    SeaLayer(w, wave, 0, 32);
    w.smooth = false;
    Object& r = d.Add("Ripple");
    SeaLayer(r, ripple, 0.5f, 48);
    r.smooth = false;
    return d;
}

}  // namespace

int WriteSkyAndWater(const std::filesystem::path& root) {
    const SkyLook skies[4] = {
        // dawn: pale east glow under a blue-grey sky
        {{0.30f, 0.38f, 0.58f}, {0.92f, 0.74f, 0.62f}, {1.0f, 0.78f, 0.45f}, {0.85f, 0.72f, 0.72f}, 0.25f, 0.35f, false},
        // day
        {{0.22f, 0.45f, 0.80f}, {0.72f, 0.84f, 0.94f}, {1.0f, 1.0f, 0.95f}, {0.97f, 0.97f, 0.98f}, -1, 0.45f, false},
        // dusk: red west under deep blue
        {{0.16f, 0.18f, 0.40f}, {0.95f, 0.50f, 0.28f}, {1.0f, 0.55f, 0.20f}, {0.55f, 0.35f, 0.40f}, 0.75f, 0.40f, false},
        // night: stars, dark clouds
        {{0.01f, 0.02f, 0.06f}, {0.06f, 0.09f, 0.16f}, {0.2f, 0.2f, 0.3f}, {0.10f, 0.11f, 0.15f}, -1, 0.30f, true},
    };
    const SeaLook seas[5] = {
        {},
        {{0.05f, 0.20f, 0.36f}, {0.25f, 0.45f, 0.60f}, {0.85f, 0.92f, 0.98f}},  // 1 day
        {{0.16f, 0.12f, 0.18f}, {0.55f, 0.33f, 0.25f}, {1.0f, 0.75f, 0.50f}},  // 2 dusk
        {{0.01f, 0.03f, 0.07f}, {0.06f, 0.10f, 0.18f}, {0.35f, 0.40f, 0.55f}},  // 3 night
        {{0.14f, 0.20f, 0.32f}, {0.50f, 0.48f, 0.55f}, {1.0f, 0.85f, 0.78f}},  // 4 dawn
    };
    int bad = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        bad += WritePng(root, "Model/Tex/sky" + n + ".png", SkyPicture(skies[i], 101u + i)) != 0;
        bad += mqo::WriteModel(root, "sky" + n, SkyDome(i)) != 0;
    }
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        bad += WritePng(root, "Model/Tex/water" + n + "_wave.png", WavePicture(seas[i], 201u + i)) != 0;
        bad += WritePng(root, "Model/Tex/water" + n + "_ripple.png", RipplePicture(seas[i], 301u + i)) != 0;
        bad += mqo::WriteModel(root, "water" + n, Sea(i)) != 0;
    }
    return bad ? -1 : 0;
}

}  // namespace media::models
