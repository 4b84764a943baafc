// Deck fittings, command blocks, magazines, fuel tanks and the special blocks with parts on them.
#include <cmath>
#include <vector>

#include "models_common.h"

namespace media::models {

namespace {

using mqo::P2;

// Half the edge of the cube a block fills, so a plain block spans -H to H on each axis. The worked
// numbers below take H as 5, the range given for x and y in models_hull.cpp. Some parts pass these
// limits on purpose, such as masts and bridge wings.
constexpr float H = kHalf;

// The factors go on the diagonal of the 3 x 3 part and the offset stays zero, so scaling is about
// the origin. Put it rightmost in a product, as Funnel and Cockpit do, so that the part is
// squashed in its own axes before it is turned and moved.
Xf Scale(float x, float y, float z) { return Xf{{x, 0, 0, 0, y, 0, 0, 0, z}, {}}; }

// One finished block as handed to WriteFittingBlocks. The document and animation are held by
// value, but the name is a bare pointer, so it must outlive the model; the builders here pass
// string literals.
struct Model {
    const char* name;
    Document doc;
    Anim anim;
};

// Four rails round a square platform of half size h at height y.
void Rails(Object& o, int m, float h, float y, float height) {
    // Here s picks the side: the first box is the rail along x at z = s * h, the second the rail
    // along z at x = s * h. For Lookout (h 3.5, y 0.5, height 2.2) the rails are centred at 2.7
    // and span 2.55 to 2.85.
    for (int s : {-1, 1}) {
        mqo::Box(o, m, {-h, y + height - 0.15f, s * h - 0.15f}, {h, y + height + 0.15f, s * h + 0.15f});
        mqo::Box(o, m, {s * h - 0.15f, y + height - 0.15f, -h}, {s * h + 0.15f, y + height + 0.15f, h});
        // Each pair of s and t gives one corner, so the four posts are built once each. They stop
        // at y + height, the centre line of the rails, and so end inside them.
        for (int t : {-1, 1}) mqo::Box(o, m, {s * h - 0.15f, y, t * h - 0.15f}, {s * h + 0.15f, y + height, t * h + 0.15f});
    }
}

Model Funnel() {
    Model r{"Funnel", {}, {}};
    // A reference into r, so what is built through d is already in the model that gets returned.
    // The other builders follow the same pattern.
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int white = Mat(d, Paint::White), black = Mat(d, Paint::Black), hull = Mat(d, Paint::Hull);
    mqo::Box(o, hull, {-H, -H, -H}, {H, -4.0f, H});
    // A black funnel, raked aft, with a white band and a cap rim.
    const Xf rake = mqo::Move(0, -4.0f, 0) * mqo::RotX(-10) * Scale(0.75f, 1, 1);
    // The scale in rake narrows x only: radius 4.0 becomes 3.0 across the ship and stays 4.0 fore
    // and aft, giving an oval section. The foot starts at 0 in its own axes, and the move in rake
    // sets it on the plinth top at -4.
    mqo::Cylinder(o, black, 4.0f, 3.8f, 0, 9.0f, 16, rake, false, true);
    // The band must stay wider than the tapering funnel under it. At 5.5 the funnel's radius is
    // about 3.88 against 4.05 here, and at 6.3 about 3.86 against 4.0. It shares rake, so it leans
    // and narrows with the funnel.
    mqo::Cylinder(o, white, 4.05f, 4.0f, 5.5f, 6.3f, 16, rake, false, false);
    mqo::Cylinder(o, hull, 4.1f, 4.1f, 8.6f, 9.2f, 16, rake);
    o.facet = 30;
    // The name has to match the one given to d.Add, since that is how the animation finds its
    // object. The first vector puts the pivot at the block's base, so the turn tips the part over
    // its foot and not round its middle.
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {0, 0, 75}, {0, -1, 0});
    return r;
}

Model Mast() {
    Model r{"Mast", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int grey = Mat(d, Paint::HullLight), brass = Mat(d, Paint::Brass), black = Mat(d, Paint::Black);
    mqo::Box(o, grey, {-1.5f, -H, -1.5f}, {1.5f, -4.0f, 1.5f});
    mqo::Cylinder(o, grey, 0.6f, 0.3f, -4.0f, 9.0f, 8);
    mqo::Box(o, grey, {-4.5f, 4.0f, -0.2f}, {4.5f, 4.4f, 0.2f});
    // A second radius of zero brings the cylinder to a point. It begins at 9.0 where the pole
    // ends, and is wider there (0.45 against 0.3), so it covers the pole's end.
    mqo::Cylinder(o, brass, 0.45f, 0.0f, 9.0f, 9.8f, 8);
    for (int s : {-1, 1}) mqo::Box(o, black, {s * 4.3f - 0.1f, 1.0f, -0.1f}, {s * 4.3f + 0.1f, 4.0f, 0.1f});
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {-85, 0, 0}, {0, -1, 0});
    return r;
}

Model Railing() {
    Model r{"Railing", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int m = Mat(d, Paint::HullLight);
    for (int i = 0; i < 5; ++i) {
        // Five posts need four gaps, hence the division by 4. With H at 5 the centres are -4.8,
        // -2.4, 0, 2.4 and 4.8; the 0.2 inset keeps the outer posts, 0.15 to each side, within the
        // block.
        const float x = -H + 0.2f + i * (2 * H - 0.4f) / 4.0f;
        mqo::Box(o, m, {x - 0.15f, -H, H - 0.5f}, {x + 0.15f, -1.0f, H - 0.2f});
    }
    // Both rails run the full width from -H to H, so railings set side by side meet without a gap.
    // Everything sits near +z, which makes that the railed edge of the block.
    mqo::Box(o, m, {-H, -1.3f, H - 0.5f}, {H, -1.0f, H - 0.2f});
    mqo::Box(o, m, {-H, -3.2f, H - 0.45f}, {H, -3.0f, H - 0.25f});
    return r;
}

Model Searchlight() {
    Model r{"Searchlight", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int grey = Mat(d, Paint::GunGrey), brass = Mat(d, Paint::Brass), lamp = Mat(d, Paint::Lamp);
    mqo::Cylinder(o, grey, 2.5f, 2.0f, -H, -3.5f, 12);
    mqo::Cylinder(o, grey, 0.6f, 0.6f, -3.5f, -1.0f, 8);
    // The arms' inner faces are at 2.6 - 0.3 = 2.3, which leaves 0.1 of clearance on each side of
    // the drum of radius 2.2. Widening the drum means moving the arms and the crossbar below,
    // whose ends at 2.9 match the arms' outer faces.
    for (int s : {-1, 1}) mqo::Box(o, grey, {s * 2.6f - 0.3f, -1.5f, -0.4f}, {s * 2.6f + 0.3f, 1.5f, 0.4f});
    mqo::Box(o, grey, {-2.9f, -1.5f, -0.4f}, {2.9f, -1.0f, 0.4f});
    const Xf drum = mqo::Move(0, 0.8f, 0) * mqo::AlongZ();
    mqo::Cylinder(o, brass, 2.2f, 2.2f, -2.5f, 2.0f, 16, drum);
    // The lamp starts at 2.0 where the drum ends and is 0.3 smaller in radius, so a brass rim
    // shows round it. Using the same drum transform keeps the two on one axis.
    mqo::Cylinder(o, lamp, 1.9f, 1.9f, 2.0f, 2.3f, 16, drum);
    o.facet = 30;
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {0, 0, -70});
    return r;
}

Model Lifeboat() {
    Model r{"Lifeboat", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int white = Mat(d, Paint::White), wood = Mat(d, Paint::Wood), grey = Mat(d, Paint::HullLight);
    for (int s : {-1, 1}) {
        mqo::Box(o, grey, {3.5f, -H, s * 3.5f - 0.3f}, {4.1f, 3.0f, s * 3.5f + 0.3f});
        // The arm reaches in from the post to x = 0.5, the same x to which the boat is moved
        // below, so the boat hangs under the arm ends. Change both together.
        mqo::Box(o, grey, {0.5f, 2.4f, s * 3.5f - 0.3f}, {4.1f, 3.0f, s * 3.5f + 0.3f});
    }
    // The boat: a tapered hull across x, along z.
    const std::vector<P2> section = {{-2.0f, 2.0f}, {-1.2f, -0.6f}, {1.2f, -0.6f}, {2.0f, 2.0f}};
    // The move takes the section to x -1.5 to 2.5 and y -0.8 to 1.8. The wooden top and the bow
    // use the same x offset and must follow if the boat is shifted.
    mqo::Extrude(o, white, section, -4.0f, 4.0f, mqo::Move(0.5f, -0.2f, 0));
    // This slab uses the hull's own transform and straddles its rim: 1.9 to 2.1 in section
    // coordinates, where the hull's edge is at 2.0.
    mqo::Extrude(o, wood, {{-2.0f, 1.9f}, {2.0f, 1.9f}, {2.0f, 2.1f}, {-2.0f, 2.1f}}, -4.0f, 4.0f,
                 mqo::Move(0.5f, -0.2f, 0));
    // A three-sided cone forms the pointed bow. RotX(90) turns its axis from y to z, and the move
    // then puts it from z = 3.4 to 6.5, so its wide end starts 0.6 inside the hull, which ends at
    // 4.0.
    mqo::Cylinder(o, white, 2.0f, 0.0f, -0.6f, 2.5f, 3, mqo::Move(0.5f, 1.8f, 4.0f) * mqo::RotX(90), false, false);
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {0, 0, -60}, {0, -3, 0});
    return r;
}

Model Bridge() {
    Model r{"Bridge", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int light = Mat(d, Paint::HullLight), glass = Mat(d, Paint::Glass), black = Mat(d, Paint::Black),
              brass = Mat(d, Paint::Brass);
    mqo::Box(o, light, {-H, -H, -H}, {H, 0.0f, H});
    mqo::Box(o, light, {-4.0f, 0.0f, -3.5f}, {4.0f, 3.2f, 4.0f});
    // The pane spans 3.9 to 4.15 and so straddles the wall face at 4.0. Starting inside the wall
    // leaves no gap, and ending outside it keeps glass and wall from sharing a plane. The side
    // windows do the same with 0.15 each way.
    mqo::Box(o, glass, {-3.6f, 1.2f, 3.9f}, {3.6f, 2.6f, 4.15f});
    for (int s : {-1, 1}) mqo::Box(o, glass, {s * 4.0f - 0.15f, 1.2f, -1.0f}, {s * 4.0f + 0.15f, 2.6f, 3.0f});
    mqo::Box(o, black, {-4.6f, 3.2f, -4.0f}, {4.6f, 3.6f, 4.8f});
    // Wings of the bridge and a rangefinder on the roof.
    mqo::Box(o, light, {-H - 1.5f, -0.4f, 1.0f}, {H + 1.5f, 0.0f, 4.0f});
    mqo::Cylinder(o, light, 1.0f, 1.0f, 3.6f, 4.8f, 10);
    // AlongX lays the cylinder across the ship first, then the move lifts it to 4.3, inside the
    // drum that stands from 3.6 to 4.8. In the other order the offset would be turned as well.
    mqo::Cylinder(o, brass, 0.45f, 0.45f, -3.5f, 3.5f, 8, mqo::Move(0, 4.3f, 0) * mqo::AlongX());
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {8, 0, 6}, {0, -7, 0});
    return r;
}

Model Cockpit() {
    Model r{"Cockpit", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    mqo::Cylinder(o, Mat(d, Paint::HullLight), 4.5f, 4.5f, -H, H, 12, mqo::AlongZ());
    // The scale turns radius 3 into 2.7 across, 2.4 up and 4.8 along, so the top is at 3.6 + 2.4 =
    // 6.0. The centre height of 3.6 fits the round body: at x = 2.7 a circle of radius 4.5 is also
    // 3.6 high, so the canopy's widest edge meets the skin.
    mqo::Sphere(o, Mat(d, Paint::Glass), 3.0f, 12, 4, mqo::Move(0, 3.6f, 0) * Scale(0.9f, 0.8f, 1.6f), 0, 90);
    mqo::Box(o, Mat(d, Paint::Black), {-0.2f, 3.6f, -2.5f}, {0.2f, 6.0f, 2.5f});
    o.facet = 35;
    return r;
}

Model ConningTower() {
    Model r{"ConningTower", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int a = Mat(d, Paint::Armour), teak = Mat(d, Paint::Teak), black = Mat(d, Paint::Black),
              glass = Mat(d, Paint::Glass);
    std::vector<P2> plan;
    // Sixteen points, 22.5 degrees apart, go round an ellipse with half axes 2.6 and 4.6. The loop
    // stops before i = 16 because that point would repeat the first.
    for (int i = 0; i < 16; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / 16.0f;
        plan.push_back({2.6f * std::cos(t), 4.6f * std::sin(t) + (std::sin(t) > 0 ? 0.0f : 0.0f)});
    }
    mqo::Extrude(o, a, plan, -4.0f, H, mqo::RotX(90));
    mqo::Box(o, teak, {-H, -H, -H}, {H, -4.0f, H});
    mqo::Box(o, glass, {-1.5f, 3.0f, 3.9f}, {1.5f, 3.8f, 4.5f});
    mqo::Cylinder(o, black, 0.3f, 0.3f, H, 9.0f, 6, mqo::Move(0, 0, 1.0f));
    mqo::Cylinder(o, black, 0.25f, 0.25f, H, 8.0f, 6, mqo::Move(0, 0, -0.8f));
    return r;
}

Model TowerBridge() {
    Model r{"TowerBridge", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int light = Mat(d, Paint::HullLight), glass = Mat(d, Paint::Glass), black = Mat(d, Paint::Black),
              brass = Mat(d, Paint::Brass);
    mqo::Box(o, light, {-H, -H, -H}, {H, -1.0f, H});
    mqo::Box(o, light, {-H - 1.0f, -1.3f, -H}, {H + 1.0f, -1.0f, H + 0.5f});
    // From here up each tier starts at the height where the one below stops: 2.5, 2.8, 5.5, 5.8,
    // then 7.0. Changing one height means shifting all the tiers above it, with their windows.
    mqo::Box(o, light, {-3.8f, -1.0f, -3.8f}, {3.8f, 2.5f, 3.8f});
    mqo::Box(o, glass, {-3.4f, 0.8f, 3.75f}, {3.4f, 2.0f, 3.95f});
    mqo::Box(o, light, {-4.6f, 2.5f, -4.0f}, {4.6f, 2.8f, 4.6f});
    mqo::Box(o, light, {-2.8f, 2.8f, -2.8f}, {2.8f, 5.5f, 2.8f});
    mqo::Box(o, glass, {-2.4f, 4.0f, 2.75f}, {2.4f, 5.0f, 2.95f});
    mqo::Box(o, black, {-3.2f, 5.5f, -3.0f}, {3.2f, 5.8f, 3.4f});
    mqo::Cylinder(o, light, 1.4f, 1.4f, 5.8f, 7.0f, 12);
    mqo::Cylinder(o, brass, 0.5f, 0.5f, -4.5f, 4.5f, 8, mqo::Move(0, 6.6f, 0) * mqo::AlongX());
    mqo::Cylinder(o, light, 0.35f, 0.2f, 7.0f, 11.0f, 6);
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {6, 0, -8}, {0, -9, 0});
    return r;
}

// Magazines: a closed compartment with warning bands; `bands` and `armour` vary the kinds.
Model Magazine(const char* name, Paint skin, int bands, bool shells, float size) {
    Model r{name, {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int m = Mat(d, skin), yellow = Mat(d, Paint::Yellow), black = Mat(d, Paint::Black),
              brass = Mat(d, Paint::Brass);
    // The argument size is half the edge, and the box stands on the block's floor whatever its
    // value. With size = H it fills the block up to H; with 2.5 its top is at 0.
    mqo::Box(o, m, {-size, -H, -size}, {size, -H + 2 * size, size});
    for (int b = 0; b < bands; ++b) {
        // Bands split the height evenly: one band of a full block lies at 0, two at about -1.67
        // and 1.67. The product is float before the division, so nothing is truncated; putting (b
        // + 1) / (bands + 1) in its own brackets would make it an integer division giving 0.
        const float y = -H + 2 * size * (b + 1) / (bands + 1);
        mqo::Box(o, yellow, {-size - 0.1f, y - 0.5f, -size - 0.1f}, {size + 0.1f, y + 0.5f, size + 0.1f});
    }
    const float top = -H + 2 * size;
    mqo::Box(o, black, {-size * 0.4f, top, -size * 0.4f}, {size * 0.4f, top + 0.3f, size * 0.4f});
    if (shells) {
        // A step of 2 gives just -1 and 1, one shell for each corner. The 3.2 offset does not
        // scale with size, so shells suit a box of half width H; on one of 2.5 they would stand
        // beyond the lid.
        for (int i = -1; i <= 1; i += 2) {
            for (int j = -1; j <= 1; j += 2) {
                mqo::Cylinder(o, brass, 0.6f, 0.6f, top, top + 1.2f, 8, mqo::Move(i * 3.2f, 0, j * 3.2f));
                // The tip starts at the height and radius where the case ends, so the two read as
                // one round.
                mqo::Cylinder(o, brass, 0.6f, 0.0f, top + 1.2f, top + 2.0f, 8, mqo::Move(i * 3.2f, 0, j * 3.2f), false);
            }
        }
    }
    return r;
}

Model FuelTank() {
    Model r{"FuelTank", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int rust = Mat(d, Paint::Rust), black = Mat(d, Paint::Black), hull = Mat(d, Paint::Hull);
    mqo::Box(o, hull, {-H, -H, -H}, {H, -3.5f, H});
    // Shared by the tank and its hoops so they stay on one axis. The tank's underside lies at 0.5
    // - 4.3 = -3.8, sunk 0.3 into the cradle whose top is at -3.5.
    const Xf along = mqo::Move(0, 0.5f, 0) * mqo::AlongZ();
    mqo::Cylinder(o, rust, 4.3f, 4.3f, -4.6f, 4.6f, 16, along);
    for (float z : {-3.0f, 3.0f}) mqo::Cylinder(o, black, 4.45f, 4.45f, z - 0.3f, z + 0.3f, 16, along);
    // The filler neck stays upright, so it does not use the tank's transform. It begins at 4.5,
    // below the tank's top at 4.8, to leave no gap over the curve.
    mqo::Cylinder(o, black, 0.6f, 0.6f, 4.5f, 5.3f, 8);
    o.facet = 30;
    return r;
}

Model BigFuelTank() {
    Model r{"BigFuelTank", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int rust = Mat(d, Paint::Rust), black = Mat(d, Paint::Black);
    mqo::Cylinder(o, rust, 4.9f, 4.9f, -H, 4.0f, 20);
    mqo::Cylinder(o, black, 4.9f, 1.5f, 4.0f, H, 20);
    // The hoops stand 0.1 proud of the tank, and their radius of 5.0 is just H. Any wider and they
    // would reach into the neighbouring blocks.
    for (float y : {-2.0f, 1.5f}) mqo::Cylinder(o, black, 5.0f, 5.0f, y - 0.25f, y + 0.25f, 20);
    o.facet = 30;
    return r;
}

Model AeroFuel() {
    Model r{"AeroFuel", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const Xf along = mqo::AlongZ();
    // Both ends are left open because the two tapered ends below begin there with the same radius
    // of 2.2.
    mqo::Cylinder(o, Mat(d, Paint::HullLight), 2.2f, 2.2f, -3.5f, 3.5f, 12, along, false, false);
    mqo::Cylinder(o, Mat(d, Paint::Signal), 2.2f, 0.3f, 3.5f, 5.0f, 12, along, false, true);
    mqo::Cylinder(o, Mat(d, Paint::HullLight), 2.2f, 0.3f, -3.5f, -5.0f, 12, along, false, true);
    o.facet = 35;
    return r;
}

Model Lookout() {
    Model r{"Lookout", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int light = Mat(d, Paint::HullLight), teak = Mat(d, Paint::Teak), brass = Mat(d, Paint::Brass);
    mqo::Cylinder(o, light, 0.8f, 0.8f, -H, 0.0f, 8);
    mqo::Box(o, teak, {-3.6f, 0.0f, -3.6f}, {3.6f, 0.5f, 3.6f});
    Rails(o, light, 3.5f, 0.5f, 2.2f);
    mqo::Cylinder(o, light, 0.25f, 0.25f, 0.5f, 2.5f, 6, mqo::Move(0, 0, 2.0f));
    // The tubes are centred 0.9 apart with a radius of 0.35, so a gap of 0.2 stays between them.
    // Their undersides at 2.45 dip just into the stand, which ends at 2.5.
    for (int s : {-1, 1}) mqo::Cylinder(o, brass, 0.35f, 0.35f, -0.2f, 1.6f, 8, mqo::Move(s * 0.45f, 2.8f, 1.6f) * mqo::AlongZ());
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {0, 0, 70});
    return r;
}

Model FlagCommand() {
    Model r{"FlagCommand", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int light = Mat(d, Paint::HullLight), glass = Mat(d, Paint::Glass), signal = Mat(d, Paint::Signal),
              white = Mat(d, Paint::White), brass = Mat(d, Paint::Brass);
    mqo::Box(o, light, {-H, -H, -H}, {H, 1.0f, H});
    mqo::Box(o, glass, {-4.0f, -1.5f, H - 0.1f}, {4.0f, 0.0f, H + 0.1f});
    mqo::Box(o, brass, {-H - 0.1f, 1.0f, -H - 0.1f}, {H + 0.1f, 1.4f, H + 0.1f});
    mqo::Cylinder(o, light, 0.3f, 0.2f, 1.4f, 10.0f, 6);
    // The flag: white with a red band, flying aft.
    mqo::Card(o, white, 2.0f, 7.4f, 9.6f, mqo::Move(0, 0, -2.1f) * mqo::RotY(90));
    // The red band is made twice, 0.02 to each side of the white card, so it shows from both sides
    // and never lies in the same plane as the white.
    mqo::Card(o, signal, 2.0f, 8.2f, 8.8f, mqo::Move(0.02f, 0, -2.1f) * mqo::RotY(90));
    mqo::Card(o, signal, 2.0f, 8.2f, 8.8f, mqo::Move(-0.02f, 0, -2.1f) * mqo::RotY(90));
    StillAndDestroy(r.anim, "Body", true, {0, -H, 0}, {0, 0, -15}, {0, -6, 0});
    return r;
}

Model Lift() {
    Model r{"Lift", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int hull = Mat(d, Paint::Hull), yellow = Mat(d, Paint::Yellow), black = Mat(d, Paint::Black),
              steel = Mat(d, Paint::DeckSteel);
    mqo::Box(o, hull, {-H, -H, -H}, {H, 3.5f, H});
    mqo::Box(o, steel, {-4.4f, 3.5f, -4.4f}, {4.4f, H, 4.4f});
    // Ten strips of one unit cover the edge from -H to H only while H is 5. If kHalf changes, the
    // count or the strip length must change too.
    for (int i = 0; i < 10; ++i) {
        const int m = (i % 2) ? yellow : black;
        const float a = -H + i, b = a + 1;
        for (int s : {-1, 1}) {
            // The comparisons act as 0 or 1, so the 0.6 width always goes inwards: z runs from 4.4
            // to 5 for s = 1 and from -5 to -4.4 for s = -1. That leaves the square of 4.4 that
            // the steel plate fills.
            mqo::Box(o, m, {a, 3.5f, s * H - 0.6f * (s > 0) }, {b, H, s * H + 0.6f * (s < 0)});
            mqo::Box(o, m, {s * H - 0.6f * (s > 0), 3.5f, a}, {s * H + 0.6f * (s < 0), H, b});
        }
    }
    for (int s : {-1, 1}) {
        for (int t : {-1, 1}) mqo::Box(o, yellow, {s * 4.0f - 0.4f, -H, t * 4.0f - 0.4f}, {s * 4.0f + 0.4f, 3.5f, t * 4.0f + 0.4f});
    }
    return r;
}

Model Turntable() {
    Model r{"Turntable", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int hull = Mat(d, Paint::Hull), steel = Mat(d, Paint::DeckSteel), brass = Mat(d, Paint::Brass),
              black = Mat(d, Paint::Black);
    mqo::Box(o, hull, {-H, -H, -H}, {H, 2.5f, H});
    mqo::Cylinder(o, brass, 5.0f, 5.0f, 2.5f, 3.2f, 24);
    // The plate is 0.3 smaller in radius than the brass ring below it, so the ring shows as a step
    // round the edge.
    mqo::Cylinder(o, steel, 4.7f, 4.7f, 3.2f, H, 24);
    mqo::Cylinder(o, black, 0.8f, 0.8f, H, H + 0.3f, 12);
    mqo::Box(o, black, {-4.0f, H, -0.2f}, {4.0f, H + 0.15f, 0.2f});
    o.facet = 30;
    return r;
}

}  // namespace

int WriteFittingBlocks(const std::filesystem::path& root) {
    // All models are built before the first one is written. Each name becomes a path under Block/,
    // a prefix WriteHullBlocks uses too, so a name must be unique across both lists.
    const Model models[] = {
        Funnel(), Mast(), Railing(), Searchlight(), Lifeboat(), Bridge(), Cockpit(), ConningTower(), TowerBridge(),
        Magazine("Magazine", Paint::Hull, 1, false, H), Magazine("BigMagazine", Paint::Hull, 2, true, H),
        Magazine("ArmouredMagazine", Paint::Armour, 1, false, H), Magazine("AeroMagazine", Paint::Khaki, 1, false, 2.5f),
        FuelTank(), BigFuelTank(), AeroFuel(), Lookout(), FlagCommand(), Lift(), Turntable(),
    };
    int bad = 0;
    // A failed write is counted and the loop goes on, so one bad model does not hold back the
    // rest. Models without a destroy animation still pass a pointer to their empty Anim, not null.
    for (const Model& m : models) bad += mqo::WriteModel(root, std::string("Block/") + m.name, m.doc, &m.anim) != 0;
    return bad ? -1 : 0;
}

}  // namespace media::models
