// Input scripts: recorded key, mouse, text, screenshot and quit events that drive a run frame by frame
// (tests and unattended runs). One event a line, "<frame> <kind> ...", frames counted in flips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/pad.h"

namespace kit {

struct ScriptEvent {
    enum class Kind { Key, Mouse, Button, Wheel, Text, Shot, Quit, Pad };
    Kind kind = Kind::Quit;
    std::uint64_t frame = 0;
    int line = 0;       // 1-based line in the file
    int code = 0;       // Key: key code; Button: kMouseLeft/Right/Middle; Wheel: steps; Mouse: x
    int y = 0;          // Mouse: y
    bool down = false;  // Key, Button
    std::string text;   // Text: UTF-8; Shot: disk path
    PadEvent pad;       // Pad: what happens to pad 0
};

class InputScript {
public:
    // Reads a script file (a plain disk path). False when it cannot be read; bad lines are only skipped.
    bool Load(const std::string& diskPath);
    // Parses script text, adding its events after those already held.
    void Parse(std::string_view text);

    const std::vector<ScriptEvent>& Events() const { return events_; }
    // The "input script line N: reason" messages of the lines that were skipped.
    const std::vector<std::string>& Errors() const { return errors_; }

    // Moves out, in file order, the events not yet taken whose frame is <= `frame`: the screenshots
    // when `shots`, every other kind otherwise.
    std::vector<ScriptEvent> TakeDue(std::uint64_t frame, bool shots);
    // True while some event has not been taken yet.
    bool Pending() const;

private:
    void ParseLine(std::string_view line, int number);
    void Fail(int number, const std::string& reason);

    std::vector<ScriptEvent> events_;
    std::vector<bool> taken_;
    std::vector<std::string> errors_;
    std::size_t firstPending_ = 0;
    int lines_ = 0;
};

}  // namespace kit
