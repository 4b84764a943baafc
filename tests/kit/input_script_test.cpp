// Input script parsing: every event kind, comments, bad lines reported and skipped, due events in order.
#include <string>

#include <gtest/gtest.h>

#include "kit/input_script.h"
#include "kit/keys.h"
#include "kit/kit.h"
#include "kit_fixture.h"
#include "util/random.h"

namespace {

using kit::InputScript;
using kit::ScriptEvent;
using Kind = ScriptEvent::Kind;
using zvtest::U8;

TEST(InputScriptParse, ReadsEveryKindOfEvent) {
    InputScript s;
    s.Parse("# a comment line\n"
            "\n"
            "0 key escape down\r\n"
            "2 KEY F5 up\n"
            "   \t\n"
            "3 mouse 120 -7\n"
            "4 button left down\n"
            "4 button Middle up\n"
            "5 button right down\n"
            "6 wheel -3\n"
            "7 text  two words \n"
            "8 shot shots/frame 8.png\n"
            "9 quit\n"
            "  # an indented comment\n");
    EXPECT_TRUE(s.Errors().empty());
    const auto& e = s.Events();
    // Fatal on purpose: the checks below index up to e[9], which must not happen on a shorter
    // list.
    ASSERT_EQ(e.size(), 10u);

    EXPECT_EQ(e[0].kind, Kind::Key);
    EXPECT_EQ(e[0].frame, 0u);
    EXPECT_EQ(e[0].code, kit::key::ESCAPE);
    EXPECT_TRUE(e[0].down);
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].code, kit::key::F5);
    EXPECT_FALSE(e[1].down);
    EXPECT_EQ(e[1].frame, 2u);

    EXPECT_EQ(e[2].kind, Kind::Mouse);
    EXPECT_EQ(e[2].code, 120);
    EXPECT_EQ(e[2].y, -7);

    EXPECT_EQ(e[3].kind, Kind::Button);
    EXPECT_EQ(e[3].code, kit::kMouseLeft);
    EXPECT_TRUE(e[3].down);
    EXPECT_EQ(e[4].code, kit::kMouseMiddle);
    EXPECT_FALSE(e[4].down);
    EXPECT_EQ(e[5].code, kit::kMouseRight);

    EXPECT_EQ(e[6].kind, Kind::Wheel);
    EXPECT_EQ(e[6].code, -3);

    // Only the one blank after the word goes: the text keeps its own blanks.
    EXPECT_EQ(e[7].kind, Kind::Text);
    // The script has two blanks after the word text. The first separates, the second belongs to
    // the text, and so does the one at the end of the line.
    EXPECT_EQ(e[7].text, " two words ");
    EXPECT_EQ(e[8].kind, Kind::Shot);
    EXPECT_EQ(e[8].text, "shots/frame 8.png");
    EXPECT_EQ(e[9].kind, Kind::Quit);
    EXPECT_EQ(e[9].frame, 9u);
    EXPECT_EQ(e[9].line, 13);
}

TEST(InputScriptParse, TextStaysUtf8) {
    InputScript s;
    s.Parse(U8(u8"1 text 表示ソ\n"));
    ASSERT_EQ(s.Events().size(), 1u);
    EXPECT_EQ(s.Events()[0].text, U8(u8"表示ソ"));
}

TEST(InputScriptParse, BadLinesAreReportedAndSkipped) {
    struct Case {
        const char* line;
        const char* reason;  // part of the message
    };
    // The reason is the piece of the message that tells the user what to mend: the offending word
    // where there is one, otherwise what was expected. The last case has a frame number and
    // nothing after it.
    const Case cases[] = {
        {"x key Z down", "frame"},
        {"-1 key Z down", "frame"},
        {"3.5 quit", "frame"},
        {"1 key NOPE down", "NOPE"},
        {"1 key Z", "down or up"},
        {"1 key Z pressed", "down or up"},
        {"1 key Z down now", "now"},
        {"1 mouse 10", "mouse"},
        {"1 mouse 10 ten", "mouse"},
        {"1 button side down", "side"},
        {"1 button left", "down or up"},
        {"1 wheel", "wheel"},
        {"1 wheel 1.5", "wheel"},
        {"1 text", "text"},
        {"1 shot", "shot"},
        {"1 quit now", "now"},
        {"1 jump 3", "jump"},
        {"7", "unknown event"},
    };
    for (const Case& c : cases) {
        InputScript s;
        s.Parse(std::string("0 key A down\n") + c.line + "\n2 quit\n");
        ASSERT_EQ(s.Errors().size(), 1u) << c.line;
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the message begins with this prefix.
        EXPECT_EQ(s.Errors()[0].rfind("input script line 2: ", 0), 0u) << s.Errors()[0];
        EXPECT_NE(s.Errors()[0].find(c.reason), std::string::npos) << s.Errors()[0];
        ASSERT_EQ(s.Events().size(), 2u) << c.line;
        EXPECT_EQ(s.Events()[0].kind, Kind::Key);
        EXPECT_EQ(s.Events()[1].kind, Kind::Quit);
    }
}

