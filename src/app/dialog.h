// The game's one modal message dialog: a panel that zooms open over a frozen copy of the screen,
// shows lines separated by '|', and offers OK or a Yes/No pair.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct Game;

constexpr int DialogOk = 0;
constexpr int DialogYesNo = 1;
constexpr int AnswerYes = 0;  // also OK
constexpr int AnswerNo = 1;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct DialogLayout {
    std::vector<std::string> lines;
    int extraWidth = 0;   // widest line of 31 bytes or more: bytes * 8 - 240, added on each side
    int extraHeight = 0;  // 44 for each line beyond the second
    Rect panel;
    int textX = 0, textY = 242, lineStep = 20;
    Rect buttons[2];      // OK uses the first only
    int buttonCount = 1;
};

// The panel's base size comes from its image (or a drawn default when the image is missing).
DialogLayout LayoutDialog(std::string_view text, int kind, int baseWidth, int baseHeight);

// kind DialogOk or DialogYesNo; initialChoice for Yes/No; chimeOnNo: a No answer plays the refusal
// chime; background 0 the current screen, 1 the title scene. Returns 0 for OK or Yes, 1 for No, and
// -1 when the kit has already ended.
int ShowMessage(Game& g, std::string_view text, int kind = DialogOk, int initialChoice = AnswerYes,
                int chimeOnNo = 0, int background = 0);

// Automation: when `answer` is set, ShowMessage opens no panel and returns what it gives for the
// text, the kind and the choice the panel would start on (AnswerYes or AnswerNo; anything else is
// taken as that starting choice). The game never sets it; headless tools do.
struct DialogHooks {
    std::function<int(std::string_view text, int kind, int initialChoice)> answer;
};
DialogHooks& DialogAutomation();

}  // namespace zv
