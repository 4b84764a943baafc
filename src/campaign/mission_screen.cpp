// The mission list screen: five titles at a time with scroll arrows, the highlighted mission's reward
// and overview, and "戻る"; choosing a title runs the sortie checks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/spine.h"
#include "campaign/item_screens.h"
#include "campaign/mission_list.h"

namespace zv {
namespace {

// Runs the mission list as a loop of its own: each round reads the keys, lets Input change the
// highlight or name an action, and then either acts on it or draws one frame. Input itself never
// starts or leaves anything; ShowMissionList does that from the returned action. `top` and
// `chosen` are list indexes, while the hovered row counts from the top of the screen, so one is
// turned into the other by adding or subtracting `top`. A refused sortie returns to the same list
// with its position kept.
constexpr const char* kBackground = "Media\\IMG\\Menu\\MissoinList.png";
constexpr int kRows = MissionRows;
constexpr int kFadeFrames = 20;
constexpr int kHoldFrames = 30;
constexpr int kOverviewLines = 6;

// A key or button moves on its first frame and then every frame once held for 30 frames.
bool Moves(int held) { return held == 1 || held >= kHoldFrames; }

void Text(Game& g, int x, int y, std::string_view text, kit::Colour c = colour::White) {
    g.kit.DrawString(x, y, text, c, g.fonts.MainFont, colour::Black);
}

std::string Field(const char* text, std::size_t capacity) { return std::string(text, strnlen(text, capacity)); }

struct MissionScreen {
    Game& g;
    std::vector<MissionEntry> missions;
    ScheduleLayout l = LayoutSchedule();  // the same rows, arrows and "戻る" as the schedule
    int top = 0;
    int chosen = 0;
    int hoveredRow = -1;
    int hoveredArrow = -1;  // 0 up, 1 down
    bool hoveredBack = false;
    int glow = 128, glowDir = 4;

    int Count() const { return static_cast<int>(missions.size()); }

    // One row up (-1) or down (+1).
    void Move(int step, bool byKey) {
        // The cursor is a working copy; at the end of the list it refuses the step, and then
        // neither the sound plays nor the mouse moves.
        MissionCursor cursor{top, chosen};
        if (!cursor.Move(step, Count())) return;
        top = cursor.top;
        chosen = cursor.chosen;
        PlayInterfaceSound(g, g.assets.clickSound);
        if (byKey) {
            const int row = chosen - top;
            // Rows are 40 pixels apart, so row 2 puts the pointer at y 260. The stored position is
            // set along with it because it would otherwise stay at the old place until the next
            // ReadKeys.
            g.kit.SetMouse(400, 180 + 40 * row);
            g.keys.mouseX = 400;
            g.keys.mouseY = 180 + 40 * row;
            hoveredRow = row;  // the mouse put on the row does not move the highlight again
        }
    }

    enum class Action { None, Leave, Choose };

    Action Input() {
        const KeyCounters& k = g.keys;
        const int mx = k.mouseX, my = k.mouseY;
        int row = -1;
        for (int r = 0; r < kRows && top + r < Count(); ++r)
            if (l.row[r].Contains(mx, my)) row = r;
        // The highlight follows the pointer only when it enters another row. A pointer at rest
        // therefore does not pull back a highlight that the wheel or an arrow has moved.
        if (row >= 0 && row != hoveredRow && top + row != chosen) {
            chosen = top + row;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        hoveredRow = row;
        int arrow = -1;
        if (Count() > 0) arrow = l.up.Contains(mx, my) ? 0 : l.down.Contains(mx, my) ? 1 : -1;
        hoveredArrow = arrow;
        const bool back = l.back.Contains(mx, my);
        if (back && !hoveredBack) PlayInterfaceSound(g, g.assets.clickSound);
        hoveredBack = back;

        if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X) || (k.leftButton == 1 && back)) return Action::Leave;
        // Leaving is tested above this line so that an empty list can still be closed. Choosing
        // must stay below it, because the caller uses `chosen` as an index into the missions.
        if (Count() == 0) return Action::None;
        if (k.Pressed(kit::key::Z) || k.Pressed(kit::key::RETURN) || (k.leftButton == 1 && row >= 0))
            return Action::Choose;
        if (Moves(k.key[kit::key::UP])) Move(-1, true);
        if (Moves(k.key[kit::key::DOWN])) Move(1, true);
        const int wheel = g.kit.TakeWheel();  // positive away from the player: up the list
        // The wheel count is signed, so at most one of the two loops runs: 3 moves three rows up,
        // -2 moves two rows down. Steps beyond the end of the list do nothing.
        for (int i = 0; i < wheel; ++i) Move(-1, false);
        for (int i = 0; i < -wheel; ++i) Move(1, false);
        if (arrow >= 0 && Moves(k.leftButton)) Move(arrow == 0 ? -1 : 1, false);
        return Action::None;
    }

