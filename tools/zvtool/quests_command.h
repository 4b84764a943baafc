// zvtool quests: the player's schedule, the quest file, as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "command.h"

namespace zvtool {

int RunQuests(const std::vector<std::string>& args, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zvtool
