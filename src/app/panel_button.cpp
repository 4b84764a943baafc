// The modal panels' own buttons.
#include "app/panel_button.h"

#include "app/game.h"

namespace zv {

// Draws a modal panel's button from back to front, with the label centred by its measured width
// and a fixed text height of 20.
void DrawPanelButton(Game& g, const Rect& r, std::string_view label, bool lit, int glow) {
    const kit::Colour face = kit::Rgb(40, 58, 96);
    const kit::Colour rim = kit::Rgb(198, 164, 92);
    g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, face, true);
    g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, rim, false);
    const int w = g.kit.StringWidth(label, g.fonts.MainFont);
    g.kit.DrawString(r.x + (r.w - w) / 2, r.y + (r.h - 20) / 2, label, colour::White, g.fonts.MainFont, colour::Black);
    if (lit) {
        // The same glow in all three channels gives a grey, and the two outlines lie 2 and 1
        // pixels outside the button, so they leave its rim visible.
        const kit::Colour frame = kit::Rgb(glow, glow, glow);
        g.kit.DrawBox(r.x - 2, r.y - 2, r.x + r.w + 2, r.y + r.h + 2, frame, false);
        g.kit.DrawBox(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1, frame, false);
    }
}

}  // namespace zv
