// A scene's page on screen: the live view behind it, the black cover, the picture, the message
// window with its lines, the pulsing choice highlight; the keys, the mouse and fast skipping.
#include "campaign/scene_page.h"

#include <algorithm>
#include <cmath>

#include "app/assets.h"
#include "app/screen.h"
#include "app/spine.h"
#include "battle/camera.h"
#include "battle/hud.h"
#include "campaign/scene_player.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// Scene pages are filled, shown and answered here. AddText and AddChoice fill a ScenePage until it
// is complete; ShowPage then draws it frame by frame, reads the input and returns the choice taken
// or that the page was abandoned. SceneShared outlives the single page: it holds the images, the
// camera with its running move, and the cursor and mouse state that Finish puts back. A line that
// found no room waits through Clear and enters the next page through TakeCarried.
constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr int kHoldFrames = 60;
const char* const kWindowImage = "Media\\IMG\\Menu\\Window.png";

bool LiveBattle() { return static_cast<bool>(Hooks().liveWorldFrame); }

int LineY(int line) { return SceneTextY + SceneLineStep * line; }

// A live battle comes first, then the other world view, and last the still picture taken when the
// scene began. Just the last case clears the screen itself.
void DrawBackdrop(Game& g, const SceneShared& s) {
    if (LiveBattle()) {
        Hooks().liveWorldFrame(g);
    } else if (SceneViewHooks().worldView) {
        SceneViewHooks().worldView(g);
    } else {
        g.kit.Clear();
        if (s.backdrop != kit::kInvalid) g.kit.DrawImage(0, 0, s.backdrop, false);
    }
}

// Draws from back to front. The black cover hides the backdrop but not the picture, which comes
// after it, and a page without lines stops before the window.
void DrawPage(Game& g, const SceneShared& s, const ScenePage& page, bool blackCover, int selected, int glow) {
    DrawBackdrop(g, s);
    if (blackCover) g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour::Black, true);
    const ScenePicture& p = s.picture;
    int w = 0, h = 0;
    // The picture's position is its centre, so its size is needed first: a 200 by 100 image at
    // (400, 300) is drawn from (300, 250).
    if (p.image != kit::kInvalid && g.kit.ImageSize(p.image, w, h))
        g.kit.DrawImage(p.x - w / 2, p.y - h / 2, p.image, p.mode != 0);
    if (page.count <= 0) return;
    if (s.window != kit::kInvalid) {
        g.kit.DrawImage(0, SceneWindowY, s.window, true);
    } else {
        // Without a window image, a translucent box stands in so that the text stays readable over
        // the backdrop.
        g.kit.SetBlend(kit::Blend::Alpha, 190);
        g.kit.DrawBox(0, SceneWindowY, kit::kScreenWidth, kit::kScreenHeight, kit::Rgb(10, 20, 44), true);
        g.kit.SetBlend(kit::Blend::None, 255);
    }
    if (selected >= 0 && selected < static_cast<int>(page.choices.size())) {
        const int y = LineY(page.choices[selected].line);
        // The glow of 128 to 255 gives the filling an alpha of 42 to 85; the outline below uses
        // the same grey without blending.
        g.kit.SetBlend(kit::Blend::Alpha, glow / 3);
        g.kit.DrawBox(-15, y - 3, 790, y + 26, kit::Rgb(glow, glow, glow), true);
        g.kit.SetBlend(kit::Blend::None, 255);
        g.kit.DrawBox(-15, y - 3, 790, y + 26, kit::Rgb(glow, glow, glow), false);
    }
    for (int i = 0; i < page.count; ++i)
        g.kit.DrawString(SceneTextX, LineY(i), page.lines[i], colour::White, g.fonts.MainFont, colour::Black);
}

bool GoKey(const KeyCounters& k) {
    return k.Pressed(kit::key::Z) || k.Pressed(kit::key::E) || k.Pressed(kit::key::RETURN) ||
           k.Pressed(kit::key::NUMPADENTER);
}

