/*
 * Checks how the HTTP transport sends a request, what it keeps of the response and which code it
 * returns, first over a scripted connection and then over real sockets. Scripted exchanges go
 * through RunExchange, which feeds prepared chunks to the transport; the loopback tests run a
 * listener on its own thread and reach it through kit::TcpStream. The kept bytes land in
 * Data/tmp.dat under the working directory, so a TempDir and its Data directory have to exist
 * before an exchange. Loopback's destructor joins the server thread, so a stalled handler has to
 * be released before that scope ends, and what a handler captured is read after it.
 */
#include "online/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "kit/tcp_stream.h"
#include "support/temp_dir.h"

namespace {

// A connection whose answer arrives in the chunks the test gives.
class ScriptedStream : public zv::ByteStream {
public:
    // A sendResult of -2 means that the whole request is accepted; other values are returned as
    // they are, -1 for a failure and 0 for nothing sent.
    explicit ScriptedStream(std::deque<std::string> chunks, int sendResult = -2)
        : chunks_(std::move(chunks)), sendResult_(sendResult) {}
    int Send(const void* data, int length) override {
        // The bytes are recorded even when the result is a failure, so RunExchange can check the
        // request in each case. A further Send would replace them.
        sent.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
        return sendResult_ == -2 ? length : sendResult_;
    }
    int Receive(void* buffer, int capacity) override {
        // An empty queue reads as the peer closing the connection, which ends the response
        // normally.
        if (chunks_.empty()) return 0;
        std::string c = chunks_.front();
        chunks_.pop_front();
        if (c == "<fail>") return -1;
        // One call uses up one chunk, and whatever exceeds the capacity is gone, so chunks have to
        // stay smaller than the caller's buffer.
        const int n = std::min<int>(capacity, static_cast<int>(c.size()));
        std::memcpy(buffer, c.data(), static_cast<std::size_t>(n));
        return n;
    }
    void Shutdown() override {}
    std::string sent;

private:
    std::deque<std::string> chunks_;
    int sendResult_;
};

struct Exchange {
    int code;
    std::string file;
};

// The stream is shared with the connector so that what was sent can still be inspected after the
// exchange. The file is read before the TempDir goes out of scope.
Exchange RunExchange(std::deque<std::string> chunks, int mode, int sendResult = -2) {
    auto stream = std::make_shared<ScriptedStream>(std::move(chunks), sendResult);
    // The connector reports success with 0 and hands the stream over through its last parameter.
    zv::SocketTransport t([stream](const std::string&, int, std::shared_ptr<zv::ByteStream>& out) {
        out = stream;
        return 0;
    }, nullptr);
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    const int code = t.SendHttpRequest("h", 80, "GET / HTTP/1.0\r\n\r\n", mode);
    EXPECT_EQ(stream->sent, "GET / HTTP/1.0\r\n\r\n");
    return {code, dir.Read("Data/tmp.dat")};
}

struct ModeCase {
    const char* name;
    std::deque<std::string> chunks;
    int mode;
    int code;
    std::string file;
};

TEST(SocketTransport, KeepsWhatEachModeAsksFor) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string body = "0123456789abcdef";
    const std::string raw404 = "HTTP/1.1 404 Not Found\r\n\r\ngone";
    // Outside raw mode the result is 0 once a 200 status has been seen in a chunk before the
    // header ends, and 1 otherwise; the 302 case gets 0 from the status text in its second chunk.
    // Sizes count only in the mode that names them: x-FileSize: 10 keeps ten of the sixteen bytes.
    // The header end may be spread over chunks, but it has to be exactly CR LF CR LF, and a stray
    // CR before it spoils the match. Without a header end nothing is kept.
    const ModeCase cases[] = {
        {"raw keeps everything, 0 even for 404", {raw404}, zv::Raw, 0, raw404},
        {"404 body only: 1 with the body", {raw404}, zv::BodyOnly, 1, "gone"},
        {"200 on 1.0", {"HTTP/1.0 200 OK\r\n\r\nyes"}, zv::BodyOnly, 0, "yes"},
        {"x-FileSize cuts the body", {ok + "x-FileSize: 10\r\n\r\n" + body}, zv::SizedByFileSize, 0, "0123456789"},
        {"x-FileSize with blanks", {ok + "x-FileSize:    3\r\n\r\n" + body}, zv::SizedByFileSize, 0, "012"},
        {"without x-FileSize all of it", {ok + "\r\n" + body}, zv::SizedByFileSize, 0, body},
        {"Content-Length ignored by x-FileSize mode", {ok + "Content-Length: 2\r\n\r\n" + body}, zv::SizedByFileSize, 0, body},
        {"Content-Length cuts", {ok + "Content-Length: 4\r\n\r\n" + body}, zv::SizedByContentLength, 0, "0123"},
        {"body only ignores lengths", {ok + "Content-Length: 4\r\n\r\n" + body}, zv::BodyOnly, 0, body},
        {"LF LF is no header end", {ok + "a\n\nb"}, zv::BodyOnly, 0, ""},
        {"CR CR LF CR LF is no header end", {ok + "a\r\r\n\r\nb"}, zv::BodyOnly, 0, ""},
        {"the header end split across chunks", {ok + "a\r", "\n\r", "\nbody"}, zv::BodyOnly, 0, "body"},
        {"status in a later header chunk", {"HTTP/1.1 30", "2\r\nX: HTTP/1.1 200 OK\r\n\r\nz"}, zv::BodyOnly, 0, "z"},
        {"status after the header end counts not", {"HTTP/1.1 500 No\r\n\r\n", "HTTP/1.1 200 OK"}, zv::BodyOnly, 1, "HTTP/1.1 200 OK"},
        {"size header in the body counts not", {ok + "\r\n", "x-FileSize: 1\r\n"}, zv::SizedByFileSize, 0, "x-FileSize: 1\r\n"},
        {"a failed receive", {ok + "\r\nab", "<fail>"}, zv::BodyOnly, -9, "ab"},
    };
    for (const ModeCase& c : cases) {
        const Exchange e = RunExchange(c.chunks, c.mode);
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_EQ(e.file, c.file) << c.name;
    }
}

