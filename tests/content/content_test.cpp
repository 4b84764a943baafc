// The default content as the build lays it out in the game folder: tables, ships, items, the
// starting ships, the harbor models and the missions, read the way the game reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "campaign/added_models.h"
#include "content_files.h"
#include "data/block_table.h"
#include "data/cannon_table.h"
#include "ship/assembly.h"
#include "ship/figures.h"
#include "ship/ship_file.h"
#include "util/cp932.h"
#include "util/path.h"

namespace {

using zvtest::content::Fields;
using zvtest::content::GameFolder;
using zvtest::content::Lines;
using zvtest::content::U8;

TEST_F(GameFolder, EveryBlockModelAndEveryShellModelLoads) {
    const zv::BlockTable& blocks = g().tables.blocks;
    ASSERT_GT(blocks.BlockDefCount, 0);
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        if (b.Model == -1 && b.TexValue != 0) continue;  // a texture row has no model
        EXPECT_NE(b.Model, kit::kInvalid) << "block " << i << ' ' << U8(b.Name);
        EXPECT_GT(b.Scale, 0.0f) << U8(b.Name);
    }
    const zv::CannonTable& cannons = g().tables.cannons;
    ASSERT_GT(cannons.CannonDefCount, 0);
    for (int i = 0; i < cannons.CannonDefCount; ++i) {
        const zv::CannonDef& c = *cannons.Find(i);
        if (c.WeaponType == zv::WeaponCarriedShip) continue;  // launches a ship, fires no shell
        EXPECT_NE(c.ShellModel, kit::kInvalid) << "cannon " << i << ' ' << U8(c.Name);
    }
}

TEST_F(GameFolder, EveryTurretHasACannonOfExactlyItsNameAndEveryLauncherItsShip) {
    const zv::BlockTable& blocks = g().tables.blocks;
    const zv::CannonTable& cannons = g().tables.cannons;
    for (int i = 0; i < blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *blocks.Find(i);
        if (b.Kind != zv::BlockTurret) continue;
        EXPECT_GE(zv::FindCannon(cannons, b.Name), 0) << "turret " << U8(b.Name) << " has no cannon";
    }
    for (int i = 0; i < cannons.CannonDefCount; ++i) {
        const zv::CannonDef& c = *cannons.Find(i);
        if (c.WeaponType != zv::WeaponCarriedShip) continue;
        EXPECT_GE(c.Penetration, 0) << U8(c.Name) << ": its carried ship was not read";
    }
    ASSERT_GE(cannons.CarriedShipCount, 1);
}

// Every ship file the build made from a blueprint (Data\Ship\<folder>\*.dat; the harbor's own save
// slots sit directly in Data\Ship and are not content).
std::vector<std::string> ContentShips() {
    std::vector<std::string> out;
    for (const util::DirEntry& folder : util::ListDirectory("Data\\Ship")) {
        if (folder.isFile) continue;
        for (const util::DirEntry& f : util::ListDirectory("Data\\Ship\\" + folder.name)) {
            if (f.isFile && f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".dat") == 0)
                out.push_back("Data\\Ship\\" + folder.name + "\\" + f.name);
        }
    }
    return out;
}

TEST_F(GameFolder, EveryContentShipLoadsAndPassesTheSortieCheckOfItsKind) {
    const std::vector<std::string> ships = ContentShips();
    ASSERT_GE(ships.size(), 17u);  // three starting ships, twelve computer ships, a target hulk and the carried fighter
    std::map<int, int> kinds;
    for (const std::string& path : ships) {
        SCOPED_TRACE(U8(path));
        ASSERT_EQ(zv::ReadShipFile(g(), nullptr, 1, path, 0, 0, 0, 0), zv::ShipReadOk);
        const zv::BattleShip& ship = g().ships[1];
        EXPECT_GT(ship.liveBlocks, 0);
        EXPECT_NE(ship.name[0], '\0');
        EXPECT_STREQ(g().ships.lastModTag, "Data");
        EXPECT_EQ(zv::SumParams(g(), 1, 3), 1.0) << "one command block";
        const zv::SortieVerdict v = zv::JudgeSortie(g(), 1);
        // Target hulks ("TG_") are moored without guns: the one check they fail is the turret's.
        const bool target = path.find("\\TG_") != std::string::npos;
        EXPECT_EQ(v.step, target ? 2 : 0) << (v.message ? U8(v.message) : std::string());
        EXPECT_EQ(v.result, target ? 1 : 0);
        // Every turret block has its gun: no mount without gun data.
        for (int i = 0; i < ship.weaponCount; ++i) EXPECT_GE(ship.mounts[i].cannon, 0) << "mount " << i;
        EXPECT_EQ(ship.weaponCount, ship.turretBlocks) << "at most ten turrets";
        ++kinds[ship.kind];
    }
    EXPECT_GE(kinds[0], 10) << "surface ships";
    EXPECT_GE(kinds[1], 2) << "aircraft";
    EXPECT_GE(kinds[2], 2) << "submarines";
}

