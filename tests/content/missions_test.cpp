// The default items and missions in the game folder, read with the game's item table and sea loader.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/gunnery.h"
#include "campaign/items.h"
#include "campaign/mission.h"
#include "campaign/mission_list.h"
#include "campaign/sea_file.h"
#include "content_files.h"
#include "ship/ship_file.h"
#include "util/files.h"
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

TEST_F(Missions, EveryKindOfMissionIsThere) {
    int duels = 0, fleets = 0, captures = 0, timedIslands = 0, escorts = 0, nights = 0, defences = 0;
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        LoadBattle(path);
        const zv::MissionState& m = g().mission;
        int enemies = 0, allies = 0, guarded = 0;
        for (int k = 1; k < m.ShipCount; ++k) {
            const zv::BattleShip& ship = g().ships[k];
            (ship.side == 0 ? allies : enemies) += 1;
            // An escorted ship: its loss alone fills its side's sink share.
            guarded += ship.side == 0 && ship.sinkShare >= 100.0;
        }
        duels += enemies == 1 && allies == 0;
        fleets += allies >= 1 && enemies >= 3;
        if (m.setup.capture.enabled) {
            ++captures;
            EXPECT_EQ(m.setup.capture.side, 0);
            EXPECT_GT(m.setup.capture.points, 0.0);
            EXPECT_GT(g().ships[0].captureRate, 0.0) << "the player can take the point";
        }
        if (guarded > 0) {
            ++escorts;
            EXPECT_LT(m.setup.winTable[0].sink, 0.0) << "losing the escorted ship fails the mission";
        }
        const bool timed = m.setup.timeLimit > 0;
        if (m.setup.landModel != kit::kInvalid && timed && m.setup.timeLimitPoints < 0.0) {
            ++timedIslands;
            EXPECT_NE(m.setup.fogMode, 0);
        }
        if (timed && m.setup.timeLimitPoints > 0.0) {
            // Holding out wins, so something must be lost before that: the guarded ship.
            ++defences;
            EXPECT_GE(guarded, 1);
        }
        // A night sea: the fog is dark and near.
        const int* fog = m.setup.fogColour;
        if (fog[0] + fog[1] + fog[2] < 90) {
            ++nights;
            EXPECT_EQ(m.setup.fogMode, 1);
            EXPECT_LT(m.setup.fogEnd, 5000.0f);
        }
    }
    EXPECT_GE(duels, 1);
    EXPECT_GE(fleets, 1);
    EXPECT_GE(captures, 1);
    EXPECT_GE(timedIslands, 1);
    EXPECT_GE(escorts, 1);
    EXPECT_GE(nights, 1);
    EXPECT_GE(defences, 1);
}

// The commands that name a file of the game folder, and the field that holds it.
struct NamedFile {
    const char* command;
    std::size_t field;
};
constexpr NamedFile kNamedFiles[] = {
    {"@SeaOPAdv", 1},        {"@SetSeaPCDSAdv", 1}, {"@SetSeaImpossibleAdv", 1}, {"@SetSeaWinCost", 4},
    {"@SeaSetTimeLimit", 3}, {"@SeaSetTGPos", 7},   {"@SeaSetTGPos", 9},         {"@LoadShip16", 1},
    {"@SeaLandModel", 1},
};

// Every scene, ship and model named in a sea file's text is in the built game folder (a misspelt name is
// skipped silently by the game: the scene does not play, the ship's block is left empty).
TEST_F(Missions, EveryFileASeaFileNamesIsInTheGameFolder) {
    int named = 0;
    for (const std::string& path : seas_) {
        SCOPED_TRACE(U8(path));
        std::string text;
        ASSERT_TRUE(util::ReadWholeFile(path, text));
        for (const std::string& line : Lines(text)) {
            const std::vector<std::string> f = Fields(line);
            if (f.empty()) continue;
            for (const NamedFile& n : kNamedFiles) {
                if (f[0] != n.command) continue;
                ASSERT_GT(f.size(), n.field) << U8(line);
                EXPECT_TRUE(util::IsSafeGamePath(f[n.field].c_str())) << U8(line);
                EXPECT_TRUE(util::FileExists(f[n.field])) << U8(line);
                ++named;
            }
        }
    }
    EXPECT_GE(named, static_cast<int>(seas_.size()) * 3);
}

// The campaign's seas: the balancing and test seas sit at level 90 and above, out of the campaign's reach.
constexpr int kTestSeaLevels = 90;
constexpr int kCampaignTop = 10;

struct SeaStep {
    int level, next;
    // Shown only within a window of dates (`@SetDayTimeLimit`): a player who starts outside it never
    // sees the mission, so the climb may not depend on it.
    bool dated = false;
};

// The levels every player can reach from level 0, climbing only through missions the player can see
// on any day: a mission is shown from its level on, and winning it raises the player's level to its
// next one (never lowers it).
std::set<int> ReachedLevels(const std::vector<SeaStep>& steps) {
    std::set<int> reached = {0};
    for (bool grew = true; grew;) {
        grew = false;
        for (const SeaStep& s : steps) {
            if (s.dated || reached.count(s.next)) continue;
            // Some reached level is at or above the mission's own and below the one it leads to.
            const auto from = reached.lower_bound(s.level);
            if (from != reached.end() && *from < s.next) grew = reached.insert(s.next).second || grew;
        }
    }
    return reached;
}

