// The message dialog: layout, the zoom, keys and mouse, and the answer.
#include "app/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game.h"
#include "app/spine.h"
#include "util/cp932.h"
#include "util/text.h"

namespace zv {
namespace {

// Shows a message over the current screen and returns the chosen button. ShowMessage first logs
// the text and lets an automation hook answer in place of the player. Otherwise it computes the
// layout once and runs its own frame loop, which reads input, draws and flips until the panel has
// zoomed open, been answered and zoomed shut. The drawing helpers only read that layout. Positions
// are fixed around the point 400, 300, and a button's index is also its answer.
constexpr int kDefaultPanelWidth = 330;
constexpr int kDefaultPanelHeight = 150;
// The gap is measured between the left edges of the two buttons, so 121 - 61 = 60 pixels stay free
// between them.
constexpr int kButtonWidth = 61, kButtonHeight = 30, kButtonGap = 121;
// Counted in frames: 35 to open fully and 35 to close from there.
constexpr int kZoomSteps = 35;

const kit::Colour kPanelFill = kit::Rgb(18, 32, 62);
const kit::Colour kPanelRim = kit::Rgb(196, 164, 92);
const kit::Colour kButtonFill = kit::Rgb(40, 58, 96);

std::vector<std::string> SplitLines(std::string_view text) {
    std::string cut(text);
    util::CutLineEnd(cut);
    return SplitMessageLines(cut);
}

void DrawPanel(Game& g, const DialogLayout& layout, int kind, double scale) {
    const Rect& p = layout.panel;
    const int w = static_cast<int>(p.w * scale), h = static_cast<int>(p.h * scale);
    // Scaling around the centre keeps the panel in place as it grows. At step 7 of 35 a 330 by 150
    // panel is 66 by 30, with its corner at 367, 285.
    const int x1 = 400 - w / 2, y1 = 300 - h / 2;
    const int image = kind == DialogYesNo ? g.assets.dialogYesNo : g.assets.dialogOk;
    // The picture for this kind comes first, then the plain panel, and with neither loaded the
    // boxes below draw the panel.
    const int panel = image != kit::kInvalid ? image : g.assets.dialogPanel;
    if (panel != kit::kInvalid) {
        g.kit.DrawStretched(x1, y1, x1 + w, y1 + h, panel, true);
        return;
    }
    g.kit.DrawBox(x1, y1, x1 + w, y1 + h, kPanelFill, true);
    g.kit.DrawBox(x1, y1, x1 + w, y1 + h, kPanelRim, false);
    g.kit.DrawBox(x1 + 3, y1 + 3, x1 + w - 3, y1 + h - 3, kPanelRim, false);
}

void DrawContents(Game& g, const DialogLayout& layout, int kind, int lit, int glow) {
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        g.kit.DrawString(layout.textX, layout.textY + static_cast<int>(i) * layout.lineStep, layout.lines[i],
                         colour::White, g.fonts.MainFont, colour::Black);
    }
    static const char* const kYesNo[2] = {"はい", "いいえ"};
    for (int i = 0; i < layout.buttonCount; ++i) {
        const Rect& b = layout.buttons[i];
        const char* label = kind == DialogYesNo ? kYesNo[i] : "OK";
        // This holds when the plain panel or the drawn boxes are in use, where the buttons need a
        // fill of their own.
        if (g.assets.dialogYesNo == kit::kInvalid && g.assets.dialogOk == kit::kInvalid) {
            g.kit.DrawBox(b.x, b.y, b.x + b.w, b.y + b.h, kButtonFill, true);
        }
        const int tw = g.kit.StringWidth(label, g.fonts.MainFont);
        g.kit.DrawString(b.x + (b.w - tw) / 2, b.y + 5, label, colour::White, g.fonts.MainFont, colour::Black);
        if (i == lit) {
            // Equal red, green and blue make a grey that pulses with glow. The two nested boxes
            // give a frame two pixels thick.
            const kit::Colour frame = kit::Rgb(glow, glow, glow);
            g.kit.DrawBox(b.x - 2, b.y - 2, b.x + b.w + 2, b.y + b.h + 2, frame, false);
            g.kit.DrawBox(b.x - 1, b.y - 1, b.x + b.w + 1, b.y + b.h + 1, frame, false);
        }
    }
}

// Returns -1 when the mouse is on no button.
int ButtonUnderMouse(const DialogLayout& layout, int mx, int my) {
    for (int i = 0; i < layout.buttonCount; ++i) {
        if (layout.buttons[i].Contains(mx, my)) return i;
    }
    return -1;
}

void MoveMouseOnto(Game& g, const Rect& b) { g.kit.SetMouse(b.x + b.w / 2, b.y + b.h / 2); }

}  // namespace

