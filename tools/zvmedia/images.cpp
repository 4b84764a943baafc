// Placeholder until the images are written.
#include "media.h"

namespace media {

int GenerateImages(const std::filesystem::path&) { return 0; }

}  // namespace media
