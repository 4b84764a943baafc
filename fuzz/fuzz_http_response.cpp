// Fuzz target: arbitrary bytes as a web server's answer, fed receive by receive through the
// response reader in every response mode, and through a fake connection into the socket transport
// in one of them. The first byte sets that mode (low two bits) and the size of the receives.
// Checks that a sized mode never keeps more than its limit, that raw mode keeps every byte, and
// that the transport keeps what the reader keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <string_view>

#include "scratch_folder.h"
#include "online/http.h"
#include "util/path.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_http_response: %s\n", what);
        std::abort();
    }
}

class FedStream : public zv::ByteStream {
public:
    FedStream(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    int Send(const void*, int length) override { return length; }
    int Receive(void* buffer, int capacity) override {
        const std::size_t n = std::min({chunk_, bytes_.size() - pos_, static_cast<std::size_t>(capacity)});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<int>(n);
    }
    void Shutdown() override {}

private:
    std::string_view bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

// The game's wait sleeps a millisecond between looks at the worker; a fuzzer wants the answer at once.
class SpinWait : public zv::TransferWait {
public:
    bool Wait(const std::atomic<bool>& finished, int) override {
        while (!finished.load(std::memory_order_acquire)) sched_yield();
        return true;
    }
};

const std::string& Scratch() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvfuzz-http-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "Data");
        return pattern;
    }();
    return folder;
}

}  // namespace

// Callable on its own: one answer through every mode.
int FuzzHttpResponse(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;
    const int transportMode = data[0] & 3;
    const std::size_t chunk = std::min<std::size_t>(1 + (data[0] >> 2) * 32u, zv::ReceiveChunk);
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Every mode through the reader, receive by receive.
    std::string kept[4];
    int result[4];
    for (int mode : {zv::Raw, zv::SizedByFileSize, zv::SizedByContentLength, zv::BodyOnly}) {
        zv::ResponseReader reader(mode);
        for (std::size_t at = 0; at < answer.size(); at += chunk) reader.Feed(answer.substr(at, chunk), kept[mode]);
        result[mode] = reader.Result();
        Check(result[mode] == 0 || result[mode] == 1, "an answer gives 0 or 1");
        if (mode == zv::Raw) Check(kept[mode] == answer && result[mode] == 0, "raw mode keeps every byte");
        else Check(kept[mode].size() <= answer.size(), "the body is part of the answer");
        if (mode == zv::BodyOnly)
            Check(kept[mode].size() <= static_cast<std::size_t>(zv::DefaultBodyLimit), "the body limit");
        if (mode == zv::SizedByFileSize || mode == zv::SizedByContentLength)
            Check(static_cast<long long>(kept[mode].size()) <= std::max(0LL, reader.BodyLimit()), "the announced size");
    }
    // One mode through the socket transport and a fake connection: every receive is a worker
    // thread, so only answers of a few receives go this way.
    if (answer.size() / chunk > 8) return 0;
    fuzzing::InScratchFolder in(Scratch());
    static const auto wait = std::make_shared<SpinWait>();
    zv::SocketTransport t([&](const std::string&, int, std::shared_ptr<zv::ByteStream>& out) {
        out = std::make_shared<FedStream>(answer, chunk);
        return 0;
    }, wait);
    const int code = t.SendHttpRequest("h", 80, "GET / HTTP/1.0\r\n\r\n", transportMode);
    std::string file;
    Check(util::ReadWholeFile(zv::ResponsePath, file) || answer.empty(), "the response file is readable");
    Check(code == result[transportMode] && file == kept[transportMode], "the transport agrees with the reader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FuzzHttpResponse(data, size); }
