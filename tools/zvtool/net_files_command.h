// zvtool boards and rooms: the lists the game server sends (a board's articles, the room list), as
// the game reads them, in JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunBoards(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);
int RunRooms(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
