// zvtool ship: reads a ship file with the game's tables and prints the assembled ship, its harbor
// figures and its sortie check as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunShip(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
