// Drawing helpers the modal screens share: text with a black edge, text centred in a rectangle and
// a two-pixel frame around one.
#pragma once

#include <string_view>

#include "app/dialog.h"
#include "kit/kit.h"

namespace zv {

struct Game;

// In the main font with a black edge.
void DrawEdgedText(Game& g, int x, int y, std::string_view text, kit::Colour c = kit::Rgb(255, 255, 255));
void DrawCentredText(Game& g, const Rect& r, std::string_view text, kit::Colour c = kit::Rgb(255, 255, 255));
// Two pixels wide, `inset` pixels outside the rectangle (negative: inside).
void DrawFrame(Game& g, const Rect& r, kit::Colour c, int inset = 0);

}  // namespace zv
