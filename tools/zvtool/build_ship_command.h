// zvtool build-ship: turns a text blueprint (a legend of block names and one grid per layer) into a ship file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunBuildShip(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
