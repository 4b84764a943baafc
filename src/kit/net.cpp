// The kit's sockets on POSIX: non-blocking TCP with send queues and optional message framing, and UDP.
#include "kit/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <climits>
#include <cstring>

namespace kit {
namespace {

constexpr std::size_t kMaxBuffered = 64u << 20;  // received and not yet taken, per connection
constexpr std::size_t kMaxQueued = 64u << 20;    // sends the socket has not taken, per connection
constexpr int kMaxDatagram = 65507;
constexpr int kConnectWaitMs = 3000;

sockaddr_in MakeAddress(const std::uint8_t ip[4], int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    std::memcpy(&a.sin_addr.s_addr, ip, 4);  // already in network order
    return a;
}

void AddressBytes(const sockaddr_in& a, std::uint8_t out[4]) { std::memcpy(out, &a.sin_addr.s_addr, 4); }

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A non-blocking socket of the type with one option switched on, bound to the port on every interface.
int BoundSocket(int type, int option, int port) {
    int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, option, &one, sizeof one);
    const std::uint8_t any[4] = {0, 0, 0, 0};
    sockaddr_in a = MakeAddress(any, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        CloseFd(fd);
        return -1;
    }
    return fd;
}

void NoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

int BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return -1;
    return ntohs(a.sin_port);
}

long long MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Waits for a non-blocking connect to finish. True when it succeeded.
bool FinishConnect(int fd) {
    const long long deadline = MonotonicMs() + kConnectWaitMs;
    for (;;) {
        const long long left = deadline - MonotonicMs();
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        int err = 0;
        socklen_t size = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) return false;
        return err == 0;
    }
}

}  // namespace

Net::~Net() { CloseAll(); }

bool Net::OwnAddress(std::uint8_t out[4]) const {
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    std::memcpy(out, loopback, 4);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        std::uint8_t bytes[4];
        AddressBytes(*reinterpret_cast<const sockaddr_in*>(i->ifa_addr), bytes);
        if (bytes[0] == 127) continue;
        std::memcpy(out, bytes, 4);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

// ---- TCP ----

int Net::Listen(int port) {
    StopListening();
    if (port < 0 || port > 65535) return -1;
    int fd = BoundSocket(SOCK_STREAM, SO_REUSEADDR, port);
    if (fd < 0) return -1;
    if (::listen(fd, 16) != 0) {
        CloseFd(fd);
        return -1;
    }
    listenFd_ = fd;
    return 0;
}

void Net::StopListening() { CloseFd(listenFd_); }

int Net::ListenPort() const { return BoundPort(listenFd_); }

int Net::Connect(const std::uint8_t ip[4], int port) {
    if (!ip || port <= 0 || port > 65535) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = MakeAddress(ip, port);
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } while (r != 0 && errno == EINTR);
    if (r != 0 && !(errno == EINPROGRESS && FinishConnect(fd))) {
        CloseFd(fd);
        return -1;
    }
    NoDelay(fd);
    return AddConnection(fd, ip);
}

int Net::Accept() {
    if (listenFd_ < 0) return -1;
    for (;;) {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&a), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return -1;  // nobody waiting (or out of descriptors: try again next frame)
        }
        NoDelay(fd);
        std::uint8_t remote[4];
        AddressBytes(a, remote);
        return AddConnection(fd, remote);
    }
}

int Net::AddConnection(int fd, const std::uint8_t remote[4]) {
    std::size_t slot = 0;
    while (slot < connections_.size() && connections_[slot].used) ++slot;
    if (slot == connections_.size()) connections_.emplace_back();
    Connection& c = connections_[slot];
    c = Connection{};
    c.fd = fd;
    c.used = true;
    c.connected = true;
    std::memcpy(c.remote, remote, 4);
    return static_cast<int>(slot);
}

Net::Connection* Net::Find(int h) {
    if (h < 0 || static_cast<std::size_t>(h) >= connections_.size() || !connections_[h].used) return nullptr;
    return &connections_[h];
}

const Net::Connection* Net::Find(int h) const { return const_cast<Net*>(this)->Find(h); }

int Net::State(int h) {
    Connection* c = Find(h);
    if (!c) return -1;
    PollConnection(*c);
    return c->connected ? 1 : 0;
}

bool Net::RemoteAddress(int h, std::uint8_t out[4]) const {
    const Connection* c = Find(h);
    if (!c) return false;
    std::memcpy(out, c->remote, 4);
    return true;
}

