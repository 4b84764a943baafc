// The warehouse screen: the warehouse stacks and the carried slots with their icons, what lies
// under the mouse, using an item with a double click, and dragging entries to move, merge, swap or
// discard them. In battle it shows the carried slots over the running battle.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "app/screen_draw.h"
#include "app/spine.h"
#include "battle/hud.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"

namespace zv {
namespace {

// While frame_ is below this, Draw shows just the background, panel and title, and Run does not
// call Input, so a click made during the fade reaches no entry.
constexpr int kFadeFrames = 20;
// Measured in the kit's frame count from press to press, limit included: presses at frames 100 and
// 130 pair up, 100 and 131 do not.
constexpr int kDoubleClickFrames = 30;
constexpr int kDragDistance = 5;  // pixels the mouse moves with the button held before a drag starts

const kit::Colour kBrass = kit::Rgb(198, 164, 92);
const kit::Colour kWell = kit::Rgb(6, 12, 30);
const kit::Colour kPanel = kit::Rgb(14, 26, 52);
const kit::Colour kGood = kit::Rgb(96, 220, 120);
const kit::Colour kSwap = kit::Rgb(240, 210, 90);
const kit::Colour kBad = kit::Rgb(230, 80, 60);
const kit::Colour kGrey = kit::Rgb(170, 176, 190);

// Indexed by mode: 0 for the harbor's warehouse, 1 for the battle screen. Draw falls back to plain
// boxes when the image did not load.
const char* const kPanelImages[2] = {"Media\\IMG\\Menu\\倉庫.png", "Media\\IMG\\Menu\\装備品.png"};

void Sound(Game& g, int sound) { PlayInterfaceSound(g, sound); }

// Null for an empty stack and also for an index past the end of the item table, so a stack can
// hold something and still have no definition. Callers that draw must handle both.
const ItemDef* Def(const Game& g, const ItemStack& s) {
    if (StackEmpty(s) || s.itemIndex >= static_cast<int>(g.items.defs.size())) return nullptr;
    return &g.items.defs[static_cast<std::size_t>(s.itemIndex)];
}

// Without a definition the name stored in the stack itself is used. strnlen bounds the read by the
// size of that buffer, so a name that fills it without a terminator does not run on into the next
// field.
std::string StackName(const Game& g, const ItemStack& s) {
    const ItemDef* d = Def(g, s);
    return d ? d->itemName : std::string(s.name, strnlen(s.name, sizeof s.name));
}

int Small(const Game& g) { return g.fonts.SmallFont != kit::kInvalid ? g.fonts.SmallFont : g.fonts.MainFont; }

// Owns the two images of one showing and frees them however Run leaves its loop. The kit may have
// been shut down in the meantime, in which case there is nothing left to delete them with.
struct Resources {
    Game& g;
    int backdrop = kit::kInvalid;
    int panel = kit::kInvalid;
    ~Resources() {
        if (!g.kit.Initialised()) return;
        g.kit.DeleteImage(backdrop);
        g.kit.DeleteImage(panel);
    }
};

// One showing of the screen. Run loops over reading keys, Input and Draw: Input changes the
// selection and drag state and acts directly on the stacks in g.items, and Draw shows the result
// in the same frame. Fields refer to entries by number, -1 meaning none, and Stack looks the entry
// up anew at each use. Since done_ is not reset, each showing needs a new object.
class WarehouseScreen {
public:
    WarehouseScreen(Game& game, int mode) : g(game), mode_(mode), l_(LayoutWarehouse(mode)) {}

    void Run();

private:
    Game& g;
    int mode_;
    WarehouseLayout l_;
    // True when the battle is drawn anew behind the screen each frame, false when a captured still
    // serves as the background.
    bool live_ = false;
    int frame_ = 0;
    // Brightness of the pulsing frames. It climbs from 128 by 4 a frame, is clamped to 255 on the
    // 32nd step (128 + 4 * 32 = 256), then falls back the same way.
    int glow_ = 128, glowDir_ = 4;
    // Outlives the press that set it: the discard button acts on this entry, and the info panel
    // falls back to it when the mouse is over nothing.
    int selected_ = -1;
    int press_ = -1;          // the entry the left button went down on
    int pressX_ = 0, pressY_ = 0;
    bool dragging_ = false;
    // The left button's state at the end of the last Input. A release is seen as this being true
    // while the button is now up.
    bool wasDown_ = false;
    bool rightWas_ = false;
    // The entry of the previous press, kept for recognising a double click. It is reset to -1
    // whenever the next press must not count as the second half.
    int lastClick_ = -1;
    std::uint64_t lastClickFrame_ = 0;
    bool done_ = false;

