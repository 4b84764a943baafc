// Input scripts: parsing and handing out due events.
#include "kit/input_script.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "kit/keys.h"
#include "kit/kit.h"

namespace kit {
namespace {

// Turns a text script into timed input events and hands each out once. Load reads a file into
// Parse, which feeds ParseLine one line at a time; a bad line is reported through Fail and the
// rest of the script still loads. Accepted events go into events_, with a flag at the same index
// in taken_, so the two must grow together. TakeDue sets those flags and moves firstPending_ past
// the finished front, which is what Pending looks at.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated word of `rest`, which moves past it.
std::string_view NextWord(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !IsBlank(rest[j])) ++j;
    std::string_view word = rest.substr(i, j - i);
    // The blank after the word stays in rest, and RestAfterBlank depends on finding it there. When
    // only blanks are left, the word is empty and rest ends up empty.
    rest.remove_prefix(j);
    return word;
}

// Only word is folded, so lower must already be in lower case.
bool Lower(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(word[i])) != lower[i]) return false;
    }
    return true;
}

template <typename T>
bool ReadNumber(std::string_view word, T& out) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // The whole word has to be used up: from_chars would read 12 from "12x", but ptr then stops
    // short of end. Overflow shows up in ec.
    return ec == std::errc() && ptr == end;
}

bool ReadUpDown(std::string_view word, bool& down) {
    if (Lower(word, "down")) down = true;
    else if (Lower(word, "up")) down = false;
    else return false;
    return true;
}

// The rest of the line after exactly one blank (texts and paths may hold blanks of their own).
bool RestAfterBlank(std::string_view rest, std::string& out) {
    // Only one blank is dropped: "text  hi" with two blanks gives " hi". A lone blank with nothing
    // after it counts as a missing argument.
    if (rest.size() < 2 || !IsBlank(rest[0])) return false;
    out.assign(rest.substr(1));
    return true;
}

}  // namespace

bool InputScript::Load(const std::string& diskPath) {
    std::ifstream in(diskPath, std::ios::binary);
    if (!in) return false;
    std::string text;
    char buffer[4096];
    // The last, partial read fails but still leaves its bytes in buffer, so gcount must be tested
    // too: 5000 bytes come as 4096 and then 904.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) {
            std::fprintf(stderr, "input script %s: larger than %zu bytes\n", diskPath.c_str(), kMaxScriptBytes);
            return false;
        }
    }
    // End of file sets the fail bit as a matter of course; only bad() tells of a real read error.
    if (in.bad()) return false;
    Parse(text);
    return true;
}

void InputScript::Parse(std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank and comment lines are counted too, so numbers in messages match the file. The
        // counter is not reset here, so a further Parse call carries on from it.
        ParseLine(line, ++lines_);
    }
}

// Reports to stderr and also keeps the message in errors_. ParseLine returns straight after
// calling this, before the faulty line has added an event.
void InputScript::Fail(int number, const std::string& reason) {
    std::string message = "input script line " + std::to_string(number) + ": " + reason;
    std::fprintf(stderr, "%s\n", message.c_str());
    errors_.push_back(std::move(message));
}

