// The rasteriser: every shape is a signed distance turned into coverage, blended source-over.
#include "images_draw.h"

#include <algorithm>
#include <cmath>

namespace media::draw {

// Draws antialiased shapes, gradients and noise into 8-bit RGBA images. The fill and stroke
// functions give FillSdf a bounding box and a distance function, negative inside the shape;
// FillSdf turns distance into coverage, asks the Paint for a colour at the pixel centre and hands
// both to Blend. Colour channels run from 0 to 255 and alpha from 0 to 1, not premultiplied.
// Hash01 feeds ValueNoise, which feeds Fbm, and Grain uses the result to vary brightness. The
// noise depends on nothing but its arguments, so equal seeds repeat the same picture.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The edges must differ, since their difference is the divisor. With e0 above e1 the ramp falls
// instead of rising. A quarter of the way gives 0.0625 * 2.5 = 0.156.
float SmoothStep(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Does not clamp t, so values outside 0 to 1 extrapolate; the gradients below clamp it first.
// Alpha is mixed along with the colour.
Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour WithAlpha(Colour c, float a) {
    c.a = a;
    return c;
}

// Caps the channels at 255 and leaves alpha alone; brightening far enough shifts the hue once one
// channel hits the cap.
Colour Scale(Colour c, float k) {
    c.r = std::min(255.0f, c.r * k);
    c.g = std::min(255.0f, c.g * k);
    c.b = std::min(255.0f, c.b * k);
    return c;
}

Paint Solid(Colour c) {
    return [c](float, float) { return c; };
}

// y0 and y1 must differ. Beyond them the end colours simply continue.
Paint Vertical(float y0, float y1, Colour top, Colour bottom) {
    return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}

Paint Horizontal(float x0, float x1, Colour left, Colour right) {
    return [=](float x, float) { return Mix(left, right, Clamp01((x - x0) / (x1 - x0))); };
}

Paint Radial(float cx, float cy, float radius, Colour inner, Colour outer) {
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

void Blend(Image& img, int x, int y, const Colour& c, float cover) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    const float sa = Clamp01(c.a * cover);
    // Leaving here at zero also keeps the division by oa below from being 0/0 on a transparent
    // pixel.
    if (sa <= 0.0f) return;
    std::uint8_t* p = img.At(x, y);
    const float da = p[3] / 255.0f;
    // Source-over with straight alpha: the colours are weighted by their alphas and divided by the
    // combined one. White at half coverage over opaque black gives sa 0.5, oa 1 and 127.5, rounded
    // to 128; over a transparent pixel the source colour stays unchanged.
    const float oa = sa + da * (1 - sa);
    auto channel = [&](float s, std::uint8_t d) {
        const float v = (s * sa + d * da * (1 - sa)) / oa;
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    p[0] = channel(c.r, p[0]);
    p[1] = channel(c.g, p[1]);
    p[2] = channel(c.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
}

// Replaces the pixel, alpha included, with no blending. Values are truncated, not rounded: alpha
// 0.5 is stored as 127, where Blend on an empty pixel stores 128.
void Set(Image& img, int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    std::uint8_t* p = img.At(x, y);
    p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 255.0f));
    p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 255.0f));
    p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 255.0f));
    p[3] = static_cast<std::uint8_t>(std::clamp(c.a * 255.0f, 0.0f, 255.0f));
}

float RoundRectSdf(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CircleSdf(float px, float py, float cx, float cy, float radius) { return std::hypot(px - cx, py - cy) - radius; }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // A segment of zero length is treated as the point a, which avoids dividing by zero.
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    // Clamping to the end points is what gives Line its round caps.
    t = Clamp01(t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

float PolygonSdf(float px, float py, const std::vector<Point>& poly) {
    if (poly.size() < 3) return 1e9f;
    float best = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        best = std::min(best, SegmentDistance(px, py, a.x, a.y, b.x, b.y));
        // Even-odd test: each edge crossed to the right of the point flips inside, so doubly
        // enclosed areas of a self-crossing outline are holes. The first condition is false for
        // horizontal edges, so the division never sees equal y values.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -best : best;
}

void FillSdf(Image& img, float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
             const Paint& paint) {
    // The box limits the work and must enclose the shape, since whatever lies outside is cut off.
    // The extra pixel on each side leaves room for the soft edge.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(img.width - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(img.height - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The edge is one pixel wide: a distance of 0 covers half, -0.25 covers 0.75, and half
            // a pixel inside covers fully.
            const float cover = Clamp01(0.5f - sdf(px, py));
            if (cover > 0) Blend(img, x, y, paint(px, py), cover);
        }
    }
}

void FillRect(Image& img, float x0, float y0, float x1, float y1, const Paint& paint) {
    // Edges on whole coordinates come out sharp, because pixel centres lie half a pixel from them;
    // an edge at 2.5 half covers its pixel.
    FillRoundRect(img, x0, y0, x1, y1, 0.0f, paint);
}

void FillRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, const Paint& paint) {
    FillSdf(img, x0, y0, x1, y1, [=](float px, float py) { return RoundRectSdf(px, py, x0, y0, x1, y1, radius); },
            paint);
}

void StrokeRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, float width, Colour c) {
    const float half = width / 2;
    // The absolute distance less half the width makes a band centred on the outline, so half the
    // stroke falls outside the rectangle and the box has to grow.
    FillSdf(img, x0 - width, y0 - width, x1 + width, y1 + width,
            [=](float px, float py) { return std::fabs(RoundRectSdf(px, py, x0, y0, x1, y1, radius)) - half; },
            Solid(c));
}

void FillDisc(Image& img, float cx, float cy, float radius, const Paint& paint) {
    FillSdf(img, cx - radius, cy - radius, cx + radius, cy + radius,
            [=](float px, float py) { return CircleSdf(px, py, cx, cy, radius); }, paint);
}

void StrokeCircle(Image& img, float cx, float cy, float radius, float width, Colour c) {
    const float r = radius + width;
    FillSdf(img, cx - r, cy - r, cx + r, cy + r,
            [=](float px, float py) { return std::fabs(CircleSdf(px, py, cx, cy, radius)) - width / 2; }, Solid(c));
}

void Line(Image& img, float x0, float y0, float x1, float y1, float width, Colour c) {
    const float h = width / 2 + 1;
    FillSdf(img, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
            [=](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - width / 2; }, Solid(c));
}

void FillPolygon(Image& img, const std::vector<Point>& poly, const Paint& paint) {
    if (poly.size() < 3) return;
    float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (const Point& p : poly) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Capturing poly by reference avoids a copy and holds because FillSdf calls the function
    // before it returns.
    FillSdf(img, x0, y0, x1, y1, [&poly](float px, float py) { return PolygonSdf(px, py, poly); }, paint);
}

void SoftBlob(Image& img, float cx, float cy, float radius, Colour c) {
    const int ix0 = std::max(0, static_cast<int>(cx - radius)), ix1 = std::min(img.width - 1, static_cast<int>(cx + radius));
    const int iy0 = std::max(0, static_cast<int>(cy - radius)), iy1 = std::min(img.height - 1, static_cast<int>(cy + radius));
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d >= 1) continue;
            // Fades as (1 - d²)², from 1 at the centre through 0.5625 at half the radius to 0 at
            // the rim, so the box needs no margin for a soft edge.
            const float t = 1 - d * d;
            Blend(img, x, y, c, t * t);
        }
    }
}

float Hash01(int x, int y, std::uint32_t seed) {
    // Negative coordinates wrap to unsigned values and hash like others. Changing a constant or
    // shift changes every texture built on this noise.
    std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result spans 0 to 1, both ends included.
    return (h & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, std::uint32_t seed) {
    // floor, unlike a plain cast, rounds negative coordinates down, which keeps tx and ty within 0
    // to 1 there too.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Easing the fractions flattens the slope at the lattice lines, which would otherwise show as
    // creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Needs at least one octave, or the last line divides 0 by 0. Three octaves weigh 0.5, 0.25 and
// 0.125; dividing by their sum, 0.875, brings the result back to 0 to 1.
float Fbm(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.7f;
        amp *= 0.5f;
    }
    return sum / norm;
}

void Grain(Image& img, float scale, float amount, std::uint32_t seed) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.At(x, y);
            if (p[3] == 0) continue;
            const float n = 0.6f * Fbm(x / scale, y / scale, seed, 3) + 0.4f * Hash01(x, y, seed + 7);
            // Noise of 0.5 leaves the pixel as it is, and the factor runs from 1 - amount to 1 +
            // amount: with amount 0.1, from 0.9 to 1.1.
            const float k = 1 - amount + amount * 2 * n;
            for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::clamp(p[i] * k, 0.0f, 255.0f));
        }
    }
}

// Blends src at an offset, its own alpha multiplied by alpha; Blend drops the pixels that fall
// outside dst.
void Composite(Image& dst, const Image& src, int dx, int dy, float alpha) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
            if (p[3] == 0) continue;
            Blend(dst, dx + x, dy + y, Colour{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), p[3] / 255.0f},
                  alpha);
        }
    }
}

// Copies pixels with their alpha, so transparent ones erase what was there, unlike Composite. It
// clips for itself because Image::At checks no bounds.
void Blit(Image& dst, const Image& src, int dx, int dy) {
    for (int y = 0; y < src.height; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= dst.width) continue;
            const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
            std::copy(p, p + 4, dst.At(tx, ty));
        }
    }
}

}  // namespace media::draw