    ItemStack& Stack(int entry) { return EntryStack(g.items, entry); }
    bool Shown(int entry) const { return l_.entry[entry].w > 0; }

    // Just raises the flag; Run then leaves its loop before drawing another frame.
    void Close() {
        Sound(g, g.assets.confirmSound);
        done_ = true;
    }
    void Use(int entry);
    void Discard(int entry);
    void Drop(int from, int to);
    void Input();
    void Draw(Resources& res);
    void DrawEntry(int entry);
    void DrawInfo();
    void DrawDragInfo();
};

// Uses one item of the entry. UseItem leaves the removal to its caller, so the stack is reduced
// here, by the returned amount.
void WarehouseScreen::Use(int entry) {
    ItemStack& s = Stack(entry);
    // Copied before the call, because s refers to the live stack, whose item may be a different
    // one once UseItem returns.
    const int item = s.itemIndex;
    if (!Def(g, s)) {
        Sound(g, g.assets.refusalChime);
        return;
    }
    // The screen's mode doubles as the inBattle argument: 0 in the harbor, 1 at sea.
    const int used = UseItem(g, item, mode_);
    // Using an item may have moved things about (a random box stores its find): take from this
    // entry only while it still holds the item.
    ItemStack& after = Stack(entry);
    if (used > 0 && after.itemIndex == item) TakeFromStack(after, used);
    if (StackEmpty(Stack(entry)) && selected_ == entry) selected_ = -1;
}

// Asks for a number and then for confirmation; the stack stays untouched until both are answered.
// Reached from the discard button and from a drag onto it.
void WarehouseScreen::Discard(int entry) {
    ItemStack& s = Stack(entry);
    if (StackEmpty(s)) {
        Sound(g, g.assets.refusalChime);
        return;
    }
    CountQuestion q;
    q.caption = "破棄する個数:";
    q.shown = s.count;
    q.cancelled = 0;
    q.most = s.count;
    const int n = AskCount(g, q);
    // Cancelling and entering 0 both arrive here as 0, and both end without a message.
    if (n <= 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "%sを|%d個破棄しますか？", StackName(g, s).c_str(), n);
    if (ShowMessage(g, text, DialogYesNo, AnswerNo) != AnswerYes) return;
    TakeFromStack(Stack(entry), n);
    Sound(g, g.assets.removeSound);
    if (StackEmpty(Stack(entry)) && selected_ == entry) selected_ = -1;
}

// Carries out a finished drag. Besides an entry number, `to` may be WarehouseEntries (35), one
// past the last entry, which stands for the discard box, or -1 for a release over no entry, which
// changes nothing.
void WarehouseScreen::Drop(int from, int to) {
    if (to == WarehouseEntries) return Discard(from);
    if (to < 0 || to == from) return;
    ItemStack& a = Stack(from);
    ItemStack& b = Stack(to);
    switch (DropAction(a, b)) {
    case DropKind::Swap:
        SwapStacks(a, b);
        Sound(g, g.assets.placeSound);
        // The selection follows the dragged item to its new place.
        selected_ = to;
        return;
    case DropKind::Move:
    case DropKind::Merge: {
        CountQuestion q;
        q.caption = "個数:";
        // The dialog opens at the largest possible number, so accepting it at once moves as much
        // as fits. Dragging 40 onto 95 of the same item offers 4, which fills the target to 99 and
        // leaves 36 behind.
        q.most = MovableCount(a, b);
        q.shown = q.most;
        q.cancelled = 0;
        const int n = AskCount(g, q);
        // A cancelled dialog gives 0, so nothing moves and the selection stays where it was.
        if (MoveItems(Stack(from), Stack(to), n) > 0) {
            Sound(g, g.assets.placeSound);
            selected_ = to;
        }
        return;
    }
    case DropKind::Full:
        Sound(g, g.assets.refusalChime);
        return;
    case DropKind::None:
        return;
    }
}

// Handles one frame of input in a fixed order: closing or cancelling, a fresh press, the start of
// a drag, then a release. Early returns after an action keep the same press from also being taken
// as the start of a drag.
void WarehouseScreen::Input() {
    const KeyCounters& k = g.keys;
    const int mx = k.mouseX, my = k.mouseY;
    const bool right = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    // MouseButtons reports the held state, so the last frame's value is needed to react once per
    // click rather than on each frame the button is down.
    const bool rightPressed = right && !rightWas_;
    rightWas_ = right;
    if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X) || rightPressed) {
        if (!dragging_) return Close();
        dragging_ = false;  // Esc or the right button during a drag only drops nothing
        // With no pressed entry, the left button may still be held without restarting the drag,
        // and letting it go later drops nothing.
        press_ = -1;
        return;
    }
    const bool down = k.leftButton > 0;
    // A counter of 1 marks the frame the button went down; larger values mean it is still held.
    if (k.leftButton == 1) {
        const int entry = EntryAt(l_, mx, my);
        if (l_.back.Contains(mx, my)) return Close();
        if (l_.discard.Contains(mx, my)) {
            if (selected_ >= 0) Discard(selected_);
            else Sound(g, g.assets.refusalChime);
            wasDown_ = false;
            return;
        }
        if (entry >= 0 && !StackEmpty(Stack(entry))) {
            const std::uint64_t now = g.kit.FrameCount();
            // The item is used on the second press, not on its release. Clearing lastClick_ makes
            // a quick third press start a new pair, and clearing press_ keeps a button that is
            // still held from starting a drag.
            if (entry == lastClick_ && now - lastClickFrame_ <= kDoubleClickFrames) {
                lastClick_ = -1;
                press_ = -1;
                Use(entry);
                wasDown_ = false;
                return;
            }
            lastClick_ = entry;
            lastClickFrame_ = now;
            if (selected_ != entry) Sound(g, g.assets.clickSound);
            selected_ = entry;
            press_ = entry;
            pressX_ = mx;
            pressY_ = my;
        } else {
            // A press on an empty entry or beside the entries breaks off a double click but leaves
            // the selection as it is.
            lastClick_ = -1;
        }
    }
    // Each axis is tested by itself: 5 pixels are still a click, 6 in either direction start a
    // drag. Once started, moving back to the starting point does not end it.
    if (down && press_ >= 0 && !dragging_ && (std::abs(mx - pressX_) > kDragDistance || std::abs(my - pressY_) > kDragDistance))
        dragging_ = true;
    if (!down && wasDown_ && press_ >= 0) {
        // Copied out so that the drag state can be cleared before Drop, which may open a dialog.
        const int from = press_;
        const bool dragged = dragging_;
        press_ = -1;
        dragging_ = false;
        if (dragged) {
            // A drag is not the first half of a double click; otherwise a press on the same entry
            // soon afterwards would use the item.
            lastClick_ = -1;
            Drop(from, l_.discard.Contains(mx, my) ? WarehouseEntries : EntryAt(l_, mx, my));
        }
    }
    wasDown_ = down;
}