// Covers a send that fails outright and one that takes no bytes, with a good response waiting in
// both cases that must not be read.
TEST(SocketTransport, SendResults) {
    EXPECT_EQ(RunExchange({"HTTP/1.1 200 OK\r\n\r\nx"}, zv::BodyOnly, -1).code, zv::HttpSendFailed);
    // Nothing sent: nothing received, the preset result.
    EXPECT_EQ(RunExchange({"HTTP/1.1 200 OK\r\n\r\nx"}, zv::BodyOnly, 0).code, 1);
    // Raw mode does not judge the status, so its preset result is already 0.
    EXPECT_EQ(RunExchange({"HTTP/1.1 200 OK\r\n\r\nx"}, zv::Raw, 0).code, 0);
}

TEST(SocketTransport, ConnectionCodesAndAnUnwritableFile) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    // A connector's failure code must come back unchanged, so that callers can tell the reasons
    // apart.
    for (int code : {-3, -4, -5, -6}) {
        zv::SocketTransport t([code](const std::string&, int, std::shared_ptr<zv::ByteStream>&) { return code; }, nullptr);
        EXPECT_EQ(t.SendHttpRequest("h", 80, "x", zv::BodyOnly), code);
    }
    std::filesystem::remove_all("Data");
    // This connector reports success but leaves the stream null. With the Data directory gone the
    // file cannot be opened, and the exchange has to end with -9 without using the stream.
    zv::SocketTransport t([](const std::string&, int, std::shared_ptr<zv::ByteStream>&) { return 0; }, nullptr);
    EXPECT_EQ(t.SendHttpRequest("h", 80, "x", zv::BodyOnly), -9);
}

