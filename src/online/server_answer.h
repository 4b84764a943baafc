// The server's last answer ("Data\tmp.dat", UTF-8) brought into the game's text for the screens that
// show or read it.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// Converts the answer into the game's text and writes it to `to` (a game path); false when the
// answer cannot be read or the file cannot be written.
bool ConvertServerAnswer(std::string_view to);

// The answer's first line, also kept whole as "Data\tmp2.dat"; false as for ConvertServerAnswer.
bool ServerAnswerFirstLine(std::string& line);

}  // namespace zv
