// SDL input translation: the scancode table and the letterbox arithmetic.
#include "kit/sdl/sdl_input.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <array>

#include "kit/kit.h"
#include "kit/pad.h"

namespace kit {

namespace {

// One row of the translation table. Two scancodes may share a kit key, as BACKSLASH and NONUSHASH
// do here; a scancode listed twice would keep the later row, because BuildTable writes the rows in
// order.
struct KeyPair {
    SDL_Scancode scancode;
    int key;
};

// Every key the game may name. Keys not listed here are ignored.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_ESCAPE, key::ESCAPE},
    {SDL_SCANCODE_1, key::K1}, {SDL_SCANCODE_2, key::K2}, {SDL_SCANCODE_3, key::K3},
    {SDL_SCANCODE_4, key::K4}, {SDL_SCANCODE_5, key::K5}, {SDL_SCANCODE_6, key::K6},
    {SDL_SCANCODE_7, key::K7}, {SDL_SCANCODE_8, key::K8}, {SDL_SCANCODE_9, key::K9},
    {SDL_SCANCODE_0, key::K0},
    {SDL_SCANCODE_MINUS, key::MINUS}, {SDL_SCANCODE_EQUALS, key::EQUALS},
    {SDL_SCANCODE_BACKSPACE, key::BACK}, {SDL_SCANCODE_TAB, key::TAB},
    {SDL_SCANCODE_Q, key::Q}, {SDL_SCANCODE_W, key::W}, {SDL_SCANCODE_E, key::E},
    {SDL_SCANCODE_R, key::R}, {SDL_SCANCODE_T, key::T}, {SDL_SCANCODE_Y, key::Y},
    {SDL_SCANCODE_U, key::U}, {SDL_SCANCODE_I, key::I}, {SDL_SCANCODE_O, key::O},
    {SDL_SCANCODE_P, key::P},
    {SDL_SCANCODE_LEFTBRACKET, key::LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, key::RBRACKET},
    {SDL_SCANCODE_RETURN, key::RETURN}, {SDL_SCANCODE_LCTRL, key::LCONTROL},
    {SDL_SCANCODE_A, key::A}, {SDL_SCANCODE_S, key::S}, {SDL_SCANCODE_D, key::D},
    {SDL_SCANCODE_F, key::F}, {SDL_SCANCODE_G, key::G}, {SDL_SCANCODE_H, key::H},
    {SDL_SCANCODE_J, key::J}, {SDL_SCANCODE_K, key::K}, {SDL_SCANCODE_L, key::L},
    {SDL_SCANCODE_SEMICOLON, key::SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, key::APOSTROPHE},
    {SDL_SCANCODE_GRAVE, key::GRAVE}, {SDL_SCANCODE_LSHIFT, key::LSHIFT},
    {SDL_SCANCODE_BACKSLASH, key::BACKSLASH}, {SDL_SCANCODE_NONUSHASH, key::BACKSLASH},
    {SDL_SCANCODE_Z, key::Z}, {SDL_SCANCODE_X, key::X}, {SDL_SCANCODE_C, key::C},
    {SDL_SCANCODE_V, key::V}, {SDL_SCANCODE_B, key::B}, {SDL_SCANCODE_N, key::N},
    {SDL_SCANCODE_M, key::M},
    {SDL_SCANCODE_COMMA, key::COMMA}, {SDL_SCANCODE_PERIOD, key::PERIOD},
    {SDL_SCANCODE_SLASH, key::SLASH}, {SDL_SCANCODE_RSHIFT, key::RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, key::MULTIPLY}, {SDL_SCANCODE_LALT, key::LALT},
    {SDL_SCANCODE_SPACE, key::SPACE}, {SDL_SCANCODE_CAPSLOCK, key::CAPSLOCK},
    {SDL_SCANCODE_F1, key::F1}, {SDL_SCANCODE_F2, key::F2}, {SDL_SCANCODE_F3, key::F3},
    {SDL_SCANCODE_F4, key::F4}, {SDL_SCANCODE_F5, key::F5}, {SDL_SCANCODE_F6, key::F6},
    {SDL_SCANCODE_F7, key::F7}, {SDL_SCANCODE_F8, key::F8}, {SDL_SCANCODE_F9, key::F9},
    {SDL_SCANCODE_F10, key::F10}, {SDL_SCANCODE_F11, key::F11}, {SDL_SCANCODE_F12, key::F12},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, key::SCROLL},
    {SDL_SCANCODE_KP_7, key::NUMPAD7}, {SDL_SCANCODE_KP_8, key::NUMPAD8},
    {SDL_SCANCODE_KP_9, key::NUMPAD9}, {SDL_SCANCODE_KP_MINUS, key::SUBTRACT},
    {SDL_SCANCODE_KP_4, key::NUMPAD4}, {SDL_SCANCODE_KP_5, key::NUMPAD5},
    {SDL_SCANCODE_KP_6, key::NUMPAD6}, {SDL_SCANCODE_KP_PLUS, key::ADD},
    {SDL_SCANCODE_KP_1, key::NUMPAD1}, {SDL_SCANCODE_KP_2, key::NUMPAD2},
    {SDL_SCANCODE_KP_3, key::NUMPAD3}, {SDL_SCANCODE_KP_0, key::NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, key::DECIMAL},
    {SDL_SCANCODE_KP_ENTER, key::NUMPADENTER}, {SDL_SCANCODE_RCTRL, key::RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, key::DIVIDE}, {SDL_SCANCODE_PRINTSCREEN, key::SYSRQ},
    {SDL_SCANCODE_RALT, key::RALT}, {SDL_SCANCODE_PAUSE, key::PAUSE},
    {SDL_SCANCODE_HOME, key::HOME}, {SDL_SCANCODE_UP, key::UP}, {SDL_SCANCODE_PAGEUP, key::PGUP},
    {SDL_SCANCODE_LEFT, key::LEFT}, {SDL_SCANCODE_RIGHT, key::RIGHT}, {SDL_SCANCODE_END, key::END},
    {SDL_SCANCODE_DOWN, key::DOWN}, {SDL_SCANCODE_PAGEDOWN, key::PGDN},
    {SDL_SCANCODE_INSERT, key::INSERT}, {SDL_SCANCODE_DELETE, key::DELETE},
    {SDL_SCANCODE_LGUI, key::LWIN}, {SDL_SCANCODE_RGUI, key::RWIN},
    {SDL_SCANCODE_APPLICATION, key::APPS},
};

