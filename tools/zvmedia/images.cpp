// The default game's images: interface panels and screens, the head-up display, the effect
// sequences and the item icons, all drawn from code with fixed seeds.
#include <cstdio>

#include "images_theme.h"
#include "media.h"

namespace media {

int GenerateImages(const std::filesystem::path& mediaRoot) {
    if (text::OpenFont() != 0) return -1;
    int failures = 0;
    failures += WriteMenuImages(mediaRoot);
    failures += WriteScreenImages(mediaRoot);
    failures += WriteHudImages(mediaRoot);
    failures += WriteEffectImages(mediaRoot);
    failures += WriteItemIcons(mediaRoot);
    text::CloseFont();
    if (failures > 0) {
        std::fprintf(stderr, "zvmedia: %d images could not be written\n", failures);
        return -1;
    }
    return 0;
}

}  // namespace media
