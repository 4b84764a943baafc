// The byte scrambler of sealed ship, sea and scene files.
#include "ship/scramble.h"

#include "app/build_config.h"

namespace zv {

namespace {
bool Kept(unsigned char b) { return b == 0x00 || b == '\n' || b == '\r'; }
}  // namespace

void Descramble(unsigned char* buffer, int& position, std::size_t length) {
    if (!buffer) return;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = buffer[i];
        if (Kept(b)) continue;
        if (position >= 0 && position <= 2) {
            const unsigned char x = static_cast<unsigned char>(b ^ build::ScrambleKey[position]);
            if (!Kept(x)) buffer[i] = x;
        }
        // After the first three bytes the positions run 3, 1, 2, 3, 1, 2, ...
        if (position > 2 || position < 0) position = 0;
        ++position;
    }
}

void Descramble(char* buffer, int& position, std::size_t length) {
    Descramble(reinterpret_cast<unsigned char*>(buffer), position, length);
}

}  // namespace zv
