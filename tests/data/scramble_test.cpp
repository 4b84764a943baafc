/*
 * Checks the in-place XOR scrambler by sending short strings through one helper and comparing
 * bytes. The caller owns the key position and passes it by reference, so the scrambling tests
 * start it at 0 and then check or reuse what a call leaves there.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/build_config.h"
#include "ship/scramble.h"

namespace {

std::string Scrambled(std::string text, int& pos) {
    zv::Descramble(text.data(), pos, text.size());
    return text;
}

TEST(Descramble, KeyPositionsRunOnceThenThreeOneTwo) {
    const auto* k = zv::build::ScrambleKey;
    std::string in = "ABCDEFG";
    int pos = 0;
    const std::string out = Scrambled(in, pos);
    // Positions: 0,1,2,3,1,2,3 -> the fourth and seventh bytes stay.
    const int keyIndex[] = {0, 1, 2, -1, 1, 2, -1};
    for (int i = 0; i < 7; ++i) {
        const unsigned char want = keyIndex[i] < 0 ? in[i] : static_cast<unsigned char>(in[i] ^ k[keyIndex[i]]);
        EXPECT_EQ(static_cast<unsigned char>(out[i]), want) << "byte " << i;
    }
    EXPECT_EQ(pos, 1);  // the byte at position 3 wraps the key back to 1
}

TEST(Descramble, LineEndsAndNulNeitherChangeNorAdvance) {
    int a = 0, b = 0;
    const std::string plain = Scrambled("AB", a);
    // The explicit length 5 keeps the embedded NUL; without it the string would end after the line
    // break.
    const std::string withBreaks = Scrambled(std::string("A\r\n\0B", 5), b);
    EXPECT_EQ(withBreaks, std::string(1, plain[0]) + std::string("\r\n\0", 3) + plain[1]);
    EXPECT_EQ(a, b);
}

TEST(Descramble, ResultThatWouldBeALineEndKeepsTheByte) {
    const auto* k = zv::build::ScrambleKey;
    for (unsigned char forbidden : {0x00, 0x0A, 0x0D}) {
        // XOR undoes itself, so scrambling this byte would give exactly the forbidden value.
        std::string in(1, static_cast<char>(forbidden ^ k[0]));
        int pos = 0;
        EXPECT_EQ(Scrambled(in, pos), in);
        EXPECT_EQ(pos, 1);  // it still counts as a scrambled position
    }
}

TEST(Descramble, RoundTripsAndCarriesPositionAcrossPieces) {
    std::string text;
    for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
    text += "zvShip line\r\nbNum:16\r\n";
    int p1 = 0;
    const std::string whole = Scrambled(text, p1);
    EXPECT_NE(whole, text);
    int p2 = 0;
    // p2 is not reset between the calls: byte 100 must go on from the key position that byte 99
    // left.
    std::string pieces = Scrambled(text.substr(0, 100), p2);
    pieces += Scrambled(text.substr(100), p2);
    EXPECT_EQ(pieces, whole);
    int p3 = 0;
    // The same pass descrambles: kept bytes are kept again, so the key positions stay in step.
    EXPECT_EQ(Scrambled(whole, p3), text);
}

TEST(BuildConfig, MakerMarkHasSixCharacters) { EXPECT_EQ(sizeof(zv::build::MakerMark) - 1, 6u); }

}  // namespace
