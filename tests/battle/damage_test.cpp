// The damage model on small hand-made ships: blasts of small and large charges, rays through nearer
// blocks, chain explosions, the ship's loss rules, the report, the crew's messages, the outcome
// rules and the automatic items.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "kit/headless/headless_backend.h"
#include "battle/battle.h"
#include "battle/damage.h"
#include "battle/damage_fixture.h"
#include "support/wav.h"

namespace {

using zvtest::Block;
using zvtest::DamageGame;
using namespace zvtest;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An enemy ship of exactly these blocks in slot 1, beside the player's bridge in slot 0.
zv::BattleShip& Enemy(DamageGame& d, const std::vector<Block>& blocks, const char* name = "") {
    d.Build(0, 0, {{5, 0, 0, kDBridge}});
    zv::ShipDesign& design = *d.g().ships.working;
    design = zv::ShipDesign{};
    std::snprintf(design.name, sizeof design.name, "%s", name);
    for (const Block& b : blocks) {
        design.cells[b.l][b.r][b.c].present = 1;
        design.cells[b.l][b.r][b.c].blockType = b.type;
    }
    zv::BuildFromEditor(d.g(), 1, 0.0f);
    zv::BattleShip& s = d.ship(1);
    s.side = 1;
    s.initialBlocks = s.liveBlocks;
    return s;
}

// The enemy ship in slot 1: the blocks under test near the origin, a bridge and hulls far away.
zv::BattleShip& Target(DamageGame& d, std::initializer_list<Block> near) {
    std::vector<Block> all(near);
    all.push_back({10, 0, 15, kDBridge});
    all.push_back({12, 0, 15, kDHull});
    all.push_back({14, 0, 15, kDHull});
    return Enemy(d, all, "Ship1");
}

// Durability of a cell, or -1 once its block is gone.
int Left(DamageGame& d, int slot, int l, int r, int c) {
    const zv::ShipCell& cell = d.cell(slot, l, r, c);
    return cell.present == 1 ? cell.durability : -1;
}

TEST(DamageBlast, SmallChargeWearsOnlyLightBlocks) {
    struct Case {
        float z, charge;
        int c0, c1, c2;  // durability left (-1 destroyed) of light, heavy, light
    } cases[] = {
        {15.0f, 8.0f, 1, 12, 9},   // the far light block lies out of reach
        {30.0f, 8.0f, 1, 12, 1},   // centred on the heavy block: both light ones lose 8
        {15.0f, 9.5f, -1, 12, 9},  // 9 truncated: the light block goes
        {-100.0f, 8.0f, 9, 12, 9}, // nothing in reach
    };
    for (const Case& k : cases) {
        DamageGame d;
        Target(d, {{0, 0, 0, kDLight}, {0, 0, 1, kDHeavy}, {0, 0, 2, kDLight}});
        const float at[3] = {0.0f, 0.0f, k.z};
        zv::Explode(d.g(), 1, at, k.charge, zv::CauseCharge);
        SCOPED_TRACE(testing::Message() << "z " << k.z << " charge " << k.charge);
        EXPECT_EQ(Left(d, 1, 0, 0, 0), k.c0);
        EXPECT_EQ(Left(d, 1, 0, 0, 1), k.c1);
        EXPECT_EQ(Left(d, 1, 0, 0, 2), k.c2);
        EXPECT_GT(d.ship(1).weight, 0.0f);
    }
}

TEST(DamageBlast, RaysSpendTheirPowerOnNearerBlocksAndHitEachBlockOnce) {
    struct Case {
        float charge;
        int c0, c1, c2;
    } cases[] = {
        {40.0f, 23, 30, 30},   // the first block takes 40 - 30 - 2.25; the second stops the ray
        {60.0f, 3, 30, 30},    // three rays reach the first block, it is worn once
        {100.0f, -1, -1, 30},  // two blocks give way; what is left of the ray is spent on distance
    };
    for (const Case& k : cases) {
        DamageGame d;
        Target(d, {{0, 0, 0, kDHull}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}});
        const float before = d.ship(1).weight;
        const float at[3] = {0.0f, 0.0f, -15.0f};
        zv::Explode(d.g(), 1, at, k.charge, zv::CauseCharge);
        SCOPED_TRACE(testing::Message() << "charge " << k.charge);
        EXPECT_EQ(Left(d, 1, 0, 0, 0), k.c0);
        EXPECT_EQ(Left(d, 1, 0, 0, 1), k.c1);
        EXPECT_EQ(Left(d, 1, 0, 0, 2), k.c2);
        const int gone = (k.c0 < 0) + (k.c1 < 0) + (k.c2 < 0);
        EXPECT_FLOAT_EQ(d.ship(1).weight, before - 10.0f * gone);
        EXPECT_EQ(d.ship(1).pendingExplosions, gone);  // destroyed blocks wait to go off
    }
}

