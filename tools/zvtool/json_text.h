// What every inspector's JSON shares: game text shown as UTF-8, and floats written as the shortest
// decimal that reads back to them (0.1, not 0.10000000149011612).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/cp932.h"

namespace zvtool {

inline std::string Utf8(const char* cp932) { return util::Cp932ToUtf8(cp932 ? cp932 : ""); }

inline double Num(float f) {
    for (int digits = 1; digits <= 9; ++digits) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(shorter, nullptr) == f) return std::strtod(shorter, nullptr);
    }
    return f;
}

}  // namespace zvtool
