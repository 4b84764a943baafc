// A small software rasteriser for the generated images: anti-aliased shapes from signed distances,
// gradients, soft blobs, value noise and source-over compositing onto RGBA images.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "files.h"

namespace media::draw {

// Colour with 0..255 channels and alpha 0..1 (straight, not premultiplied).
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};
inline Colour Rgb(int r, int g, int b, float a = 1.0f) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), a};
}
Colour Mix(const Colour& a, const Colour& b, float t);
Colour WithAlpha(Colour c, float a);
Colour Scale(Colour c, float brightness);  // rgb times brightness, clamped

// Paints a pixel (its centre is x + 0.5, y + 0.5) with its colour.
using Paint = std::function<Colour(float x, float y)>;
Paint Solid(Colour c);
Paint Vertical(float y0, float y1, Colour top, Colour bottom);
Paint Horizontal(float x0, float x1, Colour left, Colour right);
Paint Radial(float cx, float cy, float radius, Colour inner, Colour outer);

struct Point {
    float x, y;
};

// Source-over blend of `c` at coverage `cover` (0..1) onto the pixel; outside pixels are ignored.
void Blend(Image& img, int x, int y, const Colour& c, float cover);
// Replaces the pixel.
void Set(Image& img, int x, int y, const Colour& c);

// Signed distances (negative inside).
float RoundRectSdf(float px, float py, float x0, float y0, float x1, float y1, float radius);
float CircleSdf(float px, float py, float cx, float cy, float radius);
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
float PolygonSdf(float px, float py, const std::vector<Point>& poly);

// Fills where sdf < 0 inside the box (x0, y0)-(x1, y1), with one pixel of anti-aliasing.
void FillSdf(Image& img, float x0, float y0, float x1, float y1, const std::function<float(float, float)>& sdf,
             const Paint& paint);

void FillRect(Image& img, float x0, float y0, float x1, float y1, const Paint& paint);
void FillRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, const Paint& paint);
void StrokeRoundRect(Image& img, float x0, float y0, float x1, float y1, float radius, float width, Colour c);
void FillDisc(Image& img, float cx, float cy, float radius, const Paint& paint);
void StrokeCircle(Image& img, float cx, float cy, float radius, float width, Colour c);
void Line(Image& img, float x0, float y0, float x1, float y1, float width, Colour c);
void FillPolygon(Image& img, const std::vector<Point>& poly, const Paint& paint);
// A soft round blob: alpha falls smoothly from the centre to 0 at `radius`.
void SoftBlob(Image& img, float cx, float cy, float radius, Colour c);

// Deterministic value noise in 0..1 (smooth, period-free) and a few octaves of it.
float ValueNoise(float x, float y, std::uint32_t seed);
float Fbm(float x, float y, std::uint32_t seed, int octaves);
// A deterministic hash of three ints to 0..1.
float Hash01(int x, int y, std::uint32_t seed);

// Multiplies every pixel's rgb by (1 - amount + amount * noise) of a noise field: a paper or metal grain.
void Grain(Image& img, float scale, float amount, std::uint32_t seed);
// Draws `src` onto `dst` with its top-left at (dx, dy), source-over, times `alpha`.
void Composite(Image& dst, const Image& src, int dx, int dy, float alpha = 1.0f);
// Copies `src` into `dst` at (dx, dy), replacing pixels.
void Blit(Image& dst, const Image& src, int dx, int dy);

float Clamp01(float v);
float SmoothStep(float e0, float e1, float v);

}  // namespace media::draw
