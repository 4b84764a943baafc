// Fuzz target: arbitrary bytes through the server's wire parsers (url-encoded forms, multipart
// bodies with the game's boundary, the field checks) with invariants on what they return.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forms.h"

namespace {

// Runs one of three parser groups per input, chosen by its first byte, on the bytes after it.
// Input the parser refuses is a valid outcome and ends the run quietly. Accepted input must
// satisfy the limits below, and a broken one prints its message and aborts, which the fuzzer
// records as a crash.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_server_forms: %s\n", what);
        std::abort();
    }
}

const std::string kBoundary = "---------------------------Zel_boundary";

void Forms(std::string_view data) {
    auto form = zvs::ParseForm(data);
    if (!form) return;
    Check(form->size() <= 32, "too many fields");
    for (const auto& [name, value] : *form) {
        Check(!name.empty() && name.size() <= 32, "field name out of bounds");
        Check(value.size() <= data.size(), "a value longer than the body");
        // The answers are dropped: these calls only have to survive whatever value the parser let
        // through.
        zvs::IsShownText(value, 64, true);
        zvs::IsHexDigest(value);
        zvs::IsDottedIpv4(value);
        zvs::SmallNumber(value, 0, 127);
    }
}

void Multipart(std::string_view data) {
    auto parts = zvs::ParseMultipart(data, kBoundary);
    if (!parts) return;
    Check(parts->size() <= 8, "too many parts");
    std::size_t total = 0;
    for (const auto& part : *parts) {
        Check(!part.name.empty(), "a part without a name");
        total += part.content.size();
        for (const auto& line : zvs::SplitLines(part.content)) Check(line.size() <= part.content.size(), "line");
    }
    // Contents are pieces of the body, so even added together they cannot outgrow it.
    Check(total <= data.size(), "parts longer than the body");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The selector byte must exist before it is read and skipped.
    if (size == 0) return 0;
    std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    // A first byte of 7 gives 7 % 3 = 1, the multipart parser.
    switch (bytes[0] % 3) {
        case 0: Forms(data); break;
        case 1: Multipart(data); break;
        default:
            zvs::MultipartBoundary(data);
            zvs::IsUtf8(data);
            zvs::PercentDecode(data);
            break;
    }
    return 0;
}
