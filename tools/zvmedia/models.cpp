// Placeholder until the models are written.
#include "media.h"

namespace media {

int GenerateModels(const std::filesystem::path&) { return 0; }

}  // namespace media
