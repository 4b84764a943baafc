// The message dialog driven by scripted input on the headless kit.
#include "app/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screen.h"
#include "app/spine.h"
#include "headless_game.h"
#include "kit/headless/headless_backend.h"
#include "support/script.h"
#include "support/wav.h"

namespace {

using zvtest::Tap;  // the dialog takes 35 frames to open; scripted keys before that are ignored

using zvtest::HeadlessGame;

// Checks the message dialog twice over: its pure layout arithmetic, and whole runs in which a
// frame-numbered script feeds keys, mouse and close requests to the headless kit while ShowMessage
// or QuitGame blocks. The answer, the frame count and the state left in the game context then show
// what happened. Click positions come from LayoutDialog with the anchor 330, 150, so they hold
// only while ShowMessage lays its panel out at the same place. Scripts act from frame 40 or later
// when the dialog must react, since it opens for 35 frames. Quitting is observed as a thrown
// ExitCalled, which unwinds out of the blocking call.
TEST(DialogLayout, GrowsWithLinesAndWideLines) {
    const zv::DialogLayout two = zv::LayoutDialog("one|two", zv::DialogYesNo, 330, 150);
    const zv::DialogLayout three = zv::LayoutDialog("one|two|three", zv::DialogYesNo, 330, 150);
    EXPECT_EQ(three.panel.h - two.panel.h, 44);
    EXPECT_EQ(two.extraWidth, 0);

    // Past 30 single-byte characters the panel gains 8 pixels per character: 40 give (40 - 30) * 8
    // = 80, 31 give 8 and 30 give 0. The text and the panel's left edge move left by that same
    // amount.
    const zv::DialogLayout wide = zv::LayoutDialog(std::string(40, 'w'), zv::DialogOk, 330, 150);
    EXPECT_EQ(wide.extraWidth, 80);
    EXPECT_EQ(wide.textX, 255 - 80);
    EXPECT_EQ(wide.panel.x, two.panel.x - 80);
    EXPECT_EQ(zv::LayoutDialog(std::string(30, 'w'), zv::DialogOk, 330, 150).extraWidth, 0);
    EXPECT_EQ(zv::LayoutDialog(std::string(31, 'w'), zv::DialogOk, 330, 150).extraWidth, 8);
}

TEST(DialogLayout, CutsAtTheFirstLineFeedAndKeepsDoubleByteBars) {
    // The text is cut at the LF before it is split at the bars, so "ef" and "gh" must yield no
    // lines at all.
    const zv::DialogLayout l = zv::LayoutDialog("ab|cd\nef|gh", zv::DialogOk, 330, 150);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0], "ab");
    EXPECT_EQ(l.lines[1], "cd");
    // "ポ" ends in the byte of '|' (0x7C): it must not split the line.
    const zv::DialogLayout j = zv::LayoutDialog("ポート|表示", zv::DialogOk, 330, 150);
    ASSERT_EQ(j.lines.size(), 2u);
    EXPECT_EQ(j.lines[0], "ポート");
    EXPECT_EQ(j.lines[1], "表示");
}

TEST(DialogLayout, YesAndNoSitOneHundredTwentyOnePixelsApart) {
    // A distance of 121 between left edges with buttons 61 wide leaves a gap of 60 pixels.
    const zv::DialogLayout l = zv::LayoutDialog("q", zv::DialogYesNo, 330, 150);
    ASSERT_EQ(l.buttonCount, 2);
    EXPECT_EQ(l.buttons[1].x - l.buttons[0].x, 121);
    EXPECT_EQ(l.buttons[0].w, 61);
    EXPECT_EQ(l.buttons[0].h, 30);
}

