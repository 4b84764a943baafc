// Text for the images: fontconfig picks a font that really has Japanese glyphs, FreeType draws them.
#include "images_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace media::text {
namespace {

// Turns UTF-8 strings into coverage masks and paints those onto images. OpenFont finds a font file
// and opens it as the single face that Width and Render share until CloseFont. Render sizes a mask
// with Width and adds the glyphs one by one, and DrawMask then lays down shadow, edge and fill.
// Without an open face Width gives 0 and Render an empty mask, which DrawMask skips. The globals
// have no locking, and LoadGlyph overwrites the face's one glyph slot, so use this from one thread
// at a time.
FT_Library gLibrary = nullptr;
// Non-null means a font is open; OpenFont, Width and Render test this pointer.
FT_Face gFace = nullptr;
std::string gFile;

// Characters a font must have to draw the game's labels.
constexpr FcChar32 kProbe[] = {0x3042 /* あ */, 0x30A2 /* ア */, 0x8266 /* 艦 */, 0x4EFB /* 任 */};

// One missing probe character rejects the font. The character set still belongs to the pattern and
// must not be freed here.
bool Covers(FcPattern* font) {
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
    for (FcChar32 c : kProbe)
        if (!FcCharSetHasChar(set, c)) return false;
    return true;
}

std::string FindJapaneseFont() {
    if (!FcInit()) return {};
    std::string found;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("IPAexGothic:lang=ja"));
    // Both substitutions have to run before the sort, because they fill in the configured rules
    // and defaults that fontconfig matches against.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    // Sorts the installed fonts by closeness to the request, so the named font is only a
    // preference and the first one that passes Covers is taken. FcTrue drops fonts that add no
    // characters to those before them.
    FcFontSet* fonts = FcFontSort(nullptr, want, FcTrue, nullptr, &result);
    for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
        // The path points into the pattern, so it is copied into found before the font set is
        // destroyed.
        FcChar8* file = nullptr;
        if (Covers(fonts->fonts[i]) && FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            found = reinterpret_cast<const char*>(file);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(want);
    FcFini();  // the font file is all we need: fontconfig's configuration goes with it
    return found;
}

// Next code point of UTF-8 text; bad bytes read as '?'.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // Needs i < s.size(). At least one byte is consumed, so callers' loops end even on bad text.
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    // The lead byte tells how many bytes follow. For 艦, stored as E8 89 A6, two follow: E8 leaves
    // 8, adding 89 gives 0x209, and adding A6 gives 0x8266.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) return U'?';
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    while (extra-- > 0) {
        // The offending byte is not consumed, so it is read again as the start of the next
        // character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// The result stays in gFace->glyph and must be used before the next call. A character the font
// lacks normally loads as its missing-glyph shape and is no failure.
bool LoadGlyph(char32_t cp, const Style& style) {
    // The width of 0 means the same as the height. Fractions of px are cut off.
    FT_Set_Pixel_Sizes(gFace, 0, static_cast<FT_UInt>(style.px));
    // Embedded bitmaps are refused because only an outline can be thickened below.
    if (FT_Load_Char(gFace, cp, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (style.bold > 0 && gFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&gFace->glyph->outline, static_cast<FT_Pos>(style.bold * 64));
    return FT_Render_Glyph(gFace->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

}  // namespace

// Returns 0 on success, also when a font is already open, and -1 on failure.
int OpenFont() {
    if (gFace) return 0;
    gFile = FindJapaneseFont();
    if (gFile.empty()) {
        std::fprintf(stderr, "zvmedia: no font with Japanese glyphs found through fontconfig "
                             "(install one, e.g. the package fonts-ipaexfont-gothic)\n");
        return -1;
    }
    if (FT_Init_FreeType(&gLibrary) != 0 || FT_New_Face(gLibrary, gFile.c_str(), 0, &gFace) != 0) {
        std::fprintf(stderr, "zvmedia: cannot open the font %s\n", gFile.c_str());
        // The library may be open even though the face is not. CloseFont releases what exists and
        // clears the pointers, so a later call can try again.
        CloseFont();
        return -1;
    }
    return 0;
}

void CloseFont() {
    // The face goes first, since closing the library destroys the faces that belong to it.
    if (gFace) FT_Done_Face(gFace);
    if (gLibrary) FT_Done_FreeType(gLibrary);
    gFace = nullptr;
    gLibrary = nullptr;
}

// The path survives CloseFont and is empty until a search has found a font.
const std::string& FontFile() { return gFile; }

int Width(const std::string& utf8, const Style& style) {
    if (!gFace) return 0;
    float pen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (!LoadGlyph(cp, style)) continue;
        // This step must stay equal to the one in Render, or glyphs would run past the mask and be
        // cut. The spacing after the last glyph counts too.
        pen += gFace->glyph->advance.x / 64.0f + style.bold + style.spacing;
    }
    return static_cast<int>(std::ceil(pen + style.bold));
}

Mask Render(const std::string& utf8, const Style& style) {
    Mask m;
    if (!gFace) return m;
    // The metrics below belong to the face's current size, which may be left over from another
    // style.
    FT_Set_Pixel_Sizes(gFace, 0, static_cast<FT_UInt>(style.px));
    const int pad = static_cast<int>(std::ceil(style.bold)) + 1;
    const int ascender = static_cast<int>(std::ceil(gFace->size->metrics.ascender / 64.0));
    // The descender is negative, so floor moves it away from the baseline. With an ascender of 17,
    // a descender of -4 and a pad of 2 the mask is 25 high and its baseline is at 19.
    const int descender = static_cast<int>(std::floor(gFace->size->metrics.descender / 64.0));
    m.width = Width(utf8, style) + 2 * pad;
    m.height = ascender - descender + 2 * pad;
    m.baseline = ascender + pad;
    m.a.assign(static_cast<std::size_t>(m.width) * m.height, 0.0f);
    float pen = static_cast<float>(pad);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (!LoadGlyph(cp, style)) continue;
        const FT_GlyphSlot g = gFace->glyph;
        const int ox = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        const int oy = m.baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = ox + static_cast<int>(col), y = oy + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= m.width || y >= m.height) continue;
                float& a = m.a[static_cast<std::size_t>(y) * m.width + x];
                // Overlapping glyphs add up and stop at 1, so 0.6 and 0.7 give full coverage. Rows
                // are stepped by pitch because they can be longer than the visible width.
                a = std::min(1.0f, a + g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f);
            }
        }
        pen += g->advance.x / 64.0f + style.bold + style.spacing;
    }
    return m;
}