// Turns the pair list into an array indexed by scancode, so that a lookup is one read instead of a
// search through the list.
std::array<short, SDL_NUM_SCANCODES> BuildTable() {
    std::array<short, SDL_NUM_SCANCODES> table{};
    // The braces above leave zeros, which a caller could not tell from a key code; -1 marks the
    // scancodes that no row fills.
    table.fill(-1);
    // The entries are shorts, so a key code added to the list must fit in 16 bits.
    for (const KeyPair& pair : kKeyPairs) table[pair.scancode] = static_cast<short>(pair.key);
    return table;
}

}  // namespace

// Looks the scancode up in a table that the first call builds and later calls only read.
int KitKeyFromScancode(int scancode) {
    static const std::array<short, SDL_NUM_SCANCODES> table = BuildTable();
    // SDL_NUM_SCANCODES is the array's size, so this test has to come before the index is used.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return -1;
    return table[scancode];
}

// Gives the picture the window's full height or full width, whichever limits it, and derives the
// other side from the screen's shape. A 1920 x 1080 window gives h = 1080, w = 1080 * 800 / 600 =
// 1440 and x = (1920 - 1440) / 2 = 240, with y = 0.
Letterbox FitScreen(int windowW, int windowH) {
    Letterbox box;
    // A window without area keeps the all-zero box, which WindowToScreen recognises and answers
    // with 0, 0.
    if (windowW <= 0 || windowH <= 0) return box;
    // Compare aspect ratios in integers: wider than 4:3 gets bars left and right.
    long long wide = static_cast<long long>(windowW) * kScreenHeight;
    // Cross-multiplying avoids rounding: windowW / windowH >= 800 / 600 becomes windowW * 600 >=
    // windowH * 800. For 1920 x 1080 that is 1152000 against 864000.
    long long tall = static_cast<long long>(windowH) * kScreenWidth;
    // An exact 4:3 window also comes here and is filled: 1024 x 768 gives w = 768 * 800 / 600 =
    // 1024, so no bars remain.
    if (wide >= tall) {
        box.h = windowH;
        box.w = static_cast<int>(static_cast<long long>(windowH) * kScreenWidth / kScreenHeight);
    } else {
        // The tall case: 600 x 900 gives w = 600 and h = 600 * 600 / 800 = 450, with bars of 225
        // above and below.
        box.w = windowW;
        box.h = static_cast<int>(static_cast<long long>(windowW) * kScreenHeight / kScreenWidth);
    }
    // Integer division can reach 0 in a tiny window: 1 x 10 gives h = 600 / 800 = 0. One pixel is
    // kept so that the box still counts as usable in WindowToScreen.
    box.w = std::max(box.w, 1);
    box.h = std::max(box.h, 1);
    // An odd remainder puts the extra bar pixel on the right or at the bottom: 1367 x 768 leaves
    // 343, which splits into 171 on the left and 172 on the right.
    box.x = (windowW - box.w) / 2;
    box.y = (windowH - box.h) / 2;
    return box;
}

