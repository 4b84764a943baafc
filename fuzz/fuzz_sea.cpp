// Feeds arbitrary bytes to the sea loader as a sea file, in summary and in battle mode, on a headless
// game with a tiny block table, an item table and two ship files, and checks the loaded records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "scratch_folder.h"
#include "app/game.h"
#include "kit/kit.h"
#include "campaign/items.h"
#include "campaign/mission.h"
#include "campaign/sea_file.h"
#include "data/block_table.h"
#include "ship/ship_file.h"
#include "util/path.h"

namespace {

// The order of the rows matters, as WriteShip refers to blocks by the numbers 0 to 3.
const char* const kBlocks =
    "Block,Hull,0,h.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
    "Block,Bridge,3,b.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n"
    "Block,Wing,3,w.mqo,10,20,10,0,0,0,0,wing,1,0\r\n"
    "Block,Engine,2,e.mqo,10,80,30,0,0,0,0,engine,3:1.5,1\r\n";
const char* const kItems = "Item,Anchor,a.png,9,d,0,l,0\r\nItem,Gold,g.png,2,d,500,l,0\r\n";

// Made once and shared by all inputs. The game is built on the kit, so the kit has to exist first
// and stay alive as long as the game.
struct World {
    std::string folder;  // the scratch game folder the loader works in
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> game;
};

// Fills four cells in a row with each block type once, starting at firstType and wrapping round: 2
// gives 2, 3, 0, 1. The path is relative, so the caller must already be in the scratch folder.
void WriteShip(zv::Game& g, const char* path, int firstType) {
    auto design = std::make_unique<zv::ShipDesign>();
    std::strcpy(design->name, "Fuzz");
    for (int c = 0; c < 4; ++c) {
        design->cells[0][0][c].present = 1;
        design->cells[0][0][c].blockType = (firstType + c) % 4;
    }
    util::WriteFileAtomic(path, zv::FormatShipFile(*design, "", 0, "Data"));
}

using fuzzing::InScratchFolder;

World& TheWorld() {
    // The object is never deleted, so the exit handler can still reach it through TheWorld() to
    // find the folder to remove.
    static World* world = [] {
        // A writable array, because mkdtemp puts the real name in place of the X characters.
        char folder[] = "/tmp/zv-fuzz-sea-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        // Has to come before the folders and ships below, which are all made by relative paths.
        InScratchFolder inside(folder);
        mkdir("Data", 0755);
        mkdir("Data/Ship", 0755);
        mkdir("Data/Sea", 0755);
        auto* w = new World;
        w->folder = folder;
        w->kit = kit::MakeKit(kit::Backends::Headless);
        if (!w->kit || w->kit->Init(kit::StartOptions{}) != 0) std::abort();
        w->game = std::make_unique<zv::Game>(*w->kit);
        zv::ParseBlockList(kBlocks, w->game->tables.blocks, nullptr);
        zv::ParseItemList(kItems, w->game->items, nullptr);
        WriteShip(*w->game, "Data\\Ship\\a.dat", 0);
        WriteShip(*w->game, "Data\\Ship\\b.dat", 2);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(TheWorld().folder, ignored);
        });
        return w;
    }();
    return *world;
}

template <std::size_t N>
void CheckText(const char (&text)[N]) {
    // Looks at no more than the field's own N bytes, so a missing terminator is found without
    // reading on into the next field.
    if (std::memchr(text, '\0', N) == nullptr) std::abort();
}

// Runs after both loads, so it may only demand what holds in either mode.
void CheckRecords(const zv::Game& g) {
    const zv::MissionState& m = g.mission;
    // Comes before the loop over the ships at the end, which uses ShipCount as its bound for
    // indexing.
    if (m.ShipCount < 0 || m.ShipCount > zv::ShipSlotTotal) std::abort();
    if (m.dropsTaken < 0 || m.dropsTaken > zv::DropSlots) std::abort();
    const zv::MissionInfo& i = m.info;
    CheckText(i.title);
    CheckText(i.overview);
    CheckText(i.modName);
    CheckText(i.campNameA);
    CheckText(i.campNameB);
    CheckText(i.cdelList);
    CheckText(i.dayLimitDate);
    if (i.nextSeaLevel > 9998 || i.reward < 10) std::abort();
    for (const zv::DropEntry& d : m.drops) {
        CheckText(d.itemName);
        // -1 is allowed for a drop without a table entry; any other index must fall inside the
        // item table.
        if (d.itemIndex < -1 || d.itemIndex >= static_cast<int>(g.items.defs.size())) std::abort();
        if (d.percent < 0 || d.percent > 100) std::abort();
    }
    const zv::MissionSetup& s = m.setup;
    for (const zv::WinRow& row : s.winTable) {
        CheckText(row.sinkScene);
        CheckText(row.disableScene);
    }
    CheckText(s.openingScene);
    CheckText(s.impossibleScene);
    CheckText(s.playerSunkScene);
    CheckText(s.timeLimitScene);
    CheckText(s.capture.scene);
    CheckText(s.capture.contestedScene);
    // Unlike the slots below, the side has no -1 for none: it must always be a real side.
    if (s.capture.side < 0 || s.capture.side >= zv::SideCount) std::abort();
    for (const zv::NetSeat& seat : s.seats)
        if (seat.slot < -1 || seat.slot >= zv::ShipSlotTotal) std::abort();
    for (int k = 0; k < zv::ShipSlotTotal; ++k) {
        const zv::ShipAi& ai = m.ai[k];
        // Every slot is examined, not just those below ShipCount: a record holds either -1 or its
        // own index, so one filed under the wrong ship is caught.
        if (ai.slot != -1 && ai.slot != k) std::abort();
    }
    for (int k = 0; k < m.ShipCount; ++k) {
        CheckText(g.ships[k].name);
        if (g.ships[k].liveBlocks < 0 || g.ships[k].liveBlocks > zv::ShipCellCount) std::abort();
    }
}

}  // namespace

// Writes the input over the last sea file and loads it twice into the shared game, checking the
// records after each load. Because the game outlives the input, what a load starts from has to be
// cleared here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    InScratchFolder inside(w.folder);
    zv::Game& g = *w.game;
    std::FILE* f = std::fopen("Data/Sea/f.txt", "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    // Drops belong to the mission, which is kept between inputs, so they are emptied before the
    // first load.
    zv::ClearDrops(g.mission);
    zv::LoadSea(g, "Data\\Sea\\f.txt", 1, 0);
    CheckRecords(g);

    // Sets the count back so that ships from the first load are not counted in the second.
    g.mission.ShipCount = 0;
    zv::LoadSea(g, "Data\\Sea\\f.txt", 0, 0);
    CheckRecords(g);
    // Works on the mission as the second load left it; no check follows, so only a crash inside
    // the call would show.
    zv::ApplyMissionFog(g);
    return 0;
}
