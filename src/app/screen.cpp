// Key snapshots, screenshots, the loading screen and the maker logo.
#include "app/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/game.h"
#include "app/spine.h"
#include "util/path.h"
#include "util/text.h"

namespace zv {

// Turns raw key and mouse state into frame counters, saves screenshots and draws the loading and
// logo screens. ReadKeys is to be called once per frame on the same KeyCounters, since each call
// adds one to whatever is held and a count of 1 means a new press. SpendInput changes those
// counters between two reads so that a press already acted on does not count as new. ShowLogo runs
// its own loop on a copy of g.keys and hands the copy back at the end.
void ReadKeys(Game& g, KeyCounters& counters) {
    std::uint8_t down[kit::key::kCount] = {};
    g.kit.GetKeys(down);
    for (int i = 0; i < kit::key::kCount; ++i) counters.key[i] = down[i] ? counters.key[i] + 1 : 0;
    const bool left = (g.kit.MouseButtons() & kit::kMouseLeft) != 0;
    // Release clears the spent mark; until then a held button stays at 0. The first press after
    // the release therefore counts from 1 again.
    if (!left) counters.leftSpent = false;
    counters.leftButton = left && !counters.leftSpent ? counters.leftButton + 1 : 0;
    const bool right = (g.kit.MouseButtons() & kit::kMouseRight) != 0;
    if (!right) counters.rightSpent = false;
    counters.rightButton = right && !counters.rightSpent ? counters.rightButton + 1 : 0;
    g.kit.GetMouse(counters.mouseX, counters.mouseY);
    // Pressed is true for a count of 1 only, so holding F5 saves one picture.
    if (counters.Pressed(kit::key::F5)) TakeScreenshot(g);
}

void SpendInput(KeyCounters& counters) {
    // With 2, Pressed turns false while Held stays true, and the next ReadKeys makes it 3. A 0
    // here would make a key that is still down read as 1, a new press.
    for (int& k : counters.key)
        if (k == 1) k = 2;
    // Buttons read as fully up instead, which takes the mark as well as the 0: without it the next
    // ReadKeys would count the held button as 1.
    if (counters.leftButton > 0) {
        counters.leftSpent = true;
        counters.leftButton = 0;
    }
    if (counters.rightButton > 0) {
        counters.rightSpent = true;
        counters.rightButton = 0;
    }
}

std::string ScreenshotName(int year, int month, int day, int hour, int minute, int second) {
    char name[96];
    std::snprintf(name, sizeof name, "SS\\%d%d%d%d%d%d.png", year, month, day, hour, minute, second);
    return name;
}

std::string TakeScreenshot(Game& g) {
    const kit::DateTime t = g.kit.LocalTime();
    const std::string path = ScreenshotName(t.year, t.month, t.day, t.hour, t.minute, t.second);
    util::MakeDirectory("SS");
    // SaveScreenPng returns 0 on success; the folder is made first so that the path exists.
    if (g.kit.SaveScreenPng(path, 0, 0, kit::kScreenWidth, kit::kScreenHeight) != 0) {
        std::fprintf(stderr, "screenshot: could not write %s\n", util::DiskPath(path).c_str());
        return {};
    }
    return path;
}

std::vector<std::string> SplitMessageLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        // In CP932 the second byte of a character can equal '|', so a plain byte search could cut
        // a character in two. The result counts from start, hence the addition below. "A||B" gives
        // "A", an empty line and "B".
        const std::size_t bar = util::FindAnyOf(text.substr(start), "|");
        if (bar == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, bar));
        start += bar + 1;
    }
}

bool MouseIn(const Game& g, int x, int y, int w, int h) {
    const int mx = g.keys.mouseX, my = g.keys.mouseY;
    return mx >= x && mx <= x + w && my >= y && my <= y + h;
}

void ShowLoading(Game& g, std::string_view text, int x, int mode) {
    g.kit.Clear();
    if (!text.empty()) {
        g.kit.DrawImage(0, 0, g.assets.loadingBack, false);
        int y = 0;
        for (const std::string& line : SplitMessageLines(text)) {
            g.kit.DrawString(x, y, line, colour::White, g.fonts.MainFont, colour::Black);
            y += 26;
        }
    }
    g.kit.DrawString(530, 540, "読み込み中・・・", colour::White, g.fonts.MainFont, colour::Black);
    HandleCloseRequest(g);
    g.kit.Flip();
    if (mode == 1) {
        g.kit.ClearPendingInput();
        PlayInterfaceSound(g, g.assets.clickSound);
    }
}

namespace {

bool AnyInput(const KeyCounters& k) {
    // Held input has a count above 1 and is ignored, and the right button is not looked at.
    if (k.leftButton == 1) return true;
    return std::any_of(std::begin(k.key), std::end(k.key), [](int c) { return c == 1; });
}

}  // namespace

void ShowLogo(Game& g) {
    const int logo = g.kit.LoadImage("Media\\IMG\\Menu\\サークルロゴ.png");
    int w = 0, h = 0;
    g.kit.ImageSize(logo, w, h);
    constexpr int kSteps = 35;
    enum class Phase { FadeIn, Hold, FadeOut } phase = Phase::FadeIn;
    int level = 0;  // brightness in 1/35 steps
    const int start = g.kit.NowMs();
    KeyCounters keys = g.keys;
    ReadKeys(g, keys);  // keys already held when the logo starts do not skip it

    while (true) {
        HandleCloseRequest(g);
        ReadKeys(g, keys);
        const bool input = AnyInput(keys);
        // A skip jumps to full brightness from wherever the fade-in stood, then fades out over the
        // usual 35 frames. Input during the fade-out changes nothing.
        if (input && phase != Phase::FadeOut) {
            PlayInterfaceSound(g, g.assets.clickSound);
            level = kSteps;
            phase = Phase::FadeOut;
        }
        switch (phase) {
        case Phase::FadeIn:
            if (++level >= kSteps) phase = Phase::Hold;
            break;
        case Phase::Hold:
            // The time runs from start, so the fade-in counts towards the two seconds.
            if (g.kit.NowMs() - start >= 2000) phase = Phase::FadeOut;
            break;
        case Phase::FadeOut:
            --level;
            break;
        }
        // Multiplying first matters in integers: level 34 gives 34 * 255 / 35 = 247, whereas 34 /
        // 35 would be 0.
        const int bright = std::clamp(level * 255 / kSteps, 0, 255);
        g.kit.Clear();
        g.kit.SetBright(bright, bright, bright);
        g.kit.DrawImage(400 - w / 2, 300 - h / 2, logo, true);
        // Back to full brightness, so that later drawing is not dimmed.
        g.kit.SetBright(255, 255, 255);
        g.kit.Flip();
        if (phase == Phase::FadeOut && level <= 0) break;
    }
    g.kit.DeleteImage(logo);
    // Handing the counters back lets a key still held from the skip go on counting instead of
    // looking newly pressed to the next screen.
    g.keys = keys;
}

}  // namespace zv
