// Key names used by input scripts: every constant has its name, and names lead back to the codes.
#include <cctype>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "kit/keys.h"

namespace {

using namespace kit::key;

// Checks the mapping between key codes and their script names in both directions. One table pairs
// each code with its expected name and drives the round trip, the lower-case lookup and the search
// for codes that carry a name without being listed. A name that KeyName gives to an unlisted code
// therefore fails the last of these. The remaining tests use literal names, to pin down which
// spellings are refused and which extra ones are accepted.
struct NamedKey {
    int code;
    const char* name;
};

// Every constant of keys.h with the name a script writes for it.
const NamedKey kAllKeys[] = {
    {ESCAPE, "ESCAPE"}, {K1, "1"}, {K2, "2"}, {K3, "3"}, {K4, "4"}, {K5, "5"}, {K6, "6"}, {K7, "7"},
    {K8, "8"}, {K9, "9"}, {K0, "0"}, {MINUS, "MINUS"}, {EQUALS, "EQUALS"}, {BACK, "BACK"}, {TAB, "TAB"},
    {Q, "Q"}, {W, "W"}, {E, "E"}, {R, "R"}, {T, "T"}, {Y, "Y"}, {U, "U"}, {I, "I"}, {O, "O"}, {P, "P"},
    {LBRACKET, "LBRACKET"}, {RBRACKET, "RBRACKET"}, {RETURN, "RETURN"}, {LCONTROL, "LCONTROL"},
    {A, "A"}, {S, "S"}, {D, "D"}, {F, "F"}, {G, "G"}, {H, "H"}, {J, "J"}, {K, "K"}, {L, "L"},
    {SEMICOLON, "SEMICOLON"}, {APOSTROPHE, "APOSTROPHE"}, {GRAVE, "GRAVE"}, {LSHIFT, "LSHIFT"},
    {BACKSLASH, "BACKSLASH"}, {Z, "Z"}, {X, "X"}, {C, "C"}, {V, "V"}, {B, "B"}, {N, "N"}, {M, "M"},
    {COMMA, "COMMA"}, {PERIOD, "PERIOD"}, {SLASH, "SLASH"}, {RSHIFT, "RSHIFT"}, {MULTIPLY, "MULTIPLY"},
    {LALT, "LALT"}, {SPACE, "SPACE"}, {CAPSLOCK, "CAPSLOCK"}, {F1, "F1"}, {F2, "F2"}, {F3, "F3"},
    {F4, "F4"}, {F5, "F5"}, {F6, "F6"}, {F7, "F7"}, {F8, "F8"}, {F9, "F9"}, {F10, "F10"},
    {NUMLOCK, "NUMLOCK"}, {SCROLL, "SCROLL"}, {NUMPAD7, "NUMPAD7"}, {NUMPAD8, "NUMPAD8"},
    {NUMPAD9, "NUMPAD9"}, {SUBTRACT, "SUBTRACT"}, {NUMPAD4, "NUMPAD4"}, {NUMPAD5, "NUMPAD5"},
    {NUMPAD6, "NUMPAD6"}, {ADD, "ADD"}, {NUMPAD1, "NUMPAD1"}, {NUMPAD2, "NUMPAD2"}, {NUMPAD3, "NUMPAD3"},
    {NUMPAD0, "NUMPAD0"}, {DECIMAL, "DECIMAL"}, {F11, "F11"}, {F12, "F12"}, {NUMPADENTER, "NUMPADENTER"},
    {RCONTROL, "RCONTROL"}, {DIVIDE, "DIVIDE"}, {SYSRQ, "SYSRQ"}, {RALT, "RALT"}, {PAUSE, "PAUSE"},
    {HOME, "HOME"}, {UP, "UP"}, {PGUP, "PGUP"}, {LEFT, "LEFT"}, {RIGHT, "RIGHT"}, {END, "END"},
    {DOWN, "DOWN"}, {PGDN, "PGDN"}, {INSERT, "INSERT"}, {DELETE, "DELETE"}, {LWIN, "LWIN"},
    {RWIN, "RWIN"}, {APPS, "APPS"},
};

TEST(KeyNames, EveryConstantHasItsNameBothWays) {
    for (const NamedKey& k : kAllKeys) {
        // Puts the entry's name into a failure message; the code check below would otherwise show
        // just two numbers.
        SCOPED_TRACE(k.name);
        EXPECT_EQ(KeyName(k.code), k.name);
        EXPECT_EQ(KeyFromName(k.name), k.code);
    }
}

TEST(KeyNames, NamesAreCaseInsensitive) {
    for (const NamedKey& k : kAllKeys) {
        std::string lower = k.name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a signed char can hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(KeyFromName(lower), k.code) << lower;
    }
    EXPECT_EQ(KeyFromName("NumPadEnter"), NUMPADENTER);
}

TEST(KeyNames, OnlyTheConstantsAreNamed) {
    std::set<int> named;
    for (const NamedKey& k : kAllKeys) named.insert(k.code);
    // Starts one below the first code and ends at kCount itself, so both out-of-range ends must
    // give an empty name too.
    for (int code = -1; code <= kCount; ++code) {
        if (named.count(code)) continue;
        EXPECT_TRUE(KeyName(code).empty()) << "code " << code << " is named " << KeyName(code);
    }
}

TEST(KeyNames, UnknownNamesAreRefused) {
    // Lookup takes whole names: prefixes fail, and spaces or a newline are not trimmed.
    for (const char* name : {"", "ESC", "ESCAPE ", " Z", "F13", "NUMPAD", "10", "KK", "K10", "Z\n"}) {
        EXPECT_EQ(KeyFromName(name), -1) << '"' << name << '"';
    }
}

TEST(KeyNames, DigitKeysAlsoAnswerToTheirConstantNames) {
    // These are second spellings for lookup alone: KeyName(K1) still gives "1", as the table
    // demands.
    EXPECT_EQ(KeyFromName("K1"), K1);
    EXPECT_EQ(KeyFromName("k0"), K0);
}

}  // namespace
