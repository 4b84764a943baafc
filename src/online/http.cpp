// The socket transport: request out, answer in, each blocking call on a worker thread that holds
// its own share of the transfer, so a worker left behind by a wait that gave up never touches freed
// memory; its socket is shut down so that it returns soon.
#include "online/http.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <time.h>
#include <unistd.h>
#include <vector>

#include "util/path.h"
#include "util/text.h"

namespace zv {
namespace {

// The number after `key` in `chunk` (blanks skipped, digits up to another byte), when present.
bool NumberAfter(std::string_view chunk, std::string_view key, long long& out) {
    const std::size_t at = chunk.find(key);
    if (at == std::string_view::npos) return false;
    std::string_view rest = chunk.substr(at + key.size());
    std::string digits(rest.substr(0, 32));
    digits.resize(std::strlen(digits.c_str()));
    out = util::ParseInt(digits.c_str());
    return true;
}

// One blocking call of a worker and what it returned.
struct Step {
    std::shared_ptr<ByteStream> stream;
    std::vector<char> buffer;
    std::atomic<bool> finished{false};
    int result = -1;
};

// Runs `call` on a worker and waits for it. A wait that gives up shuts the connection down and
// counts as a failed call; the worker finishes later on its own share of the step.
int RunStep(TransferWait& wait, const std::shared_ptr<Step>& step, int (*call)(Step&)) {
    std::thread([step, call] {
        const int r = call(*step);
        step->result = r;
        step->finished.store(true, std::memory_order_release);
    }).detach();
    if (!wait.Wait(step->finished, WaitLimitMs) && !step->finished.load(std::memory_order_acquire)) {
        step->stream->Shutdown();
        return -1;
    }
    return step->result;
}

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

ResponseReader::ResponseReader(int mode) : mode_(mode), result_(mode == Raw ? HttpOk : HttpNoOkStatus) {}

void ResponseReader::Feed(std::string_view chunk, std::string& kept) {
    if (mode_ == Raw) {
        kept.append(chunk);
        return;
    }
    if (!headerEnded_) {
        if (chunk.find("HTTP/1.1 200 OK") != std::string_view::npos ||
            chunk.find("HTTP/1.0 200 OK") != std::string_view::npos)
            result_ = HttpOk;
        if (mode_ == SizedByFileSize) NumberAfter(chunk, "x-FileSize: ", limit_);
        if (mode_ == SizedByContentLength) NumberAfter(chunk, "Content-Length: ", limit_);
    }
    for (char c : chunk) {
        if (!headerEnded_) {
            if (c != '\r' && c != '\n') {
                runLength_ = 0;
                continue;
            }
            run_[runLength_++] = c;
            if (runLength_ == 4) {
                headerEnded_ = std::memcmp(run_, "\r\n\r\n", 4) == 0;
                runLength_ = 0;
            }
            continue;
        }
        if (written_ >= limit_) break;
        kept.push_back(c);
        ++written_;
    }
}

long long SteadyMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool TransferWait::Wait(const std::atomic<bool>& finished, int limitMs) {
    const long long start = SteadyMs();
    while (!finished.load(std::memory_order_acquire)) {
        if (SteadyMs() - start >= limitMs) return false;
        usleep(1000);
    }
    return true;
}

SocketTransport::SocketTransport(StreamOpener opener, std::shared_ptr<TransferWait> wait)
    : opener_(std::move(opener)), wait_(wait ? std::move(wait) : std::make_shared<TransferWait>()) {}

int SocketTransport::SendHttpRequest(const std::string& host, int port, std::string_view request, int mode) {
    File file(util::OpenFile(ResponsePath, "wb"));
    if (!file) return HttpFileOrReceiveFailed;
    ResponseReader reader(mode);

    std::shared_ptr<ByteStream> stream;
    const int opened = opener_ ? opener_(host, port, stream) : HttpNoAddressAccepted;
    if (opened != 0) return opened;
    if (!stream) return HttpNoAddressAccepted;

    auto step = std::make_shared<Step>();
    step->stream = stream;
    step->buffer.assign(request.begin(), request.end());
    wait_->Begin();
    const int sent = RunStep(*wait_, step, [](Step& s) {
        return s.stream->Send(s.buffer.data(), static_cast<int>(s.buffer.size()));
    });
    int result = reader.Result();
    if (sent < 0) {
        result = HttpSendFailed;
    } else if (sent > 0) {
        std::string kept;
        for (;;) {
            auto receive = std::make_shared<Step>();
            receive->stream = stream;
            receive->buffer.assign(ReceiveChunk, '\0');
            const int n = RunStep(*wait_, receive, [](Step& s) {
                return s.stream->Receive(s.buffer.data(), ReceiveChunk);
            });
            if (n < 0) {
                result = HttpFileOrReceiveFailed;
                break;
            }
            if (n == 0) {
                result = reader.Result();
                break;
            }
            kept.clear();
            reader.Feed(std::string_view(receive->buffer.data(), static_cast<std::size_t>(std::min(n, ReceiveChunk))), kept);
            if (!kept.empty()) std::fwrite(kept.data(), 1, kept.size(), file.get());
        }
    }
    wait_->End();
    stream->Shutdown();
    return result;
}

namespace {

// A URL fetch on its worker: the handle, the bytes and the code belong to the worker's share.
struct UrlFetch {
    std::string url;
    std::string body;
    long code = 0;
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
};

constexpr std::size_t kUrlBodyLimit = 64u << 20;

std::size_t KeepBytes(char* data, std::size_t size, std::size_t count, void* target) {
    auto* fetch = static_cast<UrlFetch*>(target);
    const std::size_t n = size * count;
    if (fetch->cancel.load() || fetch->body.size() + n > kUrlBodyLimit) return 0;
    fetch->body.append(data, n);
    return n;
}

int Progress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<UrlFetch*>(target)->cancel.load() ? 1 : 0;
}

void RunFetch(UrlFetch& f) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) return;
    curl_easy_setopt(curl, CURLOPT_URL, f.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &f);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(WaitLimitMs) * 2);
    curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    f.code = code;
    curl_easy_cleanup(curl);
}

}  // namespace

int SocketTransport::FetchUrl(const std::string& url) {
    File file(util::OpenFile(ResponsePath, "wb"));
    if (!file) return HttpFileOrReceiveFailed;
    auto fetch = std::make_shared<UrlFetch>();
    fetch->url = url;
    wait_->Begin();
    std::thread([fetch] {
        RunFetch(*fetch);
        fetch->finished.store(true, std::memory_order_release);
    }).detach();
    const bool done = wait_->Wait(fetch->finished, WaitLimitMs) || fetch->finished.load(std::memory_order_acquire);
    wait_->End();
    if (!done) {
        // The worker stops at its next progress call and cleans up its own handle.
        fetch->cancel.store(true);
        return 0;
    }
    if (!fetch->body.empty()) std::fwrite(fetch->body.data(), 1, fetch->body.size(), file.get());
    return static_cast<int>(fetch->code);
}

}  // namespace zv