    void Draw(int background, int fade) {
        g.kit.Clear();
        // Rises from black to full over 20 frames; at fade 10 it is 10 * 255 / 20 = 127.
        const int bright = std::clamp(fade * 255 / kFadeFrames, 0, 255);
        g.kit.SetBright(bright, bright, bright);
        g.kit.DrawImage(0, 0, background, false);
        if (missions.empty()) {
            const char* none = "遂行可能な任務はありません。";
            Text(g, 400 - g.kit.StringWidth(none, g.fonts.MainFont) / 2, 210, none);
        }
        const kit::Colour lit = kit::Rgb(246, 222, 150);
        for (int r = 0; r < kRows && top + r < Count(); ++r) {
            const MissionInfo& m = missions[static_cast<std::size_t>(top + r)].info;
            const std::string title = Field(m.title, sizeof m.title);
            // Half the text's width is taken off 400, which centres the title on that x whatever
            // its length.
            Text(g, 400 - g.kit.StringWidth(title, g.fonts.MainFont) / 2, 175 + 40 * r, title);
            if (m.clearFlag > 0) Text(g, 40, 175 + 40 * r, "済", lit);
        }
        // The last test also covers the empty list, where `chosen` is 0 and the count is 0;
        // without it the mission read below would lie outside the vector.
        const bool rowShown = chosen >= top && chosen < top + kRows && chosen < Count();
        DrawListChrome(g, l, Count() > 0, hoveredArrow, rowShown ? chosen - top : -1, hoveredBack, glow);
        if (rowShown) {
            const MissionInfo& m = missions[static_cast<std::size_t>(chosen)].info;
            // For a room-list mission the reward line, and with it the number of clears, is left
            // out.
            if (m.showRoomList != 1) {
                std::string reward = "報奨金:" + std::to_string(m.reward);
                if (m.clearFlag > 0) reward += "　攻略済み" + std::to_string(m.clearFlag) + "回";
                Text(g, 45, 403, reward);
            }
            const std::vector<std::string> lines = SplitMessageLines(Field(m.overview, sizeof m.overview));
            // Further lines of a long overview are dropped; the sixth stands at 433 + 26 * 5 =
            // 563.
            for (int i = 0; i < kOverviewLines && i < static_cast<int>(lines.size()); ++i)
                Text(g, 45, 433 + 26 * i, lines[static_cast<std::size_t>(i)]);
        }
        // The brightness is a setting of the kit that outlasts the frame, so it goes back to full
        // for whatever is drawn next.
        g.kit.SetBright(255, 255, 255);
        g.kit.Flip();
        StepListGlow(glow, glowDir);
    }
};

}  // namespace

void ShowMissionList(Game& g) {
    if (g.run.KitEnded || !g.kit.Initialised()) return;
    std::vector<MissionEntry> all = BuildMissionList(g);
    // The screen holds copies of the entries that passed, so its indexes count visible missions
    // and not all files found.
    MissionScreen s{g, VisibleMissions(all, g.run.SeaLevel, TodayDate(g))};
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    const int background = g.kit.LoadImage(kBackground);
    // Throws away wheel turns made before the list opened, which would otherwise scroll it on the
    // first frame.
    g.kit.TakeWheel();
    ReadKeys(g, g.keys);
    SpendInput(g.keys);  // the press that opened the list does not choose in it
    int fade = 0;
    bool sortied = false;
    while (true) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");  // returns when the player stays
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        const MissionScreen::Action action = s.Input();
        if (action == MissionScreen::Action::Leave) {
            PlayInterfaceSound(g, g.assets.confirmSound);
            break;
        }
        if (action == MissionScreen::Action::Choose) {
            PlayInterfaceSound(g, g.assets.confirmSound);
            // The reference stays good through the checks and the load because nothing in this
            // loop changes the screen's vector.
            const MissionEntry& entry = s.missions[static_cast<std::size_t>(s.chosen)];
            const SortieDecision how = CheckMissionSortie(g, entry);
            if (how != SortieDecision::Refused) {
                // A mission that failed to load leaves the list too: its sea has replaced the harbor's.
                sortied = SortieMission(g, entry, how) == 0;
                break;
            }
            // The press that answered a message in the checks must not count as a new choice in
            // the list.
            SpendInput(g.keys);
        }
        s.Draw(background, fade);
        fade = std::min(fade + 1, kFadeFrames);
    }
    g.kit.DeleteImage(background);
    SpendInput(g.keys);
    // After a begun sortie the cursor is left as the sortie set it; in the other cases the caller
    // gets its own setting back.
    if (!sortied) SetCursorVisible(g, cursorWas);
}

}  // namespace zv
