// The acquisition report after a won battle: the mission's drops with their icons, what lies under
// the mouse, and the three buttons that take the drops, open the warehouse and end the report.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/dialog.h"
#include "app/game.h"
#include "app/media_catalogue.h"
#include "app/panel_button.h"
#include "app/spine.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/mission.h"

namespace zv {
namespace {

constexpr int kFadeFrames = 20;
constexpr int kHarborTrack = 1;
const kit::Colour kHeading = kit::Rgb(246, 222, 150);

void Text(Game& g, int x, int y, std::string_view text, kit::Colour c = colour::White) {
    g.kit.DrawString(x, y, text, c, g.fonts.MainFont, colour::Black);
}

// Null when the drop's index names no row of the item table; the drawing code then uses the drop's
// own name and shows no icon. The pointer leads into g.items.defs, so it must not be kept across a
// change of that vector.
const ItemDef* DropDef(const Game& g, const DropEntry& d) {
    if (d.itemIndex < 0 || d.itemIndex >= static_cast<int>(g.items.defs.size())) return nullptr;
    return &g.items.defs[static_cast<std::size_t>(d.itemIndex)];
}

// The drops shown, in slot order.
int ShownDrops(const Game& g, int (&slots)[DropSlots]) {
    // Packs the filled slots to the front: with drops in slots 0 and 3, slots begins 0, 3 and the
    // result is 2. Entries from the returned count on are not written.
    int n = 0;
    for (int i = 0; i < DropSlots; ++i) {
        const DropEntry& d = g.mission.drops[i];
        if (d.itemIndex >= 0 && d.count > 0) slots[n++] = i;
    }
    return n;
}

}  // namespace

// Drawing and mouse tests share these rectangles. Rows are 72 high and 80 apart, so row 2 runs
// from y 284 to 356 with a gap of 8 to the next.
AcquiredLayout LayoutAcquired() {
    AcquiredLayout l;
    for (int i = 0; i < DropSlots; ++i) l.row[i] = {44, 124 + 80 * i, 336, 72};
    l.take = {415, 520, 72, 34};
    l.warehouse = {495, 520, 72, 34};
    l.end = {575, 520, 72, 34};
    return l;
}

// Runs its own loop and returns only after the player has confirmed the end and the picture has
// faded out. With no drop to show it returns before loading anything or touching music and cursor.
void ShowAcquired(Game& g) {
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    int slots[DropSlots];
    if (ShownDrops(g, slots) == 0) return;
    const AcquiredLayout l = LayoutAcquired();
    const int sheet = g.kit.LoadImage("Media\\IMG\\Menu\\獲得物報告.png");
    if (g.media.playingTrack != kHarborTrack) PlayMusic(g, kHarborTrack);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    // Starts from the button's present state, so a right button still held on entry does not count
    // as a press that ends the report.
    bool rightWas = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    int glow = 128, glowDir = 4;
    int lastButton = -1;
    int fade = 0, fadeDir = 1;
    while (true) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        ReadKeys(g, g.keys);
        const KeyCounters& k = g.keys;
        // Counted anew on each pass because taking drops changes the counts; the remaining rows
        // then close up.
        const int shown = ShownDrops(g, slots);
        const Rect* buttons[3] = {&l.take, &l.warehouse, &l.end};
        int button = -1;
        for (int b = 0; b < 3; ++b)
            if (buttons[b]->Contains(k.mouseX, k.mouseY)) button = b;
        const bool right = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
        const bool rightPressed = right && !rightWas;
        rightWas = right;
        // Buttons and keys work only once the fade-in is complete and before the fade-out starts,
        // so the end question cannot come up again while the report fades.
        if (fade >= kFadeFrames && fadeDir > 0) {
            if (button >= 0 && button != lastButton) PlayInterfaceSound(g, g.assets.clickSound);
            int chosen = k.leftButton == 1 ? button : -1;
            // Comes after the mouse choice and overrides it: Escape, X or a right press asks to
            // end even when a button was clicked in the same frame.
            if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X) || rightPressed) chosen = 2;
            if (chosen == 0) {
                PlayInterfaceSound(g, g.assets.confirmSound);
                // The chime follows the confirm sound only when TakeDrops returns more than 0.
                if (TakeDrops(g.items, g.mission.drops, DropSlots) > 0) PlayInterfaceSound(g, g.assets.refusalChime);
            } else if (chosen == 1) {
                PlayInterfaceSound(g, g.assets.confirmSound);
                ShowWarehouse(g, 0);
            } else if (chosen == 2) {
                PlayInterfaceSound(g, g.assets.confirmSound);
                // A positive FitsPending selects the question that warns of a full warehouse. Any
                // answer but Yes leaves the report open, which matters because leaving clears the
                // remaining drops.
                const char* question = FitsPending(g) > 0 ? "倉庫が満杯ですが|獲得物報告を終わりますか？"
                                                          : "獲得物報告を|終わりますか？";
                if (ShowMessage(g, question, DialogYesNo, AnswerNo) == AnswerYes) fadeDir = -1;
            }
        }
        // Updated during the fade as well, so a mouse already resting on a button makes no click
        // sound when input opens.
        lastButton = button;

        g.kit.Clear();
        // Half way through the fade, 10 x 255 / 20 gives 127.
        const int bright = std::clamp(fade * 255 / kFadeFrames, 0, 255);
        g.kit.SetBright(bright, bright, bright);
        g.kit.DrawImage(0, 0, sheet, true);
        int hovered = -1;
        for (int i = 0; i < shown; ++i) {
            const DropEntry& d = g.mission.drops[slots[i]];
            const Rect& r = l.row[i];
            const ItemDef* def = DropDef(g, d);
            if (def && def->icon != kit::kInvalid) g.kit.DrawImage(r.x + 4, r.y + 4, def->icon, true);
            char line[128];
            std::snprintf(line, sizeof line, "%s×%d個", def ? def->itemName : d.itemName, d.count);
            Text(g, r.x + 80, r.y + 26, line);
            if (r.Contains(k.mouseX, k.mouseY)) hovered = i;
        }
        if (hovered >= 0 && fade >= kFadeFrames) {
            const Rect& r = l.row[hovered];
            const kit::Colour c = kit::Rgb(glow, glow, glow);
            g.kit.DrawBox(r.x, r.y, r.x + r.w, r.y + r.h, c, false);
            const DropEntry& d = g.mission.drops[slots[hovered]];
            const ItemDef* def = DropDef(g, d);
            char line[128];
            std::snprintf(line, sizeof line, "名称:%s", def ? def->itemName : d.itemName);
            Text(g, l.infoX, l.infoY, line, kHeading);
            if (def) {
                const std::vector<std::string> lines = SplitMessageLines(def->description);
                // Only the first two lines of a description are drawn, 32 and 58 below the name.
                for (std::size_t j = 0; j < lines.size() && j < 2; ++j)
                    Text(g, l.infoX, l.infoY + 32 + 26 * static_cast<int>(j), lines[j]);
            }
        }
        if (shown == 0) Text(g, 60, 140, "獲得物はすべて受け取りました。");
        const char* labels[3] = {"受取", "倉庫", "終了"};
        for (int b = 0; b < 3; ++b) DrawPanelButton(g, *buttons[b], labels[b], b == button && fade >= kFadeFrames, glow);
        // Restored before the flip so that nothing drawn later inherits the fade's dimming.
        g.kit.SetBright(255, 255, 255);
        g.kit.Flip();
        glow += glowDir;
        // Clamping before the turn keeps the pulse from sticking at a limit: from 128, 32 steps of
        // 4 reach 256, which becomes 255, and the next step goes down to 251.
        if (glow >= 255 || glow <= 128) {
            glow = std::clamp(glow, 128, 255);
            glowDir = -glowDir;
        }
        fade += fadeDir;
        if (fade > kFadeFrames) fade = kFadeFrames;
        if (fadeDir < 0 && fade <= 0) break;
    }
    // What was not taken is lost with the report.
    for (DropEntry& d : g.mission.drops) d.count = 0;
    // The sheet is loaded on each visit and must be released here; the icons belong to the item
    // table and stay loaded.
    g.kit.DeleteImage(sheet);
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
}

}  // namespace zv
