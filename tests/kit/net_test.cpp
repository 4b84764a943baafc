// The kit's sockets on the loopback: TCP with and without framing (checked against a plain socket on
// the other end), hostile frames, peer close, big messages, and UDP datagrams.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kit/net.h"

namespace {

using kit::Net;

// First octet first, the order in which Connect and SendUdp take an address and in which the tests
// compare reported ones with memcmp.
const std::uint8_t kLoopback[4] = {127, 0, 0, 1};

// Polls until the condition holds; false after about five seconds.
bool WaitFor(const std::function<bool()>& condition) {
    // 5000 rounds of 1000 microseconds make the five seconds. The condition runs once per round,
    // so callers put work into it, such as Accept or Poll, and must expect that work to be
    // repeated.
    for (int i = 0; i < 5000; ++i) {
        if (condition()) return true;
        usleep(1000);
    }
    // One more try after the last sleep, so that a condition which came true during it still
    // counts.
    return condition();
}

// Builds the expected wire form: the payload size in four bytes, lowest byte first, then the
// payload. "hello" becomes 05 00 00 00 and five letters; an empty payload becomes four zero bytes.
std::string Frame(const std::string& payload) {
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    return std::string{char(n & 255), char((n >> 8) & 255), char((n >> 16) & 255), char(n >> 24)} + payload;
}

// A plain blocking socket: the far side written by hand.
class RawPeer {
public:
    // The kernel completes the handshake from the listener's queue, so this blocking connect can
    // return before the same thread has called Accept on the server.
    bool Connect(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // Listens on a free port; Accept waits for one connection. A small receive buffer makes a
    // sender queue its data.
    int Listen(int receiveBuffer = 0) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Has to come before listen: accepted sockets inherit the size, and TCP settles its window
        // scaling during the handshake.
        if (receiveBuffer > 0) setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        // The port stays zero from the initialiser, which makes bind pick a free one; getsockname
        // then reads back which.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0) return -1;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    bool Accept() {
        fd_ = ::accept(listen_, nullptr, nullptr);
        return fd_ >= 0;
    }
    // A short send counts as a failure. The ASSERT leaves only this function, so the calling test
    // carries on after it.
    void Write(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    // Blocks until n bytes have come, the peer closes or an error occurs. In the last two cases
    // the result is shorter than n, which a comparison in the test then shows.
    std::string Read(std::size_t n) {
        std::string out(n, '\0');
        std::size_t got = 0;
        // TCP keeps no send boundaries, so one recv may bring only part of what is wanted.
        while (got < n) {
            const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += std::size_t(r);
        }
        out.resize(got);
        return out;
    }
    // Whatever has arrived, without waiting.
    std::string ReadSome() {
        std::string out;
        char chunk[65536];
        // With MSG_DONTWAIT an empty buffer gives -1, and a closed peer gives 0. Both end the
        // loop, so the caller can't tell them apart.
        ssize_t r;
        while ((r = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) out.append(chunk, std::size_t(r));
        return out;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the socket as gone, so the destructor's own call after an explicit Close does
        // nothing.
        fd_ = -1;
    }
    ~RawPeer() {
        Close();
        if (listen_ >= 0) ::close(listen_);
    }

private:
    int fd_ = -1;
    int listen_ = -1;
};

// Receives up to n bytes and cuts the string to what came. Zero and -1 both give an empty string,
// so tests that care about the difference call Receive themselves.
std::string Take(Net& net, int h, int n) {
    std::string out(std::size_t(n), '\0');
    const int got = net.Receive(h, out.data(), n);
    out.resize(got > 0 ? std::size_t(got) : 0);
    return out;
}

// Both ends live in one thread, so no call may wait for the other side; the tests repeat calls
// through WaitFor instead. Each test gets a fresh fixture with its own listener.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 asks for any free port, and ListenPort tells which one it became.
        ASSERT_EQ(server_.Listen(0), 0);
        port_ = server_.ListenPort();
        ASSERT_GT(port_, 0);
    }
    // A connection from client_ to server_: the handles on both sides.
    void Pair(int& c, int& s) {
        // c is a handle of client_ and s one of server_; the numbers mean nothing to the other
        // object.
        c = client_.Connect(kLoopback, port_);
        ASSERT_NE(c, -1);
        s = -1;
        // Accept gives -1 while nobody waits, so it is repeated, and the condition stores the
        // handle that ends the wait.
        ASSERT_TRUE(WaitFor([&] { return (s = server_.Accept()) != -1; }));
    }
    // A hand-written peer connected to server_.
    int RawToServer(RawPeer& raw) {
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value. After a failure the caller may get -1.
        EXPECT_TRUE(raw.Connect(port_));
        int s = -1;
        EXPECT_TRUE(WaitFor([&] { return (s = server_.Accept()) != -1; }));
        return s;
    }
    Net server_, client_;
    int port_ = 0;
};

TEST_F(NetTest, ConnectAndAcceptOnTheLoopback) {
    // An empty queue must answer at once instead of blocking; the waits in Pair and RawToServer
    // depend on it.
    EXPECT_EQ(server_.Accept(), -1) << "nobody waiting yet";
    int c, s;
    Pair(c, s);
    EXPECT_EQ(client_.State(c), 1);
    EXPECT_EQ(server_.State(s), 1);
    std::uint8_t ip[4] = {};
    ASSERT_TRUE(server_.RemoteAddress(s, ip));
    EXPECT_EQ(std::memcmp(ip, kLoopback, 4), 0);
    ASSERT_TRUE(client_.RemoteAddress(c, ip));
    EXPECT_EQ(std::memcmp(ip, kLoopback, 4), 0);
    EXPECT_EQ(server_.BytesWaiting(s), 0);
    char b;
    // Zero on an open connection means nothing has come yet, while -1 is kept for handles that
    // don't exist.
    EXPECT_EQ(server_.Receive(s, &b, 1), 0);
}

TEST_F(NetTest, FramedSendsAreLengthPrefixedOnTheWire) {
    RawPeer raw;
    const int rawPort = raw.Listen();
    ASSERT_GT(rawPort, 0);
    client_.SetFraming(true);
    const int c = client_.Connect(kLoopback, rawPort);
    ASSERT_NE(c, -1);
    ASSERT_TRUE(raw.Accept());
    ASSERT_EQ(client_.Send(c, "hello", 5), 0);
    // An empty message still sends its header, four zero bytes.
    ASSERT_EQ(client_.Send(c, "", 0), 0);
    ASSERT_EQ(client_.Send(c, "world!", 6), 0);
    // 23 bytes: three headers of 4, and payloads of 5, 0 and 6.
    EXPECT_EQ(raw.Read(4 + 5 + 4 + 4 + 6), Frame("hello") + Frame("") + Frame("world!"));
}

TEST_F(NetTest, OnlyCompleteFramesAreReadable) {
    server_.SetFraming(true);
    RawPeer raw;
    const int s = RawToServer(raw);
    const std::string second = Frame("0123456789");
    // The second frame is 14 bytes long. Its first 8 are the header and "0123", so "456789" is
    // held back.
    raw.Write(Frame("abc") + second.substr(0, 8));
    // Only payload counts: 3 for "abc", without its header and without the four digits of the
    // unfinished frame.
    ASSERT_TRUE(WaitFor([&] { return server_.BytesWaiting(s) == 3; }));
    for (int i = 0; i < 20; ++i) {
        usleep(500);
        EXPECT_EQ(server_.BytesWaiting(s), 3) << "half a frame is not readable";
    }
    // A receive may span frames, like a stream.
    EXPECT_EQ(Take(server_, s, 2), "ab");
    raw.Write(second.substr(8));
    // The unread "c" and the ten digits, now that their frame is whole.
    ASSERT_TRUE(WaitFor([&] { return server_.BytesWaiting(s) == 11; }));
    EXPECT_EQ(Take(server_, s, 100), "c0123456789");
    EXPECT_EQ(server_.BytesWaiting(s), 0);
}

TEST_F(NetTest, HostileLengthDropsTheConnectionButKeepsWhatWasWhole) {
    // Lengths are read as signed, lowest byte first. The explicit 4 is needed because of the zero
    // bytes: taken as a plain C string, the last header would be empty.
    const std::string hostile[] = {
        std::string("\xFF\xFF\xFF\xFF", 4),                        // -1
        std::string("\x01\x00\x00\x01", 4),                        // 16 MiB + 1
        std::string("\x00\x00\x00\x80", 4),                        // the most negative
    };
    server_.SetFraming(true);
    for (const std::string& header : hostile) {
        RawPeer raw;
        const int s = RawToServer(raw);
        // The good frame goes first in the same write, so the server has to save it although the
        // bad header may arrive together with it.
        raw.Write(Frame("kept") + header + "xxxx");
        // State 0 means the connection is over but the handle still exists, so data can be read
        // until Close. An unknown handle gives -1.
        ASSERT_TRUE(WaitFor([&] { return server_.State(s) == 0; }));
        EXPECT_EQ(server_.BytesWaiting(s), 4);
        EXPECT_EQ(Take(server_, s, 10), "kept");
        EXPECT_EQ(server_.Send(s, "x", 1), -1);
        server_.Close(s);
    }
}

TEST_F(NetTest, LargestAllowedFrameIsNotHostile) {
    server_.SetFraming(true);
    RawPeer raw;
    const int s = RawToServer(raw);
    raw.Write(std::string("\x00\x00\x00\x01", 4));  // exactly 16 MiB announced
    // Only 1000 of the 16777216 announced bytes follow, so the frame stays incomplete: the
    // connection must remain open with nothing readable.
    raw.Write(std::string(1000, 'z'));
    for (int i = 0; i < 20; ++i) {
        usleep(500);
        EXPECT_EQ(server_.State(s), 1);
    }
    EXPECT_EQ(server_.BytesWaiting(s), 0);
}

TEST_F(NetTest, MegabyteMessageArrivesWhole) {
    client_.SetFraming(true);
    server_.SetFraming(true);
    int c, s;
    Pair(c, s);
    std::string big(1 << 20, '\0');
    // i * 7 alone repeats every 256 bytes; the i / 251 term shifts the pattern, so a misplaced
    // block shows. Byte 0 is 0, while byte 256 is 1.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7 + i / 251) & 255);
    ASSERT_EQ(client_.Send(c, big.data(), int(big.size())), 0);
    ASSERT_EQ(client_.Send(c, "end", 3), 0);
    // Neither side blocks: the sender's queue drains as both are polled.
    ASSERT_TRUE(WaitFor([&] {
        // The client's queue moves only when something polls it, and both ends share this thread.
        client_.Poll();
        const int waiting = server_.BytesWaiting(s);
        // The big frame shows up all at once: 0 before, 1048576 after, and 1048579 with "end".
        EXPECT_TRUE(waiting == 0 || waiting >= int(big.size())) << waiting;
        return waiting == int(big.size()) + 3;
    }));
    std::string got(big.size() + 3, '\0');
    ASSERT_EQ(server_.Receive(s, got.data(), int(got.size())), int(got.size()));
    EXPECT_TRUE(got == big + "end");
}

TEST_F(NetTest, WhatTheSocketCannotTakeIsQueuedAndSentLater) {
    RawPeer raw;
    const int rawPort = raw.Listen(4096);
    ASSERT_GT(rawPort, 0);
    const int c = client_.Connect(kLoopback, rawPort);
    ASSERT_NE(c, -1);
    ASSERT_TRUE(raw.Accept());
    // More than the kernel buffers hold while nobody reads.
    std::string sent;
    // 128 parts of 65536 bytes make 8 MiB. Each Send must report success without waiting for a
    // reader, and the changing letter reveals parts that come out of order.
    for (int i = 0; i < 128; ++i) {
        const std::string part(65536, char('A' + i % 26));
        ASSERT_EQ(client_.Send(c, part.data(), int(part.size())), 0) << "part " << i;
        sent += part;
    }
    // The far side reads slowly; polling moves the rest out in order.
    std::string got;
    ASSERT_TRUE(WaitFor([&] {
        client_.Poll();
        // Reading frees room in the small receive buffer, which lets the next Poll send more.
        got += raw.ReadSome();
        return got.size() >= sent.size();
    })) << got.size() << " of " << sent.size();
    EXPECT_TRUE(got == sent);
}

TEST_F(NetTest, PeerCloseLeavesTheDataReadable) {
    for (bool framing : {false, true}) {
        client_.SetFraming(framing);
        server_.SetFraming(framing);
        int c, s;
        Pair(c, s);
        ASSERT_EQ(client_.Send(c, "bye", 3), 0);
        // Closing right after the send must not lose the three bytes. The closing side's handle is
        // gone at once (-1), while the other side goes to 0.
        client_.Close(c);
        EXPECT_EQ(client_.State(c), -1) << "a closed handle is gone";
        ASSERT_TRUE(WaitFor([&] { return server_.State(s) == 0; })) << framing;
        EXPECT_EQ(server_.BytesWaiting(s), 3);
        EXPECT_EQ(Take(server_, s, 3), "bye");
        EXPECT_EQ(server_.Send(s, "late", 4), -1);
        server_.Close(s);
    }
}

TEST_F(NetTest, UnframedIsAPlainStream) {
    RawPeer raw;
    const int s = RawToServer(raw);
    raw.Write(std::string("\xFF\xFF\xFF\xFF", 4) + "abc");  // no meaning without framing
    ASSERT_TRUE(WaitFor([&] { return server_.BytesWaiting(s) == 7; }));
    EXPECT_EQ(Take(server_, s, 5), std::string("\xFF\xFF\xFF\xFF", 4) + "a");
    // Asks for five with two left: a receive gives what is there instead of waiting to fill the
    // buffer.
    EXPECT_EQ(Take(server_, s, 5), "bc");
    ASSERT_EQ(server_.Send(s, "xyz", 3), 0);
    EXPECT_EQ(raw.Read(3), "xyz");
    EXPECT_EQ(server_.State(s), 1);
}

TEST_F(NetTest, BadHandlesAndRefusedConnects) {
    char b[4] = {};
    std::uint8_t ip[4];
    // -1 is what failed calls return; 0 and 7 were never handed out by this client_. TCP and UDP
    // calls must both refuse them.
    for (int bad : {-1, 0, 7}) {
        EXPECT_EQ(client_.State(bad), -1);
        EXPECT_EQ(client_.BytesWaiting(bad), -1);
        EXPECT_EQ(client_.Receive(bad, b, 4), -1);
        EXPECT_EQ(client_.Send(bad, b, 4), -1);
        EXPECT_FALSE(client_.RemoteAddress(bad, ip));
        // Close and DeleteUdp are not checked for a result; the test only needs them to leave a
        // bad handle alone.
        client_.Close(bad);
        int port = 0;
        EXPECT_EQ(client_.SendUdp(bad, kLoopback, 9, b, 4), -1);
        EXPECT_EQ(client_.ReceiveUdp(bad, b, 4, ip, port), -1);
        EXPECT_FALSE(client_.UdpWaiting(bad));
        client_.DeleteUdp(bad);
    }
    EXPECT_EQ(client_.Connect(kLoopback, 0), -1);
    EXPECT_EQ(client_.Connect(kLoopback, 70000), -1);
    server_.StopListening();
    // Uses the port kept since SetUp, as ListenPort no longer gives one.
    EXPECT_EQ(client_.Connect(kLoopback, port_), -1) << "nobody listens there any more";
    EXPECT_EQ(server_.Accept(), -1);
    EXPECT_EQ(server_.ListenPort(), -1);
    EXPECT_EQ(server_.Listen(-5), -1);
}

TEST_F(NetTest, FramedSendRefusesWhatTheOtherSideWouldCallHostile) {
    client_.SetFraming(true);
    int c, s;
    Pair(c, s);
    std::string tooBig(std::size_t(Net::kMaxFrame) + 1, 'q');
    EXPECT_EQ(client_.Send(c, tooBig.data(), int(tooBig.size())), -1);
    EXPECT_EQ(client_.Send(c, "x", -1), -1);
    // Both refusals must leave the connection open, with no part of the message counted as an
    // error of the stream.
    EXPECT_EQ(client_.State(c), 1);
}

TEST_F(NetTest, CloseAllForgetsEverything) {
    int c, s;
    Pair(c, s);
    const int u = client_.MakeUdp(-1);
    client_.CloseAll();
    EXPECT_EQ(client_.State(c), -1);
    EXPECT_EQ(client_.UdpPort(u), -1);
    // The server still owns its handle, so it sees a closed peer (0), not an unknown handle (-1).
    ASSERT_TRUE(WaitFor([&] { return server_.State(s) == 0; }));
}

TEST(NetUdp, DatagramsKeepTheirBoundariesAndSender) {
    Net net;
    const int a = net.MakeUdp(-1);
    const int b = net.MakeUdp(-1);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    const int portA = net.UdpPort(a), portB = net.UdpPort(b);
    ASSERT_GT(portA, 0);
    char buffer[64];
    std::uint8_t from[4] = {};
    int fromPort = 0;
    EXPECT_EQ(net.ReceiveUdp(b, buffer, sizeof buffer, from, fromPort), -1) << "nothing waits";
    EXPECT_FALSE(net.UdpWaiting(b));

    ASSERT_EQ(net.SendUdp(a, kLoopback, portB, "one", 3), 0);
    ASSERT_EQ(net.SendUdp(a, kLoopback, portB, "second", 6), 0);
    ASSERT_EQ(net.SendUdp(a, kLoopback, portB, "0123456789", 10), 0);
    ASSERT_TRUE(WaitFor([&] { return net.UdpWaiting(b); }));

    int n = -1;
    // Waits for each datagram anew, since one being there says nothing about the next.
    ASSERT_TRUE(WaitFor([&] { return (n = net.ReceiveUdp(b, buffer, sizeof buffer, from, fromPort)) >= 0; }));
    EXPECT_EQ(std::string(buffer, n), "one");
    EXPECT_EQ(std::memcmp(from, kLoopback, 4), 0);
    EXPECT_EQ(fromPort, portA);
    ASSERT_TRUE(WaitFor([&] { return (n = net.ReceiveUdp(b, buffer, sizeof buffer, from, fromPort)) >= 0; }));
    EXPECT_EQ(std::string(buffer, n), "second");
    // A datagram bigger than the buffer is cut, and its rest is gone.
    ASSERT_TRUE(WaitFor([&] { return (n = net.ReceiveUdp(b, buffer, 4, from, fromPort)) >= 0; }));
    EXPECT_EQ(std::string(buffer, n), "0123");
    // -1 rather than "456789": a receive never continues a cut datagram.
    EXPECT_EQ(net.ReceiveUdp(b, buffer, sizeof buffer, from, fromPort), -1);

    EXPECT_EQ(net.SendUdp(a, kLoopback, 0, "x", 1), -1);
    // The buffer has only 64 bytes, so the length must be refused before any data is read from it.
    EXPECT_EQ(net.SendUdp(a, kLoopback, portB, buffer, 70000), -1);
    net.DeleteUdp(b);
    EXPECT_EQ(net.UdpPort(b), -1);
    // An old handle may therefore come to name a different socket; don't use one after DeleteUdp.
    EXPECT_EQ(net.MakeUdp(-1), b) << "freed handles are reused";
}

TEST(NetUdp, FixedPortAndPortInUse) {
    Net net;
    const int a = net.MakeUdp(-1);
    const int port = net.UdpPort(a);
    EXPECT_EQ(net.MakeUdp(port), -1) << "already bound";
    net.DeleteUdp(a);
    // Deleting the socket must free its port at once for a new bind.
    const int again = net.MakeUdp(port);
    ASSERT_NE(again, -1);
    EXPECT_EQ(net.UdpPort(again), port);
    // One past the highest port; cut to 16 bits it would become 0, which means any free port.
    EXPECT_EQ(net.MakeUdp(65536), -1);
}

TEST(NetAddress, OwnAddressIsLoopbackOnlyWhenNothingElse) {
    Net net;
    std::uint8_t ip[4] = {0, 0, 0, 0};
    // Either result can be right, depending on the machine's interfaces, so each is checked for
    // the address that must go with it.
    if (net.OwnAddress(ip)) {
        EXPECT_NE(ip[0], 127);
        EXPECT_FALSE(ip[0] == 0 && ip[1] == 0 && ip[2] == 0 && ip[3] == 0);
    } else {
        EXPECT_EQ(std::memcmp(ip, kLoopback, 4), 0);
    }
}

}  // namespace
