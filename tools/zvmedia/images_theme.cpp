// The shared look of the interface: panels, paper, buttons, headings and text colours.
#include "images_theme.h"

#include <cmath>

namespace media::theme {

using namespace draw;

// Paints the shared interface pieces into the caller's image, back to front: later shapes cover
// earlier ones, so the order of calls inside a function is its layering. Lettering is first
// rendered to a mask, whose size decides where it goes, and then drawn with one of the look
// builders near the end. The gradients work in absolute image coordinates, so a look has to be
// built for the place where its text will stand. The only state kept between calls is the finished
// backdrop.
void NavyPanel(Image& img, float x0, float y0, float x1, float y1, float radius, float alpha) {
    // The shadow goes down first, so the panel leaves it showing mainly along the right and
    // bottom. Its strength follows alpha, so a fainter panel casts a fainter shadow.
    FillRoundRect(img, x0 + 3, y0 + 4, x1 + 3, y1 + 4, radius, Solid(Rgb(0, 0, 0, 0.35f * alpha)));
    FillRoundRect(img, x0, y0, x1, y1, radius,
                  Vertical(y0, y1, WithAlpha(palette::NavyLight, alpha), WithAlpha(palette::NavyDeep, alpha)));
    // A faint sheen across the top third.
    FillRoundRect(img, x0 + 4, y0 + 4, x1 - 4, y0 + (y1 - y0) * 0.35f, std::max(0.0f, radius - 4),
                  Vertical(y0, y0 + (y1 - y0) * 0.35f, Rgb(255, 255, 255, 0.07f), Rgb(255, 255, 255, 0.0f)));
    StrokeRoundRect(img, x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, radius, 2.5f, palette::Brass);
    // The inner rim's radius shrinks with its inset to follow the outer corner, and stops at 0
    // when radius is below 5.
    StrokeRoundRect(img, x0 + 6, y0 + 6, x1 - 6, y1 - 6, std::max(0.0f, radius - 5), 1.0f,
                    WithAlpha(palette::BrassDark, 0.9f));
    // Both sizes must pass: with rivets 11 in from each side, a panel 40 high would have its two
    // rows only 18 apart.
    if (x1 - x0 > 60 && y1 - y0 > 40) {
        const float inset = 11;
        for (const auto& p : {Point{x0 + inset, y0 + inset}, Point{x1 - inset, y0 + inset}, Point{x0 + inset, y1 - inset},
                              Point{x1 - inset, y1 - inset}}) {
            // The gradient's centre is moved up and left of the disc's, which makes the rivet look
            // lit from there.
            FillDisc(img, p.x, p.y, 2.6f, Radial(p.x - 0.8f, p.y - 0.8f, 2.6f, palette::BrassLight, palette::BrassDark));
        }
    }
}

// The seed picks the grain, but the noise is sampled at image coordinates, so moving a sheet
// changes its pattern too.
void PaperSheet(Image& img, float x0, float y0, float x1, float y1, unsigned seed) {
    FillRect(img, x0 + 4, y0 + 5, x1 + 4, y1 + 5, Solid(Rgb(0, 0, 0, 0.4f)));
    FillRect(img, x0, y0, x1, y1, [=](float x, float y) {
        const float n = Fbm(x / 40.0f, y / 40.0f, seed, 4);
        const float edge = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
        // Distance to the nearest side darkens the outer 40 pixels. With n = 0.5, age is 0.425 at
        // the very edge and 0.175 from 40 pixels inwards.
        const float age = 0.25f * (1 - SmoothStep(0, 40, edge)) + 0.35f * n;
        return Mix(palette::Paper, palette::PaperDark, Clamp01(age));
    });
    StrokeRoundRect(img, x0 + 14, y0 + 14, x1 - 14, y1 - 14, 0, 1.5f, WithAlpha(palette::Ink, 0.75f));
    StrokeRoundRect(img, x0 + 18, y0 + 18, x1 - 18, y1 - 18, 0, 0.8f, WithAlpha(palette::Ink, 0.55f));
}

// Plate, rim and top highlight are drawn before the label, which is centred by the size of its
// rendered mask and may be larger than the plate, as nothing scales it down.
void Button(Image& img, float x0, float y0, float x1, float y1, const std::string& label, int px, bool lit) {
    const Colour top = lit ? Rgb(92, 120, 170) : Rgb(50, 74, 120);
    const Colour bottom = lit ? Rgb(40, 62, 110) : Rgb(20, 34, 66);
    FillRoundRect(img, x0, y0, x1, y1, 4, Vertical(y0, y1, top, bottom));
    StrokeRoundRect(img, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, 4, 1.4f, lit ? palette::BrassLight : palette::Brass);
    Line(img, x0 + 4, y0 + 2.5f, x1 - 4, y0 + 2.5f, 1, Rgb(255, 255, 255, 0.18f));
    if (!label.empty()) {
        text::Style s{px, 0.3f, 0};
        const text::Mask m = text::Render(label, s);
        // Rounding keeps the mask on whole pixels. The lit look spans the plate's height, not the
        // text's, so the letters show only the middle of the brass gradient.
        text::DrawMask(img, m, std::round((x0 + x1 - m.width) / 2), std::round((y0 + y1 - m.height) / 2),
                       lit ? BrassLook(y0, y1, 1.5f) : WhiteLook(1.5f));
    }
}

void Heading(Image& img, const std::string& label, float cx, float y, int px) {
    // Weight and spacing grow with the size: px = 44 gives 2 extra pixels of stroke and 4.4 after
    // each character.
    text::Style s{px, px / 22.0f, px / 10.0f};
    const text::Mask m = text::Render(label, s);
    text::DrawMask(img, m, std::round(cx - m.width / 2.0f), y, BrassLook(y, y + m.height, 2.0f));
    // The rule reaches 30 beyond the text on both sides: a mask 200 wide gets a rule 260 long, and
    // the thin one below it is 236.
    const float ry = y + m.height + 2, half = m.width / 2.0f + 30;
    Line(img, cx - half, ry, cx + half, ry, 2, palette::Brass);
    Line(img, cx - half + 12, ry + 4, cx + half - 12, ry + 4, 1, palette::BrassDark);
    FillPolygon(img, {{cx, ry - 5}, {cx + 5, ry}, {cx, ry + 5}, {cx - 5, ry}}, Solid(palette::BrassLight));
}

const Image& Backdrop() {
    static Image img;
    // A non-zero width marks the image as already drawn. Callers share this one image, so drawing
    // over it takes a copy.
    if (img.width != 0) return img;
    const unsigned seed = 11;
    img = Image(800, 600);
    FillRect(img, 0, 0, 800, 600, [=](float x, float y) {
        // Dividing x by more than y stretches the noise sideways into streaks of cloud and swell.
        const float n = Fbm(x / 160.0f, y / 60.0f, seed, 5);
        const Colour sky = Mix(Rgb(30, 44, 78), Rgb(70, 84, 112), Clamp01(y / 330.0f));
        const Colour sea = Mix(Rgb(22, 40, 66), Rgb(6, 14, 30), Clamp01((y - 340) / 260.0f));
        Colour c = y < 340 ? sky : sea;
        // Noise of 0.5 leaves the colour as it is; 0 darkens it to 0.82 and 1 brightens it to
        // 1.18.
        return Scale(c, 0.82f + 0.36f * n);
    });
    Line(img, 0, 340, 800, 340, 1.5f, Rgb(150, 160, 180, 0.5f));
    // Vignette.
    FillRect(img, 0, 0, 800, 600, [](float x, float y) {
        // An elliptical distance from the centre. A corner comes to about 1.32, past the 1.25
        // limit, and so gets the full 0.55 of black.
        const float d = std::hypot((x - 400) / 420.0f, (y - 300) / 330.0f);
        return Rgb(0, 0, 0, 0.55f * SmoothStep(0.6f, 1.25f, d));
    });
    return img;
}

// Works in hundredths of size. Ring, shank, stock and arms are joined by taking the smallest
// distance, so they fill as one shape without seams; flukes and the bottom point are added as
// polygons.
void Anchor(Image& img, float cx, float cy, float size, const Paint& paint) {
    const float s = size / 100.0f, w = 7 * s;
    const float top = cy - 50 * s;
    auto sdf = [=](float px, float py) {
        // The absolute distance to the circle less half the stroke turns a disc into a ring: at
        // size 100 it covers radii 3.5 to 10.5.
        float d = std::fabs(CircleSdf(px, py, cx, top + 9 * s, 7 * s)) - w / 2;                  // ring
        d = std::min(d, SegmentDistance(px, py, cx, top + 16 * s, cx, cy + 44 * s) - w / 2);     // shank
        d = std::min(d, SegmentDistance(px, py, cx - 24 * s, top + 26 * s, cx + 24 * s, top + 26 * s) - w / 2);
        // The arms: the lower part of a circle round the shank's middle.
        const float acx = cx, acy = cy + 4 * s, ar = 40 * s;
        const float ang = std::atan2(py - acy, px - acx);
        // y grows downwards, so positive angles lie below the centre. The limits, about 20 and 160
        // degrees, cut the circle to its lower arc.
        if (ang > 0.35f && ang < 2.79f) d = std::min(d, std::fabs(CircleSdf(px, py, acx, acy, ar)) - w / 2);
        return d;
    };
    FillSdf(img, cx - 50 * s, top - 2, cx + 50 * s, cy + 52 * s, sdf, paint);
    // Flukes at the ends of the arms.
    for (float side : {-1.0f, 1.0f}) {
        // 0.35 is the angle where the arc ends, so this point is the arm's tip; changing one means
        // changing the other.
        const float ex = cx + side * 40 * s * std::cos(0.35f), ey = cy + 4 * s + 40 * s * std::sin(0.35f);
        FillPolygon(img, {{ex - side * 6 * s, ey + 6 * s}, {ex + side * 8 * s, ey - 12 * s}, {ex + side * 7 * s, ey + 4 * s}},
                    paint);
    }
    FillPolygon(img, {{cx - 6 * s, cy + 40 * s}, {cx + 6 * s, cy + 40 * s}, {cx, cy + 50 * s}}, paint);
}

void ShipSilhouette(Image& img, float x, float y, float length, Colour c) {
    // Drawn opaque on a scratch image first, so overlapping parts do not darken each other.
    Image ship(img.width, img.height);
    const Paint paint = Solid(WithAlpha(c, 1.0f));
    const float u = length / 100.0f;
    // Coordinates are hundredths of the length from the stern, with b counted upwards from the
    // waterline. At length 200, P(100, 8.5) lies 200 right of x and 17 above y.
    auto P = [&](float a, float b) { return Point{x + a * u, y - b * u}; };
    auto box = [&](float a0, float b0, float a1, float b1) { FillPolygon(ship, {P(a0, b0), P(a1, b0), P(a1, b1), P(a0, b1)}, paint); };
    FillPolygon(ship, {P(0, 5), P(60, 5), P(70, 6), P(100, 8.5f), P(95, -3), P(3, -3)}, paint);  // hull with a raised bow
    box(12, 5, 30, 9);                                                                           // aft deckhouse
    box(34, 5, 64, 10);                                                                          // superstructure
    box(51, 10, 63, 14);                                                                         // the bridge tower
    box(52.5f, 14, 61.5f, 18);
    box(54, 18, 60, 22);
    box(55.5f, 22, 58.5f, 25);
    FillPolygon(ship, {P(40, 10), P(46, 10), P(45, 20), P(39.5f, 20)}, paint);                    // raked funnel
    box(56.6f, 25, 57.4f, 33);                                                                    // masts
    box(25.6f, 9, 26.4f, 20);
    const float turrets[3] = {18, 73, 83};
    for (int i = 0; i < 3; ++i) {
        // The first turret points aft, the other two towards the bow.
        const float t = turrets[i], dir = i == 0 ? -1.0f : 1.0f;
        // Follows the hull's top line so turrets sit on the rising deck: 5 at 18, 6.25 at 73 and
        // about 7.08 at 83.
        const float deck = t < 60 ? 5.0f : (t < 70 ? 5 + (t - 60) / 10 : 6 + (t - 70) / 30 * 2.5f);
        FillPolygon(ship, {P(t - 3.5f, deck - 0.5f), P(t + 3.5f, deck - 0.5f), P(t + 2.8f, deck + 3.5f), P(t - 2.8f, deck + 3.5f)},
                    paint);
        Line(ship, x + (t + dir * 2) * u, y - (deck + 2) * u, x + (t + dir * 10) * u, y - (deck + 2.6f) * u,
             std::max(1.0f, 0.9f * u), WithAlpha(c, 1.0f));
    }
    // The colour's alpha is applied once here, to the finished shape.
    Composite(img, ship, 0, 0, c.a);
}

text::Look BrassLook(float top, float bottom, float edge) {
    text::Look l;
    const float mid = (top + bottom) / 2;
    // Captured by value, since the look outlives this call. With top 100 and bottom 140, y = 110
    // is halfway from light to plain brass. Bottom must be greater than top, because each half
    // divides by its height.
    l.fill = [=](float, float y) {
        return y < mid ? Mix(palette::BrassLight, palette::Brass, Clamp01((y - top) / (mid - top)))
                       : Mix(palette::Brass, palette::BrassDark, Clamp01((y - mid) / (bottom - mid)));
    };
    l.edge = Rgb(16, 12, 6, 0.95f);
    l.edgeWidth = edge;
    return l;
}

text::Look WhiteLook(float edge) {
    text::Look l;
    l.fill = Solid(palette::OffWhite);
    l.edge = Rgb(0, 0, 0, 0.95f);
    l.edgeWidth = edge;
    return l;
}

// Sets no edge, so the default alpha of 0 leaves the ink plain.
text::Look InkLook() {
    text::Look l;
    l.fill = Solid(palette::Ink);
    return l;
}

text::Look RedLook(float edge) {
    text::Look l;
    l.fill = Solid(palette::Red);
    if (edge > 0) {
        l.edge = Rgb(20, 0, 0, 0.9f);
        l.edgeWidth = edge;
    }
    return l;
}

// Counts instead of stopping, so a group can go on to its next image.
void Save(const std::filesystem::path& root, const std::string& relative, const Image& img, int& failures) {
    if (WritePng(root, relative, img) != 0) ++failures;
}

}  // namespace media::theme