// Draws icon, count and selection frame. The entry being dragged stays in its place but faded, as
// a reminder of where it came from, and the blend is put back afterwards so that later drawing is
// not faded too.
void WarehouseScreen::DrawEntry(int entry) {
    const Rect& r = l_.entry[entry];
    const ItemStack& s = Stack(entry);
    const bool carried = dragging_ && entry == press_;
    if (!StackEmpty(s)) {
        const ItemDef* d = Def(g, s);
        if (carried) g.kit.SetBlend(kit::Blend::Alpha, 90);
        if (d && d->icon != kit::kInvalid) {
            g.kit.DrawStretched(r.x, r.y, r.x + r.w, r.y + r.h, d->icon, true);
        } else {
            g.kit.DrawBox(r.x + 4, r.y + 4, r.x + r.w - 4, r.y + r.h - 4, kPanel, true);
            DrawCentredText(g, r, "？");
        }
        char count[16];
        std::snprintf(count, sizeof count, "%d", s.count);
        const int w = g.kit.StringWidth(count, Small(g));
        g.kit.DrawString(r.x + r.w - w - 4, r.y + r.h - 18, count, colour::White, Small(g), colour::Black);
        if (carried) g.kit.SetBlend(kit::Blend::None, 255);
    }
    if (entry == selected_) DrawFrame(g, r, kBrass, 2);
}