TEST(SeaLevelChain, ReachesOnlyWhatVisibleMissionsLeadTo) {
    struct Case {
        const char* what;
        std::vector<SeaStep> steps;
        std::set<int> reached;
    };
    const Case cases[] = {
        {"one step at a time", {{0, 1}, {1, 2}, {2, 3}}, {0, 1, 2, 3}},
        {"a jump passes over a level", {{0, 1}, {1, 3}}, {0, 1, 3}},
        {"a side mission gives the level a jump passes over", {{0, 1}, {1, 3}, {1, 2}}, {0, 1, 2, 3}},
        {"a mission shown only above the levels reached leads nowhere", {{0, 1}, {2, 3}}, {0, 1}},
        {"a mission shown from a level passed over still leads on", {{0, 2}, {1, 3}}, {0, 2, 3}},
        {"a mission that goes back or stays gives nothing", {{0, 1}, {1, 1}, {1, 0}}, {0, 1}},
        {"without a mission at level 0 nothing is reached", {{1, 2}, {2, 3}}, {0}},
        {"a dated mission does not carry the climb", {{0, 1}, {1, 2, true}, {2, 3}}, {0, 1}},
        {"a dated mission beside the chain takes nothing from it", {{0, 1}, {1, 2}, {1, 2, true}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReachedLevels(c.steps), c.reached);
    }
}

TEST_F(Missions, TheCampaignClimbsFromLevelZeroToTheTop) {
    std::vector<SeaStep> steps;
    std::vector<std::string> paths;
    for (const std::string& path : seas_) {
        zv::LoadSea(g(), path, 1, 1);
        const zv::MissionInfo& info = g().mission.info;
        if (info.seaLevel >= kTestSeaLevels) continue;
        steps.push_back({info.seaLevel, info.nextSeaLevel, info.dayLimitDate[0] != '\0'});
        paths.push_back(path);
    }
    const std::set<int> reached = ReachedLevels(steps);
    for (int level = 0; level <= kCampaignTop; ++level) EXPECT_EQ(reached.count(level), 1u) << "level " << level;
    // Every campaign mission is seen by some player, and one waits at the top.
    int atTop = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(U8(paths[i]));
        EXPECT_EQ(reached.count(steps[i].level), 1u) << "level " << steps[i].level;
        atTop += steps[i].level == kCampaignTop;
    }
    EXPECT_GE(atTop, 1) << "a mission waits at level " << kCampaignTop;
}

// A dated mission (a season's event) reads its first day as a real date, is shown at its level on every
// day of its window and on no day next to it, and waits at a level every player reaches on the way.
TEST_F(Missions, DatedMissionsShowOnlyWithinTheirWindow) {
    std::vector<SeaStep> steps;
    struct Dated {
        std::string path;
        zv::MissionInfo info;
    };
    std::vector<Dated> dated;
    for (const std::string& path : seas_) {
        zv::LoadSea(g(), path, 1, 1);
        const zv::MissionInfo& info = g().mission.info;
        if (info.seaLevel >= kTestSeaLevels) continue;
        const bool isDated = info.dayLimitDate[0] != '\0';
        steps.push_back({info.seaLevel, info.nextSeaLevel, isDated});
        if (isDated) dated.push_back({path, info});
    }
    ASSERT_GE(dated.size(), 1u) << "the New Year's review";
    const std::set<int> reached = ReachedLevels(steps);
    for (const Dated& d : dated) {
        SCOPED_TRACE(U8(d.path));
        const std::string date = d.info.dayLimitDate;
        // Eight digits, year month day, already a calendar date (a "2027-01-01" or "20270230" is not).
        ASSERT_EQ(date.size(), 8u) << date;
        ASSERT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
        const int first = std::stoi(date);
        EXPECT_EQ(util::AddDays(date, 0), first) << date;
        EXPECT_GE(d.info.dayLimitValue, 1);
        EXPECT_LE(d.info.dayLimitValue, 31) << "an event, not a season";
        const int last = util::AddDays(date, d.info.dayLimitValue);
        const int level = d.info.seaLevel;
        EXPECT_EQ(reached.count(level), 1u) << "level " << level << " is reached without dated missions";
        EXPECT_GE(level, 2) << "the newcomer's first lists stay as they are";
        for (int day = 0; day <= d.info.dayLimitValue; ++day) {
            EXPECT_TRUE(zv::MissionVisible(d.info, level, util::AddDays(date, day))) << "day " << day;
        }
        EXPECT_FALSE(zv::MissionVisible(d.info, level - 1, first)) << "below its level";
        EXPECT_FALSE(zv::MissionVisible(d.info, level, util::AddDays(date, -1))) << "the day before";
        EXPECT_FALSE(zv::MissionVisible(d.info, level, util::AddDays(date, d.info.dayLimitValue + 1)))
            << "the day after " << last;
    }
}

// Every campaign mission ends: something wins it, and something loses it or its time runs out.
TEST_F(Missions, EveryCampaignMissionCanEnd) {
    for (const std::string& path : seas_) {
        LoadBattle(path);
        const zv::MissionState& m = g().mission;
        if (m.info.seaLevel >= kTestSeaLevels) continue;
        SCOPED_TRACE(U8(path));
        const zv::MissionSetup& s = m.setup;
        const bool timed = s.timeLimit > 0 && s.timeLimitPoints != 0.0;
        bool wins = timed && s.timeLimitPoints > 0.0;
        bool loses = s.playerSunkRead != 0 || (timed && s.timeLimitPoints < 0.0);
        for (const zv::WinRow& row : s.winTable) {
            wins = wins || row.sink > 0.0 || row.disable > 0.0;
            loses = loses || row.sink < 0.0 || row.disable < 0.0;
        }
        if (s.capture.enabled) {
            wins = wins || s.capture.points > 0.0;
            loses = loses || (s.capture.contested != 0 && s.capture.points > 0.0);
        }
        EXPECT_TRUE(wins);
        EXPECT_TRUE(loses || timed);
        EXPECT_GE(s.timeLimit, 0);
    }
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
