// The zelvane program: picks the kit backend, makes the game context and runs the game from its folder.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/game.h"
#include "kit/credentials.h"
#include "online/http.h"
#include "kit/platform.h"
#include "kit/sdl/sdl_backend.h"
#include "app/spine.h"
#include "util/cp932.h"

int main(int argc, char** argv) {
    // The game folder is the working folder: every path the game uses is relative to it.
    const std::string folder = kit::ExecutableFolder();
    if (!folder.empty() && chdir(folder.c_str()) != 0) std::perror("chdir to the game folder");

    kit::RegisterSdlBackend(&kit::MakeSdlBackend);
    std::unique_ptr<kit::Kit> k = kit::MakeKitFromEnvironment();
    if (!k) {
        std::fprintf(stderr, "no kit backend available\n");
        return 1;
    }
    zv::Game game(*k);
    std::unique_ptr<kit::CredentialStore> store = kit::MakeDesktopCredentialStore();
    game.credentials = store.get();
    game.http = zv::MakeGameTransport(game);

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return zv::Main(game, util::Utf8ToCp932(commandLine)) == 0 ? 0 : 255;
}
