// The game server's routes on cpp-httplib, with the care the game's HTTP/1.0 requests need.
#pragma once

#include <httplib.h>

#include "server.h"

namespace zvs {

// Mounts every script and file route of `game` on `http` and sets its body limit and time-outs.
void MountRoutes(httplib::Server& http, GameServer& game);

// The address part of a peer as cpp-httplib reports it ("::ffff:1.2.3.4" becomes "1.2.3.4").
std::string PeerAddress(const std::string& remote);

}  // namespace zvs
