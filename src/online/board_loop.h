// The boards' shared frame loop: the log-in check and the list's first load, then input, the click
// over a newly lit button, a choice by click, Enter or Z, and leaving by Escape or X.
#pragma once

#include "app/assets.h"
#include "app/dialog.h"
#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"

namespace zv {

// `Screen` offers Load() (false when the list cannot be shown), Under() (-1 over nothing), Act(b),
// Keys(counters) for its own keys, Draw(under), Leaving() and the back button's number kBack.
template <class Screen>
int RunBoard(Game& g, Screen& s) {
    if (!g.run.LoggedIn) {
        ShowMessage(g, "ログインしていないと|利用が出来ません。");
        return -1;
    }
    if (!s.Load()) return -1;
    const bool cursorWas = g.cursorVisible;
    SetCursorVisible(g, true);
    SpendInput(g.keys);
    int lastUnder = -1;
    while (!s.Leaving() && !g.run.KitEnded) {
        if (g.kit.ProcessMessages() != 0) QuitGame(g, 0, "");
        ReadKeys(g, g.keys);
        const int under = s.Under();
        if (under != -1 && under != lastUnder) PlayInterfaceSound(g, g.assets.clickSound);
        lastUnder = under;
        const KeyCounters& k = g.keys;
        if (k.leftButton == 1 || k.Pressed(kit::key::RETURN) || k.Pressed(kit::key::Z)) {
            s.Act(under);
        } else if (k.Pressed(kit::key::ESCAPE) || k.Pressed(kit::key::X)) {
            s.Act(Screen::kBack);
        } else {
            s.Keys(k);
        }
        if (s.Leaving()) break;
        s.Draw(under);
    }
    SpendInput(g.keys);
    SetCursorVisible(g, cursorWas);
    return 0;
}

}  // namespace zv
