// The title screen: the logos rise over the harbor's sea while the camera circles the dock, then
// the menu answers the mouse and the keys.
#include "campaign/title_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/screen.h"
#include "app/spine.h"
#include "battle/battle.h"
#include "battle/battle_draw.h"
#include "battle/effects.h"
#include "battle/gunnery.h"
#include "campaign/added_models.h"
#include "campaign/new_game.h"
#include "campaign/transition.h"
#include "ship/save_game.h"
#include "util/path.h"

namespace zv {
namespace {

const char* const kLogo = "Media\\Img\\Menu\\logo1a.png";
const char* const kSubtitle = "Media\\Img\\Menu\\logo2.png";
const char* const kMenuFour = "Media\\Img\\Menu\\TitleMenu1.png";
const char* const kMenuThree = "Media\\Img\\Menu\\TitleMenu.png";
const char* const kNewGameQuestion =
    "新規で始めると今までの|セーブデータが削除されます。|よろしいですか？|保存した艦のデータは保持されます。";

// 255 / 300: the black cover is gone after 300 frames.
constexpr double kCoverStep = 0.85;
// The first logo needs 180 frames from nothing to full.
constexpr double kLogoStep = 255.0 / 180.0;
// 255 / 60, used for both the subtitle and the menu gate, so either takes 60 frames.
constexpr double kMenuStep = 4.25;
constexpr int kLogoRisesAt = 179;         // frames left when the first logo starts to rise
// 59 steps of 4.25 give 250.75, so the gate opens one step before it is full; Complete() supplies
// the rest.
constexpr double kMenuAnswers = 250.0;    // the menu gate above which the menu answers
// Pi / 600, so 1200 units make a full turn.
constexpr double kRadiansPerUnit = 0.0052359877;
// This x lies inside the boxes of both menus, so a pointer placed here by a key hits the item
// whose y it is given.
constexpr int kKeyMouseX = 402;
constexpr int kMarkerX = 280;

// Both x edges come first, then both y edges; the edges count as inside.
struct Box {
    int x1, x2, y1, y2;
};
constexpr Box kFourItems[4] = {{315, 483, 295, 377}, {315, 485, 378, 450}, {315, 485, 452, 524}, {315, 485, 528, 596}};
constexpr Box kThreeItems[3] = {{315, 490, 310, 410}, {315, 490, 411, 506}, {315, 490, 510, 600}};
constexpr int kFourMarkerY[4] = {335, 415, 490, 565};
// Pointer heights after a key move, by the item arrived at. Moving down can't arrive at the first
// item and moving up can't arrive at the last, so those entries are 0. The others must stay inside
// the matching box, or the hover test would miss the item.
constexpr int kFourDownY[4] = {0, 414, 488, 564};
constexpr int kFourUpY[4] = {336, 414, 488, 0};
constexpr int kThreeDownY[3] = {0, 452, 555};
constexpr int kThreeUpY[3] = {360, 458, 0};

enum class Choice { NewGame, Continue, Settings, Quit };

// The three-item menu has no new game, so its item 0 is what the four-item menu has as item 1. The
// item isn't checked here; Move() and TitleItemAt() keep the selection within the menu in use.
Choice ChoiceOf(bool four, int item) {
    if (four) {
        constexpr Choice kFour[4] = {Choice::NewGame, Choice::Continue, Choice::Settings, Choice::Quit};
        return kFour[item];
    }
    constexpr Choice kThree[3] = {Choice::Continue, Choice::Settings, Choice::Quit};
    return kThree[item];
}

// Holds one showing of the title. The fade values double as its state: Timeline() raises them in
// turn, a press can fill them at once through Complete(), and the menu answers when menuGate_
// passes its threshold. World() and Draw() are separate from input so that a question box can keep
// the scene moving through g_.drawTitleScene.
class Title {
public:
    Title(Game& g, bool orbit) : g_(g), orbit_(orbit), press_(g) {}

