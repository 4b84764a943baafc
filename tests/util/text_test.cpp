// The tokenizer and number readers every data file goes through.
#include "util/text.h"

#include <clocale>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

// Gathers the fields of one text as copies. The pointers Next returns belong to the tokenizer,
// which is gone when this returns, so they could not be handed out themselves.
Fields Split(const char* text, std::string_view separators) {
    Fields fields;
    util::Tokenizer tokenizer;
    // The text goes in on the first call only. Passing it again would start over at the first
    // field each time, and the loop would not end.
    for (const char* f = tokenizer.Next(text, separators); f; f = tokenizer.Next(nullptr, separators)) {
        fields.emplace_back(f);
    }
    return fields;
}

// Results are byte offsets although the walk goes by characters: in "表," the comma is at 2 because
// 表 takes two bytes. The set is read by characters too, so "、" is one separator and not the two
// bytes 81 and 41.
TEST(FindAnyOf, WalksByCharacters) {
    constexpr auto npos = std::string_view::npos;
    struct Case {
        const char* text;
        const char* set;
        std::size_t expected;
    } const cases[] = {
        {"ab,c", ",", 2},
        {"表,", "\\,", 2},            // 表 = 95 5C: its trail is not a '\'
        {"表", "\\", npos},
        {"\x81\x2C,", ",", 2},        // a trail byte of 0x2C is not a ','
        {"＝A", "、", npos},          // ＝A = 81 81 41 holds the bytes of 、 (81 41) across characters
        {"x、y", "、", 1},
        {"アA", "A", 2},               // ア = 83 41
        {"abc", "", npos},
        {"", ",", npos},
        {"a b", ", ", 1},
    };
    // The text is streamed into the message so that a failing row can be told from the others.
    for (const Case& c : cases) EXPECT_EQ(util::FindAnyOf(c.text, c.set), c.expected) << c.text;
}

// A match may start only where a character starts. In row two the lead byte 83 takes the 'z' as
// its trail, so the next place to look is already the 'v'.
TEST(FindText, MatchesOnlyOnCharacterBoundaries) {
    EXPECT_EQ(util::FindText("xxzvSea", "zvSea"), 2u);
    EXPECT_EQ(util::FindText("\x83zvSea", "zvSea"), std::string_view::npos);  // 83 7A is one character
    // The bytes are 95 5C 5C 78. A plain byte search would stop at 1, inside 表; the real backslash
    // is at 2.
    EXPECT_EQ(util::FindText("表\\x", "\\"), 2u);
    EXPECT_EQ(util::FindText("abc", ""), 0u);
    EXPECT_EQ(util::FindText("ab", "abc"), std::string_view::npos);
}

// A run of separators counts as one, and separators at either end add nothing, so ",,," gives no
// field at all. ソ is 83 5C and, like 表, ends in the byte of a backslash, which must not split it.
TEST(Tokenizer, SplitsIntoNonEmptyFields) {
    struct Case {
        const char* text;
        const char* separators;
        Fields expected;
    } const cases[] = {
        {"a,,b", ",", {"a", "b"}},
        {",a,b,", ",", {"a", "b"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"abc", "", {"abc"}},
        {"a b\t\tc ", " \t", {"a", "b", "c"}},
        {"表\\ソ,表", "\\,", {"表", "ソ", "表"}},
        {"\x81\x2C,x", ",", {"\x81\x2C", "x"}},
        {"\x81\x7C|x", "|", {"\x81\x7C", "x"}},  // − = 81 7C
        {"a、b、、c、", "、", {"a", "b", "c"}},
        {"＝A", "、", {"＝A"}},
        {"アA", "A", {"ア"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.separators), c.expected) << c.text;
}

TEST(Tokenizer, DoubleByteSeparatorIsRemovedWhole) {
    util::Tokenizer tokenizer;
    const char* first = tokenizer.Next("ab、cd", "、");
    // ASSERT and not EXPECT, because building a std::string from a null pointer below is
    // undefined.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), "ab");
    const char* second = tokenizer.Next(nullptr, "、");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second), "cd");  // starts behind both bytes of 、
}

// Follows one text through a change of separators to its end. The first call uses up the comma
// behind "a", so the second starts at "b c" and cuts at the blank.
TEST(Tokenizer, GoesOnWithNullAndEndsWithNull) {
    util::Tokenizer tokenizer;
    EXPECT_EQ(tokenizer.Next(nullptr, ","), nullptr);  // nothing given yet
    const char* a = tokenizer.Next("a,b c", ",");
    ASSERT_NE(a, nullptr);
    const char* b = tokenizer.Next(nullptr, " ");  // separators may change between calls
    ASSERT_NE(b, nullptr);
    const char* c = tokenizer.Next(nullptr, " ");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(tokenizer.Next(nullptr, " "), nullptr);
    // Asked twice on purpose: the end must stay the end, and must not start the text over.
    EXPECT_EQ(tokenizer.Next(nullptr, " "), nullptr);
    // Earlier fields stay valid until a new text comes.
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(b, "b");
    EXPECT_STREQ(c, "c");
}

