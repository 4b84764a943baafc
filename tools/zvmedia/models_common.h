// What the model generators share: the navy's paints, a seeded random source, the block frame
// (one block is 10 units, centred) and the per-theme writers that GenerateModels runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "models_mqo.h"
#include "models_shapes.h"

namespace media::models {

using mqo::Anim;
using mqo::Document;
using mqo::Object;
using mqo::Vec;
using mqo::Xf;

enum class Paint {
    Hull,       // mid grey hull sides
    HullLight,  // light grey superstructure
    Armour,     // dark grey armour
    GunGrey,    // turret grey
    Red,        // below the waterline
    Teak,       // deck planks (textured)
    DeckSteel,  // steel deck plates (textured)
    Black,      // funnel caps, tyres
    Brass,
    Glass,
    White,
    Wood,       // boats, crates
    Canvas,
    Rust,       // weathered steel (textured)
    Lamp,       // lit glass
    Signal,     // red signal paint
    Yellow,     // warning paint
    Skin,
    Navy,       // dark blue uniforms
    Khaki,
};

// The material for `paint` in `doc` (added on first use). `texFolder` is where the block textures
// sit relative to the document ("Tex/").
int Mat(Document& doc, Paint paint);

// A small deterministic random source (xorshift).
struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed ? seed : 1u) {}
    std::uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float Unit() { return static_cast<float>(Next() % 100000u) / 100000.0f; }  // 0 .. 1
    float Range(float a, float b) { return a + (b - a) * Unit(); }
};

constexpr float kHalf = 5.0f;  // half a block in model units

// Theme writers (each returns 0, or -1 after a failure was said on stderr).
int WriteTextures(const std::filesystem::path& root);
int WriteHullBlocks(const std::filesystem::path& root);
int WriteFittingBlocks(const std::filesystem::path& root);
int WriteMachineryBlocks(const std::filesystem::path& root);
int WriteTurretBlocks(const std::filesystem::path& root);
int WriteProjectiles(const std::filesystem::path& root);
int WriteEffects(const std::filesystem::path& root);
int WriteSkyAndWater(const std::filesystem::path& root);
int WriteLand(const std::filesystem::path& root);
int WriteHarbor(const std::filesystem::path& root);

// A block model's standard animations for a block without a running one: a still first animation
// and, when `destroy` is set, a second one in which the root object `root` falls over about
// `pivot` and is hidden at the end.
void StillAndDestroy(Anim& anim, const std::string& root, bool destroy, Vec pivot = {0, -kHalf, 0},
                     Vec fall = {0, 0, 80}, Vec drop = {0, -2, 0});

}  // namespace media::models