DialogLayout LayoutDialog(std::string_view text, int kind, int baseWidth, int baseHeight) {
    DialogLayout l;
    l.lines = SplitLines(text);
    std::size_t widest = 0;
    // Lengths are in bytes. In CP932 a full-width character takes two, so the count follows the
    // width on screen.
    for (const std::string& line : l.lines) widest = std::max(widest, line.size());
    const int n = static_cast<int>(l.lines.size());
    l.extraHeight = n > 2 ? (n - 2) * 44 : 0;
    // Up to 30 bytes fit the base width, and 31 give 8 pixels more. For 40 bytes the extra is 80:
    // a panel of 330 becomes 490 wide and the text starts at 175 instead of 255.
    l.extraWidth = widest >= 31 ? static_cast<int>(widest) * 8 - 240 : 0;
    // Twice the extra, because the panel stays centred while the text moves left by only one
    // share.
    l.panel.w = baseWidth + 2 * l.extraWidth;
    l.panel.h = baseHeight + l.extraHeight;
    l.panel.x = 400 - l.panel.w / 2;
    l.panel.y = 300 - l.panel.h / 2;
    l.textX = 255 - l.extraWidth;
    const int buttonY = l.panel.y + l.panel.h - kButtonHeight - 15;
    if (kind == DialogYesNo) {
        l.buttonCount = 2;
        // Centres the pair as a whole: the left button starts at 309, the right one at 430 and
        // ends at 491, each 91 pixels from the middle.
        const int left = 400 - (kButtonGap + kButtonWidth) / 2;
        l.buttons[0] = {left, buttonY, kButtonWidth, kButtonHeight};
        l.buttons[1] = {left + kButtonGap, buttonY, kButtonWidth, kButtonHeight};
    } else {
        l.buttons[0] = {400 - kButtonWidth / 2, buttonY, kButtonWidth, kButtonHeight};
    }
    return l;
}

