// Running the real game binary under a display with an input script, and reading its screenshots.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace zvtest {

// Runs a program of the game folder with arguments; returns its exit code, or -1 when it had to be
// killed. Standard output goes to `outputPath` when one is given.
inline int RunProgram(const std::string& program, std::vector<std::string> args, int timeoutSeconds,
                      const std::string& outputPath = "");
// Runs a program of another game folder (a copy of the built one), with that folder's binary.
inline int RunProgramIn(const std::filesystem::path& folder, const std::string& program, std::vector<std::string> args,
                        int timeoutSeconds, const std::string& outputPath = "") {
    const std::string binary = (folder / program).string();
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string cwd = folder.string();
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());  // the tools work from the game folder
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

inline int RunProgram(const std::string& program, std::vector<std::string> args, int timeoutSeconds,
                      const std::string& outputPath) {
    return RunProgramIn(ZV_GAME_DIR, program, std::move(args), timeoutSeconds, outputPath);
}

// Runs the game with the script (on the headless kit when asked); returns its exit code, or -1 when
// it had to be killed.
inline int RunGame(const std::string& scriptPath, int timeoutSeconds = 90, bool headless = false) {
    setenv("ZV_INPUT_SCRIPT", scriptPath.c_str(), 1);
    if (headless) setenv("ZV_KIT", "headless", 1);
    else unsetenv("ZV_KIT");
    const int code = RunProgram("zelvane", {}, timeoutSeconds);
    unsetenv("ZV_KIT");
    return code;
}

// Closes the window and answers the quit question with Yes.
inline std::string Quit(int frame) {
    const std::string f = std::to_string(frame);
    return f + " quit\n" + std::to_string(frame + 40) + " key LEFT down\n" + std::to_string(frame + 42) +
           " key LEFT up\n" + std::to_string(frame + 50) + " key RETURN down\n" + std::to_string(frame + 52) +
           " key RETURN up\n";
}

// Runs the game with one screen opened (ZV_SHOW_SCREEN); the logo is skipped with a click.
inline int RunScreen(TempDir& dir, const char* screen, const std::string& script) {
    dir.Write("script.txt", "10 button left down\n11 button left up\n" + script);
    setenv("ZV_SHOW_SCREEN", screen, 1);
    const int code = RunGame((dir.Path() / "script.txt").string(), 120);
    unsetenv("ZV_SHOW_SCREEN");
    return code;
}

struct Shot {
    SDL_Surface* surface = nullptr;
    explicit Shot(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Shot() { SDL_FreeSurface(surface); }
    const Uint8* At(int x, int y) const {
        return static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    // Pixels in the rectangle whose three channels all pass the test.
    template <typename Test>
    int Count(int x1, int y1, int x2, int y2, Test test) const {
        int n = 0;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) n += test(At(x, y));
        }
        return n;
    }
};

inline bool White(const Uint8* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
inline bool NotBlack(const Uint8* p) { return p[0] > 16 || p[1] > 16 || p[2] > 16; }

}  // namespace zvtest
