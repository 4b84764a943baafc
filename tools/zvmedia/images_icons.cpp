// The 16 item icons (64 x 64, "Img/Item/Item01.png" .. "Item16.png"), each on a small navy tile:
// coins, wrench, dry dock, anchor, mystery crate, shield, life ring, target flag, boost gear,
// medal, sea chart, telescope, rum bottle, small crate, shell rounds and a brass compass.
#include <cmath>
#include <cstdio>
#include <string>

#include "images_theme.h"

namespace media {
namespace {

using namespace draw;
using theme::Save;
namespace palette = theme::palette;

constexpr float kPi = 3.14159265f;

const Colour kGold = Rgb(240, 196, 70), kGoldDark = Rgb(150, 104, 24), kGoldLight = Rgb(255, 240, 170);
const Colour kWood = Rgb(164, 112, 60), kWoodDark = Rgb(96, 60, 28);
const Colour kSteel = Rgb(176, 186, 198), kSteelDark = Rgb(84, 94, 110);

// Every icon starts from this tile and paints over it. The gradient is centred up and left of the
// middle, which sets the light direction that many of the icons follow.
Image Tile() {
    Image img(64, 64);
    FillRoundRect(img, 1, 1, 63, 63, 8, Radial(26, 22, 50, Rgb(46, 72, 120), Rgb(10, 18, 40)));
    StrokeRoundRect(img, 1.5f, 1.5f, 62.5f, 62.5f, 8, 1.2f, WithAlpha(palette::Brass, 0.9f));
    return img;
}

// A coin lying flat, seen at a slant. The first ellipse, 3 pixels lower, is the visible thickness,
// which is why its box reaches 4 pixels further down; the face then covers all but its lower edge.
void Coin(Image& img, float cx, float cy, float rx, float ry) {
    FillSdf(img, cx - rx, cy - ry, cx + rx, cy + ry + 4, [=](float x, float y) {
        // The scaled length is 1 on the rim. Taking off 1 and multiplying by ry turns it back into
        // pixels, exactly so on the vertical axis. At the sides of a 13 x 6 coin one pixel counts
        // as only about 0.46, so the edge there is softer.
        const float a = std::hypot((x - cx) / rx, (y - cy - 3) / ry);
        return (a - 1) * ry;
    }, Solid(kGoldDark));
    FillSdf(img, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
        return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * ry;
    }, Radial(cx - rx * 0.4f, cy - ry * 0.5f, rx * 1.4f, kGoldLight, kGold));
    FillSdf(img, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
        // A thin ring at 0.72 of the coin's radius, made by the absolute value of the distance to
        // that smaller ellipse.
        return std::fabs((std::hypot((x - cx) / rx, (y - cy) / ry) - 0.72f) * ry) - 0.6f;
    }, Solid(kGoldDark));
}

Image Coins() {
    Image img = Tile();
    // Stacked from the bottom up, at y 46, 41, 36 and 31, so each coin covers the face of the one
    // below and leaves its edge showing.
    for (int i = 0; i < 4; ++i) Coin(img, 22, 46 - i * 5.0f, 13, 6);
    for (int i = 0; i < 2; ++i) Coin(img, 42, 48 - i * 5.0f, 13, 6);
    FillDisc(img, 40, 24, 13, Radial(35, 19, 18, kGoldLight, kGold));
    StrokeCircle(img, 40, 24, 13, 1.5f, kGoldDark);
    StrokeCircle(img, 40, 24, 9, 1, kGoldDark);
    text::Style s{12, 0.5f, 0};
    text::Look look;
    look.fill = Solid(kGoldDark);
    text::DrawCentred(img, "円", 40, 16, s, look);
    return img;
}

Image Wrench() {
    Image img = Tile();
    Line(img, 18, 48, 40, 26, 9, kSteelDark);
    // Laid over the 9 pixel line, this leaves a dark edge of 1.5 pixels on each side.
    Line(img, 18, 48, 40, 26, 6, kSteel);
    FillDisc(img, 44, 21, 11, Solid(kSteelDark));
    FillDisc(img, 44, 21, 9.5f, Radial(41, 18, 12, Rgb(230, 236, 242), kSteel));
    // The jaw opening is painted, not cut out: a flat navy close to the tile covers a wedge from
    // the middle of the head outwards. If the tile colours change, this and the hole in the handle
    // below must follow.
    FillPolygon(img, {{44, 21}, {58, 14}, {54, 4}, {44, 12}}, [](float, float) { return Rgb(16, 28, 56); });
    FillDisc(img, 16, 50, 6, Solid(kSteelDark));
    FillDisc(img, 16, 50, 3, Solid(Rgb(16, 28, 56)));
    return img;
}

