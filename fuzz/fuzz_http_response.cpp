// Fuzz target: arbitrary bytes as a web server's answer, fed through a fake connection into the
// socket transport in every response mode. The first byte sets the chunk size of the receives.
// Checks that a sized mode never keeps more than its limit and that raw mode keeps every byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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
    const std::size_t chunk = 1 + data[0] * 8u;
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (answer.size() / chunk > 512) return 0;  // every receive is a worker thread: keep an input quick
    fuzzing::InScratchFolder in(Scratch());
    for (int mode : {zv::Raw, zv::SizedByFileSize, zv::SizedByContentLength, zv::BodyOnly}) {
        zv::SocketTransport t([&](const std::string&, int, std::shared_ptr<zv::ByteStream>& out) {
            out = std::make_shared<FedStream>(answer, chunk);
            return 0;
        }, nullptr);
        const int code = t.SendHttpRequest("h", 80, "GET / HTTP/1.0\r\n\r\n", mode);
        Check(code == 0 || code == 1, "a complete exchange gives 0 or 1");
        std::string kept;
        Check(util::ReadWholeFile(zv::ResponsePath, kept) || answer.empty(), "the response file is readable");
        if (mode == zv::Raw) Check(kept == answer && code == 0, "raw mode keeps every byte");
        else Check(kept.size() <= answer.size(), "the body is part of the answer");
        if (mode == zv::BodyOnly) Check(kept.size() <= static_cast<std::size_t>(zv::DefaultBodyLimit), "the body limit");
        // The same bytes through the reader in one piece agree on a single-chunk answer.
        if (chunk >= answer.size() && mode != zv::Raw) {
            zv::ResponseReader reader(mode);
            std::string whole;
            reader.Feed(answer, whole);
            Check(whole == kept && reader.Result() == code, "one chunk through the reader");
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FuzzHttpResponse(data, size); }
