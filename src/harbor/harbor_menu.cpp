// The harbor's image menus over the frozen harbor view.
#include "harbor/harbor_menu.h"

#include "app/assets.h"
#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"
#include "kit/keys.h"

namespace zv {
namespace {

// Shows a column of entries over a dimmed still of the screen and returns the one the player
// takes. RunHarborMenu captures the screen once, then loops: it reads input, asks
// HarborMenuEntryAt what lies under the mouse, and hands the selection and glow to DrawMenu. The
// constants here serve both drawing and hit test, so the boxes and the clickable areas move
// together.
constexpr int kLeft = 300, kRight = 500, kTop = 150, kStep = 56, kHeight = 46;

void DrawMenu(Game& g, int background, int image, int entries, int selected, int glow) {
    g.kit.Clear();
    if (background != kit::kInvalid) g.kit.DrawImage(0, 0, background, false);
    g.kit.SetBlend(kit::Blend::Alpha, 160);
    g.kit.DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::Rgb(0, 0, 0), true);
    g.kit.SetBlend(kit::Blend::None, 255);
    if (image != kit::kInvalid) {
        g.kit.DrawImage(0, 0, image, true);
    } else {
        for (int i = 0; i < entries; ++i)
            g.kit.DrawBox(kLeft, kTop + kStep * i, kRight + 1, kTop + kStep * i + kHeight + 1, kit::Rgb(40, 60, 100), true);
    }
    if (selected >= 0 && selected < entries) {
        const int y = kTop + kStep * selected;
        g.kit.SetBlend(kit::Blend::Add, glow);
        g.kit.DrawBox(kLeft, y, kRight + 1, y + kHeight + 1, kit::Rgb(96, 80, 40), true);
        g.kit.SetBlend(kit::Blend::Alpha, glow);
        g.kit.DrawBox(kLeft, y, kRight + 1, y + kHeight + 1, kit::Rgb(255, 224, 150), false);
        g.kit.SetBlend(kit::Blend::None, 255);
    }
}

}  // namespace

// Both edges count as inside: entry 1 covers y 206 to 252, while y 253 to 261 is the gap before
// entry 2 and gives -1.
int HarborMenuEntryAt(int entries, int x, int y) {
    if (x < kLeft || x > kRight) return -1;
    for (int i = 0; i < entries; ++i)
        if (y >= kTop + kStep * i && y <= kTop + kStep * i + kHeight) return i;
    return -1;
}

int RunHarborMenu(Game& g, int image, int entries) {
    const int background = g.kit.CaptureScreen();
    PlayInterfaceSound(g, g.assets.clickSound);
    SpendInput(g.keys);
    int selected = 0, lastUnder = -1, glow = 128, glowStep = 4;
    int choice = -1;
    for (;;) {
        HandleCloseRequest(g);
        if (g.run.GameState == Quit || g.run.KitEnded) break;
        ReadKeys(g, g.keys);
        const KeyCounters& k = g.keys;
        const int under = HarborMenuEntryAt(entries, k.mouseX, k.mouseY);
        // Only arriving on an entry changes the selection, so a mouse resting there does not
        // override Up and Down.
        if (under >= 0 && under != lastUnder && under != selected) {
            selected = under;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        lastUnder = under;
        if (k.Pressed(kit::key::UP) && selected > 0) {
            --selected;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        if (k.Pressed(kit::key::DOWN) && selected + 1 < entries) {
            ++selected;
            PlayInterfaceSound(g, g.assets.clickSound);
        }
        if (k.Pressed(kit::key::ESCAPE)) break;
        if (k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::Z) || (k.leftButton == 1 && under >= 0)) {
            // A click takes the entry under the mouse, a key the highlighted one; the click wins
            // when both come in one frame.
            choice = k.leftButton == 1 && under >= 0 ? under : selected;
            PlayInterfaceSound(g, g.assets.confirmSound);
            break;
        }
        DrawMenu(g, background, image, entries, selected, glow);
        g.kit.Flip();
        // From 128, steps of 4 reach 256 after 32 frames; the clamp holds it at 255 and the
        // direction turns, keeping the blend strength within 128..255.
        glow += glowStep;
        if (glow >= 255 || glow <= 128) {
            glow = glow >= 255 ? 255 : 128;
            glowStep = -glowStep;
        }
    }
    if (background != kit::kInvalid) g.kit.DeleteImage(background);
    SpendInput(g.keys);
    return choice;
}

}  // namespace zv
