// Loading the tables and assembling ships: 41 full 16 x 16 x 16 ships built from a design, as a
// mission with every slot in use does at its start; and reading a ship file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game.h"
#include "kit/kit.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/ship_file.h"

namespace {

// A closed box of eight corners and six quads, 10 units along each edge and centred on the origin.
const char* kCube =
    "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
    "Material 1 {\r\n\t\"mat\" col(0.8 0.8 0.8 1.0)\r\n}\r\n"
    "Object \"box\" {\r\n\tvertex 8 {\r\n"
    "\t\t-5 -5 -5\r\n\t\t5 -5 -5\r\n\t\t5 5 -5\r\n\t\t-5 5 -5\r\n"
    "\t\t-5 -5 5\r\n\t\t5 -5 5\r\n\t\t5 5 5\r\n\t\t-5 5 5\r\n\t}\r\n"
    "\tface 6 {\r\n"
    "\t\t4 V(0 1 2 3) M(0)\r\n\t\t4 V(4 7 6 5) M(0)\r\n\t\t4 V(0 4 5 1) M(0)\r\n"
    "\t\t4 V(1 5 6 2) M(0)\r\n\t\t4 V(2 6 7 3) M(0)\r\n\t\t4 V(3 7 4 0) M(0)\r\n\t}\r\n}\r\nEof\r\n";

// Row order matters: the third field numbers the rows 0 to 3, and the cells built in Bench pick
// their type from that same range.
const char* kBlocks =
    "Block,Hull,0,cube.mqo,10,100,5,0,0,0,0,hull,0,0\r\n"
    "Block,Gun,1,cube.mqo,20,50,20,0,0,0,0,gun,2.5,0\r\n"
    "Block,Engine,2,cube.mqo,10,80,30,0,0,0,0,engine,3:1.5,1\r\n"
    "Block,Bridge,3,cube.mqo,10,40,10,0,0,0,0,bridge,0,0\r\n";
const char* kCannons = "Cannon,Gun,0,60,3,5,cube.mqo,10,5,1,20,fire.wav,hit.wav,0,0,0\r\n";

// A game on the headless kit in a scratch folder, with the tables loaded.
struct Bench {
    // The working directory moves to the scratch folder before the cube is written, because the
    // table rows name cube.mqo without a folder. The model must also exist before the two parse
    // calls, which are given the kit to load it with.
    Bench() {
        char pattern[] = "/tmp/zvbench-XXXXXX";
        folder = mkdtemp(pattern);
        old = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::ofstream("cube.mqo", std::ios::binary) << kCube;
        kit = kit::MakeKit(kit::Backends::Headless);
        kit->Init(kit::StartOptions{});
        g = std::make_unique<zv::Game>(*kit);
        zv::ParseBlockList(kBlocks, g->tables.blocks, kit.get());
        zv::ParseCannonList(kCannons, g->tables.cannons, kit.get());
        zv::ShipDesign& d = *g->ships.working;
        // Neighbouring columns step through all four block types, so the ship is an even mix with
        // no empty cell. Layer 1, row 2, column 3 gives 7 + 6 + 3 = 16, and 16 % 4 = 0, a Hull.
        for (int l = 0; l < 16; ++l)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) d.cells[l][r][c] = {1, (l * 7 + r * 3 + c) % 4, {0, 0, 0}};
        // The formula gives 0 for this corner, so it is set to a Bridge by hand.
        d.cells[0][0][0].blockType = 3;
        std::snprintf(d.name, sizeof d.name, "Bench");
    }
    // Teardown runs backwards through the setup: slots and tables go while the game and kit still
    // exist, and the game goes before the kit it was built on ends. The old directory is restored
    // before the scratch folder is deleted, so the process is not left in a removed folder.
    ~Bench() {
        for (int s = 0; s < zv::ShipSlotTotal; ++s) zv::ResetSlot(*g, s, 0);
        zv::ReleaseTables(*kit, g->tables);
        g.reset();
        kit->End();
        std::filesystem::current_path(old);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::filesystem::path old;
    std::unique_ptr<kit::Kit> kit;
    std::unique_ptr<zv::Game> g;
};

// Arg 0: every block copy builds its own collision grid, as assembly first did; 1: copies set up
// alike share one.
void BM_AssembleFullFleet(benchmark::State& state) {
    Bench b;
    b.kit->ShareCollisionGrids(state.range(0) != 0);
    // The kit's count is a running total, so the grids built during setup are subtracted to leave
    // those of the timed loop.
    const long long gridsBefore = b.kit->CollisionGridsBuilt();
    for (auto _ : state) {
        for (int s = 0; s < zv::ShipSlotTotal; ++s) zv::BuildFromEditor(*b.g, s, 0.0f);
        benchmark::DoNotOptimize(b.g->ships[40].weight);
    }
    // 4096 is 16 x 16 x 16, the cells of one full ship, so the rate reads as blocks assembled per
    // second.
    state.SetItemsProcessed(state.iterations() * zv::ShipSlotTotal * 4096);
    state.counters["gridsPerFleet"] =
        static_cast<double>(b.kit->CollisionGridsBuilt() - gridsBefore) / static_cast<double>(state.iterations());
    int copies = 0;
    // All slots are built from the same design, so the last one stands for the whole fleet.
    for (auto& layer : b.g->ships[40].cells)
        for (auto& row : layer)
            for (auto& cell : row) copies += cell.model != kit::kInvalid;
    state.counters["modelCopiesPerShip"] = copies;
}
BENCHMARK(BM_AssembleFullFleet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A table of 200 block rows and 50 cannon rows, each row loading its model, as a large mod's tables do.
void BM_LoadTables(benchmark::State& state) {
    Bench b;
    std::string blocks, cannons;
    // Fifty rounds of the four block rows make 200, with names repeating; the cannon rows get
    // distinct names, Gun0 to Gun49.
    for (int i = 0; i < 50; ++i) {
        blocks += kBlocks;
        cannons += std::string("Cannon,Gun") + std::to_string(i) + ",0,60,3,5,cube.mqo,10,5,1,20,fire.wav,hit.wav,0,0,0\r\n";
    }
    for (auto _ : state) {
        zv::ParseBlockList(blocks, b.g->tables.blocks, b.kit.get());
        zv::ParseCannonList(cannons, b.g->tables.cannons, b.kit.get());
    }
    state.counters["blockRows"] = b.g->tables.blocks.BlockDefCount;
    state.counters["cannonRows"] = b.g->tables.cannons.CannonDefCount;
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond);

void BM_ReadFullShipFile(benchmark::State& state) {
    Bench b;
    // The file is built and written once outside the loop, so only reading is timed.
    zv::BuildFromEditor(*b.g, 0, 0.0f);
    zv::WriteShipFile(*b.g, "full.dat", 0);
    for (auto _ : state) benchmark::DoNotOptimize(zv::ReadShipFile(*b.g, nullptr, 1, "full.dat", 0, 0, 0, 0));
}
BENCHMARK(BM_ReadFullShipFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
