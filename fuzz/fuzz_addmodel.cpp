// Feeds arbitrary bytes to the added-model file reader (the "AddModel" and "LoadDoc" lines, no kit)
// and checks the limits every entry and the dock must keep.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "campaign/added_models.h"
#include "util/path.h"

namespace {

// strnlen stops at the capacity, so a result equal to it means the array holds no terminator. An
// empty path passes, since a line may leave the file unnamed.
void CheckText(const char* text, std::size_t capacity, bool path) {
    const std::size_t n = strnlen(text, capacity);
    if (n >= capacity) std::abort();
    if (path && n > 0 && !util::IsSafeGamePath(text)) std::abort();
}

// Rejects NaN as well as both infinities.
void CheckFinite(const float v[3]) {
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(v[k])) std::abort();
}

}  // namespace

// A broken rule aborts, which the fuzzer reports as a crash along with the input; input the
// parsers turn down is no failure and returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<zv::AddedModel> entries = zv::ParseAddModelLines(bytes);
    if (entries.size() > static_cast<std::size_t>(zv::AddedModelUsable)) std::abort();
    for (const zv::AddedModel& m : entries) {
        // Parsing runs without a kit, so no model or plate can have been loaded and both handles
        // must still be -1.
        if (m.inUse != 1 || m.model != -1 || m.plate != -1) std::abort();
        CheckText(m.name, sizeof m.name, false);
        CheckText(m.modelFile, sizeof m.modelFile, true);
        CheckText(m.script, sizeof m.script, true);
        // An entry with an empty name must have plate mode -1; a named one may have -1, 0 or 1.
        if (m.plateMode < -1 || m.plateMode > 1 || (m.name[0] == '\0' && m.plateMode != -1)) std::abort();
        CheckFinite(m.position);
        CheckFinite(m.rotation);
        CheckFinite(m.scale);
        if (m.activationDistance != 0.0f || m.keepFacing != 0) std::abort();
    }
    zv::DockPlacement d;
    // The placement is checked only when a dock line was accepted.
    if (zv::ParseDockLine(bytes, d)) {
        CheckText(d.modelFile, sizeof d.modelFile, true);
        CheckFinite(d.position);
        CheckFinite(d.rotation);
        CheckFinite(d.scale);
        for (int v : d.divisions)
            if (v < zv::AddedModelDockMinDivision || v > 64) std::abort();
    }
    return 0;
}
