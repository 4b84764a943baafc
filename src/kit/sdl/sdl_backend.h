// The kit backend for a real machine: an SDL2 window with an OpenGL 3.3 core context, SDL_ttf text
// and OpenAL Soft sound. The program hands MakeSdlBackend to kit::RegisterSdlBackend.
#pragma once

#include <memory>

#include "kit/backend.h"

namespace kit {

std::unique_ptr<Backend> MakeSdlBackend();

}  // namespace kit
