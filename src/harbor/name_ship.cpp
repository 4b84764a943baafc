// The naming panel: over a still picture of the harbor, a field with the ship's name that the
// player edits, and the OK and cancel buttons with their questions.
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/spine.h"
#include "harbor/save_slots.h"
#include "ship/assembly.h"
#include "util/cp932.h"

namespace zv {
namespace {

// Lets the player edit the ship's name in a modal panel and reports whether a new name was
// accepted. Run captures the screen, fades the panel in, then loops over CheckClose, Input and
// Draw until Ok or Cancel sets result_, and fades out again. Whether the text field is active
// decides how Input treats keys, so StartTyping and StopTyping change the field and typing_
// together. The ship itself is touched only in Ok, after the player confirms.
constexpr int kFadeFrames = 35;
constexpr int kNameFontSize = 28;
const kit::Colour kPanel = kit::Rgb(14, 26, 52);
const kit::Colour kBrass = kit::Rgb(198, 164, 92);
const kit::Colour kFieldFill = kit::Rgb(236, 230, 210);
const kit::Colour kNameText = kit::Rgb(24, 30, 52);

// Frees what Run created when the panel goes out of scope, whichever way Run returns. Once the kit
// is down there is nothing left to release through it. The field is deactivated before it is
// deleted, and the main font is spared because Run may have borrowed it as a fallback.
struct Resources {
    Game& g;
    int field = kit::kInvalid;
    int backdrop = kit::kInvalid;
    int panel = kit::kInvalid;
    int font = kit::kInvalid;
    ~Resources() {
        if (!g.kit.Initialised()) return;
        g.kit.ActivateTextInput(kit::kInvalid);
        g.kit.DeleteTextInput(field);
        g.kit.DeleteImage(backdrop);
        g.kit.DeleteImage(panel);
        if (font != g.fonts.MainFont) g.kit.DeleteFont(font);
    }
};

class NamingPanel {
public:
    explicit NamingPanel(Game& game) : g(game), l_(LayoutNaming()), res_{game} {}
    int Run();

private:
    Game& g;
    NamingLayout l_;
    Resources res_;
    bool typing_ = false;
    // The text when typing last began, which Escape puts back.
    std::string beforeTyping_;
    // -1 while the panel is open, 0 for cancelled, 1 for a confirmed name.
    int result_ = -1;
    ButtonGlow glow_;

    void StartTyping() {
        beforeTyping_ = g.kit.TextInputValue(res_.field);
        g.kit.ActivateTextInput(res_.field);
        typing_ = true;
    }
    void StopTyping() {
        g.kit.ActivateTextInput(kit::kInvalid);
        typing_ = false;
    }
    void Ok();
    void Cancel();
    void Input();
    void Draw(int alpha, int under);
    int Under() const {
        const KeyCounters& k = g.keys;
        return l_.ok.Contains(k.mouseX, k.mouseY) ? 0 : l_.cancel.Contains(k.mouseX, k.mouseY) ? 1 : -1;
    }
    // Typing is suspended while the quit question is up and resumed only if it was active before.
    void CheckClose() {
        if (g.kit.ProcessMessages() == 0) return;
        const bool wasTyping = typing_;
        StopTyping();
        QuitGame(g, 0, "");  // returns when the player stays
        if (wasTyping) StartTyping();
    }
};

void NamingPanel::Ok() {
    const std::string name = g.kit.TextInputValue(res_.field);
    if (name.empty()) {
        ShowMessage(g, "艦名を入力して下さい。");
        StartTyping();
        return;
    }
    // Any answer but yes leaves result_ at -1, so the panel stays open with the edited text.
    if (ShowMessage(g, "この艦名でよろしいですか？", DialogYesNo) != AnswerYes) return;
    const int player = g.run.PlayerShipSlot;
    BattleShip& ship = g.ships[player];
    // The player's slot and the working design each hold a name, so both are set. The plate is
    // built afterwards, from the slot's new name.
    util::CopyText(ship.name, name);
    util::CopyText(g.ships.working->name, name);
    BuildNamePlate(g, ship.name, player, 1, 0);
    result_ = 1;
}

void NamingPanel::Cancel() {
    if (ShowMessage(g, "艦名編集を取り止めますか？", DialogYesNo) == AnswerYes) result_ = 0;
}

void NamingPanel::Input() {
    const KeyCounters& k = g.keys;
    if (typing_) {
        // The field has the keyboard: Enter ends typing and answers OK, Escape puts the name back.
        const int state = g.kit.TextInputState(res_.field);
        if (state == kit::kTextDone) {
            // Typing must end before Ok runs: for an empty name Ok starts it again, and a later
            // stop would undo that.
            StopTyping();
            Ok();
        } else if (state == kit::kTextCancelled) {
            StopTyping();
            g.kit.SetTextInputValue(res_.field, beforeTyping_);
        } else if (k.leftButton == 1 && Under() >= 0) {
            StopTyping();
            Under() == 0 ? Ok() : Cancel();
        }
        // Keys handled while typing must not reach the checks below, where Enter would reopen the
        // field and X, a letter in a name, would ask to cancel.
        return;
    }
    if (k.leftButton == 1) {
        if (l_.field.Contains(k.mouseX, k.mouseY)) return StartTyping();
        if (Under() == 0) return Ok();
        if (Under() == 1) return Cancel();
    }
    // Enter here opens the field rather than confirming; a second Enter ends the typing and asks
    // about the name.
    if (k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER)) return StartTyping();
    if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X)) Cancel();
}