TEST(DamageChain, ArmedBlocksGoOffInGridOrderOneACall) {
    DamageGame d;
    Target(d, {{0, 5, 1, kDHull}, {0, 0, 2, kDHull}, {1, 0, 0, kDHull}, {0, 9, 9, kDHull}});
    d.Destroy(1, 1, 0, 0);
    d.Destroy(1, 0, 0, 2);
    d.Destroy(1, 0, 5, 1);
    ASSERT_EQ(d.ship(1).pendingExplosions, 3);
    // Layer first, then the column, then the row.
    const int order[3][3] = {{0, 5, 1}, {0, 0, 2}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        zv::StepChainExplosion(d.g(), 1);
        const auto& o = order[i];
        EXPECT_EQ(d.cell(1, o[0], o[1], o[2]).state, -3) << i;
        for (int j = i + 1; j < 3; ++j) EXPECT_EQ(d.cell(1, order[j][0], order[j][1], order[j][2]).state, -2) << i;
        EXPECT_EQ(d.ship(1).pendingExplosions, 2 - i);
        EXPECT_GE(d.ship(1).explosionDelay, 10);
        EXPECT_LE(d.ship(1).explosionDelay, 130);
    }
    // Hulls have no explosive power: nothing else was touched.
    EXPECT_EQ(Left(d, 1, 0, 9, 9), 30);
    // With nothing armed a stale count is cleared.
    d.ship(1).pendingExplosions = 2;
    zv::StepChainExplosion(d.g(), 1);
    EXPECT_EQ(d.ship(1).pendingExplosions, 0);
}

TEST(DamageChain, AMagazineWearsBlocksAgainWithoutBreakingThemTwice) {
    DamageGame d;
    Target(d, {{0, 0, 0, kDMagazine}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}});
    d.Destroy(1, 0, 0, 0);
    ASSERT_EQ(d.cell(1, 0, 0, 0).state, -2);
    zv::StepChainExplosion(d.g(), 1);
    // Ray to the far hull: the near one takes 50 - 30 - 4.5; the far one stops it. Ray to the near
    // hull: worn by 15 again, down to 0, but a second ray does not break a block.
    EXPECT_EQ(Left(d, 1, 0, 0, 1), 0);
    EXPECT_EQ(Left(d, 1, 0, 0, 2), 30);
    EXPECT_EQ(d.ship(1).pendingExplosions, 0);
    // The next blast of any size breaks it.
    const float at[3] = {0.0f, 0.0f, 30.0f};
    zv::Explode(d.g(), 1, at, 20.0f, zv::CauseCharge);
    EXPECT_EQ(Left(d, 1, 0, 0, 1), -1);
}

TEST(DamageChain, ABlockWithoutExplosivePowerDamagesNothing) {
    DamageGame d;
    Target(d, {{0, 0, 0, kDHull}, {0, 0, 1, kDLight}});
    d.cell(1, 0, 0, 1).durability = 0;  // would break at any touch
    d.Destroy(1, 0, 0, 0);
    zv::StepChainExplosion(d.g(), 1);
    EXPECT_EQ(d.cell(1, 0, 0, 0).state, -3);
    EXPECT_EQ(d.cell(1, 0, 0, 1).present, 1);
}

struct LossCase {
    const char* name;
    std::vector<Block> blocks;
    Block hit;
    int cause, quiet;
    bool lost;
};

