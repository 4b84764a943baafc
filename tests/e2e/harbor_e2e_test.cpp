// Building a ship in the real game's harbor from an empty ship, by input script: past the title, the
// first run's starting ship taken and cleared with Delete, then a hull chosen with
// the wheel, then a bridge, an engine, a magazine, a fuel tank and a turret from the block list, a
// turn with Q undone and redone, the ship named, saved into slot 0, cleared with Delete and loaded
// back. Run twice in two fresh copies of the game folder, the two slot files are the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "e2e/script_builder.h"

namespace {

namespace fs = std::filesystem;
using zvtest::LinkCopy;
using zvtest::Read;
using zvtest::Script;
using zvtest::Write;

// The camera starts at (0, 120, -200) looking along +z. Walking forward 78 frames puts the first
// block at layer 0, row 4, column 8; every later block goes on the face in front of the eye, one
// column nearer, and the camera steps back a cell after each.
std::string BuildingScript(const fs::path& shots) {
    Script s;
    auto shot = [&](int f, const char* name) { s.Add(f, "shot " + (shots / (std::string(name) + ".png")).string()); };
    s.Click(10);          // past the logo
    s.Key(60, "RETURN");  // the title's intro completed
    s.Key(90, "RETURN");  // 開始
    s.Click(150);         // the opening movie skipped
    // The first run: the starting-ship choice takes the first ship; in the harbor, Delete clears it.
    const int t = 180;
    s.Key(t + 140, "RETURN");  // past the notice
    s.Key(t + 200, "RETURN");  // this ship
    s.Key(t + 270, "RETURN");  // "この艦でよろしいですか？" はい
    s.Key(t + 340, "DELETE");
    s.Key(t + 390, "LEFT");
    s.Key(t + 400, "RETURN");  // はい: every block refunded
    shot(t + 440, "empty");
    const int b = t + 460;
    s.Key(b, "W", 78);
    s.Add(b + 85, "wheel -1");  // towards the player: the first block row, the hull
    s.Click(b + 95);
    int f = b + 110;
    // Block list categories 3 bridge, 2 engine, 4 magazine, 5 fuel tank, 1 turret (its second entry).
    const int picks[][3] = {{3, 120, 150}, {2, 120, 150}, {4, 120, 150}, {5, 120, 150}, {1, 260, 150}};
    for (const auto& p : picks) {
        s.Key(f, "B");
        s.Click(f + 20, 55 + 100 * p[0], 72);
        s.Click(f + 40, p[1], p[2]);
        if (p[0] == 1) shot(f + 50, "blocklist");
        s.Key(f + 55, "X");
        s.Click(f + 70);
        if (p[0] != 1) s.Key(f + 80, "S", 7);
        f += 95;
    }
    shot(f, "building");
    s.Key(f += 10, "T");  // free target: the turret's own cell
    s.Key(f += 15, "Q");
    shot(f += 10, "turned");
    s.Ctrl(f += 10, "Z");
    shot(f += 10, "undone");
    s.Ctrl(f += 5, "Y");
    shot(f += 10, "redone");
    s.Key(f += 5, "ESCAPE");
    s.Click(f += 35, 400, 285);  // the menu's rename entry
    s.Key(f += 60, "RETURN");    // start typing
    f += 10;
    for (int i = 0; i < 10; ++i) s.Key(f += 4, "BACK");  // the old name gone
    s.Add(f += 4, reinterpret_cast<const char*>(u8"text 試作艦"));
    shot(f += 10, "naming");
    s.Key(f += 5, "RETURN");
    s.Key(f += 60, "RETURN");  // "この艦名でよろしいですか？" はい
    s.Ctrl(f += 80, "S");
    shot(f += 60, "slots");
    s.Click(f += 10, 400, 200);  // slot 0
    s.Key(f += 60, "ESCAPE");
    s.Key(f += 50, "DELETE");
    s.Key(f += 55, "LEFT");
    s.Key(f += 5, "RETURN");
    shot(f += 55, "cleared");
    s.Ctrl(f += 10, "L");
    s.Click(f += 70, 400, 200);
    shot(f += 60, "loaded");
    s.Add(f += 10, "quit");
    s.Key(f + 40, "LEFT");
    s.Key(f + 50, "RETURN");
    return s.Text();
}

struct BuildRun {
    int code = -9;
    std::string slotFile;
    nlohmann::json ship, save;
};

BuildRun BuildInFreshFolder(const fs::path& root, const std::string& name) {
    BuildRun run;
    const fs::path folder = root / name, shots = root / (name + "_shots");
    LinkCopy(ZV_GAME_DIR, folder);
    fs::remove(folder / "Data" / "SaveGame.dat");
    fs::remove(folder / "Data" / "Ship" / "ShipData0.dat");
    fs::create_directories(shots);
    Write(root / (name + ".txt"), BuildingScript(shots));
    setenv("ZV_INPUT_SCRIPT", (root / (name + ".txt")).c_str(), 1);
    run.code = zvtest::RunProgramIn(folder, "zelvane", {}, 150);
    std::fprintf(stderr, "%s: the game ended with %d\n", name.c_str(), run.code);
    unsetenv("ZV_INPUT_SCRIPT");
    run.slotFile = Read(folder / "Data" / "Ship" / "ShipData0.dat");
    const fs::path out = root / (name + "_ship.json"), saveOut = root / (name + "_save.json");
    zvtest::RunProgramIn(folder, "zvtool", {"ship", "Data\\Ship\\ShipData0.dat"}, 60, out.string());
    zvtest::RunProgramIn(folder, "zvtool", {"save"}, 60, saveOut.string());
    run.ship = nlohmann::json::parse(Read(out), nullptr, false);
    run.save = nlohmann::json::parse(Read(saveOut), nullptr, false);
    return run;
}

TEST(EndToEndHarbor, AShipBuiltSavedClearedAndLoadedBackIsTheSameEveryTime) {
    const fs::path root = fs::path(ZV_SCRATCH_DIR) / "harbor-e2e";
    fs::remove_all(root);
    fs::create_directories(root);
    const BuildRun first = BuildInFreshFolder(root, "first");
    ASSERT_EQ(first.code, 0);
    ASSERT_FALSE(first.slotFile.empty()) << "slot 0 was written";
    ASSERT_FALSE(first.ship.is_discarded());

    EXPECT_EQ(first.ship["read"], 0);
    EXPECT_EQ(first.ship["name"], reinterpret_cast<const char*>(u8"試作艦"));
    const auto& blocks = first.ship["blocks"];
    ASSERT_EQ(blocks.size(), 6u) << first.ship.dump(1);
    // One row, column 3 (turret) to column 8 (hull), each where the script put it.
    const char8_t* names[] = {u8"12.7cm連装砲", u8"燃料槽", u8"弾薬庫", u8"ディーゼル機関", u8"艦橋", u8"船体"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(blocks[i]["layer"], 0) << i;
        EXPECT_EQ(blocks[i]["row"], 4) << i;
        EXPECT_EQ(blocks[i]["column"], 3 + i) << i;
        EXPECT_EQ(blocks[i]["name"], reinterpret_cast<const char*>(names[i])) << i;
    }
    EXPECT_NEAR(blocks[0]["turn"].get<double>(), 1.5707963, 1e-4) << "the turn was undone and redone";
    EXPECT_EQ(first.ship["sortieCheck"]["result"], 0) << "a ship that may sortie";

    // Slot 0 is the slot in use. Each clear refunded what was built (the starting ship, then the new
    // one), which the slot's credit remembers; loading the slot in use moves no money.
    ASSERT_FALSE(first.save.is_discarded());
    EXPECT_EQ(first.save["CurrentSlot"], 0) << first.save.dump(1);
    EXPECT_LT(first.save["SlotCredit"][0].get<int>(), -(1500 + 200 + 300 + 800 + 500 + 50));
    EXPECT_EQ(first.save["Funds"], 10000);
    EXPECT_EQ(first.save["ShipPath"], "Data\\Ship\\ShipData0.dat");

    const BuildRun second = BuildInFreshFolder(root, "second");
    ASSERT_EQ(second.code, 0);
    EXPECT_TRUE(first.slotFile == second.slotFile) << "the same script writes the same ship file";
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
