// zvmedia: writes the default game's Media folder. Usage: zvmedia MEDIA_FOLDER [models|images|sounds|music|movie]...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media.h"

// Runs the generators named after the folder, or all of them when none is named, in table order
// whatever the order of the arguments. The movie stands last because it is drawn from models
// already written. A failed part does not stop the others; it makes the exit code 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zvmedia MEDIA_FOLDER [models|images|sounds|music|movie]...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Part {
        const char* name;
        int (*run)(const std::filesystem::path&);
    };
    const Part parts[] = {{"models", media::GenerateModels},
                          {"images", media::GenerateImages},
                          {"sounds", media::GenerateSounds},
                          {"music", media::GenerateMusic},
                          {"movie", media::GenerateMovie}};
    // argc is at least 2 here, so this range is valid and is empty when only the folder was given.
    std::vector<std::string> wanted(argv + 2, argv + argc);
    int failures = 0;
    for (const Part& p : parts) {
        bool run = wanted.empty();
        for (const std::string& w : wanted) run = run || w == p.name;
        if (!run) continue;
        if (p.run(root) != 0) {
            std::fprintf(stderr, "zvmedia: %s failed\n", p.name);
            ++failures;
        }
    }
    // Names are checked after the run, so the known parts have been written by then, and 2 takes
    // precedence over 1.
    for (const std::string& w : wanted) {
        bool known = false;
        for (const Part& p : parts) known = known || w == p.name;
        if (!known) {
            std::fprintf(stderr, "zvmedia: unknown part %s\n", w.c_str());
            return 2;
        }
    }
    return failures == 0 ? 0 : 1;
}
