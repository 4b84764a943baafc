// Feeds arbitrary bytes to the block-list reader (no models or sounds) and checks the table's shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/block_table.h"

// Parses each input into a table of its own, so nothing carries over between runs, and aborts on
// the first check that fails, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zv::BlockTable t;
    zv::ParseBlockList(std::string_view(reinterpret_cast<const char*>(data), size), t, nullptr);
    // The sign is tested first: a count of -1 plus one wraps to 0 and would match an empty defs.
    if (t.BlockDefCount < 0 || t.defs.size() != static_cast<std::size_t>(t.BlockDefCount) + 1) std::abort();
    for (const zv::BlockDef& d : t.defs) {
        if (std::strlen(d.Name) >= sizeof d.Name || std::strlen(d.Description) >= sizeof d.Description ||
            std::strlen(d.Params) >= sizeof d.Params || std::strlen(d.ExtraText) >= sizeof d.ExtraText) {
            std::abort();
        }
        if (!d.Encoded && d.Model != -1) std::abort();
    }
    for (int i = 0; i < t.BlockDefCount; ++i) {
        const zv::BlockDef& d = t.defs[i];
        // Written as a negated greater-than so that NaN aborts along with negative scales.
        if (d.Model == -1 && d.Scale != 0.0f && !(d.Scale > 0.0f)) std::abort();
    }
    return 0;
}
