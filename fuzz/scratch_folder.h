// A fuzz target's scratch game folder: entered for one input and left again, so that corpus paths
// given relative to the caller's working folder keep working between inputs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

class InScratchFolder {
public:
    explicit InScratchFolder(const std::string& folder) : home_(open(".", O_RDONLY | O_DIRECTORY)) {
        if (home_ < 0 || chdir(folder.c_str()) != 0) std::abort();
    }
    ~InScratchFolder() {
        if (fchdir(home_) != 0) std::abort();
        close(home_);
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    int home_;
};


// The process's one scratch folder, made under /tmp from `pattern` (ending in "XXXXXX") on first use
// and removed at exit. Never destroyed: the exit handler runs after static destructors.
inline const std::string& ScratchFolder(const char* pattern) {
    static const std::string* folder = nullptr;
    if (!folder) {
        std::string name = pattern;
        if (!mkdtemp(name.data())) std::abort();
        folder = new std::string(name);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
    }
    return *folder;
}

}  // namespace fuzzing
