// Whole-program runs: the real binary with the SDL backend under a display, driven by an input script.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

// Runs the game with the script; returns its exit code, or -1 when it had to be killed.
int RunGame(const std::string& scriptPath, int timeoutSeconds = 90) {
    const std::string binary = std::string(ZV_GAME_DIR) + "/zelvane";
    setenv("ZV_INPUT_SCRIPT", scriptPath.c_str(), 1);
    unsetenv("ZV_KIT");
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, environ) != 0) return -2;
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

bool White(const Uint8* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
bool NotBlack(const Uint8* p) { return p[0] > 16 || p[1] > 16 || p[2] > 16; }

TEST(EndToEnd, ClosingTheWindowAsksInJapaneseAndYesEndsTheGame) {
    zvtest::TempDir dir;
    const std::string before = (dir.Path() / "before.png").string();
    const std::string asked = (dir.Path() / "asked.png").string();
    dir.Write("script.txt",
              "190 shot " + before + "\n"
              "200 quit\n"
              "250 shot " + asked + "\n"
              "260 key LEFT down\n262 key LEFT up\n"
              "270 key RETURN down\n272 key RETURN up\n");
    ASSERT_EQ(RunGame((dir.Path() / "script.txt").string()), 0);

    Shot idle(before);
    ASSERT_NE(idle.surface, nullptr) << IMG_GetError();
    Shot shot(asked);
    ASSERT_NE(shot.surface, nullptr) << IMG_GetError();
    EXPECT_EQ(shot.surface->w, 800);
    EXPECT_EQ(shot.surface->h, 600);

    // Nothing stands behind the dialog yet; the dialog panel fills the middle of the screen.
    EXPECT_EQ(idle.Count(0, 0, 800, 600, NotBlack), 0);
    EXPECT_GT(shot.Count(250, 230, 550, 370, NotBlack), 300 * 140 / 2);
    EXPECT_EQ(shot.Count(0, 0, 800, 150, NotBlack), 0);
    // The question's glyphs: white text on the line where the first line of text sits.
    EXPECT_GT(shot.Count(255, 242, 400, 264, White), 60);
    // The two buttons carry their labels.
    EXPECT_GT(shot.Count(300, 300, 500, 372, White), 40);
}

TEST(EndToEnd, NoKeepsTheGameRunning) {
    zvtest::TempDir dir;
    const std::string after = (dir.Path() / "after.png").string();
    dir.Write("script.txt",
              "200 quit\n"
              "260 key RETURN down\n262 key RETURN up\n"  // the question starts on No
              "330 shot " + after + "\n"
              "340 quit\n"
              "400 key LEFT down\n402 key LEFT up\n"
              "410 key RETURN down\n412 key RETURN up\n");
    ASSERT_EQ(RunGame((dir.Path() / "script.txt").string()), 0);
    Shot shot(after);
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(shot.Count(0, 0, 800, 600, NotBlack), 0);
}

}  // namespace
