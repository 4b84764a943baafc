// Process table, program start, memory and working folder on POSIX systems.
#include "kit/platform.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

// Asks the system about processes, memory, folders and time through /proc and POSIX calls. The
// functions keep no state between calls and can be used in any order. The environment declared
// here is handed on to the programs StartProgram starts.
extern char** environ;

namespace kit {
namespace {

// The command line in /proc separates its arguments with zero bytes, so reading up to the first
// one gives the program's path. Backslashes count as folders too: "C:\games\a.exe" gives "a.exe".
// An unreadable entry gives an empty name, which matches no prefix.
std::string ProgramFileOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    const std::size_t slash = first.find_last_of("/\\");
    return slash == std::string::npos ? first : first.substr(slash + 1);
}

}  // namespace

bool ProgramRunning(std::string_view nameUtf8) {
    // An empty prefix would match the first process looked at.
    if (nameUtf8.empty()) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool found = false;
    const std::string self = std::to_string(getpid());
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        // Process folders are named by number; this process is skipped so that it does not find
        // itself.
        if (name[0] < '0' || name[0] > '9' || self == name) continue;
        if (ProgramFileOf(name).compare(0, nameUtf8.size(), nameUtf8) == 0) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

bool StartProgram(const std::string& diskPath, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(diskPath.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own cuts the child off from this program's terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    const int rc = posix_spawn(&pid, diskPath.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "could not start %s: %s\n", diskPath.c_str(), std::strerror(rc));
        return false;
    }
    return true;
}

long long WorkingSetBytes() {
    std::ifstream in("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    // statm counts in pages: 2500 resident pages of 4096 bytes are 10240000 bytes.
    return resident * sysconf(_SC_PAGESIZE);
}

std::string WorkingFolder() {
    std::error_code ec;
    std::string path = std::filesystem::current_path(ec).string();
    return ec ? std::string(".") : path;
}

long long SteadyNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void SleepMs(int ms) {
    if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace kit
