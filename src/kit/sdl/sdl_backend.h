// The kit backend for a real machine: an SDL2 window with an OpenGL 3.3 core context, SDL_ttf text
// and OpenAL Soft sound. The program hands MakeSdlBackend to kit::RegisterSdlBackend.
#pragma once

#include <memory>

#include "kit/backend.h"

namespace kit {

std::unique_ptr<Backend> MakeSdlBackend();

// A software GL driver (Mesa's llvmpipe) takes and gives back megabytes of memory for each draw call
// (the corners it shades); with the C library's default thresholds each give-back hands the top of the
// heap back to the system and the next take faults it in again, page by page, zeroed. The backend
// asks the library to keep freed memory for reuse when it starts (before its GL context); `false`
// before then leaves the library's defaults (benchmarks compare both, one process each).
void SetKeepFreedMemory(bool keep);
// Applies the choice (once a process; true when the library took the thresholds).
bool KeepFreedMemory();

}  // namespace kit