TEST(DamageLoss, TheShipIsLostOnlyByItsRules) {
    const std::vector<LossCase> cases = {
        {"command block", {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}}, {0, 0, 0, 0}, 1, 0, true},
        {"hull of a surface ship", {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}}, {0, 0, 1, 0}, 1, 0, false},
        {"any block of a submarine", {{0, 0, 0, kDSubBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}}, {0, 0, 2, 0}, 3, 0, true},
        {"an aircraft's only engine", {{0, 0, 0, kDCockpit}, {0, 0, 1, kDEngine}, {0, 0, 2, kDHull}}, {0, 0, 1, 0}, 1, 0, true},
        {"one of two aircraft engines", {{0, 0, 0, kDCockpit}, {0, 0, 1, kDEngine}, {0, 0, 2, kDEngine}, {0, 0, 3, kDHull}},
         {0, 0, 1, 0}, 1, 0, false},
        {"the surface ship's engine", {{0, 0, 0, kDBridge}, {0, 0, 1, kDEngine}, {0, 0, 2, kDHull}}, {0, 0, 1, 0}, 2, 0, false},
        {"the weight runs out", {{0, 0, 0, kDHull}, {0, 0, 1, kDFeather}, {0, 0, 2, kDFeather}}, {0, 0, 0, 0}, 1, 0, true},
        {"the last block", {{0, 0, 0, kDHull}}, {0, 0, 0, 0}, 1, 0, true},
        {"command block, quietly", {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}}, {0, 0, 0, 0}, 1, 1, false},
        {"command block removed", {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}}, {0, 0, 0, 0}, 0, 0, false},
    };
    for (const LossCase& k : cases) {
        SCOPED_TRACE(k.name);
        DamageGame d;
        Enemy(d, k.blocks);
        EXPECT_EQ(d.Destroy(1, k.hit.l, k.hit.r, k.hit.c, k.cause, k.quiet), 1);
        EXPECT_EQ(d.ship(1).weight <= 0.0f, k.lost);
        EXPECT_EQ(d.g().battle.Report.sunkB, k.lost && k.cause != 0 ? 1 : 0);
        if (!k.lost) {
            EXPECT_EQ(d.ship(1).liveBlocks, static_cast<int>(k.blocks.size()) - 1);
            continue;
        }
        EXPECT_EQ(d.ship(1).liveBlocks, 0);
        EXPECT_EQ(d.ship(1).pendingExplosions, 0);
    }
}

TEST(DamageLoss, ALostShipLosesEveryBlockAndIsReportedOnce) {
    DamageGame d;
    Target(d, {{0, 0, 0, kDBridge}, {0, 0, 1, kDMagazine}, {0, 0, 2, kDGun}});
    d.g().mission.ai[3].slot = 1;
    d.g().battle.FocusTarget = 1;
    d.Destroy(1, 10, 0, 15);  // the far bridge
    d.Destroy(1, 0, 0, 0);    // the second bridge: the ship is already lost
    EXPECT_EQ(d.g().battle.Report.sunkB, 1);
    for (const Block& b : std::vector<Block>{{0, 0, 1, 0}, {0, 0, 2, 0}, {12, 0, 15, 0}})
        EXPECT_EQ(d.cell(1, b.l, b.r, b.c).present, 0);
    EXPECT_EQ(d.g().battle.FocusTarget, -1);
    EXPECT_EQ(d.g().mission.ai[3].slot, -1);
    // Another blast on the wreck changes nothing.
    const float at[3] = {0.0f, 0.0f, 0.0f};
    zv::Explode(d.g(), 1, at, 50.0f, zv::CauseCharge);
    EXPECT_EQ(d.g().battle.Report.sunkB, 1);
    EXPECT_EQ(d.ship(1).weight, 0.0f);
    // The enemy's loss message.
    const std::set<std::string> loss = {"Ship1が|沈没！", "Ship1が|爆沈！！！", "Ship1が|轟沈！！"};
    EXPECT_EQ(loss.count(d.g().battle.lastMessage), 1u) << d.g().battle.lastMessage;
}

