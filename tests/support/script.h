// Lines of input scripts for tests that drive the game with scripted keys and typing, and UTF-8 text
// from u8 literals (plain literals in tests are the game's CP932).
#pragma once

#include <string>

namespace zvtest {

inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The key goes down on `frame` and up on the next.
inline std::string Tap(int frame, const char* key) {
    return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
}

// A tap every `every` frames from `from` to `to`.
inline std::string Taps(int from, int to, int every, const char* key) {
    std::string out;
    for (int f = from; f <= to; f += every) out += Tap(f, key);
    return out;
}

// The mouse moves to (x, y) on `frame`, the left button goes down on the next and up on the one after.
inline std::string ClickAt(int frame, int x, int y) {
    return std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame + 1) + " button left down\n" + std::to_string(frame + 2) + " button left up\n";
}
// ClickAt the middle of a rectangle (anything with x, y, w and h).
template <class Rect>
std::string Click(int frame, const Rect& r) {
    return ClickAt(frame, r.x + r.w / 2, r.y + r.h / 2);
}

inline std::string Type(int frame, const std::string& utf8) { return std::to_string(frame) + " text " + utf8 + "\n"; }

}  // namespace zvtest
