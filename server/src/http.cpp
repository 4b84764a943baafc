// Routes and the request fix-ups: the game's trailing line ends are read, multipart bodies reach our own parser.
#include "http.h"

#include <sys/socket.h>

#include <cstdio>
#include <memory>

namespace zvs {

namespace {

const char* kExtraHeader = "X-Zel-Extra";
const char* kTypeHeader = "X-Zel-Content-Type";

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The game writes CR LF after a form body and four more bytes after a multipart closing, none of
// them counted in Content-Length. Closing the socket with them unread would reset the connection
// under the answer, so they are read as part of the body and cut off again before handling.
httplib::Server::HandlerResponse FixUp(const httplib::Request& const_req, httplib::Response& res) {
    auto& req = const_cast<httplib::Request&>(const_req);
    // One Content-Length of plain digits or none: with two, or one that is no number, the library and
    // the fix-up below would each read a different body (the library takes the first of two, and
    // reads "+7" and "12abc" as numbers).
    if (req.get_header_value_count("Content-Length") > 1 ||
        (req.has_header("Content-Length") && !IsDigits(req.get_header_value("Content-Length")))) {
        res.status = 400;
        res.set_content("リクエストが正しくありません。\r\n", "text/plain; charset=UTF-8");
        return httplib::Server::HandlerResponse::Handled;
    }
    req.headers.erase(kExtraHeader);  // these two are ours alone, never the caller's
    req.headers.erase(kTypeHeader);
    std::string agent = req.get_header_value("User-Agent");
    std::string type = req.get_header_value("Content-Type");
    bool multipart = type.rfind("multipart/form-data", 0) == 0;
    if (req.has_header("Content-Type")) {
        // Our own parsers read form and multipart bodies: the library gets to see plain bytes, so it
        // neither parses them itself nor holds url-encoded forms (sea files) to its own small limit.
        req.headers.erase("Content-Type");
        req.headers.emplace("Content-Type", "application/octet-stream");
        req.headers.emplace(kTypeHeader, type);
    }
    if (req.method == "POST" && agent.rfind("Zelvane ", 0) == 0 && req.has_header("Content-Length")) {
        std::string text = req.get_header_value("Content-Length");
        char* end = nullptr;
        unsigned long long length = std::strtoull(text.c_str(), &end, 10);
        if (!text.empty() && *end == '\0' && length < (1ull << 40)) {
            int extra = multipart ? 4 : 2;
            req.headers.erase("Content-Length");
            req.headers.emplace("Content-Length", std::to_string(length + extra));
            req.headers.emplace(kExtraHeader, std::to_string(extra));
        }
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

Request Convert(const httplib::Request& req) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.peer = PeerAddress(req.remote_addr);
    r.user_agent = req.get_header_value("User-Agent");
    r.content_type = req.has_header(kTypeHeader) ? req.get_header_value(kTypeHeader)
                                                 : req.get_header_value("Content-Type");
    r.body = req.body;
    std::size_t extra = req.has_header(kExtraHeader) ? std::stoul(req.get_header_value(kExtraHeader)) : 0;
    std::size_t cut = 0;
    while (cut < extra && cut < r.body.size() &&
           (r.body[r.body.size() - 1 - cut] == '\r' || r.body[r.body.size() - 1 - cut] == '\n'))
        ++cut;
    r.body.resize(r.body.size() - cut);
    if (req.matches.size() > 1) r.match = req.matches[1];
    return r;
}

void Send(const Reply& reply, httplib::Response& res) {
    res.status = reply.status;
    if (reply.file_size) res.set_header("x-FileSize", std::to_string(reply.body.size()));
    res.set_content(reply.body, reply.content_type.c_str());
}

using Method = Reply (GameServer::*)(const Request&);

httplib::Server::Handler Bind(GameServer& game, Method method) {
    return [&game, method](const httplib::Request& req, httplib::Response& res) {
        try {
            Send((game.*method)(Convert(req)), res);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "zelvane-server: %s %s: %s\n", req.method.c_str(), req.path.c_str(), error.what());
            Send(Text(500, "サーバーでエラーが発生しました。\r\n"), res);
        }
    };
}

}  // namespace

std::string PeerAddress(const std::string& remote) {
    const std::string mapped = "::ffff:";
    if (remote.rfind(mapped, 0) == 0) return remote.substr(mapped.size());
    return remote;
}

// The library listens with a queue of 5, fixed in its build: two hundred players connecting at once
// (every log-in holds a worker for its password check) overflowed it, and the dropped connections
// waited out TCP's retries for seconds. Listening again on the bound socket lengthens the queue.
int BindPort(httplib::Server& http, const std::string& address, int port) {
    auto socket = std::make_shared<int>(-1);
    http.set_socket_options([socket](socket_t fd) {
        httplib::default_socket_options(fd);
        *socket = fd;
    });
    int bound = port == 0 ? http.bind_to_any_port(address) : (http.bind_to_port(address, port) ? port : -1);
    if (bound <= 0) return -1;
    if (*socket < 0 || listen(*socket, kListenQueue) != 0) return -1;
    return bound;
}

void MountRoutes(httplib::Server& http, GameServer& game) {
    http.set_payload_max_length(game.options().max_body);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_max_count(1);
    http.set_pre_routing_handler(FixUp);
    http.Post("/useradd.php", Bind(game, &GameServer::UserAdd));
    http.Post("/userupdeat1.php", Bind(game, &GameServer::UserLogin));
    http.Post("/zelroomadd.php", Bind(game, &GameServer::RoomAdd));
    http.Post("/zelroomdel.php", Bind(game, &GameServer::RoomDelete));
    http.Post("/zelroomup1.php", Bind(game, &GameServer::RoomUpdate));
    http.Post("/zelroomget.php", Bind(game, &GameServer::RoomList));
    // The game asks for "//zelRoom/NAME.dat": its template puts the file path behind "POST /".
    const char* room_file = R"(/+zelRoom/([0-9a-f]{16})\.dat)";
    http.Post(room_file, Bind(game, &GameServer::RoomFile));
    http.Get(room_file, Bind(game, &GameServer::RoomFile));
    http.Post("/zel_k.php", Bind(game, &GameServer::NetScript));
    http.Get("/getip.php", Bind(game, &GameServer::GetIp));
    http.Post("/getip.php", Bind(game, &GameServer::GetIp));
    http.Post("/zelbbs.php", Bind(game, &GameServer::Boards));
    http.Get(R"(/+zelBBS/img/([0-9a-f]{16}\.(?:png|jpg|bmp|gif)))", Bind(game, &GameServer::BoardImage));
    http.Get(R"(/+([A-Za-z0-9_][A-Za-z0-9_.-]{0,63}))", Bind(game, &GameServer::PublicFile));
}

}  // namespace zvs