TEST_F(GameFolder, TheCarriedFighterIsAnArmedAircraft) {
    ASSERT_EQ(zv::ReadShipFile(g(), nullptr, 1, "Data\\Ship\\Carried\\Fighter1.dat", 0, 0, 0, 0), zv::ShipReadOk);
    EXPECT_EQ(g().ships[1].kind, 1);
    EXPECT_GE(g().ships[1].weaponCount, 1);
}

TEST_F(GameFolder, StartingShipsLoadAndDiffer) {
    std::string text;
    ASSERT_TRUE(util::ReadWholeFile("Data\\ShipData.txt", text));
    std::set<std::string> names;
    std::set<int> prices;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty() || f[0] != "Ship") continue;
        ASSERT_EQ(f.size(), 3u) << U8(line);
        SCOPED_TRACE(U8(f[1]));
        EXPECT_TRUE(util::IsSafeGamePath(f[1]));
        ASSERT_EQ(zv::ReadShipFile(g(), nullptr, 0, f[1], 0, 0, 0, 0), zv::ShipReadOk);
        EXPECT_EQ(zv::JudgeSortie(g(), 0).step, 0);
        EXPECT_EQ(g().ships[0].kind, 0) << "starting ships are surface ships";
        // The description is two lines for the two lines of the choice screen.
        EXPECT_EQ(zvtest::content::SplitBars(f[2]).size(), 2u);
        names.insert(g().ships[0].name);
        int price = 0;
        for (int k = 0; k < g().ships[0].blockListCount; ++k) {
            const zv::GridPos& p = g().ships[0].blockList[k];
            price += g().tables.blocks.Find(g().ships[0].cells[p.layer][p.row][p.column].blockType)->Price;
        }
        prices.insert(price);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(prices.size(), 3u);
    EXPECT_LT(*prices.begin(), 9900) << "the cheapest leaves the player some money";
}

TEST_F(GameFolder, HarborModelsLoad) {
    std::string text;
    ASSERT_TRUE(util::ReadWholeFile("Data\\AddModel.dat", text));
    int dock = 0, added = 0;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        if (f[0] == "LoadDoc") {
            ASSERT_EQ(f.size(), 14u) << U8(line);
            ++dock;
        } else if (f[0] == "AddModel") {
            ASSERT_EQ(f.size(), 14u) << U8(line);
            EXPECT_TRUE(util::IsSafeGamePath(f[10])) << U8(f[10]);
            ++added;
        } else {
            continue;
        }
        SCOPED_TRACE(U8(line));
        const std::string& model = f[0] == "LoadDoc" ? f[1] : f[2];
        const int handle = g().kit.LoadModel(model);
        EXPECT_NE(handle, kit::kInvalid);
        if (handle != kit::kInvalid) g().kit.DeleteModel(handle);
    }
    EXPECT_EQ(dock, 1);
    EXPECT_GE(added, 3);
    EXPECT_LE(added, 20);
}

// The game's own loader on the default harbor: every model stands with its plate, on a dock.
TEST_F(GameFolder, TheHarborLoadsItsAddedModelsAndTheDock) {
    zv::LoadAddedModels(g());
    int loaded = 0;
    for (int i = 0; i < zv::AddedModelUsable; ++i) {
        const zv::AddedModel& m = g().addedModels.entries[i];
        if (!m.inUse) continue;
        SCOPED_TRACE(U8(m.name));
        ++loaded;
        EXPECT_NE(m.model, kit::kInvalid);
        EXPECT_EQ(m.plate != kit::kInvalid, m.name[0] != '\0');
    }
    EXPECT_GE(loaded, 3);
    zv::LoadDock(g());
    EXPECT_NE(g().addedModels.dock, kit::kInvalid);
    EXPECT_TRUE(g().kit.CollideSegment(g().addedModels.dock, {240, 200, 240}, {240, -200, 240}).hit)
        << "the berth has a floor";
    zv::ReleaseAddedModels(g());
}

// The build writes every text of the content as CP932 with CR LF line ends.
TEST_F(GameFolder, ConvertedTextsEndTheirLinesWithCrLf) {
    std::vector<std::string> files = {"Data\\BlockList.txt", "Data\\CannonList.txt", "Data\\ItemList.txt",
                                      "Data\\ShipData.txt", "Data\\AddModel.dat"};
    for (const char* folder : {"Data\\Sea", "Data\\ADV\\Sea"}) {
        for (const util::DirEntry& e : util::ListDirectory(folder)) {
            if (e.isFile) files.push_back(std::string(folder) + "\\" + e.name);
        }
    }
    ASSERT_GE(files.size(), 10u);
    for (const std::string& path : files) {
        std::string text;
        ASSERT_TRUE(util::ReadWholeFile(path, text)) << U8(path);
        ASSERT_FALSE(text.empty()) << U8(path);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << U8(path);
        for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << U8(path) << " byte " << i;
        }
    }
    // Japanese text arrives as the game's CP932 (plain literals here are CP932 too).
    std::string items;
    ASSERT_TRUE(util::ReadWholeFile("Data\\ItemList.txt", items));
    EXPECT_NE(items.find("Item,軍資金袋,"), std::string::npos);
}

}  // namespace
