// zvtool save: reads a save game the way the game does, against the game folder's tables and
// settings, and prints what it holds as JSON; nothing is moved or deleted.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunSave(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
