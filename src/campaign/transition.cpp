// The scene transition: fades into and out of a battle over the running world, the single live
// frame behind modal panels, and the hand-over to the title screen.
#include "campaign/transition.h"

#include <algorithm>

#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"
#include "battle/battle.h"
#include "battle/battle_draw.h"
#include "battle/battle_sound.h"
#include "battle/hud.h"
#include "campaign/scene_player.h"
#include "campaign/title_screen.h"

namespace zv {
namespace {

// Runs the battle world under a black cover that fades in or out, with story scenes before and
// after the fade. SceneTransition chooses the form: the title screen, one bare world frame, or a
// full transition. In a full one MakeFade sets up a FadeTimeline and RunFade steps it, drawing
// world, banner and cover in that order before each flip. Cover 255 is black and 0 is clear.
// PressWatch reads the key counters in g.keys, so ReadKeys has to run before it in the same frame.
constexpr double kShortStep = 255.0 / ShortFadeFrames;  // 1.9921875
// 0.85 over 300 frames makes 255, the whole range of the cover.
constexpr double kLongCoverStep = 0.85;
// The banner is full after 180 frames of a long fade in, when the cover is still at 102.
constexpr double kBannerInStep = 255.0 / 180.0;
// 4.25 times 60 is 255, so in a long fade out the banner is full by frame 60, with the cover only
// at 51.
constexpr double kBannerOutStep = 4.25;

// While a transition plays a scene, the scene's backdrop is the world running on.
class LiveWorldBehindScenes {
public:
    // The previous hook is kept and put back by the destructor, so an early return from the
    // transition restores it too.
    LiveWorldBehindScenes() : outer_(Hooks().liveWorldFrame) { Hooks().liveWorldFrame = TransitionWorldFrame; }
    ~LiveWorldBehindScenes() { Hooks().liveWorldFrame = outer_; }
    LiveWorldBehindScenes(const LiveWorldBehindScenes&) = delete;
    LiveWorldBehindScenes& operator=(const LiveWorldBehindScenes&) = delete;

private:
    std::function<void(Game&)> outer_;
};

void DrawCover(Game& g, double alpha) {
    // The fraction is cut off, so an alpha below 1 draws nothing. Blending is reset afterwards
    // because the setting would carry over to the next draw.
    const int a = static_cast<int>(alpha);
    if (a <= 0) return;
    g.kit.SetBlend(kit::Blend::Alpha, a);
    g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour::Black, true);
    g.kit.SetBlend(kit::Blend::None, 255);
}

void DrawBanner(Game& g, double alpha) {
    const int a = static_cast<int>(alpha);
    if (a <= 0 || g.battle.ResultImage == kit::kInvalid) return;
    g.kit.SetBlend(kit::Blend::Alpha, a);
    g.kit.DrawImage(0, 0, g.battle.ResultImage, true);
    g.kit.SetBlend(kit::Blend::None, 255);
}

// The frames of a fade: world, banner, cover, flip; the first press ends it after its frame.
void RunFade(Game& g, FadeTimeline t) {
    PressWatch press(g);
    for (int frame = 1; frame <= t.frames; ++frame) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        // Leaves before the frame touches the kit again once it has ended.
        if (g.run.KitEnded) return;
        ReadKeys(g, g.keys);
        const bool pressed = press.Pressed();
        // Stepping comes before drawing: frame 1 of a short fade in shows 255 - 1.9921875, drawn
        // as 253, and frame 128 reaches exactly 0.
        t.Step();
        TransitionWorldFrame(g);
        if (t.banner) DrawBanner(g, t.overlay);
        DrawCover(g, t.cover);
        if (const auto& heard = TransitionWatch().frameShown) {
            TransitionFrame shown;
            shown.frame = frame;
            shown.cover = t.cover;
            shown.a = t.banner ? t.overlay : 0.0;
            heard(shown);
        }
        g.kit.Flip();
        // A press leaves the cover where it stands; the timeline is not run on to its end value.
        if (pressed) return;
    }
}

}  // namespace

