// The buttons the modal panels draw themselves (a navy face, a brass rim, a centred label and a
// blinking frame while lit) and the blink that lights them.
#pragma once

#include <string_view>

#include "app/dialog.h"

namespace zv {

struct Game;

// The frame brightness of a lit button: from 128 up to 255 and back, `step` a frame.
struct ButtonGlow {
    int value = 128;
    int step = 4;
    void Advance() {
        value += step;
        if (value >= 255 || value <= 128) {
            value = value >= 255 ? 255 : 128;
            step = -step;
        }
    }
};

void DrawPanelButton(Game& g, const Rect& r, std::string_view label, bool lit, int glow);

}  // namespace zv