void InputScript::ParseLine(std::string_view line, int number) {
    std::string_view rest = line;
    std::string_view first = NextWord(rest);
    if (first.empty() || first[0] == '#') return;

    ScriptEvent ev;
    ev.line = number;
    if (!ReadNumber(first, ev.frame)) return Fail(number, "bad frame number \"" + std::string(first) + "\"");
    std::string_view kind = NextWord(rest);
    std::string_view a, b, c;
    if (Lower(kind, "text") || Lower(kind, "shot")) {
        ev.kind = Lower(kind, "text") ? ScriptEvent::Kind::Text : ScriptEvent::Kind::Shot;
        if (!RestAfterBlank(rest, ev.text)) return Fail(number, std::string(kind) + " needs an argument");
    } else if (Lower(kind, "key")) {
        ev.kind = ScriptEvent::Kind::Key;
        a = NextWord(rest);
        ev.code = key::KeyFromName(a);
        if (ev.code < 0) return Fail(number, "unknown key \"" + std::string(a) + "\"");
        if (!ReadUpDown(NextWord(rest), ev.down)) return Fail(number, "key needs down or up");
    } else if (Lower(kind, "mouse")) {
        ev.kind = ScriptEvent::Kind::Mouse;
        a = NextWord(rest);
        b = NextWord(rest);
        // The x coordinate travels in ev.code, the field that holds the key, button or wheel steps
        // for other kinds.
        if (!ReadNumber(a, ev.code) || !ReadNumber(b, ev.y)) return Fail(number, "mouse needs <x> <y>");
    } else if (Lower(kind, "button")) {
        ev.kind = ScriptEvent::Kind::Button;
        a = NextWord(rest);
        if (Lower(a, "left")) ev.code = kMouseLeft;
        else if (Lower(a, "right")) ev.code = kMouseRight;
        else if (Lower(a, "middle")) ev.code = kMouseMiddle;
        else return Fail(number, "unknown button \"" + std::string(a) + "\"");
        if (!ReadUpDown(NextWord(rest), ev.down)) return Fail(number, "button needs down or up");
    } else if (Lower(kind, "wheel")) {
        ev.kind = ScriptEvent::Kind::Wheel;
        a = NextWord(rest);
        if (!ReadNumber(a, ev.code)) return Fail(number, "wheel needs a whole number of steps");
    } else if (Lower(kind, "pad")) {
        // "pad <button> down|up", "pad stick <x> <y>" (-32768..32767) or "pad unplug", all on pad 0.
        ev.kind = ScriptEvent::Kind::Pad;
        a = NextWord(rest);
        if (Lower(a, "stick")) {
            b = NextWord(rest);
            int x = 0, y = 0;
            if (!ReadNumber(b, x) || !ReadNumber(NextWord(rest), y) || x < -32768 || x > 32767 || y < -32768 ||
                y > 32767)
                return Fail(number, "pad stick needs <x> <y> within -32768..32767");
            // Checked here and not left to the common test below, because the x event is stored
            // first and a late failure would leave half a stick move behind.
            if (!NextWord(rest).empty()) return Fail(number, "pad stick takes only <x> <y>");
            ev.pad.kind = PadEvent::Kind::Axis;
            ev.pad.control = static_cast<int>(PadAxis::LeftX);
            ev.pad.value = x;
            // One stick line becomes two events with the same frame and line: x is stored here,
            // then ev is reused for y and stored at the end of the function.
            events_.push_back(ev);
            taken_.push_back(false);
            ev.pad.control = static_cast<int>(PadAxis::LeftY);
            ev.pad.value = y;
        } else if (Lower(a, "unplug")) {
            ev.pad.kind = PadEvent::Kind::Removed;
        } else {
            ev.pad.kind = PadEvent::Kind::Button;
            ev.pad.control = PadButtonFromName(a);
            if (ev.pad.control < 0) return Fail(number, "unknown pad button \"" + std::string(a) + "\"");
            if (!ReadUpDown(NextWord(rest), ev.pad.down)) return Fail(number, "pad button needs down or up");
        }
    } else if (Lower(kind, "quit")) {
        ev.kind = ScriptEvent::Kind::Quit;
    } else {
        return Fail(number, "unknown event \"" + std::string(kind) + "\"");
    }
    // For texts and shots, rest still holds the argument, since RestAfterBlank does not move it,
    // so this test would refuse them all.
    if (ev.kind != ScriptEvent::Kind::Text && ev.kind != ScriptEvent::Kind::Shot) {
        c = NextWord(rest);
        if (!c.empty()) return Fail(number, "unexpected \"" + std::string(c) + "\" at the end");
    }
    events_.push_back(std::move(ev));
    taken_.push_back(false);
}

// Gives out untaken events whose frame is at or before the one asked for, in script order and not
// sorted by frame. With lines for frames 5 and 3, a call for frame 5 returns the 5 first. Shots
// and other input need separate calls, chosen by shots.
std::vector<ScriptEvent> InputScript::TakeDue(std::uint64_t frame, bool shots) {
    std::vector<ScriptEvent> due;
    for (std::size_t i = firstPending_; i < events_.size(); ++i) {
        // Lines need not be in frame order, so a later frame is skipped and the scan goes on.
        if (taken_[i] || events_[i].frame > frame) continue;
        if ((events_[i].kind == ScriptEvent::Kind::Shot) != shots) continue;
        // Flagged, not erased: if event 1 is taken while event 0 waits, firstPending_ stays at 0
        // and the flag keeps event 1 from going out twice.
        taken_[i] = true;
        due.push_back(events_[i]);
    }
    while (firstPending_ < events_.size() && taken_[firstPending_]) ++firstPending_;
    return due;
}

// Shots count as well, so a script stays pending until TakeDue has been called for both sorts that
// it holds.
bool InputScript::Pending() const { return firstPending_ < events_.size(); }

}  // namespace kit
