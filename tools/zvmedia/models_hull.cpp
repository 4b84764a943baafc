// Hull, deck and armour blocks, the aircraft's airframe pieces and the plain special blocks.
#include <cmath>
#include <vector>

#include "models_common.h"

namespace media::models {

namespace {

using mqo::P2;

// Half the block's edge: 5, going by the ranges in the two comments below. Neighbouring blocks
// meet because their outer faces lie at -H and H.
constexpr float H = kHalf;

// Profile (z, y) extruded across the ship (x from -5 to 5).
Xf SideProfile() { return mqo::RotY(-90); }
// Plan (x, z) extruded up (y from -5 to 5).
Xf Plan() { return mqo::RotX(90); }

// Puts every hull block under Block/ and hands back WriteModel's result, where nonzero means
// failure. The calls here leave anim null, so these blocks are written with no animation.
int Save(const std::filesystem::path& root, const std::string& name, const Document& doc, const Anim* anim = nullptr) {
    return mqo::WriteModel(root, "Block/" + name, doc, anim);
}

Document Cube(Paint p) {
    Document d;
    Object& o = d.Add("Body");
    mqo::Box(o, Mat(d, p), {-H, -H, -H}, {H, H, H});
    return d;
}

Document Deck(Paint top) {
    Document d;
    Object& o = d.Add("Body");
    // The deck block is only half height: hull up to -0.6, then 0.6 of planking or plate whose
    // walking surface is at y = 0.
    mqo::Box(o, Mat(d, Paint::Hull), {-H, -H, -H}, {H, -0.6f, H});
    mqo::Box(o, Mat(d, top), {-H, -0.6f, -H}, {H, 0, H});
    return d;
}

Document BowSlope() {
    Document d;
    Object& o = d.Add("Body");
    // The points are (z, y): an upright face aft, a full-length top and a slope from the bottom
    // aft edge up to the top forward edge, so the bow overhangs towards +z.
    mqo::Extrude(o, Mat(d, Paint::Hull), {{-H, -H}, {-H, H}, {H, H}}, -H, H, SideProfile());
    return d;
}

Document BowTip() {
    Document d;
    Object& o = d.Add("Body");
    // In (x, z) the wide edge is at -H, where it meets the hull behind, and the point is at x = 0,
    // z = H.
    mqo::Extrude(o, Mat(d, Paint::Hull), {{-H, -H}, {H, -H}, {0, H}}, -H, H, Plan());
    // A brass stem fitting at the point.
    mqo::Box(o, Mat(d, Paint::Brass), {-0.4f, H - 1.2f, H - 1.0f}, {0.4f, H, H + 0.2f});
    return d;
}

Document SternRound() {
    Document d;
    Object& o = d.Add("Body");
    // The outline starts with the two forward corners; the arc then adds the rest, and the closing
    // edge runs from its last point back to the first corner.
    std::vector<P2> outline = {{-H, H}, {H, H}};
    // Both ends count, so 8 steps give 9 points. They run from (5, 0) through (0, -5) to (-5, 0),
    // which leaves straight sides from z = 5 to 0 before the curve starts.
    for (int i = 0; i <= 8; ++i) {
        const float a = -3.14159265f * static_cast<float>(i) / 8.0f;  // 0 .. -180 degrees
        outline.push_back({H * std::cos(a), H * std::sin(a)});
    }
    mqo::Extrude(o, Mat(d, Paint::Hull), outline, -H, H, Plan());
    return d;
}

Document HeavyArmour() {
    Document d;
    Object& o = d.Add("Body");
    const int a = Mat(d, Paint::Armour), belt = Mat(d, Paint::Rust);
    mqo::Box(o, a, {-H, -H, -H}, {H, H, H});
    // The belt stands 0.3 outside the block on all four sides, so it shows over the armour and
    // reaches slightly into a neighbouring block's space.
    mqo::Box(o, belt, {-H - 0.3f, -2.5f, -H - 0.3f}, {H + 0.3f, 2.5f, H + 0.3f});
    return d;
}

Document SlopeArmour() {
    Document d;
    Object& o = d.Add("Body");
    // No transform is given, so unlike the bow this profile is in (x, y) and runs along z. The
    // slope faces up and towards +x.
    mqo::Extrude(o, Mat(d, Paint::Armour), {{-H, -H}, {H, -H}, {-H, H}}, -H, H);
    return d;
}

Document HullPorthole() {
    Document d;
    Object& o = d.Add("Body");
    const int hull = Mat(d, Paint::Hull), brass = Mat(d, Paint::Brass), glass = Mat(d, Paint::Glass);
    mqo::Box(o, hull, {-H, -H, -H}, {H, H, H});
    for (int side : {-1, 1}) {
        for (float z : {-3.0f, 0.0f, 3.0f}) {
            // The discs are centred on the hull's side face, so half of each is buried. Glass
            // reaches 0.3 out against 0.25 for the brass, which puts the pane in front of the
            // ring. Being the same both ways, they need no mirroring for the other side.
            const Xf at = mqo::Move(side * H, 1.0f, z) * mqo::AlongX();
            mqo::Cylinder(o, brass, 1.0f, 1.0f, -0.25f, 0.25f, 10, at);
            mqo::Cylinder(o, glass, 0.7f, 0.7f, -0.3f, 0.3f, 10, at);
        }
    }
    return d;
}

Document Superstructure() {
    Document d;
    Object& o = d.Add("Body");
    const int light = Mat(d, Paint::HullLight), glass = Mat(d, Paint::Glass);
    mqo::Box(o, light, {-H, -H, -H}, {H, H, H});
    for (int i = -1; i <= 1; ++i) {
        // Three windows 2 wide are centred at -3, 0 and 3. The same c serves as x on the end walls
        // and as z on the side walls.
        const float c = i * 3.0f;
        mqo::Box(o, glass, {c - 1.0f, 1.0f, -H - 0.15f}, {c + 1.0f, 2.8f, -H + 0.1f});
        mqo::Box(o, glass, {c - 1.0f, 1.0f, H - 0.1f}, {c + 1.0f, 2.8f, H + 0.15f});
        mqo::Box(o, glass, {-H - 0.15f, 1.0f, c - 1.0f}, {-H + 0.1f, 2.8f, c + 1.0f});
        mqo::Box(o, glass, {H - 0.1f, 1.0f, c - 1.0f}, {H + 0.15f, 2.8f, c + 1.0f});
    }
    return d;
}

Document SubHull() {
    Document d;
    Object& o = d.Add("Body");
    mqo::Cylinder(o, Mat(d, Paint::Armour), H, H, -H, H, 16, mqo::AlongZ());
    // The deck strip's underside is at 4.4, below the round hull's surface at the strip's edge
    // (about 4.5 at x = 2), so no gap opens along its sides.
    mqo::Box(o, Mat(d, Paint::Teak), {-2.0f, H - 0.6f, -H}, {2.0f, H + 0.3f, H});
    o.facet = 30;
    return d;
}

Document Walkway() {
    Document d;
    Object& o = d.Add("Body");
    const int steel = Mat(d, Paint::DeckSteel);
    for (int i = 0; i < 6; ++i) {
        // Six bars need five gaps: the centres go from -4.7 to 4.7 in steps of 1.88, and the outer
        // bars end flush with the block. The second layer lies across the first at 0.8 above the
        // floor.
        const float c = -H + 0.3f + i * (2 * H - 0.6f) / 5.0f;
        mqo::Box(o, steel, {c - 0.3f, -H, -H}, {c + 0.3f, -H + 0.8f, H});
        mqo::Box(o, steel, {-H, -H + 0.8f, c - 0.3f}, {H, -H + 1.2f, c + 0.3f});
    }
    return d;
}

Document DeflectorPlate() {
    Document d;
    Object& o = d.Add("Body");
    const int a = Mat(d, Paint::Armour), brass = Mat(d, Paint::Brass);
    mqo::Box(o, a, {-H, -H, -H}, {H, H, H});
    // A brass pyramid on every side: the deflecting faces.
    const Xf sides[] = {mqo::Move(0, 0, H) * mqo::AlongZ(), mqo::Move(0, 0, -H) * mqo::RotX(-90),
                        mqo::Move(H, 0, 0) * mqo::AlongX(), mqo::Move(-H, 0, 0) * mqo::RotZ(90),
                        mqo::Move(0, H, 0)};
    // Each entry in sides turns +y to face outwards and moves it to a face. The 45-degree turn
    // comes first, about the pyramid's own axis, and squares it to the block: a corner radius of 4
    // gives half sides of about 2.83.
    for (const Xf& s : sides) mqo::Cylinder(o, brass, 4.0f, 0.0f, 0.0f, 2.0f, 4, s * mqo::RotY(45), false);
    return d;
}

Document Fuselage() {
    Document d;
    Object& o = d.Add("Body");
    // Same radius and number of sides as the tube in Cockpit, so the two join end to end without a
    // step. Change them together.
    mqo::Cylinder(o, Mat(d, Paint::HullLight), 4.5f, 4.5f, -H, H, 12, mqo::AlongZ());
    mqo::Box(o, Mat(d, Paint::Black), {-0.3f, 4.2f, -H}, {0.3f, 4.7f, H});
    o.facet = 35;
    return d;
}

Document Wing() {
    Document d;
    Object& o = d.Add("Body");
    mqo::Extrude(o, Mat(d, Paint::HullLight), {{-3.5f, -0.2f}, {-3.0f, -0.6f}, {3.0f, -0.5f}, {4.0f, 0.1f}, {3.0f, 0.6f},
                                               {-3.0f, 0.4f}}, -H, H, SideProfile());
    // The wing's top rises from about 0.44 to 0.57 under this disc, so its upper face at 0.65
    // stays clear of the skin all over.
    mqo::Cylinder(o, Mat(d, Paint::Signal), 2.0f, 2.0f, 0.45f, 0.65f, 16, mqo::Move(0, 0, 0.2f));
    return d;
}

Document TailFin() {
    Document d;
    Object& o = d.Add("Body");
    const int m = Mat(d, Paint::HullLight);
    // The fin is 0.8 thick. Its aft edge is upright at z = -4, while the forward edge slopes back
    // from 3 at the foot to -1 at the top.
    mqo::Extrude(o, m, {{-4.0f, -4.0f}, {3.0f, -4.0f}, {-1.0f, 4.5f}, {-4.0f, 4.5f}}, -0.4f, 0.4f, SideProfile());
    mqo::Box(o, m, {-H, -3.2f, -4.0f}, {H, -2.6f, 0.0f});
    return d;
}

}  // namespace

int WriteHullBlocks(const std::filesystem::path& root) {
    struct Item {
        const char* name;
        Document doc;
    };
    const Item items[] = {
        {"Hull", Cube(Paint::Hull)},          {"HullRed", Cube(Paint::Red)},
        {"BowSlope", BowSlope()},             {"BowTip", BowTip()},
        {"SternRound", SternRound()},         {"TeakDeck", Deck(Paint::Teak)},
        {"SteelDeck", Deck(Paint::DeckSteel)}, {"ArmourPlate", Cube(Paint::Armour)},
        {"HeavyArmour", HeavyArmour()},       {"SlopeArmour", SlopeArmour()},
        {"HullPorthole", HullPorthole()},     {"Superstructure", Superstructure()},
        {"SubHull", SubHull()},               {"Walkway", Walkway()},
        {"DeflectorPlate", DeflectorPlate()}, {"Fuselage", Fuselage()},
        {"Wing", Wing()},                     {"TailFin", TailFin()},
    };
    int bad = 0;
    // Every item is tried even after a failure, and the count of failures only decides between 0
    // and -1.
    for (const Item& i : items) bad += Save(root, i.name, i.doc) != 0;
    return bad ? -1 : 0;
}

}  // namespace media::models