// Angles are in radians, and since y grows downwards a rising angle runs clockwise. Either
// direction works, because the head takes its side from the order of from and to.
void Arrow(Image& img, float cx, float cy, float r, float from, float to, Colour c) {
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
        // The arc is 24 short chords. Each one ends at the angle where the next begins, so there
        // are no gaps.
        const float a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
        Line(img, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), 3, c);
    }
    const float dir = to > from ? 1.0f : -1.0f;
    // The tip lies 0.25 radians beyond the end of the arc, about 6 pixels at radius 24, and the
    // base of the head spans 6 pixels to either side of the arc.
    const Point tip{cx + r * std::cos(to + dir * 0.25f), cy + r * std::sin(to + dir * 0.25f)};
    const Point a{cx + (r - 6) * std::cos(to), cy + (r - 6) * std::sin(to)};
    const Point b{cx + (r + 6) * std::cos(to), cy + (r + 6) * std::sin(to)};
    FillPolygon(img, {tip, a, b}, Solid(c));
}

Image DryDock() {
    Image img = Tile();
    theme::ShipSilhouette(img, 10, 40, 44, palette::OffWhite);
    Line(img, 8, 44, 56, 44, 1.5f, Rgb(120, 170, 230));
    // This arrow climbs from the left to just short of the top (-171 to -99 degrees), and the next
    // goes down the right side (-9 to 63). Both run clockwise, so they read as one cycle.
    Arrow(img, 32, 32, 24, -kPi * 0.95f, -kPi * 0.55f, Rgb(120, 230, 140));
    Arrow(img, 32, 32, 24, -kPi * 0.05f, kPi * 0.35f, Rgb(120, 230, 140));
    return img;
}

Image AnchorIcon() {
    Image img = Tile();
    // The half-transparent copy is slightly larger and offset by (1, 2), so it is left as a shadow
    // around the steel anchor.
    theme::Anchor(img, 33, 34, 50, Solid(Rgb(0, 0, 0, 0.5f)));
    theme::Anchor(img, 32, 32, 48, Vertical(6, 58, Rgb(220, 226, 236), kSteelDark));
    return img;
}

void Crate(Image& img, float x0, float y0, float x1, float y1, Colour wood, Colour dark) {
    FillRect(img, x0, y0, x1, y1, [=](float x, float y) {
        // The noise varies faster across (x / 3) than down (y / 14), which stretches it into
        // upright wood grain. The fixed seed gives the same grain on every run.
        const float n = Fbm(x / 3.0f, y / 14.0f, 7, 3);
        return Mix(wood, dark, 0.15f + 0.5f * n);
    });
    // Two lines at the thirds make three boards: for a crate from y 14 to 56 they fall at 28 and
    // 42. The frame and the diagonal brace go on top of them.
    const float h = (y1 - y0) / 3;
    for (int i = 1; i < 3; ++i) Line(img, x0, y0 + h * i, x1, y0 + h * i, 1, dark);
    StrokeRoundRect(img, x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, 0, 3, dark);
    Line(img, x0 + 3, y0 + 3, x1 - 3, y1 - 3, 3, dark);
}

Image MysteryCrate() {
    Image img = Tile();
    Crate(img, 10, 14, 54, 56, kWood, kWoodDark);
    text::Style s{30, 1.5f, 0};
    text::Look look = theme::BrassLook(18, 50, 2);
    // Replaces just the fill of the brass look; its other settings still apply.
    look.fill = Solid(Rgb(255, 230, 120));
    text::DrawCentred(img, "?", 32, 15, s, look);
    return img;
}

Image Shield() {
    Image img = Tile();
    const std::vector<Point> outer{{32, 6}, {54, 14}, {52, 36}, {32, 58}, {12, 36}, {10, 14}};
    const std::vector<Point> inner{{32, 11}, {49, 17}, {47, 35}, {32, 52}, {17, 35}, {15, 17}};
    FillPolygon(img, outer, Solid(palette::Brass));
    FillPolygon(img, inner, Vertical(10, 52, Rgb(90, 130, 190), Rgb(28, 50, 100)));
    // A burst held back by the shield.
    std::vector<Point> burst;
    // Sixteen corners alternate between radius 11 and 5, which gives a star of eight rays.
    for (int i = 0; i < 16; ++i) {
        const float a = i * kPi / 8, r = i % 2 ? 5.0f : 11.0f;
        burst.push_back({32 + r * std::cos(a), 31 + r * std::sin(a)});
    }
    FillPolygon(img, burst, Solid(Rgb(255, 200, 90)));
    Line(img, 14, 50, 50, 12, 3, Rgb(230, 60, 40, 0.9f));
    return img;
}