// The backdrop is drawn opaque and the rest at the given alpha, so the panel fades over a still
// harbor. The fades pass -1 for under, which leaves out the button outline.
void NamingPanel::Draw(int alpha, int under) {
    g.kit.DrawImage(0, 0, res_.backdrop, false);
    g.kit.SetBlend(kit::Blend::Alpha, alpha);
    if (res_.panel != kit::kInvalid) {
        g.kit.DrawImage(0, 0, res_.panel, true);
    } else {
        g.kit.DrawBox(140, 200, 660, 440, kPanel, true);
        g.kit.DrawBox(140, 200, 660, 440, kBrass, false);
        const Rect& f = l_.field;
        g.kit.DrawBox(f.x, f.y, f.x + f.w, f.y + f.h, kFieldFill, true);
        DrawPanelButton(g, l_.ok, "決定", false, glow_.value);
        DrawPanelButton(g, l_.cancel, "取消", false, glow_.value);
    }
    const std::string name = g.kit.TextInputValue(res_.field);
    const int w = g.kit.StringWidth(name, res_.font);
    const bool caret = typing_ && (g.kit.FrameCount() / 30) % 2 == 0;
    // Centred on x 400, the middle of the field: a name 120 wide starts at 340. The caret is shown
    // for 30 frames and hidden for 30.
    g.kit.DrawTextInput(res_.field, 400 - w / 2, l_.textY, res_.font, kNameText, caret);
    if (under >= 0) {
        const Rect& r = under == 0 ? l_.ok : l_.cancel;
        const kit::Colour c = kit::Rgb(glow_.value, glow_.value, glow_.value);
        g.kit.DrawBox(r.x - 2, r.y - 2, r.x + r.w + 2, r.y + r.h + 2, c, false);
        g.kit.DrawBox(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1, c, false);
    }
    g.kit.SetBlend(kit::Blend::None, 255);
    g.kit.Flip();
}

int NamingPanel::Run() {
    if (g.run.KitEnded || !g.kit.Initialised()) return 0;
    res_.backdrop = g.kit.CaptureScreen();
    res_.panel = g.kit.LoadImage("Media\\IMG\\Menu\\menu4.png");
    res_.font = g.kit.MakeFont(kNameFontSize, 3);
    if (res_.font == kit::kInvalid) res_.font = g.fonts.MainFont;
    res_.field = g.kit.MakeTextInput(ShipNameBytes, true, false);
    g.kit.SetTextInputValue(res_.field, g.ships[g.run.PlayerShipSlot].name);
    g.kit.ActivateTextInput(kit::kInvalid);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);

    for (int f = 1; f <= kFadeFrames && !g.run.KitEnded; ++f) {
        CheckClose();
        // Alpha climbs from 7 at frame 1 through 51 at frame 7 to 255 at frame 35. The closing
        // fade runs from 247 down to 0, ending on the bare backdrop.
        Draw(255 * f / kFadeFrames, -1);
    }
    SpendInput(g.keys);  // the choice that opened the panel does not act in it
    int lastUnder = -1;
    while (result_ < 0 && !g.run.KitEnded) {
        CheckClose();
        ReadKeys(g, g.keys);
        const int under = Under();
        // Sounds once on arriving at a button, not on every frame the mouse stays there.
        if (under >= 0 && under != lastUnder) PlayInterfaceSound(g, g.assets.clickSound);
        lastUnder = under;
        Input();
        if (result_ >= 0) break;
        Draw(255, under);
        glow_.Advance();
    }
    StopTyping();
    PlayInterfaceSound(g, g.assets.confirmSound);
    for (int f = kFadeFrames - 1; f >= 0 && !g.run.KitEnded; --f) {
        CheckClose();
        Draw(255 * f / kFadeFrames, -1);
    }
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
    // A panel ended by the kit closing still has result_ at -1 and counts as cancelled.
    return result_ == 1 ? 1 : 0;
}

}  // namespace

// Input's hit tests and Draw use these same rectangles, so the button areas must match the picture
// in menu4.png as well as the plain fallback panel.
NamingLayout LayoutNaming() {
    NamingLayout l;
    l.field = {250, 290, 300, 46};
    l.ok = {173, 390, 207, 27};
    l.cancel = {407, 390, 207, 27};
    l.textY = 302;
    return l;
}

int NameShipScreen(Game& g) { return NamingPanel(g).Run(); }

}  // namespace zv
