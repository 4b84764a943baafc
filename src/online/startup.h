#pragma once

namespace zv {

struct Game;

// With a game server set: the global address, the update check (which may end the game for the
// updater) and the news. Without one: nothing, silently.
void RunOnlineStartup(Game& g);

}  // namespace zv