namespace {

// The automation hook ZV_MESSAGE_LOG: every message shown is appended to that file as a UTF-8 line.
void LogShownMessage(std::string_view text) {
    const char* path = std::getenv("ZV_MESSAGE_LOG");
    if (!path || !*path) return;
    // Opened and closed for each message, so a line is handed over even if the game ends right
    // after it.
    if (std::FILE* log = std::fopen(path, "ab")) {
        const std::string line = util::Cp932ToUtf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
}

}  // namespace

// Returns the one shared set by reference, so what a caller assigns here is what ShowMessage
// consults.
DialogHooks& DialogAutomation() {
    static DialogHooks hooks;
    return hooks;
}

int ShowMessage(Game& g, std::string_view text, int kind, int initialChoice, int chimeOnNo, int background) {
    LogShownMessage(text);
    // This comes before the check of the kit, so automated runs get answers even without a window.
    if (const auto& answer = DialogAutomation().answer) {
        kind = kind == DialogYesNo ? DialogYesNo : DialogOk;
        const int start = kind == DialogYesNo && initialChoice == AnswerNo ? AnswerNo : AnswerYes;
        const int given = answer(text, kind, start);
        // For a yes/no question a result outside the two answers falls back to the initial choice.
        // For an OK message the hook's result is ignored.
        return kind == DialogYesNo && (given == AnswerYes || given == AnswerNo) ? given : start;
    }
    // Without a kit nothing can be shown, and callers must expect -1 as no answer.
    if (g.run.KitEnded || !g.kit.Initialised()) return -1;
    kind = kind == DialogYesNo ? DialogYesNo : DialogOk;
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    // The captured screen is redrawn behind the panel in each frame. Only a nonzero background
    // with a title scene to draw skips the capture and keeps that scene running.
    const int backdrop = background == 0 || !g.drawTitleScene ? g.kit.CaptureScreen() : kit::kInvalid;

    int baseW = kDefaultPanelWidth, baseH = kDefaultPanelHeight;
    const int panelImage = kind == DialogYesNo ? g.assets.dialogYesNo : g.assets.dialogOk;
    // The size comes from the picture for this kind. If it is missing the defaults are set again,
    // whatever the call left in the variables.
    if (!g.kit.ImageSize(panelImage, baseW, baseH)) {
        baseW = kDefaultPanelWidth;
        baseH = kDefaultPanelHeight;
    }
    const DialogLayout layout = LayoutDialog(text, kind, baseW, baseH);

    int choice = kind == DialogYesNo && initialChoice == AnswerNo ? AnswerNo : AnswerYes;
    int answer = -1;
    int step = 0;  // zoom position: 0 closed .. kZoomSteps open
    int glow = 128, glowDir = 2;
    // Where the mouse rests as the dialog opens is no choice; only moving onto a button is.
    int restX = g.keys.mouseX, restY = g.keys.mouseY;
    g.kit.GetMouse(restX, restY);
    int lastUnderMouse = ButtonUnderMouse(layout, restX, restY);

    while (true) {
        if (g.kit.ProcessMessages() != 0) {
            if (g.quitQuestionOpen && answer < 0) {
                // Closing the window again while asked whether to quit means yes.
                g.kit.ClearCloseRequest();
                answer = AnswerYes;
            } else {
                QuitGame(g, 0, "");
            }
        }
        ReadKeys(g, g.keys);
        // Input counts only once the panel is fully open, so a key pressed during the zoom does
        // not answer a question the player has not seen.
        const bool open = step >= kZoomSteps;
        if (open && answer < 0) {
            const int under = ButtonUnderMouse(layout, g.keys.mouseX, g.keys.mouseY);
            // Acts only when the mouse enters a button. A resting mouse would otherwise undo a
            // choice made with the arrow keys.
            if (under >= 0 && under != lastUnderMouse) {
                choice = under;
                PlayInterfaceSound(g, g.assets.clickSound);
            }
            lastUnderMouse = under;
            if (kind == DialogYesNo) {
                if (g.keys.Pressed(kit::key::RIGHT) && choice != AnswerNo) {
                    choice = AnswerNo;
                    MoveMouseOnto(g, layout.buttons[AnswerNo]);
                    // Records the jump made by the code itself, so the next frame does not take it
                    // for a new hover and play the sound twice.
                    lastUnderMouse = AnswerNo;
                    PlayInterfaceSound(g, g.assets.clickSound);
                }
                if (g.keys.Pressed(kit::key::LEFT) && choice != AnswerYes) {
                    choice = AnswerYes;
                    MoveMouseOnto(g, layout.buttons[AnswerYes]);
                    lastUnderMouse = AnswerYes;
                    PlayInterfaceSound(g, g.assets.clickSound);
                }
                if (g.keys.Pressed(kit::key::X)) answer = AnswerNo;
            }
            if (g.keys.Pressed(kit::key::RETURN) || g.keys.Pressed(kit::key::NUMPADENTER) ||
                g.keys.Pressed(kit::key::Z)) {
                answer = choice;
            }
            // Checked last, so a click wins over a key in the same frame and answers with the
            // button under the mouse, not the highlighted one.
            if (g.keys.leftButton == 1 && under >= 0) answer = under;
            if (answer >= 0) {
                const bool chime = chimeOnNo && answer == AnswerNo;
                PlayInterfaceSound(g, chime ? g.assets.refusalChime : g.assets.confirmSound);
            }
        }

        if (backdrop != kit::kInvalid) {
            g.kit.DrawImage(0, 0, backdrop, false);
        } else if (g.drawTitleScene) {
            g.drawTitleScene();
        } else {
            g.kit.Clear();
        }
        DrawPanel(g, layout, kind, static_cast<double>(step) / kZoomSteps);
        // The lit button is always the one Enter would answer: a mouse that rested on a button
        // when the dialog opened has not chosen it.
        if (step >= kZoomSteps && answer < 0) DrawContents(g, layout, kind, choice, glow);
        g.kit.Flip();

        glow += glowDir;
        // Rising by 2 from 128, glow reaches 256 after 64 frames, is clamped to 255 and turns
        // round. The clamp keeps it a valid colour value.
        if (glow >= 255 || glow <= 128) {
            glow = std::clamp(glow, 128, 255);
            glowDir = -glowDir;
        }
        // Once answered, the step counts down and the loop ends at 0. An answer given by closing
        // the window during the zoom shrinks the panel from the size it has reached.
        if (answer < 0) {
            step = std::min(step + 1, kZoomSteps);
        } else if (--step <= 0) {
            break;
        }
    }

    ReadKeys(g, g.keys);
    SpendInput(g.keys);
    g.kit.DeleteImage(backdrop);
    SetCursorVisible(g, cursorWas);
    return answer;
}

}  // namespace zv
