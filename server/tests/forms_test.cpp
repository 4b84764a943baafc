// The wire parsers: forms, multipart bodies and the field checks, each on good and broken input.
#include <gtest/gtest.h>

#include "forms.h"

namespace zvs {
namespace {

// Feeds the parsers small literal inputs and compares the results, with no server or storage
// involved. The parsers report refusal through an empty result, so a broken input must give no
// value at all, not a partly decoded one. Where a limit or a format is tested, a close but valid
// input usually stands beside the refused one, to show that the named defect causes the refusal.
TEST(PercentDecode, DecodesEscapesAndPlusAndRefusesBrokenEscapes) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"a%20b~", "a b~"},     {"%E3%81%82", "\xE3\x81\x82"}, {"a+b", "a b"}, {"%2B", "+"}, {"%27%22", "'\""},
        {"%", std::nullopt},    {"%4", std::nullopt},          {"%G1", std::nullopt},        {"ab%", std::nullopt},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(PercentEncode, KeepsOnlyUnreservedBytesAndDecodesBackToEveryByte) {
    EXPECT_EQ(PercentEncode("aZ09-._~ +&=%"), "aZ09-._~%20%2B%26%3D%25");
    EXPECT_EQ(PercentEncode("\xE6\x8F\x90"), "%E6%8F%90");
    std::string every;
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // string includes the zero byte, so both directions must go by length and not stop at it.
    for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
    EXPECT_EQ(PercentDecode(PercentEncode(every)), every);
}

TEST(ParseForm, ReadsFieldsInAnyOrderAndKeepsTheFirstOfTwins) {
    // The escape takes exactly two digits, so "%41b" gives "Ab". The empty piece between the two
    // ampersands is skipped and not counted as an error.
    auto form = ParseForm("name=%41b&pw=x&&lip=1.2.3.4&name=second&empty=");
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["name"], "Ab");
    EXPECT_EQ((*form)["pw"], "x");
    EXPECT_EQ((*form)["lip"], "1.2.3.4");
    EXPECT_EQ((*form)["empty"], "");
    // Uses count because operator[] would insert the missing name and hide its absence.
    EXPECT_EQ(form->count("missing"), 0u);
}

TEST(ParseForm, RefusesBadEscapesTooManyFieldsAndLongNames) {
    EXPECT_FALSE(ParseForm("name=%zz"));
    EXPECT_FALSE(ParseForm("=value"));
    EXPECT_FALSE(ParseForm(std::string(40, 'n') + "=1"));
    std::string many;
    for (int i = 0; i < 40; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_FALSE(ParseForm(many));
    // The same 40 fields pass under a higher limit, so their number was what failed above.
    EXPECT_TRUE(ParseForm(many, FormLimits{64, 32}));
}

// In a body the delimiter is the boundary with two more dashes in front.
const std::string kDelim = "-----------------------------Zel_boundary";
const std::string kBoundary = "---------------------------Zel_boundary";

TEST(Multipart, BoundaryComesFromTheContentType) {
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + kBoundary), kBoundary);
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=\"q\""), "q");
    EXPECT_FALSE(MultipartBoundary("multipart/form-data"));
    EXPECT_FALSE(MultipartBoundary("text/plain; boundary=x"));
}

TEST(Multipart, SplitsFilePartsAndFieldsKeepingBinaryContent) {
    // The content holds a zero byte and a line end followed by a dash, which resembles the start
    // of a delimiter. The parser must not cut there.
    std::string png("\x89PNG\r\n\x1a\n\0\r\n-", 13);
    std::string body = kDelim +
                       "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"G1.png\"\r\n"
                       "Content-Type: text/plain\r\n\r\n" +
                       png + "\r\n" + kDelim + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\nBBS\r\n" +
                       kDelim + "--\r\n\r\n";
    auto parts = ParseMultipart(body, kBoundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "upfile");
    EXPECT_EQ((*parts)[0].filename, "G1.png");
    EXPECT_EQ((*parts)[0].content, png);
    EXPECT_EQ((*parts)[1].name, "data");
    EXPECT_EQ((*parts)[1].filename, "");
    EXPECT_EQ((*parts)[1].content, "BBS");
}

