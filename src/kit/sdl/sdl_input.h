// SDL input translation: scancodes to the kit's key codes and the letterbox that maps the window's
// pixels to the 800 x 600 screen and back. Pure functions, so they can be checked without a display.
#pragma once

namespace kit {

// The kit key code (kit::key::*) of an SDL scancode, or -1 when the game has no use for the key.
int KitKeyFromScancode(int scancode);
// The kit's pad button (a PadButton) of an SDL game-controller button, or -1 for one it does not know.
int KitPadButtonFromSdl(int sdlButton);
// The kit's pad axis (a PadAxis) of an SDL game-controller axis, or -1 for the axes the game ignores.
int KitPadAxisFromSdl(int sdlAxis);

// Where the 800 x 600 screen lands inside a window of the given size: scaled to fit, centred,
// with black bars on the two remaining sides.
struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;
};
Letterbox FitScreen(int windowW, int windowH);

// A window pixel to a screen pixel through the letterbox, clamped to the screen.
void WindowToScreen(const Letterbox& box, int wx, int wy, int& sx, int& sy);
// A screen pixel to the window pixel at its centre.
void ScreenToWindow(const Letterbox& box, int sx, int sy, int& wx, int& wy);

}  // namespace kit
