// Placeholder until the sounds are written.
#include "media.h"

namespace media {

int GenerateSounds(const std::filesystem::path&) { return 0; }

}  // namespace media
