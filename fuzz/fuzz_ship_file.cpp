// Feeds arbitrary bytes to the ship-file reader, with and without the maker mark, and checks that
// whatever it accepts is a sane grid that writes out and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/build_config.h"
#include "ship/ship_file.h"

namespace {
constexpr int kBlocks = 12;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* marks[3] = {nullptr, zv::build::MakerMark, "abcdef"};
    const char* mark = marks[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto d = std::make_unique<zv::ShipFileData>();
    const int code = zv::ParseShipFile(bytes, mark, kBlocks, *d);
    if (code != 0 && code != -1 && code != -3 && code != -4) std::abort();
    if (code != 0) return 0;
    if (std::strlen(d->name) >= sizeof d->name || std::strlen(d->designNote) >= sizeof d->designNote ||
        std::strlen(d->modTag) >= sizeof d->modTag)
        std::abort();
    auto design = std::make_unique<zv::ShipDesign>();
    std::memcpy(design->name, d->name, sizeof d->name);
    for (int l = 0; l < zv::ShipGrid; ++l)
        for (int r = 0; r < zv::ShipGrid; ++r)
            for (int c = 0; c < zv::ShipGrid; ++c) {
                const zv::DesignCell& cell = d->cells[l][r][c];
                if (cell.present != (cell.blockType >= 0 ? 1 : 0) || cell.blockType >= kBlocks) std::abort();
                design->cells[l][r][c] = cell;
            }
    // Names and notes without line ends survive a round trip; the grid always does.
    auto again = std::make_unique<zv::ShipFileData>();
    if (zv::ParseShipFile(zv::FormatShipFile(*design, d->designNote, 0, "Data"), nullptr, kBlocks, *again) != 0)
        std::abort();
    if (std::memcmp(again->cells, design->cells, sizeof design->cells) != 0) std::abort();
    if (std::strcmp(again->name, d->name) != 0 || std::strcmp(again->designNote, d->designNote) != 0) std::abort();
    return 0;
}
