// zvtool script: runs an event script headless and prints what it left as JSON, or (--lines) its
// command lines as the interpreter reads them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunScript(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
