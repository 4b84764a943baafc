// The event scripts' network commands, through the online layer.
#include "campaign/script_net.h"

#include <string>

#include "app/game.h"
#include "online/game_calls.h"
#include "online/http.h"
#include "online/server_api.h"

namespace zv {

// Passes the scripts' network commands to the online layer: both script fetches go through
// FetchNetScript and return its code unchanged, and the boards open only once RequireServer
// agrees.
int ScriptFetchNetData(Game& g, int mode, std::string_view path, std::string_view marker, int kind, int takeDate) {
    return FetchNetScript(g, mode, path, marker, kind, takeDate);
}

int ScriptFetchNetScript(Game& g, int mode, std::string_view path, int kind) {
    return FetchNetScript(g, mode, path, "", kind, 0);
}

int ScriptFetchUrl(Game& g, std::string_view utf8Url) {
    // @NetFile takes 0 as a failure, like any status but 200, and writes no target.
    if (!g.http) return 0;
    return g.http->FetchUrl(std::string(utf8Url));
}

void ScriptShowTextBoard(Game& g) {
    if (RequireServer(g)) TextBoard(g, GameBoardCalls(g));
}

void ScriptShowImageBoard(Game& g) {
    if (RequireServer(g)) ImageBoard(g, GameBoardCalls(g));
}

}  // namespace zv
