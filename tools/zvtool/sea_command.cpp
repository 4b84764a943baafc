// Placeholder until the command is written.
#include "sea_command.h"

namespace zvtool {

int RunSea(const std::vector<std::string>&, const Options&, std::ostream&, std::ostream& err) {
    err << "zvtool: not available yet\n";
    return kFailed;
}

}  // namespace zvtool
