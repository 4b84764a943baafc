// Text-input fields: name entry, chat lines and the like. Values are CP932; typed UTF-8 is converted,
// one field takes the keyboard at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TextInputs {
public:
    int Make(int maxBytes, bool cancelAllowed, bool halfWidthOnly);  // kInvalid when maxBytes < 0
    void Delete(int field);
    // Gives the keyboard to a field (back to typing) or, for kInvalid or an unknown handle, to none.
    // Returns the active field.
    int Activate(int field);
    int Active() const { return active_; }
    bool Valid(int field) const;

    int State(int field) const;  // -1 bad handle
    std::string Value(int field) const;
    void SetValue(int field, std::string_view cp932);

    // Typed text (UTF-8) for the active field.
    void Type(std::string_view utf8);
    // A key press for the active field: BACK, RETURN / NUMPADENTER, ESCAPE.
    void Press(int keyCode);

private:
    struct Field {
        bool used = false;
        int maxBytes = 0;
        bool cancelAllowed = false;
        bool halfWidthOnly = false;
        int state = 0;
        std::string value;
    };
    Field* Typing();

    std::vector<Field> fields_;
    int active_ = -1;
};

}  // namespace kit
