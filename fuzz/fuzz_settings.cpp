// Feeds arbitrary bytes to the settings reader and checks the values it must always keep sane.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zv::Settings s;
    zv::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), s);
    if (!(s.ViewFar > 0.0f) || s.NameType < 0 || s.NameType > 2) std::abort();
    if (std::strlen(s.OnlineId) >= sizeof s.OnlineId || std::strlen(s.ImageFolder) >= sizeof s.ImageFolder) std::abort();
    zv::Settings again;
    zv::ParseSettings(zv::FormatSettings(s), again);
    if (!(again.ViewFar > 0.0f) || again.FogEnd != again.ViewFar - 100.0f) std::abort();
    return 0;
}
