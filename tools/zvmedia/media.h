// The default game's media, written from code: models, images, sounds and music. Every generator
// is deterministic (fixed seeds, no clock), so a build always lays out the same Media folder.
#pragma once

#include <filesystem>

namespace media {

// Each writes its files under `mediaRoot` (the game folder's "Media"), creating folders as needed,
// and returns 0, or a negative value after saying on stderr what could not be written.
int GenerateModels(const std::filesystem::path& mediaRoot);
int GenerateImages(const std::filesystem::path& mediaRoot);
int GenerateSounds(const std::filesystem::path& mediaRoot);
int GenerateMusic(const std::filesystem::path& mediaRoot);
// The opening movie, drawn from the models already written under `mediaRoot`.
int GenerateMovie(const std::filesystem::path& mediaRoot);

}  // namespace media
