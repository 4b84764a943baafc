// The quantity dialog: a small panel over a frozen copy of the screen with a caption, a number
// field (digits, Backspace, Up and Down, the wheel) and OK and cancel buttons.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "app/panel_button.h"
#include "app/spine.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"

namespace zv {
namespace {

// Asks the player for a number from 0 to a given most. AskCount freezes the screen as a backdrop,
// then on each pass reads the keys, tidies the kit's text field, applies steps from keys and
// wheel, checks the buttons and redraws the panel. The kit's text field holds the number between
// passes, so every correction has to be written back to it. PickCount is a ready-made form of the
// same question.
const kit::Colour kPanelFill = kit::Rgb(18, 32, 62);
const kit::Colour kPanelRim = kit::Rgb(196, 164, 92);
const kit::Colour kWellFill = kit::Rgb(6, 12, 30);

// Counts decimal digits: 99 gives 2, and 0 still gives 1.
int Digits(int most) {
    int digits = 1;
    for (int n = most; n >= 10; n /= 10) ++digits;
    return digits;
}

// Held keys repeat after a short wait, as menus do.
bool Repeats(int held) { return held == 1 || (held > 24 && (held - 24) % 4 == 0); }

// Frees the text field and backdrop on any way out of AskCount, unless the kit is no longer
// running.
struct Resources {
    Game& g;
    int field = kit::kInvalid;
    int backdrop = kit::kInvalid;
    ~Resources() {
        if (!g.kit.Initialised()) return;
        g.kit.DeleteTextInput(field);
        g.kit.DeleteImage(backdrop);
    }
};

}  // namespace

CountLayout LayoutCountDialog() {
    CountLayout l;
    l.panel = {230, 220, 340, 160};
    l.captionX = 255;
    l.textY = 240;
    l.field = {255, 272, 290, 32};
    l.ok = {262, 326, 110, 32};
    l.cancel = {428, 326, 110, 32};
    return l;
}

// Returns the accepted number, or q.cancelled when the player cancels or the kit is not available.
int AskCount(Game& g, const CountQuestion& q) {
    if (g.run.KitEnded || !g.kit.Initialised()) return q.cancelled;
    const int most = std::max(0, q.most);
    const CountLayout l = LayoutCountDialog();
    Resources res{g};
    // Room for the number shown and a number typed after it: the first digits typed replace it.
    res.field = g.kit.MakeTextInput(2 * Digits(most), true, true);
    std::string shown = std::to_string(std::clamp(q.shown, 0, most));
    bool fresh = true;
    g.kit.SetTextInputValue(res.field, shown);
    g.kit.ActivateTextInput(res.field);
    // Taken before the dialog draws anything, so the panel never appears in its own backdrop.
    res.backdrop = g.kit.CaptureScreen();
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    // Throws away wheel turns made before the dialog opened, which would otherwise change the
    // number on the first pass.
    g.kit.TakeWheel();

    int glow = 128, glowDir = 2;
    int lastUnder = -1;
    int answer = -1;
    bool cancelled = false;
    while (answer < 0 && !cancelled) {
        if (g.kit.ProcessMessages() != 0) {
            // The field gives up the keyboard while the quit question is open and takes it back if
            // the player stays.
            g.kit.ActivateTextInput(kit::kInvalid);
            QuitGame(g, 0, "");  // returns when the player stays
            g.kit.ActivateTextInput(res.field);
        }
        ReadKeys(g, g.keys);
        const KeyCounters& k = g.keys;
        // Only digits stay in the field, and never more than the most allowed.
        const std::string typed = g.kit.TextInputValue(res.field);
        std::string entered = typed;
        if (fresh && typed != shown) {
            // The first digits typed replace the number shown: with 12 shown, typing 5 makes the
            // field 125, and cutting the old prefix leaves 5. A first edit by Backspace has no
            // such prefix and is kept as it is.
            if (typed.size() > shown.size() && typed.compare(0, shown.size(), shown) == 0) entered = typed.substr(shown.size());
            fresh = false;
        }
        int n = ReadCount(entered, most);
        std::string clean;
        for (char c : entered)
            if (c >= '0' && c <= '9') clean += c;
        // Rewriting from the number drops leading zeros, so 007 becomes 7. An emptied field stays
        // empty, leaving the player free to type anew.
        if (!clean.empty()) clean = std::to_string(n);
        int step = (Repeats(k.key[kit::key::UP]) ? 1 : 0) - (Repeats(k.key[kit::key::DOWN]) ? 1 : 0);
        step += g.kit.TakeWheel();
        if (step != 0) {
            n = std::clamp(n + step, 0, most);
            clean = std::to_string(n);
            fresh = false;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        // Written back only when different, so the field is not reset on every pass.
        if (clean != typed) g.kit.SetTextInputValue(res.field, clean);

        const int under = l.ok.Contains(k.mouseX, k.mouseY) ? 0 : l.cancel.Contains(k.mouseX, k.mouseY) ? 1 : -1;
        if (under >= 0 && under != lastUnder) PlayInterfaceSound(g, g.assets.clickSound);
        lastUnder = under;
        const int state = g.kit.TextInputState(res.field);
        // Cancel is tested before OK, so it wins when both arrive in the same pass.
        if (state == kit::kTextCancelled || k.Pressed(kit::key::ESCAPE) || (k.leftButton == 1 && under == 1)) {
            cancelled = true;
        } else if (state == kit::kTextDone || k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::NUMPADENTER) ||
                   (k.leftButton == 1 && under == 0)) {
            answer = n;
        }

        g.kit.DrawImage(0, 0, res.backdrop, false);
        const Rect& p = l.panel;
        if (g.assets.dialogPanel != kit::kInvalid) {
            g.kit.DrawStretched(p.x, p.y, p.x + p.w, p.y + p.h, g.assets.dialogPanel, true);
        } else {
            g.kit.DrawBox(p.x, p.y, p.x + p.w, p.y + p.h, kPanelFill, true);
            g.kit.DrawBox(p.x, p.y, p.x + p.w, p.y + p.h, kPanelRim, false);
            g.kit.DrawBox(p.x + 3, p.y + 3, p.x + p.w - 3, p.y + p.h - 3, kPanelRim, false);
        }
        g.kit.DrawString(l.captionX, l.textY, q.caption, colour::White, g.fonts.MainFont, colour::Black);
        const Rect& f = l.field;
        g.kit.DrawBox(f.x, f.y, f.x + f.w, f.y + f.h, kWellFill, true);
        g.kit.DrawBox(f.x, f.y, f.x + f.w, f.y + f.h, kPanelRim, false);
        // Makes the cursor blink with the button glow: glow 128 to 159 gives 4 and shows it, 160
        // to 191 gives 5 and hides it.
        g.kit.DrawTextInput(res.field, f.x + 10, f.y + 6, g.fonts.MainFont, colour::White, (glow / 32) % 2 == 0);
        char range[32];
        std::snprintf(range, sizeof range, "(0～%d)", most);
        const int rw = g.kit.StringWidth(range, g.fonts.MainFont);
        g.kit.DrawString(f.x + f.w - rw - 10, f.y + 6, range, kit::Rgb(170, 170, 170), g.fonts.MainFont);
        DrawPanelButton(g, l.ok, "OK", under == 0, glow);
        DrawPanelButton(g, l.cancel, "キャンセル", under == 1, glow);
        g.kit.Flip();
        glow += glowDir;
        // Glow swings between 128 and 255; clamping before the turn keeps it from sticking outside
        // the range.
        if (glow >= 255 || glow <= 128) {
            glow = std::clamp(glow, 128, 255);
            glowDir = -glowDir;
        }
    }
    PlayInterfaceSound(g, g.assets.confirmSound);
    g.kit.ActivateTextInput(kit::kInvalid);
    // Uses up the closing press so the screen behind does not react to it.
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
    return cancelled ? q.cancelled : answer;
}

int PickCount(Game& g, int start, const char* caption) {
    CountQuestion q;
    q.caption = caption ? caption : "交換するアイテム ";
    q.shown = start;
    q.cancelled = start;
    // A start above StackLimit raises the limit, so opening the dialog does not cut the number
    // down.
    q.most = std::max(StackLimit, start);
    return AskCount(g, q);
}

}  // namespace zv
