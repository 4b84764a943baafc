// The battle's head-up display: crosshairs, the salvo mark, the compass, the anchor mark, the
// reload label and bar, the weapon states, the weapon-list row, the speech balloon, the name-plate
// backgrounds and the network waiting animation.
//
// Sizes follow where the display draws them: crosshairs 128 x 128 at (336, 236) (centred on the
// screen), the salvo mark 256 x 256 at (272, 172), the compass 256 x 256 drawn at half scale,
// the reload labels 128 x 16 at (336, 364), the reload bar 100 x 10 at (345, 424) (the fill is
// clipped to 100 px at full), the weapon-state marks 145 x 56 at (339, 378), the weapon-list row
// 200 x 20, the balloon 256 x 128 (text at (25, 15), 39, 63), the plates 256 x 128 (stretched
// onto 256 x 80 with the name at y 30), "NetLoad.png" 12 frames of 128 x 128, four across.
#include <cmath>
#include <string>

#include "images_theme.h"

namespace media {
namespace {

using namespace draw;
using theme::Save;
namespace palette = theme::palette;

// The trailing slash is needed, because WriteHudImages appends the bare file names straight to
// this.
const std::string kMenuDir = "Img/Menu/";
constexpr float kPi = 3.14159265f;

// A line with a dark edge so that it reads over sky and sea alike.
void EdgedLine(Image& img, float x0, float y0, float x1, float y1, float w, Colour c) {
    // The dark line is two pixels wider and goes down first, so one pixel of it stays visible on
    // each side of the coloured line. Swapping the two calls would bury the colour.
    Line(img, x0, y0, x1, y1, w + 2, Rgb(0, 0, 0, 0.6f));
    Line(img, x0, y0, x1, y1, w, c);
}

// Both crosshairs share the ring, arms and range marks. The salvo variant changes the colour and
// adds an outer ring with diagonal ticks. The arms stop at 52 and start again at 76, which leaves
// 12 pixels free on each side of the centre dot.
Image Crosshair(bool salvo) {
    Image img(128, 128);
    const Colour c = salvo ? Rgb(255, 150, 110) : Rgb(236, 240, 232);
    StrokeCircle(img, 64, 64, 30, 3, Rgb(0, 0, 0, 0.5f));
    StrokeCircle(img, 64, 64, 30, 1.2f, c);
    EdgedLine(img, 4, 64, 52, 64, 1.4f, c);
    EdgedLine(img, 76, 64, 124, 64, 1.4f, c);
    EdgedLine(img, 64, 4, 64, 52, 1.4f, c);
    EdgedLine(img, 64, 76, 64, 124, 1.4f, c);
    // Range marks below the centre.
    for (int i = 1; i <= 4; ++i) {
        // The marks go down in steps of 10 and get shorter: the first is at y 74 with a half width
        // of 7.5, the fourth at y 104 with 3.
        const float y = 64 + 10.0f * i, half = 9.0f - i * 1.5f;
        EdgedLine(img, 64 - half, y, 64 + half, y, 1, c);
    }
    FillDisc(img, 64, 64, 1.8f, Solid(c));
    if (salvo) {
        StrokeCircle(img, 64, 64, 40, 1.2f, Rgb(255, 150, 110, 0.8f));
        for (int i = 0; i < 4; ++i) {
            // Starting at 45 degrees puts the ticks between the four arms. They run from radius 36
            // to 46, so they cross the ring at radius 40.
            const float a = kPi / 4 + i * kPi / 2;
            EdgedLine(img, 64 + 36 * std::cos(a), 64 + 36 * std::sin(a), 64 + 46 * std::cos(a), 64 + 46 * std::sin(a), 2, c);
        }
    }
    return img;
}

Image SalvoMark() {
    Image img(256, 256);
    const Colour c = Rgb(255, 120, 80, 0.9f);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks left or right and the high bit top or bottom, so i = 0 gives the
        // corner (18, 28) and i = 3 gives (238, 228). Subtracting the same sign below makes both
        // legs of each corner point inwards.
        const float sx = i % 2 ? 1.0f : -1.0f, sy = i / 2 ? 1.0f : -1.0f;
        const float x = 128 + sx * 110, y = 128 + sy * 100;
        EdgedLine(img, x, y, x - sx * 26, y, 2.5f, c);
        EdgedLine(img, x, y, x, y - sy * 26, 2.5f, c);
    }
    text::Style s{24, 1.2f, 8};
    text::Look look = theme::RedLook(2);
    look.fill = Vertical(0, 40, Rgb(255, 190, 120), Rgb(226, 60, 40));
    text::DrawCentred(img, "一斉射", 128, 12, s, look);
    return img;
}

Image Compass() {
    Image img(256, 256);
    const float cx = 128, cy = 128;
    FillDisc(img, cx, cy, 124, Radial(cx, cy - 30, 150, Rgb(34, 56, 98, 0.85f), Rgb(6, 12, 30, 0.85f)));
    StrokeCircle(img, cx, cy, 122, 4, palette::Brass);
    StrokeCircle(img, cx, cy, 92, 1.5f, palette::BrassDark);
    for (int d = 0; d < 360; d += 10) {
        // Taking off a quarter turn puts 0 degrees at the top. Since y grows downwards, angles
        // then run clockwise as on a real compass: d = 90 points to the right.
        const float a = d * kPi / 180 - kPi / 2;
        // Every third tick is a main one, starting at radius 102 instead of 110, so it is 16
        // pixels long against 8.
        const float inner = d % 30 == 0 ? 102.0f : 110.0f;
        Line(img, cx + inner * std::cos(a), cy + inner * std::sin(a), cx + 118 * std::cos(a), cy + 118 * std::sin(a),
             d % 30 == 0 ? 3.0f : 2.0f, palette::BrassLight);
    }
    // The rose: four long points and four short ones.
    for (int i = 0; i < 8; ++i) {
        // Even i are the four main directions and odd i the diagonals between them. The value w is
        // half the width of a point at its base, measured square to its axis.
        const float a = i * kPi / 4 - kPi / 2, len = i % 2 ? 46.0f : 84.0f, w = i % 2 ? 9.0f : 14.0f;
        const Point tip{cx + len * std::cos(a), cy + len * std::sin(a)};
        const Point l{cx + w * std::cos(a - kPi / 2), cy + w * std::sin(a - kPi / 2)};
        const Point r{cx + w * std::cos(a + kPi / 2), cy + w * std::sin(a + kPi / 2)};
        const Colour col = i == 0 ? palette::RedLight : (i % 2 ? palette::BrassDark : palette::OffWhite);
        // Each point is two triangles that meet along its axis. Painting the second at 0.7
        // brightness makes the flat shape look like a raised ridge.
        FillPolygon(img, {tip, l, {cx, cy}}, Solid(col));
        FillPolygon(img, {tip, {cx, cy}, r}, Solid(Scale(col, 0.7f)));
    }
    // The hub has to follow the rose, as it covers the spot where all eight points meet.
    FillDisc(img, cx, cy, 8, Radial(cx - 2, cy - 2, 8, palette::BrassLight, palette::BrassDark));
    // The order is clockwise from the top, matching the angle worked out from i in the loop below.
    const char* names[4] = {"北", "東", "南", "西"};
    text::Style s{30, 1.2f, 0};
    for (int i = 0; i < 4; ++i) {
        const float a = i * kPi / 2 - kPi / 2;
        const text::Mask m = text::Render(names[i], s);
        text::Look look = i == 0 ? theme::RedLook(2) : theme::WhiteLook(2);
        if (i == 0) look.fill = Solid(palette::RedLight);
        // Each letter is given a further quarter turn, with north left at 0. This is the position
        // angle without the offset that moved north to the top.
        look.angle = i * kPi / 2;
        // Half the mask size is taken off so that the letter is centred at radius 74. That lies
        // within the long points, which reach 84, so the letters must be drawn after the rose.
        text::DrawMask(img, m, cx + 74 * std::cos(a) - m.width / 2.0f, cy + 74 * std::sin(a) - m.height / 2.0f, look);
    }
    return img;
}

Image AnchorMark() {
    Image img(64, 64);
    // The dark anchor is larger (58 against 54) and sits 1 pixel right and 2 down, so it shows as
    // an edge and shadow once the brass one covers it.
    theme::Anchor(img, 32, 33, 58, Solid(Rgb(0, 0, 0, 0.6f)));
    theme::Anchor(img, 31, 31, 54, Vertical(4, 60, palette::BrassLight, palette::BrassDark));
    return img;
}

Image ReloadTrough() {
    Image img(100, 10);
    FillRect(img, 0, 0, 100, 10, Solid(Rgb(0, 0, 0, 0.65f)));
    // Pixel centres lie at half coordinates, so an outline at 0.5 and 99.5 runs through the middle
    // of the outermost pixels.
    StrokeRoundRect(img, 0.5f, 0.5f, 99.5f, 9.5f, 0, 1, palette::Brass);
    return img;
}

// Same size as the trough, so the two line up when drawn at one position. The shading runs from
// top to bottom and there is no frame, so the bar looks right wherever its right end is clipped.
Image ReloadFill() {
    Image img(100, 10);
    FillRect(img, 0, 0, 100, 10, Vertical(0, 10, Rgb(255, 236, 160), Rgb(200, 120, 30)));
    Line(img, 0, 2, 100, 2, 1, Rgb(255, 255, 255, 0.4f));
    return img;
}

Image ReloadLabel(const std::string& label, Colour c) {
    Image img(128, 16);
    text::Style s{14, 0.4f, 1};
    text::Look look = theme::WhiteLook(1.5f);
    // Only the fill is replaced; the rest of the white look stays, so the two labels differ just
    // in wording and colour.
    look.fill = Solid(c);
    text::Draw(img, label, 8, -1, s, look);
    return img;
}

// The frame is worn with seed and the lettering with seed + 1, so their gaps do not follow the
// same pattern. Callers should therefore space their seeds by at least two, as 61 and 63 do.
Image WeaponState(const std::string& label, Colour ink, unsigned seed) {
    Image img(145, 56);
    FillRoundRect(img, 2, 2, 143, 54, 4, Solid(Rgb(0, 0, 0, 0.45f)));
    // Noise below 0.25 leaves a hole, noise above 0.4 gives full ink, and the range between makes
    // a soft edge. Dividing by 4 sets the size of the patches in pixels.
    auto worn = [=](float x, float y) { return WithAlpha(ink, SmoothStep(0.25f, 0.4f, Fbm(x / 4.0f, y / 4.0f, seed, 3))); };
    // The absolute value turns the filled rectangle into a band along its edge, 1.8 pixels to
    // either side and so 3.6 wide.
    FillSdf(img, 0, 0, 145, 56, [](float x, float y) { return std::fabs(RoundRectSdf(x, y, 5, 5, 140, 51, 3)) - 1.8f; }, worn);
    // size() counts bytes, not characters. In UTF-8 the two-character label is 6 bytes and gets
    // size 32, while the four-character one is 12 bytes and drops to 26 to fit the width.
    text::Style s{label.size() > 6 ? 26 : 32, 1.5f, 2};
    text::Mask m = text::Render(label, s);
    // The wear is applied to the mask itself, so it belongs between rendering and drawing.
    text::Wear(m, 0.25f, seed + 1);
    text::Look look;
    look.fill = Solid(ink);
    look.angle = -0.05f;
    // 72.5 and 28 are the middle of the 145 x 56 image. Rounding keeps the mask on whole pixels.
    text::DrawMask(img, m, std::round(72.5f - m.width / 2.0f), std::round(28 - m.height / 2.0f), look);
    return img;
}

Image WeaponRow() {
    Image img(200, 20);
    FillRect(img, 0, 1, 200, 19, Horizontal(0, 200, Rgb(16, 30, 62, 0.85f), Rgb(16, 30, 62, 0.1f)));
    Line(img, 0, 19, 170, 19, 1, WithAlpha(palette::Brass, 0.8f));
    FillPolygon(img, {{3, 4}, {11, 10}, {3, 16}}, Solid(palette::BrassLight));
    return img;
}

Image Balloon() {
    Image img(256, 128);
    const float x0 = 6, y0 = 4, x1 = 250, y1 = 94;
    auto shape = [=](float px, float py) {
        const float body = RoundRectSdf(px, py, x0, y0, x1, y1, 12);
        // The tail starts at y 88, inside the body that ends at 94. Through this overlap the
        // smaller of the two distances describes one joined outline, with no rim between body and
        // tail.
        const float tail = PolygonSdf(px, py, {{28, 88}, {62, 88}, {22, 124}});
        return std::min(body, tail);
    };
    // Sampling the shape at (px - 2, py - 3) moves it 2 right and 3 down. The tip of the tail then
    // reaches y 127, still inside the image.
    FillSdf(img, 0, 0, 256, 128, [=](float px, float py) { return shape(px - 2, py - 3); }, Solid(Rgb(0, 0, 0, 0.35f)));
    FillSdf(img, 0, 0, 256, 128, shape, Vertical(0, 128, Rgb(30, 50, 92, 0.88f), Rgb(8, 16, 38, 0.88f)));
    // The rim covers distances from -2.4 to 0, so it lies wholly inside the outline and does not
    // make the balloon larger.
    FillSdf(img, 0, 0, 256, 128, [=](float px, float py) { return std::fabs(shape(px, py) + 1.2f) - 1.2f; },
            Solid(palette::Brass));
    // This rule separates the first text line, at y 15, from the ones at 39 and 63.
    Line(img, 22, 37, 234, 37, 1, WithAlpha(palette::BrassDark, 0.8f));
    return img;
}

// Name plates: style 0 left (name from x 15), 1 centred, 2 right (name ends at 241).
// `tint` 0 standard, 1 own side, 2 other side.
Image NamePlate(int style, int tint) {
    Image img(256, 128);
    // tint indexes both tables unchecked and must be 0 to 2. A style other than 0 or 1 is drawn as
    // the right-hand plate.
    const Colour base[3] = {Rgb(18, 26, 44), Rgb(20, 56, 120), Rgb(120, 20, 20)};
    const Colour rim[3] = {palette::Brass, Rgb(170, 210, 255), Rgb(255, 170, 120)};
    const Colour body = base[tint];
    const float top = 30, bottom = 98;
    if (style == 1) {
        // A ribbon with notched ends.
        FillPolygon(img, {{2, top + 6}, {30, top + 6}, {30, bottom - 6}, {2, bottom - 6}, {14, (top + bottom) / 2}},
                    Solid(Scale(body, 0.6f)));
        FillPolygon(img, {{254, top + 6}, {226, top + 6}, {226, bottom - 6}, {254, bottom - 6}, {242, (top + bottom) / 2}},
                    Solid(Scale(body, 0.6f)));
        // The band starts at 22 while the darker ends reach in to 30, so it overlaps them by 8
        // pixels and they look folded behind it. It must come after them.
        FillRect(img, 22, top, 234, bottom, Vertical(top, bottom, Scale(body, 1.6f), body));
        Line(img, 22, top + 4, 234, top + 4, 2, rim[tint]);
        Line(img, 22, bottom - 4, 234, bottom - 4, 2, rim[tint]);
    } else {
        const bool left = style == 0;
        FillRect(img, 0, top, 256, bottom, [=](float x, float y) {
            // t is 0 at the plate's own side and 1 at the far side, so one fade serves both. The
            // left plate holds its full alpha up to about x 141 and is clear at 256.
            const float t = left ? x / 256 : 1 - x / 256;
            Colour c = Mix(Scale(body, 1.6f), body, Clamp01((y - top) / (bottom - top)));
            c.a = 0.95f * (1 - SmoothStep(0.55f, 1.0f, t));
            return c;
        });
        // Drawn pixel by pixel because the alpha changes along the rule. The second row at 0.6
        // softens its lower edge, and the fade ends at 0.95, before that of the plate.
        auto rule = [&](float y) {
            for (int x = 0; x < 256; ++x) {
                const float t = left ? x / 256.0f : 1 - x / 256.0f;
                const float a = 1 - SmoothStep(0.5f, 0.95f, t);
                Blend(img, x, static_cast<int>(y), rim[tint], a);
                Blend(img, x, static_cast<int>(y) + 1, rim[tint], a * 0.6f);
            }
        };
        rule(top + 3);
        rule(bottom - 5);
        const float tab = left ? 4 : 246;
        FillRect(img, tab, top + 3, tab + 6, bottom - 3, Solid(rim[tint]));
    }
    return img;
}

Image NetLoad() {
    Image img(512, 384);
    for (int f = 0; f < 12; ++f) {
        // Each frame on its own 128 x 128 image, so that nothing spills into its neighbours.
        Image frame(128, 128);
        const float cx = 64, cy = 58;
        FillDisc(frame, cx, cy, 53, Solid(Rgb(6, 12, 30, 0.55f)));
        for (int k = 0; k < 12; ++k) {
            // Adding 12 keeps the left side of % from going negative: f = 0 and k = 1 give 11. The
            // dot before the lit one has age 1, so the tail trails behind as the light moves
            // clockwise.
            const int age = (f - k + 12) % 12;  // 0: the lit dot
            const float a = k * kPi / 6 - kPi / 2;
            // Brightness drops by a sixth per step, so age 3 gives 0.5, and from age 6 on it rests
            // at the 0.15 floor.
            const float glow = std::max(0.15f, 1 - age / 6.0f);
            FillDisc(frame, cx + 47 * std::cos(a), cy + 47 * std::sin(a), 3.6f,
                     Solid(Mix(palette::BrassDark, palette::BrassLight, glow)));
        }
        // A ship's wheel turning slowly (its spokes repeat every 45 degrees).
        const float turn = f * (kPi / 4) / 12;
        // The wheel advances 3.75 degrees a frame. After twelve frames that is 45 degrees, one
        // spoke spacing, so frame 0 follows the last without a jump.
        for (int k = 0; k < 8; ++k) {
            const float a = turn + k * kPi / 4;
            Line(frame, cx, cy, cx + 31 * std::cos(a), cy + 31 * std::sin(a), 3.2f, palette::Brass);
            FillDisc(frame, cx + 33 * std::cos(a), cy + 33 * std::sin(a), 3.2f, Solid(palette::BrassLight));
        }
        StrokeCircle(frame, cx, cy, 22, 4.5f, palette::Brass);
        FillDisc(frame, cx, cy, 6, Radial(cx - 2, cy - 2, 6, palette::BrassLight, palette::BrassDark));
        text::Style st{13, 0.3f, 1};
        text::DrawCentred(frame, "通信中", cx, 108, st, theme::WhiteLook(1.5f));
        // Frames fill the sheet row by row: frame 6 goes to column 2 of row 1, at (256, 128).
        Blit(img, frame, (f % 4) * 128, (f / 4) * 128);
    }
    return img;
}

}  // namespace