void WarehouseScreen::DrawInfo() {
    const Rect& p = l_.info;
    const int x = p.x + 14, y = p.y + 10;
    const KeyCounters& k = g.keys;
    int entry = EntryAt(l_, k.mouseX, k.mouseY);
    // A filled entry under the mouse wins over the selected one. If neither holds anything, the
    // panel shows the help text instead.
    if (entry < 0 || StackEmpty(Stack(entry))) entry = selected_;
    if (entry < 0 || StackEmpty(Stack(entry))) {
        DrawEdgedText(g, x, y, "ダブルクリック：使う　ドラッグ：移動・合わせる・入れ替え", kGrey);
        DrawEdgedText(g, x, y + 26, "破棄へドラッグ：捨てる　右クリック・Esc：戻る", kGrey);
        return;
    }
    const ItemStack& s = Stack(entry);
    const ItemDef* d = Def(g, s);
    char line[160];
    std::snprintf(line, sizeof line, "名称:%s", StackName(g, s).c_str());
    DrawEdgedText(g, x, y, line, kit::Rgb(246, 222, 150));
    std::snprintf(line, sizeof line, "個数:%d", s.count);
    const int countX = p.x + p.w - 130;
    DrawEdgedText(g, countX, y, line);
    if (!d) return;
    const std::vector<std::string> lines = SplitMessageLines(d->description);
    // Description lines that fit below the heading, 24 pixels each: (104 - 36) / 24 gives 2 in the
    // harbor, (128 - 36) / 24 gives 3 in battle. Further lines are not drawn.
    const int room = (p.h - 36) / 24;
    for (int i = 0; i < static_cast<int>(lines.size()) && i < room; ++i)
        DrawEdgedText(g, x, y + 28 + 24 * i, lines[static_cast<std::size_t>(i)]);
}

// While an entry is carried: the place under the mouse is framed in the colour of what a drop
// there does, and the panel says it in words.
void WarehouseScreen::DrawDragInfo() {
    const KeyCounters& k = g.keys;
    // Needs a valid press_. Draw checks this before calling, since EntryStack would turn -1 into
    // the first warehouse stack.
    const ItemStack& from = Stack(press_);
    const Rect& p = l_.info;
    const int x = p.x + 14, y = p.y + 10;
    char line[160];
    std::snprintf(line, sizeof line, "%s %d個を移動中", StackName(g, from).c_str(), from.count);
    DrawEdgedText(g, x, y, line, kit::Rgb(246, 222, 150));
    const char* what = "ここには置けません";
    // Declared outside the switch because `what` may point into it until the final draw call.
    char moveText[80] = "";
    kit::Colour c = kGrey;
    if (l_.discard.Contains(k.mouseX, k.mouseY)) {
        what = "離すと：捨てる（個数を選ぶ）";
        c = kBad;
        DrawFrame(g, l_.discard, c, 2);
    } else if (const int to = EntryAt(l_, k.mouseX, k.mouseY); to >= 0) {
        // The same decision Drop makes on release, so the hint and the result agree. The discard
        // box is likewise tested before the entries, as in Input.
        const DropKind kind = DropAction(from, Stack(to));
        switch (kind) {
        case DropKind::Move:
        case DropKind::Merge:
            std::snprintf(moveText, sizeof moveText, "離すと：%s（%d個まで）", kind == DropKind::Move ? "移動" : "合わせる",
                          MovableCount(from, Stack(to)));
            what = moveText;
            c = kGood;
            break;
        case DropKind::Swap:
            what = "離すと：入れ替え";
            c = kSwap;
            break;
        case DropKind::Full:
            what = "満杯（99個）のため置けません";
            c = kBad;
            break;
        case DropKind::None:
            what = "元の場所です";
            break;
        }
        DrawFrame(g, l_.entry[to], c, 2);
    }
    DrawEdgedText(g, x, y + 28, what, c);
}