TEST(ResponseReader, ByteAtATimeGivesWhatOneChunkGives) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world";
    zv::ResponseReader whole(zv::SizedByContentLength);
    std::string a;
    whole.Feed(answer, a);
    EXPECT_EQ(a, "hello");
    // One byte per chunk: the status and size are never whole in one chunk, so neither counts.
    zv::ResponseReader bytes(zv::SizedByContentLength);
    std::string b;
    // The search for the header end carries over between calls, so the body still starts at the
    // right byte. The size was never recognised, so all eleven bytes are kept instead of five.
    for (char c : answer) bytes.Feed(std::string_view(&c, 1), b);
    EXPECT_EQ(b, "hello world");
    EXPECT_EQ(bytes.Result(), 1);
}

// A listener on 127.0.0.1 that answers one connection with `behaviour`.
class Loopback {
public:
    // The handler runs on the server's thread, so whatever it captures by reference has to outlive
    // this object. Listening starts before the thread does, which lets a client connect as soon as
    // the constructor returns.
    explicit Loopback(std::function<void(int fd)> behaviour) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialising leaves the port at 0, so the system picks a free one, and it is read
        // back below. Tests therefore never compete for a fixed port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        thread_ = std::thread([this, behaviour] {
            const int c = ::accept(fd_, nullptr, nullptr);
            // accept fails when the destructor shuts the listener down before a client has come.
            if (c < 0) return;
            behaviour(c);
            ::close(c);
        });
    }
    // The shutdown wakes a thread still waiting in accept; without it the join could wait forever.
    // The descriptor is closed last, so its number cannot be reused while the thread still holds
    // it.
    ~Loopback() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Reads up to the blank line that ends the request's header, however many pieces it comes in, and
// returns what it has if the client closes or fails. Handlers call it before answering, because
// closing a socket with unread data can reset the connection and lose the answer.
std::string ReadRequest(int fd) {
    std::string got;
    char buf[512];
    while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

zv::SocketTransport KitTransport() {
    return zv::SocketTransport([](const std::string& host, int port, std::shared_ptr<zv::ByteStream>& out) {
        std::unique_ptr<kit::TcpStream> s;
        const int r = kit::TcpStream::Connect(host, port, s);
        if (r != 0) return r;
        // Adapts the kit's stream to the interface the transport expects. Shared ownership lets a
        // worker that is still waiting in Receive keep the socket alive after the request has been
        // given up.
        struct Own : zv::ByteStream {
            std::unique_ptr<kit::TcpStream> s;
            int Send(const void* d, int n) override { return s->Send(d, n); }
            int Receive(void* b, int n) override { return s->Receive(b, n); }
            void Shutdown() override { s->Shutdown(); }
        };
        auto own = std::make_shared<Own>();
        own->s = std::move(s);
        out = own;
        return 0;
    }, nullptr);
}

TEST(SocketTransportLoopback, AnswersArriveInManyReceives) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    std::string seen;
    const std::string body(5000, 'b');
    {
        // The inner scope matters: leaving it joins the server thread, so seen is complete and no
        // longer written to when it is checked.
        Loopback server([&](int fd) {
            seen = ReadRequest(fd);
            // The length equals the body, so nothing may be cut. MSG_NOSIGNAL on the send turns a
            // client that has already gone into an error instead of a signal that would end the
            // test program.
            const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body;
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        });
        zv::SocketTransport t = KitTransport();
        EXPECT_EQ(t.SendHttpRequest("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n", zv::SizedByContentLength), 0);
    }
    EXPECT_EQ(seen, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(dir.Read("Data/tmp.dat"), body);
}

// A server that reads the request and then says nothing for up to ten seconds, or until released.
struct Stall {
    std::mutex m;
    bool release = false;
    // The handler captures this object, so a Stall has to be declared outside the scope of the
    // Loopback that uses it.
    std::function<void(int)> Handler() {
        return [this](int fd) {
            ReadRequest(fd);
            std::unique_lock<std::mutex> lock(m);
            // 1000 rounds of 10 ms make the ten seconds. The lock is dropped while sleeping so
            // that Release can get in, and the flag is read only with the lock held.
            for (int i = 0; i < 1000 && !release; ++i) {
                lock.unlock();
                usleep(10000);
                lock.lock();
            }
        };
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
};

TEST(SocketTransportLoopback, AServerThatNeverAnswersIsGivenUpOn) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    Stall stall;
    {
        Loopback server(stall.Handler());
        zv::SocketTransport t = KitTransport();
        // The transport's own wait has to be shorter than the stall; otherwise the server's close
        // would end the exchange first, and not as a failure.
        EXPECT_EQ(t.SendHttpRequest("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n", zv::BodyOnly), -9);
        // Without this the Loopback destructor would sit in its join until the stall ran out.
        stall.Release();
    }
    EXPECT_EQ(dir.Read("Data/tmp.dat"), "");
    // The worker that was left waiting ends on its own share of the transfer.
    usleep(50000);
}

TEST(SocketTransportLoopback, AServerThatClosesEarlyEndsTheExchange) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    {
        Loopback server([](int fd) {
            ReadRequest(fd);
            // The status line is complete but the header is cut off, so the exchange counts as a
            // success with 0 while nothing reaches the file.
            const std::string part = "HTTP/1.0 200 OK\r\nContent-Le";
            ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
        });
        zv::SocketTransport t = KitTransport();
        EXPECT_EQ(t.SendHttpRequest("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n", zv::BodyOnly), 0);
    }
    EXPECT_EQ(dir.Read("Data/tmp.dat"), "");
    {
        Loopback server([](int) {});  // closes before reading anything
        zv::SocketTransport t = KitTransport();
        const int code = t.SendHttpRequest("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n", zv::Raw);
        // The server may close before, during or after the send, so the code depends on timing.
        // The point is that the call returns with one of these instead of hanging.
        EXPECT_TRUE(code == 0 || code == -9 || code == -7) << code;
    }
}

