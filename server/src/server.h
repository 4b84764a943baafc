// The game server's request handling, free of the HTTP library: a request in, an answer out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "passwords.h"
#include "storage.h"

namespace zvs {

struct ServerOptions {
    std::filesystem::path data_dir;
    int password_iterations = 200000;
    std::int64_t room_timeout_seconds = 600;   // rooms not updated for this long leave the list
    std::int64_t session_seconds = 86400;      // a log-in lets its address post and register rooms this long
    std::size_t max_body = 4 * 1024 * 1024;    // whole request body
    std::size_t max_sea = 1024 * 1024;         // a room's sea file, decoded
    std::size_t max_image = 2 * 1024 * 1024;   // a board picture
    std::size_t max_rooms = 500;
    ThrottleOptions throttle;
    std::function<std::int64_t()> clock;       // unix seconds; the system clock when empty
};

struct Request {
    std::string method;  // "GET" or "POST"
    std::string path;
    std::string peer;    // the connection's IPv4 address
    std::string user_agent;
    std::string content_type;
    std::string body;
    std::string match;   // the name a file route captured
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "text/plain; charset=UTF-8";
    bool file_size = false;  // send "x-FileSize" with the body's size
};

Reply Text(int status, std::string body);

class GameServer {
public:
    GameServer(Storage& storage, ServerOptions options);

    Reply UserAdd(const Request& r);
    Reply UserLogin(const Request& r);
    Reply RoomAdd(const Request& r);
    Reply RoomDelete(const Request& r);
    Reply RoomUpdate(const Request& r);
    Reply RoomList(const Request& r);
    Reply RoomFile(const Request& r);
    Reply NetScript(const Request& r);
    Reply GetIp(const Request& r);
    Reply Boards(const Request& r);
    Reply BoardImage(const Request& r);
    Reply PublicFile(const Request& r);

    std::int64_t Now() const;
    const ServerOptions& options() const { return options_; }

private:
    bool SignedIn(const std::string& name, const std::string& peer);
    Reply BoardList(int board_mode);
    Reply BoardUpload(const Request& r);
    Reply BoardPost(const std::vector<std::string>& lines, const std::string& image, const std::string& peer);
    Reply BoardDelete(const std::vector<std::string>& lines, const std::string& board, const std::string& peer);
    Reply BoardSearch(const std::vector<std::string>& lines, int kind);

    Storage& storage_;
    ServerOptions options_;
    Throttle throttle_;
};

// The board list text the game reads: "@Title,", "@User,", "@cnt," and the body lines of each article.
std::string FormatBoardList(const std::vector<Article>& articles);
// The room list text: one block of "Key,value," lines per room, "fName," last.
std::string FormatRoomList(const std::vector<Room>& rooms);
// A random plain name of 16 hexadecimal digits.
std::string RandomName();

}  // namespace zvs
