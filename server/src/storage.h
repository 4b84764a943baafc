// What the server keeps: accounts, rooms with their sea files, board articles with their images.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zvs {

struct Account {
    std::string name;
    std::string salt;  // raw bytes
    std::string hash;  // raw bytes of PBKDF2-HMAC-SHA256 over the client's MD5 text
    int iterations = 0;
    std::string login_address;  // the address of the last successful log-in
    std::int64_t login_at = 0;  // unix seconds
};

struct Room {
    std::int64_t id = 0;
    std::string rname, mname, cname;
    int pnum = 0, plnum = 0, state = 1;
    std::string cip, clip;
    std::string md5_sea, md5_bl, md5_cl;
    std::string version;
    std::string file_name;  // chosen by the server, a plain name without ".dat"
    std::string sea;        // the sea file as received (UTF-8); left empty by ListRooms
    std::int64_t updated_at = 0;
};

enum class Board { Text = 0, Image = 1 };

struct Article {
    std::int64_t id = 0;
    Board board = Board::Text;
    std::string posted_text;  // shown posting time
    std::string title, poster;
    std::vector<std::string> body;
    std::string image_name;  // image board: the stored picture's name
    std::string poster_address;
};

class Storage {
public:
    virtual ~Storage() = default;

    // False when the name is taken.
    virtual bool AddAccount(const Account& account) = 0;
    virtual std::optional<Account> FindAccount(const std::string& name) = 0;
    virtual void RecordLogin(const std::string& name, const std::string& address, std::int64_t at) = 0;

    virtual std::optional<Room> FindRoom(const std::string& rname, const std::string& mname,
                                         const std::string& cname) = 0;
    // Inserts the room, or replaces the one with the same rname, mname and cname; sets room.id.
    virtual void PutRoom(Room& room) = 0;
    virtual void UpdateRoom(std::int64_t id, int pnum, int state, std::int64_t at) = 0;
    virtual void DeleteRoom(std::int64_t id) = 0;
    virtual std::vector<Room> ListRooms() = 0;  // oldest first, without the sea files
    virtual std::optional<std::string> RoomSea(const std::string& file_name) = 0;
    // Removes rooms last updated before `before`; returns how many went.
    virtual int DropRoomsBefore(std::int64_t before) = 0;

    // Stores the article and its picture (image board); sets article.id.
    virtual void AddArticle(Article& article, const std::string& image) = 0;
    virtual std::vector<Article> ListArticles(Board board, int limit) = 0;  // newest first
    virtual std::optional<Article> FindArticle(Board board, std::int64_t id) = 0;
    virtual void DeleteArticle(Board board, std::int64_t id) = 0;
    virtual std::optional<std::string> Image(const std::string& name) = 0;
};

// SQLite in `path` (WAL mode). Throws std::runtime_error when the file cannot be opened.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path);
// PostgreSQL through libpq. Throws std::runtime_error when the connection fails.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connection);

// Body lines travel in one column, joined with LF.
std::string JoinBody(const std::vector<std::string>& lines);
std::vector<std::string> SplitBody(const std::string& text);

}  // namespace zvs
