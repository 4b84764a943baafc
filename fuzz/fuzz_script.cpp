// Feeds arbitrary bytes to the event-script interpreter as a script file, run on a headless game in
// a scratch game folder with a tiny block and item table. Whatever the script names, nothing may be
// written beside the game folder: a guard file there must stay the only other entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "scratch_folder.h"
#include "app/game.h"
#include "campaign/items.h"
#include "campaign/script.h"
#include "data/block_table.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

const char* const kBlocks =
    "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
    "Block,Bridge,3,b.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n";
const char* const kItems = "Item,Anchor,a.png,9,d,0,l,0\r\nItem,Gold,g.png,2,d,500,l,0\r\n";

// <root>/game is the game folder; <root>/guard.txt sits beside it.
struct World {
    std::string root, game;
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> g;
};

World& TheWorld() {
    static World* world = [] {
        char root[] = "/tmp/zv-fuzz-script-XXXXXX";
        if (!mkdtemp(root)) std::abort();
        auto* w = new World;
        w->root = root;
        w->game = w->root + "/game";
        if (mkdir(w->game.c_str(), 0755) != 0) std::abort();
        if (std::FILE* f = std::fopen((w->root + "/guard.txt").c_str(), "wb")) {
            std::fputs("guard", f);
            std::fclose(f);
        } else {
            std::abort();
        }
        // The kit is not started: dialogs answer at once and the control hint is not waited for.
        w->kit = kit::MakeKit(kit::Backends::Headless);
        if (!w->kit) std::abort();
        w->g = std::make_unique<zv::Game>(*w->kit);
        zv::ParseBlockList(kBlocks, w->g->tables.blocks, nullptr);
        zv::ParseItemList(kItems, w->g->items, nullptr);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(TheWorld().root, ignored);
        });
        return w;
    }();
    return *world;
}

void CheckOutside(const World& w) {
    int entries = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(w.root, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "game" && name != "guard.txt") std::abort();
        ++entries;
    }
    if (ec || entries != 2) std::abort();
    std::FILE* f = std::fopen((w.root + "/guard.txt").c_str(), "rb");
    if (!f) std::abort();
    char text[8] = {};
    const std::size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    if (n != 5 || std::string(text, 5) != "guard") std::abort();
}

using fuzzing::InScratchFolder;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    std::error_code ec;
    fs::remove_all(w.game, ec);
    fs::create_directories(w.game + "/Data/SCR", ec);
    {
        InScratchFolder inside(w.game);
        std::FILE* f = std::fopen("Data/SCR/f.txt", "wb");
        if (!f) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        const int owner = size > 0 ? static_cast<int>(data[0] % 23) - 1 : -1;  // -1 .. 21
        const int result = zv::RunScript(*w.g, "Data\\SCR\\f.txt", owner, 2000);
        if (result < -1 || result > 1) std::abort();
        w.g->run.GameState = zv::HarborEntry;
    }
    CheckOutside(w);
    return 0;
}