Image LifeRing() {
    Image img = Tile();
    const float cx = 32, cy = 32;
    // The band is 9 pixels to either side of radius 19, so it runs from 10 to 28. The two dark
    // circles below trace those same radii and must change with it.
    FillSdf(img, 4, 4, 60, 60, [=](float x, float y) { return std::fabs(CircleSdf(x, y, cx, cy, 19)) - 9; },
            [=](float x, float y) {
                // atan2 gives -pi to pi; adding pi makes the angle start at 0, so the cast below
                // never sees a negative number.
                const float a = std::atan2(y - cy, x - cx) + kPi;
                // The added 0.5 centres the quarters on the axes, with red at left and right and
                // white at top and bottom. An angle near a full turn gives 4, which % 4 folds back
                // to 0, so the left quarter stays whole across the seam.
                const int seg = static_cast<int>(a / (kPi / 2) + 0.5f) % 4;
                const Colour c = seg % 2 ? Rgb(236, 236, 228) : Rgb(214, 44, 36);
                // Brightness is 1.1 at a point 5 pixels up and left of the centre and falls by
                // 0.25 over 40 pixels.
                return Scale(c, 0.85f + 0.25f * (1 - std::hypot(x - cx + 5, y - cy + 5) / 40));
            });
    StrokeCircle(img, cx, cy, 28, 1, Rgb(0, 0, 0, 0.5f));
    StrokeCircle(img, cx, cy, 10, 1, Rgb(0, 0, 0, 0.5f));
    StrokeCircle(img, cx, cy, 19, 1.5f, Rgb(200, 180, 140));
    return img;
}

Image TargetFlag() {
    Image img = Tile();
    Line(img, 16, 8, 16, 58, 3, Rgb(120, 90, 50));
    FillDisc(img, 16, 8, 3, Solid(kGold));
    // The corner at (50, 24) is pulled in from its neighbours at 54 and 55, which notches the free
    // edge of the flag.
    FillPolygon(img, {{17, 10}, {54, 14}, {50, 24}, {55, 34}, {17, 34}}, Vertical(10, 34, Rgb(236, 56, 40), Rgb(160, 20, 16)));
    StrokeCircle(img, 34, 22, 7, 2, Rgb(255, 240, 230));
    FillDisc(img, 34, 22, 2.5f, Solid(Rgb(255, 240, 230)));
    return img;
}

void Gear(Image& img, float cx, float cy, float r, int teeth, const Paint& paint) {
    // The box reaches 6 pixels beyond r, enough for the 5 pixel teeth and their soft edge.
    FillSdf(img, cx - r - 6, cy - r - 6, cx + r + 6, cy + r + 6, [=](float x, float y) {
        const float a = std::atan2(y - cy, x - cx);
        // The cosine passes through one full wave per tooth, and teeth is a whole number, so the
        // pattern closes at the seam of atan2. The threshold of 0.2 makes a tooth slightly
        // narrower than a gap.
        const float tooth = std::cos(a * teeth) > 0.2f ? 5.0f : 0.0f;
        const float d = CircleSdf(x, y, cx, cy, r + tooth);
        // Taking the larger of the body and the negated hole distance cuts the hole out. With r =
        // 17 its radius is about 6.5.
        return std::max(d, -CircleSdf(x, y, cx, cy, r * 0.38f));
    }, paint);
}

Image BoostGear() {
    Image img = Tile();
    Gear(img, 30, 34, 17, 8, Radial(24, 28, 26, Rgb(214, 220, 230), kSteelDark));
    // A dark copy of the bolt, 2 pixels right and 1 or 2 down, goes under the bright one. Move the
    // points of both together.
    FillPolygon(img, {{40, 4}, {26, 32}, {35, 32}, {28, 60}, {50, 24}, {40, 24}, {48, 4}}, Solid(Rgb(40, 24, 0, 0.6f)));
    FillPolygon(img, {{38, 3}, {24, 31}, {33, 31}, {26, 58}, {48, 23}, {38, 23}, {46, 3}},
                Vertical(3, 58, Rgb(255, 250, 170), Rgb(255, 190, 30)));
    return img;
}

