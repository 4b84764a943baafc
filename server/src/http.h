// The game server's routes on cpp-httplib, with the care the game's HTTP/1.0 requests need.
#pragma once

#include <httplib.h>

#include "server.h"

namespace zvs {

// Mounts every script and file route of `game` on `http` and sets its body limit and time-outs.
void MountRoutes(httplib::Server& http, GameServer& game);

// Binds `http` to address:port (port 0: any free port) with a listen queue long enough for a crowd
// connecting at once; the port, or -1. Then `http.listen_after_bind()` serves.
int BindPort(httplib::Server& http, const std::string& address, int port);
constexpr int kListenQueue = 1024;

// The address part of a peer as cpp-httplib reports it ("::ffff:1.2.3.4" becomes "1.2.3.4").
std::string PeerAddress(const std::string& remote);

}  // namespace zvs
