// Japanese text drawn into the generated images: a font that covers Japanese found through
// fontconfig, glyphs rendered with FreeType into coverage masks, painted with an edge and a shadow.
#pragma once

#include <string>
#include <vector>

#include "images_draw.h"

namespace media::text {

// Finds and opens the font (once). 0 ok; -1 after saying on stderr that no Japanese font was found.
int OpenFont();
void CloseFont();
// The file of the open font (empty before OpenFont).
const std::string& FontFile();

struct Style {
    int px = 20;         // pixel size of the em
    float bold = 0;      // extra stroke weight in pixels
    float spacing = 0;   // extra advance after each character
};

// Coverage 0..1 of a line of text; the top row is the font's ascender line.
struct Mask {
    int width = 0, height = 0, baseline = 0;
    std::vector<float> a;
    float At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : a[static_cast<std::size_t>(y) * width + x];
    }
};

Mask Render(const std::string& utf8, const Style& style);
int Width(const std::string& utf8, const Style& style);

struct Look {
    draw::Paint fill = draw::Solid(draw::Rgb(255, 255, 255));
    draw::Colour edge = draw::Rgb(0, 0, 0, 0);  // alpha 0: no edge
    float edgeWidth = 0;
    draw::Colour shadow = draw::Rgb(0, 0, 0, 0);  // alpha 0: no shadow
    float shadowOffset = 0;
    float angle = 0;  // radians, turned about the text's centre
};

// Draws the mask with its top-left at (x, y) (before turning).
void DrawMask(Image& img, const Mask& mask, float x, float y, const Look& look);
// Text with its top-left at (x, y); the other forms centre it on cx or end it at right.
void Draw(Image& img, const std::string& utf8, float x, float y, const Style& style, const Look& look);
void DrawCentred(Image& img, const std::string& utf8, float cx, float y, const Style& style, const Look& look);
void DrawRight(Image& img, const std::string& utf8, float right, float y, const Style& style, const Look& look);

// Wears a mask like rubber-stamp ink: noise takes bites out of it.
void Wear(Mask& mask, float amount, unsigned seed);

}  // namespace media::text
