// Turret blocks: a turning body ("Turret"), one barrel per gun ("Barrel0".."BarrelN") with its muzzle
// marker ("FirePos0".."FirePosN") at the tip, all pointing ahead (+z). The first animation recoils the
// barrels over the gun's reload time; the second is the destruction.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "models_common.h"

namespace media::models {

namespace {

using mqo::P2;

// Builds one model per row of a table of mounts and writes each under Block/. A row's style picks
// the solids of the fixed body, the shape of each barrel and the place of its muzzle marker, while
// the row's sizes scale them. The three switches over the style must agree, since nothing else
// ties a marker to the tip of the barrel drawn for it. Turret runs them in turn, keeps each
// barrel's seat for the pivots, then keys the two animations by object name. Every body stands on
// the plane y = -H, which is also where the turret's pivot lies.
constexpr float H = kHalf;

enum class Style { Pedestal, Open, House, Tubes, BowTubes, Mortar, Rack, Catapult, Console };

// One row of the table. Which numbers matter depends on the style, and rows leave at 0 what their
// style does not read: a House uses all three body sizes, an Open mount only houseW and houseL,
// Tubes and Rack only houseW, the rest none.
struct TurretSpec {
    const char* name;
    Style style;
    int barrels;
    float reload;      // the gun's ReloadFrames: the recoil animation's length
    float length;      // barrel length
    float radius;      // barrel radius at the breech
    // Also the height between the two rows of a Rack and half the width of a Pedestal's gun block.
    float spacing;     // between barrels
    // Turret replaces this for a House with a height worked out from houseH.
    float axisY;       // barrel height
    float houseW, houseH, houseL;  // the body
    Paint paint;
};

struct Model {
    std::string name;
    Document doc;
    Anim anim;
};

// Where barrel b sits across the mount (centred), and for racks in two rows.
Vec BarrelSeat(const TurretSpec& s, int b) {
    // Racks fill the lower row first, and an odd count leaves the upper row one short. With 8
    // barrels at spacing 1.2, perRow is 4, so barrel 5 gets column 1 of row 1: x = (1 - 1.5) * 1.2
    // = -0.6, one spacing above axisY.
    if (s.style == Style::Rack) {
        const int perRow = (s.barrels + 1) / 2;
        const int col = b % perRow, row = b / perRow;
        return {(col - (perRow - 1) * 0.5f) * s.spacing, s.axisY + row * s.spacing, 0};
    }
    // Symmetric about x = 0: three barrels at spacing 3 sit at -3, 0 and 3, and a single barrel
    // sits at 0 whatever the spacing.
    return {(b - (s.barrels - 1) * 0.5f) * s.spacing, s.axisY, 0};
}

void Body(Document& d, Object& o, const TurretSpec& s) {
    const int m = Mat(d, s.paint), black = Mat(d, Paint::Black), brass = Mat(d, Paint::Brass),
              grey = Mat(d, Paint::Hull), glass = Mat(d, Paint::Glass), lamp = Mat(d, Paint::Lamp);
    // Half sizes, as the solids below are laid out around the centre of the mount.
    const float w = s.houseW * 0.5f, l = s.houseL * 0.5f;
    switch (s.style) {
        case Style::Pedestal:
            mqo::Cylinder(o, m, 1.8f, 1.4f, -H, -H + 0.6f, 10);
            mqo::Cylinder(o, m, 0.5f, 0.5f, -H + 0.6f, s.axisY - 0.5f, 8);
            // The block reaches one spacing to each side, which is enough for up to three barrels:
            // the outer two of three have their axes exactly on its side faces.
            mqo::Box(o, m, {-s.spacing, s.axisY - 0.6f, -1.5f}, {s.spacing, s.axisY + 0.6f, 1.0f});
            mqo::Box(o, m, {-s.spacing - 0.8f, s.axisY - 1.0f, 1.0f}, {s.spacing + 0.8f, s.axisY + 1.2f, 1.2f});
            break;
        case Style::Open:
            mqo::Cylinder(o, grey, w, w, -H, -H + 1.0f, 16);
            mqo::Box(o, m, {-1.2f, -H + 1.0f, -1.5f}, {1.2f, s.axisY + 0.8f, 1.5f});
            // The shield: front and two sloped cheeks.
            mqo::Box(o, m, {-w * 0.8f, -H + 1.0f, l - 0.3f}, {w * 0.8f, s.axisY + 2.0f, l});
            for (int sd : {-1, 1}) {
                mqo::Box(o, m, {sd * w * 0.8f - 0.15f, -H + 1.0f, -l * 0.2f}, {sd * w * 0.8f + 0.15f, s.axisY + 2.0f, l});
            }
            break;
        case Style::House: {
            mqo::Cylinder(o, grey, w * 0.95f, w * 0.95f, -H, -H + 1.2f, 20);
            const float y0 = -H + 1.2f, y1 = y0 + s.houseH;
            // A gun house with a sloped face and a flat roof, extruded across.
            const std::vector<P2> side = {{-l, y0}, {l, y0}, {l, y0 + s.houseH * 0.45f}, {l * 0.55f, y1}, {-l, y1}};
            // The outline is a side view whose x is the length of the house, so the quarter turn
            // lays that x along z, with the sloped face ahead, and the extrusion from -w to w
            // across the mount. The outline must stay convex for Extrude.
            mqo::Extrude(o, m, side, -w, w, mqo::RotY(-90));
            mqo::Box(o, black, {-w * 0.9f, y0 + 0.1f, -l - 0.2f}, {w * 0.9f, y0 + 0.5f, -l + 0.1f});
            // A rangefinder across the back of the roof.
            mqo::Cylinder(o, m, 0.45f, 0.45f, -w - 1.2f, w + 1.2f, 10, mqo::Move(0, y1 + 0.1f, -l * 0.6f) * mqo::AlongX());
            mqo::Cylinder(o, brass, 0.5f, 0.5f, w + 1.2f, w + 1.5f, 10, mqo::Move(0, y1 + 0.1f, -l * 0.6f) * mqo::AlongX());
            mqo::Cylinder(o, brass, 0.5f, 0.5f, -w - 1.5f, -w - 1.2f, 10, mqo::Move(0, y1 + 0.1f, -l * 0.6f) * mqo::AlongX());
            mqo::Box(o, glass, {-0.8f, y1, l * 0.1f}, {0.8f, y1 + 0.5f, l * 0.4f});
            break;
        }
        case Style::Tubes:
            mqo::Cylinder(o, grey, 3.5f, 3.5f, -H, -H + 1.0f, 16);
            mqo::Box(o, m, {-w, s.axisY - 1.0f, -3.5f}, {w, s.axisY - 0.6f, 3.0f});
            mqo::Box(o, m, {-w, s.axisY - 0.6f, -4.0f}, {w, s.axisY + 1.2f, -3.0f});
            mqo::Box(o, m, {-1.0f, -H + 1.0f, -1.0f}, {1.0f, s.axisY - 1.0f, 1.0f});
            break;
        case Style::BowTubes:
            mqo::Box(o, m, {-H, -H, -H}, {H, H, H});
            for (int b = 0; b < s.barrels; ++b) {
                const Vec seat = BarrelSeat(s, b);
                // Collars around the tube mouths on the front face of the block. They start 0.1
                // inside the face, so no gap shows, and use the same seats as the barrels.
                mqo::Cylinder(o, black, s.radius + 0.4f, s.radius + 0.4f, H - 0.1f, H + 0.2f, 12,
                              mqo::Move(seat.x, seat.y, 0) * mqo::AlongZ());
            }
            break;
        case Style::Mortar:
            mqo::Box(o, grey, {-4.0f, -H, -2.5f}, {4.0f, -H + 0.8f, 2.5f});
            for (int i = 0; i < 4; ++i) {
                mqo::Cylinder(o, black, 1.1f, 1.1f, -1.1f, 1.1f, 10,
                              mqo::Move(-3.0f + i * 2.0f, -H + 2.0f, -2.0f) * mqo::AlongX());
            }
            mqo::Box(o, m, {-0.8f, -H + 0.8f, -0.8f}, {0.8f, s.axisY - 0.5f, 0.8f});
            break;
        case Style::Rack:
            mqo::Cylinder(o, grey, 3.0f, 3.0f, -H, -H + 0.8f, 16);
            mqo::Box(o, m, {-1.0f, -H + 0.8f, -1.0f}, {1.0f, s.axisY - 1.0f, 1.0f});
            mqo::Box(o, m, {-w, s.axisY - 1.0f, -2.5f}, {w, s.axisY - 0.6f, 2.5f});
            for (int sd : {-1, 1}) {
                // The side plates grow with the spacing because they must cover the upper row too:
                // at spacing 1.2 they end 2.2 above the lower axis, while the upper tubes of
                // radius 0.45 end at 1.65.
                mqo::Box(o, m, {sd * w - 0.2f, s.axisY - 1.0f, -2.5f}, {sd * w + 0.2f, s.axisY + s.spacing + 1.0f, 2.5f});
            }
            break;
        case Style::Catapult:
            mqo::Cylinder(o, grey, 2.5f, 2.5f, -H, -H + 0.8f, 16);
            mqo::Box(o, m, {-1.0f, -H + 0.8f, -1.0f}, {1.0f, s.axisY - 0.8f, 1.0f});
            for (int sd : {-1, 1}) {
                mqo::Box(o, m, {sd * 1.2f - 0.3f, s.axisY - 0.8f, -8.0f}, {sd * 1.2f + 0.3f, s.axisY, 12.0f});
            }
            for (int i = 0; i < 8; ++i) {
                // The eight cross ties run from z = -7.5 to 11.4, inside the rails' -8 to 12.
                const float z = -7.5f + i * 2.7f;
                mqo::Box(o, m, {-1.2f, s.axisY - 0.7f, z - 0.15f}, {1.2f, s.axisY - 0.1f, z + 0.15f});
            }
            break;
        case Style::Console:
            mqo::Box(o, m, {-3.0f, -H, -2.0f}, {3.0f, 0.0f, 2.0f});
            mqo::Extrude(o, m, {{-2.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 2.0f}, {-2.0f, 2.0f}}, -3.0f, 3.0f, mqo::RotY(-90));
            for (int i = 0; i < 3; ++i) {
                const float x = -1.8f + i * 1.8f;
                // The rod is 2.2 long and leans 20 degrees, so its top comes to about y = 1 + 2.07
                // and z = 0.5 + 0.75. The knob on the next line is placed there by hand and must
                // be moved if the length or the lean changes.
                mqo::Cylinder(o, brass, 0.15f, 0.15f, 0.0f, 2.2f, 6, mqo::Move(x, 1.0f, 0.5f) * mqo::RotX(20));
                mqo::Sphere(o, black, 0.35f, 8, 4, mqo::Move(x, 3.1f, 1.2f));
            }
            // The desk's front goes back 1 for every 2 it rises, so its normal lies about 63
            // degrees from upright; the turn sets the lamp's axis square to that slope.
            mqo::Cylinder(o, lamp, 0.45f, 0.45f, 0.0f, 0.25f, 10, mqo::Move(0, 1.2f, 1.7f) * mqo::RotX(63));
            mqo::Cylinder(o, Mat(d, s.paint == Paint::Signal ? Paint::Signal : Paint::Yellow), 0.3f, 0.3f, 0.0f, 0.25f,
                          10, mqo::Move(-1.6f, 1.1f, 1.6f) * mqo::RotX(63));
            break;
    }
}

void Barrel(Document& d, Object& o, const TurretSpec& s, Vec seat) {
    // A brass mount still gets grey barrels, so the guns stand out from the body.
    const int m = Mat(d, s.paint == Paint::Brass ? Paint::GunGrey : s.paint), black = Mat(d, Paint::Black);
    // The rightmost transform applies first: the cylinder is turned to lie along z, then moved to
    // the seat. Its y range therefore reads as distance ahead of the seat.
    const Xf along = mqo::Move(seat.x, seat.y, seat.z) * mqo::AlongZ();
    switch (s.style) {
        case Style::Tubes:
        case Style::Rack:
            mqo::Cylinder(o, m, s.radius, s.radius, -s.length * 0.4f, s.length * 0.6f, 10, along);
            // The bore is a black plug that ends 0.05 beyond the tube, so its disc does not share
            // a plane with the tube's own cap.
            mqo::Cylinder(o, black, s.radius * 0.7f, s.radius * 0.7f, s.length * 0.6f - 0.1f, s.length * 0.6f + 0.05f, 10, along);
            break;
        case Style::BowTubes:
            // The seat has z = 0, so the front face H is put in here. The pipe reaches 0.3 ahead
            // of the face, just past the collar's 0.2.
            mqo::Cylinder(o, black, s.radius, s.radius, -2.0f, 0.3f, 10, mqo::Move(seat.x, seat.y, H) * mqo::AlongZ());
            break;
        case Style::Mortar:
            // The two sides lean apart, away from the middle. Muzzle repeats the same 40 degrees
            // and the same test on seat.x, so change both together.
            mqo::Cylinder(o, m, s.radius, s.radius * 0.9f, 0, s.length, 10,
                          mqo::Move(seat.x, seat.y, seat.z) * mqo::RotZ(seat.x > 0 ? -40.0f : 40.0f));
            break;
        case Style::Catapult:
            // The carriage rests on the rails, whose tops are at axisY, the same height as seat.y.
            mqo::Box(o, Mat(d, Paint::Brass), {-1.0f, seat.y, -1.0f}, {1.0f, seat.y + 0.5f, 1.5f});
            break;
        case Style::Console:
            // No solid is drawn, but Turret still adds the Barrel0 object and its marker, so the
            // names exist as for the other mounts.
            break;
        default:
            // A tapering gun barrel with a blast bag (mantlet) at the breech and a lip at the muzzle.
            mqo::Cylinder(o, m, s.radius, s.radius * 0.75f, 0.0f, s.length, 12, along, true, true);
            mqo::Cylinder(o, m, s.radius * 1.0f, s.radius * 1.0f, s.length - s.radius, s.length, 12, along);
            mqo::Cylinder(o, Mat(d, Paint::Canvas), s.radius * 1.7f, s.radius * 1.4f, -0.2f, s.radius * 1.8f, 12, along);
            o.facet = 30;
            break;
    }
}

// The muzzle point of barrel b.
Vec Muzzle(const TurretSpec& s, Vec seat) {
    switch (s.style) {
        case Style::Tubes:
        // The tube ends at 0.6 of its length ahead of the seat, and the marker lies 0.3 beyond:
        // 5.7 for a length of 9.
        case Style::Rack: return {seat.x, seat.y, s.length * 0.6f + 0.3f};
        case Style::BowTubes: return {seat.x, seat.y, H + 1.0f};
        case Style::Mortar: {
            // The tip of a y axis turned by a about z is (-sin a, cos a). For the seat at x = 2, y
            // = -2.5 and a length of 3, a is -40 degrees and the tip lands near x = 3.93, y =
            // -0.20.
            const float a = (seat.x > 0 ? -40.0f : 40.0f) * 3.14159265f / 180.0f;
            return {seat.x - std::sin(a) * s.length, seat.y + std::cos(a) * s.length, seat.z};
        }
        // The far end of the rails drawn in Body, not the carriage's own position.
        case Style::Catapult: return {0, seat.y + 1.0f, 12.0f};
        case Style::Console: return {0, 3.0f, 0};
        default: return {seat.x, seat.y, s.length + 0.2f};
    }
}

// Takes the row by value because the height of a House's guns is rewritten in the copy, and this
// has to come before any seat is computed. With houseH 3.6 the axis lies 1.2 + 1.08 = 2.28 above
// the foot, within the upright part of the face, which ends at 0.45 of houseH.
Model Turret(TurretSpec s) {
    // Gun houses carry their guns low in the face, under the sloped roof.
    if (s.style == Style::House) s.axisY = -H + 1.2f + s.houseH * 0.3f;
    Model r{s.name, {}, {}};
    Document& d = r.doc;
    Body(d, d.Add("Turret"), s);
    std::vector<Vec> seats;
    for (int b = 0; b < s.barrels; ++b) {
        const Vec seat = BarrelSeat(s, b);
        seats.push_back(seat);
        const std::string n = std::to_string(b);
        Barrel(d, d.Add("Barrel" + n, 1), s, seat);
        d.Marker("FirePos" + n, Muzzle(s, seat), 2);
    }
    Anim& a = r.anim;
    a.Pivot("Turret", {0, -H, 0});
    // Each barrel turns about its own seat, so the droop swings it from the breech and not from
    // the middle of the mount.
    for (int b = 0; b < s.barrels; ++b) a.Pivot("Barrel" + std::to_string(b), seats[b]);
    // Recoil over the reload: back at once, run out again within a third of the reload.
    const bool recoils = s.style != Style::Catapult && s.style != Style::Console && s.style != Style::BowTubes;
    // Keeps the animation at least one frame long even for a reload of 0.
    const float total = std::max(1.0f, s.reload);
    a.Begin("recoil", total);
    // A sixth of the reload, held between 1 and 3 frames; the next line takes a third, at most 45
    // and at least a frame after this one. A reload of 180 gives 3 and 45, and one of 6 gives 1
    // and 2. The outer min keeps both keys inside the animation, so a reload of 1 puts both on
    // frame 1.
    const float back = std::min(total, std::max(1.0f, std::min(3.0f, total / 6)));
    const float home = std::min(total, std::max(back + 1, std::min(45.0f, total / 3)));
    for (int b = 0; b < s.barrels; ++b) {
        const std::string n = "Barrel" + std::to_string(b);
        a.Key(n, 0);
        // Mounts that do not recoil keep only the key at 0, yet the animation is still begun for
        // them, so that the destruction stays the second one in every model.
        if (recoils) {
            // The kick is 15 percent of the length, but at least 0.3 so that short barrels still
            // visibly move; a length of 9 gives 1.35.
            a.Key(n, back, {0, 0, -std::max(0.3f, s.length * 0.15f)});
            a.Key(n, home);
        }
    }
    // Destruction: the body heaves up and lists, the barrels droop; all gone at the end.
    a.Begin("destroy", 90);
    a.Key("Turret", 0);
    a.Key("Turret", 12, {0, 3.0f, 0}, {-6, 10, 8});
    a.Key("Turret", 70, {0, -1.5f, 0}, {-10, 18, 14});
    // Same pose as at frame 70, so the wreck lies still for the last 20 frames and only the final
    // flag differs.
    a.Key("Turret", 90, {0, -1.5f, 0}, {-10, 18, 14}, true);
    for (int b = 0; b < s.barrels; ++b) {
        const std::string n = "Barrel" + std::to_string(b);
        a.Key(n, 0);
        // Each barrel droops 4 degrees more than the one before it, 18, 22, 26 and so on, so they
        // do not fall as one piece.
        a.Key(n, 40, {}, {18.0f + 4 * b, 0, 0});
        a.Key(n, 90, {}, {22.0f + 4 * b, 0, 0}, true);
    }
    return r;
}

}  // namespace

int WriteTurretBlocks(const std::filesystem::path& root) {
    // Barrel counts and reload times follow the guns of the same names in CannonList.txt.
    const TurretSpec specs[] = {
        {"Mg77", Style::Pedestal, 2, 6, 4.5f, 0.22f, 0.7f, -1.5f, 0, 0, 0, Paint::Black},
        {"Aa25", Style::Pedestal, 3, 20, 6.0f, 0.32f, 1.1f, -1.0f, 0, 0, 0, Paint::GunGrey},
        {"Gun127", Style::House, 2, 180, 9.0f, 0.5f, 2.4f, -0.4f, 7.0f, 3.6f, 7.0f, Paint::GunGrey},
        {"Gun14", Style::Open, 1, 150, 9.5f, 0.6f, 0, -0.5f, 7.0f, 0, 6.0f, Paint::GunGrey},
        {"Gun203", Style::House, 2, 300, 12.0f, 0.65f, 2.8f, -0.2f, 8.0f, 4.2f, 8.0f, Paint::GunGrey},
        {"Gun36", Style::House, 2, 420, 16.0f, 0.85f, 3.4f, 0.2f, 9.2f, 4.8f, 9.0f, Paint::HullLight},
        {"Gun41", Style::House, 2, 480, 18.0f, 0.95f, 3.6f, 0.4f, 9.6f, 5.2f, 9.6f, Paint::HullLight},
        {"Gun46", Style::House, 3, 600, 20.0f, 1.05f, 3.0f, 0.6f, 10.4f, 5.6f, 10.4f, Paint::HullLight},
        {"Gun51", Style::House, 2, 720, 22.0f, 1.25f, 4.0f, 0.8f, 10.6f, 6.0f, 10.6f, Paint::Armour},
        {"Torpedo61", Style::Tubes, 4, 900, 9.0f, 0.65f, 1.5f, -1.5f, 6.4f, 0, 0, Paint::GunGrey},
        {"SubTorpedo", Style::BowTubes, 2, 720, 0, 0.8f, 3.4f, -1.0f, 0, 0, 0, Paint::Armour},
        {"DepthChargeThrower", Style::Mortar, 2, 400, 3.0f, 0.9f, 4.0f, -2.5f, 0, 0, 0, Paint::GunGrey},
        {"RicochetGun", Style::House, 3, 240, 12.0f, 0.6f, 2.4f, -0.2f, 8.4f, 4.2f, 8.0f, Paint::Brass},
        {"RocketLauncher", Style::Rack, 8, 600, 6.0f, 0.45f, 1.2f, -1.5f, 5.6f, 0, 0, Paint::GunGrey},
        {"Catapult", Style::Catapult, 1, 600, 0, 0, 0, -2.0f, 0, 0, 0, Paint::GunGrey},
        {"TransformOpen", Style::Console, 1, 120, 0, 0, 0, 0, 0, 0, 0, Paint::Yellow},
        {"TransformClose", Style::Console, 1, 120, 0, 0, 0, 0, 0, 0, 0, Paint::Signal},
    };
    int bad = 0;
    for (const TurretSpec& s : specs) {
        const Model m = Turret(s);
        // A failed write is counted and the loop goes on, so one bad model does not hold back the
        // rest; the result is -1 if at least one failed.
        bad += mqo::WriteModel(root, "Block/" + m.name, m.doc, &m.anim) != 0;
    }
    return bad ? -1 : 0;
}

}  // namespace media::models
