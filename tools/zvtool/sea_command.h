// zvtool sea: a sea file's summary (with its rolled drops) or its battle setup as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunSea(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
