// The test harness: raw sockets, the game's request templates, temporary folders and database clusters.
#include "harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zvs::test {

namespace {

// Builds request bytes by hand and sends them over plain sockets, so the server meets the same
// framing as from the game. The builders compute the declared length from the pieces and then join
// those pieces in the same order. An exchange ends when the server closes the connection, and its
// bytes are then split into status, head and body. The server and the database cluster are objects
// whose lifetime is that of the process or thread behind them.
const std::string kBoundary = "---------------------------Zel_boundary";
const std::string kDelimiter = "-----------------------------Zel_boundary";

std::string PartHead(const std::string& field, const std::string& file) {
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + file +
           "\"\r\nContent-Type: text/plain\r\n\r\n";
}

// The leading line end closes the content of the file part before it. In BoardUpload the closing
// delimiter brings a line end of its own, so the data content there ends with an extra CR LF; in
// ImagePost another part head follows directly and it does not.
std::string TextFields(const std::string& name, const std::string& title, const std::string& data) {
    return "\r\n" + kDelimiter + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + name + "\r\n" +
           kDelimiter + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + title + "\r\n" + kDelimiter +
           "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" + data + "\r\n";
}

const std::string kClosing = "\r\n" + kDelimiter + "--\r\n\r\n";

std::string MultipartHead(std::size_t length) {
    return "POST /zelbbs.php HTTP/1.0\r\nHost: localhost\r\nUser-Agent: Zelvane 2015041803\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           kBoundary + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Port 0 in the zeroed address lets the system choose a port, and getsockname reads it back. The
// socket is closed again so that the cluster can bind the port.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

int Run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

std::string Answer::Header(const std::string& name) const {
    // The line end in front keeps the name from matching in the middle of another header. The
    // match is case-sensitive.
    std::string key = "\r\n" + name + ": ";
    std::size_t at = head.find(key);
    if (at == std::string::npos) return "";
    std::size_t start = at + key.size();
    // The head has no line end after its last header. The search then finds nothing, and substr
    // cuts the huge length to what is left.
    return head.substr(start, head.find("\r\n", start) - start);
}

Answer ParseAnswer(const std::string& raw) {
    Answer answer;
    std::size_t end = raw.find("\r\n\r\n");
    answer.head = raw.substr(0, end);
    answer.body = end == std::string::npos ? "" : raw.substr(end + 4);
    // In "HTTP/1.1 200 OK" the code starts at offset 9. A shorter or empty answer keeps status 0,
    // which callers can tell from a real code.
    if (raw.size() > 12) answer.status = std::atoi(raw.substr(9, 3).c_str());
    return answer;
}

std::string Exchange(int port, const std::string& bytes, const std::string& source) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Binding before connecting sets the address the server sees as the client's. The port is left
    // at 0, so the system picks one.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        throw std::runtime_error("connect");
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take just part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing
        // to a closed connection would raise SIGPIPE and end the test program.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char chunk[1024];
    while (true) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // A reset or ten seconds of silence throws, and whatever had arrived by then is dropped.
        if (n < 0) {
            close(fd);
            throw std::runtime_error("recv failed: the connection was reset or timed out");
        }
        if (n == 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

std::string FormPost(const std::string& path, const std::string& body) {
    // The declared length covers the body alone; the CR LF after it is sent beyond that length.
    return "POST /" + path + " HTTP/1.0\r\nHost: localhost\r\nUser-Agent: Zelvane 2015041803\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n";
}

std::string BoardUpload(const std::string& request_file, const std::string& name, const std::string& title,
                        const std::string& data) {
    std::string head = PartHead("upfile2", "G1.png");
    std::string fields = TextFields(name, title, data);
    // The 45 bytes are the closing's line end (2), the delimiter (41) and the two final dashes
    // (2). The last CR LF CR LF is sent but not counted.
    std::size_t length = head.size() + request_file.size() + fields.size() + 45;
    return MultipartHead(length) + head + request_file + fields + kClosing;
}

std::string ImagePost(const std::string& image, const std::string& request_file) {
    std::string head1 = PartHead("upfile", "G1.png"), head2 = PartHead("upfile2", "zelbbs.dat");
    std::string fields = TextFields("Input", "2", "ImgBBS");
    std::size_t length = head1.size() + image.size() + fields.size() + head2.size() + request_file.size() + 45;
    return MultipartHead(length) + head1 + image + fields + head2 + request_file + kClosing;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, error);
}

LiveServer::LiveServer(Storage& storage, ServerOptions options) : game_(storage, std::move(options)) {
    MountRoutes(http_, game_);
    // Binding happens before the thread starts, so the port is known and a failure can throw while
    // there is no thread to join.
    port_ = BindPort(http_, "127.0.0.1", 0);
    if (port_ <= 0) throw std::runtime_error("bind");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LiveServer::~LiveServer() {
    // Stopping makes the listen call return, which lets the join finish. Destroying a thread that
    // was not joined would end the program.
    http_.stop();
    thread_.join();
}

// The connection string is set as the last step, so every early return leaves the cluster
// unavailable, with the reason in why_.
PostgresCluster::PostgresCluster() {
    const std::string bin = "/usr/lib/postgresql/15/bin";
    if (!std::filesystem::exists(bin + "/initdb") || !std::filesystem::exists(bin + "/pg_ctl")) {
        why_ = "PostgreSQL server binaries are not installed (" + bin + ")";
        return;
    }
    // Its own folder disappears when the constructor ends; the cluster uses a sibling with "-pg"
    // added, which stays until the destructor.
    TempDir holder;  // only to pick a fresh name
    dir_ = holder.path() + "-pg";
    std::filesystem::create_directories(dir_);
    // The cluster refuses to run as root: it then runs as "nobody", who owns the folder.
    run_as_ = geteuid() == 0 ? "runuser -u nobody -- " : "";
    if (geteuid() == 0 && Run("chown nobody '" + dir_ + "'") != 0) {
        why_ = "cannot hand the cluster folder to nobody";
        return;
    }
    int port = FreePort();
    std::string data = dir_ + "/data";
    if (Run(run_as_ + bin + "/initdb -A trust -U zvs -E UTF8 --locale=C -D '" + data + "' >/dev/null 2>&1") != 0) {
        why_ = "initdb failed";
        return;
    }
    std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port) + " -k '" + dir_ +
                          "' -c fsync=off";
    // The -w option waits up to 60 seconds for the start to finish, so the connection string is
    // set for a cluster that is up.
    if (Run(run_as_ + bin + "/pg_ctl -D '" + data + "' -o \"" + options + "\" -l '" + dir_ +
            "/log' -w -t 60 start >/dev/null 2>&1") != 0) {
        why_ = "pg_ctl start failed";
        return;
    }
    connection_ = "postgresql://zvs@127.0.0.1:" + std::to_string(port) + "/postgres";
}

PostgresCluster::~PostgresCluster() {
    // An empty name means that no folder was created. A folder without a connection is removed
    // without a stop command.
    if (dir_.empty()) return;
    if (!connection_.empty())
        Run(run_as_ + "/usr/lib/postgresql/15/bin/pg_ctl -D '" + dir_ + "/data' -m immediate -w stop >/dev/null 2>&1");
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
}

}  // namespace zvs::test
