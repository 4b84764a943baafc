// A fuzz target's scratch game folder: entered for one input and left again, so that corpus paths
// given relative to the caller's working folder keep working between inputs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

}  // namespace fuzzing
