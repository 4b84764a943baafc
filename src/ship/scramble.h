// The byte scrambler shared by sealed ship, sea and scene files: one routine both scrambles and
// descrambles, in place, leaving NUL and line ends untouched.
#pragma once

#include <cstddef>

namespace zv {

// Scrambles or descrambles `length` bytes of `buffer` in place. `position` is the key position
// (start at 0) and carries across calls so a file can be processed in pieces.
void Descramble(unsigned char* buffer, int& position, std::size_t length);
void Descramble(char* buffer, int& position, std::size_t length);

}  // namespace zv
