// Placeholder until the music are written.
#include "media.h"

namespace media {

int GenerateMusic(const std::filesystem::path&) { return 0; }

}  // namespace media