TEST(Dialog, ScriptedAnswers) {
    struct Case {
        const char* name;
        std::string script;
        int kind, initial, expected;
    };
    // Where a key is meant to change the answer, initial and expected differ; where it must do
    // nothing, they are equal or a later key has to finish the dialog. In the early-key case an X
    // accepted at frame 5 would give No instead of Yes.
    const Case cases[] = {
        {"enter keeps the initial no", Tap(50, "RETURN"), zv::DialogYesNo, zv::AnswerNo, zv::AnswerNo},
        {"enter keeps the initial yes", Tap(50, "RETURN"), zv::DialogYesNo, zv::AnswerYes, zv::AnswerYes},
        {"left then enter", Tap(50, "LEFT") + Tap(55, "RETURN"), zv::DialogYesNo, zv::AnswerNo, zv::AnswerYes},
        {"right then z", Tap(50, "RIGHT") + Tap(55, "Z"), zv::DialogYesNo, zv::AnswerYes, zv::AnswerNo},
        {"x answers no at once", Tap(50, "X"), zv::DialogYesNo, zv::AnswerYes, zv::AnswerNo},
        {"keys before the panel opens are ignored", Tap(5, "X") + Tap(50, "RETURN"), zv::DialogYesNo,
         zv::AnswerYes, zv::AnswerYes},
        {"ok dialog", Tap(50, "RETURN"), zv::DialogOk, zv::AnswerYes, zv::AnswerYes},
        {"x does not close an ok dialog", Tap(50, "X") + Tap(60, "Z"), zv::DialogOk, zv::AnswerYes, zv::AnswerYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script frames count from the start of the kit, so each case needs a game of its own.
        HeadlessGame h(c.script);
        EXPECT_EQ(zv::ShowMessage(h.g(), "question", c.kind, c.initial), c.expected);
    }
}

TEST(Dialog, ClickOnAButtonAnswersIt) {
    const zv::DialogLayout l = zv::LayoutDialog("question", zv::DialogYesNo, 330, 150);
    const zv::Rect no = l.buttons[zv::AnswerNo];
    // Five pixels in from the corner lies well inside the 61 by 30 button. The mouse settles at
    // frame 40, before the press at 45, and Yes is preselected, so a No can only come from the
    // click.
    HeadlessGame h("40 mouse " + std::to_string(no.x + 5) + " " + std::to_string(no.y + 5) +
                   "\n45 button left down\n46 button left up\n");
    EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerYes), zv::AnswerNo);
}

TEST(Dialog, RightMovesTheMouseOntoNo) {
    HeadlessGame h(Tap(50, "RIGHT") + Tap(55, "RETURN"));
    EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerYes), zv::AnswerNo);
    const zv::DialogLayout l = zv::LayoutDialog("question", zv::DialogYesNo, 330, 150);
    // The arrow key moves the real pointer and not just a selection, so the kit's own mouse
    // position must lie on No after the dialog is gone.
    int x = 0, y = 0;
    h.kit().GetMouse(x, y);
    EXPECT_TRUE(l.buttons[zv::AnswerNo].Contains(x, y));
}

TEST(Dialog, TheConfirmingKeyDoesNotActAgainInTheCaller) {
    // The key is never let go, so it is still down when the caller reads the keys again. It must
    // then count as held but not as newly pressed, or the caller would act on the same Enter.
    HeadlessGame h("50 key RETURN down\n");
    ASSERT_EQ(zv::ShowMessage(h.g(), "question"), zv::AnswerYes);
    zv::ReadKeys(h.g(), h.g().keys);
    EXPECT_TRUE(h.g().keys.Held(kit::key::RETURN));
    EXPECT_FALSE(h.g().keys.Pressed(kit::key::RETURN));
}

TEST(Dialog, TheClickThatAnsweredDoesNotActAgainInTheCaller) {
    // The click lasts well past the closing zoom: the caller sees no press until it is let go.
    const zv::DialogLayout l = zv::LayoutDialog("question", zv::DialogYesNo, 330, 150);
    const zv::Rect yes = l.buttons[zv::AnswerYes];
    HeadlessGame h("40 mouse " + std::to_string(yes.x + 5) + " " + std::to_string(yes.y + 5) +
                   "\n45 button left down\n120 button left up\n130 button left down\n");
    ASSERT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerNo), zv::AnswerYes);
    // The button goes up at frame 120. If the dialog returned later than that, the loop below
    // would never see the held click and would prove nothing.
    ASSERT_LT(h.kit().FrameCount(), 120u);
    // Runs through frame 124, past the release at 120: the count stays 0 first because the press
    // is spent, then because the button is up.
    while (h.kit().FrameCount() < 125u) {
        h.kit().ProcessMessages();
        zv::ReadKeys(h.g(), h.g().keys);
        EXPECT_EQ(h.g().keys.leftButton, 0) << "frame " << h.kit().FrameCount();
        h.kit().Flip();
    }
    // The last pass reads the input of frame 130, where the second press begins, so the counter
    // has just reached 1.
    while (h.kit().FrameCount() < 131u) {
        h.kit().ProcessMessages();
        zv::ReadKeys(h.g(), h.g().keys);
        h.kit().Flip();
    }
    EXPECT_EQ(h.g().keys.leftButton, 1) << "a new click counts again";
}

