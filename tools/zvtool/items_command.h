// zvtool items: reads the item table the way the game does and prints it as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

// items [FILE]: 0 with the table, 1 when it cannot be read, 2 for arguments.
int RunItems(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
