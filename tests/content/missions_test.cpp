// The default items and missions in the game folder, read with the game's item table and sea loader.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/gunnery.h"
#include "campaign/items.h"
#include "campaign/mission.h"
#include "campaign/sea_file.h"
#include "content_files.h"
#include "ship/ship_file.h"
#include "util/path.h"

namespace {

using zvtest::content::Fields;
using zvtest::content::GameFolder;
using zvtest::content::Lines;
using zvtest::content::U8;

TEST_F(GameFolder, ItemsCoverEveryKindWithTheirIcons) {
    ASSERT_GE(zv::LoadItemList(g()), 9);
    std::set<int> kinds;
    std::set<std::string> names;
    for (const zv::ItemDef& item : g().items.defs) {
        SCOPED_TRACE(U8(item.itemName));
        EXPECT_TRUE(names.insert(item.itemName).second) << "names are unique: items are found by name";
        int w = 0, h = 0;
        ASSERT_TRUE(g().kit.ImageSize(item.icon, w, h)) << "icon";
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        EXPECT_NE(item.description[0], '\0');
        EXPECT_LE(zvtest::content::SplitBars(item.description).size(), 2u) << "the acquisition panel shows two lines";
        EXPECT_TRUE(item.noBox == 0 || item.noBox == 1);
        // Kinds that work for a while or pay money need an amount.
        if (item.kind == 1 || item.kind == 2 || item.kind == 5 || item.kind == 6) {
            EXPECT_GT(item.value, 0.0);
        }
        kinds.insert(item.kind);
    }
    for (int kind = 1; kind <= 9; ++kind) EXPECT_EQ(kinds.count(kind), 1u) << "kind " << kind;
    // A random box has something to give.
    int boxable = 0;
    for (const zv::ItemDef& item : g().items.defs) boxable += item.kind >= 0 && item.kind != 8 && item.noBox == 0;
    EXPECT_GE(boxable, 5);
    zv::ReleaseItems(g().kit, g().items);
}

// Every sea file under Data\Sea, as the mission list finds them.
void FindSeaFiles(const std::string& folder, std::vector<std::string>& out) {
    for (const util::DirEntry& e : util::ListDirectory(folder)) {
        const std::string path = folder + "\\" + e.name;
        if (!e.isFile) FindSeaFiles(path, out);
        else out.push_back(path);
    }
}

std::vector<std::string> SetDropNames(const std::string& seaText) {
    std::vector<std::string> names;
    for (const std::string& line : Lines(seaText)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 2 && f[0] == "@SetDropItem") names.push_back(f[1]);
    }
    return names;
}

class Missions : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        ASSERT_GE(zv::LoadItemList(g()), 1);
        FindSeaFiles("Data\\Sea", seas_);
        ASSERT_GE(seas_.size(), 4u);
    }
    void TearDown() override {
        zv::ReleaseItems(g().kit, g().items);
        GameFolder::TearDown();
    }
    // Loads the mission in battle mode after the player's ship has been put in slot 0 (as a sortie does).
    void LoadBattle(const std::string& path) {
        // The harbor releases the last battle's land between sorties.
        if (g().mission.setup.landModel != kit::kInvalid) g().kit.DeleteModel(g().mission.setup.landModel);
        g().mission.setup.landModel = kit::kInvalid;
        ASSERT_EQ(zv::ReadShipFile(g(), nullptr, 0, "Data\\Ship\\Starter\\Hayate.dat", 0, 0, 0, 0), zv::ShipReadOk);
        g().mission.ShipCount = 0;
        zv::LoadSea(g(), path, 0, 0);
    }
    std::vector<std::string> seas_;
};

