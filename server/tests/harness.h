// A live server on a free loopback port and the game's exact request bytes sent over a raw socket.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "http.h"
#include "server.h"
#include "storage.h"

#include "forms.h"

namespace zvs::test {

using zvs::PercentEncode;

struct Answer {
    int status = 0;
    std::string head;  // status line and headers
    std::string body;
    std::string Header(const std::string& name) const;  // value of a header, "" when absent
};

// Splits a whole response as it came off the socket.
Answer ParseAnswer(const std::string& raw);

// Sends `bytes` to 127.0.0.1:`port` from `source` (any 127.x.y.z address) and reads until the server closes.
std::string Exchange(int port, const std::string& bytes, const std::string& source = "127.0.0.1");

// The game's form post: head, body, and the CR LF the game adds after it.
std::string FormPost(const std::string& path, const std::string& body);
// The game's one-file board upload ("upfile2" carrying the request file) with its three text fields.
std::string BoardUpload(const std::string& request_file, const std::string& name, const std::string& title,
                        const std::string& data);
// The game's picture post: the picture as "upfile", then the request file as "upfile2".
std::string ImagePost(const std::string& image, const std::string& request_file);

// A temporary folder removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A server on its own thread over the given storage, listening on 127.0.0.1 at a free port.
class LiveServer {
public:
    LiveServer(Storage& storage, ServerOptions options);
    ~LiveServer();
    int port() const { return port_; }
    Answer Send(const std::string& bytes, const std::string& source = "127.0.0.1") const {
        return ParseAnswer(Exchange(port_, bytes, source));
    }
    GameServer& game() { return game_; }

private:
    GameServer game_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

// A PostgreSQL cluster in a temporary folder on a free loopback port, started by the test itself;
// `available()` is false when the server binaries are missing or the cluster does not come up.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    bool available() const { return !connection_.empty(); }
    const std::string& connection() const { return connection_; }
    const std::string& why() const { return why_; }

private:
    std::string dir_, connection_, why_, run_as_;
};

}  // namespace zvs::test
