// Text-input fields: appending typed characters within the byte budget, editing keys.
#include "kit/text_input.h"

#include "kit/keys.h"
#include "kit/kit.h"
#include "util/cp932.h"

namespace kit {

// The handle is the slot's index, and the lowest free slot is taken first, so a handle must not be
// used after Delete: it may name a newer field.
int TextInputs::Make(int maxBytes, bool cancelAllowed, bool halfWidthOnly) {
    if (maxBytes < 0) return kInvalid;
    std::size_t slot = 0;
    while (slot < fields_.size() && fields_[slot].used) ++slot;
    if (slot == fields_.size()) fields_.emplace_back();
    Field& f = fields_[slot];
    f = Field{};
    f.used = true;
    f.maxBytes = maxBytes;
    f.cancelAllowed = cancelAllowed;
    f.halfWidthOnly = halfWidthOnly;
    f.state = kTextTyping;
    return static_cast<int>(slot);
}

bool TextInputs::Valid(int field) const {
    return field >= 0 && static_cast<std::size_t>(field) < fields_.size() && fields_[field].used;
}

void TextInputs::Delete(int field) {
    if (!Valid(field)) return;
    // The slot is emptied but not erased, as erasing would shift the handles of the fields after
    // it.
    fields_[field] = Field{};
    if (active_ == field) active_ = kInvalid;
}

int TextInputs::Activate(int field) {
    if (!Valid(field)) {
        active_ = kInvalid;
        return active_;
    }
    active_ = field;
    // Reopens a finished or cancelled field for typing; its text is kept.
    fields_[field].state = kTextTyping;
    return active_;
}

int TextInputs::State(int field) const { return Valid(field) ? fields_[field].state : -1; }

std::string TextInputs::Value(int field) const { return Valid(field) ? fields_[field].value : std::string(); }

void TextInputs::SetValue(int field, std::string_view cp932) {
    if (!Valid(field)) return;
    Field& f = fields_[field];
    f.value.assign(cp932.substr(0, util::FitBytes(cp932, static_cast<std::size_t>(f.maxBytes))));
}

// The gate for Type and Press: null unless a field is active and neither done nor cancelled.
TextInputs::Field* TextInputs::Typing() {
    if (!Valid(active_)) return nullptr;
    Field& f = fields_[active_];
    return f.state == kTextTyping ? &f : nullptr;
}

// Appends character by character after conversion to CP932, so a two-byte character goes in whole
// or not at all.
void TextInputs::Type(std::string_view utf8) {
    Field* f = Typing();
    if (!f || utf8.empty()) return;
    const std::string text = util::Utf8ToCp932(utf8);
    std::size_t i = 0;
    while (i < text.size()) {
        // A lead byte at the very end has no second byte and is treated as a single one.
        const bool wide = util::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        const std::size_t size = wide ? 2 : 1;
        if (wide && f->halfWidthOnly) {
            i += size;  // refused; later half-width characters may still go in
            continue;
        }
        // Stops rather than skips: with 4 of 5 bytes used, a wide character ends the input, so a
        // narrow one behind it cannot slip in.
        if (f->value.size() + size > static_cast<std::size_t>(f->maxBytes)) break;
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) {
            i += size;  // control characters never enter a field
            continue;
        }
        f->value.append(text, i, size);
        i += size;
    }
}

void TextInputs::Press(int keyCode) {
    Field* f = Typing();
    if (!f) return;
    if (keyCode == key::BACK) {
        util::PopCharacter(f->value);
    } else if (keyCode == key::RETURN || keyCode == key::NUMPADENTER) {
        // The field stays active, but Typing now returns null, so further input is ignored until
        // Activate.
        f->state = kTextDone;
    } else if (keyCode == key::ESCAPE && f->cancelAllowed) {
        f->state = kTextCancelled;
    }
}

}  // namespace kit
