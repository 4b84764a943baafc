// The game's 3D models: blocks, turrets, shells, effects, sky and sea, land and the harbor.
#include <cstdio>

#include "media.h"
#include "models_common.h"

namespace media {

namespace models {

// Gives the model writers their shared materials and standard animations, and runs those writers.
// A paint is looked up in a fixed table and added to a document once, after which the same index
// is returned. The writers run in table order, and one that fails does not keep the rest from
// running.
int Mat(Document& doc, Paint paint) {
    struct Swatch {
        const char* name;
        mqo::Colour col;
        float emi, spc, power;
        const char* tex;
    };
    // The paint's enum value is the row number, so rows must keep the order of Paint: Brass is 8
    // and picks the ninth row. A new paint needs its row at the same place.
    static const Swatch swatches[] = {
        {"hull", {0.50f, 0.53f, 0.56f, 1}, 0.05f, 0.10f, 8, nullptr},
        {"hull_light", {0.66f, 0.68f, 0.70f, 1}, 0.05f, 0.10f, 8, nullptr},
        {"armour", {0.36f, 0.38f, 0.41f, 1}, 0.05f, 0.15f, 10, "Tex/steel.png"},
        {"gun_grey", {0.57f, 0.59f, 0.62f, 1}, 0.05f, 0.20f, 12, nullptr},
        {"red", {0.46f, 0.13f, 0.11f, 1}, 0.05f, 0.05f, 5, nullptr},
        {"teak", {1.00f, 1.00f, 1.00f, 1}, 0.05f, 0.05f, 5, "Tex/teak.png"},
        {"deck_steel", {0.62f, 0.62f, 0.62f, 1}, 0.05f, 0.10f, 8, "Tex/steel.png"},
        {"black", {0.08f, 0.08f, 0.09f, 1}, 0.02f, 0.20f, 10, nullptr},
        {"brass", {0.80f, 0.63f, 0.26f, 1}, 0.05f, 0.60f, 20, nullptr},
        {"glass", {0.16f, 0.22f, 0.28f, 1}, 0.05f, 0.70f, 30, nullptr},
        {"white", {0.90f, 0.90f, 0.88f, 1}, 0.05f, 0.10f, 8, nullptr},
        {"wood", {0.55f, 0.38f, 0.22f, 1}, 0.05f, 0.05f, 5, nullptr},
        {"canvas", {0.78f, 0.74f, 0.62f, 1}, 0.05f, 0.0f, 5, nullptr},
        {"rust", {0.90f, 0.90f, 0.90f, 1}, 0.05f, 0.05f, 5, "Tex/rust.png"},
        {"lamp", {1.00f, 0.95f, 0.70f, 1}, 0.90f, 0.50f, 20, nullptr},
        {"signal", {0.70f, 0.12f, 0.10f, 1}, 0.10f, 0.10f, 8, nullptr},
        {"yellow", {0.85f, 0.70f, 0.15f, 1}, 0.05f, 0.10f, 8, nullptr},
        {"skin", {0.88f, 0.70f, 0.55f, 1}, 0.10f, 0.05f, 5, nullptr},
        {"navy", {0.12f, 0.15f, 0.28f, 1}, 0.05f, 0.05f, 5, nullptr},
        {"khaki", {0.55f, 0.50f, 0.35f, 1}, 0.05f, 0.05f, 5, nullptr},
    };
    const Swatch& s = swatches[static_cast<int>(paint)];
    // Materials are matched by name within this document, so repeated calls add no duplicates, and
    // two swatches sharing a name would share one material.
    for (std::size_t i = 0; i < doc.materials.size(); ++i) {
        if (doc.materials[i].name == s.name) return static_cast<int>(i);
    }
    return doc.AddMaterial(s.name, s.col, s.emi, s.tex ? s.tex : "", s.spc, s.power);
}

// Animations are told apart by their order, so the still one must be begun first. Without destroy
// it is the only one, and pivot, fall and drop go unused.
void StillAndDestroy(Anim& anim, const std::string& root, bool destroy, Vec pivot, Vec fall, Vec drop) {
    anim.Begin("still", 1);
    anim.Key(root, 0);
    if (!destroy) return;
    anim.Pivot(root, pivot);
    anim.Begin("destroy", 90);
    anim.Key(root, 0);
    // The fall starts slowly: with the default arguments the root has turned 20 of its 80 degrees
    // and sunk 0.6 of 2 by frame 20, and finishes both by frame 70.
    anim.Key(root, 20, drop * 0.3f, fall * 0.25f);
    anim.Key(root, 70, drop, fall);
    // Holds the fallen pose from frame 70, so the root stays in view until it is hidden at the
    // end.
    anim.Key(root, 90, drop, fall, true);
}

}  // namespace models

int GenerateModels(const std::filesystem::path& mediaRoot) {
    using Writer = int (*)(const std::filesystem::path&);
    static const Writer writers[] = {models::WriteTextures,     models::WriteHullBlocks,  models::WriteFittingBlocks,
                                     models::WriteMachineryBlocks, models::WriteTurretBlocks, models::WriteProjectiles,
                                     models::WriteEffects,      models::WriteSkyAndWater, models::WriteLand,
                                     models::WriteHarbor};
    int failures = 0;
    // Failures are counted per group, however many files a group missed, and any count becomes a
    // single -1 for the caller.
    for (Writer w : writers) {
        if (w(mediaRoot) != 0) ++failures;
    }
    if (failures) std::fprintf(stderr, "zvmedia: %d model groups could not be written\n", failures);
    return failures ? -1 : 0;
}

}  // namespace media