// Inverse of ScreenToWindow; a point on the bars gets the nearest edge pixel of the screen.
void WindowToScreen(const Letterbox& box, int wx, int wy, int& sx, int& sy) {
    // An empty box would make the divisors below zero.
    if (box.w <= 0 || box.h <= 0) {
        sx = sy = 0;
        return;
    }
    // The screen pixel under the window pixel's centre. Floor division, so that bar pixels left of
    // or above the picture clamp to 0 rather than round towards it.
    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // The centre of a window pixel lies half a pixel in, so both sides are doubled to stay in
    // integers. With the box 240, 0, 1440 x 1080, wx = 960 gives 1441 * 800 / 2880 = 400, and wx =
    // 239 gives -800 / 2880, floored to -1.
    long long qx = floorDiv((2LL * (wx - box.x) + 1) * kScreenWidth, 2LL * box.w);
    long long qy = floorDiv((2LL * (wy - box.y) + 1) * kScreenHeight, 2LL * box.h);
    // Clamping happens while the values are still 64-bit, so the narrowing to int cannot lose
    // anything.
    sx = static_cast<int>(std::clamp<long long>(qx, 0, kScreenWidth - 1));
    sy = static_cast<int>(std::clamp<long long>(qy, 0, kScreenHeight - 1));
}

// Takes the centre of the screen pixel, scales it and adds the bar offset. In the 1440 x 1080 box
// at x = 240, sx = 400 gives 801 * 1440 / 1600 = 720, so wx = 960, which WindowToScreen turns back
// into 400. In a box smaller than the screen several screen pixels share a window pixel, so the
// round trip is not exact there.
void ScreenToWindow(const Letterbox& box, int sx, int sy, int& wx, int& wy) {
    sx = std::clamp(sx, 0, kScreenWidth - 1);
    sy = std::clamp(sy, 0, kScreenHeight - 1);
    // After the clamp, sx * 2 + 1 is at most 1599 against a divisor of 1600, so the offset stays
    // below box.w and the point never lands on the right bar.
    wx = box.x + static_cast<int>((static_cast<long long>(sx) * 2 + 1) * box.w / (2 * kScreenWidth));
    wy = box.y + static_cast<int>((static_cast<long long>(sy) * 2 + 1) * box.h / (2 * kScreenHeight));
}

// Spelling out each pair keeps PadButton's numbering independent of SDL's; a new kit button needs
// its own case here.
int KitPadButtonFromSdl(int sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_GUIDE: return static_cast<int>(PadButton::Guide);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(PadButton::LeftStick);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(PadButton::RightStick);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DPadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DPadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DPadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DPadRight);
    // Also catches SDL_CONTROLLER_BUTTON_INVALID and the extra buttons of newer pads, such as
    // paddles.
    default: return -1;
    }
}

// Only the left stick is passed on; the right stick and both triggers fall to -1.
int KitPadAxisFromSdl(int sdlAxis) {
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return static_cast<int>(PadAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY: return static_cast<int>(PadAxis::LeftY);
    default: return -1;
    }
}

}  // namespace kit
