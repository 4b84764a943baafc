// Text-input fields: typed UTF-8 becomes CP932 within the byte budget, editing keys, states, drawing.
#include <string>

#include <gtest/gtest.h>

#include "kit/keys.h"
#include "kit/kit.h"
#include "kit_fixture.h"

namespace {

using zvtest::KitTest;
using zvtest::Step;
using zvtest::U8;
namespace key = kit::key;

// Drives text-input fields through the headless backend and checks the bytes they hold, the state
// they report and what they draw. Typed text and key strokes are queued on the backend and take
// effect when ProcessMessages runs, so the helpers do both in one call. A field has to be
// activated before it hears anything, and finishing it closes it until it is activated again.
// Typed text goes in as UTF-8, while the expected values are CP932 and are compared byte by byte.
class TextFieldTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Start();
    }
    // Types through the backend, as a player would.
    void Type(const std::string& utf8) {
        Backend().queued.typedUtf8 = utf8;
        kit_->ProcessMessages();
    }
    // Puts the press and the release into the same message pass, so one call is a complete stroke
    // and two calls with BACK count as two presses.
    void Press(int code) {
        Backend().queued.keysDown = {code};
        Backend().queued.keysUp = {code};
        kit_->ProcessMessages();
    }
};

TEST_F(TextFieldTest, TypedJapaneseArrivesAsCp932) {
    const int f = kit_->MakeTextInput(20, true, false);
    kit_->ActivateTextInput(f);
    Type(U8(u8"表示ソ"));
    EXPECT_EQ(kit_->TextInputValue(f), "表示ソ");
    Type(U8(u8"ｱb"));
    EXPECT_EQ(kit_->TextInputValue(f), "表示ソｱb");
    // The half-width katakana takes one byte in CP932, so three double-byte characters and two
    // single-byte ones make 3 * 2 + 1 + 1 = 8.
    EXPECT_EQ(kit_->TextInputValue(f).size(), 8u);
}

TEST_F(TextFieldTest, ByteBudgetNeverSplitsACharacter) {
    struct Case {
        int maxBytes;
        bool halfWidthOnly;
        const char8_t* typed;
        const char* value;  // CP932
    };
    // The budget counts CP932 bytes, not characters: with 5 bytes, two kanji take 4, the a takes
    // the fifth and the b finds no room. A character refused by the half-width rule does not end
    // the input, so ab表ｱc loses just the kanji and keeps what follows it.
    const Case cases[] = {
        {5, false, u8"表示ソ", "表示"},    // the third double-byte character would need bytes 5 and 6
        {5, false, u8"表示ab", "表示a"},
        {4, false, u8"表示", "表示"},
        {3, false, u8"abcd", "abc"},
        {3, false, u8"a表b", "a表"},
        {0, false, u8"a", ""},
        {10, true, u8"表示", ""},          // half-width only refuses Japanese
        {10, true, u8"ab表ｱc", "abｱc"},
        {10, false, u8"a\tb\x7f", "ab"},  // control characters never enter
    };
    for (const Case& c : cases) {
        const int f = kit_->MakeTextInput(c.maxBytes, false, c.halfWidthOnly);
        kit_->ActivateTextInput(f);
        Type(U8(c.typed));
        EXPECT_EQ(kit_->TextInputValue(f), c.value) << U8(c.typed) << " into " << c.maxBytes;
        kit_->DeleteTextInput(f);
    }
}

TEST_F(TextFieldTest, BackRemovesAWholeDoubleByteCharacter) {
    const int f = kit_->MakeTextInput(20, false, false);
    kit_->ActivateTextInput(f);
    Type(U8(u8"aソ"));  // the second byte of this one is a backslash
    // In CP932 this character is 0x83 0x5C. Taking off one byte would leave the lead byte 0x83
    // behind and the value would not be a plain "a".
    Press(key::BACK);
    EXPECT_EQ(kit_->TextInputValue(f), "a");
    Press(key::BACK);
    // The press before this one emptied the field, so this one finds nothing to remove and must
    // leave it empty.
    Press(key::BACK);
    EXPECT_EQ(kit_->TextInputValue(f), "");
}