// Paints from back to front: background, panel and title, then entries, buttons and the info
// panel, with the carried icon last.
void WarehouseScreen::Draw(Resources& res) {
    if (live_) {
        Hooks().liveWorldFrame(g);
    } else {
        g.kit.Clear();
        g.kit.DrawImage(0, 0, res.backdrop, false);
    }
    // Rises linearly with the frame number, for example 10 * 255 / 20 = 127 halfway through, and
    // stays at 255 from frame 20 on.
    const int alpha = std::min(255, frame_ * 255 / kFadeFrames);
    g.kit.SetBlend(kit::Blend::Alpha, alpha);
    if (res.panel != kit::kInvalid) {
        g.kit.DrawImage(0, 0, res.panel, true);
    } else {
        // Without the panel image: plain wells on a plain panel.
        const Rect& i = l_.info;
        g.kit.DrawBox(i.x, i.y, i.x + i.w, i.y + i.h, kPanel, true);
        for (int e = 0; e < WarehouseEntries; ++e) {
            const Rect& r = l_.entry[e];
            if (r.w > 0) g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, kWell, true);
        }
    }
    const char* title = mode_ == 0 ? "倉庫" : "装備品";
    const int tw = g.kit.StringWidth(title, g.fonts.MainFont);
    const int titleY = mode_ == 0 ? 30 : 164;
    DrawEdgedText(g, 400 - tw / 2, titleY, title, kit::Rgb(246, 222, 150));
    if (mode_ == 0) DrawEdgedText(g, l_.entry[WarehouseSize].x, l_.entry[WarehouseSize].y - 26, "装備品（出撃時に持って行く物）");
    g.kit.SetBlend(kit::Blend::None, 255);
    if (frame_ < kFadeFrames) return;

    const KeyCounters& k = g.keys;
    for (int e = 0; e < WarehouseEntries; ++e)
        if (Shown(e)) DrawEntry(e);
    // No hover frame during a drag, because DrawDragInfo frames the target in a colour that tells
    // what a drop would do.
    const int hover = dragging_ ? -1 : EntryAt(l_, k.mouseX, k.mouseY);
    const kit::Colour pulse = kit::Rgb(glow_, glow_, glow_);
    if (hover >= 0) DrawFrame(g, l_.entry[hover], pulse, 1);
    DrawCentredText(g, l_.back, "戻る");
    DrawFrame(g, l_.back, l_.back.Contains(k.mouseX, k.mouseY) ? pulse : kBrass);
    const bool discardLit = l_.discard.Contains(k.mouseX, k.mouseY);
    DrawCentredText(g, l_.discard, "破棄", kit::Rgb(236, 120, 100));
    DrawFrame(g, l_.discard, discardLit && !dragging_ ? pulse : kit::Rgb(150, 60, 50));
    if (dragging_ && press_ >= 0) {
        DrawDragInfo();
        // The carried icon rides below and right of the pointer, leaving the place it points at in view.
        const ItemDef* d = Def(g, Stack(press_));
        // Three quarters of the entry's size: 64 * 3 / 4 = 48 pixels.
        const int x = k.mouseX + 10, y = k.mouseY + 10, size = l_.iconSize * 3 / 4;
        g.kit.SetBlend(kit::Blend::Alpha, 210);
        if (d && d->icon != kit::kInvalid)
            g.kit.DrawStretched(x, y, x + size, y + size, d->icon, true);
        else
            g.kit.DrawBox(x, y, x + size, y + size, kPanel, true);
        g.kit.SetBlend(kit::Blend::None, 255);
    } else {
        DrawInfo();
    }
}