    void Run() {
        Start();
        // done_ ends the loop, not GameState: a declined new game has already set GameState, yet
        // the title goes on.
        while (!done_) {
            if (g_.kit.ProcessMessages() != 0) QuitGame(g_, 0, "");
            if (g_.run.KitEnded) break;
            ReadKeys(g_, g_.keys);
            const bool pressed = press_.Pressed();
            // A press before the subtitle is full fills everything, and the menu answers from the
            // next frame. A press while just the gate is still filling goes to Timeline() and has
            // no effect.
            if (menuGate_ > kMenuAnswers) {
                Complete();
                Menu();
            } else if (pressed && subtitle_ < 255.0) {
                Complete();  // the press that completes the intro chooses nothing
            } else {
                Timeline();
            }
            if (done_) break;
            World();
            Draw();
            Report();
            g_.kit.Flip();
        }
        Finish();
    }

private:
    void Start() {
        // Key moves in the menu shift the pointer, so its place is kept for Finish() to restore.
        g_.kit.GetMouse(mouseX_, mouseY_);
        for (int& k : g_.keys.key) k = 0;
        const bool saved = util::FileExists(SaveGamePath);
        StopMusic(g_);
        // Track 0 can play only when a save exists; without one the random number isn't even drawn
        // and track 7 plays.
        PlayMusic(g_, saved && g_.kit.Random(10) < 5 ? 0 : 7);
        four_ = saved && !g_.run.EditorMode;
        logo_ = g_.kit.LoadImage(kLogo);
        subtitleImage_ = g_.kit.LoadImage(kSubtitle);
        menu_ = g_.kit.LoadImage(four_ ? kMenuFour : kMenuThree);
        // The sky is widened with the view distance: 5000 gives a scale of 8.5 and 10000 gives 17,
        // while its height scale stays 10.
        const float across = 0.0017f * g_.settings.ViewFar;
        g_.kit.SetModelScale(g_.mission.setup.skyModel, {across, 10.0f, across});
        // Behind a question the title lives on: the world runs and the camera keeps circling.
        g_.drawTitleScene = [this] {
            World();
            Draw();
        };
    }

    void Finish() {
        // The callback holds this object's pointer and the object dies when RunTitleScreen
        // returns, so it is cleared first, even when the kit has ended.
        g_.drawTitleScene = nullptr;
        // Once the kit has ended, the image, sound and mouse calls below are skipped.
        if (g_.run.KitEnded) return;
        g_.kit.SetBlend(kit::Blend::None, 255);
        g_.kit.StopSound(g_.media.music[0]);
        // Only track 0 is stopped here, and the record of the playing track is cleared with it;
        // track 7 is left playing.
        if (g_.media.playingTrack == 0) g_.media.playingTrack = -1;
        for (int* image : {&logo_, &subtitleImage_, &menu_}) {
            g_.kit.DeleteImage(*image);
            *image = kit::kInvalid;
        }
        g_.kit.SetMouse(mouseX_, mouseY_);
        SpendInput(g_.keys);
    }

    int Items() const { return four_ ? 4 : 3; }

    // The logos rise one after the other; the cover lifts over the 300 frames. The counter stops
    // at 1, but the cover and the first logo run on to their ends (the counter alone would stop
    // them one step short, and the menu would never come).
    void Timeline() {
        // Starting from 300, the counter reaches 179 on the 121st call, and the logo is full
        // around the 300th. Each later stage tests the value updated just above it, so it starts
        // in the same frame the previous one fills.
        if (framesLeft_ > 1) --framesLeft_;
        cover_ = std::max(0.0, cover_ - kCoverStep);
        if (framesLeft_ <= kLogoRisesAt) logoAlpha_ = std::min(255.0, logoAlpha_ + kLogoStep);
        if (logoAlpha_ >= 255.0) subtitle_ = std::min(255.0, subtitle_ + kMenuStep);
        if (subtitle_ >= 255.0) menuGate_ = std::min(255.0, menuGate_ + kMenuStep);
    }

    // Also called on each menu frame, because Timeline() no longer runs once the gate is open. The
    // frame counter can stay as it is for the same reason.
    void Complete() {
        logoAlpha_ = subtitle_ = menuGate_ = 255.0;
        cover_ = 0.0;
    }

    void Menu() {
        const KeyCounters& k = g_.keys;
        const int under = TitleItemAt(four_, k.mouseX, k.mouseY);
        // A pointer resting on an item takes the selection again on each frame; off the items, the
        // last selection stays. The sound plays just when the item under the pointer changes.
        if (under >= 0) {
            selection_ = under;
            if (under != hovered_) PlayInterfaceSound(g_, g_.assets.clickSound);
        }
        hovered_ = under;
        if (k.Pressed(kit::key::DOWN)) Move(true);
        if (k.Pressed(kit::key::UP)) Move(false);
        if (k.Pressed(kit::key::ESCAPE)) {
            if (ShowMessage(g_, "終了しますか？", DialogYesNo, AnswerNo, 0, 1) == AnswerYes) {
                g_.run.GameState = Quit;
                done_ = true;
            }
            // Returns whatever the answer, so a confirming key pressed in the same frame as Escape
            // chooses nothing.
            return;
        }
        const bool keyChoice = k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) || k.Pressed(kit::key::Z);
        // Keys choose the selected item wherever the pointer is; a click needs an item under it
        // and counts on the button's first frame.
        if (keyChoice || (k.leftButton == 1 && under >= 0)) Choose();
    }

