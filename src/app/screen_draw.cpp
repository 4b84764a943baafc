// Drawing helpers the modal screens share.
#include "app/screen_draw.h"

#include "app/game.h"

namespace zv {

// Draws main-font text and frames for the modal screens; DrawCentredText measures the string and
// passes the placed text on to DrawEdgedText.
void DrawEdgedText(Game& g, int x, int y, std::string_view text, kit::Colour c) {
    g.kit.DrawString(x, y, text, c, g.fonts.MainFont, colour::Black);
}

void DrawCentredText(Game& g, const Rect& r, std::string_view text, kit::Colour c) {
    const int w = g.kit.StringWidth(text, g.fonts.MainFont);
    // The text height is taken as 20: a 100 by 40 rectangle with text 60 wide gives offsets of 20
    // and 10.
    DrawEdgedText(g, r.x + (r.w - w) / 2, r.y + (r.h - 20) / 2, text, c);
}

void DrawFrame(Game& g, const Rect& r, kit::Colour c, int inset) {
    g.kit.DrawBox(r.x - inset, r.y - inset, r.x + r.w + inset, r.y + r.h + inset, c, false);
    g.kit.DrawBox(r.x - inset - 1, r.y - inset - 1, r.x + r.w + inset + 1, r.y + r.h + inset + 1, c, false);
}

}  // namespace zv
