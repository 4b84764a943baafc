// The harbor: the dock round the building berth (the 16 x 16 x 16 grid of 30-unit cells from the
// origin), and the added models: crane, warehouse, lighthouse and three figures of the yard's crew.
#include <cmath>
#include <string>
#include <vector>

#include "models_common.h"

namespace media::models {

namespace {

using mqo::P2;

// Gable-roofed shed from (x0, z0) to (x1, z1), walls `h` high, ridge along z.
void Shed(Document& d, Object& o, float x0, float z0, float x1, float z1, float base, float h, int wall, int roof) {
    // The corners must come in ascending order, x0 < x1 and z0 < z1, since the half width, the
    // overhangs and the window row below are all worked out from that.
    mqo::Box(o, wall, {x0, base, z0}, {x1, base + h, z1});
    const float w = (x1 - x0) / 2, cx = (x0 + x1) / 2;
    // The gable is drawn round x = 0 and then moved to the shed's centre, with eaves 4 beyond the
    // walls all round. For a shed from x -360 to -200, w is 80 and the ridge is 44 above the
    // walls.
    mqo::Extrude(o, roof, {{-w - 4, 0}, {w + 4, 0}, {0, w * 0.55f}}, z0 - 4, z1 + 4, mqo::Move(cx, base + h, 0));
    const int dark = Mat(d, Paint::Black);
    // Big doors on the ends and a row of windows on the sides.
    mqo::Box(o, dark, {cx - w * 0.4f, base, z1}, {cx + w * 0.4f, base + h * 0.7f, z1 + 0.5f});
    // A window is 14 long and starts every 30 units. For z from -200 to 120 the first starts at
    // -180 and the last at 90, ending at 104. A shed of 30 or less in length gets none.
    for (float z = z0 + 20; z < z1 - 10; z += 30) {
        // The pane is drawn from x to x + 0.5, so starting at x0 - 0.5 on one side and at x1 on
        // the other makes both stand out from their walls.
        for (float x : {x0 - 0.5f, x1}) mqo::Box(o, Mat(d, Paint::Glass), {x, base + h * 0.55f, z}, {x + 0.5f, base + h * 0.8f, z + 14});
    }
}

// A gantry crane straddling the berth across x at `z`, its bridge at `top`.
void Gantry(Document& d, Object& o, float z, float xl, float xr, float base, float top) {
    const int yellow = Mat(d, Paint::Yellow), black = Mat(d, Paint::Black), glass = Mat(d, Paint::Glass);
    for (float x : {xl, xr}) {
        // Two values of x and two of dz give the four legs. The loop's other boxes tie each pair
        // together: a brace 40 above the base and a black foot along z.
        for (float dz : {-25.0f, 25.0f}) mqo::Box(o, yellow, {x - 5, base, z + dz - 5}, {x + 5, top, z + dz + 5});
        mqo::Box(o, yellow, {x - 6, base + 40, z - 30}, {x + 6, base + 46, z + 30});
        mqo::Box(o, black, {x - 8, base, z - 35}, {x + 8, base + 8, z + 35});
    }
    mqo::Box(o, yellow, {xl - 10, top, z - 12}, {xr + 10, top + 18, z + 12});
    // The trolley hangs below the girder at the middle of the span. The cab glass, cable and hook
    // block all repeat that midpoint, so to shift the trolley all four have to move.
    mqo::Box(o, yellow, {(xl + xr) / 2 - 20, top - 25, z - 16}, {(xl + xr) / 2 + 20, top, z + 16});
    mqo::Box(o, glass, {(xl + xr) / 2 - 18, top - 20, z + 16}, {(xl + xr) / 2 + 18, top - 8, z + 17});
    // The cable ends at top - 25, the trolley's underside, and starts at top - 140, the top of the
    // hook block. With top at 560 it runs from 420 to 535.
    mqo::Cylinder(o, black, 0.8f, 0.8f, top - 140, top - 25, 6, mqo::Move((xl + xr) / 2, 0, z));
    mqo::Box(o, Mat(d, Paint::Signal), {(xl + xr) / 2 - 6, top - 150, z - 3}, {(xl + xr) / 2 + 6, top - 140, z + 3});
}

Document Dock() {
    Document d;
    Object& o = d.Add("Dock");
    const int concrete = d.AddMaterial("concrete", {0.66f, 0.64f, 0.60f, 1});
    const int wallPaint = d.AddMaterial("dock_wall", {0.48f, 0.47f, 0.45f, 1});
    const int brick = d.AddMaterial("brick", {0.55f, 0.28f, 0.20f, 1});
    const int roof = Mat(d, Paint::Rust), black = Mat(d, Paint::Black), steel = Mat(d, Paint::DeckSteel);
    const int wood = Mat(d, Paint::Wood), lamp = Mat(d, Paint::Lamp), light = Mat(d, Paint::HullLight);
    o.uvScale = 60;
    o.smooth = false;
    // The basin under the berth (the ship's blocks reach from -15 to 465 on x and z).
    const float in0 = -45, in1 = 510, floorY = -30, quayY = 12;
    // The floor goes 60 past in1, as far as the gate, which stands from z = 570 to 585.
    mqo::Box(o, concrete, {in0, floorY - 10, in0}, {in1, floorY, in1 + 60});
    // Six timbers, at x = 0 to 450, lie three cells of 30 apart. Counting in float is exact for
    // whole numbers this small, so the last one at 450 is not lost to rounding.
    for (float x = 0; x <= 450; x += 90) mqo::Box(o, wood, {x - 10, floorY, -20}, {x + 10, floorY + 12, 470});
    // Quay round three sides, open at the bow (+z) behind a caisson gate.
    mqo::Box(o, wallPaint, {in0 - 400, floorY - 10, in0 - 300}, {in0, quayY, in1 + 300});
    mqo::Box(o, wallPaint, {in1, floorY - 10, in0 - 300}, {in1 + 300, quayY, in1 + 300});
    // The back wall fills just the gap between in0 and in1, as the two side walls already run the
    // full length and take in the corners.
    mqo::Box(o, wallPaint, {in0, floorY - 10, in0 - 300}, {in1, quayY, in0});
    // The paving is split the other way from the walls: this slab has the full width and the side
    // slabs start at in0, so none overlap. Its top at quayY + 2 = 14 is the ground on which
    // everything on the quay stands.
    mqo::Box(o, concrete, {in0 - 400, quayY, in0 - 300}, {in1 + 300, quayY + 2, in0});
    mqo::Box(o, concrete, {in0 - 400, quayY, in0}, {in0, quayY + 2, in1 + 300});
    mqo::Box(o, concrete, {in1, quayY, in0}, {in1 + 300, quayY + 2, in1 + 300});
    mqo::Box(o, steel, {in0, floorY, in1 + 60}, {in1, quayY - 4, in1 + 75});
    // Crane rails along both sides and bollards on the edges.
    for (float x : {in0 - 60, in0 - 30, in1 + 30, in1 + 60}) mqo::Box(o, black, {x - 2, quayY + 2, in0 - 250}, {x + 2, quayY + 4, in1 + 250});
    // One bollard every 80 units from z = -45; the last that fits is at 755, giving eleven on each
    // side.
    for (float z = in0; z <= in1 + 280; z += 80) {
        for (float x : {in0 - 12, in1 + 12}) mqo::Cylinder(o, black, 4, 5, quayY + 2, quayY + 12, 8, mqo::Move(x, 0, z));
    }
    // Two gantry cranes over the berth.
    Gantry(d, o, 120, in0 - 45, in1 + 45, quayY + 2, 560);
    // The legs stand at in0 - 45 and in1 + 45, midway between the rails at 30 and 60 from each
    // edge. Their feet reach 8 to either side, so they stay between the rails.
    Gantry(d, o, 360, in0 - 45, in1 + 45, quayY + 2, 560);
    // Sheds and a workshop on the port side, stores and a chimney on the starboard side.
    Shed(d, o, -360, -200, -200, 120, quayY + 2, 90, brick, roof);
    Shed(d, o, -360, 180, -200, 460, quayY + 2, 70, light, roof);
    Shed(d, o, 620, -180, 760, 80, quayY + 2, 80, brick, roof);
    mqo::Cylinder(o, brick, 14, 10, quayY + 2, 240, 12, mqo::Move(700, 0, 200));
    // The cap starts at 240 where the stack ends and is 1 wider than its top radius of 10, so it
    // shows as a rim.
    mqo::Cylinder(o, black, 11, 11, 240, 250, 12, mqo::Move(700, 0, 200));
    // Lamp posts along the quay.
    for (float z = -150; z <= 700; z += 170) {
        // At 90 from the edge the posts stand behind the outer crane rail at 60, out of the way of
        // the gantries.
        for (float x : {in0 - 90, in1 + 90}) {
            mqo::Cylinder(o, black, 1.5f, 1.5f, quayY + 2, quayY + 70, 6, mqo::Move(x, 0, z));
            mqo::Box(o, lamp, {x - 4, quayY + 70, z - 4}, {x + 4, quayY + 78, z + 4});
        }
    }
    // Stacks of plate and crates by the berth.
    for (int i = 0; i < 4; ++i) {
        mqo::Box(o, steel, {in1 + 110, quayY + 2 + i * 4, -100.0f + i * 3}, {in1 + 170, quayY + 6 + i * 4, -40.0f - i * 3});
        // Each crate is 22 wide on a pitch of 28, which leaves gaps of 6.
        mqo::Box(o, wood, {in0 - 170 + i * 28, quayY + 2, 520}, {in0 - 148 + i * 28, quayY + 24, 542});
    }
    return d;
}

Document Crane() {
    Document d;
    Object& o = d.Add("Crane");
    const int yellow = Mat(d, Paint::Yellow), black = Mat(d, Paint::Black), glass = Mat(d, Paint::Glass);
    // The signs give four legs at 30 from the centre. Their outer faces at 34 stay under the
    // platform, which reaches 36.
    for (int sx : {-1, 1}) {
        for (int sz : {-1, 1}) mqo::Box(o, yellow, {sx * 30.0f - 4, 0, sz * 30.0f - 4}, {sx * 30.0f + 4, 120, sz * 30.0f + 4});
    }
    mqo::Box(o, yellow, {-36, 120, -36}, {36, 130, 36});
    mqo::Box(o, yellow, {-20, 130, -25}, {20, 170, 20});
    mqo::Box(o, glass, {-18, 148, 20}, {18, 162, 21});
    // The jib reaching out over the water.
    mqo::Extrude(o, yellow, {{-20, 160}, {180, 230}, {180, 238}, {-20, 175}}, -4, 4, mqo::RotY(-90));
    // The cable ends at 232, inside the jib, whose underside is near 230 at this z and whose top
    // is near 238. It must follow if the jib's tip is moved; the hook block below it begins where
    // it stops, at 60.
    mqo::Box(o, black, {-2, 60, 176}, {2, 232, 180});
    mqo::Box(o, Mat(d, Paint::Signal), {-8, 50, 170}, {8, 60, 186});
    mqo::Box(o, black, {-18, 170, -25}, {18, 180, -5});
    return d;
}

Document Warehouse() {
    Document d;
    Object& o = d.Add("Warehouse");
    // The colour repeats the dock's brick because a material index belongs to the document that
    // made it and cannot be carried over from Dock.
    const int brick = d.AddMaterial("brick", {0.55f, 0.28f, 0.20f, 1});
    Shed(d, o, -100, -60, 100, 60, 0, 80, brick, Mat(d, Paint::Rust));
    // The sign sits above the door, which Shed makes 0.7 of the wall height: 56 here, 4 below the
    // sign's lower edge.
    mqo::Box(o, Mat(d, Paint::White), {-60, 60, 60}, {60, 72, 61});
    return d;
}

Document Lighthouse() {
    Document d;
    Object& o = d.Add("Lighthouse");
    const int white = Mat(d, Paint::White), red = Mat(d, Paint::Signal), black = Mat(d, Paint::Black),
              lamp = Mat(d, Paint::Lamp), rock = d.AddMaterial("rock", {0.50f, 0.48f, 0.45f, 1});
    mqo::Cylinder(o, rock, 45, 38, -10, 10, 14);
    for (int i = 0; i < 6; ++i) {
        // Each of the six sections narrows by 2, and the next starts at the radius where the last
        // one ended: 26 to 24, 24 to 22, down to 14 at y = 190. The gallery above relies on that
        // height, so a change in the count or the 30 moves everything on top.
        const float y0 = 10 + i * 30, r0 = 26 - i * 2.0f;
        mqo::Cylinder(o, i % 2 ? red : white, r0, r0 - 2, y0, y0 + 30, 16, {}, i == 0, false);
    }
    mqo::Cylinder(o, black, 22, 22, 190, 194, 16);
    mqo::Cylinder(o, lamp, 11, 11, 194, 214, 12);
    mqo::Cylinder(o, red, 13, 0, 214, 228, 12);
    o.facet = 30;
    return d;
}

// The colours and cap style that set one crew member apart; Figure shares the same body shape
// among them all.
struct Dress {
    Paint top, legs, hat;
    bool peaked;  // officer's cap
};

// A figure 55 units tall facing +z; arms are their own objects turning at the shoulders.
void Figure(Document& d, Anim& a, const Dress& dr, int gesture) {
    Object& body = d.Add("Body");
    const int top = Mat(d, dr.top), legs = Mat(d, dr.legs), skin = Mat(d, Paint::Skin), black = Mat(d, Paint::Black),
              hat = Mat(d, dr.hat);
    for (int s : {-1, 1}) {
        mqo::Box(body, legs, {s * 4.5f - 3.0f, 3, -2.5f}, {s * 4.5f + 3.0f, 26, 2.5f});
        // The shoe reaches 4 forward but only 3 back, so the toes point the way the figure faces.
        mqo::Box(body, black, {s * 4.5f - 3.2f, 0, -3.0f}, {s * 4.5f + 3.2f, 3, 4.0f});
    }
    mqo::Box(body, top, {-8.5f, 26, -4}, {8.5f, 44, 4});
    mqo::Box(body, skin, {-2, 44, -2}, {2, 46, 2});
    mqo::Sphere(body, skin, 5.0f, 10, 6, mqo::Move(0, 50, 0));
    if (dr.peaked) {
        mqo::Cylinder(body, hat, 5.6f, 5.8f, 53, 56, 12);
        mqo::Box(body, black, {-4, 53, 3}, {4, 53.8f, 7.5f});
    } else {
        mqo::Cylinder(body, hat, 5.3f, 5.5f, 52.5f, 55.5f, 12);
    }
    // This is the last use of body before d.Add runs again, so nothing here depends on an earlier
    // reference staying valid after an object is added. Keep body's parts above the arms.
    body.facet = 45;
    // The pivots lie 2 below the arms' tops at 44. At 10.5 from the centre an arm's inner face is
    // at 8.3, just inside the torso's side at 8.5, so no gap shows.
    const Vec shoulders[2] = {{-10.5f, 42, 0}, {10.5f, 42, 0}};
    const char* names[2] = {"ArmL", "ArmR"};
    for (int i = 0; i < 2; ++i) {
        // The second argument sets the depth below Body. ArmR is added last, so that the Hammer,
        // added later at depth 2, falls under it; reversing the arms would hang it on ArmL.
        Object& arm = d.Add(names[i], 1);
        const Vec s = shoulders[i];
        mqo::Box(arm, top, {s.x - 2.2f, 26, -2.2f}, {s.x + 2.2f, 44, 2.2f});
        mqo::Box(arm, skin, {s.x - 1.8f, 22, -1.8f}, {s.x + 1.8f, 26, 1.8f});
        // Without a pivot at the shoulder the keyed turns below would swing the arm about some
        // other point and pull it off the body. The name must match the object added above.
        a.Pivot(names[i], s);
    }
    // Idle gestures over four seconds: 0 waves, 1 salutes, 2 swings a hammer.
    a.Begin("idle", 240);
    a.Key("Body", 0);
    a.Key("ArmL", 0);
    switch (gesture) {
        case 0:
            // Two waves between 150 and 120 degrees, half a second each way at 60 frames a second.
            // Then the arm hangs at rest from 160 to 200 and is raised again by 240, matching
            // frame 0 so the loop joins.
            a.Key("ArmR", 0, {}, {0, 0, 150});
            a.Key("ArmR", 30, {}, {0, 0, 120});
            a.Key("ArmR", 60, {}, {0, 0, 150});
            a.Key("ArmR", 90, {}, {0, 0, 120});
            a.Key("ArmR", 120, {}, {0, 0, 150});
            a.Key("ArmR", 160);
            a.Key("ArmR", 200);
            a.Key("ArmR", 240, {}, {0, 0, 150});
            break;
        case 1:
            a.Key("ArmR", 0);
            a.Key("ArmR", 40);
            // The arm goes up in 20 frames, holds the salute for two seconds until 180, and drops
            // in another 20. Rest keys at both ends let the loop repeat without a jump.
            a.Key("ArmR", 60, {}, {-60, 0, 120});
            a.Key("ArmR", 180, {}, {-60, 0, 120});
            a.Key("ArmR", 200);
            a.Key("ArmR", 240);
            break;
        default:
            // Down in 20 frames and back up in 40, twice, so the blow is faster than the lift. The
            // arm then stays raised from 120 to 240, the pose it also starts from.
            a.Key("ArmR", 0, {}, {-120, 0, 0});
            a.Key("ArmR", 20, {}, {-20, 0, 0});
            a.Key("ArmR", 60, {}, {-120, 0, 0});
            a.Key("ArmR", 80, {}, {-20, 0, 0});
            a.Key("ArmR", 120, {}, {-120, 0, 0});
            a.Key("ArmR", 240, {}, {-120, 0, 0});
            break;
    }
    // Any gesture other than 0 or 1 takes the hammer swing above, but only 2 gets a hammer. A new
    // gesture needs its own case.
    if (gesture == 2) {
        Object& hammer = d.Add("Hammer", 2);
        // Built in the figure's own coordinates, not relative to the arm: the handle's x of 10 to
        // 11 runs through the hand, which is centred at 10.5 and spans y 22 to 26.
        mqo::Box(hammer, Mat(d, Paint::Wood), {10.0f, 20, -1}, {11.0f, 23, 12});
        mqo::Box(hammer, black, {9.0f, 19, 10}, {12.0f, 24, 14});
    }
}

}  // namespace

int WriteHarbor(const std::filesystem::path& root) {
    int bad = 0;
    // Each result is reduced to 0 or 1 and added up, so a failed model does not stop the others,
    // and any failure makes the function return -1.
    bad += mqo::WriteModel(root, "Doc", Dock()) != 0;
    bad += mqo::WriteModel(root, "Harbor/Crane", Crane()) != 0;
    bad += mqo::WriteModel(root, "Harbor/Warehouse", Warehouse()) != 0;
    bad += mqo::WriteModel(root, "Harbor/Lighthouse", Lighthouse()) != 0;
    const struct {
        const char* name;
        Dress dress;
        int gesture;
    } crew[] = {{"Sailor", {Paint::White, Paint::Navy, Paint::White, false}, 0},
                {"Officer", {Paint::Navy, Paint::Navy, Paint::White, true}, 1},
                {"Mechanic", {Paint::Khaki, Paint::Khaki, Paint::Khaki, false}, 2}};
    for (const auto& c : crew) {
        // A new document and animation for each figure, as Figure only adds to what it is given;
        // reusing them would pile one figure onto the last.
        Document d;
        Anim a;
        Figure(d, a, c.dress, c.gesture);
        bad += mqo::WriteModel(root, std::string("Harbor/") + c.name, d, &a) != 0;
    }
    return bad ? -1 : 0;
}

}  // namespace media::models
