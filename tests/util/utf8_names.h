// Test helper: narrow literals in tests are CP932 bytes, so disk names (UTF-8) are written as u8"".
#pragma once

#include <string>

namespace zvtest {

inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace zvtest
