// MD5 digests of text and file heads, and Base64 as the server speaks it.
#include "util/digest.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

// Checks the MD5 helpers against known digests and the Base64 pair against standard vectors and
// irregular input. Text goes straight to Md5Hex through Md5Of, while the file tests write bytes
// into a temporary working folder and digest them by game path. Where a file gives no digest, the
// result is compared with kZeros, the hex form of sixteen zero bytes.
const std::string kZeros(32, '0');

std::string Md5Of(std::string_view text) { return util::Md5Hex(text.data(), text.size()); }

TEST(Md5Hex, KnownValues) {
    EXPECT_EQ(Md5Of(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Of("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Of("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // A null pointer is accepted when the length is 0 and gives the same digest as empty text.
    EXPECT_EQ(util::Md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(DigestHex, TwoLowerCaseDigitsPerByte) {
    std::uint8_t digest[16];
    // Multiples of 17 are 00, 11, 22 up to FF, so byte 0 shows that a leading zero is kept and
    // byte 10 (170, AA) that letters are lower case.
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(util::DigestHex(digest), "00112233445566778899aabbccddeeff");
}

class FileDigestTest : public testing::Test {
protected:
    zvtest::TempDir dir_;

    // Bytes are i * 7 cut to eight bits, with the last one replaced by `tail`, so two patterns of
    // one size differ only at their end. The size check keeps back() off an empty string, where it
    // is undefined.
    static std::string Pattern(std::size_t size, char tail) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
        if (size > 0) bytes.back() = tail;
        return bytes;
    }
};

TEST_F(FileDigestTest, OnlyTheFirst4096BytesCount) {
    dir_.Write("a.bin", Pattern(5000, 'a'));
    dir_.Write("b.bin", Pattern(5000, 'b'));
    std::string c = Pattern(5000, 'a');
    // Index 4095 is the last byte that counts, so this change must alter the digest. The 'a' and
    // 'b' tails sit at index 4999 and must not.
    c[4095] = 'x';
    dir_.Write("c.bin", c);
    std::uint8_t a[16], b[16], cd[16];
    ASSERT_TRUE(util::FileDigest("a.bin", a));
    ASSERT_TRUE(util::FileDigest("b.bin", b));
    ASSERT_TRUE(util::FileDigest("c.bin", cd));
    EXPECT_EQ(util::DigestHex(a), util::DigestHex(b));
    EXPECT_NE(util::DigestHex(a), util::DigestHex(cd));
    EXPECT_EQ(util::FileDigestHex("a.bin"), Md5Of(std::string_view(Pattern(5000, 'a')).substr(0, 4096)));
}

TEST_F(FileDigestTest, ShortFilesAreDigestedWhole) {
    dir_.Write("Data/abc.txt", "abc");
    EXPECT_EQ(util::FileDigestHex("data\\ABC.txt"), "900150983cd24fb0d6963f7d28e17f72");
    // A file of exactly the limit still has its last byte, the 'z' at index 4095, in the digest.
    const std::string exact = Pattern(4096, 'z');
    dir_.Write("exact.bin", exact);
    EXPECT_EQ(util::FileDigestHex("exact.bin"), Md5Of(exact));
}

// An empty file counts as a failure here, unlike empty text, for which Md5Hex gives a real digest.
TEST_F(FileDigestTest, MissingEmptyOrFolderGiveZeros) {
    dir_.Write("empty.txt", "");
    dir_.Write("Folder/x.txt", "x");
    for (const char* path : {"missing.txt", "empty.txt", "Folder"}) {
        std::uint8_t digest[16];
        // The filler shows that a failed call writes the zeros itself and does not leave the
        // buffer as it was.
        std::memset(digest, 0xAB, sizeof digest);
        EXPECT_FALSE(util::FileDigest(path, digest)) << path;
        EXPECT_EQ(util::DigestHex(digest), kZeros) << path;
        EXPECT_EQ(util::FileDigestHex(path), kZeros) << path;
    }
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    } const cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(util::Base64Decode(c.encoded), c.plain);
    }
}

TEST(Base64, RoundTripsEveryLengthWithItsPadding) {
    const std::string bytes = "\xFF\x80\x01?>~\xFB";  // covers '+' and '/' and the high bit
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string plain = bytes.substr(0, n);
        const std::string encoded = util::Base64Encode(plain);
        EXPECT_EQ(encoded.size(), (n + 2) / 3 * 4);
        const std::size_t pad = encoded.find('=');
        // The outer % 3 turns 3 into 0 for whole groups: n = 3 needs no padding, n = 4 needs two
        // signs and n = 5 needs one.
        EXPECT_EQ(pad == std::string::npos ? 0 : encoded.size() - pad, (3 - n % 3) % 3);
        EXPECT_EQ(encoded.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(util::Base64Decode(encoded), plain);
    }
    // The bits of FB FF split into 62, 63 and 60, which pins '+' and '/' to their places in the
    // alphabet.
    EXPECT_EQ(util::Base64Encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, EncodingStopsAtNul) {
    EXPECT_EQ(util::Base64Encode(std::string("ab\0cd", 5)), "YWI=");
    EXPECT_EQ(util::Base64Encode(std::string("\0x", 2)), "");
}

// A leftover of fewer than eight bits is dropped, as with the final Y of "Zm9vY". In the
// line-break case the break counts as 0, so the second group is 0, 24, 38, 5, which packs into 01
// 89 85, and the last 'y' is left over.
TEST(Base64, DecodingIsLenient) {
    struct Case {
        const char* encoded;
        std::string plain;
    } const cases[] = {
        {"Zg==Zm8=", "f"},                   // stops at the first '='
        {"Zm8", "fo"},                       // padding may be missing
        {"Z", ""},                           // one character holds no byte
        {"Zm9vY", "foo"},
        {"AA==", std::string("\0", 1)},
        {"****", std::string(3, '\0')},      // outside the alphabet counts as 0
        {"Zm9v\nYmFy", std::string("foo\x01\x89\x85", 6)},  // white space is not skipped
        {"=Zm9v", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(util::Base64Decode(c.encoded), c.plain) << c.encoded;
}

}  // namespace
