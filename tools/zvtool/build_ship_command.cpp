// Placeholder until the command is written.
#include "build_ship_command.h"

namespace zvtool {

int RunBuildShip(const std::vector<std::string>&, const Options&, std::ostream&, std::ostream& err) {
    err << "zvtool: not available yet\n";
    return kFailed;
}

}  // namespace zvtool