void FadeTimeline::Step() {
    // The clamp lets a ramp finish early and hold: the banner reaches 255 before the long fade is
    // over and stays there.
    cover = std::clamp(cover + coverStep, 0.0, 255.0);
    overlay = std::clamp(overlay + overlayStep, 0.0, 255.0);
}

FadeTimeline MakeFade(int fade, bool long300) {
    FadeTimeline t;
    // Zero frames means RunFade's loop body is not entered, so the scenes around the fade still
    // play but nothing is faded.
    if (fade != TransitionFadeIn && fade != TransitionFadeOut) {
        t.frames = 0;
        t.cover = 0.0;
        return t;
    }
    const bool in = fade == TransitionFadeIn;
    t.frames = long300 ? LongFadeFrames : ShortFadeFrames;
    t.cover = in ? 255.0 : 0.0;
    const double step = long300 ? kLongCoverStep : kShortStep;
    t.coverStep = in ? -step : step;
    if (long300) {
        t.banner = true;
        // The overlay starts at 0 and rises in both directions; only the cover's step changes
        // sign.
        t.overlayStep = in ? kBannerInStep : kBannerOutStep;
    }
    return t;
}

PressWatch::PressWatch(Game& g) : g_(g), lastButtons_(g.kit.MouseButtons()) {}

bool PressWatch::Pressed() {
    const int buttons = g_.kit.MouseButtons();
    // Keeps the bits that are set now and were clear last time: from 1 to 3 leaves 2, a press,
    // while 1 to 1 leaves 0.
    const bool newButton = (buttons & ~lastButtons_) != 0;
    lastButtons_ = buttons;
    if (newButton) return true;
    for (int k : g_.keys.key)
        if (k == 1) return true;
    return false;
}

void TransitionWorldFrame(Game& g) {
    StepWorldWithoutCommands(g);
    DrawBattleWorld(g);
}

TransitionProbe& TransitionWatch() {
    static TransitionProbe probe;
    return probe;
}

void SceneTransition(Game& g, int fade, int orbitCamera, int titleMode, int singleFrame) {
    if (titleMode == 1) {
        RunTitleScreen(g, orbitCamera);
        return;
    }
    if (singleFrame == 1) {
        TransitionWorldFrame(g);
        return;
    }
    // The title and single-frame forms have returned by now; what follows is the full transition.
    if (g.run.KitEnded) return;
    int mouseX = 0, mouseY = 0;
    g.kit.GetMouse(mouseX, mouseY);
    for (int& k : g.keys.key) k = 0;
    const LiveWorldBehindScenes liveWorld;
    BattleState& b = g.battle;
    if (b.EndScene[0]) {
        HandleCloseRequest(g);
        PlayScene(g, b.EndScene, SceneNoOwner, 0, 0);
        // The first character serves as the flag for a pending scene, so clearing it is enough.
        b.EndScene[0] = '\0';  // played once, whichever fade comes next
    }
    // A non-zero Result selects the 300-frame fade with the banner.
    RunFade(g, MakeFade(fade, b.Result != 0));
    if (g.run.KitEnded) return;
    // Returns blending and brightness to neutral, so the opening scene or the battle starts from a
    // known drawing state.
    g.kit.SetBlend(kit::Blend::None, 255);
    g.kit.SetBright(255, 255, 255);
    if (g.mission.setup.openingScene[0]) PlayScene(g, g.mission.setup.openingScene, SceneNoOwner, 0, 1);
    // The pointer goes back to where it was on entry, in the kit and in g.keys alike, so that code
    // reading either one sees the same position.
    g.kit.SetMouse(mouseX, mouseY);
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
}

void RunBattleWithTransitions(Game& g) { RunBattleWithTransitions(g, g.screens.battle); }

void RunBattleWithTransitions(Game& g, const std::function<void(Game&)>& battle) {
    if (g.run.SceneTransitionFlag) {
        StartBlockSounds(g);
        SceneTransition(g, TransitionFadeIn, 0, 0, 0);
    }
    if (battle) battle(g);
    // The flag is read again because the battle may have changed it, and a quit skips the fade
    // out.
    if (g.run.SceneTransitionFlag && g.run.GameState != Quit) SceneTransition(g, TransitionFadeOut, 0, 0, 0);
}

}  // namespace zv