TEST_F(TextFieldTest, EnterEndsAndEscapeCancelsOnlyWhenAllowed) {
    struct Case {
        bool cancelAllowed;
        int keyCode;
        int state;
    };
    // The cancel flag decides what Escape does: with it the field is cancelled, without it the
    // field goes on typing. Enter finishes the field in both rows that use it, one with the flag
    // and one without.
    const Case cases[] = {
        {false, key::RETURN, kit::kTextDone},     {true, key::NUMPADENTER, kit::kTextDone},
        {true, key::ESCAPE, kit::kTextCancelled}, {false, key::ESCAPE, kit::kTextTyping},
        {true, key::A, kit::kTextTyping},
    };
    for (const Case& c : cases) {
        const int f = kit_->MakeTextInput(8, c.cancelAllowed, false);
        kit_->ActivateTextInput(f);
        Type("ab");
        Press(c.keyCode);
        EXPECT_EQ(kit_->TextInputState(f), c.state) << key::KeyName(c.keyCode) << " " << c.cancelAllowed;
        // The text is the same in every row. Cancelling does not wipe it, and the A key adds no
        // letter, because characters come from the typed text and not from key codes.
        EXPECT_EQ(kit_->TextInputValue(f), "ab");
        kit_->DeleteTextInput(f);
    }
}

TEST_F(TextFieldTest, FinishedFieldTakesNoMoreUntilActivatedAgain) {
    const int f = kit_->MakeTextInput(8, true, false);
    kit_->ActivateTextInput(f);
    Type("ok");
    Press(key::RETURN);
    Type("more");
    Press(key::BACK);
    EXPECT_EQ(kit_->TextInputValue(f), "ok");
    EXPECT_EQ(kit_->TextInputState(f), kit::kTextDone);
    // Activating a finished field puts it back to typing but keeps its text, so the next character
    // is added at the end: "ok" becomes "ok!".
    kit_->ActivateTextInput(f);
    EXPECT_EQ(kit_->TextInputState(f), kit::kTextTyping);
    Type("!");
    EXPECT_EQ(kit_->TextInputValue(f), "ok!");
}

TEST_F(TextFieldTest, OnlyTheActiveFieldTypesAndTheBackendIsTold) {
    const int a = kit_->MakeTextInput(8, false, false);
    const int b = kit_->MakeTextInput(8, false, false);
    EXPECT_FALSE(Backend().textInputActive);
    // This text has to be dropped, not kept for whichever field is activated next, or b would
    // start with "lost" in front of its own text.
    Type("lost");  // nobody listening
    kit_->ActivateTextInput(b);
    EXPECT_TRUE(Backend().textInputActive);
    Type("to b");
    EXPECT_EQ(kit_->TextInputValue(a), "");
    EXPECT_EQ(kit_->TextInputValue(b), "to b");
    // Activating kInvalid lets go of the active field without deleting it: b keeps its text but
    // hears nothing more.
    kit_->ActivateTextInput(kit::kInvalid);
    EXPECT_FALSE(Backend().textInputActive);
    Type("x");
    EXPECT_EQ(kit_->TextInputValue(b), "to b");

    kit_->ActivateTextInput(a);
    kit_->DeleteTextInput(a);
    EXPECT_FALSE(Backend().textInputActive) << "deleting the active field lets the keyboard go";
    EXPECT_EQ(kit_->TextInputState(a), -1);
    // The slot of a is free while b still holds its own, so the new field gets the old number
    // back. A handle must be forgotten once its field is deleted, since the same number can later
    // mean another field.
    EXPECT_EQ(kit_->MakeTextInput(4, false, false), a) << "freed handles are reused";
}

TEST_F(TextFieldTest, SetValueIsCutToTheBudget) {
    const int f = kit_->MakeTextInput(3, false, false);
    // Setting a value needs no activation, but the budget still holds: 表 takes 2 of the 3 bytes
    // and the one left over cannot hold 示.
    kit_->SetTextInputValue(f, "表示");
    EXPECT_EQ(kit_->TextInputValue(f), "表");
    kit_->SetTextInputValue(f, "abcdef");
    EXPECT_EQ(kit_->TextInputValue(f), "abc");
}