Image Medal() {
    Image img = Tile();
    FillPolygon(img, {{20, 4}, {30, 4}, {36, 28}, {28, 30}}, Solid(Rgb(40, 80, 170)));
    FillPolygon(img, {{44, 4}, {34, 4}, {28, 28}, {36, 30}}, Solid(Rgb(200, 40, 40)));
    Line(img, 25, 4, 33, 29, 2, Rgb(240, 240, 240));
    // Drawn after the ribbons because it hides their lower ends, which all lie within its radius
    // of 15.
    FillDisc(img, 32, 42, 15, Radial(27, 37, 20, kGoldLight, kGold));
    StrokeCircle(img, 32, 42, 15, 1.5f, kGoldDark);
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        // Corners alternate between radius 10 and 4.2 for a five-pointed star, and starting at -pi
        // / 2 makes one arm point straight up.
        const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 4.2f : 10.0f;
        star.push_back({32 + r * std::cos(a), 42 + r * std::sin(a)});
    }
    FillPolygon(img, star, Solid(kGoldDark));
    return img;
}

Image SeaChart() {
    Image img = Tile();
    FillPolygon(img, {{8, 12}, {56, 8}, {58, 52}, {6, 56}}, [](float x, float y) {
        return Mix(Rgb(236, 222, 186), Rgb(196, 170, 120), Fbm(x / 8.0f, y / 8.0f, 3, 3));
    });
    // The land shares the two left corners of the sheet, so it ends exactly at the edge of the
    // paper.
    FillPolygon(img, {{8, 12}, {26, 11}, {30, 22}, {22, 34}, {28, 46}, {20, 55}, {6, 56}}, Solid(Rgb(150, 180, 110)));
    // Each line ends 3 pixels higher than it starts, tilting much like the top edge of the sheet.
    for (int i = 1; i < 4; ++i) Line(img, 8, 12 + i * 11.0f, 57, 9 + i * 11.0f, 0.6f, Rgb(80, 100, 140, 0.6f));
    for (int i = 1; i < 4; ++i) Line(img, 8 + i * 12.0f, 11, 7 + i * 12.5f, 55, 0.6f, Rgb(80, 100, 140, 0.6f));
    // The dotted course runs from (28, 40) to (44, 26) and so leads up to the red cross centred on
    // (48, 24).
    for (int i = 0; i < 5; ++i) FillDisc(img, 28 + i * 4.0f, 40 - i * 3.5f, 0.9f, Solid(Rgb(60, 40, 30)));
    Line(img, 44, 20, 52, 28, 2.5f, Rgb(200, 30, 30));
    Line(img, 52, 20, 44, 28, 2.5f, Rgb(200, 30, 30));
    return img;
}

Image Telescope() {
    Image img = Tile();
    const float ang = -0.6f;
    const float dx = std::cos(ang), dy = std::sin(ang);
    const float x0 = 10, y0 = 46;
    // Half widths of the three tubes, from the eyepiece to the front. The last equals the radius
    // of the glass disc drawn at the end, so change both together.
    const float lens[3] = {4.5f, 6.0f, 7.5f};
    float at = 0;
    for (int i = 0; i < 3; ++i) {
        const float len = 16;
        const float ax = x0 + dx * at, ay = y0 + dy * at, bx = x0 + dx * (at + len), by = y0 + dy * (at + len);
        Line(img, ax, ay, bx, by, lens[i] * 2 + 2, kGoldDark);
        Line(img, ax, ay, bx, by, lens[i] * 2, i % 2 ? kGold : Rgb(210, 160, 60));
        Line(img, ax, ay - lens[i] * 0.5f, bx, by - lens[i] * 0.5f, 1.2f, kGoldLight);
        // Advancing one pixel less than the tube length makes neighbours overlap, so no gap opens
        // between them. After three tubes at is 45, which places the glass near (47, 21).
        at += len - 1;
    }
    const float ex = x0 + dx * at, ey = y0 + dy * at;
    FillDisc(img, ex, ey, 7.5f, Solid(Rgb(120, 170, 220)));
    StrokeCircle(img, ex, ey, 7.5f, 1.5f, kGoldDark);
    return img;
}

