// Game pads: the button-to-key table, the stick's dead zone and the pads plugged in.
#include "kit/pad.h"

#include <algorithm>
#include <cctype>

#include "kit/keys.h"

namespace kit {
namespace {

// Turns pad events into held keys. Apply keeps one record per pad id, with its buttons and the
// arrow keys its left stick holds, and Holds answers from those records. Buttons are mapped to
// keys only when asked, but the stick's keys are worked out as each axis event arrives, because
// StickKey needs the key held before. The names below stand in the order of PadButton, so an index
// into them is a button value.
constexpr std::string_view kNames[kPadButtons] = {"A",     "B",      "X",         "Y",         "BACK",
                                                   "GUIDE", "START",  "LSTICK",    "RSTICK",    "LSHOULDER",
                                                   "RSHOULDER", "UP", "DOWN",      "LEFT",      "RIGHT"};

// Only `a` is put in upper case, so `b` must already be.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The key one stick axis holds: `held` is the key it holds now; the axis must pass kStickPress to take
// a key and fall back within kStickRelease to let it go.
int StickKey(int value, int held, int negativeKey, int positiveKey) {
    // With RIGHT held, 12000 keeps it and 11000 gives -1; with nothing held, 12000 takes nothing.
    // A jump from RIGHT to -20000 falls through to LEFT in one call.
    if (held == positiveKey && value > kStickRelease) return held;
    if (held == negativeKey && value < -kStickRelease) return held;
    if (value >= kStickPress) return positiveKey;
    if (value <= -kStickPress) return negativeKey;
    return -1;
}

}  // namespace

int KeyForPadButton(PadButton button) {
    switch (button) {
    case PadButton::DPadUp: return key::UP;
    case PadButton::DPadDown: return key::DOWN;
    case PadButton::DPadLeft: return key::LEFT;
    case PadButton::DPadRight: return key::RIGHT;
    case PadButton::A: return key::RETURN;
    case PadButton::B: return key::ESCAPE;
    default: return -1;
    }
}

int PadButtonFromName(std::string_view name) {
    for (int i = 0; i < kPadButtons; ++i)
        if (SameName(name, kNames[i])) return i;
    return -1;
}

// The pointer is good only until pads_ next grows or loses a pad.
PadInput::Pad* PadInput::Find(int id, bool add) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    if (!add) return nullptr;
    pads_.push_back(Pad{});
    pads_.back().id = id;
    return &pads_.back();
}

void PadInput::Apply(const PadEvent& e) {
    switch (e.kind) {
    case PadEvent::Kind::Added: Find(e.pad, true); return;
    case PadEvent::Kind::Removed:
        pads_.erase(std::remove_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.pad; }), pads_.end());
        return;
    case PadEvent::Kind::Button:
        // Checked before Find, so a bad control neither indexes past the array nor adds a pad.
        if (e.control < 0 || e.control >= kPadButtons) return;
        Find(e.pad, true)->buttons[static_cast<std::size_t>(e.control)] = e.down;
        return;
    case PadEvent::Kind::Axis: {
        Pad& p = *Find(e.pad, true);
        const int value = std::clamp(e.value, -32768, 32767);
        if (e.control == static_cast<int>(PadAxis::LeftX)) {
            p.stickX = value;
            p.stickKeyX = StickKey(value, p.stickKeyX, key::LEFT, key::RIGHT);
        } else if (e.control == static_cast<int>(PadAxis::LeftY)) {
            p.stickY = value;
            p.stickKeyY = StickKey(value, p.stickKeyY, key::UP, key::DOWN);
        }
        return;
    }
    }
}

bool PadInput::Holds(int keyCode) const {
    // -1 also marks "no key" in the stick fields and in KeyForPadButton, so without this a centred
    // stick would seem to hold it.
    if (keyCode < 0) return false;
    for (const Pad& p : pads_) {
        if (p.stickKeyX == keyCode || p.stickKeyY == keyCode) return true;
        for (int b = 0; b < kPadButtons; ++b)
            if (p.buttons[static_cast<std::size_t>(b)] && KeyForPadButton(static_cast<PadButton>(b)) == keyCode) return true;
    }
    return false;
}

bool PadInput::AnyButton() const {
    for (const Pad& p : pads_)
        for (bool b : p.buttons)
            if (b) return true;
    return false;
}

}  // namespace kit