TEST(DamageLoss, FriendsCountAsLossesAndLaunchedCraftNotAtAll) {
    DamageGame d;
    d.Build(0, 0, {{5, 0, 0, kDBridge}});
    d.Build(2, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
    d.Build(3, 1, {{0, 0, 0, kDCockpit}, {0, 0, 1, kDHull}}).slotRole = -3;
    d.Destroy(2, 0, 0, 0);
    d.Destroy(3, 0, 0, 0);
    EXPECT_EQ(d.ship(2).weight, 0.0f);
    EXPECT_EQ(d.ship(3).weight, 0.0f);
    EXPECT_EQ(d.g().battle.Report.lostA, 1);
    EXPECT_EQ(d.g().battle.Report.sunkB, 0);
}

// The player's ship: a bridge, a gun, two engines, a magazine, a fuel tank, a silent block and
// two layers of hull, so that six losses stay below light damage.
zv::BattleShip& PlayerShip(DamageGame& d) {
    zv::ShipDesign& design = *d.g().ships.working;
    design = zv::ShipDesign{};
    auto put = [&](int l, int r, int c, int type) {
        design.cells[l][r][c].present = 1;
        design.cells[l][r][c].blockType = type;
    };
    put(5, 0, 0, kDBridge);
    put(0, 0, 0, kDGun);
    put(0, 0, 2, kDEngine);
    put(0, 0, 3, kDEngine);
    put(0, 0, 4, kDMagazine);
    put(0, 0, 5, kDTank);
    put(0, 0, 6, kDSilent);
    for (int c = 0; c < 15; ++c) {
        put(2, 0, c, kDHull);
        put(3, 0, c, kDHull);
    }
    zv::BuildFromEditor(d.g(), 0, 0.0f);
    zv::BattleShip& s = d.ship(0);
    s.initialBlocks = s.liveBlocks;
    return s;
}

std::set<std::string> Rolls(const std::function<std::string(int, int)>& text) {
    std::set<std::string> out;
    for (int a : {0, 10})
        for (int b : {0, 10}) out.insert(text(a, b));
    return out;
}

TEST(DamageMessages, TheCrewReportsTurretsEnginesMagazinesAndTanks) {
    DamageGame d;
    zv::BattleShip& s = PlayerShip(d);
    const zv::BattleState& b = d.g().battle;
    ASSERT_EQ(s.weaponCount, 1);
    ASSERT_EQ(s.liveBlocks, 37);

    d.Destroy(0, 0, 0, 0, zv::CauseCharge);
    EXPECT_EQ(b.messagesPosted, 1);
    EXPECT_EQ(s.weaponLayer[0], -1);
    EXPECT_EQ(s.turretBlocks, 0);
    EXPECT_EQ(Rolls([](int r, int) {
                  return zv::TurretText(1, r, 1, "主砲") + (r > 4 ? "|全兵装沈黙！" : "|全砲塔沈黙！");
              }).count(b.lastMessage),
              1u)
        << b.lastMessage;

    d.Destroy(0, 0, 0, 2, zv::CauseChain);
    EXPECT_EQ(Rolls([](int r, int) { return zv::EngineText(0, r, 2, 0, "Engine", "|主機関出力半減！"); })
                  .count(b.lastMessage),
              1u)
        << b.lastMessage;
    d.Destroy(0, 0, 0, 3, zv::CauseCharge);
    EXPECT_EQ(Rolls([](int r, int) { return zv::EngineText(0, r, 1, 0, "Engine", "|主機関沈黙！！"); })
                  .count(b.lastMessage),
              1u)
        << b.lastMessage;
    EXPECT_GT(s.weight, 0.0f);  // a surface ship sails on without engines

    d.Destroy(0, 0, 0, 4, zv::CauseCharge);
    EXPECT_EQ(Rolls([](int r, int r2) { return zv::MagazineText(0, r, r2, 1, "Magazine"); }).count(b.lastMessage), 1u)
        << b.lastMessage;
    d.Destroy(0, 0, 0, 5, zv::CauseChain);
    EXPECT_EQ(Rolls([](int r, int r2) { return zv::FuelTankText(0, r, r2, 2, "Tank"); }).count(b.lastMessage), 1u)
        << b.lastMessage;
    EXPECT_EQ(b.messagesPosted, 5);

    d.Destroy(0, 0, 0, 6, zv::CauseCharge);  // a silent block
    EXPECT_EQ(b.messagesPosted, 5);
    d.Destroy(0, 2, 0, 0, zv::CauseCharge, 1);  // quietly
    EXPECT_EQ(b.messagesPosted, 5);
    EXPECT_EQ(s.damageShown[0], 0);
}

TEST(DamageMessages, HullDamageLevelsAreAnnouncedOnceEach) {
    DamageGame d;
    d.Build(0, 0,
            {{5, 0, 0, kDBridge}, {0, 0, 0, kDHull}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}, {0, 0, 3, kDHull},
             {0, 0, 4, kDHull}, {0, 0, 5, kDHull}, {0, 0, 6, kDHull}, {0, 0, 7, kDHull}, {0, 0, 8, kDHull}});
    ASSERT_EQ(d.ship(0).initialBlocks, 10);
    const char* levels[] = {"", "|艦が小破！", "|艦が中破！！", "|艦が大破！！！", ""};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        for (int f = 0; f < 180; ++f) zv::StepMessages(d.g());  // each report gets a free box
        const int before = d.g().battle.messagesPosted;
        d.Destroy(0, 0, 0, i);
        EXPECT_EQ(d.g().battle.messagesPosted, before + 1);
        const std::string last = d.g().battle.lastMessage;
        if (levels[i][0]) {
            EXPECT_TRUE(EndsWith(last, levels[i])) << last;
            EXPECT_EQ(d.ship(0).damageShown[i - 1], 1);
        } else {
            EXPECT_TRUE(last == "艦に直撃弾！！" || last == "艦に被弾！！！") << last;
        }
    }
}

