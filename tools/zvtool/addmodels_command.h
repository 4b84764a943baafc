// zvtool addmodels: reads the harbor's added-model file the way the game does and prints it as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

// addmodels [FILE]: 0 with the entries, 1 when the file cannot be read, 2 for arguments.
int RunAddModels(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
