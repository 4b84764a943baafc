// The naming panel driven by scripted keys, typing and clicks: the name field, the empty-name
// refusal, the OK and cancel questions and the window's close request.
#include <gtest/gtest.h>

#include "harbor/save_slots.h"
#include "harbor_fixture.h"
#include "support/script.h"

namespace {

using zvtest::HarborGame;
using zvtest::Click;
using zvtest::Tap;
using zvtest::Type;

// The panel fades in over 35 frames; the scripts act after that.
// Enter starts typing; four Backspaces empty the name "Mine".
std::string Retype(int frame) { return Tap(frame, "RETURN") + zvtest::Taps(frame + 3, frame + 9, 2, "BACK"); }

// These three are compared byte for byte with the messages, which the fixture keeps in CP932, so
// the narrow literals must have that encoding too.
const char* const kAsk = "この艦名でよろしいですか？";
const char* const kEmpty = "艦名を入力して下さい。";
const char* const kCancel = "艦名編集を取り止めますか？";

// Each case scripts one run of the panel and lists the answers its questions take in turn.
// Retype(40) taps Enter at 40 and Backspace at 43, 45, 47 and 49, so typing from 52 on starts from
// an empty field. In the length case 22 letters are typed and the first 18, A to R, are kept.
TEST(NameShip, KeysClicksAndQuestions) {
    const zv::NamingLayout l = zv::LayoutNaming();
    struct Case {
        const char* name;
        std::string script;
        std::deque<int> answers;
        int result;
        std::string shipName;
        std::vector<std::string> messages;
    } const cases[] = {
        {"retyped and confirmed with Enter", Retype(40) + Type(52, "Yamato") + Tap(55, "RETURN"), {zv::AnswerYes}, 1,
         "Yamato", {kAsk}},
        {"ok keeps the name as it stands", Click(40, l.ok), {zv::AnswerYes}, 1, "Mine", {kAsk}},
        {"an empty name is refused and typing goes on",
         Retype(40) + Tap(52, "RETURN") + Type(56, "A") + Tap(58, "RETURN"), {zv::AnswerYes}, 1, "A", {kEmpty, kAsk}},
        {"an empty name by the ok button", Retype(40) + Click(52, l.ok) + Type(58, "B") + Tap(60, "RETURN"),
         {zv::AnswerYes}, 1, "B", {kEmpty, kAsk}},
        {"no to the question, then cancel", Click(40, l.ok) + Tap(50, "ESCAPE"), {zv::AnswerNo, zv::AnswerYes}, 0,
         "Mine", {kAsk, kCancel}},
        {"the cancel button while typing", Tap(40, "RETURN") + Type(43, "X") + Click(46, l.cancel), {zv::AnswerYes}, 0,
         "Mine", {kCancel}},
        {"staying after the cancel question", Tap(40, "ESCAPE") + Tap(50, "X"), {zv::AnswerNo, zv::AnswerYes}, 0,
         "Mine", {kCancel, kCancel}},
        {"escape while typing puts the name back",
         Tap(40, "RETURN") + Type(43, "XYZ") + Tap(46, "ESCAPE") + Click(50, l.ok), {zv::AnswerYes}, 1, "Mine", {kAsk}},
        {"a click on the field starts typing", Click(40, l.field) + Type(45, "2") + Tap(48, "RETURN"), {zv::AnswerYes},
         1, "Mine2", {kAsk}},
        {"at most 18 bytes", Retype(40) + Type(52, "ABCDEFGHIJKLMNOPQRSTUV") + Tap(55, "RETURN"), {zv::AnswerYes}, 1,
         "ABCDEFGHIJKLMNOPQR", {kAsk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Escape at frame 400 is a way out for a panel that failed to close. It lies beyond
        // the limit of 150 frames checked below, so a case that needs it still fails.
        HarborGame h(c.script + Tap(400, "ESCAPE"));
        h.PlayerShip("Mine");
        // The fixture takes one answer off the front for each Yes/No question. Once the list is
        // empty, a question gets its starting choice.
        h.answers = c.answers;
        // The plate has to be unset beforehand, or the check after the run could not tell a
        // rebuilt plate from an old one.
        ASSERT_EQ(h.g().ships[0].namePlate, -1);
        EXPECT_EQ(zv::NameShipScreen(h.g()), c.result);
        EXPECT_EQ(std::string(h.g().ships[0].name), c.shipName);
        EXPECT_EQ(std::string(h.g().ships.working->name), c.shipName) << "the editor's copy too";
        EXPECT_EQ(h.g().ships[0].namePlate != -1, c.result == 1) << "the plate is rebuilt only for a new name";
        EXPECT_EQ(h.messages, c.messages);
        EXPECT_LT(h.hg.kit().FrameCount(), 150u);
    }
}

// The name has 13 characters of two bytes each. Nine of them fill the 18 bytes of the field, so
// confirming without typing stores those nine as the new name.
TEST(NameShip, ALongNameIsOfferedCutWithoutSplittingACharacter) {
    HarborGame h(Click(40, zv::LayoutNaming().ok));
    h.PlayerShip("大和型戦艦一番艦改装後仕様");  // 26 bytes
    h.answers = {zv::AnswerYes};
    EXPECT_EQ(zv::NameShipScreen(h.g()), 1);
    EXPECT_EQ(std::string(h.g().ships[0].name), "大和型戦艦一番艦改");
}

TEST(NameShip, TheWindowsCloseRequestAsksTheQuitQuestion) {
    {
        // Staying: the panel goes on and is cancelled afterwards.
        HarborGame h("40 quit\n" + Tap(60, "ESCAPE"));
        h.PlayerShip("Mine");
        // The No goes to the quit question raised at frame 40, the Yes to the cancel question
        // raised by Escape at 60.
        h.answers = {zv::AnswerNo, zv::AnswerYes};
        EXPECT_EQ(zv::NameShipScreen(h.g()), 0);
        EXPECT_EQ(h.messages, (std::vector<std::string>{"終了しますか？", kCancel}));
    }
    {
        HarborGame h("40 quit\n");
        h.PlayerShip("Mine");
        h.answers = {zv::AnswerYes};
        // In the tests, leaving the program shows up as this exception, which passes out through
        // the panel. No result comes back, and the ship keeps its name.
        EXPECT_THROW(zv::NameShipScreen(h.g()), zvtest::ExitCalled);
        EXPECT_EQ(std::string(h.g().ships[0].name), "Mine");
    }
}

}  // namespace
