// CP932 conversion at the edges and the byte-length helpers that must never split a character.
#include "util/cp932.h"

#include <gtest/gtest.h>

#include "utf8_names.h"

namespace {

using zvtest::U8;

struct RoundTrip {
    const char8_t* utf8;
    const char* cp932;
};

TEST(Cp932, ConvertsBothWaysIncludingTrail5CAndExtensions) {
    const RoundTrip cases[] = {
        {u8"", ""},
        {u8"abc", "abc"},
        {u8"表", "\x95\x5C"},
        {u8"ソ", "\x83\x5C"},
        {u8"①", "\x87\x40"},
        {u8"～", "\x81\x60"},
        {u8"ⅰ", "\xFA\x40"},
        {u8"ｱｲｳﾞ", "\xB1\xB2\xB3\xDE"},
        {u8"ソフト表示①～ｶﾅ\\x", "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6\x87\x40\x81\x60\xB6\xC5\\x"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.cp932);
        EXPECT_EQ(util::Utf8ToCp932(U8(c.utf8)), c.cp932);
        EXPECT_EQ(util::Cp932ToUtf8(c.cp932), U8(c.utf8));
    }
}

TEST(Cp932, SourceLiteralsAreCp932) {
    // The build compiles narrow literals to CP932; the whole game relies on it.
    EXPECT_EQ(std::string("表ソ①～ｱ"), "\x95\x5C\x83\x5C\x87\x40\x81\x60\xB1");
}

TEST(Cp932, InvalidBytesBecomeQuestionMarks) {
    EXPECT_EQ(util::Cp932ToUtf8("a\xFF" "b"), "a?b");
    EXPECT_EQ(util::Cp932ToUtf8("a\x80"), "a?");
    EXPECT_EQ(util::Cp932ToUtf8("ab\x95"), "ab?");  // lead byte cut off at the end
    EXPECT_EQ(util::Cp932ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp932, UnrepresentableCharactersAreDropped) {
    EXPECT_EQ(util::Utf8ToCp932("a\xF0\x9F\x98\x80" "b" "\xE8\xA1\xA8"), "ab\x95\x5C");
    EXPECT_EQ(util::Utf8ToCp932("a\xC3" "b"), "ab");      // broken UTF-8
    EXPECT_EQ(util::Utf8ToCp932("ab\xE8\xA1"), "ab");     // cut short at the end

    std::string out = "stale";
    EXPECT_FALSE(util::Utf8ToCp932Exact("a\xF0\x9F\x98\x80" "b", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(util::Utf8ToCp932Exact("a\xC3" "b", out));
    ASSERT_TRUE(util::Utf8ToCp932Exact(U8(u8"教本"), out));
    EXPECT_EQ(out, "教本");
}

TEST(Cp932, LongTextConverts) {
    std::string cp932;
    for (int i = 0; i < 5000; ++i) cp932 += "表a";
    const std::string utf8 = util::Cp932ToUtf8(cp932);
    EXPECT_EQ(utf8.size(), 5000u * 4u);
    EXPECT_EQ(util::Utf8ToCp932(utf8), cp932);
}

TEST(Cp932, FitBytesNeverSplitsACharacter) {
    // 亜 is 88 9F: its trail byte looks like a lead byte, so only a walk from the start is right.
    struct Case {
        const char* text;
        std::size_t capacity;
        std::size_t expected;
    } const cases[] = {
        {"a表b", 0, 0}, {"a表b", 1, 1}, {"a表b", 2, 1}, {"a表b", 3, 3}, {"a表b", 4, 4}, {"a表b", 99, 4},
        {"亜亜", 3, 2}, {"亜a亜", 3, 3}, {"ab\x81", 3, 3}, {"", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.capacity);
        EXPECT_EQ(util::FitBytes(c.text, c.capacity), c.expected);
    }
}

TEST(Cp932, CopyTextCutsOnCharacterBoundaries) {
    char four[4];
    util::CopyText(four, "a表b");
    EXPECT_STREQ(four, "a表");
    char three[3];
    util::CopyText(three, "a表b");
    EXPECT_STREQ(three, "a");
    char big[16];
    util::CopyText(big, "ソ");
    EXPECT_STREQ(big, "ソ");
    char one[1] = {'x'};
    util::CopyText(one, "abc");
    EXPECT_EQ(one[0], '\0');
}

TEST(Cp932, PopCharacterRemovesTheLastWholeCharacter) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"", ""}, {"a", ""}, {"a表", "a"}, {"表", ""}, {"表ソ", "表"},
        {"亜a", "亜"},      // the byte before 'a' is 9F, yet it is a trail byte
        {"ab\x81", "ab"},   // a lone lead byte at the end is one character
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        util::PopCharacter(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(Cp932, IsHalfWidth) {
    struct Case {
        const char* text;
        bool expected;
    } const cases[] = {
        {"", true}, {"abc 123", true}, {"ｱｲｳ", true}, {"a表", false}, {"ｱ①", false}, {"ab\x81", false},
    };
    for (const Case& c : cases) EXPECT_EQ(util::IsHalfWidth(c.text), c.expected) << c.text;
}

}  // namespace
