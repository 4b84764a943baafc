/*
 * Opens IPv4 TCP connections and moves bytes over them with blocking calls. Connect tries the host
 * as a dotted address first and asks the resolver only when that fails to parse, then walks the
 * resolved addresses until one accepts. Each socket belongs to a TcpStream from the moment it is
 * created, so early returns close it. Send and Receive retry calls that a signal interrupted.
 */
#include "kit/tcp_stream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

TcpStream::~TcpStream() {
    if (fd_ >= 0) ::close(fd_);
}

int TcpStream::Connect(const std::string& host, int port, std::unique_ptr<TcpStream>& out,
                       const std::function<void()>& beforeAttempt) {
    out.reset();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -3;
    std::unique_ptr<TcpStream> stream(new TcpStream(fd));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton returns 1 only for a well-formed dotted address; here beforeAttempt is not called.
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -6;
        out = std::move(stream);
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return -4;
    // Stays -5 when every address is skipped or refuses, or when no new socket can be had.
    int result = -5;
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
        if (beforeAttempt) beforeAttempt();
        sockaddr_in target;
        std::memcpy(&target, a->ai_addr, sizeof target);
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(stream->fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
            result = 0;
            break;
        }
        // A refused attempt leaves the socket unusable: the next address gets a fresh one.
        const int again = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (again < 0) break;
        // Replacing the stream closes the refused socket through its destructor.
        stream.reset(new TcpStream(again));
    }
    ::freeaddrinfo(list);
    if (result == 0) out = std::move(stream);
    return result;
}

int TcpStream::Send(const void* data, int length) {
    if (length <= 0) return 0;
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process. The call may accept fewer than `length` bytes, so
        // the caller must check the count.
        n = ::send(fd_, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int TcpStream::Receive(void* buffer, int capacity) {
    if (capacity <= 0) return 0;
    ssize_t n;
    do {
        n = ::recv(fd_, buffer, static_cast<std::size_t>(capacity), 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

void TcpStream::Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

}  // namespace kit
