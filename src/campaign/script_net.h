// The event scripts' network commands. Without a game server in "Data\Data.txt" (or without a
// transport) each behaves as when the server cannot be reached: the transport's failure code.
#pragma once

#include <string_view>

namespace zv {

struct Game;

// What SendHttpRequest answers when none of the host's addresses accepted the connection; the
// server calls return it as their code.
constexpr int NetUnreachable = -5;
constexpr int NetFetched = 10;   // FetchNetScript: a newer version, news, or the script was fetched

// @ShowNetData: FetchNetScript with the marker. Its code.
int ScriptFetchNetData(Game& g, int mode, std::string_view path, std::string_view marker, int kind, int takeDate);
// @NetScript: FetchNetScript without marker, takeDate 0. Its code.
int ScriptFetchNetScript(Game& g, int mode, std::string_view path, int kind);
// @NetFile: FetchUrl of a UTF-8 URL into "Data\tmp.dat". The HTTP status, 0 without a response.
int ScriptFetchUrl(Game& g, std::string_view utf8Url);
// @ShowBBS and @ShowImgBBS: the bulletin boards.
void ScriptShowTextBoard(Game& g);
void ScriptShowImageBoard(Game& g);

}  // namespace zv