TEST(Multipart, RefusesMalformedBodies) {
    // Starts and ends with a line end, so a delimiter can be joined on either side.
    const std::string disposition = "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    const char* names[] = {"no opening delimiter", "no closing delimiter", "no blank line after the head",
                           "no name", "too many parts"};
    std::string many = kDelim;
    for (int i = 0; i < 9; ++i) many += disposition + kDelim;
    many += "--";
    std::string bodies[] = {
        "junk" + kDelim + disposition + kDelim + "--",
        kDelim + disposition,
        kDelim + "\r\nContent-Disposition: form-data; name=\"a\"\r\nx\r\n" + kDelim + "--",
        kDelim + "\r\nContent-Disposition: form-data\r\n\r\nx\r\n" + kDelim + "--",
        many,
    };
    // Names and bodies are paired by index, so a new case goes into both arrays at the same place
    // and raises the bound.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(ParseMultipart(bodies[i], kBoundary)) << names[i];
    EXPECT_TRUE(ParseMultipart(kDelim + disposition + kDelim + "--", kBoundary));
}

TEST(FieldChecks, DigestsAddressesTextAndNumbers) {
    EXPECT_TRUE(IsHexDigest("0123456789abcdef0123456789ABCDEF"));
    EXPECT_FALSE(IsHexDigest("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(IsHexDigest("0123456789abcdef0123456789abcdeg"));
    for (const char* good : {"0.0.0.0", "192.168.0.1", "255.255.255.255"}) EXPECT_TRUE(IsDottedIpv4(good)) << good;
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.", "1..2.3", "a.b.c.d", "1.2.3.4 ", "", "1234.1.1.1"})
        EXPECT_FALSE(IsDottedIpv4(bad)) << bad;
    EXPECT_TRUE(IsShownText("O'Brien \"x\"; DROP TABLE", 64, false));
    // One character of three bytes fits a limit of 3.
    EXPECT_TRUE(IsShownText("\xE8\x89\xA6", 3, false));
    EXPECT_FALSE(IsShownText("\xE8\x89", 64, false));      // cut UTF-8
    EXPECT_FALSE(IsShownText("\xC0\xAF", 64, false));      // overlong
    // A line end inside a name would let it add a line of its own to a line-based list.
    EXPECT_FALSE(IsShownText("a\r\nRoomName,x", 64, false));
    // The length is given because the literal would otherwise end at the zero byte and pass as
    // "a".
    EXPECT_FALSE(IsShownText(std::string("a\0b", 3), 64, false));
    EXPECT_FALSE(IsShownText("", 64, false));
    EXPECT_TRUE(IsShownText("", 64, true));
    EXPECT_FALSE(IsShownText("abcde", 4, false));
    EXPECT_EQ(SmallNumber("12", 0, 127), 12);
    EXPECT_FALSE(SmallNumber("128", 0, 127));
    EXPECT_FALSE(SmallNumber("-1", 0, 127));
    EXPECT_FALSE(SmallNumber("1x", 0, 127));
    EXPECT_FALSE(SmallNumber("", 0, 127));
    // Too large for 32 bits: it must be refused, not wrapped into the range.
    EXPECT_FALSE(SmallNumber("99999999999", 0, 2147483647));
}

TEST(SplitLines, CutsOnLineFeedsAndDropsTheCarriageReturns) {
    // The line end after the last line does not produce an empty line, while an empty line in the
    // middle is kept, as the next check shows.
    EXPECT_EQ(SplitLines("0\r\ntitle\r\nme\r\n"), (std::vector<std::string>{"0", "title", "me"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace zvs
