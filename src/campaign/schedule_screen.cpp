// The schedule: the quests of "Data\qustsav.dat", five titles a page with scroll arrows, the chosen
// quest's requester and overview, and "戻る".
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/spine.h"
#include "campaign/inventory.h"
#include "campaign/item_screens.h"
#include "campaign/quests.h"
#include "util/text.h"

namespace zv {
namespace {

// ShowSchedule moves the fade by one a frame and Draw scales it to brightness, so opening and
// closing take about this many frames.
constexpr int kFadeFrames = 20;
constexpr int kOverviewLines = 6;
// Owner numbers from 0 to 20 have an added model's name; RequesterLine checks against this bound
// before it asks for one.
constexpr int kAddedModels = 21;

// Held keys repeat after a short wait, as menus do.
bool Repeats(int held) { return held == 1 || (held > 24 && (held - 24) % 4 == 0); }

void Text(Game& g, int x, int y, std::string_view text, kit::Colour c = colour::White) {
    g.kit.DrawString(x, y, text, c, g.fonts.MainFont, colour::Black);
}

// What the list keeps from one frame to the next. Input changes it and Draw shows it. The hovered
// fields hold the previous frame's answer, so a sound or a choice happens on entering a row, an
// arrow or the back box and not on every frame spent there.
struct Schedule {
    Game& g;
    ScheduleLayout l = LayoutSchedule();
    std::vector<QuestRecord> quests;
    int top = 0;      // the first title shown
    int chosen = -1;  // the quest whose details are shown
    int hoveredRow = -1;
    int hoveredArrow = -1;  // 0 up, 1 down
    bool hoveredBack = false;
    int glow = 128, glowDir = 4;

    int Count() const { return static_cast<int>(quests.size()); }
    bool Scrolls() const { return Count() > ScheduleRows; }

    // Needs at least one quest, since the clamp has no valid range on an empty list. The page
    // follows the choice by the least it can: with five rows and top 0, choosing 7 sets top to 3
    // and shows 3 to 7.
    void Choose(int index) {
        index = std::clamp(index, 0, Count() - 1);
        if (index != chosen) PlayInterfaceSound(g, g.assets.clickSound);
        chosen = index;
        if (chosen < top) top = chosen;
        if (chosen >= top + ScheduleRows) top = chosen - ScheduleRows + 1;
    }

    // The last possible top leaves a full page: 8 quests in five rows give 3, and a list shorter
    // than a page gives 0. At either end nothing moves and no sound is played.
    void Scroll(int by) {
        const int most = std::max(0, Count() - ScheduleRows);
        const int next = std::clamp(top + by, 0, most);
        if (next == top) return;
        top = next;
        PlayInterfaceSound(g, g.assets.clickSound);
        // The chosen quest stays on the page.
        if (chosen >= 0) chosen = std::clamp(chosen, top, top + ScheduleRows - 1);
    }

    // The keys, the wheel and the mouse; true when the player leaves.
    bool Input() {
        const KeyCounters& k = g.keys;
        const int mx = k.mouseX, my = k.mouseY;
        int row = -1;
        // Rows past the end of a short list are not tested, so pointing at an empty row chooses
        // nothing.
        for (int r = 0; r < ScheduleRows && top + r < Count(); ++r)
            if (l.row[r].Contains(mx, my)) row = r;
        // Only a change of row chooses. Otherwise a mouse lying still on a title would undo each
        // choice made with the keys or the wheel.
        if (row >= 0 && row != hoveredRow) Choose(top + row);
        hoveredRow = row;
        int arrow = -1;
        if (Scrolls()) arrow = l.up.Contains(mx, my) ? 0 : l.down.Contains(mx, my) ? 1 : -1;
        if (arrow >= 0 && arrow != hoveredArrow) PlayInterfaceSound(g, g.assets.clickSound);
        hoveredArrow = arrow;
        const bool back = l.back.Contains(mx, my);
        if (back && !hoveredBack) PlayInterfaceSound(g, g.assets.clickSound);
        hoveredBack = back;

        const bool right = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
        // Tested before the empty list returns, so a schedule without quests can still be left.
        if (k.Pressed(kit::key::ESCAPE) || right || (k.leftButton == 1 && back)) return true;
        if (Count() == 0) return false;
        // Keys and wheel add up to one step, so up and down together cancel out.
        int step = 0;
        if (Repeats(k.key[kit::key::UP])) --step;
        if (Repeats(k.key[kit::key::DOWN])) ++step;
        step -= g.kit.TakeWheel();  // the wheel turned away from the player goes up the list
        // With nothing chosen yet, the first step down chooses the first title shown.
        if (step != 0) Choose((chosen < 0 ? top - (step > 0 ? 1 : 0) : chosen) + step);
        // Holding the button on an arrow scrolls at counts 1, 28, 32 and so on.
        if (arrow >= 0 && Repeats(k.leftButton)) Scroll(arrow == 0 ? -1 : 1);
        return false;
    }

