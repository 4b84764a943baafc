/*
 * Checks the text and file helpers under the online calls: percent-encoding, conversion between
 * UTF-8 and CP932, the search for an answer line, emptying a folder, judging file names, and the
 * exact bytes of the requests. The encoders and request builders are pure and are compared string
 * by string. The helpers that touch the disk work on relative paths, so their tests first create a
 * temporary folder. The search takes no file name: it reads Data/tmp.dat, which must be written
 * before it is called. Buffer sizes show in the results, and several cases sit exactly on those
 * limits.
 */
#include "online/web_text.h"

#include <cstring>

#include <gtest/gtest.h>

#include "online/http.h"
#include "support/temp_dir.h"

namespace {

// The capacity counts the terminator, so 4 leaves room for three characters.
struct EncodeCase {
    const char* source;
    std::size_t capacity;
    const char* expected;
};

TEST(PercentEncode, KeepsUnreservedEscapesTheRestAndCutsAtCapacity) {
    const EncodeCase cases[] = {
        {"a b~", 64, "a%20b~"},
        {"a b~", 4, "a%2"},  // three characters and the terminator: the escape is cut
        {"a b~", 2, "a"},
        {"a b~", 1, ""},
        {"AZaz09-._~", 64, "AZaz09-._~"},
        {"&=+/?%", 64, "%26%3D%2B%2F%3F%25"},
        {"\x82\xa0\xff", 64, "%82%A0%FF"},  // every byte from 128 up, upper-case hex
    };
    for (const EncodeCase& c : cases) {
        char out[64];
        // Filled with X so that a missing terminator would show as extra characters.
        std::memset(out, 'X', sizeof out);
        zv::PercentEncode(c.source, out, c.capacity);
        EXPECT_STREQ(out, c.expected) << c.source << " / " << c.capacity;
        // The form that returns a string must cut at the same place as the one that writes to a
        // buffer.
        EXPECT_EQ(zv::PercentEncode(std::string_view(c.source), c.capacity), c.expected);
    }
    char out[4] = "zzz";
    // A null source still writes the terminator, so the old "zzz" does not survive.
    zv::PercentEncode(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(PercentEncode, DeleteRoomIdCapacityTakesThreeFullWidthCharactersWhole) {
    // A full-width character is three UTF-8 bytes, nine encoded characters.
    const std::string three = zv::ToUtf8("\x82\xa0\x82\xa2\x82\xa4");           // あいう
    const std::string four = zv::ToUtf8("\x82\xa0\x82\xa2\x82\xa4\x82\xa6");    // あいうえ
    EXPECT_EQ(zv::PercentEncode(three, 32).size(), 27u);
    // The limit of 32 leaves 31 characters: 27 for three whole characters and four of the next
    // one's nine, which ends the text in the middle of an escape.
    const std::string cut = zv::PercentEncode(four, 32);
    EXPECT_EQ(cut.size(), 31u);
    EXPECT_EQ(cut.substr(0, 27), zv::PercentEncode(three, 32));
}

TEST(TextConversion, RoundTripsJapaneseAndLeavesEmptyEmpty) {
    // The second byte of each pair is also an ASCII letter, 65 being "e", so the conversion must
    // take the bytes in pairs.
    const std::string cp932 = "\x83\x65\x83\x58\x83\x67 1";  // テスト 1
    const std::string utf8 = zv::ToUtf8(cp932);
    EXPECT_EQ(utf8, "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 1");
    EXPECT_EQ(zv::Utf8ToLocal(utf8), cp932);
    EXPECT_EQ(zv::ToUtf8(""), "");
}

TEST(ConvertUtf8File, WritesTheLocalFormAndReportsMissingFiles) {
    zvtest::TempDir dir;
    dir.Write("Data/in.txt", "\xe3\x83\x86\r\nx\r\n");
    // The line ends must come out as they went in, neither doubled nor shortened.
    EXPECT_EQ(zv::ConvertUtf8File("Data\\in.txt", "Data\\out.txt"), 0);
    EXPECT_EQ(dir.Read("Data/out.txt"), "\x83\x65\r\nx\r\n");
    // The two failures differ: -1 when the source cannot be read, -2 when the target cannot be
    // written.
    EXPECT_EQ(zv::ConvertUtf8File("Data\\none.txt", "Data\\out.txt"), -1);
    EXPECT_EQ(zv::ConvertUtf8File("Data\\in.txt", "Nowhere\\out.txt"), -2);
}

// The text of Data/tmp.dat, the marker, and the result: 0 for found, 1 for not found. A missing
// file is a third result, -1, tested after the table.
struct LineCase {
    const char* file;
    const char* marker;
    int expected;
};

// A marker without a line feed matches any line that begins with it. One that ends in a line feed
// must match the line to its end, so a line closed with \r\n fails: \r stands where the marker has
// \n.
TEST(FindResponseLine, MatchesAtLineStartsOnly) {
    const LineCase cases[] = {
        {"x\nzelRoomAdd OK\n", "zelRoomAdd OK", 0},
        {"zelRoomAdd OK and more\n", "zelRoomAdd OK", 0},   // a line that goes on after the marker
        {"say zelRoomAdd OK\n", "zelRoomAdd OK", 1},        // only in the middle of a line
        {"zelRoomAdd O", "zelRoomAdd OK", 1},
        {"10.0.0.5\nGetIP OK\n", "GetIP OK\n", 0},
        {"GetIP OK\r\n", "GetIP OK\n", 1},                  // the marker's own line feed: exact lines only
        {"GetIP OK and more\n", "GetIP OK\n", 1},
        {"GetIP OK", "GetIP OK\n", 1},
        {"", "UserAdd OK", 1},
    };
    for (const LineCase& c : cases) {
        zvtest::TempDir dir;
        dir.Write("Data/tmp.dat", c.file);
        EXPECT_EQ(zv::FindResponseLine(c.marker), c.expected) << c.file << " / " << c.marker;
    }
    zvtest::TempDir empty;
    EXPECT_EQ(zv::FindResponseLine("UserAdd OK"), -1);
}

TEST(FindResponseLine, ReadsLongLinesInPiecesOf1023Bytes) {
    zvtest::TempDir dir;
    // The first piece holds just the 1023 letters, so the next begins with the marker and counts
    // as a line start although it is in mid-line. With 1022 letters the "U" would fall into the
    // first piece and nothing would match.
    dir.Write("Data/tmp.dat", std::string(1023, 'a') + "UserAdd OK\n");
    EXPECT_EQ(zv::FindResponseLine("UserAdd OK"), 0);
}

TEST(ClearFolder, DeletesFilesKeepsSubfoldersAndFailsOnAMissingFolder) {
    zvtest::TempDir dir;
    dir.Write("Data/Net/a.dat", "1");
    dir.Write("Data/Net/b.dat", "2");
    dir.Write("Data/Net/sub/c.dat", "3");
    EXPECT_TRUE(zv::ClearFolder("Data\\Net"));
    EXPECT_FALSE(dir.Exists("Data/Net/a.dat"));
    EXPECT_FALSE(dir.Exists("Data/Net/b.dat"));
    EXPECT_TRUE(dir.Exists("Data/Net/sub/c.dat"));
    // A second call, now with a closing backslash and no files left to delete, still succeeds.
    EXPECT_TRUE(zv::ClearFolder("Data\\Net\\"));
    EXPECT_FALSE(zv::ClearFolder("Data\\Gone"));
    // A path of 300 characters is refused as a failure instead of being cut to some other folder's
    // name.
    EXPECT_FALSE(zv::ClearFolder(std::string(300, 'a')));
}

TEST(PlainFileName, RefusesEverythingThatCouldLeaveTheFolder) {
    // Bytes from 128 up are allowed, so a Japanese name in CP932 is still a plain one.
    for (const char* ok : {"room1", "a.dat", "G1.png", "\x83\x65.png"}) EXPECT_TRUE(zv::IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "/etc/passwd", "..\\Data\\x"})
        EXPECT_FALSE(zv::IsPlainFileName(bad)) << bad;
}

TEST(RequestTemplates, FormPostAndIpEchoByteForByte) {
    // Content-Length is 6, for "mode=1" alone; the line end sent after the body is not counted. An
    // empty body gives 0 and is followed by the same line end.
    EXPECT_EQ(zv::FormPostRequest("game.example", "useradd.php", "mode=1"),
              "POST /useradd.php HTTP/1.0\r\nHost: game.example\r\nUser-Agent: Zelvane 2015041803\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\nmode=1\r\n");
    EXPECT_EQ(zv::FormPostRequest("h", "zelroomget.php", ""),
              "POST /zelroomget.php HTTP/1.0\r\nHost: h\r\nUser-Agent: Zelvane 2015041803\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n\r\n");
    // The room file's path begins with "/": two slashes after POST and the blank.
    EXPECT_EQ(zv::FormPostRequest("h", "/zelRoom/r.dat", "").substr(0, 22), "POST //zelRoom/r.dat H");
    EXPECT_EQ(zv::IpEchoRequest("echo.example"),
              "GET /getip.php HTTP/1.0\r\nHost: echo.example\r\nUser-Agent: Zelvane 2015041803\r\n\r\n");
}

// The line between two parts: the boundary named in the request's header with two more dashes in
// front, as multipart bodies require.
const std::string kBoundary = "-----------------------------Zel_boundary";

std::string PartHead(const std::string& field, const std::string& file) {
    return kBoundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + file +
           "\"\r\nContent-Type: text/plain\r\n\r\n";
}

// The three text fields in one run. The leading line end closes the content of the file part
// before them, which has none of its own.
std::string Fields(const std::string& n, const std::string& t, const std::string& d) {
    return "\r\n" + kBoundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + n + "\r\n" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + t + "\r\n" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" + d + "\r\n";
}

std::string Head(std::size_t length) {
    return "POST /zelbbs.php HTTP/1.0\r\nHost: srv\r\nUser-Agent: Zelvane 2015041803\r\n"
           "Content-Type: multipart/form-data; boundary=---------------------------Zel_boundary\r\n"
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST(MultipartUploads, BoardRequestAndImagePostByteForByte) {
    const std::string closing = "\r\n" + kBoundary + "--\r\n\r\n";
    // 49 bytes are sent, but the lengths below add only 45: the line end, the 41 characters of the
    // boundary line and the final "--". The last two line ends are outside Content-Length.
    ASSERT_EQ(closing.size(), 49u);
    // Holds a zero byte, so its length is given; a builder that treated it as a C string would
    // lose the "c".
    const std::string file("ab\0c", 4);
    {
        const std::string part = PartHead("upfile2", "G1.png");
        const std::string fields = Fields("cmd", "arg", "board");
        const std::size_t length = part.size() + file.size() + fields.size() + 45;
        EXPECT_EQ(zv::BoardUploadRequest("srv", "cmd", "arg", "board", file),
                  Head(length) + part + file + fields + closing);
    }
    {
        const std::string image("\x89PNG\0\1", 6);
        const std::string first = PartHead("upfile", "G1.png");
        const std::string second = PartHead("upfile2", "zelbbs.dat");
        const std::string fields = Fields("n", "t", "d");
        // Here the text fields stand between the two files, while the board request has its only
        // file first. The sum must list every section, or the header would disagree with the body.
        const std::size_t length = first.size() + image.size() + fields.size() + second.size() + file.size() + 45;
        EXPECT_EQ(zv::ImageUploadRequest("srv", image, "n", "t", "d", file),
                  Head(length) + first + image + fields + second + file + closing);
    }
}

// The limit applies to the three fields together, boundary lines included. A name of 2000
// characters uses it up, so the title and data are cut off entirely, while the file part and the
// closing line stay whole.
TEST(MultipartUploads, ATextFieldSectionStopsAt1023Bytes) {
    const std::string request = zv::BoardUploadRequest("srv", std::string(2000, 'n'), "t", "d", "");
    const std::string closing = "\r\n" + kBoundary + "--\r\n\r\n";
    const std::string part = PartHead("upfile2", "G1.png");
    // The first blank line ends the header; the 4 skips its two line ends.
    const std::size_t bodyStart = request.find("\r\n\r\n") + 4;
    EXPECT_EQ(request.size() - bodyStart, part.size() + 1023 + closing.size());
}

}  // namespace