Image RumBottle() {
    Image img = Tile();
    auto shape = [](float x, float y) {
        const float body = RoundRectSdf(x, y, 20, 26, 44, 58, 5);
        const float neck = RoundRectSdf(x, y, 28, 8, 36, 30, 2);
        // The neck reaches down to 30 and the body starts at 26, so the smaller distance joins
        // them into one outline without a seam.
        return std::min(body, neck);
    };
    FillSdf(img, 18, 6, 46, 60, shape, Horizontal(20, 44, Rgb(110, 60, 20), Rgb(50, 24, 8)));
    FillRect(img, 28, 5, 36, 11, Solid(Rgb(170, 130, 90)));
    FillRect(img, 20, 36, 44, 50, Solid(Rgb(232, 214, 170)));
    StrokeRoundRect(img, 21, 37, 43, 49, 0, 1, Rgb(120, 30, 20));
    text::Style s{10, 0.3f, 0};
    text::Look look;
    look.fill = Solid(Rgb(120, 30, 20));
    text::DrawCentred(img, "RUM", 32, 37, s, look);
    Line(img, 24, 28, 24, 34, 2, Rgb(255, 255, 255, 0.35f));
    return img;
}

Image SmallCrate() {
    Image img = Tile();
    Crate(img, 16, 26, 48, 54, Rgb(196, 150, 90), Rgb(120, 80, 40));
    FillRect(img, 16, 36, 48, 41, Solid(Rgb(90, 60, 30)));
    return img;
}

Image ShellRounds() {
    Image img = Tile();
    for (int i = 0; i < 3; ++i) {
        // The rounds stand at x 18, 32 and 46, and the middle one is 6 pixels taller. The cases
        // all end at the same base, so top changes only their height.
        const float cx = 18 + i * 14.0f, top = 10 + (i == 1 ? 0.0f : 6.0f);
        FillRoundRect(img, cx - 5, top + 18, cx + 5, 56, 1, Horizontal(cx - 5, cx + 5, kGoldLight, kGoldDark));
        // The shell's lower edge is one pixel inside the case, which starts at top + 18, so the
        // tile cannot show through the joint.
        FillPolygon(img, {{cx - 5, top + 19}, {cx + 5, top + 19}, {cx + 5, top + 10}, {cx, top}, {cx - 5, top + 10}},
                    Horizontal(cx - 5, cx + 5, Rgb(170, 176, 184), Rgb(70, 76, 86)));
        Line(img, cx - 5, top + 16, cx + 5, top + 16, 1.5f, Rgb(180, 90, 40));
        FillRect(img, cx - 6, 54, cx + 6, 57, Solid(kGoldDark));
    }
    return img;
}

Image BrassCompass() {
    Image img = Tile();
    const float cx = 32, cy = 33;
    FillDisc(img, cx, cy, 24, Radial(26, 26, 30, kGoldLight, kGoldDark));
    FillDisc(img, cx, cy, 19, Solid(Rgb(238, 230, 206)));
    for (int i = 0; i < 16; ++i) {
        // The quarter marks are 5 pixels long and the rest 2.5; all of them end at the rim of the
        // dial.
        const float a = i * kPi / 8, in = i % 4 == 0 ? 14.0f : 16.5f;
        Line(img, cx + in * std::cos(a), cy + in * std::sin(a), cx + 19 * std::cos(a), cy + 19 * std::sin(a), 1, Rgb(60, 50, 40));
    }
    FillPolygon(img, {{cx, cy - 15}, {cx + 3.5f, cy}, {cx - 3.5f, cy}}, Solid(Rgb(200, 30, 30)));
    FillPolygon(img, {{cx, cy + 15}, {cx + 3.5f, cy}, {cx - 3.5f, cy}}, Solid(Rgb(40, 40, 50)));
    // Comes after both needle halves to cover the line where their bases meet.
    FillDisc(img, cx, cy, 2, Solid(kGold));
    FillRoundRect(img, cx - 4, 4, cx + 4, 10, 2, Solid(kGold));
    return img;
}

}  // namespace

int WriteItemIcons(const std::filesystem::path& root) {
    int failures = 0;
    // The position in this table is the icon's number: Coins becomes Item01.png and BrassCompass
    // Item16.png. Reordering it changes which picture each item shows, and the size must match the
    // loop below.
    Image (*const icons[16])() = {Coins,    Wrench,   DryDock,   AnchorIcon, MysteryCrate, Shield,
                                  LifeRing, TargetFlag, BoostGear, Medal,    SeaChart,     Telescope,
                                  RumBottle, SmallCrate, ShellRounds, BrassCompass};
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Img/Item/Item%02d.png", i + 1);
        Save(root, name, icons[i](), failures);
    }
    return failures;
}

}  // namespace media
