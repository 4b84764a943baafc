// Main engines: diesel, turbines, the aircraft engine and the submarine motor, each with its screw
// or propeller turning in the first animation (run by the throttle in battle).
#include <cmath>
#include <string>

#include "models_common.h"

namespace media::models {

namespace {

// Builds five engine models from boxes and cylinders around the origin and writes each one with
// its looping animation text. A builder lays down the fixed body at depth 0, adds the moving parts
// as deeper objects after it, then has RunAnim key those parts. Vertices are stored in model
// space, so the name and hub given to RunAnim must repeat what the part was built with.
// WriteMachineryBlocks builds all the models before it writes the first.
constexpr float H = kHalf;

struct Model {
    // Only a pointer is kept, so it must outlive the model; the builders pass string literals. It
    // also becomes the file name under Block/.
    const char* name;
    Document doc;
    Anim anim;
};

// A screw (or propeller) of `blades` blades of radius `radius` as object `name` at `hub`, lying in the
// x-y plane, its hub along z.
void Screw(Document& d, const std::string& name, int depth, Vec hub, float radius, int blades, float chord, Paint paint) {
    // The hub position is baked into the vertices, not kept as an offset of the object, so the
    // animation needs a pivot at this same hub or the screw would swing round the model's origin.
    Object& o = d.Add(name, depth);
    const int m = Mat(d, paint);
    const Xf at = mqo::Move(hub.x, hub.y, hub.z);
    mqo::Cylinder(o, m, radius * 0.18f, radius * 0.1f, -chord * 0.6f, chord * 0.8f, 10, at * mqo::AlongZ());
    for (int b = 0; b < blades; ++b) {
        // The rightmost step acts first: the blade lies along +x, is pitched 30 degrees about its
        // own length, swung to its place and then moved to the hub. Pitching after the swing would
        // tilt the whole disc instead. Three blades land at 0, 120 and 240 degrees.
        const Xf blade = at * mqo::RotZ(360.0f * b / blades) * mqo::RotX(30);
        // The root starts at 0.12 of the radius, inside the hub, which is about 0.146 of the
        // radius at its middle, so no gap shows there.
        mqo::Box(o, m, {radius * 0.12f, -0.12f, -chord * 0.5f}, {radius, 0.12f, chord * 0.5f}, blade);
    }
    o.facet = 20;
}

// The looping run: the named parts turn one way about z (and the flywheel about x) once a `period`.
void RunAnim(Anim& a, const std::vector<std::string>& screws, const std::vector<Vec>& hubs, float period,
             const std::string& wheel = {}, Vec wheelHub = {}) {
    // Names and hubs are paired by index, so `hubs` needs at least as many entries as `screws`.
    for (std::size_t i = 0; i < screws.size(); ++i) a.Pivot(screws[i], hubs[i]);
    if (!wheel.empty()) a.Pivot(wheel, wheelHub);
    a.Begin("run", period);
    for (const std::string& s : screws) {
        // The address difference is the index in the vector, so the loop must take a reference and
        // not a copy. Index 0 turns by +360 degrees, index 1 by -360.
        const float dir = (&s - &screws[0]) % 2 ? -1.0f : 1.0f;  // twin screws turn outwards
        // The poses at 0 and 360 degrees are the same, so the repeat shows no jump; the middle key
        // fixes the half turn between them.
        a.Key(s, 0);
        a.Key(s, period / 2, {}, {0, 0, 180 * dir});
        a.Key(s, period, {}, {0, 0, 360 * dir});
    }
    if (!wheel.empty()) {
        a.Key(wheel, 0);
        a.Key(wheel, period / 2, {}, {180, 0, 0});
        a.Key(wheel, period, {}, {360, 0, 0});
    }
}

Model Diesel() {
    Model r{"Diesel", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int grey = Mat(d, Paint::GunGrey), black = Mat(d, Paint::Black), brass = Mat(d, Paint::Brass),
              hull = Mat(d, Paint::Hull);
    mqo::Box(o, hull, {-H, -H, -H}, {H, -4.0f, H});
    mqo::Box(o, grey, {-3.5f, -4.0f, -4.0f}, {3.5f, 1.5f, 4.0f});
    for (int i = 0; i < 4; ++i) {
        // Centres fall at z = -3, -1, 1 and 3; each head is 1.6 long, which leaves gaps of 0.4 and
        // keeps the row within the block's 8 units.
        const float z = -3.0f + i * 2.0f;
        mqo::Box(o, black, {-2.5f, 1.5f, z - 0.8f}, {2.5f, 2.6f, z + 0.8f});
        mqo::Cylinder(o, brass, 0.35f, 0.35f, 2.6f, 3.4f, 6, mqo::Move(0, 0, z));
    }
    mqo::Cylinder(o, black, 0.6f, 0.6f, -H, -4.0f, 8, mqo::Move(0, -1.5f, 0) * mqo::AlongZ());
    Object& w = d.Add("Flywheel", 1);
    const int wm = Mat(d, Paint::Signal);
    // The disc is 0.8 thick and centred at x = 3.9, so its inner face lies at 3.5, flush with the
    // side of the block.
    const Xf wheel = mqo::Move(3.9f, -1.0f, 2.0f) * mqo::AlongX();
    mqo::Cylinder(w, wm, 2.2f, 2.2f, -0.4f, 0.4f, 16, wheel);
    // The bar is slightly thicker than the disc (0.45 against 0.4 each way) and longer than its
    // radius, so it stands proud and makes the turning visible.
    mqo::Box(w, black, {-0.45f, -0.3f, -2.3f}, {0.45f, 0.3f, 2.3f}, mqo::Move(3.9f, -1.0f, 2.0f));
    // The pitched blades reach about 0.49 along z from the hub, less than the 0.6 offset, so they
    // clear the hull, while the front end of the hub runs 0.2 into it.
    Screw(d, "Screw", 1, {0, -2.5f, -H - 0.6f}, 2.4f, 3, 1.0f, Paint::Brass);
    RunAnim(r.anim, {"Screw"}, {{0, -2.5f, -H - 0.6f}}, 40, "Flywheel", {3.9f, -1.0f, 2.0f});
    return r;
}

Model Turbine(const char* name, bool big) {
    Model r{name, {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int grey = Mat(d, Paint::GunGrey), black = Mat(d, Paint::Black), brass = Mat(d, Paint::Brass),
              hull = Mat(d, Paint::Hull), red = Mat(d, Paint::Signal);
    mqo::Box(o, hull, {-H, -H, -H}, {H, -3.5f, H});
    const float rad = big ? 3.6f : 2.8f;
    // Raising the axis to rad - 3.5 rests the casing on the bed's top at -3.5 for either radius:
    // the small one is centred at -0.7, the big one at 0.1.
    mqo::Cylinder(o, grey, rad, rad, -4.5f, 2.0f, 16, mqo::Move(big ? -0.8f : 0, rad - 3.5f, 0) * mqo::AlongZ());
    mqo::Cylinder(o, grey, rad * 0.7f, rad * 0.7f, 2.0f, 4.5f, 16, mqo::Move(big ? -0.8f : 0, rad - 3.5f, 0) * mqo::AlongZ());
    mqo::Box(o, black, {-4.5f, -3.5f, -4.8f}, {4.5f, 0.0f, -3.0f});
    if (big) mqo::Cylinder(o, grey, 1.8f, 1.8f, -4.0f, 4.0f, 12, mqo::Move(3.2f, -1.7f, 0) * mqo::AlongZ());
    // rad * 2 - 3.5 is the height of the casing's top, 2.1 or 3.7, so these fittings follow the
    // chosen radius.
    mqo::Cylinder(o, red, 0.5f, 0.5f, rad * 2 - 3.5f, rad * 2 - 2.5f, 8);
    mqo::Cylinder(o, brass, 0.8f, 0.8f, rad * 2 - 3.6f, rad * 2 - 3.3f, 10, mqo::Move(0, 0, 2.0f));
    o.facet = 30;
    if (big) {
        Screw(d, "ScrewPort", 1, {-2.6f, -2.6f, -H - 0.6f}, 2.2f, 4, 1.0f, Paint::Brass);
        Screw(d, "ScrewStarboard", 1, {2.6f, -2.6f, -H - 0.6f}, 2.2f, 4, 1.0f, Paint::Brass);
        // The order of the names sets the directions: port gets the positive turn, starboard the
        // negative. The hubs are 5.2 apart with radii of 2.2, so the discs stay 0.8 clear of each
        // other.
        RunAnim(r.anim, {"ScrewPort", "ScrewStarboard"}, {{-2.6f, -2.6f, -H - 0.6f}, {2.6f, -2.6f, -H - 0.6f}}, 24);
    } else {
        Screw(d, "Screw", 1, {0, -2.5f, -H - 0.6f}, 2.5f, 3, 1.0f, Paint::Brass);
        RunAnim(r.anim, {"Screw"}, {{0, -2.5f, -H - 0.6f}}, 30);
    }
    return r;
}

Model AeroEngine() {
    Model r{"AeroEngine", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int black = Mat(d, Paint::Black), light = Mat(d, Paint::HullLight), grey = Mat(d, Paint::GunGrey);
    mqo::Cylinder(o, light, 4.5f, 4.5f, -H, 1.0f, 14, mqo::AlongZ(), false, false);
    mqo::Cylinder(o, black, 4.6f, 4.2f, 1.0f, 4.0f, 14, mqo::AlongZ(), false, false);
    for (int i = 0; i < 9; ++i) {
        // Each cylinder is moved out along y first and then swung by 40 degrees a step, so it
        // keeps pointing outwards. It spans radii 1.8 to 3.4, with its foot inside the crankcase
        // of radius 2.
        const Xf cyl = mqo::RotZ(40.0f * i) * mqo::Move(0, 2.6f, 2.8f);
        mqo::Cylinder(o, grey, 0.7f, 0.7f, -0.8f, 0.8f, 6, cyl);
    }
    mqo::Cylinder(o, grey, 2.0f, 2.0f, 1.0f, 4.0f, 12, mqo::AlongZ());
    o.facet = 35;
    Screw(d, "Propeller", 1, {0, 0, H + 0.8f}, 8.5f, 3, 1.4f, Paint::Black);
    // Depth 2 makes this a child of the Propeller just added. It gets no keys of its own and
    // relies on that parent to turn, so no other depth 1 object may come between them.
    Object& spinner = d.Add("Spinner", 2);
    mqo::Cylinder(spinner, Mat(d, Paint::Signal), 1.6f, 0.0f, 0.0f, 2.4f, 12, mqo::Move(0, 0, H + 0.8f) * mqo::AlongZ(),
                  true, false);
    RunAnim(r.anim, {"Propeller"}, {{0, 0, H + 0.8f}}, 8);
    return r;
}

Model SubMotor() {
    Model r{"SubMotor", {}, {}};
    Document& d = r.doc;
    Object& o = d.Add("Body");
    const int grey = Mat(d, Paint::GunGrey), black = Mat(d, Paint::Black), brass = Mat(d, Paint::Brass),
              hull = Mat(d, Paint::Armour);
    mqo::Box(o, hull, {-H, -H, -H}, {H, -3.8f, H});
    mqo::Cylinder(o, grey, 3.2f, 3.2f, -4.2f, 3.0f, 16, mqo::Move(0, -0.5f, 0) * mqo::AlongZ());
    for (int i = 0; i < 6; ++i) {
        const float z = -3.5f + i * 1.2f;
        // The bands are 0.3 wider in radius than the casing and reach down to y = -4, so they sink
        // 0.2 into the bed while the casing itself stays just above it.
        mqo::Cylinder(o, black, 3.5f, 3.5f, z - 0.15f, z + 0.15f, 16, mqo::Move(0, -0.5f, 0) * mqo::AlongZ());
    }
    mqo::Cylinder(o, brass, 1.0f, 1.0f, 3.0f, 4.5f, 10, mqo::Move(0, -0.5f, 0) * mqo::AlongZ());
    o.facet = 30;
    Screw(d, "Screw", 1, {0, -0.5f, -H - 0.8f}, 3.2f, 5, 1.2f, Paint::Brass);
    RunAnim(r.anim, {"Screw"}, {{0, -0.5f, -H - 0.8f}}, 50);
    return r;
}

}  // namespace

int WriteMachineryBlocks(const std::filesystem::path& root) {
    const Model models[] = {Diesel(), Turbine("Turbine", false), Turbine("BigTurbine", true), AeroEngine(), SubMotor()};
    int bad = 0;
    // A failed write is counted and the loop goes on, so one bad model does not stop the rest.
    for (const Model& m : models) bad += mqo::WriteModel(root, std::string("Block/") + m.name, m.doc, &m.anim) != 0;
    return bad ? -1 : 0;
}

}  // namespace media::models
