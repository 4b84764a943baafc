// The network commands while the game has no online layer: the server is never reached.
#include "campaign/script_net.h"

namespace zv {

int ScriptFetchNetData(Game&, int, std::string_view, std::string_view, int, int) { return NetUnreachable; }
int ScriptFetchNetScript(Game&, int, std::string_view, int) { return NetUnreachable; }
int ScriptFetchUrl(Game&, std::string_view) { return 0; }
void ScriptShowTextBoard(Game&) {}
void ScriptShowImageBoard(Game&) {}

}  // namespace zv