// Lets a held key turn pages of plain text after kHoldFrames frames. ShowPage does not ask this on
// a page with choices, so holding a key cannot pick one.
bool HeldLong(const KeyCounters& k) {
    for (int key : {kit::key::Z, kit::key::E, kit::key::RETURN, kit::key::NUMPADENTER})
        if (k.key[key] >= kHoldFrames) return true;
    return false;
}

bool FastSkip(const KeyCounters& k) { return k.Held(kit::key::LCONTROL) || k.Held(kit::key::RCONTROL); }

}  // namespace

// ---- the page ----

void ScenePage::AddText(const std::string& text) {
    // The page counts as complete only when a line arrives that no longer fits. There is room for
    // one waiting line, so the page has to be shown and cleared before more text is added.
    if (count >= SceneTextLines) {
        complete = true;
        carried = text;
        hasCarried = true;
        return;
    }
    lines[count++] = text;
}

void ScenePage::AddChoice(Game& g, const std::vector<std::string>& f) {
    (void)g;
    // Field 0 is the command's name, 1 the text shown and 2 the first possible target, so fewer
    // than three fields make no choice. Choices may fill lines up to ScenePageLines, a separate
    // limit from the one for text.
    if (count >= ScenePageLines || f.size() < 3) return;
    SceneChoice c;
    c.line = count;
    const std::string& first = f[2];
    // The target is field 2 if it is "@END" or an existing file under an allowed path; otherwise
    // target and value are read one field later. Both "Yes", "@END", "5" and "Yes", "other",
    // "@END", "5" give target "@END" and value 5, provided "other" names no file. A missing value
    // becomes -1.
    const bool usable = first == "@END" || (util::IsSafeGamePath(first) && util::FileExists(first));
    if (usable) {
        c.target = first;
        c.value = f.size() > 3 ? util::ParseInt(f[3]) : -1;
    } else {
        c.target = f.size() > 3 ? f[3] : std::string();
        c.value = f.size() > 4 ? util::ParseInt(f[4]) : -1;
    }
    lines[count++] = f[1];
    choices.push_back(c);
    if (count >= ScenePageLines) complete = true;
}

// The carried line is deliberately outside this reset, since it belongs to the next page.
void ScenePage::Clear() {
    for (std::string& l : lines) l.clear();
    count = 0;
    complete = false;
    choices.clear();
}

// Call it after Clear, so that AddText finds room for the line. The flag is lowered first because
// AddText may set it.
void ScenePage::TakeCarried() {
    if (!hasCarried) return;
    hasCarried = false;
    AddText(carried);
    carried.clear();
}

int ChoiceAt(const ScenePage& page, int x, int y) {
    if (x < 5 || x > 795) return -1;
    for (std::size_t i = 0; i < page.choices.size(); ++i) {
        const int line = page.choices[i].line;
        if (y >= 412 + SceneLineStep * line && y <= 441 + SceneLineStep * line) return static_cast<int>(i);
    }
    return -1;
}

// ---- the camera ----

SceneCamera::SceneCamera(Game& g)
    : g_(g), battle_(LiveBattle()), harbor_(g.camera), battleCamera_(g.battle.camera), skyAngle_(g.battle.SkyAngle),
      eye_(g.kit.CameraEye()), target_(g.kit.CameraTarget()) {}

// The five values are x, y, z, yaw and pitch, with the angles in degrees while both cameras store
// radians. Write uses the same order and converts back.
void SceneCamera::Read(float v[5]) const {
    if (battle_) {
        const BattleCamera& c = g_.battle.camera;
        v[0] = c.eye[0], v[1] = c.eye[1], v[2] = c.eye[2];
        v[3] = c.yaw / kDegrees, v[4] = c.pitch / kDegrees;
    } else {
        const HarborCamera& c = g_.camera;
        v[0] = c.x, v[1] = c.y, v[2] = c.z;
        v[3] = c.yaw / kDegrees, v[4] = c.pitch / kDegrees;
    }
}