TEST(DamageMessages, NamedBlocksAndAircraftUseTheirOwnWords) {
    EXPECT_EQ(zv::HullText(1, 10, 0, "装甲板", "艦が小破！"), "装甲板に直撃弾！！|艦が小破！");
    EXPECT_EQ(zv::HullText(1, 0, 0, "装甲板", ""), "装甲板に被弾！");
    EXPECT_EQ(zv::HullText(0, 10, 1, "x", "機体が中破！！"), "被弾！！！|機体が中破！！");
    EXPECT_EQ(zv::TurretText(1, 10, 2, "主砲"), "主砲が誘爆！！|主砲沈黙！！");
    EXPECT_EQ(zv::TurretText(0, 10, 3, "主砲"), "砲塔大破！！！");
    EXPECT_EQ(zv::EngineText(1, 10, 3, 0, "E", "|主機関沈黙！！"), "|主機関沈黙！！");
    EXPECT_EQ(zv::EngineText(0, 0, 1, 1, "E", ""), "エンジン大破！！！");
    EXPECT_EQ(zv::LossText(1, 1, 10, 0, "隼"), "隼が|撃墜！！");
    EXPECT_EQ(zv::LossText(1, 0, 10, 0, "艦"), "艦が|轟沈しました！！");
    EXPECT_EQ(zv::LossText(0, 1, 0, 0, "機"), "機を|撃墜！");
}

TEST(DamageOutcome, SinkDisableImpossibleAndPlayerLossEndTheMission) {
    struct Case {
        const char* name;
        int sink, disable, twoEnemies, playerRole, hitPlayer;
        Block hit;
        int result;
        const char* scene;
    } cases[] = {
        {"sunk side", 100, 0, 0, 0, 0, {10, 0, 15, 0}, 2, "sink"},
        {"disabled side", 0, 100, 0, 0, 0, {0, 0, 0, 0}, 2, "disable"},
        {"impossible", 0, 100, 1, 0, 0, {10, 0, 15, 0}, 1, "impossible"},
        {"player sunk", 0, 0, 0, 1, 1, {5, 0, 0, 0}, 1, "lost"},
        {"hull only", 100, 100, 0, 0, 0, {12, 0, 15, 0}, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DamageGame d;
        zv::MissionSetup& s = d.g().mission.setup;
        s.winTable[1].sink = k.sink;
        s.winTable[1].disable = k.disable;
        std::snprintf(s.winTable[1].sinkScene, sizeof s.winTable[1].sinkScene, "sink");
        std::snprintf(s.winTable[1].disableScene, sizeof s.winTable[1].disableScene, "disable");
        std::snprintf(s.impossibleScene, sizeof s.impossibleScene, "impossible");
        std::snprintf(s.playerSunkScene, sizeof s.playerSunkScene, "lost");
        Target(d, {{0, 0, 0, kDGun}});
        d.ship(0).slotRole = k.playerRole;
        d.ship(1).sinkShare = 100.0;
        d.ship(1).disableShare = k.twoEnemies ? 50.0 : 100.0;
        if (k.twoEnemies) {
            d.Build(2, 1, {{0, 0, 0, kDBridge}, {0, 0, 1, kDGun}}).disableShare = 50.0;
        }
        d.Destroy(k.hitPlayer ? 0 : 1, k.hit.l, k.hit.r, k.hit.c);
        EXPECT_EQ(d.g().battle.Result, k.result);
        EXPECT_STREQ(d.g().battle.EndScene, k.scene);
        EXPECT_EQ(d.g().run.GameState, k.result ? zv::HarborEntry : zv::Sortie);
    }
}

TEST(DamageItems, TheRevivalItemRebuildsThePlayersShipWhereItIs) {
    DamageGame d;
    zv::BattleShip& s = d.Build(0, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}});
    s.position[0] = 100.0f;
    s.position[2] = 200.0f;
    d.Destroy(0, 0, 0, 2);
    d.Carry("救命浮環", 2);
    const int item = zv::FindItem(d.g().items, "救命浮環");
    d.g().battle.AnchorsLeft = 0;
    EXPECT_EQ(d.Destroy(0, 0, 0, 0), 0);
    EXPECT_GT(s.weight, 0.0f);
    EXPECT_EQ(s.liveBlocks, 3);
    EXPECT_EQ(s.initialBlocks, 3);
    EXPECT_EQ(d.cell(0, 0, 0, 2).present, 1);
    EXPECT_FLOAT_EQ(s.position[0], 100.0f);
    EXPECT_FLOAT_EQ(s.position[2], 200.0f);
    EXPECT_EQ(zv::CarriedCount(d.g().items, item), 1);
    EXPECT_STREQ(d.g().battle.lastMessage, "救命浮環を使用。");
    EXPECT_EQ(d.g().battle.AnchorsLeft, 1);
    EXPECT_EQ(d.g().battle.AnchorTimer, 120);
    EXPECT_EQ(d.g().battle.Report.lostA, 0);
    // The last one goes the same way; then the ship is lost.
    EXPECT_EQ(d.Destroy(0, 0, 0, 0), 0);
    EXPECT_EQ(zv::CarriedCount(d.g().items, item), 0);
    EXPECT_EQ(d.Destroy(0, 0, 0, 0), 1);
    EXPECT_EQ(s.weight, 0.0f);
    EXPECT_EQ(d.g().battle.Report.lostA, 1);
}

