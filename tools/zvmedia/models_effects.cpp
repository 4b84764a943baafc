// Shells, torpedo, depth charge and rocket (nose along -x, the way a shell turned by its flight
// angle flies), the effect cards EF_0 .. EF_3a and the editor's two cubes.
#include "models_common.h"

namespace media::models {

namespace {

Xf NoseMinusX() { return mqo::RotZ(90); }  // the y axis turned onto -x

// A round: body from the base to the ogive, then the point; `length` along -x.
Document Shell(float radius, float length, Paint band) {
    Document d;
    Object& o = d.Add("Shell");
    const int grey = Mat(d, Paint::GunGrey), b = Mat(d, band);
    const Xf nose = NoseMinusX();
    const float body = length * 0.6f;
    mqo::Cylinder(o, grey, radius, radius, -length * 0.5f, -length * 0.5f + body, 10, nose, true, false);
    mqo::Cylinder(o, b, radius * 1.02f, radius * 1.02f, -length * 0.4f, -length * 0.3f, 10, nose, false, false);
    mqo::Cylinder(o, grey, radius, 0.0f, -length * 0.5f + body, length * 0.5f, 10, nose, false, false);
    o.facet = 50;
    return d;
}

Document Torpedo() {
    Document d;
    Object& o = d.Add("Torpedo");
    const int grey = Mat(d, Paint::HullLight), black = Mat(d, Paint::Black), brass = Mat(d, Paint::Brass);
    const Xf nose = NoseMinusX();
    mqo::Cylinder(o, grey, 0.9f, 0.9f, -5.0f, 4.0f, 12, nose, false, false);
    mqo::Sphere(o, brass, 0.9f, 12, 4, mqo::Move(-4.0f, 0, 0) * nose, 0, 90);
    mqo::Cylinder(o, black, 0.3f, 0.9f, -6.5f, -5.0f, 12, nose, true, false);
    for (int i = 0; i < 4; ++i) {
        mqo::Box(o, black, {5.0f, 0.2f, -0.05f}, {6.2f, 1.4f, 0.05f}, mqo::RotX(90.0f * i + 45));
    }
    o.facet = 40;
    return d;
}

Document DepthCharge() {
    Document d;
    Object& o = d.Add("DepthCharge");
    const int black = Mat(d, Paint::Black), grey = Mat(d, Paint::GunGrey);
    mqo::Cylinder(o, black, 1.6f, 1.6f, -1.4f, 1.4f, 14, mqo::AlongX());
    for (float x : {-1.2f, 1.2f}) mqo::Cylinder(o, grey, 1.7f, 1.7f, -0.15f, 0.15f, 14, mqo::Move(x, 0, 0) * mqo::AlongX());
    o.facet = 40;
    return d;
}

Document Rocket() {
    Document d;
    Object& o = d.Add("Rocket");
    const int grey = Mat(d, Paint::GunGrey), red = Mat(d, Paint::Signal), lamp = Mat(d, Paint::Lamp);
    const Xf nose = NoseMinusX();
    mqo::Cylinder(o, grey, 0.6f, 0.6f, -2.5f, 1.5f, 10, nose, false, false);
    mqo::Cylinder(o, red, 0.6f, 0.0f, 1.5f, 3.0f, 10, nose, false, false);
    mqo::Cylinder(o, lamp, 0.45f, 0.0f, -2.5f, -4.0f, 10, nose, true, false);
    for (int i = 0; i < 4; ++i) {
        mqo::Box(o, grey, {1.6f, -0.05f, -0.05f}, {2.6f, 0.05f, 1.3f}, mqo::RotX(90.0f * i));
    }
    return d;
}

// Effect cards: unlit white (the animation image is the colour), UVs 0..1.
int EffectMaterial(Document& d) { return d.AddUnlit("effect", {1, 1, 1, 1}); }

// EF_0: the water column, a tall card standing on its foot; the game lowers it by 212.5 and scales 2.5.
Document WaterColumn() {
    Document d;
    Object& o = d.Add("Splash");
    mqo::Card(o, EffectMaterial(d), 36, 80, 180);
    return d;
}

// EF_1: the flat ring of a splash or a wake, lying on the water and facing up.
Document FlatRing() {
    Document d;
    Object& o = d.Add("Ring");
    const int m = EffectMaterial(d);
    const float h = 40;
    o.PolyUv({{-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}}, m, {0, 0, 1, 0, 1, 1, 0, 1});
    o.PolyUv({{h, 0, h}, {-h, 0, h}, {-h, 0, -h}, {h, 0, -h}}, m, {1, 0, 0, 0, 0, 1, 1, 1});
    return d;
}

// EF_2 and EF_3a: centred billboards (flash, smoke; explosions) that roll about their own z axis.
Document Billboard(const char* name, float half) {
    Document d;
    Object& o = d.Add(name);
    mqo::Card(o, EffectMaterial(d), half, -half, half);
    return d;
}

Document Cube(bool cursor) {
    Document d;
    Object& o = d.Add("Cube");
    const int m = cursor ? d.AddUnlit("cursor", {0.35f, 0.85f, 1.0f, 0.45f})
                         : d.AddMaterial("pick", {0.7f, 0.7f, 0.7f, 1.0f});
    mqo::Box(o, m, {-kHalf, -kHalf, -kHalf}, {kHalf, kHalf, kHalf});
    o.smooth = false;
    if (cursor) {
        // Bright edges so the cursor reads against any block.
        const int edge = d.AddUnlit("cursor_edge", {0.8f, 1.0f, 1.0f, 0.9f});
        const float a = kHalf + 0.05f, t = 0.35f;
        for (int s : {-1, 1}) {
            for (int u : {-1, 1}) {
                mqo::Box(o, edge, {-a, s * a - t, u * a - t}, {a, s * a + t, u * a + t});
                mqo::Box(o, edge, {s * a - t, -a, u * a - t}, {s * a + t, a, u * a + t});
                mqo::Box(o, edge, {s * a - t, u * a - t, -a}, {s * a + t, u * a + t, a});
            }
        }
    }
    return d;
}

}  // namespace

int WriteProjectiles(const std::filesystem::path& root) {
    int bad = 0;
    bad += mqo::WriteModel(root, "Shell/Shell_S", Shell(0.5f, 3.0f, Paint::Brass)) != 0;
    bad += mqo::WriteModel(root, "Shell/Shell_M", Shell(0.9f, 5.0f, Paint::Yellow)) != 0;
    bad += mqo::WriteModel(root, "Shell/Shell_L", Shell(1.5f, 8.0f, Paint::Signal)) != 0;
    bad += mqo::WriteModel(root, "Shell/Torpedo", Torpedo()) != 0;
    bad += mqo::WriteModel(root, "Shell/DepthCharge", DepthCharge()) != 0;
    bad += mqo::WriteModel(root, "Shell/Rocket", Rocket()) != 0;
    return bad ? -1 : 0;
}

int WriteEffects(const std::filesystem::path& root) {
    int bad = 0;
    bad += mqo::WriteModel(root, "EF_0", WaterColumn()) != 0;
    bad += mqo::WriteModel(root, "EF_1", FlatRing()) != 0;
    bad += mqo::WriteModel(root, "EF_2", Billboard("Puff", 60)) != 0;
    bad += mqo::WriteModel(root, "EF_3a", Billboard("Blast", 100)) != 0;
    bad += mqo::WriteModel(root, "AllowCube", Cube(true)) != 0;
    bad += mqo::WriteModel(root, "Cube", Cube(false)) != 0;
    return bad ? -1 : 0;
}

}  // namespace media::models