void SceneCamera::Write(const float v[5]) {
    if (battle_) {
        BattleCamera& c = g_.battle.camera;
        c.eye[0] = v[0], c.eye[1] = v[1], c.eye[2] = v[2];
        c.yaw = v[3] * kDegrees, c.pitch = v[4] * kDegrees;
        // The battle camera needs this call after its fields change; the harbor camera is only
        // stored.
        AimCamera(g_);
    } else {
        HarborCamera& c = g_.camera;
        c.x = v[0], c.y = v[1], c.z = v[2];
        c.yaw = v[3] * kDegrees, c.pitch = v[4] * kDegrees;
    }
}

// Puts back both cameras, whichever one the scene moved, along with the sky angle and the eye and
// target the kit had at the start.
void SceneCamera::Restore() {
    g_.camera = harbor_;
    g_.battle.camera = battleCamera_;
    g_.battle.SkyAngle = skyAngle_;
    g_.kit.SetCamera(eye_, target_);
}

// Fewer than two frames jump straight to the target. Otherwise each value gets an equal share per
// frame: 0 to 10 in 5 frames is a step of 2. Angles are treated as plain numbers, so 350 to 10
// turns back through 340 degrees.
void SceneCameraMove::Start(SceneCamera& camera, const float to[5], int frames) {
    std::copy(to, to + 5, target);
    if (frames < 2) {
        framesLeft = 0;
        camera.Write(target);
        return;
    }
    float now[5];
    camera.Read(now);
    for (int k = 0; k < 5; ++k) step[k] = (target[k] - now[k]) / static_cast<float>(frames);
    framesLeft = frames;
}

void SceneCameraMove::Step(SceneCamera& camera) {
    if (framesLeft <= 0) return;
    float now[5];
    camera.Read(now);
    // The last frame writes the target itself instead of adding a step, so rounding errors do not
    // remain: 0 to 10 in 5 frames goes 2, 4, 6, 8 and then exactly 10.
    if (--framesLeft == 0) {
        camera.Write(target);
        return;
    }
    for (int k = 0; k < 5; ++k) now[k] += step[k];
    camera.Write(now);
}

// ---- what lasts through a scene ----

SceneShared::SceneShared(Game& game) : g(game), camera(game), cursorWas(game.cursorVisible) {
    g.kit.GetMouse(mouseX, mouseY);
    window = g.kit.LoadImage(kWindowImage);
    // Captured once, before any page is drawn, and only when no live view will draw the
    // background.
    if (!LiveBattle() && !SceneViewHooks().worldView && g.kit.Initialised()) backdrop = g.kit.CaptureScreen();
}

SceneShared::~SceneShared() { Finish(); }

void SceneShared::Finish() {
    // The destructor calls this again after an explicit Finish; the flag keeps the second call
    // from moving the camera and the mouse once more.
    if (finished) return;
    finished = true;
    camera.Restore();
    g.kit.DeleteImage(window);
    g.kit.DeleteImage(picture.image);
    g.kit.DeleteImage(backdrop);
    g.kit.DeleteSound(effect);
    window = picture.image = backdrop = effect = kit::kInvalid;
    SetCursorVisible(g, cursorWas);
    g.kit.SetMouse(mouseX, mouseY);
    // The key state keeps its own copy of the mouse position, which has to agree with the position
    // just set.
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
    // The key that ended the scene must not act again in the screen underneath.
    SpendInput(g.keys);
}

// ---- showing a page ----