    // The selection doesn't wrap: a step past either end plays the refusal sound and changes
    // nothing.
    void Move(bool down) {
        const int next = selection_ + (down ? 1 : -1);
        if (next < 0 || next >= Items()) {
            PlayInterfaceSound(g_, g_.assets.refusalChime);
            return;
        }
        selection_ = next;
        // The pointer has to follow, or Menu() would give the selection back to the item still
        // under it. The new hover is also what sounds the click, as a successful move plays
        // nothing itself.
        g_.kit.SetMouse(kKeyMouseX, TitleKeyMouseY(four_, next, down));
    }

    void Choose() {
        PlayInterfaceSound(g_, g_.assets.confirmSound);
        switch (ChoiceOf(four_, selection_)) {
        case Choice::NewGame:
            g_.battle.Result = 0;
            g_.run.GameState = HarborEntry;
            // Any answer but yes returns with done_ still false, so the menu stays and
            // StartNewGame isn't reached.
            if (ShowMessage(g_, kNewGameQuestion, DialogYesNo, AnswerYes, 0, 1) != AnswerYes) return;
            StartNewGame(g_);
            done_ = true;
            return;
        case Choice::Continue:
            g_.battle.Result = 0;
            g_.run.GameState = HarborEntry;
            ShowLoading(g_, "", 0, 0);
            done_ = true;
            return;
        case Choice::Settings:
            // With no hook installed the choice does nothing beyond its sound.
            if (const auto& settings = TitleScreenHooks().showSettings) settings(g_, 0, -1);
            // The keys are read afresh and then spent, so the input that closed the settings
            // doesn't act on the menu.
            ReadKeys(g_, g_.keys);
            SpendInput(g_.keys);
            return;
        case Choice::Quit:
            g_.run.GameState = Quit;
            done_ = true;
            return;
        }
    }

    // The world runs on without the player; the title's camera circles the dock.
    void World() {
        StepWorldWithoutCommands(g_);
        // The angle counts down and jumps back to its start once below the wrap value. It advances
        // even when the orbit is off.
        cameraT_ -= TitleCameraStep;
        if (cameraT_ < TitleCameraWrap) cameraT_ = TitleCameraStart;
        // Without the orbit the world still steps, but the camera, the listener and the sky and
        // water positions are left to others.
        if (!orbit_) return;
        const MissionSetup& s = g_.mission.setup;
        g_.kit.SetModelPosition(s.skyModel, {0.0f, 0.0f, 0.0f});
        g_.kit.SetModelPosition(s.waterModel, {0.0f, 0.0f, 0.0f});
        const kit::Vec3 eye = TitleCameraEye(cameraT_);
        g_.kit.SetCamera(eye, {0.0f, 0.0f, 0.0f});
        // The eye stays 500 above the origin it looks at, so the length can't be zero. Dividing by
        // it makes the listener's direction a unit vector toward the origin.
        const float length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        g_.kit.SetListener(eye.x, eye.y, eye.z, -eye.x / length, -eye.y / length, -eye.z / length);
    }

    // The harbor's sea: sky, water, the dock and its people, and the ships.
    void DrawWorld() {
        g_.kit.Clear();
        const MissionSetup& s = g_.mission.setup;
        g_.kit.SetFogColour(s.fogColour[0], s.fogColour[1], s.fogColour[2]);
        g_.kit.DrawModel(s.skyModel);
        g_.kit.DrawModel(s.waterModel);
        if (g_.addedModels.dock != kit::kInvalid) g_.kit.DrawModel(g_.addedModels.dock);
        DrawAddedModels(g_);
        DrawShips(g_);
        DrawShells(g_);
        DrawEffects(g_);
    }

    void DrawOverlays() {
        kit::Kit& kit = g_.kit;
        // Below 1 the cast to int would give an opacity of 0, so the drawing is skipped.
        if (logoAlpha_ >= 1.0) {
            kit.SetBlend(kit::Blend::Alpha, static_cast<int>(logoAlpha_));
            kit.DrawImage(0, 0, logo_, true);
        }
        if (subtitle_ >= 1.0) {
            // This opacity also covers the version text, the menu and the marker. The menu is
            // therefore visible while menuGate_ is still filling; the gate decides when it
            // answers, not how it looks.
            kit.SetBlend(kit::Blend::Alpha, static_cast<int>(subtitle_));
            kit.DrawImage(0, 0, subtitleImage_, true);
            char version[32];
            std::snprintf(version, sizeof version, "Ver%d", VersionNumber);
            kit.DrawString(480, 280, version, colour::White, g_.fonts.MainFont, colour::Black);
            kit.DrawImage(0, 0, menu_, true);
            DrawMarker();
        }
        // Drawn last so that it darkens the world and the logos alike.
        if (cover_ >= 1.0) {
            kit.SetBlend(kit::Blend::Alpha, static_cast<int>(cover_));
            kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour::Black, true);
        }
        // The blend is reset so that the next frame's world isn't drawn with the overlays'
        // opacity.
        kit.SetBlend(kit::Blend::None, 255);
    }

