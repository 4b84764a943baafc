// Running zvtool in-process for the tests, and the bytes of small ship files.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zvtool/command.h"

namespace zvtest {

struct ToolResult {
    int code;
    std::string out, err;
};

inline ToolResult Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = zvtool::Run(args, out, err);
    return {code, out.str(), err.str()};
}

inline void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A ship file with blocks at the given cells (index = layer*256 + row*16 + column), then `tail`.
inline std::string ShipBytes(const std::vector<std::pair<int, int>>& blocks, const std::string& tail) {
    std::string out = "zvShip,cVer:2015041803,fVer:10\r\nbNum:16\r\n";
    std::vector<int> types(4096, -1);
    for (auto [index, type] : blocks) types[index] = type;
    for (int t : types) {
        PutLe32(out, t >= 0 ? 1 : 0);
        PutLe32(out, static_cast<std::uint32_t>(t));
        for (int k = 0; k < 3; ++k) PutLe32(out, 0);
    }
    return out + tail;
}

}  // namespace zvtest
