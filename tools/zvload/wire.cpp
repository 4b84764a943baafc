// Raw sockets to a loopback server, one request per connection, as the game talks to it.
#include "wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zvload {

// Turns a loopback address into a socket target, builds the game's HTTP/1.0 request text and runs
// one timed exchange per connection. LoopbackTarget fills the address that Send connects to; Send
// writes and reads in one loop, and Finish splits what arrived into status, head and body, which
// Exchange::Header can then search. A single deadline covers connecting, sending and reading. The
// request builders join strings and escape nothing, so callers pass field text in its final form.
const char* const kPassword = "5f933566e6a228758725650790720349";
const char* const kDigest = "00112233445566778899aabbccddeeff";
const char* const kAgent = "Zelvane 2015041803";
const char* const kBoundary = "---------------------------Zel_boundary";
// A separate literal, not derived from kBoundary: change both together, or the parts stop matching
// the boundary that BoardUpload announces.
const char* const kDelimiter = "-----------------------------Zel_boundary";

std::optional<Target> LoopbackTarget(const std::string& host, int port) {
    // Checked before the casts to uint16_t below, where 65536 would wrap to port 0.
    if (port < 1 || port > 65535) return std::nullopt;
    Target t;
    t.host = host;
    t.port = port;
    // inet_pton reads numeric addresses and resolves no names, so "localhost" needs this
    // substitution; t.host keeps the spelling given.
    const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, numeric.c_str(), &v4.sin_addr) == 1) {
        if ((ntohl(v4.sin_addr.s_addr) >> 24) != 127) return std::nullopt;
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        std::memcpy(&t.address, &v4, sizeof v4);
        t.size = sizeof v4;
        return t;
    }
    if (inet_pton(AF_INET6, numeric.c_str(), &v6.sin6_addr) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr)) return std::nullopt;
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        std::memcpy(&t.address, &v6, sizeof v6);
        t.size = sizeof v6;
        return t;
    }
    return std::nullopt;
}

std::string Exchange::Header(const std::string& name) const {
    // Starting at the first line break skips the status line. Finish cuts head before the blank
    // line, so the last header has no line break after it and its end is npos, which also ends the
    // loop.
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        std::size_t start = line + 2, end = head.find("\r\n", start);
        std::string text = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::size_t colon = text.find(':');
        // Comparing the colon's position with the name's length rules out prefixes: "Content" does
        // not match "Content-Length: 5". The first match wins, and a header with an empty value
        // looks the same as an absent one.
        if (colon == name.size() && strncasecmp(text.c_str(), name.c_str(), name.size()) == 0) {
            std::size_t value = colon + 1;
            while (value < text.size() && text[value] == ' ') ++value;
            return text.substr(value);
        }
        line = end;
    }
    return "";
}

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the socket until the deadline; false when it passed.
bool Wait(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out afresh each round, so a poll interrupted by a signal does not
    // extend the deadline.
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // let the following call report the fault
    }
}

void Finish(Exchange& e, const std::string& raw) {
    // "HTTP/1.0 " is 9 characters, so the status digits start at offset 9, and 12 bytes are the
    // least that hold all three: "HTTP/1.0 200" gives 200.
    if (raw.rfind("HTTP/", 0) != 0 || raw.size() < 12) {
        e.outcome = Outcome::Closed;
        e.body = raw;  // whatever came, for the report
        return;
    }
    e.outcome = Outcome::Answered;
    e.status = std::atoi(raw.c_str() + 9);
    // Without a blank line end is npos: head takes all the bytes and body stays empty, yet the
    // outcome is still Answered.
    std::size_t end = raw.find("\r\n\r\n");
    e.head = raw.substr(0, end);
    e.body = end == std::string::npos ? "" : raw.substr(end + 4);
}

}  // namespace

