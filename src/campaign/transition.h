// The scene transition: the battle world running on without the player's hand, drawn under fades
// into and out of a battle, under the title, or as one live frame behind a modal panel.
#pragma once

#include <functional>

namespace zv {

struct Game;

constexpr int TransitionFadeIn = 0;
constexpr int TransitionFadeOut = 1;
constexpr int TransitionNoFade = -1;

constexpr int ShortFadeFrames = 128;  // an undecided battle
constexpr int LongFadeFrames = 300;   // a decided battle (with its banner) and the title

// A fade's length and its two alphas: the black cover and the overlay (the result banner, or the
// first logo on the title). Step() moves both by their steps and keeps them within 0..255.
struct FadeTimeline {
    int frames = ShortFadeFrames;
    double cover = 255.0, coverStep = 0.0;
    double overlay = 0.0, overlayStep = 0.0;
    bool banner = false;  // the 300-frame forms draw the result banner with the overlay alpha
    void Step();
};

// The fade in (TransitionFadeIn) or out (TransitionFadeOut); `long300` for a decided battle or the
// title. Any other `fade` is no fade: zero frames.
FadeTimeline MakeFade(int fade, bool long300);

// Newly pressed input of one frame: a key whose counter is 1 or a mouse button that went down
// since the last look (buttons held when the watch starts do not count).
class PressWatch {
public:
    explicit PressWatch(Game& g);
    // Call after ReadKeys, once per frame.
    bool Pressed();

private:
    Game& g_;
    int lastButtons_ = 0;
};

// One world frame of the battle without the player's commands, drawn without the head-up display.
void TransitionWorldFrame(Game& g);

// What a frame of a transition showed, for tests and tools (the game never listens).
struct TransitionFrame {
    int frame = 0;  // frames shown by this call so far, this one included
    double cover = 0.0, a = 0.0, b = 0.0, m = 0.0;
    int selection = -1;         // the title menu's selection
    double cameraAngle = 0.0;   // the title camera's angle value
};
struct TransitionProbe {
    std::function<void(const TransitionFrame&)> frameShown;
};
TransitionProbe& TransitionWatch();

// fade: TransitionFadeIn, TransitionFadeOut or TransitionNoFade. orbitCamera 1: the camera circles
// the world origin (title). titleMode 1: the title screen. singleFrame 1: one world frame, drawn,
// with no cover, no flip and no scenes; the caller draws over it and flips.
// Into and out of a battle: the end scene named by the battle plays before the fade, the mission's
// opening scene after it (once: the scene player empties it).
void SceneTransition(Game& g, int fade, int orbitCamera, int titleMode, int singleFrame);

// The battle run by the main loop with its fades when the sortie asked for them
// (RunValues::SceneTransitionFlag): the ships' sounds start and the world fades in, the battle runs
// (g.screens.battle), and the world fades out if the flag is still set.
void RunBattleWithTransitions(Game& g);
// The same around a given battle routine.
void RunBattleWithTransitions(Game& g, const std::function<void(Game&)>& battle);

}  // namespace zv