// A non-null text drops whatever is left of the one before: "b" and "c" are never returned once
// "x,y" has come.
TEST(Tokenizer, NewTextReplacesTheOld) {
    util::Tokenizer tokenizer;
    EXPECT_STREQ(tokenizer.Next("a,b,c", ","), "a");
    EXPECT_STREQ(tokenizer.Next("x,y", ","), "x");
    EXPECT_STREQ(tokenizer.Next(nullptr, ","), "y");
    EXPECT_EQ(tokenizer.Next(nullptr, ","), nullptr);
}

// The field passed back in lies in the tokenizer's own storage, so the new text must be taken over
// before the old storage goes.
TEST(Tokenizer, WorksOnACopyAndAcceptsItsOwnField) {
    const std::string line = "1 2,3 4";
    util::Tokenizer tokenizer;
    const char* field = tokenizer.Next(line.c_str(), ",");
    EXPECT_EQ(line, "1 2,3 4");  // the caller's text is untouched
    // Splitting a field of the current text again must not read freed memory.
    EXPECT_STREQ(tokenizer.Next(field, " "), "1");
    EXPECT_STREQ(tokenizer.Next(nullptr, " "), "2");
    // The "3 4" of the first line is gone, since the new text was only the field "1 2".
    EXPECT_EQ(tokenizer.Next(nullptr, " "), nullptr);
}

// Pairs of commas overlap: in ",,," the middle comma ends one empty field and starts the next, so
// two blanks go in. Empty fields at the very start or end of the line get none.
TEST(SpaceEmptyFields, RewritesEveryDoubleComma) {
    struct Case {
        const char* line;
        const char* expected;
    } const cases[] = {
        {"a,,b", "a, ,b"},
        {",,,", ", , ,"},
        {"a,b", "a,b"},
        {"", ""},
        {"\x81\x2C,x", "\x81\x2C,x"},          // the first ',' is a trail byte
        {"\x81\x2C,,x", "\x81\x2C, ,x"},
        {"表,,ソ,,", "表, ,ソ, ,"},
    };
    for (const Case& c : cases) {
        // The function edits its argument in place, so each row needs a string of its own.
        std::string line = c.line;
        util::SpaceEmptyFields(line);
        EXPECT_EQ(line, c.expected) << c.line;
    }
}

// Shows why the blanks are needed: the tokenizer skips empty fields, so without them this line
// would give three fields instead of six and later columns would move forward.
TEST(SpaceEmptyFields, EmptyFieldsComeBackAsOneBlank) {
    std::string line = "a,,b,,,c";
    util::SpaceEmptyFields(line);
    EXPECT_EQ(Split(line.c_str(), ","), (Fields{"a", " ", "b", " ", " ", "c"}));
}

// Blanks and one sign may come first, then digits up to the first other character. No digits gives
// 0, and so does a second sign or a blank behind the sign.
TEST(ParseInt, ReadsLikeTheCLibraryWithoutOverflowing) {
    struct Case {
        const char* text;
        int expected;
    } const cases[] = {
        {" -12a", -12}, {"", 0}, {"+7", 7}, {"abc", 0}, {"- 5", 0}, {"+-3", 0}, {"\t\n 42", 42},
        {"007", 7}, {"12 34", 12}, {"-0", 0}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", INT_MIN},  // wraps like 32-bit arithmetic
        {"4294967297", 1},
        {"100000000000000000000000000000000", 0},  // 10^32 is a multiple of 2^32
        {"表12", 0},
    };
    for (const Case& c : cases) {
        // Both overloads run over the same rows, so they cannot drift apart.
        EXPECT_EQ(util::ParseInt(c.text), c.expected) << c.text;
        EXPECT_EQ(util::ParseInt(std::string_view(c.text)), c.expected) << c.text;
    }
    // Stands outside the table because a string_view must not be made from a null pointer.
    EXPECT_EQ(util::ParseInt(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(util::ParseInt(std::string(10000, '9').c_str()), -1);  // 10^10000 - 1 wraps to -1
    EXPECT_EQ(util::ParseInt(std::string_view("123456", 3)), 123);  // stops at the view's end
}

TEST(ParseNumber, ReadsDecimalNumbers) {
    struct Case {
        const char* text;
        double expected;
    } const cases[] = {
        {"1.5", 1.5}, {" -2.25e1", -22.5}, {"+3", 3.0}, {".5x", 0.5}, {"abc", 0.0}, {"", 0.0}, {"7", 7.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(util::ParseNumber(c.text), c.expected) << c.text;
    EXPECT_EQ(util::ParseNumber(nullptr), 0.0);
}

TEST(ParseNumber, IgnoresTheProcessLocale) {
    // German writes the decimal point as a comma, so a reader that follows the locale would stop
    // at the '.' and give 1.
    const char* changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // A null result means that nothing was changed, so there is no locale to put back before
    // skipping.
    if (!changed) GTEST_SKIP() << "no German locale installed";
    const double value = util::ParseNumber("1.5");
    // Put back before the check, so that later tests in this process do not run under the German
    // locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(value, 1.5);
}

// Whichever of the two break characters comes first ends the line, so "a\rb\nc" and "a\nb\rc" both
// leave "a".
TEST(CutLineEnd, EndsAtTheFirstLineBreak) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"abc\r\n", "abc"}, {"abc\n", "abc"}, {"a\rb\nc", "a"}, {"a\nb\rc", "a"},
        {"abc", "abc"}, {"\n", ""}, {"表\r\n", "表"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        util::CutLineEnd(text);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