TEST_F(TextFieldTest, BadHandlesAreHarmless) {
    EXPECT_EQ(kit_->MakeTextInput(-1, false, false), kit::kInvalid);
    // No field is made in this test, as the one attempt above is refused for its negative budget,
    // so 7 is a handle that was never given out.
    for (int bad : {kit::kInvalid, 7, -5}) {
        EXPECT_EQ(kit_->TextInputState(bad), -1);
        EXPECT_EQ(kit_->TextInputValue(bad), "");
        kit_->SetTextInputValue(bad, "x");
        kit_->DeleteTextInput(bad);
        kit_->DrawTextInput(bad, 0, 0, kit::kInvalid, 0, true);
        kit_->ActivateTextInput(bad);
        EXPECT_FALSE(Backend().textInputActive);
    }
}

// Built on KitTest itself, because StartScripted takes the place of the plain Start that
// TextFieldTest calls in SetUp.
TEST_F(KitTest, ScriptedTextAndKeysReachTheField) {
    // The number at the head of each script line is the step in which it arrives, so three Step
    // calls play the whole script.
    StartScripted(U8(u8"1 text 表示ソ\n"
                     u8"2 key BACK down\n"
                     u8"2 key BACK up\n"
                     u8"3 text x\n"
                     u8"3 key RETURN down\n"));
    const int f = kit_->MakeTextInput(16, true, false);
    kit_->ActivateTextInput(f);
    Step(*kit_);
    EXPECT_EQ(kit_->TextInputValue(f), "表示ソ");
    Step(*kit_);
    EXPECT_EQ(kit_->TextInputValue(f), "表示");
    EXPECT_EQ(kit_->TextInputState(f), kit::kTextTyping);
    // This step brings both the x and RETURN. The text has to go in before the key ends the field,
    // or the value would stay at 表示.
    Step(*kit_);
    EXPECT_EQ(kit_->TextInputValue(f), "表示x");
    EXPECT_EQ(kit_->TextInputState(f), kit::kTextDone);
}

TEST_F(TextFieldTest, DrawShowsTheValueAndABlinkingCaret) {
    const int font = kit_->MakeFont(20, 1);
    const int f = kit_->MakeTextInput(16, false, false);
    kit_->SetTextInputValue(f, "ab表");
    auto& b = Backend();
    b.recordDraws = true;
    // The field was never activated. The last argument asks for the caret, so a draw gives two
    // operations with it and one without.
    kit_->DrawTextInput(f, 100, 50, font, kit::Rgb(255, 255, 0), true);
    ASSERT_EQ(b.drawLog.size(), 2u);
    EXPECT_EQ(b.drawLog[0].kind, kit::HeadlessBackend::DrawOp::Kind::String);
    // The backend receives the text as UTF-8, although the field holds it as CP932.
    EXPECT_EQ(b.drawLog[0].text, U8(u8"ab表"));
    EXPECT_EQ(b.drawLog[0].colour, kit::Rgb(255, 255, 0));
    // Caret: one pixel wide, the font's height, right after the 10 + 10 + 20 pixels of text.
    const auto& caret = b.drawLog[1];
    EXPECT_EQ(caret.kind, kit::HeadlessBackend::DrawOp::Kind::Rect);
    // The text starts at x = 100 and is 40 pixels wide, so the caret spans 140 to 141, and from y
    // = 50 down to 50 + 20 = 70.
    EXPECT_EQ(caret.quad[0].x, 140);
    EXPECT_EQ(caret.quad[0].y, 50);
    EXPECT_EQ(caret.quad[1].x, 141);
    EXPECT_EQ(caret.quad[1].y, 70);

    b.drawLog.clear();
    // The blink advances with Flip and not with the number of draws: 30 flips hide the caret and
    // 30 more bring it back.
    for (int i = 0; i < 30; ++i) kit_->Flip();
    kit_->DrawTextInput(f, 100, 50, font, 0, true);
    EXPECT_EQ(b.drawLog.size(), 1u) << "caret hidden for the next 30 frames";
    b.drawLog.clear();
    for (int i = 0; i < 30; ++i) kit_->Flip();
    kit_->DrawTextInput(f, 100, 50, font, 0, true);
    EXPECT_EQ(b.drawLog.size(), 2u);
    b.drawLog.clear();
    // No flip lies between this draw and the one before, so the caret is missing because of the
    // argument and not because of the blink.
    kit_->DrawTextInput(f, 100, 50, font, 0, false);
    EXPECT_EQ(b.drawLog.size(), 1u);
}

}  // namespace