// One counter is passed through every Save and returned. It is not looked at in between, so a
// failed image does not keep the later ones from being tried.
int WriteHudImages(const std::filesystem::path& root) {
    int failures = 0;
    Save(root, kMenuDir + "Crs1.png", Crosshair(false), failures);
    Save(root, kMenuDir + "Crs2.png", Crosshair(true), failures);
    Save(root, kMenuDir + "一斉射.png", SalvoMark(), failures);
    Save(root, kMenuDir + "方位1.png", Compass(), failures);
    Save(root, kMenuDir + "錨.png", AnchorMark(), failures);
    Save(root, kMenuDir + "装填1.png", ReloadTrough(), failures);
    Save(root, kMenuDir + "装填2.png", ReloadFill(), failures);
    Save(root, kMenuDir + "text1.png", ReloadLabel("装填完了", Rgb(150, 240, 150)), failures);
    Save(root, kMenuDir + "text2.png", ReloadLabel("装填中", Rgb(255, 210, 110)), failures);
    Save(root, kMenuDir + "兵装.png", WeaponRow(), failures);
    Save(root, kMenuDir + "兵装大破.png", WeaponState("大破", Rgb(226, 40, 30), 61), failures);
    Save(root, kMenuDir + "兵装使用不可.png", WeaponState("使用不可", Rgb(236, 170, 60), 63), failures);
    Save(root, kMenuDir + "噴出し1.png", Balloon(), failures);
    // Rows are the style and columns the tint, in the order NamePlate expects: plates[1][2] is the
    // centred plate for the other side.
    const char* plates[3][3] = {{"艦名.png", "艦名1a.png", "艦名1b.png"},
                                {"艦名2.png", "艦名2a.png", "艦名2b.png"},
                                {"艦名3.png", "艦名3a.png", "艦名3b.png"}};
    for (int style = 0; style < 3; ++style)
        for (int tint = 0; tint < 3; ++tint) Save(root, kMenuDir + plates[style][tint], NamePlate(style, tint), failures);
    Save(root, kMenuDir + "NetLoad.png", NetLoad(), failures);
    return failures;
}

}  // namespace media