namespace {

// Bilinear sample of a mask.
float Sample(const Mask& m, float x, float y) {
    // Pixel centres lie at halves: x = 3.5 reads pixel 3 alone, and x = 4.0 mixes pixels 3 and 4
    // equally. At the borders the indices fall outside the mask, so At has to accept them.
    const float fx = std::floor(x - 0.5f), fy = std::floor(y - 0.5f);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - 0.5f - fx, ty = y - 0.5f - fy;
    const float a = m.At(ix, iy), b = m.At(ix + 1, iy), c = m.At(ix, iy + 1), d = m.At(ix + 1, iy + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// The mask grown by `radius` pixels, with a soft outer rim.
Mask Dilate(const Mask& m, float radius) {
    // The result grows by this whole number on each side, and DrawMask shifts it back by the same
    // ceil.
    const int r = static_cast<int>(std::ceil(radius));
    Mask out;
    out.width = m.width + 2 * r;
    out.height = m.height + 2 * r;
    out.baseline = m.baseline + r;
    out.a.assign(static_cast<std::size_t>(out.width) * out.height, 0.0f);
    std::vector<std::pair<int, int>> offsets;
    std::vector<float> weights;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
            if (d > radius + 0.5f) continue;
            offsets.emplace_back(dx, dy);
            // With a radius of 2.5 a distance of 2 weighs 1, a distance of 2.24 about 0.76 and a
            // distance of 3 nothing.
            weights.push_back(draw::Clamp01(radius + 0.5f - d));
        }
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const float v = m.a[static_cast<std::size_t>(y) * m.width + x];
            if (v <= 0) continue;
            for (std::size_t k = 0; k < offsets.size(); ++k) {
                float& o = out.a[static_cast<std::size_t>(y + r + offsets[k].second) * out.width + x + r + offsets[k].first];
                // The strongest contribution wins. A sum over neighbours would fill the soft rim
                // up to solid.
                o = std::max(o, v * weights[k]);
            }
        }
    return out;
}

// Paints `m` placed with its top-left at (x, y), turned by `angle` about (cx, cy).
void PaintMask(Image& img, const Mask& m, float x, float y, float cx, float cy, float angle, const draw::Paint& paint) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{x, y}, {x + m.width, y}, {x, y + m.height}, {x + m.width, y + m.height}};
    // The turned corners give the box of image pixels to visit, which is then widened by one and
    // clipped to the image.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& p : corners) {
        const float rx = cx + (p[0] - cx) * c - (p[1] - cy) * s;
        const float ry = cy + (p[0] - cx) * s + (p[1] - cy) * c;
        x0 = std::min(x0, rx);
        x1 = std::max(x1, rx);
        y0 = std::min(y0, ry);
        y1 = std::max(y1, ry);
    }
    const int ix0 = std::max(0, static_cast<int>(x0) - 1), ix1 = std::min(img.width - 1, static_cast<int>(x1) + 1);
    const int iy0 = std::max(0, static_cast<int>(y0) - 1), iy1 = std::min(img.height - 1, static_cast<int>(y1) + 1);
    for (int py = iy0; py <= iy1; ++py)
        for (int px = ix0; px <= ix1; ++px) {
            const float dx = px + 0.5f - cx, dy = py + 0.5f - cy;
            // Each image pixel is turned back into the mask, so the turned text has no holes.
            const float mx = cx + dx * c + dy * s - x, my = cy - dx * s + dy * c - y;
            // Unturned text skips the interpolation and stays sharp, at the cost of snapping to
            // whole pixels.
            const float a = angle == 0 ? m.At(px - static_cast<int>(std::lround(x)), py - static_cast<int>(std::lround(y)))
                                       : Sample(m, mx, my);
            if (a > 0) draw::Blend(img, px, py, paint(px + 0.5f, py + 0.5f), a);
        }
}

}  // namespace