TEST_F(Missions, SummariesHaveTheirTextsLevelsRewardAndDrops) {
    std::set<std::string> titles;
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        std::string text;
        ASSERT_TRUE(util::ReadWholeFile(path, text));
        zv::ClearDrops(g().mission);
        zv::LoadSea(g(), path, 1, 0);
        const zv::MissionInfo& info = g().mission.info;
        EXPECT_NE(info.title[0], '\0');
        EXPECT_TRUE(titles.insert(info.title).second) << "titles are unique";
        EXPECT_GE(zvtest::content::SplitBars(info.overview).size(), 2u);
        EXPECT_GT(info.nextSeaLevel, info.seaLevel);
        EXPECT_GT(info.reward, 10);
        EXPECT_EQ(info.sortieCost, info.reward / 10);
        // Every drop names an item of the table, so each line is taken.
        const std::vector<std::string> drops = SetDropNames(text);
        EXPECT_GE(drops.size(), 1u);
        EXPECT_LE(drops.size(), 5u);
        for (std::size_t i = 0; i < drops.size(); ++i) {
            EXPECT_GE(zv::FindItem(g().items, drops[i]), 0) << U8(drops[i]);
            EXPECT_EQ(std::string(g().mission.drops[i].itemName), drops[i]);
        }
    }
    // The block granted by a mission's title ("BlockE" rows) has that mission.
    for (int i = 0; i < g().tables.blocks.BlockDefCount; ++i) {
        const zv::BlockDef& b = *g().tables.blocks.Find(i);
        if (b.ExtraText[0]) {
            EXPECT_EQ(titles.count(b.ExtraText), 1u) << U8(b.Name) << " is granted by " << U8(b.ExtraText);
        }
    }
}

TEST_F(Missions, BattlesPlaceEveryShipTheyNameWithItsComputerControl) {
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        LoadBattle(path);
        const zv::MissionState& m = g().mission;
        ASSERT_GE(m.ShipCount, 2);
        EXPECT_GT(g().ships[0].liveBlocks, 0) << "the player's ship stays in slot 0";
        EXPECT_EQ(m.ai[0].slot, -1) << "the player steers slot 0";
        for (int k = 1; k < m.ShipCount; ++k) {
            const zv::BattleShip& ship = g().ships[k];
            EXPECT_GT(ship.liveBlocks, 0) << "slot " << k << " " << U8(ship.name);
            EXPECT_EQ(m.ai[k].slot, k) << "slot " << k;
            // Every ship engages within some range, except the moored targets of the practice range.
            if (m.ai[k].behaviour != zv::ComputerNoShake) EXPECT_GT(m.ai[k].behaviourParam, 0.0) << "slot " << k;
            EXPECT_NE(ship.name[0], '\0') << "slot " << k;
            // Surface ships float with their second row at the sea; aircraft fly, submarines surface.
            if (ship.kind == 0) {
                EXPECT_EQ(ship.position[1], -30.0f) << "slot " << k;
            }
            if (ship.kind == 1) {
                EXPECT_GT(ship.position[1], 0.0f) << "slot " << k;
            }
            if (ship.kind == 2) {
                EXPECT_EQ(ship.position[1], 0.0f) << "slot " << k;
            }
        }
        // Sinking the other side wins; the player's ship is needed.
        EXPECT_GT(m.setup.winTable[1].sink, 0.0);
        EXPECT_LT(m.setup.winTable[0].sink, 0.0);
        EXPECT_EQ(g().ships[0].slotRole, 1);
        EXPECT_GE(m.setup.bgmIndex, 0);
        EXPECT_LE(m.setup.bgmIndex, 7);
        // Every scene a mission names is there.
        std::vector<std::string> scenes = {m.setup.openingScene, m.setup.playerSunkScene, m.setup.timeLimitScene,
                                           m.setup.impossibleScene};
        for (const zv::WinRow& row : m.setup.winTable) {
            scenes.push_back(row.sinkScene);
            scenes.push_back(row.disableScene);
        }
        if (m.setup.capture.enabled) {
            scenes.push_back(m.setup.capture.scene);
            scenes.push_back(m.setup.capture.contestedScene);
        }
        for (const std::string& s : scenes) {
            if (!s.empty()) {
                EXPECT_TRUE(util::FileExists(s)) << U8(s);
            }
        }
    }
}

