// A plain blocking TCP connection for the web client: the send and each receive may run on a
// worker thread while the main thread keeps the window alive; Shutdown from any thread wakes a
// worker that is still blocked in Send or Receive.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

class TcpStream {
public:
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Connects to a dotted IPv4 address or a host name. 0 with `out` set; -3 no socket, -4 the
    // name does not resolve, -5 none of its addresses accepted, -6 the dotted address refused.
    // `beforeAttempt` runs before each connection attempt to a resolved address.
    static int Connect(const std::string& host, int port, std::unique_ptr<TcpStream>& out,
                       const std::function<void()>& beforeAttempt = {});

    int Send(const void* data, int length);   // the send's return value (-1 failure)
    int Receive(void* buffer, int capacity);  // bytes received, 0 closed, -1 failure
    void Shutdown();                          // both directions; blocked calls return

private:
    explicit TcpStream(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace kit