void DrawMask(Image& img, const Mask& mask, float x, float y, const Look& look) {
    if (mask.width == 0) return;
    const float cx = x + mask.width / 2.0f, cy = y + mask.height / 2.0f;
    const bool edged = look.edge.a > 0 && look.edgeWidth > 0;
    const Mask grown = edged ? Dilate(mask, look.edgeWidth) : Mask{};
    const float r = edged ? std::ceil(look.edgeWidth) : 0.0f;
    if (look.shadow.a > 0) {
        // With an edge, the shadow is cast by the grown mask so that it also shows beyond the
        // edge. Its pivot moves by the same offset, which keeps a turned shadow parallel to the
        // text.
        const Mask& base = edged ? grown : mask;
        PaintMask(img, base, x - r + look.shadowOffset, y - r + look.shadowOffset, cx + look.shadowOffset,
                  cy + look.shadowOffset, look.angle, draw::Solid(look.shadow));
    }
    if (edged) PaintMask(img, grown, x - r, y - r, cx, cy, look.angle, draw::Solid(look.edge));
    PaintMask(img, mask, x, y, cx, cy, look.angle, look.fill);
}

// The y is the top of the mask, padding included, and not the baseline.
void Draw(Image& img, const std::string& utf8, float x, float y, const Style& style, const Look& look) {
    DrawMask(img, Render(utf8, style), x, y, look);
}

void DrawCentred(Image& img, const std::string& utf8, float cx, float y, const Style& style, const Look& look) {
    const Mask m = Render(utf8, style);
    DrawMask(img, m, std::round(cx - m.width / 2.0f), y, look);
}

void DrawRight(Image& img, const std::string& utf8, float right, float y, const Style& style, const Look& look) {
    const Mask m = Render(utf8, style);
    DrawMask(img, m, right - m.width, y, look);
}

// Changes the mask in place, so call it before DrawMask; edge and shadow then follow the worn
// shape.
void Wear(Mask& mask, float amount, unsigned seed) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const float n = draw::Fbm(x / 5.0f, y / 5.0f, seed, 3) * 0.7f + draw::Hash01(x, y, seed + 3) * 0.3f;
            float& a = mask.a[static_cast<std::size_t>(y) * mask.width + x];
            // A higher amount removes more. At 0.3, noise below 0.22 clears the pixel and noise
            // above 0.38 leaves it unchanged.
            a *= draw::SmoothStep(amount - 0.08f, amount + 0.08f, n);
        }
}

}  // namespace media::text
