// The PostgreSQL store, shared by several server processes: one connection per process, bound parameters only.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "storage.h"

namespace zvs {

namespace {

// Keeps accounts, rooms, articles and pictures in PostgreSQL tables over a single libpq
// connection. The constructor connects and creates missing tables; after that each public method
// locks the mutex, lists its values in Params in placeholder order, passes them to Run and reads
// the Result it gets back. Results arrive in text format, so numbers are parsed and BYTEA cells
// decoded on the way out. Methods that must change several rows as one step put BEGIN and COMMIT
// around their statements, and roll back and rethrow on an exception. The row readers depend on
// the column order of the constant lists beside them.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, salt BYTEA NOT NULL, hash BYTEA NOT NULL,
  iterations INTEGER NOT NULL, login_address TEXT NOT NULL DEFAULT '', login_at BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS rooms (id BIGSERIAL PRIMARY KEY, rname TEXT NOT NULL, mname TEXT NOT NULL,
  cname TEXT NOT NULL, pnum INTEGER, plnum INTEGER, state INTEGER, cip TEXT, clip TEXT, md5_sea TEXT, md5_bl TEXT,
  md5_cl TEXT, version TEXT, file_name TEXT UNIQUE NOT NULL, sea BYTEA, updated_at BIGINT,
  UNIQUE (rname, mname, cname));
CREATE TABLE IF NOT EXISTS articles (id BIGSERIAL PRIMARY KEY, board INTEGER NOT NULL,
  posted_text TEXT, title TEXT, poster TEXT, body TEXT, image_name TEXT, poster_address TEXT);
CREATE TABLE IF NOT EXISTS images (name TEXT PRIMARY KEY, data BYTEA NOT NULL);
)";

// Collects the parameters of one statement. Entry k of both vectors describes placeholder $k+1, so
// the calls must follow the numbering in the SQL: Text("a").Int(5) fills $1 with "a" and $2 with
// "5". Values are copied in, so a temporary such as the result of JoinBody may be passed.
struct Params {
    std::vector<std::string> values;
    std::vector<int> formats;
    Params& Text(const std::string& v) { return Add(v, 0); }
    // Format 1 sends the bytes with their length, so zero bytes survive and no escaping is needed.
    // BYTEA values go this way; with format 0 libpq reads the value as zero-terminated text.
    Params& Binary(const std::string& v) { return Add(v, 1); }
    Params& Int(std::int64_t v) { return Add(std::to_string(v), 0); }
    Params& Add(const std::string& v, int format) {
        values.push_back(v);
        formats.push_back(format);
        return *this;
    }
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Results are requested as text, so a BYTEA cell arrives in its escaped form and has to be decoded
// to raw bytes. The decoded buffer belongs to libpq's allocator, hence the copy into a string
// followed by PQfreemem.
std::string Bytes(PGresult* r, int row, int col) {
    std::size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col)), &length);
    if (!raw) throw std::runtime_error("postgres: bad bytea");
    std::string out(reinterpret_cast<char*>(raw), length);
    PQfreemem(raw);
    return out;
}
std::string Str(PGresult* r, int row, int col) { return std::string(PQgetvalue(r, row, col), PQgetlength(r, row, col)); }
// PQgetvalue gives an empty string for a NULL cell, which strtoll turns into 0. The nullable
// number columns therefore need no separate test.
std::int64_t Num(PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

// ReadRoom picks cells by position, so a change here must be matched there: id is 0 and updated_at
// is 14. The sea column is left out, which keeps the large files out of look-ups and lists;
// RoomSea fetches one by file name.
const char* kRoomColumns =
    "id, rname, mname, cname, pnum, plnum, state, cip, clip, md5_sea, md5_bl, md5_cl, version, file_name, "
    "updated_at";

Room ReadRoom(PGresult* r, int i) {
    Room room;
    room.id = Num(r, i, 0);
    room.rname = Str(r, i, 1), room.mname = Str(r, i, 2), room.cname = Str(r, i, 3);
    room.pnum = static_cast<int>(Num(r, i, 4)), room.plnum = static_cast<int>(Num(r, i, 5));
    room.state = static_cast<int>(Num(r, i, 6));
    room.cip = Str(r, i, 7), room.clip = Str(r, i, 8);
    room.md5_sea = Str(r, i, 9), room.md5_bl = Str(r, i, 10), room.md5_cl = Str(r, i, 11);
    room.version = Str(r, i, 12), room.file_name = Str(r, i, 13), room.updated_at = Num(r, i, 14);
    return room;
}

// The order is fixed by the indexes in ReadArticle, from id at 0 to poster_address at 7.
const char* kArticleColumns = "id, board, posted_text, title, poster, body, image_name, poster_address";

Article ReadArticle(PGresult* r, int i) {
    Article a;
    a.id = Num(r, i, 0);
    // A stored value other than 1 reads as the text board.
    a.board = Num(r, i, 1) == 1 ? Board::Image : Board::Text;
    a.posted_text = Str(r, i, 2), a.title = Str(r, i, 3), a.poster = Str(r, i, 4);
    a.body = SplitBody(Str(r, i, 5));
    a.image_name = Str(r, i, 6), a.poster_address = Str(r, i, 7);
    return a;
}

class PostgresStorage : public Storage {
public:
    explicit PostgresStorage(const std::string& connection) : conn_(PQconnectdb(connection.c_str())) {
        // PQconnectdb returns a handle even when the connection fails, and null only when memory
        // runs out. The message lives in that handle, so it is copied before PQfinish frees it.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string error = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw std::runtime_error("postgres: " + error);
        }
        // CREATE TABLE IF NOT EXISTS raises a notice for each table already there; this level
        // silences them, so it has to be set before the schema runs.
        Run("SET client_min_messages TO WARNING", {});
        // PQexec accepts several statements in one string, while PQexecParams, used by Run,
        // accepts just one. Existing tables are left as they are, so an edited column in kSchema
        // does not reach a database created earlier.
        Result r(PQexec(conn_, kSchema), PQclear);
        Check(r.get());
    }
    ~PostgresStorage() override { PQfinish(conn_); }

    bool AddAccount(const Account& a) override {
        std::lock_guard lock(mutex_);
        Result r = Run("INSERT INTO accounts (name, salt, hash, iterations) VALUES ($1, $2, $3, $4) "
                       "ON CONFLICT (name) DO NOTHING",
                       Params().Text(a.name).Binary(a.salt).Binary(a.hash).Int(a.iterations));
        // ON CONFLICT DO NOTHING turns a taken name into zero affected rows instead of an error.
        // PQcmdTuples reports the count as text: "1" for a new account, "0" for a taken name. The
        // log-in columns are not listed and start from their defaults.
        return std::string(PQcmdTuples(r.get())) == "1";
    }

    std::optional<Account> FindAccount(const std::string& name) override {
        std::lock_guard lock(mutex_);
        Result r = Run("SELECT name, salt, hash, iterations, login_address, login_at FROM accounts WHERE name = $1",
                       Params().Text(name));
        if (PQntuples(r.get()) == 0) return std::nullopt;
        Account a;
        a.name = Str(r.get(), 0, 0), a.salt = Bytes(r.get(), 0, 1), a.hash = Bytes(r.get(), 0, 2);
        a.iterations = static_cast<int>(Num(r.get(), 0, 3));
        a.login_address = Str(r.get(), 0, 4), a.login_at = Num(r.get(), 0, 5);
        return a;
    }

    void RecordLogin(const std::string& name, const std::string& address, std::int64_t at) override {
        std::lock_guard lock(mutex_);
        // An unknown name matches no row and passes without an error.
        Run("UPDATE accounts SET login_address = $1, login_at = $2 WHERE name = $3",
            Params().Text(address).Int(at).Text(name));
    }

    std::optional<Room> FindRoom(const std::string& rname, const std::string& mname,
                                 const std::string& cname) override {
        std::lock_guard lock(mutex_);
        Result r = Run(std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE rname = $1 AND mname = $2 AND cname = $3",
                       Params().Text(rname).Text(mname).Text(cname));
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return ReadRoom(r.get(), 0);
    }

    // Replaces by deleting and inserting inside one transaction, so a failed insert, for example
    // on a file_name held by another room, leaves the old room in place. A replaced room receives
    // a new id and so moves to the end of ListRooms.
    void PutRoom(Room& room) override {
        std::lock_guard lock(mutex_);
        Run("BEGIN", {});
        try {
            // Has to precede the insert: the old row holds the unique rname, mname and cname, and
            // perhaps the same file_name.
            Run("DELETE FROM rooms WHERE rname = $1 AND mname = $2 AND cname = $3",
                Params().Text(room.rname).Text(room.mname).Text(room.cname));
            Params p;
            p.Text(room.rname).Text(room.mname).Text(room.cname).Int(room.pnum).Int(room.plnum).Int(room.state);
            p.Text(room.cip).Text(room.clip).Text(room.md5_sea).Text(room.md5_bl).Text(room.md5_cl);
            p.Text(room.version).Text(room.file_name).Binary(room.sea).Int(room.updated_at);
            Result r = Run("INSERT INTO rooms (rname, mname, cname, pnum, plnum, state, cip, clip, md5_sea, md5_bl, "
                           "md5_cl, version, file_name, sea, updated_at) VALUES "
                           "($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15) RETURNING id",
                           p);
            // RETURNING id makes the insert yield one row, so the new id needs no second query.
            room.id = Num(r.get(), 0, 0);
            Run("COMMIT", {});
        } catch (...) {
            // Goes straight to PQexec, not through Run, so a failing rollback raises no exception
            // of its own and the first error is the one rethrown.
            PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    void UpdateRoom(std::int64_t id, int pnum, int state, std::int64_t at) override {
        std::lock_guard lock(mutex_);
        Run("UPDATE rooms SET pnum = $1, state = $2, updated_at = $3 WHERE id = $4",
            Params().Int(pnum).Int(state).Int(at).Int(id));
    }

    void DeleteRoom(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Run("DELETE FROM rooms WHERE id = $1", Params().Int(id));
    }

    std::vector<Room> ListRooms() override {
        std::lock_guard lock(mutex_);
        // BIGSERIAL ids grow with each insert, so ordering by id gives the order of insertion;
        // updated_at plays no part.
        Result r = Run(std::string("SELECT ") + kRoomColumns + " FROM rooms ORDER BY id", {});
        std::vector<Room> rooms;
        for (int i = 0; i < PQntuples(r.get()); ++i) rooms.push_back(ReadRoom(r.get(), i));
        return rooms;
    }

    std::optional<std::string> RoomSea(const std::string& file_name) override {
        std::lock_guard lock(mutex_);
        Result r = Run("SELECT sea FROM rooms WHERE file_name = $1", Params().Text(file_name));
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return Bytes(r.get(), 0, 0);
    }

    int DropRoomsBefore(std::int64_t before) override {
        std::lock_guard lock(mutex_);
        // The bound itself is kept: with before = 100, a room updated at 99 goes and one updated
        // at 100 stays.
        Result r = Run("DELETE FROM rooms WHERE updated_at < $1", Params().Int(before));
        return std::atoi(PQcmdTuples(r.get()));
    }

    void AddArticle(Article& a, const std::string& image) override {
        std::lock_guard lock(mutex_);
        Run("BEGIN", {});
        try {
            // The image name decides whether a picture is stored, not the board; with an empty
            // name the image argument is ignored. The name is the primary key of images, so a
            // duplicate fails the insert and the article is not stored either.
            if (!a.image_name.empty())
                Run("INSERT INTO images (name, data) VALUES ($1, $2)", Params().Text(a.image_name).Binary(image));
            Params p;
            p.Int(static_cast<int>(a.board)).Text(a.posted_text).Text(a.title).Text(a.poster);
            p.Text(JoinBody(a.body)).Text(a.image_name).Text(a.poster_address);
            Result r = Run("INSERT INTO articles (board, posted_text, title, poster, body, image_name, poster_address) "
                           "VALUES ($1,$2,$3,$4,$5,$6,$7) RETURNING id",
                           p);
            a.id = Num(r.get(), 0, 0);
            Run("COMMIT", {});
        } catch (...) {
            PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    std::vector<Article> ListArticles(Board board, int limit) override {
        std::lock_guard lock(mutex_);
        Result r = Run(std::string("SELECT ") + kArticleColumns +
                           " FROM articles WHERE board = $1 ORDER BY id DESC LIMIT $2",
                       Params().Int(static_cast<int>(board)).Int(limit));
        std::vector<Article> list;
        for (int i = 0; i < PQntuples(r.get()); ++i) list.push_back(ReadArticle(r.get(), i));
        return list;
    }

    std::optional<Article> FindArticle(Board board, std::int64_t id) override {
        std::lock_guard lock(mutex_);
        // Both values must match, so an id that belongs to the other board finds nothing.
        Result r = Run(std::string("SELECT ") + kArticleColumns + " FROM articles WHERE board = $1 AND id = $2",
                       Params().Int(static_cast<int>(board)).Int(id));
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return ReadArticle(r.get(), 0);
    }

    void DeleteArticle(Board board, std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Run("BEGIN", {});
        try {
            // The picture's name is found through the article row, so this must run before that
            // row is deleted. An article without a picture has an empty image_name, and AddArticle
            // stores no picture under that name.
            Run("DELETE FROM images WHERE name IN (SELECT image_name FROM articles WHERE board = $1 AND id = $2)",
                Params().Int(static_cast<int>(board)).Int(id));
            Run("DELETE FROM articles WHERE board = $1 AND id = $2", Params().Int(static_cast<int>(board)).Int(id));
            Run("COMMIT", {});
        } catch (...) {
            PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    std::optional<std::string> Image(const std::string& name) override {
        std::lock_guard lock(mutex_);
        Result r = Run("SELECT data FROM images WHERE name = $1", Params().Text(name));
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return Bytes(r.get(), 0, 0);
    }

private:
    // Accepts the two success states, for commands without rows and for queries. A null result
    // counts as a fatal error in PQresultStatus, so it throws too.
    void Check(PGresult* r) {
        ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("postgres: ") + PQerrorMessage(conn_));
    }

    // Runs one statement; a dropped connection is reset once and the statement tried again.
    Result Run(const std::string& sql, const Params& p) {
        for (int attempt = 0;; ++attempt) {
            std::vector<const char*> values;
            std::vector<int> lengths;
            for (const auto& v : p.values) {
                // These pointers refer to the strings inside p, which must stay unchanged until
                // PQexecParams returns. An empty string still has a non-null pointer and is sent
                // as an empty value, not as NULL.
                values.push_back(v.data());
                lengths.push_back(static_cast<int>(v.size()));
            }
            // The null type list lets the server infer each parameter's type from its place in the
            // statement, which is why integers can travel as decimal text. The final 0 asks for
            // text results, as Num and Bytes expect.
            Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  lengths.data(), p.formats.data(), 0),
                     PQclear);
            // Only the first attempt can take this branch; if the connection is still down on the
            // second, Check throws and the loop ends.
            if (attempt == 0 && PQstatus(conn_) == CONNECTION_BAD) {
                PQreset(conn_);
                continue;
            }
            Check(r.get());
            return r;
        }
    }

    // A libpq connection serves one thread at a time. Each public method locks before its first
    // statement and holds on to the end, so another thread's statement cannot land inside an open
    // transaction. The mutex is not recursive: public methods must not call one another.
    std::mutex mutex_;
    PGconn* conn_;
};

}  // namespace

std::unique_ptr<Storage> OpenPostgresStorage(const std::string& connection) {
    return std::make_unique<PostgresStorage>(connection);
}

}  // namespace zvs
