// Feeds arbitrary bytes to the cannon-list reader (no models, sounds or ship files) and checks the
// limits every row must keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/cannon_table.h"

// Parses each input into a fresh table, then holds the counts to the containers they describe and
// each counted row to its ranges; the extra last entry of defs is counted but not examined.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zv::CannonTable t;
    zv::ParseCannonList(std::string_view(reinterpret_cast<const char*>(data), size), t, nullptr,
                        [](const zv::CarriedShipEntry&) { return true; });
    if (t.CannonDefCount < 0 || t.defs.size() != static_cast<std::size_t>(t.CannonDefCount) + 1) std::abort();
    if (t.CarriedShipCount != static_cast<int>(t.carriedShips.size())) std::abort();
    for (int i = 0; i < t.CannonDefCount; ++i) {
        const zv::CannonDef& d = t.defs[i];
        if (std::strlen(d.Name) >= sizeof d.Name) std::abort();
        if (d.Barrels < -10 || d.Barrels > 10) std::abort();
        // The range is negated as a whole, so a NaN drag, which fails both comparisons, aborts
        // too.
        if (!(d.ShellDrag >= 0.01f && d.ShellDrag <= 1.0f)) std::abort();
        if (d.WeaponType != -2 && !(d.ShellFactor >= 0.05f)) std::abort();
        // For type -5, Penetration has to stay below the carried ship count: with two ships 1
        // passes and 2 aborts.
        if (d.WeaponType == -5 && d.Penetration >= t.CarriedShipCount) std::abort();
    }
    return 0;
}