    void DrawMarker() {
        const int marker = g_.media.anchorIcon;
        int w = 0, h = 0;
        // The marker is drawn at half its image size, so without a readable size it is left out.
        if (!g_.kit.ImageSize(marker, w, h)) return;
        const int y = TitleMarkerY(four_, selection_);
        g_.kit.DrawStretched(kMarkerX, y, kMarkerX + w / 2, y + h / 2, marker, true);
    }

    void Draw() {
        DrawWorld();
        DrawOverlays();
    }

    void Report() {
        const auto& heard = TransitionWatch().frameShown;
        // With no listener the frame isn't counted either, so shown_ numbers the reported frames
        // from 1. Frames drawn behind a question box go through Draw() alone and aren't reported.
        if (!heard) return;
        TransitionFrame f;
        f.frame = ++shown_;
        f.cover = cover_;
        f.a = logoAlpha_;
        f.b = subtitle_;
        f.m = menuGate_;
        f.selection = selection_;
        f.cameraAngle = cameraT_;
        heard(f);
    }

    Game& g_;
    bool orbit_;
    PressWatch press_;
    bool four_ = false;
    int logo_ = kit::kInvalid, subtitleImage_ = kit::kInvalid, menu_ = kit::kInvalid;
    int framesLeft_ = TitleIntroFrames;
    // Opacities from 0 to 255, kept as doubles because steps such as 0.85 would be lost in whole
    // numbers.
    double cover_ = 255.0, logoAlpha_ = 0.0, subtitle_ = 0.0, menuGate_ = 0.0;
    // hovered_ is -1 while the pointer is on no item; selection_ keeps a valid item throughout.
    int selection_ = 0, hovered_ = -1;
    double cameraT_ = TitleCameraStart;
    int mouseX_ = 0, mouseY_ = 0;
    int shown_ = 0;
    bool done_ = false;
};

}  // namespace

// Narrow gaps between some boxes belong to no item: in the four-item menu (400, 451) lies between
// the second and the third and gives -1.
int TitleItemAt(bool fourItems, int x, int y) {
    const Box* boxes = fourItems ? kFourItems : kThreeItems;
    const int count = fourItems ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        const Box& b = boxes[i];
        if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return i;
    }
    return -1;
}

// The same item has different heights by direction: item 1 of the three-item menu gives 452 going
// down and 458 going up. An item outside the menu gives 0.
int TitleKeyMouseY(bool fourItems, int item, bool down) {
    const int count = fourItems ? 4 : 3;
    if (item < 0 || item >= count) return 0;
    if (fourItems) return down ? kFourDownY[item] : kFourUpY[item];
    return down ? kThreeDownY[item] : kThreeUpY[item];
}

// The three-item menu's markers are evenly spaced at 360, 455 and 550, with the item clamped to
// the ends. The four-item menu uses its table and falls back to the first marker.
int TitleMarkerY(bool fourItems, int item) {
    if (fourItems) return item >= 0 && item < 4 ? kFourMarkerY[item] : kFourMarkerY[0];
    return 360 + 95 * std::clamp(item, 0, 2);
}

// t = 0 puts the eye at (0, 500, 1000) and t = 300, a quarter turn, at (1000, 500, 0).
kit::Vec3 TitleCameraEye(double t) {
    const double angle = t * kRadiansPerUnit;
    const double s = std::sin(angle), c = std::cos(angle);
    // (0, 500, 1000) turned about y: x' = z sin, z' = z cos.
    return {static_cast<float>(1000.0 * s), 500.0f, static_cast<float>(1000.0 * c)};
}

// One shared set, created on the first call and returned by reference, so a hook assigned through
// it is seen by later callers.
TitleHooks& TitleScreenHooks() {
    static TitleHooks hooks;
    return hooks;
}

void RunTitleScreen(Game& g, int orbitCamera) {
    if (g.run.KitEnded) return;
    // The world behind the title is scenery: the battles to come draw the same random numbers
    // however long the player stays here.
    const util::Rng rng = g.battle.rng;
    Title title(g, orbitCamera == 1);
    title.Run();
    // Put back after Run() has finished, so whatever happened to the generator there, the
    // StartNewGame call included, is undone.
    g.battle.rng = rng;
}

}  // namespace zv
