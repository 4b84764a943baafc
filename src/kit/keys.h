// Key numbering of the kit: 256 key codes in the classic PC scan-code layout.
// Game code names keys only through these constants; backends map their own key codes onto them.
#pragma once

#include <string_view>

namespace kit::key {

constexpr int ESCAPE = 0x01;
constexpr int K1 = 0x02, K2 = 0x03, K3 = 0x04, K4 = 0x05, K5 = 0x06;
constexpr int K6 = 0x07, K7 = 0x08, K8 = 0x09, K9 = 0x0A, K0 = 0x0B;
constexpr int MINUS = 0x0C, EQUALS = 0x0D, BACK = 0x0E, TAB = 0x0F;
constexpr int Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15, U = 0x16, I = 0x17;
constexpr int O = 0x18, P = 0x19, LBRACKET = 0x1A, RBRACKET = 0x1B, RETURN = 0x1C, LCONTROL = 0x1D;
constexpr int A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23, J = 0x24, K = 0x25;
constexpr int L = 0x26, SEMICOLON = 0x27, APOSTROPHE = 0x28, GRAVE = 0x29, LSHIFT = 0x2A;
constexpr int BACKSLASH = 0x2B, Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32;
constexpr int COMMA = 0x33, PERIOD = 0x34, SLASH = 0x35, RSHIFT = 0x36, MULTIPLY = 0x37;
constexpr int LALT = 0x38, SPACE = 0x39, CAPSLOCK = 0x3A;
constexpr int F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41;
constexpr int F8 = 0x42, F9 = 0x43, F10 = 0x44, NUMLOCK = 0x45, SCROLL = 0x46;
constexpr int NUMPAD7 = 0x47, NUMPAD8 = 0x48, NUMPAD9 = 0x49, SUBTRACT = 0x4A;
constexpr int NUMPAD4 = 0x4B, NUMPAD5 = 0x4C, NUMPAD6 = 0x4D, ADD = 0x4E;
constexpr int NUMPAD1 = 0x4F, NUMPAD2 = 0x50, NUMPAD3 = 0x51, NUMPAD0 = 0x52, DECIMAL = 0x53;
constexpr int F11 = 0x57, F12 = 0x58;
constexpr int NUMPADENTER = 0x9C, RCONTROL = 0x9D, DIVIDE = 0xB5, SYSRQ = 0xB7, RALT = 0xB8;
constexpr int PAUSE = 0xC5, HOME = 0xC7, UP = 0xC8, PGUP = 0xC9, LEFT = 0xCB, RIGHT = 0xCD;
constexpr int END = 0xCF, DOWN = 0xD0, PGDN = 0xD1, INSERT = 0xD2, DELETE = 0xD3;
constexpr int LWIN = 0xDB, RWIN = 0xDC, APPS = 0xDD;

constexpr int kCount = 256;

// The name used in input scripts ("ESCAPE", "RETURN", "Z", "F5", "LCONTROL", "1" ...); empty when unnamed.
std::string_view KeyName(int code);
// The code for a script name (case-insensitive), or -1.
int KeyFromName(std::string_view name);

}  // namespace kit::key
