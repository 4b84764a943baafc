// Land: the large island with its hill and beach, the rocky islet and the archipelago. Sea level is
// y = 0; beaches run down below it; the deep sea floor is left out.
#include <algorithm>
#include <cmath>
#include <vector>

#include "models_common.h"

namespace media::models {

namespace {

constexpr float kPi = 3.14159265f;

struct Isle {
    float x, z, radius, peak;
    std::uint32_t seed;
    bool rocky;
};

// A wobble of the coast and of the slopes by angle (wraps round the island).
float Wobble(std::uint32_t seed, float angle, float amount) {
    Rng rng(seed);
    float s = 0;
    for (int k = 2; k <= 7; ++k) s += std::sin(k * angle + rng.Range(0, 2 * kPi)) / k;
    return 1 + amount * s;
}

float IsleHeight(const Isle& i, float x, float z) {
    const float dx = x - i.x, dz = z - i.z;
    const float angle = std::atan2(dz, dx);
    const float d = std::sqrt(dx * dx + dz * dz) / (i.radius * Wobble(i.seed, angle, i.rocky ? 0.35f : 0.25f));
    if (d >= 1) return -40.0f * std::min((d - 1) / 0.12f, 1.0f);
    const float t = 1 - d;
    float h = 30 * t + i.peak * std::pow(t, 2.0f);
    if (i.rocky) {
        // Broken crags.
        h += i.peak * 0.25f * std::fabs(std::sin(angle * 5 + d * 9)) * t;
    } else {
        h *= Wobble(i.seed + 9, angle * 2 + d * 3, 0.15f);
    }
    return h;
}

struct Palette {
    int sand, wetSand, grass, darkGrass, rock;
};

Palette LandPaints(Document& d) {
    Palette p;
    p.sand = d.AddMaterial("sand", {0.86f, 0.80f, 0.62f, 1});
    p.wetSand = d.AddMaterial("wet_sand", {0.55f, 0.52f, 0.42f, 1});
    p.grass = d.AddMaterial("grass", {0.36f, 0.52f, 0.26f, 1});
    p.darkGrass = d.AddMaterial("forest", {0.22f, 0.38f, 0.18f, 1});
    p.rock = d.AddMaterial("rock", {0.50f, 0.48f, 0.45f, 1});
    return p;
}

// The height field of several isles over a square; cells wholly below the shelf are left out.
Document Land(const char* name, const std::vector<Isle>& isles, float half, int n) {
    Document d;
    const Palette p = LandPaints(d);
    Object& o = d.Add(name);
    o.facet = 50;
    auto height = [&](float x, float z) {
        float h = -40;
        for (const Isle& i : isles) h = std::max(h, IsleHeight(i, x, z));
        return h;
    };
    const float step = 2 * half / static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const float x0 = -half + step * i, z0 = -half + step * j;
            const Vec a{x0, height(x0, z0), z0}, b{x0 + step, height(x0 + step, z0), z0};
            const Vec c{x0 + step, height(x0 + step, z0 + step), z0 + step}, e{x0, height(x0, z0 + step), z0 + step};
            const float top = std::max(std::max(a.y, b.y), std::max(c.y, e.y));
            if (top < -30) continue;
            const float mid = (a.y + b.y + c.y + e.y) / 4;
            const float steep = top - std::min(std::min(a.y, b.y), std::min(c.y, e.y));
            int m = p.grass;
            bool rockyHere = false;
            for (const Isle& isle : isles) {
                const float dx = x0 - isle.x, dz = z0 - isle.z;
                if (isle.rocky && dx * dx + dz * dz < isle.radius * isle.radius * 1.5f) rockyHere = true;
            }
            if (mid < 0) m = p.wetSand;
            else if (mid < 10) m = p.sand;
            else if (rockyHere || steep > step * 0.9f || mid > 260) m = p.rock;
            else if (mid > 90) m = p.darkGrass;
            const Vec below{(a.x + c.x) / 2, mid - 1000, (a.z + c.z) / 2};
            o.Poly({a, b, c}, m, below);
            o.Poly({a, c, e}, m, below);
        }
    }
    return d;
}

}  // namespace

int WriteLand(const std::filesystem::path& root) {
    int bad = 0;
    // One large island (~3000 across) with a hill.
    bad += mqo::WriteModel(root, "Land/Isle1", Land("Isle1", {{0, 0, 1400, 420, 7, false}}, 1700, 56)) != 0;
    // A small rocky islet (~800 across).
    bad += mqo::WriteModel(root, "Land/Isle2", Land("Isle2", {{0, 0, 380, 160, 13, true}}, 480, 28)) != 0;
    // An archipelago over ~8000 x 8000 with channels between the islands.
    const std::vector<Isle> group = {
        {-2600, -2400, 900, 260, 21, false}, {1800, -2800, 700, 180, 22, false}, {-200, -300, 1100, 380, 23, false},
        {2900, 600, 650, 220, 24, true},     {-2900, 1900, 750, 200, 25, false}, {900, 2900, 800, 240, 26, false},
        {-900, 3300, 350, 120, 27, true},
    };
    bad += mqo::WriteModel(root, "Land/Isles3", Land("Isles3", group, 4100, 96)) != 0;
    return bad ? -1 : 0;
}

}  // namespace media::models