TEST_F(Missions, TheFourKindsOfMissionAreThere) {
    int duels = 0, fleets = 0, captures = 0, timedIslands = 0;
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        LoadBattle(path);
        const zv::MissionState& m = g().mission;
        int enemies = 0, allies = 0;
        for (int k = 1; k < m.ShipCount; ++k) (g().ships[k].side == 0 ? allies : enemies) += 1;
        duels += enemies == 1 && allies == 0;
        fleets += allies >= 1 && enemies >= 3;
        if (m.setup.capture.enabled) {
            ++captures;
            EXPECT_EQ(m.setup.capture.side, 0);
            EXPECT_GT(m.setup.capture.points, 0.0);
            EXPECT_GT(g().ships[0].captureRate, 0.0) << "the player can take the point";
        }
        if (m.setup.landModel != kit::kInvalid && m.setup.timeLimit > 0) {
            ++timedIslands;
            EXPECT_NE(m.setup.fogMode, 0);
            EXPECT_LT(m.setup.timeLimitPoints, 0.0) << "running out of time loses";
        }
    }
    EXPECT_GE(duels, 1);
    EXPECT_GE(fleets, 1);
    EXPECT_GE(captures, 1);
    EXPECT_GE(timedIslands, 1);
}

// Ships start clear of the land: no block's line touches it (the test the battle runs to put ships
// aground, with twice its radius for room to turn).
TEST_F(Missions, ShipsStartClearOfTheLand) {
    int withLand = 0;
    std::vector<kit::HitPolygon> hits;
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        LoadBattle(path);
        const zv::MissionState& m = g().mission;
        if (m.setup.landModel == kit::kInvalid) continue;
        ++withLand;
        for (int k = 0; k < m.ShipCount; ++k) {
            const zv::BattleShip& ship = g().ships[k];
            if (ship.kind == 1) continue;  // aircraft fly over it
            for (int l = 0; l < zv::ShipGrid; ++l)
                for (int c = 0; c < zv::ShipGrid; ++c) {
                    if (ship.lineBlockCount[l][c] <= 0) continue;
                    const float* o = ship.cells[l][0][c].offset;
                    const kit::Vec3 p{ship.position[0] + o[0], ship.position[1] + o[1], ship.position[2] + o[2]};
                    EXPECT_EQ(g().kit.CollideCapsule(m.setup.landModel, p, p + kit::Vec3{0.0f, 30.0f, 0.0f}, 60.0f,
                                                     hits, 1),
                              0)
                        << U8(ship.name) << " line " << l << ',' << c;
                }
        }
    }
    EXPECT_GE(withLand, 2);
}

// An opening camera set by the mission looks at the player's ship (yaw 90 degrees looks along +z, positive pitch down).
TEST_F(Missions, TheOpeningCameraLooksAtThePlayersShip) {
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        LoadBattle(path);
        const zv::MissionSetup& s = g().mission.setup;
        if (!s.cameraSet) continue;  // the sortie puts the camera behind the player's ship
        const float cp = std::cos(s.cameraPitch);
        const float view[3] = {-std::cos(s.cameraYaw) * cp, -std::sin(s.cameraPitch), std::sin(s.cameraYaw) * cp};
        const zv::BattleShip& ship = g().ships[0];
        float to[3] = {ship.position[0] + ship.middle[0] - s.cameraPosition[0],
                       ship.position[1] + ship.middle[1] - s.cameraPosition[1],
                       ship.position[2] + ship.middle[2] - s.cameraPosition[2]};
        const float length = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
        ASSERT_GT(length, 0.0f);
        const float along = (view[0] * to[0] + view[1] * to[1] + view[2] * to[2]) / length;
        EXPECT_GT(along, 0.9f) << "the ship is within about 25 degrees of the view's middle";
        EXPECT_LT(length, 2000.0f);
    }
}

}  // namespace
