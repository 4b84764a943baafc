// Small helpers every screen uses: the per-frame key snapshot with its screenshot key, the loading
// screen, the maker logo, the mouse-rectangle test and a sort of parallel arrays.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/keys.h"

namespace zv {

struct Game;

// 0 while a key is up, 1 on the first frame it is down, then counting up while held.
struct KeyCounters {
    int key[kit::key::kCount] = {};
    int leftButton = 0;  // frames the left button has been held (0 while a spent press lasts)
    int rightButton = 0;  // the same for the right button
    int mouseX = 0, mouseY = 0;
    bool leftSpent = false;  // the press held now closed a screen: it reads as up until released
    bool rightSpent = false;

    bool Pressed(int code) const { return key[code] == 1; }
    bool Held(int code) const { return key[code] > 0; }
};

// Reads all keys, the left and right buttons and the mouse position; F5 pressed takes a screenshot.
void ReadKeys(Game& g, KeyCounters& counters);
// A screen has just closed: the input that closed it must not act again in the screen underneath.
// Keys down now count as held, not as new; a button held now reads as up until it is released.
void SpendInput(KeyCounters& counters);
// Saves the whole screen as "SS\<year><month><day><hour><minute><second>.png" (no zero padding).
// Returns the game path written, or empty on failure.
std::string TakeScreenshot(Game& g);
std::string ScreenshotName(int year, int month, int day, int hour, int minute, int second);

// Splits a message text at '|' (CP932-aware); an empty text is one empty line.
std::vector<std::string> SplitMessageLines(std::string_view text);

// True when the mouse is inside the rectangle, edges included.
bool MouseIn(const Game& g, int x, int y, int w, int h);

// Clears the screen; with a text, the loading background and the text lines ('|') at x; always the
// loading label. Mode 1 also clears pending input and plays the click sound.
void ShowLoading(Game& g, std::string_view text, int x, int mode);
// The maker logo: fades in, holds for two seconds or until any input, fades out.
void ShowLogo(Game& g);

// Sorts both arrays by key, smallest first (a simple exchange sort, stable enough for short lists).
template <typename K, typename V>
void SortByKey(int count, K* keys, V* values) {
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(values[i], values[j]);
            }
        }
    }
}

}  // namespace zv