int Net::BytesWaiting(int h) {
    Connection* c = Find(h);
    if (!c) return -1;
    PollConnection(*c);
    const std::size_t n = c->ready.size() - c->readyPos;
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

int Net::Receive(int h, void* buffer, int length) {
    Connection* c = Find(h);
    if (!c || length < 0 || (!buffer && length > 0)) return -1;
    PollConnection(*c);
    std::size_t n = c->ready.size() - c->readyPos;
    if (n > static_cast<std::size_t>(length)) n = static_cast<std::size_t>(length);
    if (n > 0) std::memcpy(buffer, c->ready.data() + c->readyPos, n);
    c->readyPos += n;
    if (c->readyPos == c->ready.size()) {
        c->ready.clear();
        c->readyPos = 0;
    } else if (c->readyPos > (1u << 20) && c->readyPos * 2 > c->ready.size()) {
        c->ready.erase(0, c->readyPos);
        c->readyPos = 0;
    }
    return static_cast<int>(n);
}

int Net::Send(int h, const void* data, int length) {
    Connection* c = Find(h);
    if (!c || length < 0 || (!data && length > 0)) return -1;
    PollConnection(*c);
    if (!c->connected) return -1;
    if (framing_ && length > kMaxFrame) return -1;
    const std::size_t add = static_cast<std::size_t>(length) + (framing_ ? 4 : 0);
    if (c->out.size() - c->outPos + add > kMaxQueued) return -1;
    if (framing_) {
        const std::uint32_t n = static_cast<std::uint32_t>(length);
        const char header[4] = {char(n & 255), char((n >> 8) & 255), char((n >> 16) & 255), char(n >> 24)};
        c->out.append(header, 4);
    }
    c->out.append(static_cast<const char*>(data), static_cast<std::size_t>(length));
    if (!Flush(*c)) {
        ReadAll(*c);
        Lose(*c);
        return -1;
    }
    return 0;
}

void Net::Close(int h) {
    Connection* c = Find(h);
    if (!c) return;
    CloseFd(c->fd);
    *c = Connection{};
}

void Net::Poll() {
    for (Connection& c : connections_) {
        if (c.used) PollConnection(c);
    }
}

void Net::PollConnection(Connection& c) {
    if (c.fd < 0) return;
    const bool sent = Flush(c);
    const bool open = ReadAll(c);
    if (!sent || !open) Lose(c);
}

bool Net::Flush(Connection& c) {
    while (c.fd >= 0 && c.outPos < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && WouldBlock(errno)) {
            break;
        } else {
            return false;
        }
    }
    if (c.outPos == c.out.size()) {
        c.out.clear();
        c.outPos = 0;
    } else if (c.outPos > (1u << 20)) {
        c.out.erase(0, c.outPos);
        c.outPos = 0;
    }
    return true;
}

// Reads whatever the socket holds (up to the buffer limit). False when the peer closed or the
// connection failed or turned hostile.
bool Net::ReadAll(Connection& c) {
    char chunk[65536];
    while (c.fd >= 0) {
        if (c.raw.size() + c.ready.size() - c.readyPos >= kMaxBuffered) return true;  // the rest waits
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            if (!framing_ && c.raw.empty()) {
                c.ready.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            c.raw.append(chunk, static_cast<std::size_t>(n));
            if (!Unframe(c)) return false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && WouldBlock(errno)) {
            return true;
        } else {
            return false;
        }
    }
    return false;
}

// Moves whole frames from raw to ready. False on a hostile length.
bool Net::Unframe(Connection& c) {
    if (!framing_) {
        c.ready.append(c.raw);
        c.raw.clear();
        return true;
    }
    std::size_t pos = 0;
    bool ok = true;
    while (c.raw.size() - pos >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(c.raw.data() + pos);
        const std::int32_t length =
            static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        if (length < 0 || length > kMaxFrame) {
            ok = false;
            break;
        }
        if (c.raw.size() - pos - 4 < static_cast<std::size_t>(length)) break;
        c.ready.append(c.raw, pos + 4, static_cast<std::size_t>(length));
        pos += 4 + static_cast<std::size_t>(length);
    }
    c.raw.erase(0, pos);
    return ok;
}

void Net::Lose(Connection& c) {
    CloseFd(c.fd);
    c.connected = false;
    c.raw.clear();  // an unfinished frame never becomes readable
    c.out.clear();
    c.outPos = 0;
}

// ---- UDP ----

int Net::MakeUdp(int port) {
    if (port == -1) port = 0;
    if (port < 0 || port > 65535) return -1;
    const int fd = BoundSocket(SOCK_DGRAM, SO_BROADCAST, port);
    if (fd < 0) return -1;
    std::size_t slot = 0;
    while (slot < udps_.size() && udps_[slot].used) ++slot;
    if (slot == udps_.size()) udps_.emplace_back();
    udps_[slot] = Udp{fd, true};
    return static_cast<int>(slot);
}

int Net::UdpFd(int h) const {
    if (h < 0 || static_cast<std::size_t>(h) >= udps_.size() || !udps_[h].used) return -1;
    return udps_[h].fd;
}

void Net::DeleteUdp(int h) {
    if (UdpFd(h) < 0) return;
    CloseFd(udps_[h].fd);
    udps_[h] = Udp{};
}

int Net::UdpPort(int h) const { return UdpFd(h) < 0 ? -1 : BoundPort(UdpFd(h)); }

int Net::SendUdp(int h, const std::uint8_t ip[4], int port, const void* data, int length) {
    const int fd = UdpFd(h);
    if (fd < 0 || !ip || port <= 0 || port > 65535 || length < 0 || length > kMaxDatagram) return -1;
    if (!data && length > 0) return -1;
    sockaddr_in a = MakeAddress(ip, port);
    ssize_t n;
    do {
        n = ::sendto(fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT,
                     reinterpret_cast<sockaddr*>(&a), sizeof a);
    } while (n < 0 && errno == EINTR);
    return n == length ? 0 : -1;
}

int Net::ReceiveUdp(int h, void* buffer, int capacity, std::uint8_t fromIp[4], int& fromPort) {
    const int fd = UdpFd(h);
    if (fd < 0 || capacity < 0 || (!buffer && capacity > 0)) return -1;
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ssize_t n;
    do {
        n = ::recvfrom(fd, buffer, static_cast<std::size_t>(capacity), MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&a), &size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (fromIp) AddressBytes(a, fromIp);
    fromPort = ntohs(a.sin_port);
    return static_cast<int>(n);
}

bool Net::UdpWaiting(int h) {
    const int fd = UdpFd(h);
    if (fd < 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

void Net::CloseAll() {
    StopListening();
    for (Connection& c : connections_) CloseFd(c.fd);
    for (Udp& u : udps_) CloseFd(u.fd);
    connections_.clear();
    udps_.clear();
}

}  // namespace kit