// The buttons drawn lit (the blinking frame just outside a button) while the dialog ran, in order.
std::vector<int> LitButtons(const kit::HeadlessBackend& backend, const zv::DialogLayout& l) {
    std::vector<int> lit;
    for (const kit::HeadlessBackend::DrawOp& op : backend.drawLog) {
        // Only rectangles can be the blinking frame; other draws are passed over.
        if (op.kind != kit::HeadlessBackend::DrawOp::Kind::Rect) continue;
        // A lit frame starts two pixels left of and above its button. Each matching draw adds an
        // entry, so an index repeats while its button stays lit and the last entry is the one lit
        // last.
        for (int i = 0; i < l.buttonCount; ++i)
            if (op.quad[0].x == l.buttons[i].x - 2 && op.quad[0].y == l.buttons[i].y - 2) lit.push_back(i);
    }
    return lit;
}

TEST(Dialog, TheLitButtonIsTheOneEnterAnswers) {
    const zv::DialogLayout l = zv::LayoutDialog("question", zv::DialogYesNo, 330, 150);
    // Builds a script line that puts the mouse five pixels inside the given button at the given
    // frame.
    auto at = [&](int frame, int button) {
        const zv::Rect& b = l.buttons[button];
        return std::to_string(frame) + " mouse " + std::to_string(b.x + 5) + " " + std::to_string(b.y + 5) + "\n";
    };
    struct Case {
        const char* name;
        std::string script;
        int initial;
        int answer;
        bool otherLit;  // whether the other button was ever lit
        bool callerRead = true;  // the screen underneath has read the keys since the mouse came to rest
    };
    // A mouse that merely rests on a button must not override the preselected answer; one that
    // moves after opening must. In the third case No is lit first and Yes after frame 45, so both
    // buttons turn up in the log.
    const Case cases[] = {
        {"mouse resting on yes, no preselected", at(0, zv::AnswerYes) + Tap(50, "RETURN"), zv::AnswerNo,
         zv::AnswerNo, false},
        {"mouse resting on no, yes preselected", at(0, zv::AnswerNo) + Tap(50, "RETURN"), zv::AnswerYes,
         zv::AnswerYes, false},
        {"mouse moved onto yes after opening", at(0, zv::AnswerNo) + at(45, zv::AnswerYes) + Tap(50, "RETURN"),
         zv::AnswerNo, zv::AnswerYes, true},
        {"mouse resting on yes, unseen by the caller", at(0, zv::AnswerYes) + Tap(50, "RETURN"), zv::AnswerNo,
         zv::AnswerNo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame h(c.script);
        auto& backend = static_cast<kit::HeadlessBackend&>(h.kit().GetBackend());
        // Applies the script's frame 0 events, so that the mouse already rests on its button
        // before the dialog opens.
        h.kit().ProcessMessages();
        // Reading the keys stores the mouse position in the game's key state. The last case skips
        // this, so the dialog meets a stale position and must still not take the difference for a
        // movement.
        if (c.callerRead) zv::ReadKeys(h.g(), h.g().keys);
        backend.recordDraws = true;
        EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, c.initial), c.answer);
        const std::vector<int> lit = LitButtons(backend, l);
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(lit.back(), c.answer) << "the button lit when Enter came";
        // Answers double as button indices 0 and 1, so 1 - answer is the other button.
        EXPECT_EQ(std::count(lit.begin(), lit.end(), 1 - c.answer) > 0, c.otherLit);
    }
}

TEST(Dialog, EnterHeldFromBeforeMustBeReleasedFirst) {
    // Enter is down from frame 0 to 70, long after the panel has opened at 35. Ending at frame 80
    // or later shows that the second press answered, not the old hold.
    HeadlessGame h("0 key RETURN down\n70 key RETURN up\n80 key RETURN down\n");
    ASSERT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerNo), zv::AnswerNo);
    EXPECT_GE(h.kit().FrameCount(), 80u);
}

