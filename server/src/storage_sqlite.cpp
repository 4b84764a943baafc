// The SQLite store: one file in the data folder, WAL mode, every statement with bound parameters.
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "storage.h"

namespace zvs {

namespace {

// Stores accounts, rooms, articles and pictures in one SQLite database file. The constructor opens
// it, sets its modes and creates missing tables; each public method then locks the mutex, prepares
// a Statement, binds by position and steps it. Exec serves the fixed SQL that takes no values,
// including the transaction commands around multi-statement changes. Row readers take the row a
// Statement currently stands on, so Step must have returned true first. JoinBody and SplitBody at
// the end convert article bodies for storage and are declared in the shared header.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL,
  iterations INTEGER NOT NULL, login_address TEXT NOT NULL DEFAULT '', login_at INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS rooms (id INTEGER PRIMARY KEY AUTOINCREMENT, rname TEXT NOT NULL, mname TEXT NOT NULL,
  cname TEXT NOT NULL, pnum INTEGER, plnum INTEGER, state INTEGER, cip TEXT, clip TEXT, md5_sea TEXT, md5_bl TEXT,
  md5_cl TEXT, version TEXT, file_name TEXT UNIQUE NOT NULL, sea BLOB, updated_at INTEGER,
  UNIQUE (rname, mname, cname));
CREATE TABLE IF NOT EXISTS articles (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL,
  posted_text TEXT, title TEXT, poster TEXT, body TEXT, image_name TEXT, poster_address TEXT);
CREATE TABLE IF NOT EXISTS images (name TEXT PRIMARY KEY, data BLOB NOT NULL);
)";

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // The text is compiled here and not needed afterwards, so callers may pass the c_str() of a
    // temporary string.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // Binding positions start at 1, while the column getters below count from 0. Returning the
    // statement lets binds and the final Step be chained.
    Statement& Text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the value during the call, so the string may go away
        // before Step. The explicit length keeps zero bytes in the value.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Blob(int i, const std::string& v) {
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished; everything else
    // throws. A write takes effect only when stepped, so binding alone changes nothing.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    std::string ColText(int i) {
        // Read as a blob with its byte count, so the same getter serves text and raw bytes such as
        // salts, hashes and pictures. SQLite gives a null pointer for NULL and for a zero-length
        // blob; both become an empty string.
        const void* p = sqlite3_column_blob(stmt_, i);
        int n = sqlite3_column_bytes(stmt_, i);
        return p ? std::string(static_cast<const char*>(p), n) : std::string();
    }
    std::int64_t ColInt(int i) { return sqlite3_column_int64(stmt_, i); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The positions are used as numbers in ReadRoom, from id at 0 to updated_at at 14, so both must
// change together. Without the sea column a Room read this way has an empty sea.
const char* kRoomColumns =
    "id, rname, mname, cname, pnum, plnum, state, cip, clip, md5_sea, md5_bl, md5_cl, version, file_name, "
    "updated_at";

Room ReadRoom(Statement& s) {
    Room r;
    r.id = s.ColInt(0);
    r.rname = s.ColText(1), r.mname = s.ColText(2), r.cname = s.ColText(3);
    r.pnum = static_cast<int>(s.ColInt(4)), r.plnum = static_cast<int>(s.ColInt(5));
    r.state = static_cast<int>(s.ColInt(6));
    r.cip = s.ColText(7), r.clip = s.ColText(8);
    r.md5_sea = s.ColText(9), r.md5_bl = s.ColText(10), r.md5_cl = s.ColText(11);
    r.version = s.ColText(12), r.file_name = s.ColText(13);
    r.updated_at = s.ColInt(14);
    return r;
}

// Matched by index in ReadArticle; a column added in the middle would shift the ones after it.
const char* kArticleColumns = "id, board, posted_text, title, poster, body, image_name, poster_address";

Article ReadArticle(Statement& s) {
    Article a;
    a.id = s.ColInt(0);
    a.board = s.ColInt(1) == 1 ? Board::Image : Board::Text;
    a.posted_text = s.ColText(2), a.title = s.ColText(3), a.poster = s.ColText(4);
    a.body = SplitBody(s.ColText(5));
    a.image_name = s.ColText(6), a.poster_address = s.ColText(7);
    return a;
}

class SqliteStorage : public Storage {
public:
    explicit SqliteStorage(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and the message belongs
            // to it, so it is copied before the close. Closing a null handle does nothing.
            std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + error);
        }
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL;");
        Exec("PRAGMA synchronous=NORMAL;");
        // Safe to repeat on each start because of IF NOT EXISTS, but an existing table keeps its
        // old columns when the definition changes.
        Exec(kSchema);
    }
    // sqlite3_close refuses while statements are still open. Each Statement is a local of one
    // method, so none is left by now.
    ~SqliteStorage() override { sqlite3_close(db_); }

    bool AddAccount(const Account& a) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "INSERT OR IGNORE INTO accounts (name, salt, hash, iterations) VALUES (?, ?, ?, ?)");
        s.Text(1, a.name).Blob(2, a.salt).Blob(3, a.hash).Int(4, a.iterations).Step();
        // OR IGNORE skips a taken name without an error, and the change count is then 0. The count
        // belongs to the connection, so it must be read under the same lock as the insert.
        return sqlite3_changes(db_) == 1;
    }

    std::optional<Account> FindAccount(const std::string& name) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT name, salt, hash, iterations, login_address, login_at FROM accounts WHERE name = ?");
        s.Text(1, name);
        if (!s.Step()) return std::nullopt;
        Account a;
        a.name = s.ColText(0), a.salt = s.ColText(1), a.hash = s.ColText(2);
        a.iterations = static_cast<int>(s.ColInt(3));
        a.login_address = s.ColText(4), a.login_at = s.ColInt(5);
        return a;
    }

    void RecordLogin(const std::string& name, const std::string& address, std::int64_t at) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "UPDATE accounts SET login_address = ?, login_at = ? WHERE name = ?");
        s.Text(1, address).Int(2, at).Text(3, name).Step();
    }

    std::optional<Room> FindRoom(const std::string& rname, const std::string& mname,
                                 const std::string& cname) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, (std::string("SELECT ") + kRoomColumns +
                          " FROM rooms WHERE rname = ? AND mname = ? AND cname = ?").c_str());
        s.Text(1, rname).Text(2, mname).Text(3, cname);
        if (!s.Step()) return std::nullopt;
        return ReadRoom(s);
    }

    // Deletes the room with the same three names and inserts the new one in a single transaction.
    // AUTOINCREMENT never reuses ids, so a replaced room gets a higher id and is listed last.
    void PutRoom(Room& r) override {
        std::lock_guard lock(mutex_);
        // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and
        // not halfway through. It stands outside the try because a failed BEGIN leaves nothing to
        // roll back.
        Exec("BEGIN IMMEDIATE;");
        try {
            Statement del(db_, "DELETE FROM rooms WHERE rname = ? AND mname = ? AND cname = ?");
            del.Text(1, r.rname).Text(2, r.mname).Text(3, r.cname).Step();
            Statement s(db_,
                        "INSERT INTO rooms (rname, mname, cname, pnum, plnum, state, cip, clip, md5_sea, md5_bl, "
                        "md5_cl, version, file_name, sea, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            s.Text(1, r.rname).Text(2, r.mname).Text(3, r.cname).Int(4, r.pnum).Int(5, r.plnum).Int(6, r.state);
            s.Text(7, r.cip).Text(8, r.clip).Text(9, r.md5_sea).Text(10, r.md5_bl).Text(11, r.md5_cl);
            s.Text(12, r.version).Text(13, r.file_name).Blob(14, r.sea).Int(15, r.updated_at).Step();
            // Returns the row id of the latest insert on this connection, so no other insert may
            // come between.
            r.id = sqlite3_last_insert_rowid(db_);
            Exec("COMMIT;");
        } catch (...) {
            // Leaving the try block has already finalized its statements, so none is still open
            // when the transaction is undone.
            Exec("ROLLBACK;");
            throw;
        }
    }

    void UpdateRoom(std::int64_t id, int pnum, int state, std::int64_t at) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "UPDATE rooms SET pnum = ?, state = ?, updated_at = ? WHERE id = ?");
        // Binds follow the order of the question marks, so id comes last. An id that is gone
        // changes no row and raises no error.
        s.Int(1, pnum).Int(2, state).Int(3, at).Int(4, id).Step();
    }

    void DeleteRoom(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "DELETE FROM rooms WHERE id = ?");
        s.Int(1, id).Step();
    }

    std::vector<Room> ListRooms() override {
        std::lock_guard lock(mutex_);
        // Ids rise with each insert, so this order runs from the oldest insert to the newest.
        Statement s(db_, (std::string("SELECT ") + kRoomColumns + " FROM rooms ORDER BY id").c_str());
        std::vector<Room> rooms;
        while (s.Step()) rooms.push_back(ReadRoom(s));
        return rooms;
    }

    std::optional<std::string> RoomSea(const std::string& file_name) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT sea FROM rooms WHERE file_name = ?");
        s.Text(1, file_name);
        if (!s.Step()) return std::nullopt;
        return s.ColText(0);
    }

    int DropRoomsBefore(std::int64_t before) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "DELETE FROM rooms WHERE updated_at < ?");
        s.Int(1, before).Step();
        // The number of rows removed by the DELETE just stepped; 0 when no room is older than the
        // bound.
        return sqlite3_changes(db_);
    }

    void AddArticle(Article& a, const std::string& image) override {
        std::lock_guard lock(mutex_);
        Exec("BEGIN IMMEDIATE;");
        try {
            // An article without an image name stores no picture, whatever image holds. A name
            // already in use breaks the primary key, and the whole article is rolled back.
            if (!a.image_name.empty()) {
                Statement img(db_, "INSERT INTO images (name, data) VALUES (?, ?)");
                img.Text(1, a.image_name).Blob(2, image).Step();
            }
            Statement s(db_, "INSERT INTO articles (board, posted_text, title, poster, body, image_name, "
                             "poster_address) VALUES (?,?,?,?,?,?,?)");
            s.Int(1, static_cast<int>(a.board)).Text(2, a.posted_text).Text(3, a.title).Text(4, a.poster);
            s.Text(5, JoinBody(a.body)).Text(6, a.image_name).Text(7, a.poster_address).Step();
            // The picture's insert sets this value too, so the article has to be inserted after it
            // for the id to be the article's.
            a.id = sqlite3_last_insert_rowid(db_);
            Exec("COMMIT;");
        } catch (...) {
            Exec("ROLLBACK;");
            throw;
        }
    }

    std::vector<Article> ListArticles(Board board, int limit) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, (std::string("SELECT ") + kArticleColumns +
                          " FROM articles WHERE board = ? ORDER BY id DESC LIMIT ?").c_str());
        // SQLite treats a negative LIMIT as no limit; 0 gives an empty list.
        s.Int(1, static_cast<int>(board)).Int(2, limit);
        std::vector<Article> list;
        while (s.Step()) list.push_back(ReadArticle(s));
        return list;
    }

    std::optional<Article> FindArticle(Board board, std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, (std::string("SELECT ") + kArticleColumns + " FROM articles WHERE board = ? AND id = ?").c_str());
        s.Int(1, static_cast<int>(board)).Int(2, id);
        if (!s.Step()) return std::nullopt;
        return ReadArticle(s);
    }

    void DeleteArticle(Board board, std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Exec("BEGIN IMMEDIATE;");
        try {
            // Runs before the article is deleted, since the subquery needs that row to learn the
            // picture's name.
            Statement img(db_, "DELETE FROM images WHERE name IN "
                               "(SELECT image_name FROM articles WHERE board = ? AND id = ?)");
            img.Int(1, static_cast<int>(board)).Int(2, id).Step();
            Statement s(db_, "DELETE FROM articles WHERE board = ? AND id = ?");
            s.Int(1, static_cast<int>(board)).Int(2, id).Step();
            Exec("COMMIT;");
        } catch (...) {
            Exec("ROLLBACK;");
            throw;
        }
    }

    std::optional<std::string> Image(const std::string& name) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT data FROM images WHERE name = ?");
        s.Text(1, name);
        if (!s.Step()) return std::nullopt;
        return s.ColText(0);
    }

private:
    // Runs SQL that returns no needed rows and may hold several statements, as kSchema does. On
    // failure the message is allocated by SQLite, so it is copied and then freed before the throw.
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown";
            sqlite3_free(error);
            throw std::runtime_error("sqlite: " + message);
        }
    }

    // Keeps a whole method together on the shared connection. SQLite's own locking covers single
    // calls, not the pair of a Step and the sqlite3_changes after it, nor a transaction.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace

// Puts LF between lines, not after the last: {"a", "b"} becomes "a\nb". A line that itself
// contains LF comes back from SplitBody as two.
std::string JoinBody(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

// Cuts at each LF and keeps empty pieces. For "a\nb" the first LF is at 1, giving "a"; the search
// resumes at 2, finds none and gives "b". Empty text yields one empty line, so an empty body
// returns as {""}, and "a\n" yields "a" and "".
std::vector<std::string> SplitBody(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        std::size_t eol = text.find('\n', pos);
        lines.push_back(text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos));
        if (eol == std::string::npos) break;
        pos = eol + 1;
    }
    return lines;
}

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path) { return std::make_unique<SqliteStorage>(path); }

}  // namespace zvs
