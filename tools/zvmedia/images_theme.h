// The look shared by the interface images: navy panels with a brass rim, paper report sheets,
// brass and off-white lettering, red for danger; and the image groups written by images.cpp.
#pragma once

#include <filesystem>
#include <string>

#include "images_draw.h"
#include "images_text.h"

namespace media::theme {

namespace palette {
inline const draw::Colour NavyDeep = draw::Rgb(10, 18, 38);
inline const draw::Colour Navy = draw::Rgb(22, 38, 72);
inline const draw::Colour NavyLight = draw::Rgb(44, 70, 118);
inline const draw::Colour Brass = draw::Rgb(198, 164, 92);
inline const draw::Colour BrassLight = draw::Rgb(246, 222, 150);
inline const draw::Colour BrassDark = draw::Rgb(112, 84, 38);
inline const draw::Colour OffWhite = draw::Rgb(242, 236, 216);
inline const draw::Colour Paper = draw::Rgb(228, 216, 184);
inline const draw::Colour PaperDark = draw::Rgb(196, 178, 136);
inline const draw::Colour Ink = draw::Rgb(44, 34, 26);
inline const draw::Colour Red = draw::Rgb(178, 30, 26);
inline const draw::Colour RedLight = draw::Rgb(226, 70, 52);
inline const draw::Colour Black = draw::Rgb(0, 0, 0);
}  // namespace palette

// A navy panel: dark gradient, a brass double rim and rivets in the corners.
void NavyPanel(Image& img, float x0, float y0, float x1, float y1, float radius, float alpha = 0.94f);
// A sheet of aged paper with a thin ink border.
void PaperSheet(Image& img, float x0, float y0, float x1, float y1, unsigned seed);
// A brass-rimmed button plate; `lit` makes it brighter. The label (may be empty) is centred.
void Button(Image& img, float x0, float y0, float x1, float y1, const std::string& label, int px, bool lit);
// A heading with a brass rule under it, centred on cx.
void Heading(Image& img, const std::string& label, float cx, float y, int px);
// The full-screen dark sea-and-sky backdrop (800 x 600), drawn once.
const Image& Backdrop();
// An anchor of height `size` centred on (cx, cy).
void Anchor(Image& img, float cx, float cy, float size, const draw::Paint& paint);
// A warship seen from the side, `length` long, its waterline at y, bow to the right, in one colour.
void ShipSilhouette(Image& img, float x, float y, float length, draw::Colour c);

// Text looks.
text::Look BrassLook(float top, float bottom, float edge = 2.0f);
text::Look WhiteLook(float edge = 2.0f);
text::Look InkLook();
text::Look RedLook(float edge = 0.0f);

// Writes one image; counts a failure into `failures`.
void Save(const std::filesystem::path& root, const std::string& relative, const Image& img, int& failures);

}  // namespace media::theme

namespace media {

// The groups of images, each writing under the Media root and returning the number of failures.
int WriteMenuImages(const std::filesystem::path& root);
int WriteScreenImages(const std::filesystem::path& root);
int WriteHudImages(const std::filesystem::path& root);
int WriteEffectImages(const std::filesystem::path& root);
int WriteItemIcons(const std::filesystem::path& root);

}  // namespace media
