// A minimal PNG writer for the headless backend's screenshots.
// The picture is all black, but the file is a real PNG that any viewer or test can open.
#pragma once

#include <string>

namespace kit::headless {

// Writes a w x h opaque black RGB PNG. False when the sides are not positive or the file cannot be written.
bool WriteBlackPng(const std::string& diskPath, int w, int h);

}  // namespace kit::headless
