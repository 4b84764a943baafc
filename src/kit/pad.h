// Game pads as the game sees them: a pad's D-pad, A and B (and its left stick past a dead zone) hold
// the arrow keys, Enter and Escape, so that every menu that reads those keys answers a pad too.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace kit {

// A pad's buttons in the common layout (A the lower face button, B the right one).
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    Count
};
constexpr int kPadButtons = static_cast<int>(PadButton::Count);

// Stick axes, from -32768 to 32767; positive x is right, positive y is down.
enum class PadAxis { LeftX, LeftY };
// Past this far from the centre (of 32767) the left stick stands for an arrow key; a third of the way
// back it lets go, so a stick resting near the line does not flicker.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 11000;

// The key (kit::key::*) a button holds: D-pad the arrows, A Enter, B Escape; -1 for the others.
int KeyForPadButton(PadButton button);
// The button named in input scripts ("A", "B", "X", "Y", "BACK", "GUIDE", "START", "LSTICK", "RSTICK",
// "LSHOULDER", "RSHOULDER", "UP", "DOWN", "LEFT", "RIGHT"; any case), or -1.
int PadButtonFromName(std::string_view name);

struct PadEvent {
    enum class Kind { Added, Removed, Button, Axis };
    Kind kind = Kind::Added;
    int pad = 0;        // the pad's own id, stable while it stays plugged in
    int control = 0;    // Button: a PadButton; Axis: a PadAxis
    bool down = false;  // Button
    int value = 0;      // Axis
};

// The pads plugged in and what they hold. A pad unplugged lets go of everything it held; events of a
// pad not announced count as its announcement (a pad already there when the game starts).
class PadInput {
public:
    void Apply(const PadEvent& e);
    // True while some pad holds the key through a button or its stick.
    bool Holds(int keyCode) const;
    // True while some pad holds any button.
    bool AnyButton() const;
    int Connected() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        int id = 0;
        std::array<bool, kPadButtons> buttons{};
        int stickX = 0, stickY = 0;
        int stickKeyX = -1, stickKeyY = -1;  // the arrow keys the stick holds now, or -1
    };
    Pad* Find(int id, bool add);
    std::vector<Pad> pads_;
};

}  // namespace kit