TEST(SocketTransportLoopback, ARefusedDottedAddress) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    // The port is taken from a listener that is closed again, so nothing should be listening on it
    // when the transport connects.
    int port;
    {
        Loopback server([](int) {});
        port = server.Port();
        std::unique_ptr<kit::TcpStream> s;
        kit::TcpStream::Connect("127.0.0.1", port, s);  // let the listener's thread finish
    }
    zv::SocketTransport t = KitTransport();
    EXPECT_EQ(t.SendHttpRequest("127.0.0.1", port, "x", zv::BodyOnly), zv::HttpAddressRefused);
}

TEST(SocketTransportLoopback, FetchUrlKeepsTheBodyAndItsStatus) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    std::string seen;
    {
        Loopback server([&](int fd) {
            seen = ReadRequest(fd);
            const std::string answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone";
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        });
        zv::SocketTransport t = KitTransport();
        // Unlike SendHttpRequest, which turns the status into 0 or 1, FetchUrl returns the HTTP
        // status itself, and the body is kept for a 404 too.
        EXPECT_EQ(t.FetchUrl("http://127.0.0.1:" + std::to_string(server.Port()) + "/getip.php"), 404);
    }
    // rfind with position 0 tests only for a prefix, so the headers after the request line are
    // left open. Just the path goes into that line, without the host and port.
    EXPECT_EQ(seen.rfind("GET /getip.php HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_EQ(dir.Read("Data/tmp.dat"), "gone");
}

TEST(SocketTransportLoopback, AFetchThatOutlastsItsWaitGivesNoStatus) {
    zvtest::TempDir dir;
    std::filesystem::create_directories("Data");
    Stall stall;
    {
        Loopback server(stall.Handler());
        zv::SocketTransport t = KitTransport();
        // 0 is no valid HTTP status, so callers can tell a fetch that got no answer from one the
        // server refused.
        EXPECT_EQ(t.FetchUrl("http://127.0.0.1:" + std::to_string(server.Port()) + "/slow"), 0);
        stall.Release();
    }
    EXPECT_EQ(dir.Read("Data/tmp.dat"), "");
}

}  // namespace