PageAnswer ShowPage(Game& g, SceneShared& s, const ScenePage& page, bool blackCover) {
    PageAnswer answer;
    if (g.run.KitEnded || !g.kit.Initialised()) {
        answer.abandoned = true;
        return answer;
    }
    const bool choosing = !page.choices.empty();
    const SceneAutomationHooks& automation = SceneAutomation();
    // An automatic choice returns without drawing a frame, and an index out of range falls back to
    // the first choice.
    if (choosing && automation.choose) {
        const int count = static_cast<int>(page.choices.size());
        int taken = automation.choose(count);
        if (taken < 0 || taken >= count) taken = 0;
        answer.choice = taken;
        answer.value = page.choices[taken].value;
        answer.target = page.choices[taken].target;
        return answer;
    }
    if (!choosing && automation.advancePages) return answer;
    if (choosing) SetCursorVisible(g, true);
    // On a page without choices, -1 keeps DrawPage from drawing a highlight.
    int selected = choosing ? 0 : -1;
    // Starting from the choice already under the mouse keeps a resting pointer from taking the
    // highlight off the first choice.
    int lastUnder = ChoiceAt(page, g.keys.mouseX, g.keys.mouseY);
    int glow = 128, glowDir = 2;
    bool done = false;
    while (!done) {
        if (g.kit.ProcessMessages() != 0 || g.run.KitEnded) {
            answer.abandoned = true;  // the caller's own close check asks whether to quit
            break;
        }
        ReadKeys(g, g.keys);
        // A camera move advances one step per frame of a shown page, and may run on into the next
        // page because it is kept in SceneShared.
        s.cameraMove.Step(s.camera);
        const KeyCounters& k = g.keys;
        if (k.Pressed(kit::key::ESCAPE)) {
            answer.abandoned = true;
            done = true;
        } else if (!choosing) {
            done = GoKey(k) || k.leftButton == 1 || HeldLong(k) || FastSkip(k);
        } else {
            const int under = ChoiceAt(page, k.mouseX, k.mouseY);
            // The mouse takes the highlight only on entering another choice; otherwise a resting
            // pointer would undo every arrow key.
            if (under >= 0 && under != lastUnder && under != selected) {
                selected = under;
                PlayInterfaceSound(g, g.assets.clickSound);
            }
            lastUnder = under;
            int moved = selected;
            if (k.Pressed(kit::key::UP) && selected > 0) moved = selected - 1;
            if (k.Pressed(kit::key::DOWN) && selected + 1 < static_cast<int>(page.choices.size())) moved = selected + 1;
            if (moved != selected) {
                selected = moved;
                // The pointer goes to the middle of the choice's band, 14 pixels below its top
                // edge at 412. The stored position and lastUnder follow, so the next frame does
                // not take the jump for a movement by the player.
                const int y = 426 + SceneLineStep * page.choices[selected].line;
                g.kit.SetMouse(400, y);
                g.keys.mouseX = 400;
                g.keys.mouseY = y;
                lastUnder = selected;
                PlayInterfaceSound(g, g.assets.clickSound);
            }
            int taken = -1;
            if (GoKey(k)) taken = selected;
            // A click wins over a key pressed in the same frame and takes the choice under the
            // pointer, even if another is highlighted; a click beside the choices does nothing.
            if (k.leftButton == 1 && under >= 0) taken = under;
            if (taken >= 0) {
                answer.choice = taken;
                answer.value = page.choices[taken].value;
                answer.target = page.choices[taken].target;
                done = true;
            }
        }
        if (done && !answer.abandoned) PlayInterfaceSound(g, g.assets.confirmSound);
        DrawPage(g, s, page, blackCover, selected, glow);
        g.kit.Flip();
        glow += glowDir;
        if (glow >= 255 || glow <= 128) {
            // Turning points are clamped into the range: 254 plus 2 becomes 255, and 129 less 2
            // becomes 128, so each direction takes 64 frames.
            glow = std::clamp(glow, 128, 255);
            glowDir = -glowDir;
        }
    }
    if (choosing) SetCursorVisible(g, s.cursorWas);
    return answer;
}

}  // namespace zv