Exchange Send(const Target& target, const std::string& bytes, const SendOptions& options) {
    Exchange e;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(options.timeout_seconds);
    auto done = [&](Outcome outcome) {
        e.outcome = outcome;
        e.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return e;
    };
    int fd = socket(target.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return done(Outcome::Refused);
    struct Closer {
        int fd;
        // Closes the socket on every return from here on.
        ~Closer() { close(fd); }
    } closer{fd};
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target.address), target.size) != 0) {
        // The socket is non-blocking, so a connect still under way reports EINPROGRESS.
        // Writability then means that it ended, well or badly, and SO_ERROR tells which.
        if (errno != EINPROGRESS) return done(Outcome::Refused);
        if (!Wait(fd, POLLOUT, deadline)) return done(Outcome::TimedOut);
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return done(Outcome::Refused);
    }
    std::string raw;
    char chunk[16384];
    // Sending and reading interleave: a server that answers 413 early stops reading a long body.
    std::size_t sent = 0;
    bool closed_ours = options.half_close_after_ms < 0;
    Clock::time_point half_close_at = deadline;
    while (true) {
        // Our side is shut at most once, after the whole request has gone out and while not one
        // byte of answer has come.
        const bool closing = !closed_ours && sent == bytes.size() && raw.empty();
        short events = POLLIN | (sent < bytes.size() ? POLLOUT : 0);
        // A false result has two meanings while closing: the half-close is due, or the whole
        // exchange ran out of time. The clock check below tells them apart.
        if (!Wait(fd, events, closing ? std::min(deadline, half_close_at) : deadline)) {
            if (closing && Clock::now() < deadline) {
                shutdown(fd, SHUT_WR);
                closed_ours = true;
                continue;
            }
            Finish(e, raw);
            // A server that sent its status line but never closed counts as Answered, after the
            // full wait; other partial bytes stay in body under TimedOut.
            return done(e.outcome == Outcome::Answered ? Outcome::Answered : Outcome::TimedOut);
        }
        if (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE could end the process.
            ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                if (sent == bytes.size())
                    half_close_at = Clock::now() + std::chrono::milliseconds(std::max(0, options.half_close_after_ms));
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // Marking everything as sent stops the polling for POLLOUT, so the loop goes on as
                // a pure read.
                sent = bytes.size();  // the server closed on us; read what it said before
                closed_ours = true;
            }
        }
        // Tried even when the socket was merely writable; being non-blocking, it then fails with
        // EAGAIN and the loop waits again.
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            raw.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;  // closed or reset
    }
    Finish(e, raw);
    return done(e.outcome);
}

std::string FormPost(const std::string& host, const std::string& path, const std::string& body) {
    // The path comes without its leading slash. Content-Length leaves out the final line break:
    // body "a=1" announces 3 bytes and 5 follow.
    return "POST /" + path + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + kAgent +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body + "\r\n";
}

std::string MultipartHead(const std::string& host, std::size_t length, const std::string& boundary) {
    // The length is written as given, not measured, so a caller can announce a size or boundary
    // that differs from what it sends.
    return "POST /zelbbs.php HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + kAgent +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string PartHead(const std::string& field, const std::string& file) {
    return std::string(kDelimiter) + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + file +
           "\"\r\nContent-Type: text/plain\r\n\r\n";
}

std::string TextFields(const std::string& name, const std::string& title, const std::string& data) {
    const std::string d = kDelimiter;
    // The opening line break ends the file content before it; PartHead has none because it
    // directly follows the blank line of the head.
    return "\r\n" + d + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + name + "\r\n" + d +
           "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + title + "\r\n" + d +
           "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n" + data + "\r\n";
}

// The game counts its closing line short by the four bytes it sends after it.
std::string BoardUpload(const std::string& host, const std::string& request_file, const std::string& name,
                        const std::string& title, const std::string& data) {
    const std::string head = PartHead("upfile2", "G1.png"), fields = TextFields(name, title, data);
    const std::string closing = "\r\n" + std::string(kDelimiter) + "--\r\n\r\n";
    // The length goes into the head, so the parts are built first. The final "\r\n\r\n" makes up
    // the 4 uncounted bytes.
    std::size_t length = head.size() + request_file.size() + fields.size() + closing.size() - 4;
    return MultipartHead(host, length, kBoundary) + head + request_file + fields + closing;
}

std::string Shown(const std::string& bytes, std::size_t max) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Reading bytes as unsigned keeps c >> 4 within 0 to 15 for values from 0x80 up.
    for (unsigned char c : bytes) {
        // Tested before each byte, so an escape may overrun max: at 119 of 120, a "\x00" takes the
        // text to 123 and the dots to 126.
        if (out.size() >= max) {
            out += "...";
            break;
        }
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
        else out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
    return out;
}

}  // namespace zvload