    void Draw(int background, int fade) {
        g.kit.Clear();
        // Fade 10 of 20 gives 127, about half brightness.
        const int bright = std::clamp(fade * 255 / kFadeFrames, 0, 255);
        g.kit.SetBright(bright, bright, bright);
        g.kit.DrawImage(0, 0, background, false);
        if (quests.empty()) {
            const char* none = "予定はありません。";
            Text(g, 400 - g.kit.StringWidth(none, g.fonts.MainFont) / 2, 210, none);
        }
        for (int r = 0; r < ScheduleRows && top + r < Count(); ++r) {
            const QuestRecord& q = quests[static_cast<std::size_t>(top + r)];
            // The title may fill its array with no terminating zero, so the length is bounded by
            // the array's size.
            const std::string title(q.title, strnlen(q.title, sizeof q.title));
            Text(g, 400 - g.kit.StringWidth(title, g.fonts.MainFont) / 2, 175 + 40 * r, title);
        }
        // Passing -1 instead of a row makes DrawListChrome leave out the highlight.
        const bool rowShown = chosen >= top && chosen < top + ScheduleRows && chosen < Count();
        DrawListChrome(g, l, Scrolls(), hoveredArrow, rowShown ? chosen - top : -1, hoveredBack, glow);
        if (chosen >= 0 && chosen < Count()) {
            const QuestRecord& q = quests[static_cast<std::size_t>(chosen)];
            Text(g, 45, 403, RequesterLine(g, q.ownerModel));
            const std::vector<std::string> lines = SplitMessageLines(std::string(q.overview, strnlen(q.overview, sizeof q.overview)));
            for (int i = 0; i < kOverviewLines && i < static_cast<int>(lines.size()); ++i)
                Text(g, 45, 433 + 26 * i, ExpandCountMarkup(g.items, lines[static_cast<std::size_t>(i)]));
        }
        g.kit.SetBright(255, 255, 255);
        g.kit.Flip();
        StepListGlow(glow, glowDir);
    }
};

bool NetworkSeats(const Game& g) { return g.mission.info.netShipCount > 0; }

}  // namespace

void DrawListChrome(Game& g, const ScheduleLayout& l, bool arrows, int hoveredArrow, int chosenRow, bool hoveredBack,
                    int glow) {
    if (arrows) {
        const kit::Colour lit = kit::Rgb(246, 222, 150);
        Text(g, l.up.x, l.up.y, hoveredArrow == 0 ? "▲" : "△", hoveredArrow == 0 ? lit : colour::White);
        Text(g, l.down.x, l.down.y, hoveredArrow == 1 ? "▼" : "▽", hoveredArrow == 1 ? lit : colour::White);
    }
    if (chosenRow >= 0 && chosenRow < ScheduleRows) {
        const Rect& box = l.row[chosenRow];
        // The fill is added to the picture at a quarter of the glow, 32 to 63, so the title stays
        // readable. Blending is switched off again before the outline.
        g.kit.SetBlend(kit::Blend::Add, glow / 4);
        g.kit.DrawBox(box.x, box.y, box.x + box.w, box.y + box.h, kit::Rgb(glow, glow, glow), true);
        g.kit.SetBlend(kit::Blend::None, 255);
        g.kit.DrawBox(box.x, box.y, box.x + box.w, box.y + box.h, kit::Rgb(glow, glow, glow), false);
    }
    Text(g, 600, 90, "戻る");
    const kit::Colour frame = hoveredBack ? kit::Rgb(glow, glow, glow) : kit::Rgb(198, 164, 92);
    g.kit.DrawBox(l.back.x, l.back.y, l.back.x + l.back.w, l.back.y + l.back.h, frame, false);
}

// The glow swings between 128 and 255. With a step of 4 it climbs to 252, then 256 is cut to 255
// and the direction turns. Starting at 128 is fine because the step is added before the test.
void StepListGlow(int& glow, int& glowDir) {
    glow += glowDir;
    if (glow >= 255 || glow <= 128) {
        glow = std::clamp(glow, 128, 255);
        glowDir = -glowDir;
    }
}

// Rows are 40 high and 40 apart, so they touch without gaps from y 165 to 365. Draw's title
// positions use the same spacing, ten pixels lower, and must change with it.
ScheduleLayout LayoutSchedule() {
    ScheduleLayout l;
    for (int r = 0; r < ScheduleRows; ++r) l.row[r] = {40, 165 + 40 * r, 720, 40};
    l.up = {364, 140, 20, 22};
    l.down = {364, 370, 20, 22};
    l.back = {595, 85, 60, 35};
    return l;
}

// Owner -1 has a fixed name; any other number outside the added models leaves the label alone.
std::string RequesterLine(const Game& g, int ownerModel) {
    std::string line = "依頼者：";
    if (ownerModel == -1) return line + "軍令部";
    if (ownerModel >= 0 && ownerModel < kAddedModels) line += AddedModelName(g, ownerModel);
    return line;
}

// Runs its own frame loop and returns only after the fade-out, or at once when the screen may not
// open.
void ShowSchedule(Game& g) {
    if (g.run.KitEnded || !g.kit.Initialised() || g.run.EditorMode || NetworkSeats(g)) return;
    if (g.kit.ProcessMessages() != 0) return;
    Schedule s{g, LayoutSchedule(), {}};
    if (ReadQuestFile(QuestFilePath, s.quests) != 0) s.quests.clear();  // shown as no quests
    int mouseX = 400, mouseY = 300;
    g.kit.GetMouse(mouseX, mouseY);
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    const int background = g.kit.LoadImage("Media\\IMG\\Menu\\予定.png");
    // Drops wheel turns made before the screen opened, which would otherwise move the choice on
    // the first frame.
    g.kit.TakeWheel();
    // A press still held from the screen before does not leave at once.
    bool armed = g.keys.leftButton == 0 && (g.kit.MouseButtons() & kit::kMouseRight) == 0;
    int fade = 0, fadeDir = 1;
    while (true) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        ReadKeys(g, g.keys);
        if (!armed) armed = g.keys.leftButton == 0 && (g.kit.MouseButtons() & kit::kMouseRight) == 0;
        // Input stops once the fade-out begins, so leaving is confirmed once. Leaving during the
        // fade-in darkens from the brightness reached so far.
        if (fadeDir > 0 && armed && s.Input()) {
            PlayInterfaceSound(g, g.assets.confirmSound);
            fadeDir = -1;
        }
        s.Draw(background, fade);
        fade = std::min(fade + fadeDir, kFadeFrames);
        if (fadeDir < 0 && fade <= 0) break;
    }
    g.kit.DeleteImage(background);
    SpendInput(g.keys);
    g.kit.SetMouse(mouseX, mouseY);
    // The stored position is set along with the real one, so code that runs before the next
    // ReadKeys does not see the schedule's last mouse position.
    g.keys.mouseX = mouseX;
    g.keys.mouseY = mouseY;
    SetCursorVisible(g, cursorWas);
}

}  // namespace zv
