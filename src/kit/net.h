// The kit's sockets: TCP connections (optionally framed into length-prefixed messages) and UDP, IPv4,
// never blocking the frame except for the short wait of Connect. Addresses are 4 bytes as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class Net {
public:
    // A frame announcing more than this is hostile and drops its connection.
    static constexpr std::int64_t kMaxFrame = 16 << 20;

    Net() = default;
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // The first non-loopback IPv4 address of an interface that is up, else 127.0.0.1 (and false).
    bool OwnAddress(std::uint8_t out[4]) const;

    // Framing on: every Send is one message with a 4-byte little-endian length before it, and only
    // whole messages become readable.
    void SetFraming(bool on) { framing_ = on; }
    bool Framing() const { return framing_; }

    // ---- TCP ----
    int Listen(int port);  // 0 ok, -1 failure; port 0 takes any free port (see ListenPort)
    void StopListening();
    int ListenPort() const;  // the port listened on, -1 when not listening
    int Connect(const std::uint8_t ip[4], int port);  // a connection handle, or -1 (waits at most 3 s)
    int Accept();  // a new connection handle, or -1 when nobody is waiting
    int State(int h);  // 1 connected, 0 lost or closed by the peer, -1 bad handle
    bool RemoteAddress(int h, std::uint8_t out[4]) const;
    int BytesWaiting(int h);  // readable bytes (only whole messages when framing), -1 bad handle
    int Receive(int h, void* buffer, int length);  // bytes taken, 0 none, -1 bad handle
    int Send(int h, const void* data, int length);  // 0 ok (queued if need be), -1 failure
    void Close(int h);

    // ---- UDP ----
    int MakeUdp(int port);  // a handle, or -1; port -1 takes any free port (see UdpPort)
    void DeleteUdp(int h);
    int UdpPort(int h) const;  // the local port, -1 bad handle
    int SendUdp(int h, const std::uint8_t ip[4], int port, const void* data, int length);  // 0 / -1
    // One datagram (cut at capacity): its size, or -1 when none waits (or bad handle).
    int ReceiveUdp(int h, void* buffer, int capacity, std::uint8_t fromIp[4], int& fromPort);
    bool UdpWaiting(int h);

    // Moves queued sends out and received bytes in; the kit calls it every frame.
    void Poll();
    void CloseAll();

private:
    struct Connection {
        int fd = -1;
        bool used = false;
        bool connected = false;
        std::uint8_t remote[4] = {};
        std::string raw;          // received bytes not yet readable (an incomplete frame)
        std::string ready;        // readable bytes, taken from readyPos
        std::size_t readyPos = 0;
        std::string out;          // bytes the socket has not taken yet, sent from outPos
        std::size_t outPos = 0;
    };
    struct Udp {
        int fd = -1;
        bool used = false;
    };

    Connection* Find(int h);
    const Connection* Find(int h) const;
    int AddConnection(int fd, const std::uint8_t remote[4]);
    void PollConnection(Connection& c);
    bool Flush(Connection& c);
    bool ReadAll(Connection& c);
    bool Unframe(Connection& c);
    void Lose(Connection& c);
    int UdpFd(int h) const;

    bool framing_ = false;
    int listenFd_ = -1;
    std::vector<Connection> connections_;
    std::vector<Udp> udps_;
};

}  // namespace kit