// Runs the screen until it is closed, then puts back the cursor's visibility and the pointer's
// position as they were on entry.
void WarehouseScreen::Run() {
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    int mouseX = 400, mouseY = 300;
    g.kit.GetMouse(mouseX, mouseY);
    const bool cursorWas = g.cursorVisible;
    const int cursorShownWas = g.run.CursorShown;
    // Battle mode without a live frame hook falls back to the captured still.
    live_ = mode_ == 1 && static_cast<bool>(Hooks().liveWorldFrame);
    Resources res{g};
    // Captured before this screen draws anything, so the still shows what the player was looking
    // at.
    res.backdrop = live_ ? kit::kInvalid : g.kit.CaptureScreen();
    res.panel = g.kit.LoadImage(kPanelImages[mode_ == 0 ? 0 : 1]);
    g.run.CursorShown = 1;
    SetCursorVisible(g, true);
    // Starting from the real button states keeps a right button already held on opening from
    // closing the screen at once.
    rightWas_ = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    wasDown_ = g.keys.leftButton > 0;
    while (!done_) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        ReadKeys(g, g.keys);
        // In battle the screen goes when the battle is over.
        if (mode_ == 1 && g.run.GameState != Sortie) break;
        if (frame_ >= kFadeFrames) Input();
        // Input may just have closed the screen, so no further frame is drawn.
        if (done_) break;
        Draw(res);
        g.kit.Flip();
        ++frame_;
        glow_ += glowDir_;
        if (glow_ >= 255 || glow_ <= 128) {
            glow_ = std::clamp(glow_, 128, 255);
            glowDir_ = -glowDir_;
        }
    }
    SpendInput(g.keys);
    g.run.CursorShown = cursorShownWas;
    SetCursorVisible(g, cursorWas);
    g.kit.SetMouse(mouseX, mouseY);
    // The key state keeps its own copy of the pointer position, so it is set along with the real
    // pointer; otherwise it would hold the place where the screen was closed until the next read.
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
}

}  // namespace

// Fixed places for each mode. The harbor has rows of ten, 72 pixels apart with boxes of 64: entry
// 23 is column 3 of row 2, at x = 40 + 216 = 256 and y = 80 + 144 = 224. Any other mode sets just
// the carried slots, leaving the warehouse entries at zero size, which EntryAt and the drawing
// code treat as hidden.
WarehouseLayout LayoutWarehouse(int mode) {
    WarehouseLayout l;
    if (mode == 0) {
        for (int e = 0; e < WarehouseSize; ++e) l.entry[e] = {40 + 72 * (e % 10), 80 + 72 * (e / 10), 64, 64};
        for (int c = 0; c < CarriedSize; ++c) l.entry[WarehouseSize + c] = {40 + 72 * c, 392, 64, 64};
        l.back = {680, 28, 80, 32};
        l.discard = {616, 392, 136, 64};
        l.info = {34, 470, 732, 104};
    } else {
        for (int c = 0; c < CarriedSize; ++c) l.entry[WarehouseSize + c] = {224 + 72 * c, 204, 64, 64};
        l.back = {516, 158, 80, 32};
        l.discard = {224, 280, 352, 36};
        l.info = {194, 328, 412, 128};
    }
    return l;
}

// Clamps instead of failing: -1 gives the first warehouse stack and a number past the end the last
// carried slot. Callers must therefore check for "no entry" themselves, or they would change a
// stack nobody pointed at.
ItemStack& EntryStack(Items& items, int entry) {
    if (entry >= WarehouseSize) return items.carried[std::clamp(entry - WarehouseSize, 0, CarriedSize - 1)];
    return items.warehouse[std::clamp(entry, 0, WarehouseSize - 1)];
}

// The gaps between the boxes belong to no entry and give -1.
int EntryAt(const WarehouseLayout& l, int x, int y) {
    for (int e = 0; e < WarehouseEntries; ++e)
        if (l.entry[e].w > 0 && l.entry[e].Contains(x, y)) return e;
    return -1;
}

// One shared object, created on the first call. It is returned by reference, so a hook set through
// it stays in force for later calls.
WarehouseHooks& WarehouseAutomation() {
    static WarehouseHooks hooks;
    return hooks;
}

// The hook receives the mode as given, while the real screen treats anything other than 1 as the
// harbor.
void ShowWarehouse(Game& g, int mode) {
    if (const auto& screen = WarehouseAutomation().screen) {
        screen(g, mode);
        return;
    }
    WarehouseScreen screen(g, mode == 1 ? 1 : 0);
    screen.Run();
}

}  // namespace zv
