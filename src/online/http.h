// The game's own small HTTP/1.0 client. One request at a time, one connection per request; every
// answer lands in "Data\tmp.dat", which the callers read afterwards.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

struct Game;

// What SendHttpRequest keeps of an answer.
enum ResponseMode : int {
    Raw = 0,                   // every byte, status line and headers included; 0 whatever the status
    SizedByFileSize = 1,       // the body, cut at the "x-FileSize: " header's number
    SizedByContentLength = 2,  // the body, cut at the "Content-Length: " header's number
    BodyOnly = 3,              // the body, cut at 999999 bytes
};

constexpr const char* ResponsePath = "Data\\tmp.dat";
constexpr const char* UploadPath = "Data\\tmp1.dat";
constexpr const char* ConvertedPath = "Data\\tmp2.dat";
constexpr int ClientVersion = 2015041803;  // sent in the User-Agent
constexpr int DefaultBodyLimit = 999999;
constexpr int ReceiveChunk = 1024;
constexpr int WaitLimitMs = 2000;  // each send, each receive, a whole URL fetch

// Result codes of SendHttpRequest.
constexpr int HttpOk = 0;
constexpr int HttpNoOkStatus = 1;
constexpr int HttpNoSocket = -3;
constexpr int HttpNoName = -4;
constexpr int HttpNoAddressAccepted = -5;
constexpr int HttpAddressRefused = -6;
constexpr int HttpSendFailed = -7;
constexpr int HttpFileOrReceiveFailed = -9;

// Follows an answer chunk by chunk and says which bytes are kept. Pure: the socket transport and
// the tests and fuzzers feed it alike.
class ResponseReader {
public:
    explicit ResponseReader(int mode);
    // Appends the bytes of `chunk` that belong in the response file to `kept`.
    void Feed(std::string_view chunk, std::string& kept);
    int Result() const { return result_; }
    bool HeaderEnded() const { return headerEnded_; }
    long long BodyLimit() const { return limit_; }

private:
    int mode_;
    int result_;
    bool headerEnded_ = false;
    char run_[4] = {};
    int runLength_ = 0;
    long long limit_ = DefaultBodyLimit;
    long long written_ = 0;
};

// The way to the web. The game holds the socket one; tests put in a fake.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends the request bytes as they are to host:port (a name or a dotted IPv4 address) and keeps
    // the answer in "Data\tmp.dat" by `mode`. The result codes above.
    virtual int SendHttpRequest(const std::string& host, int port, std::string_view request, int mode) = 0;
    // Fetches a URL into "Data\tmp.dat": the HTTP status, 0 without an answer, -9 when the file
    // cannot be made.
    virtual int FetchUrl(const std::string& url) = 0;
};

// A connection the socket transport talks through: the kit's TCP stream, or a test's fake.
// Shutdown may come from another thread and must wake a blocked Send or Receive.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual int Send(const void* data, int length) = 0;   // bytes sent, negative on failure
    virtual int Receive(void* buffer, int capacity) = 0;  // bytes, 0 at the end, negative on failure
    virtual void Shutdown() = 0;
};

// Opens a connection: 0 with `out` set, else a connection code (-3 -4 -5 -6).
using StreamOpener = std::function<int(const std::string& host, int port, std::shared_ptr<ByteStream>& out)>;

// Milliseconds of the system's steady clock (real time, also on the headless kit).
long long SteadyMs();

// How the main thread spends a worker's time: the game animates the loading icon over the captured
// screen; a plain wait only sleeps.
class TransferWait {
public:
    virtual ~TransferWait() = default;
    virtual void Begin() {}  // the transfer starts (the screen is captured)
    // Until `finished` or `limitMs` have passed. False when it gave up (time out, window closing).
    virtual bool Wait(const std::atomic<bool>& finished, int limitMs);
    virtual void End() {}  // the transfer ended
};

// The real transport: a blocking connection whose send and receives run on worker threads.
class SocketTransport : public HttpTransport {
public:
    SocketTransport(StreamOpener opener, std::shared_ptr<TransferWait> wait);
    int SendHttpRequest(const std::string& host, int port, std::string_view request, int mode) override;
    int FetchUrl(const std::string& url) override;

private:
    StreamOpener opener_;
    std::shared_ptr<TransferWait> wait_;
};

// Opens the kit's TCP stream, pumping the window before each attempt.
StreamOpener KitStreamOpener(Game* g);
// The game's wait: the captured screen and the loading icon, the window kept alive, its close
// button answered by the quit routine.
std::shared_ptr<TransferWait> MakeGameWait(Game& g);
// What main puts in the game.
std::shared_ptr<HttpTransport> MakeGameTransport(Game& g);

}  // namespace zv
