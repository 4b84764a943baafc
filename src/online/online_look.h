// The online screens' shared look: a navy page with a brass-rimmed panel, cream fields.
#pragma once

#include "app/dialog.h"
#include "app/game.h"

namespace zv::online_look {

const kit::Colour Background = kit::Rgb(10, 18, 36);
const kit::Colour Panel = kit::Rgb(14, 26, 52);
const kit::Colour Brass = kit::Rgb(198, 164, 92);
const kit::Colour FieldFill = kit::Rgb(236, 230, 210);
const kit::Colour FieldText = kit::Rgb(24, 30, 52);

// Clears the screen to the page and draws the panel from (x1, y1) to (x2, y2).
inline void DrawPage(Game& g, int x1, int y1, int x2, int y2) {
    g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, Background, true);
    g.kit.DrawBox(x1, y1, x2, y2, Panel, true);
    g.kit.DrawBox(x1, y1, x2, y2, Brass, false);
}

// A text field's box, its rim white while it has the keyboard.
inline void DrawFieldBox(Game& g, const Rect& r, bool typing) {
    g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, FieldFill, true);
    g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, typing ? colour::White : Brass, false);
}

}  // namespace zv::online_look
