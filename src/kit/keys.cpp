// Key names for input scripts: one table, both directions.
#include "kit/keys.h"

#include <cctype>
#include <iterator>

namespace kit::key {
namespace {

// Translates between key codes and their script names by scanning one constant table from the top.
// KeyName compares codes, while KeyFromName compares names through SameName and, when that finds
// nothing, tries the "K1" spelling of the digit keys. No state is kept between calls, and the
// views handed out point at string literals, so they stay valid for the whole run.
struct Named {
    int code;
    std::string_view name;
};

// Names must be written in upper case here, because SameName folds only the caller's text. The
// first matching entry wins in both directions, so a repeated code or name further down would
// never be reached.
constexpr Named kNames[] = {
    {ESCAPE, "ESCAPE"},     {K1, "1"},
    {K2, "2"},              {K3, "3"},
    {K4, "4"},              {K5, "5"},
    {K6, "6"},              {K7, "7"},
    {K8, "8"},              {K9, "9"},
    {K0, "0"},              {MINUS, "MINUS"},
    {EQUALS, "EQUALS"},     {BACK, "BACK"},
    {TAB, "TAB"},           {Q, "Q"},
    {W, "W"},               {E, "E"},
    {R, "R"},               {T, "T"},
    {Y, "Y"},               {U, "U"},
    {I, "I"},               {O, "O"},
    {P, "P"},               {LBRACKET, "LBRACKET"},
    {RBRACKET, "RBRACKET"}, {RETURN, "RETURN"},
    {LCONTROL, "LCONTROL"}, {A, "A"},
    {S, "S"},               {D, "D"},
    {F, "F"},               {G, "G"},
    {H, "H"},               {J, "J"},
    {K, "K"},               {L, "L"},
    {SEMICOLON, "SEMICOLON"}, {APOSTROPHE, "APOSTROPHE"},
    {GRAVE, "GRAVE"},       {LSHIFT, "LSHIFT"},
    {BACKSLASH, "BACKSLASH"}, {Z, "Z"},
    {X, "X"},               {C, "C"},
    {V, "V"},               {B, "B"},
    {N, "N"},               {M, "M"},
    {COMMA, "COMMA"},       {PERIOD, "PERIOD"},
    {SLASH, "SLASH"},       {RSHIFT, "RSHIFT"},
    {MULTIPLY, "MULTIPLY"}, {LALT, "LALT"},
    {SPACE, "SPACE"},       {CAPSLOCK, "CAPSLOCK"},
    {F1, "F1"},             {F2, "F2"},
    {F3, "F3"},             {F4, "F4"},
    {F5, "F5"},             {F6, "F6"},
    {F7, "F7"},             {F8, "F8"},
    {F9, "F9"},             {F10, "F10"},
    {NUMLOCK, "NUMLOCK"},   {SCROLL, "SCROLL"},
    {NUMPAD7, "NUMPAD7"},   {NUMPAD8, "NUMPAD8"},
    {NUMPAD9, "NUMPAD9"},   {SUBTRACT, "SUBTRACT"},
    {NUMPAD4, "NUMPAD4"},   {NUMPAD5, "NUMPAD5"},
    {NUMPAD6, "NUMPAD6"},   {ADD, "ADD"},
    {NUMPAD1, "NUMPAD1"},   {NUMPAD2, "NUMPAD2"},
    {NUMPAD3, "NUMPAD3"},   {NUMPAD0, "NUMPAD0"},
    {DECIMAL, "DECIMAL"},   {F11, "F11"},
    {F12, "F12"},           {NUMPADENTER, "NUMPADENTER"},
    {RCONTROL, "RCONTROL"}, {DIVIDE, "DIVIDE"},
    {SYSRQ, "SYSRQ"},       {RALT, "RALT"},
    {PAUSE, "PAUSE"},       {HOME, "HOME"},
    {UP, "UP"},             {PGUP, "PGUP"},
    {LEFT, "LEFT"},         {RIGHT, "RIGHT"},
    {END, "END"},           {DOWN, "DOWN"},
    {PGDN, "PGDN"},         {INSERT, "INSERT"},
    {DELETE, "DELETE"},     {LWIN, "LWIN"},
    {RWIN, "RWIN"},         {APPS, "APPS"},
};

// Only `a` is folded to upper case, so `b` has to be the table's name and the arguments cannot be
// swapped. The casts matter because std::toupper is undefined for negative char values, which
// bytes above 0x7F can be.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view KeyName(int code) {
    for (const Named& n : kNames) {
        if (n.code == code) return n.name;
    }
    return {};
}

int KeyFromName(std::string_view name) {
    if (name.empty()) return -1;
    for (const Named& n : kNames) {
        if (SameName(name, n.name)) return n.code;
    }
    // The digit keys also answer to the names of their constants ("K1").
    if (name.size() == 2 && (name[0] == 'K' || name[0] == 'k') && name[1] >= '0' && name[1] <= '9') {
        // "k5" becomes "5", which the table maps to K5 (0x06). The recursion ends after one step,
        // since the remaining single character cannot pass the size test again.
        return KeyFromName(name.substr(1));
    }
    return -1;
}

}  // namespace kit::key