TEST(DamageItems, NetworkBattlesUseNoItems) {
    DamageGame d;
    d.Build(0, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
    d.Carry("救命浮環", 1);
    d.g().mission.info.netShipCount = 2;
    EXPECT_EQ(d.Destroy(0, 0, 0, 0), 1);
    EXPECT_EQ(d.ship(0).weight, 0.0f);
}

TEST(DamageItems, TheDamageReducingItemHalvesOneExplosion) {
    DamageGame d;
    d.Build(0, 0, {{5, 0, 0, kDBridge}, {0, 0, 0, kDMagazine}, {0, 0, 1, kDMagazine}, {0, 0, 2, kDHull}});
    d.Carry("防爆隔壁材", 1);
    const int item = zv::FindItem(d.g().items, "防爆隔壁材");
    d.Destroy(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(d.cell(0, 0, 0, 0).explosivePower, 25.0f);
    EXPECT_EQ(zv::CarriedCount(d.g().items, item), 0);
    EXPECT_EQ(d.g().items.timed.kind, 1);
    EXPECT_EQ(d.g().items.timed.framesLeft, 20 * 60);
    EXPECT_EQ(d.g().items.timed.item, item);
    d.Destroy(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(d.cell(0, 0, 0, 1).explosivePower, 50.0f);
    // An enemy's magazine is never reduced.
    d.Carry("防爆隔壁材", 1);
    Target(d, {{0, 0, 0, kDMagazine}});
    d.Destroy(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(d.cell(1, 0, 0, 0).explosivePower, 50.0f);
    EXPECT_EQ(zv::CarriedCount(d.g().items, item), 1);
}

TEST(DamageFleet, LosingTheLastFlagshipBlockTakesTheBonusBack) {
    DamageGame d;
    d.Build(0, 0, {{5, 0, 0, kDBridge}, {0, 0, 0, kDFlag}, {0, 0, 1, kDFlag}, {0, 0, 2, kDHull}, {0, 0, 3, kDHull}});
    d.Build(2, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
    d.Build(3, 1, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
    d.Destroy(0, 0, 0, 2);  // a hull: nothing changes
    d.Destroy(0, 0, 0, 0);  // one flagship block of two: nothing changes
    EXPECT_EQ(d.cell(2, 0, 0, 1).durability, 30);
    d.Destroy(0, 0, 0, 1);  // the last one: 30 / 1.5
    EXPECT_EQ(d.cell(2, 0, 0, 1).durability, 20);
    EXPECT_EQ(d.cell(3, 0, 0, 1).durability, 30);
    EXPECT_EQ(d.cell(0, 0, 0, 3).durability, 30);
}

TEST(DamageBlock, BadCellsAndEmptyCellsAreLeftAlone) {
    DamageGame d;
    d.Build(0, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
    const float weight = d.ship(0).weight;
    EXPECT_EQ(zv::DestroyBlock(d.g(), 41, 0, 0, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(zv::DestroyBlock(d.g(), 0, 16, 0, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(zv::DestroyBlock(d.g(), 0, 0, -1, 0, 0, 0, 1, 0), 1);
    d.Destroy(0, 0, 0, 1);
    d.Destroy(0, 0, 0, 1);  // already gone
    d.Destroy(0, 0, 0, 9);  // never there
    EXPECT_FLOAT_EQ(d.ship(0).weight, weight - 10.0f);
    EXPECT_EQ(d.ship(0).liveBlocks, 1);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    zv::Explode(d.g(), -1, at, 50.0f, 1);
    zv::Explode(d.g(), 0, at, std::numeric_limits<float>::quiet_NaN(), 1);
    zv::StepChainExplosion(d.g(), 99);
    zv::StepDestructionAnimations(d.g(), -5);
    EXPECT_EQ(d.ship(0).liveBlocks, 1);
}

}  // namespace

namespace {

// A one-box model whose second animation is the block breaking up over five frames.
const char* kBoxMqo =
    "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nObject \"box\" {\r\n\tvertex 4 {\r\n"
    "\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t10 10 0\r\n\t\t0 10 0\r\n\t}\r\n\tface 1 {\r\n\t\t4 V(0 3 2 1)\r\n\t}\r\n}\r\nEof\r\n";
const char* kBoxAnim = "anim idle 10\nkey box 0\nanim break 5\nkey box 0\nkey box 5 move 0 -10 0\n";

TEST(DamageAnimation, ABrokenBlockPlaysItsSecondAnimationBeforeItGoes) {
    for (int anime : {1, 0}) {
        SCOPED_TRACE(anime);
        DamageGame d;
        d.hg.dir.Write("Media/box.mqo", kBoxMqo);
        d.hg.dir.Write("Media/box.anim", kBoxAnim);
        zv::ParseBlockList(std::string(kDamageBlocks) + "Block,Crate,0,Media\\box.mqo,30,10,1,0,0,0,0,d,0,0\r\n",
                           d.g().tables.blocks, &d.hg.kit());
        const int crate = 14;
        d.g().settings.Anime = anime;
        Target(d, {{0, 0, 0, crate}, {0, 1, 0, kDHull}});
        zv::BattleShip& s = d.ship(1);
        zv::ShipCell& cell = d.cell(1, 0, 0, 0);
        ASSERT_GE(cell.model, 0);
        const float weight = s.weight;
        const int live = s.liveBlocks;
        d.Destroy(1, 0, 0, 0);
        EXPECT_EQ(s.pendingExplosions, 1);
        EXPECT_EQ(cell.state, -2);
        // Still on the ship while it breaks up, counted as before: with the animation setting on or
        // off alike, since the setting changes only what is drawn, never the battle.
        EXPECT_EQ(cell.present, 1);
        EXPECT_EQ(cell.animKind, 4);
        EXPECT_FLOAT_EQ(cell.animLength, 5.0f);
        EXPECT_FLOAT_EQ(s.weight, weight);
        EXPECT_EQ(s.liveBlocks, live);
        EXPECT_EQ(s.lineBlockCount[0][0], 2);
        EXPECT_GE(cell.model, 0);
        // A second hit on the breaking block counts nothing twice.
        d.Destroy(1, 0, 0, 0);
        EXPECT_EQ(s.liveBlocks, live);
        EXPECT_EQ(s.pendingExplosions, 1);
        // Its explosion comes before the animation's end and leaves it on show, never to go off twice.
        zv::StepChainExplosion(d.g(), 1);
        EXPECT_EQ(s.pendingExplosions, 0);
        EXPECT_EQ(cell.state, 0) << "drawn until the animation ends";
        for (int f = 0; f < 4; ++f) zv::StepDestructionAnimations(d.g(), 1);
        EXPECT_EQ(cell.present, 1);
        EXPECT_EQ(cell.state, 0);
        d.Destroy(1, 0, 0, 0);
        EXPECT_EQ(s.pendingExplosions, 0) << "a breaking block is not armed again";
        zv::StepDestructionAnimations(d.g(), 1);
        EXPECT_EQ(cell.present, 0);
        EXPECT_EQ(cell.state, -3);
        EXPECT_EQ(cell.animKind, 0);
        EXPECT_EQ(cell.model, -1);
        EXPECT_FLOAT_EQ(s.weight, weight - 10.0f);
        EXPECT_EQ(s.liveBlocks, live - 1);
        EXPECT_EQ(s.lineBlockCount[0][0], 1);
        EXPECT_EQ(d.g().battle.Report.sunkB, 0);
    }
}

}  // namespace

namespace {

TEST(DamageChain, TheExplosionIsHeardAtTheBlock) {
    DamageGame d;
    d.hg.dir.Write("exp.wav", MakeWav(0.1));
    d.g().media.explosionSound = d.hg.kit().LoadSound("exp.wav", true);
    ASSERT_GE(d.g().media.explosionSound, 0);
    Target(d, {{0, 5, 1, kDHull}});
    d.ship(1).position[0] = 100.0f;
    d.ship(1).position[2] = 200.0f;
    d.Destroy(1, 0, 5, 1);
    const auto& backend = static_cast<kit::HeadlessBackend&>(d.hg.kit().GetBackend());
    EXPECT_FALSE(backend.SoundInfo(d.g().media.explosionSound)->playing);
    zv::StepChainExplosion(d.g(), 1);
    const kit::HeadlessBackend::Sound* s = backend.SoundInfo(d.g().media.explosionSound);
    EXPECT_TRUE(s->playing);
    EXPECT_FLOAT_EQ(s->x, 100.0f);
    EXPECT_FLOAT_EQ(s->y, 150.0f);
    EXPECT_FLOAT_EQ(s->z, 230.0f);
}

}  // namespace

namespace {

TEST(DamageItems, TheCharmAlsoStartsItsTimedEffect) {
    for (const char* name : {"zu様の御守り", "救命浮環"}) {
        SCOPED_TRACE(name);
        DamageGame d;
        d.Build(0, 0, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}});
        d.Carry(name, 1);
        const int item = zv::FindItem(d.g().items, name);
        EXPECT_EQ(d.Destroy(0, 0, 0, 0), 0);
        const zv::TimedEffect& t = d.g().items.timed;
        if (item == zv::FindItem(d.g().items, "zu様の御守り")) {
            EXPECT_EQ(t.kind, 7);
            EXPECT_EQ(t.framesLeft, 30 * 60);
            EXPECT_EQ(t.item, item);
        } else {
            EXPECT_EQ(t.framesLeft, 0);
        }
    }
}

}  // namespace

namespace {

TEST(DamageBlock, TheShipsBoundsFollowItsLosses) {
    DamageGame d;
    d.Build(0, 0, {{5, 0, 0, kDBridge}});
    d.Build(1, 1, {{0, 0, 0, kDBridge}, {0, 0, 1, kDHull}, {0, 0, 2, kDHull}});
    EXPECT_FLOAT_EQ(d.ship(1).centre[2], 30.0f);
    d.Destroy(1, 0, 0, 2);
    EXPECT_FLOAT_EQ(d.ship(1).centre[2], 15.0f);
    EXPECT_GT(d.ship(1).reach, 0.0f);
    d.Destroy(1, 0, 0, 0);  // the bridge: the whole ship goes
    EXPECT_FLOAT_EQ(d.ship(1).reach, 0.0f);
    EXPECT_EQ(d.ship(1).lineBlockCount[0][1], 0);
}

}  // namespace

namespace {

// Once the mission is complete, the chain explosions still running on the player's ship may sink it;
// the win keeps its scene and its result.
TEST(DamageOutcome, AChainExplosionThatSinksThePlayerAfterTheWinChangesNothing) {
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        DamageGame d;
        zv::MissionSetup& s = d.g().mission.setup;
        std::snprintf(s.playerSunkScene, sizeof s.playerSunkScene, "lost");
        s.winTable[0].sink = -100;
        zv::BattleShip& player = d.Build(0, 0, {{0, 0, 0, kDMagazine}, {0, 0, 1, kDBridge}, {0, 0, 3, kDHull}});
        player.slotRole = role;
        player.sinkShare = 100;
        d.Build(1, 1, {{0, 0, 0, kDBridge}});
        d.Destroy(0, 0, 0, 0);  // the magazine is hit and armed
        ASSERT_EQ(player.pendingExplosions, 1);
        std::snprintf(d.g().battle.EndScene, sizeof d.g().battle.EndScene, "won");
        zv::EndMission(d.g(), 1);
        zv::StepChainExplosion(d.g(), 0);
        ASSERT_EQ(player.weight, 0.0f) << "the bridge went up with the magazine";
        EXPECT_EQ(d.g().battle.Result, 2);
        EXPECT_STREQ(d.g().battle.EndScene, "won");
        EXPECT_EQ(s.DefeatGauge, 0.0);
    }
}

// Blocks closed in on all six sides are marked enclosed at assembly; losing a neighbour opens them:
// they are drawn, picked and counted again. Blocks still closed in keep the mark.
TEST(DamageBlock, ABlockWhoseNeighbourIsLostIsNoLongerEnclosed) {
    // A 3 x 3 x 4 box of hull around two magazines at (2, 2, 2) and (2, 2, 3).
    struct Case {
        Block lost;
        int openFirst, openSecond;
    };
    const Case cases[] = {
        {{1, 2, 2, 0}, 1, 0},  // under the first magazine only
        {{2, 2, 4, 0}, 0, 1},  // beyond the second one
        {{2, 1, 2, 0}, 1, 0},
        {{1, 1, 1, 0}, 0, 0},  // a corner touches neither
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.lost.l << k.lost.r << k.lost.c);
        DamageGame d;
        std::vector<Block> blocks;
        for (int l = 1; l <= 3; ++l)
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 4; ++c)
                    blocks.push_back({l, r, c, l == 2 && r == 2 && (c == 2 || c == 3) ? kDMagazine : kDHull});
        blocks.push_back({5, 0, 0, kDBridge});
        zv::BattleShip& s = Enemy(d, blocks);
        ASSERT_EQ(d.cell(1, 2, 2, 2).state, -1);
        ASSERT_EQ(d.cell(1, 2, 2, 3).state, -1);
        d.Destroy(1, k.lost.l, k.lost.r, k.lost.c);
        EXPECT_EQ(d.cell(1, 2, 2, 2).state, k.openFirst ? 0 : -1);
        EXPECT_EQ(d.cell(1, 2, 2, 3).state, k.openSecond ? 0 : -1);
        EXPECT_EQ(s.explosiveBlocks, k.openFirst + k.openSecond) << "only open blocks are counted";
    }
}

}  // namespace
