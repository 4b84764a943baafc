// Game pads: which keys their buttons and stick hold, plugging and unplugging, and pads reaching
// the game's key state and text fields through the kit, from the backend and from input scripts.
#include <gtest/gtest.h>

#include "kit/input_script.h"
#include "kit/pad.h"
#include "kit_fixture.h"

namespace zvtest {
namespace {

namespace key = kit::key;
using kit::PadAxis;
using kit::PadButton;
using kit::PadEvent;

// The kind decides how control is read: as a button number here, as an axis number in Axis. Fields
// that the kind doesn't use keep their defaults.
PadEvent Button(int pad, PadButton b, bool down) {
    PadEvent e;
    e.kind = PadEvent::Kind::Button;
    e.pad = pad;
    e.control = static_cast<int>(b);
    e.down = down;
    return e;
}

PadEvent Axis(int pad, PadAxis a, int value) {
    PadEvent e;
    e.kind = PadEvent::Kind::Axis;
    e.pad = pad;
    e.control = static_cast<int>(a);
    e.value = value;
    return e;
}

PadEvent Plug(int pad, bool in) {
    PadEvent e;
    e.kind = in ? PadEvent::Kind::Added : PadEvent::Kind::Removed;
    e.pad = pad;
    return e;
}

TEST(PadButtons, MenuButtonsHoldTheMenuKeys) {
    // -1 marks buttons that hold no key. They still count as buttons for AnyButton.
    const struct {
        PadButton button;
        int key;
    } cases[] = {{PadButton::DPadUp, key::UP},     {PadButton::DPadDown, key::DOWN}, {PadButton::DPadLeft, key::LEFT},
                 {PadButton::DPadRight, key::RIGHT}, {PadButton::A, key::RETURN},     {PadButton::B, key::ESCAPE},
                 {PadButton::X, -1},                {PadButton::Y, -1},              {PadButton::Start, -1},
                 {PadButton::LeftShoulder, -1}};
    for (const auto& c : cases) EXPECT_EQ(kit::KeyForPadButton(c.button), c.key) << static_cast<int>(c.button);
}

TEST(PadButtons, ScriptNamesInAnyCase) {
    EXPECT_EQ(kit::PadButtonFromName("a"), static_cast<int>(PadButton::A));
    EXPECT_EQ(kit::PadButtonFromName("B"), static_cast<int>(PadButton::B));
    // Directions go by their bare names, without the DPad of the enumerator.
    EXPECT_EQ(kit::PadButtonFromName("Up"), static_cast<int>(PadButton::DPadUp));
    EXPECT_EQ(kit::PadButtonFromName("RIGHT"), static_cast<int>(PadButton::DPadRight));
    EXPECT_EQ(kit::PadButtonFromName("start"), static_cast<int>(PadButton::Start));
    // A key's name is not accepted for the button that holds it; "a" is the name that leads to
    // RETURN.
    EXPECT_EQ(kit::PadButtonFromName("RETURN"), -1);
    EXPECT_EQ(kit::PadButtonFromName(""), -1);
}

TEST(PadStick, PastTheDeadZoneTheStickHoldsAnArrowAndLetsGoNearerTheCentre) {
    // Each row moves the stick's x from the previous row's position.
    const struct {
        int x;
        int held;  // the key held afterwards, or -1
    } steps[] = {{8000, -1},            {kit::kStickPress - 1, -1}, {kit::kStickPress, key::RIGHT},
                 {13000, key::RIGHT},   {kit::kStickRelease, -1},   {-20000, key::LEFT},
                 {-12000, key::LEFT},   {20000, key::RIGHT},        {0, -1}};
    // One object for all rows, because the result depends on what was held before. The order of
    // the rows matters.
    kit::PadInput pads;
    // 13000 and -12000 must keep the arrow already held, and exactly kStickRelease lets it go. The
    // step from -12000 to 20000 skips the centre, so LEFT must be dropped in the same event that
    // takes RIGHT.
    for (const auto& s : steps) {
        pads.Apply(Axis(3, PadAxis::LeftX, s.x));
        SCOPED_TRACE(s.x);
        EXPECT_EQ(pads.Holds(key::RIGHT), s.held == key::RIGHT);
        EXPECT_EQ(pads.Holds(key::LEFT), s.held == key::LEFT);
        EXPECT_FALSE(pads.Holds(key::UP) || pads.Holds(key::DOWN));
    }
    pads.Apply(Axis(3, PadAxis::LeftY, 30000));  // positive y is down
    EXPECT_TRUE(pads.Holds(key::DOWN));
    // The lowest 16-bit value, whose positive counterpart doesn't fit in 16 bits. It comes
    // straight after full down, so the key has to change over in one event.
    pads.Apply(Axis(3, PadAxis::LeftY, -32768));
    EXPECT_TRUE(pads.Holds(key::UP));
    EXPECT_FALSE(pads.AnyButton()) << "the stick is no button";
}

TEST(PadInput, UnpluggingAPadLetsGoOfWhatItHeldAndOnlyThat) {
    kit::PadInput pads;
    pads.Apply(Plug(1, true));
    pads.Apply(Plug(2, true));
    pads.Apply(Button(1, PadButton::A, true));
    pads.Apply(Button(2, PadButton::A, true));
    pads.Apply(Axis(1, PadAxis::LeftY, 30000));
    // X holds no key, but it is still a button that is down.
    pads.Apply(Button(2, PadButton::X, true));
    EXPECT_EQ(pads.Connected(), 2);
    pads.Apply(Plug(1, false));
    // A key is held as long as one pad holds it, so removing pad 1 must not clear what pad 2
    // contributes.
    EXPECT_TRUE(pads.Holds(key::RETURN)) << "pad 2 still holds A";
    EXPECT_FALSE(pads.Holds(key::DOWN)) << "pad 1's stick went with it";
    EXPECT_TRUE(pads.AnyButton());
    // No button-up events come for A and X; the removal itself has to release them.
    pads.Apply(Plug(2, false));
    EXPECT_FALSE(pads.Holds(key::RETURN));
    EXPECT_FALSE(pads.AnyButton());
    EXPECT_EQ(pads.Connected(), 0);
    // A button of a pad never announced (already plugged in at the start) counts as its announcement.
    pads.Apply(Button(7, PadButton::DPadLeft, true));
    EXPECT_TRUE(pads.Holds(key::LEFT));
    EXPECT_EQ(pads.Connected(), 1);
    // kPadButtons is the first number past the valid ones. Ignoring it must not disturb the button
    // that pad 7 holds.
    pads.Apply(Button(7, static_cast<PadButton>(kit::kPadButtons), true));  // out of range: ignored
    pads.Apply(Button(7, PadButton::DPadLeft, false));
    EXPECT_FALSE(pads.Holds(key::LEFT));
}

// Runs pad events through the whole kit: Send puts them in the backend's queue, Step lets the kit
// take them, and Down reads the key state as the game gets it.
class PadKit : public KitTest {
protected:
    bool Down(int code) {
        std::uint8_t keys[key::kCount] = {};
        kit_->GetKeys(keys);
        return keys[code] != 0;
    }
    // Changes nothing until the next Step, so several events can be queued for the same one.
    void Send(const PadEvent& e) { Backend().queued.pads.push_back(e); }
};

TEST_F(PadKit, PadButtonsAndTheKeyboardHoldTheSameKeysSideBySide) {
    Start();
    Send(Plug(4, true));
    Send(Button(4, PadButton::A, true));
    Send(Button(4, PadButton::DPadDown, true));
    Step(*kit_);
    EXPECT_TRUE(Down(key::RETURN));
    EXPECT_TRUE(Down(key::DOWN));
    EXPECT_FALSE(Down(key::ESCAPE));
    EXPECT_TRUE(kit_->AnyPadButton());
    EXPECT_EQ(kit_->PadsConnected(), 1);
    // The keyboard's Enter goes down too; letting go of A leaves it held, and the other way round.
    Backend().queued.keysDown.push_back(key::RETURN);
    Step(*kit_);
    // A goes up while the keyboard still holds Enter, so RETURN must stay down: the two sources
    // are kept apart.
    Send(Button(4, PadButton::A, false));
    Step(*kit_);
    EXPECT_TRUE(Down(key::RETURN));
    // Now the keyboard lets go as well. With A already up, nothing holds RETURN any more, while B
    // brings ESCAPE in the same step.
    Backend().queued.keysUp.push_back(key::RETURN);
    Send(Button(4, PadButton::B, true));
    Step(*kit_);
    EXPECT_FALSE(Down(key::RETURN));
    EXPECT_TRUE(Down(key::ESCAPE));
    // Pulled out while holding B and Down: both let go.
    Send(Plug(4, false));
    // DPadDown has been held since the first step and never got an up event, so only the removal
    // can clear it.
    Step(*kit_);
    EXPECT_FALSE(Down(key::ESCAPE));
    EXPECT_FALSE(Down(key::DOWN));
    EXPECT_EQ(kit_->PadsConnected(), 0);
}

TEST_F(PadKit, ButtonAConfirmsATextFieldAndBCancelsIt) {
    for (const PadButton b : {PadButton::A, PadButton::B}) {
        Start();
        const int field = kit_->MakeTextInput(16, true, true);
        kit_->ActivateTextInput(field);
        // Pad 0 is never plugged in here; its first button event announces it.
        Send(Button(0, b, true));
        Step(*kit_);
        // A works as RETURN and finishes the field, B as ESCAPE and cancels it.
        EXPECT_EQ(kit_->TextInputState(field), b == PadButton::A ? kit::kTextDone : kit::kTextCancelled);
        Send(Button(0, b, false));
        Step(*kit_);
        kit_->DeleteTextInput(field);
    }
}

TEST_F(PadKit, ScriptsPressPadButtonsMoveTheStickAndUnplug) {
    // The leading number is the frame at which a line takes effect. The stick takes x, then y, so
    // "0 -30000" pushes it up.
    StartScripted("2 pad a down\n3 pad A up\n4 pad stick 0 -30000\n5 pad stick 0 0\n6 pad RIGHT down\n8 pad unplug\n");
    const struct {
        int frame;
        int key;  // the key the pad holds after that frame, or -1
    } expect[] = {{2, key::RETURN}, {3, -1}, {4, key::UP}, {5, -1}, {6, key::RIGHT}, {7, key::RIGHT}, {8, -1}};
    // Frames must rise from row to row, as the inner loop only steps forward. Frame 7 has no
    // script line and shows that RIGHT stays held; at 8 the unplugging releases it without an "up"
    // line.
    for (const auto& e : expect) {
        while (kit_->FrameCount() < static_cast<std::uint64_t>(e.frame)) Step(*kit_);
        SCOPED_TRACE(e.frame);
        for (int code : {key::RETURN, key::UP, key::RIGHT}) EXPECT_EQ(Down(code), code == e.key) << code;
    }
}

TEST(PadScript, BadPadLinesAreSkippedWithAReason) {
    kit::InputScript s;
    // Five bad lines: an unknown button, an unknown action, a stick with one number, a value
    // beyond 32767, and a stick with three numbers. The good last line shows that parsing goes on
    // after errors.
    s.Parse("1 pad Q down\n2 pad A sideways\n3 pad stick 5\n4 pad stick 0 40000\n5 pad stick 1 2 3\n6 pad B up\n");
    ASSERT_EQ(s.Errors().size(), 5u);
    // An ASSERT, because the checks below index the first event and need it to exist.
    ASSERT_EQ(s.Events().size(), 1u);
    EXPECT_EQ(s.Events()[0].pad.control, static_cast<int>(PadButton::B));
    EXPECT_FALSE(s.Events()[0].pad.down);
}

}  // namespace
}  // namespace zvtest