TEST(Dialog, NoWithChimePlaysTheRefusalChime) {
    HeadlessGame h(Tap(50, "X"));
    // The sounds must exist before LoadInterfaceAssets looks for them, and must last long enough
    // to be still playing once ShowMessage has returned.
    h.dir.Write("Media/SE/Error1.wav", zvtest::MakeWav(3.0));
    h.dir.Write("Media/SE/PI1.wav", zvtest::MakeWav(3.0));
    zv::LoadInterfaceAssets(h.g());
    ASSERT_NE(h.g().assets.refusalChime, kit::kInvalid);
    EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerYes, 1), zv::AnswerNo);
    EXPECT_TRUE(h.kit().SoundPlaying(h.g().assets.refusalChime));
    EXPECT_FALSE(h.kit().SoundPlaying(h.g().assets.confirmSound));
}

TEST(Dialog, YesWithChimePlaysTheConfirmSound) {
    HeadlessGame h(Tap(50, "RETURN"));
    h.dir.Write("Media/SE/Error1.wav", zvtest::MakeWav(3.0));
    h.dir.Write("Media/SE/PI1.wav", zvtest::MakeWav(3.0));
    zv::LoadInterfaceAssets(h.g());
    // The last argument turns the chimes on; the answer decides which of the two sounds is heard.
    EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerYes, 1), zv::AnswerYes);
    EXPECT_TRUE(h.kit().SoundPlaying(h.g().assets.confirmSound));
    EXPECT_FALSE(h.kit().SoundPlaying(h.g().assets.refusalChime));
}

TEST(Dialog, ClosingTheWindowDuringADialogAsksWhetherToQuit) {
    // The close request opens the quit question over the dialog; No goes back to the dialog.
    HeadlessGame h("45 quit\n" + Tap(100, "RETURN") + Tap(150, "RETURN"));
    EXPECT_EQ(zv::ShowMessage(h.g(), "question", zv::DialogYesNo, zv::AnswerYes), zv::AnswerYes);
    EXPECT_EQ(h.g().run.KitEnded, 0);
    EXPECT_FALSE(h.kit().CloseRequested());
    EXPECT_GE(h.kit().FrameCount(), 150u);
}

TEST(Dialog, AfterTheKitEndedThereIsNoDialog) {
    HeadlessGame h;
    h.g().run.KitEnded = 1;
    // -1 is neither answer, so a caller can tell that nothing was asked.
    EXPECT_EQ(zv::ShowMessage(h.g(), "question"), -1);
}

TEST(QuitGame, NoReturnsToTheCallerAndClearsTheCloseRequest) {
    HeadlessGame h("0 quit\n" + Tap(50, "RETURN"));
    ASSERT_NE(h.kit().ProcessMessages(), 0);
    zv::QuitGame(h.g(), 0, "");  // the quit question starts on No
    EXPECT_FALSE(h.kit().CloseRequested());
    EXPECT_EQ(h.g().run.KitEnded, 0);
}

TEST(QuitGame, YesEndsTheKitAndTheProcess) {
    // The question starts on No, so Left is needed to reach Yes before Enter.
    HeadlessGame h(Tap(50, "LEFT") + Tap(55, "RETURN"));
    // Caught by hand instead of with EXPECT_THROW so that the exit code can be checked as well.
    try {
        zv::QuitGame(h.g(), 0, "");
        FAIL() << "QuitGame returned after Yes";
    } catch (const zvtest::ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(h.g().run.KitEnded, 1);
    EXPECT_FALSE(h.kit().Initialised());
}

TEST(QuitGame, ClosingAgainDuringTheQuestionQuits) {
    // No key is pressed: the second close request, arriving while the question is open, has to
    // count as Yes.
    HeadlessGame h("50 quit\n");
    EXPECT_THROW(zv::QuitGame(h.g(), 0, ""), zvtest::ExitCalled);
    EXPECT_EQ(h.g().run.KitEnded, 1);
}

TEST(QuitGame, ForcedQuitAsksNothing) {
    HeadlessGame h;
    EXPECT_THROW(zv::QuitGame(h.g(), 1, ""), zvtest::ExitCalled);
    // Opening the question alone would take 35 frames, so fewer than 2 shows that it never
    // appeared.
    EXPECT_LT(h.kit().FrameCount(), 2u);
}

}  // namespace