TEST(InputScriptParse, GarbageLinesAreEachEitherAnEventOrAnError) {
    // The long number does not fit in 64 bits, the two-byte word is not valid UTF-8, and the empty
    // word produces doubled or trailing blanks.
    const std::string words[] = {"0", "12", "-3", "key", "KEY", "Z", "down", "up", "mouse", "button", "left",
                                 "wheel", "text", "shot", "quit", "#", "\xFF\x81", "99999999999999999999", ""};
    util::Rng rng(99);
    std::string script;
    int meaningful = 0;
    for (int line = 0; line < 300; ++line) {
        std::string text;
        // A count of 0 gives an empty line, which must yield neither an event nor an error.
        const int count = rng.Upto(5);
        for (int w = 0; w < count; ++w) text += (w ? " " : "") + words[rng.Upto(std::size(words) - 1)];
        const std::size_t first = text.find_first_not_of(' ');
        // Only a # as the first visible character makes a comment. A line such as "12 # key" is
        // counted and must therefore produce an event or an error.
        if (first != std::string::npos && text[first] != '#') ++meaningful;
        script += text + "\n";
    }
    InputScript s;
    s.Parse(script);
    // A line that was silently dropped, or one reported twice, would upset this sum.
    EXPECT_EQ(int(s.Events().size() + s.Errors().size()), meaningful);
    for (const ScriptEvent& e : s.Events()) {
        if (e.kind == Kind::Key) {
            // Accepted key codes must stay within the key table's range, whatever words surrounded
            // them.
            EXPECT_TRUE(e.code >= 0 && e.code < kit::key::kCount);
        }
    }
}

TEST(InputScriptTake, DueEventsComeInFileOrderAndOnlyOnce) {
    InputScript s;
    // The frames are deliberately out of order, and the screenshot stands between the two key
    // events of the same frame.
    s.Parse("2 key A down\n"
            "1 key B down\n"
            "2 shot a.png\n"
            "2 key A up\n"
            "5 quit\n");
    EXPECT_TRUE(s.TakeDue(0, false).empty());

    // The event for frame 1 comes out although an earlier line waits for frame 2, so taking due
    // events cannot stop at the first one that is not due yet.
    auto first = s.TakeDue(1, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].code, kit::key::B);

    // The screenshot between the two A events is passed over but kept; it must still be there for
    // the separate call that asks for screenshots.
    auto second = s.TakeDue(2, false);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].code, kit::key::A);
    EXPECT_TRUE(second[0].down);
    EXPECT_FALSE(second[1].down);

    // Screenshots are handed out separately from the input.
    auto shots = s.TakeDue(2, true);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].text, "a.png");
    EXPECT_TRUE(s.TakeDue(4, true).empty());
    EXPECT_TRUE(s.TakeDue(4, false).empty());
    // The quit at frame 5 is still waiting; it is the only event left.
    EXPECT_TRUE(s.Pending());

    // Frame 100 is long past 5: an event whose exact frame was skipped is handed out late rather
    // than lost.
    ASSERT_EQ(s.TakeDue(100, false).size(), 1u);
    EXPECT_FALSE(s.Pending());
}

TEST(InputScriptLoad, MissingFileFails) {
    zvtest::TempDir dir;
    InputScript s;
    EXPECT_FALSE(s.Load("no such script.txt"));
    dir.Write("s.txt", "0 quit\n1 quit");  // no newline at the end
    // The same object is used again after the failed load, which must not get in the way of this
    // one. The last line counts even without a newline.
    EXPECT_TRUE(s.Load("s.txt"));
    EXPECT_EQ(s.Events().size(), 2u);
}

}  // namespace
